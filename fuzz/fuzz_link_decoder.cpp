// Arbitrary bytes into the link's decoder tick: no crash, no undefined
// behaviour, and the decoder's promises hold for any input.
//
// Input: byte 0 run flags (screen, abort flag, quick race, operator abort on
// laps), byte 1 lane count, byte 2 configured model index, byte 3 piece
// size; the rest is the received byte stream, stored piece by piece with a
// decoder tick after each piece.
#include "Arvendo.h"
#include "LapCounterLink.h"
#include "RaceSession.h"

#include <cstdint>
#include <cstdlib>

using namespace vk;
using namespace vk::link;

namespace {

class Screen : public RunObject {
public:
    Screen(RaceSession& session, bool abortOnLap, int lanes) : session_(session), abortOnLap_(abortOnLap), lanes_(lanes) {}
    Status onPhase(const PhaseEvent& e) override
    {
        const auto code = static_cast<uint8_t>(e.phase);
        if (code < 0xA1 || code > 0xA7 || e.port > 3) std::abort();
        sink_ += phaseStatusText(e.phase, ScreenKind::Race, 1).size();
        return {};
    }
    Status onLap(const LapEvent& e) override
    {
        if (e.lane + 1 > lanes_ || e.port > 3) std::abort();  // the lane filter held
        const int lap = e.lapNumber();
        if (lap < 0 || lap > 9999) std::abort();
        const LapTime t = e.time();
        if (t.value <= 0) std::abort();  // never a zero or negative lap time
        if (t.valid() != !e.timeText().isEmpty()) std::abort();
        if (!t.valid() && t.value != laptime::NoTime) std::abort();
        sink_ += e.lapNumberText().size() + e.timeDigits().size() + e.vueltasAltaText().size();
        if (ActiveRun* run = session_.activeRun(); run && abortOnLap_) run->closeAbortGate();  // the operator aborts
        return {};
    }
    size_t sink_ = 0;

private:
    RaceSession& session_;
    bool abortOnLap_;
    int lanes_;
};

class NoDialogs : public Dialogs {
public:
    using Dialogs::msgBox;
    int msgBox(const MessageBoxRequest&) override { return mb::No; }
    QString openFileName(const FileRequest&) override { return {}; }
    bool choosePrinter(QPrinter&, const QString&) override { return false; }
    void notice(const QString&, const QString&) override {}
};

class NoClock : public Clock {
public:
    uint32_t tickCount() const override { return t_ += 7; }
    QDateTime now() const override { return {}; }
    int64_t monotonicMs() const override { return t_; }
    mutable uint32_t t_ = 0xFFFFFF00u;  // crosses the wrap
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const uint8_t flags = data[0];
    const int lanes = data[1] % 40;
    const int model = data[2] % 4 - 1;
    const int piece = 1 + data[3] % 64;
    data += 4;
    size -= 4;

    Arvendo app(std::make_shared<NoDialogs>(), std::make_shared<NoClock>());
    app.Idioma = 1;
    // A run is on, or none (the link then moves no run).
    RaceSession session;
    if (!(flags & 64)) {
        RunDefinition race;
        // The kind of run on: a race's or a quick race's heat, a timed
        // heat, a practice, or a run of no kind.
        static const RunDefinition::Kind kinds[4] = {RunDefinition::Kind::Race, RunDefinition::Kind::TimedHeat,
                                                     RunDefinition::Kind::Practice, RunDefinition::Kind::None};
        race.kind = kinds[flags & 3];
        if (race.kind == RunDefinition::Kind::Race && (flags & 8)) race.kind = RunDefinition::Kind::QuickRace;
        race.lanes = lanes;
        ActiveRun& run = session.beginRun(race);
        if (flags & 4) run.closeAbortGate();
    }

    LapCounterLink link(app);
    link.setSession(&session);
    Screen screen(session, flags & 16, lanes);
    for (RunKind k : {RunKind::RaceHeat, RunKind::TimedHeat, RunKind::Practice}) link.registerRun(k, &screen);
    link.setConfiguredModelIndex(model);
    const QString laneText = QString::number(lanes);
    link.setRaceLaneCountText(laneText);
    link.setQuickRaceLaneCountText(laneText);
    link.startRun();

    for (size_t at = 0; at < size; at += static_cast<size_t>(piece)) {
        const size_t n = std::min(size - at, static_cast<size_t>(piece));
        link.storeBytes(QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n)));
        link.Timer2_Timer();
        if (flags & 32 && (data[at] & 0x0F) == 0) link.reset();
    }
    // Every byte is read in a bounded number of ticks: each tick passes at
    // least one frame, even while the gate holds or the lane filter drops.
    size_t ticks = 0;
    while (link.PunteroLectura() <= link.PunteroEscritura()) {
        link.Timer2_Timer();
        if (++ticks > size + 2) std::abort();
    }
    const auto& a = link.decoder().assembler;
    if (a.PosTrama < 0 || a.SumaTrama < 0) std::abort();
    if (link.PunteroLectura() != link.PunteroEscritura() + 1) std::abort();
    return 0;
}
