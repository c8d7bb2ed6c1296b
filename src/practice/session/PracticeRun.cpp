#include "PracticeRun.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "LapTime.h"
#include "LapValues.h"
#include "PracticeTables.h"
#include "RaceSession.h"

#include <algorithm>

namespace vk::practice {

namespace {

// The number a time text reads once its points are removed; none for "no
// time" and for a text that reads no number.
std::optional<int64_t> timeOf(const QString& text)
{
    if (text.isEmpty() || text == kNoTimeText) return std::nullopt;
    return laptime::value(text);
}

}  // namespace

PracticeRun::PracticeRun(Arvendo& app, RaceSession& session, HistorialWriter& writer)
    : app_(app), session_(session), writer_(writer)
{
    countTurn = [this](const QString& code) { return countTurnInFile(code); };
}

void PracticeRun::prepare(int lanes, std::vector<QString>* names)
{
    lanes_ = std::max(lanes, 0);
    prepareEntre(session_.ArrayEntre, session_.ArrayMangas, lanes_, names);
    counted_.clear();
}

void PracticeRun::addObserver(PracticeObserver* o)
{
    observers_.add(o);
}

void PracticeRun::removeObserver(PracticeObserver* o)
{
    observers_.remove(o);
}

Status PracticeRun::onPhase(const link::PhaseEvent& e)
{
    observers_.forEach([&](PracticeObserver* o) { o->practicePhase(e); });
    if (e.phase == link::Phase::FaseFinCarrera || e.phase == link::Phase::FaseAbortada) return writer_.flush();
    return {};
}

Status PracticeRun::onLap(const link::LapEvent& e)
{
    PracticeLap lap;
    lap.event = e;
    lap.lane = e.lane;
    const Status st = apply(e, lap);
    app_.run.ClasificacionCambiada = true;
    last_ = lap;
    observers_.forEach([&](PracticeObserver* o) { o->practiceLap(lap); });
    return st;
}

Status PracticeRun::apply(const link::LapEvent& e, PracticeLap& lap)
{
    Table2D& t = session_.ArrayEntre;
    const int L = e.lane;
    if (L >= t.rowCount())
        return Status::fail(9, QStringLiteral("The practice has no lane %1").arg(e.laneNumber()));

    // 1. The lap count.
    lap.lapsText = e.lapNumberText();
    lap.laps = std::max(e.lapNumber(), 0);
    t.set(L, entre::practice::Vueltas, lap.lapsText);

    // 2., 3. The last and the best lap.
    const bool timed = lap.laps >= 2;
    const bool carriesTime = timed && e.hasTime();
    if (timed) {
        if (carriesTime) {
            t.set(L, entre::practice::Anterior, e.timeText());
            const std::optional<int64_t> now = timeOf(t.text(L, entre::practice::Anterior));
            const std::optional<int64_t> best = timeOf(t.text(L, entre::practice::Rapida));
            if (now && (!best || *now < *best)) {
                t.set(L, entre::practice::Rapida, t.value(L, entre::practice::Anterior));
                lap.newBest = true;
            }
        }
    } else {
        t.set(L, entre::practice::Anterior, kNoTimeText);
        t.set(L, entre::practice::Rapida, kNoTimeText);
    }
    lap.lastText = t.text(L, entre::practice::Anterior);
    lap.bestText = t.text(L, entre::practice::Rapida);

    // 5. The pilot's row, his turn, the panel.
    const QString code = t.text(L, entre::practice::Codi).trimmed();
    if (code.isEmpty()) return {};
    lap.pilot = true;
    HistorialRow row;
    row.practice = true;
    bool numeric = false;
    row.CodiPilot = code.toLongLong(&numeric);
    row.Vuelta = lap.laps;
    row.Carril = L + 1;
    row.Tiempo = laptime::NoTime;
    if (carriesTime) {
        const int32_t v = link::lapTimeDigitsValue(e.frame);
        if (v != laptime::NoTime) {
            row.Tiempo = v;
            lap.panelTime = v;
        }
    }
    Status st;
    if (!numeric) st = Status::fail(13, QStringLiteral("The pilot code '%1' is not a number").arg(code));
    lap.written = writer_.write(row);
    if (!lap.written.ok()) st = lap.written;

    if (lap.laps == 2 && !counted_.contains(code)) {
        counted_.insert(code);
        const Status c = countTurn ? countTurn(code) : Status();
        lap.counted = c.ok();
        if (!c.ok() && st.ok()) st = c;
    }
    return st;
}

Status PracticeRun::countTurnInFile(const QString& code)
{
    DataControl* pilots = session_.PilotsCursa;
    if (!pilots) return Status::fail(err::InvalidProcedure, QStringLiteral("The practice's pilots are not open"));
    auto db = pilots->openDatabase();
    if (!db.ok()) return db.status();
    bool numeric = false;
    const qlonglong c = code.toLongLong(&numeric);
    Database::LazyCommits lazy(**db);  // counted as the laps are written: the decoder does not wait for the disk
    return (*db)->exec(QStringLiteral("UPDATE PilotsCursa SET vecesentre = COALESCE(vecesentre, 0) + 1 WHERE Codi = ?"),
                       {numeric ? QVariant(c) : QVariant(code)});
}

}  // namespace vk::practice
