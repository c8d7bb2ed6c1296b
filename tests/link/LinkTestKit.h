#pragma once
// Test doubles of the link's collaborators: a run screen that records what
// it is told and a port that hands out scripted bytes or fails on demand.
#include "FrameBuilder.h"
#include "Arvendo.h"
#include "LapCounterLink.h"
#include "RaceSession.h"
#include "QtPrinters.h"
#include "TestRun.h"

#include <QByteArray>
#include <QStringList>
#include <deque>
#include <map>
#include <vector>

#include <ostream>

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

namespace vk::link::test {

// Records every phase and lap as a line of text, e.g. "A1 P0" or
// "lap 3 #12 t=5123 text=05.123 P0".
class RecordingScreen : public RunObject {
public:
    explicit RecordingScreen(RaceSession* session = nullptr) : session_(session) {}
    Status onPhase(const PhaseEvent& e) override
    {
        phases.push_back(e);
        QString line = QStringLiteral("A%1 P%2").arg(static_cast<int>(e.phase) - 0xA0).arg(e.port);
        if (e.lamps()) line += QStringLiteral(" lamps");
        events << line;
        if (session_) {
            const ActiveRun* run = session_->activeRun();
            seen << QStringLiteral("abort=%1").arg(run && run->stage().CarreraAbortada());
        }
        if (movesStage) moveStage(e);
        if (onPhaseHook) onPhaseHook(e);
        return {};
    }
    Status onLap(const LapEvent& e) override
    {
        laps.push_back(e);
        events << lapLine(e);
        if (onLapHook) onLapHook(e);
        return lapResult;
    }
    static QString lapLine(const LapEvent& e)
    {
        return QStringLiteral("lap %1 #%2 t=%3").arg(e.laneNumber()).arg(e.lapNumber()).arg(e.timeValue());
    }

    QStringList events;
    QStringList seen;
    std::vector<PhaseEvent> phases;
    std::vector<LapEvent> laps;
    std::function<void(const PhaseEvent&)> onPhaseHook;
    std::function<void(const LapEvent&)> onLapHook;
    Status lapResult;  // what every lap returns
    // Moves the session's heat stage as a race heat's run does at the
    // counter's phases: a start runs the segment, an end leaves its lane
    // change due, an abort aborts it.
    bool movesStage = false;

private:
    void moveStage(const PhaseEvent& e)
    {
        ActiveRun* run = session_ ? session_->activeRun() : nullptr;
        if (!run) return;
        HeatStage& stage = vk::test::facts(*run).stage;
        if (e.phase == Phase::Fase1) stage.set(HeatPhase::Running);
        if (e.phase == Phase::FaseFinCarrera) {
            stage.set(HeatPhase::SegmentEnded);
            stage.laneChangeDue();
        }
        if (e.phase == Phase::FaseAbortada) stage.set(HeatPhase::Aborted);
    }

    RaceSession* session_;
};

class FakePort : public LinkPort {
public:
    bool PortOpen() const override { return open; }
    Status setPortOpen(bool o) override
    {
        ++opens;
        if (o && failOpen) return Status::fail(err::PortNotFound, QStringLiteral("Invalid port number"));
        open = o;
        return {};
    }
    Result<int> InBufferCount() override
    {
        if (!open) return ErrorInfo{8018, QStringLiteral("port closed")};
        if (failRead) return ErrorInfo{8020, QStringLiteral("lost")};
        return static_cast<int>(pending.size());
    }
    Result<QByteArray> Input() override
    {
        if (!open) return ErrorInfo{8018, QStringLiteral("port closed")};
        QByteArray b = pending;
        pending.clear();
        return b;
    }
    Status discardInput() override
    {
        pending.clear();
        ++discards;
        return {};
    }

    bool open = true;
    bool failOpen = false;
    bool failRead = false;
    int opens = 0;
    int discards = 0;
    QByteArray pending;
};

// Frame helpers.
inline sim::FrameFields phaseFields(Phase p, uint8_t counter, uint8_t model = 3)
{
    sim::FrameFields f;
    f.counter = counter;
    f.model = model;
    f.tipo = 0x10;
    f.fase = static_cast<uint8_t>(p);
    return f;
}

inline sim::FrameFields lapFields(int lane, int lap, int32_t ms, uint8_t counter, uint8_t model = 3)
{
    sim::FrameFields f;
    f.counter = counter;
    f.model = model;
    f.tipo = kLapFrame1;
    sim::setLane(f, model, lane);
    sim::setLapNumber(f, lap);
    sim::setLapTime(f, ms);
    return f;
}

inline QByteArray frame(const sim::FrameFields& f) { return sim::toBytes(*sim::buildFrame(f)); }

}  // namespace vk::link::test
