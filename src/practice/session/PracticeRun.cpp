#include "PracticeRun.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "Dialogs.h"
#include "HeatRunStore.h"
#include "LapTime.h"
#include "LapValues.h"
#include "PracticeTables.h"
#include "PracticeTurn.h"
#include "RaceSession.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace vk::practice {

namespace {

// The number a time text reads once its points are removed; none for "no
// time" and for a text that reads no number.
std::optional<int64_t> timeOf(const QString& text)
{
    if (text.isEmpty() || text == kNoTimeText) return std::nullopt;
    return laptime::value(text);
}

// Columns 3 to 5 of lane L for `lap`, whose count and count text are set:
// the count; from the second lap on the lap's time text `time` when it
// carries one (a lap without keeps the last time) and the lane's best, the
// smaller of the two; the first pass and lap 0 show no time.
void setLapCells(Table2D& t, int L, PracticeLap& lap, const std::optional<QString>& time)
{
    t.set(L, entre::practice::Vueltas, lap.lapsText);
    if (lap.laps >= 2) {
        if (time) {
            t.set(L, entre::practice::Anterior, *time);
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
}

}  // namespace

PracticeRun::PracticeRun(Arvendo& app, RaceSession& session, HistorialWriter& writer)
    : app_(app), session_(session), writer_(writer)
{
    countTurn = [this](const QString& code) { return countTurnInFile(code); };
}

Status PracticeRun::prepare(int lanes, std::vector<QString>* names)
{
    lanes_ = std::max(lanes, 0);
    prepareEntre(session_.ArrayEntre, session_.ArrayMangas, lanes_, names);
    counted_.clear();
    resumed_.clear();
    return beginTurn();
}

QString PracticeRun::lanePilots() const
{
    QStringList codes;
    for (int L = 0; L < lanes_; ++L) codes << session_.ArrayEntre.text(L, entre::practice::Codi).trimmed();
    return codes.join(QLatin1Char(','));
}

Status PracticeRun::beginTurn()
{
    // A turn shown since the last leave() ends here: the next one is new,
    // whoever drives it.
    const bool first = !onScreen_;
    onScreen_ = true;
    turn_ = 0;
    DataControl* carrera = session_.Carrera;
    if (!carrera || carrera->DatabaseName().trimmed().isEmpty()) return {};
    auto db = carrera->openDatabase();
    if (!db.ok()) return db.status();
    Database& d = **db;
    if (Status st = ensurePracticeTurnSchema(d); !st.ok()) return st;
    StoredTurn turn{0, lanePilots(), true};
    if (first) {
        // Laps whose run is no number belong to no turn: said once, as the
        // practice opens on its file.
        auto odd = oddLapRuns(d);
        if (!odd.ok()) return odd.status();
        if (odd->count > 0)
            app_.dialogs().msgBox(oddLapRunsNote(app_.Idioma == Arvendo::English, carrera->DatabaseName(), *odd),
                                  mb::OKOnly | mb::Exclamation);
        auto stored = loadTurn(d);
        if (!stored.ok()) return stored.status();
        if (*stored && (*stored)->on && (*stored)->pilots == turn.pilots) {
            turn_ = (*stored)->turn;
            return resume(d);
        }
    }
    auto next = nextTurnNumber(d);
    if (!next.ok()) return next.status();
    turn.turn = *next;
    if (Status st = saveTurn(d, turn); !st.ok()) return st;
    turn_ = turn.turn;
    return {};
}

Status PracticeRun::resume(Database& db)
{
    auto rows = turnLaps(db, turn_);
    if (!rows.ok()) return rows.status();
    Table2D& t = session_.ArrayEntre;
    // Each lap again as it came, on the lane its pilot still drives.
    for (const TurnLap& row : *rows) {
        const int L = row.carril - 1;
        if (L < 0 || L >= lanes_ || L >= t.rowCount()) continue;
        const QString code = t.text(L, entre::practice::Codi).trimmed();
        if (code.isEmpty() || code != row.codi) continue;
        PracticeLap lap;
        lap.lane = L;
        lap.laps = int(std::max<int64_t>(row.vuelta, 0));
        lap.lapsText = lapCountText(row.vuelta);
        const bool timed = lap.laps >= 2 && row.tiempo > 0 && row.tiempo != laptime::NoTime;
        std::optional<QString> time;
        if (timed) time = laptime::formatAsCounted(QVariant(qlonglong(row.tiempo))).value_or(QString::number(row.tiempo));
        setLapCells(t, L, lap, time);
        lap.pilot = true;
        if (timed) lap.panelTime = int32_t(row.tiempo);
        if (lap.laps == 2) counted_.insert(code);
        resumed_.push_back(lap);
    }
    return {};
}

Status PracticeRun::leave()
{
    onScreen_ = false;
    resumed_.clear();
    const int turn = std::exchange(turn_, 0);
    DataControl* carrera = session_.Carrera;
    if (turn == 0 || !carrera) return {};
    auto db = carrera->openDatabase();
    if (!db.ok()) return db.status();
    return endTurn(**db, turn);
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

    // 1. to 3. The lap count, the last and the best lap.
    lap.lapsText = e.lapNumberText();
    lap.laps = std::max(e.lapNumber(), 0);
    const bool carriesTime = lap.laps >= 2 && e.hasTime();
    setLapCells(t, L, lap, carriesTime ? std::optional<QString>(e.timeText()) : std::nullopt);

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
    if (turn_ > 0) row.Run = turn_;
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
