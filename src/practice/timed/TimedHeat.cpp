/*
 * Runs the timed qualifying heat, from the passes on one lane to the heat plan and the exported
 * results. A run starts in Fase1, each pass goes through lap into the queue, the list and the
 * pilot's MangaCrono row, and runEnded leaves the change of pilot to nextPilot, which the next
 * Fase1 calls if it is still due. The queue and the list must stay in step: queue row 0 is list
 * row 0, and queue row r from 2 on is list row r - 1. storeTimedList copies the list order to
 * MangaCrono, from which finishTimedHeat ranks the pilots and rewrites Manga.
 */
#include "TimedHeat.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "LapTime.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "SheetExport.h"

#include <QSqlQuery>
#include <optional>

namespace vk::timed {

int64_t cellTime(const QVariant& cell)
{
    const QString text = Table2D::toText(cell).trimmed();
    if (text.isEmpty()) return laptime::NoTime;
    // Text that laptime::value cannot read ends as no time too, so callers need no error path.
    const auto v = laptime::value(text);
    if (!v || *v == 0) return laptime::NoTime;
    return *v;
}

bool isNoTime(const QVariant& cell) { return cellTime(cell) == laptime::NoTime; }

TimedHeatLaps::TimedHeatLaps(Arvendo& app, RaceSession& session) : app_(app), session_(session) {}

void TimedHeatLaps::fail(const Status& st)
{
    // Callers pass any result, good or bad. After the first failure reported_ silences the rest
    // until the next Fase1.
    if (st.ok() || reported_) return;
    reported_ = true;
    if (report) report(st.error());
}

void TimedHeatLaps::Fase1()
{
    // Cleared before nextPilot, so that a failed store there is reported as part of the new run.
    reported_ = false;
    if (nextPilotDue_) {
        // The last run ended less than 4 s ago: its pilot leaves the lane
        // with his results before this run counts a pass.
        const NextPilot next = nextPilot();
        fail(next.stored);
        if (pilotChanged) pilotChanged();
    }
    // The counters are cleared only after nextPilot, which reads Vueltas to choose the pilot's new
    // place and copies his times. The list and MangaCrono keep his earlier results until the first
    // pass of this run.
    Table2D& e = session_.ArrayEntre;
    const int lane = entre::timed::OnLaneRow;
    e.set(lane, entre::timed::Vueltas, 0);
    e.set(lane, entre::timed::Anterior, QString());
    e.set(lane, entre::timed::Rapida, 0);
    e.set(lane, entre::timed::Rapida2, 0);
    // Set last because nextPilot clears it for the pilot it brings to the lane.
    runBegun_ = true;
}

TimedHeatLaps::NextPilot TimedHeatLaps::nextPilot()
{
    // Cleared before the checks, so a call that moves no one uses up the pending change as well.
    nextPilotDue_ = false;
    // The timed lane the run fixed; with no run no pilot moves.
    const ActiveRun* run = session_.activeRun();
    if (!run) return {NextMove::None, {}};
    const NextMove move = timed::nextPilot(session_.ArrayEntre, session_.ArrayMangas, laneLabel ? laneLabel() : QString(),
                                           QString::number(run->definition().timedLane));
    if (move == NextMove::None) return {move, {}};
    runBegun_ = false;
    app_.run.ClasificacionCambiada = true;
    // Every pilot's row is stored, and the pilot now on the lane becomes the
    // current record, where his passes are written.
    Recordset* rs = session_.MangaCrono ? session_.MangaCrono->recordset() : nullptr;
    if (!rs || !rs->isOpen())
        return {move, Status::fail(err::InvalidProcedure, QStringLiteral("MangaCrono no está abierta"))};
    return {move, storeTimedList(*rs, session_.ArrayMangas)};
}

void TimedHeatLaps::lap(const link::LapEvent& ev)
{
    // Only the timed lane counts.
    const ActiveRun* run = session_.activeRun();
    if (!run || run->definition().timedLane != ev.laneNumber()) return;
    Table2D& e = session_.ArrayEntre;
    Table2D& m = session_.ArrayMangas;
    // The lap's rows are committed as a race's laps are: the decoder does
    // not wait for the disk.
    std::optional<Database::LazyCommits> lazy;
    if (session_.MangaCrono)
        if (auto db = session_.MangaCrono->openDatabase(); db.ok()) lazy.emplace(**db);
    // The pilot on the lane: the first row of the queue and of the list.
    const int lane = entre::timed::OnLaneRow;
    const int listRow = mangas::timed::OnLaneRow;
    const QString countText = ev.lapNumberText();
    e.set(lane, entre::timed::Vueltas, countText);
    const int n = ev.lapNumber();
    // Pass 1 only starts the clock, so pass 2 brings the first lap time and pass 3 the second.
    if (n >= 2) {
        if (ev.hasTime()) e.set(lane, entre::timed::Anterior, ev.timeText());
        const QVariant lastLap = e.value(lane, entre::timed::Anterior);
        const int64_t last = cellTime(lastLap);
        // With laps of 10.500, 10.200 and 10.300, pass 2 sets Rapida to 10.500, pass 3 moves that
        // to Rapida2 and puts 10.200 in Rapida, and pass 4 replaces only Rapida2 with 10.300.
        if (n == 2) {
            e.set(lane, entre::timed::Rapida, lastLap);
        } else if (last < cellTime(e.value(lane, entre::timed::Rapida))) {
            // The old fastest lap has to move down before the next line overwrites it.
            e.set(lane, entre::timed::Rapida2, e.value(lane, entre::timed::Rapida));
            e.set(lane, entre::timed::Rapida, lastLap);
        } else if (n == 3) {
            // The second timed lap goes in without a comparison, so a lap equal to the fastest
            // also counts as second fastest.
            e.set(lane, entre::timed::Rapida2, lastLap);
        } else if (last < cellTime(e.value(lane, entre::timed::Rapida2))) {
            e.set(lane, entre::timed::Rapida2, lastLap);
        }
        // A fastest lap that is no time reads as such, never as 0.
        for (int c : {entre::timed::Rapida, entre::timed::Rapida2})
            if (isNoTime(e.value(lane, c))) e.set(lane, c, kNoTimeText);
    } else {
        e.set(lane, entre::timed::Anterior, kNoTimeText);
        e.set(lane, entre::timed::Rapida, kNoTimeText);
        e.set(lane, entre::timed::Rapida2, kNoTimeText);
    }
    if (ev.fourPort() && interfaceTime) {
        // The lane within the port's 8-lane screen.
        const int activar = ev.lane % 8;
        if (n == 1)
            interfaceTime(ev.port, kNoTimeText, e.text(lane, entre::timed::Vueltas), kNoTimeText, activar);
        else
            interfaceTime(ev.port, e.text(lane, entre::timed::Anterior), e.text(lane, entre::timed::Vueltas),
                          e.text(lane, entre::timed::Rapida), activar);
    }
    // The pilot's MangaCrono row.
    if (Recordset* rs = session_.MangaCrono->recordset(); rs->isOpen()) {
        // The code comes from the list, which must therefore show the same pilot in row 0 as the
        // queue. A code without a row is not stored, and the lap still reaches the list below.
        auto found = rs->findFirstEqual(QStringLiteral("Codi"), m.value(listRow, mangas::timed::Codi));
        if (!found.ok()) {
            fail(found.status());
        } else if (*found) {
            Status st = rs->Edit();
            // Each step runs only if the one before succeeded. A failure anywhere ends in
            // CancelUpdate, so the record is not left in edit mode for the next pass.
            if (st.ok())
                st = rs->setField(QStringLiteral("Temps1"),
                                  QVariant::fromValue<qlonglong>(cellTime(e.value(lane, entre::timed::Rapida))));
            if (st.ok())
                st = rs->setField(QStringLiteral("Temps2"),
                                  QVariant::fromValue<qlonglong>(cellTime(e.value(lane, entre::timed::Rapida2))));
            if (st.ok()) st = rs->setField(QStringLiteral("NVoltes"), n);
            if (st.ok()) st = rs->Update();
            if (!st.ok()) {
                rs->CancelUpdate();
                fail(st);
            }
        }
    }
    // The list takes the lap even when the write above failed. storeTimedList later writes the
    // whole list, so the result can still reach the file at the change of pilot.
    m.set(listRow, mangas::timed::Laps, e.value(lane, entre::timed::Vueltas));
    m.set(listRow, mangas::timed::Time1, e.value(lane, entre::timed::Rapida));
    m.set(listRow, mangas::timed::Time2, e.value(lane, entre::timed::Rapida2));
    // The first pass of each later pilot repeats this write with the same text.
    if (n == 1) {
        Recordset* est = session_.Estado->recordset();
        Status st = est->hasCurrent() ? Status() : est->MoveFirst();
        if (st.ok()) st = est->Edit();
        if (st.ok()) st = est->setField(QStringLiteral("Estado"), QStringLiteral("Empezada"));
        if (st.ok()) st = est->Update();
        if (!st.ok()) {
            est->CancelUpdate();
            fail(st);
        }
    }
    if (refreshGrid) refreshGrid();
    app_.run.ClasificacionCambiada = true;
}

void buildQueue(const Table2D& list, Table2D& queue, const QString& laneLabel)
{
    const int n = list.rowCount();
    queue.resize(n + 1, entre::timed::Columns);
    if (n == 0) return;
    // With three pilots the queue has four rows: row 0 from list row 0, row 1 blank, and rows 2
    // and 3 from list rows 1 and 2.
    for (int r = 0; r <= n; ++r) {
        if (r == entre::timed::GapRow) continue;
        // The lane row shows the list's first row; a waiting row r, list row r - 1.
        const bool onLane = r == entre::timed::OnLaneRow;
        const int src = onLane ? mangas::timed::OnLaneRow : r - 1;
        queue.set(r, entre::timed::Carril, onLane ? laneLabel : QString());
        queue.set(r, entre::timed::Codi, list.value(src, mangas::timed::Codi));
        queue.set(r, entre::timed::Piloto,
                  list.text(src, mangas::timed::Cognoms) + QStringLiteral(", ") + list.text(src, mangas::timed::Nom));
        queue.set(r, entre::timed::Vueltas, list.value(src, mangas::timed::Laps));
        // The length tells that the first field has a single digit: "9.500" becomes "09.500" and
        // "1.05.250" becomes "01.05.250".
        const QString best = list.text(src, mangas::timed::Time1);
        queue.set(r, entre::timed::Rapida,
                  best.size() == 5 || best.size() == 8 ? QStringLiteral("0") + best : list.value(src, mangas::timed::Time1));
        queue.set(r, entre::timed::Rapida2, list.value(src, mangas::timed::Time2));
    }
}

namespace {

// List row `from` copied to a new row at `at`, done mark and lane as given.
void copyListRow(Table2D& list, int from, int at, const QVariant& done)
{
    list.insertRows(at);
    // An insertion at or above the source pushes it down one row: from 3 with at 1 must read row
    // 4.
    if (from >= at) ++from;
    list.set(at, mangas::timed::Done, done);
    // Only row 0 carries the lane, and nextPilot writes it there once the rows have moved.
    list.set(at, mangas::timed::TimedLane, QString());
    for (int c = mangas::timed::Codi; c <= mangas::timed::Laps; ++c) list.set(at, c, list.value(from, c));
}

// The queue row of the pilot on the lane copied to a new row at `at`.
void copyLaneRow(Table2D& queue, int at)
{
    // The source is read after the insertion, which is right only while `at` lies below the lane
    // row.
    queue.insertRows(at);
    for (int c : {entre::timed::Codi, entre::timed::Piloto, entre::timed::Vueltas, entre::timed::Rapida,
                  entre::timed::Rapida2})
        queue.set(at, c, queue.value(entre::timed::OnLaneRow, c));
    queue.set(at, entre::timed::Anterior, QString());
}

}  // namespace

NextMove nextPilot(Table2D& queue, Table2D& list, const QString& laneLabel, const QString& timedLane)
{
    const int n = list.rowCount();
    // Tables that are out of step are refused, since the row arithmetic below would move different
    // pilots in each.
    if (n == 0 || queue.rowCount() != n + 1) return NextMove::None;
    const bool hasLaps = queue.number(entre::timed::OnLaneRow, entre::timed::Vueltas) > 0;
    // Without laps: before the first pilot below who has run, when there is
    // one and it is not the next pilot himself.
    int at = -1;
    // `at` stays -1 for a pilot with laps, which sends him to the end below.
    if (!hasLaps)
        for (int r = entre::timed::FirstWaitingRow; r <= n; ++r)
            if (queue.number(r, entre::timed::Vueltas) > 0) {
                at = r;
                break;
            }
    NextMove move = NextMove::ToEnd;
    // A pilot below with laps in the first waiting row means that nobody is still waiting for a
    // first run, so that case goes to the end as well. Take A, B and C without laps and D with
    // five: D is in queue row 4, A is copied before him there and at list row 3, and the order
    // becomes B, C, A, D.
    if (at > entre::timed::FirstWaitingRow) {
        copyLaneRow(queue, at);
        copyListRow(list, mangas::timed::OnLaneRow, at - 1, 0);
        move = NextMove::BackInLine;
    } else {
        // Both copies are made before the lane row is deleted. A sole pilot is thus copied behind
        // himself and comes back to the lane.
        copyLaneRow(queue, queue.rowCount());
        copyListRow(list, mangas::timed::OnLaneRow, n, hasLaps ? QVariant(QStringLiteral("X")) : QVariant(0));
    }
    // The lane row and the blank row go; the next pilot comes to the lane.
    queue.deleteRows(entre::timed::OnLaneRow, entre::timed::FirstWaitingRow - entre::timed::OnLaneRow);
    // Deleting two rows brought the next pilot to row 0, and this puts the blank row back under
    // him.
    queue.insertRows(entre::timed::GapRow);
    queue.set(entre::timed::OnLaneRow, entre::timed::Carril, laneLabel);
    list.deleteRows(mangas::timed::OnLaneRow);
    list.set(mangas::timed::OnLaneRow, mangas::timed::TimedLane, timedLane);
    return move;
}

bool finishMovesLanePilot(const Table2D& queue, bool runBegun)
{
    // An empty queue also answers true, and nextPilot then finds no one to move.
    return runBegun || queue.rowCount() == 0 || queue.number(entre::timed::OnLaneRow, entre::timed::Vueltas) <= 0;
}

namespace {
QVariant storedTime(const QVariant& cell)
{
    // Unlike cellTime, this gives Null for a missing time, which finishTimedHeat later turns into
    // 999999.
    const QString text = Table2D::toText(cell).trimmed();
    if (text.isEmpty()) return {};
    const auto v = laptime::value(text);
    if (!v || *v == 0) return {};
    return QVariant::fromValue<qlonglong>(*v);
}
}  // namespace

Status storeTimedList(Recordset& rs, const Table2D& list)
{
    std::shared_ptr<Database> db = rs.database();
    if (!db) return Status::fail(err::InvalidProcedure, QStringLiteral("MangaCrono no está abierta"));
    // Kept as a lambda so that the same writes can join a transaction the caller has open or run
    // in one of their own.
    auto writeAll = [&]() -> Status {
        for (int i = 0; i < list.rowCount(); ++i) {
            // The search also makes the pilot's row current, and Edit then works on that row.
            auto found = rs.findFirstEqual(QStringLiteral("Codi"), list.value(i, mangas::timed::Codi));
            if (!found.ok()) return found.status();
            if (!*found) continue;
            Status st = rs.Edit();
            if (st.ok()) st = rs.setField(QStringLiteral("Ordre"), i);
            if (st.ok()) st = rs.setField(QStringLiteral("Codi"), list.value(i, mangas::timed::Codi));
            if (st.ok()) st = rs.setField(QStringLiteral("Nom"), list.text(i, mangas::timed::Nom));
            if (st.ok()) st = rs.setField(QStringLiteral("Cognoms"), list.text(i, mangas::timed::Cognoms));
            if (st.ok()) st = rs.setField(QStringLiteral("Temps1"), storedTime(list.value(i, mangas::timed::Time1)));
            if (st.ok()) st = rs.setField(QStringLiteral("Temps2"), storedTime(list.value(i, mangas::timed::Time2)));
            if (st.ok()) {
                const QString laps = list.text(i, mangas::timed::Laps).trimmed();
                // Blank laps are stored as Null, not as 0.
                st = rs.setField(QStringLiteral("NVoltes"), laps.isEmpty() ? QVariant() : QVariant(laps));
            }
            if (st.ok()) st = rs.Update();
            if (!st.ok()) {
                rs.CancelUpdate();
                return st;
            }
        }
        return {};
    };
    // The whole order or none of it: a list half rewritten would give two
    // pilots the same Ordre.
    const Status st = db->inTransaction() ? writeAll() : db->transaction(writeAll);
    if (!st.ok()) {
        // The file kept its rows; the records are read again to match it.
        (void)rs.Requery();
        return st;
    }
    if (list.rowCount() > 0) return rs.findFirstEqual(QStringLiteral("Ordre"), 0).status();
    return {};
}

void buildRanking(const Table2D& queue, Table2D& ranking)
{
    // One row less than the queue, for its blank row. The lower limit of 0 covers a queue with no
    // rows at all.
    ranking.resize(std::max(0, queue.rowCount() - 1), 4);
    int k = 0;
    for (int r = 0; r < queue.rowCount() && k < ranking.rowCount(); ++r) {
        // This skips the blank row. A pilot's cell is not empty even without a name, because
        // buildQueue writes at least the comma.
        if (queue.text(r, entre::timed::Piloto).isEmpty()) continue;
        ranking.set(k, 1, queue.value(r, entre::timed::Piloto));
        const QString best = queue.text(r, entre::timed::Rapida);
        if (!best.isEmpty() && best != QLatin1String("0") && laptime::value(best).value_or(0) != 0) {
            // The key is compared as a number: 9500 comes before 10200, where text order would put
            // it after.
            ranking.set(k, 3, laptime::digits(best));
            ranking.set(k, 2, best);
        } else {
            ranking.set(k, 2, QString());
            ranking.set(k, 3, QVariant::fromValue<qlonglong>(laptime::NoTime));
        }
        ++k;
    }
    // Equal keys keep the list order (the sort is stable).
    if (k > 1) ranking.sortRange(0, k - 1, {{3, Table2D::Order::Ascending, Table2D::Compare::Long}});
    // Numbered after the sort, so pilots with equal times still get different positions.
    for (int i = 0; i < k; ++i) ranking.set(i, 0, i + 1);
}

QString clockText(int64_t t)
{
    auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // Both limits belong to the shorter form: 60 gives "60", 61 gives "01:01", 3600 gives "60:00"
    // and 3661 gives "01:01:01".
    if (t <= 60) return two(t);
    if (t <= 3600) return two(t / 60) + QLatin1Char(':') + two(t % 60);
    return two(t / 3600) + QLatin1Char(':') + two((t % 3600) / 60) + QLatin1Char(':') + two(t % 60);
}

PhaseEffect phaseEffect(link::Phase phase)
{
    using B = PhaseEffect::Buttons;
    using C = PhaseEffect::Clock;
    switch (phase) {
    case link::Phase::Fase1: return {B::Disable, C::Keep, false};
    case link::Phase::Fase2: return {B::Keep, C::Start, false};
    // The buttons that Fase1 disabled stay so after a normal end, and enabling them again is left
    // to the caller. Only an aborted run enables them here, and it starts no timer, so its pilot
    // is not sent off the lane.
    case link::Phase::FaseFinCarrera: return {B::Keep, C::Stop, true};
    case link::Phase::FaseInicioPausa: return {B::Keep, C::Stop, false};
    case link::Phase::FaseAbortada: return {B::Enable, C::Stop, false};
    default: return {};
    }
}

std::vector<SeatRow> heatOrderRows(const std::vector<TimedPilot>& ranked, int seats)
{
    std::vector<SeatRow> rows;
    // Also keeps the division below from dividing by zero.
    if (seats < 1) return rows;
    const int rc = static_cast<int>(ranked.size());
    // Rounds up, so a heat that is only partly filled counts: 5 pilots with 2 seats need 3 heats.
    const int nh = rc / seats + (rc % seats ? 1 : 0);
    // For 5 pilots and 2 seats top starts at 10. The first block gets Ordre 9 and 10 in heat 3,
    // the next 7 and 8 in heat 2, and the last 5 and 6 in heat 1. Rows are made from the fastest
    // pilot on, yet sorting by Ordre lists heat 1 first.
    int64_t top = rc - 1 + 2 * static_cast<int64_t>(nh);
    int h = nh;
    size_t next = 0;
    while (next < ranked.size()) {
        top -= seats;
        for (int u = 1; u <= seats; ++u) {
            SeatRow r;
            r.ordre = top + u;
            r.manga = h;
            if (next < ranked.size()) {
                r.codi = ranked[next].codi;
                r.nom = ranked[next].nom;
                r.cognoms = ranked[next].cognoms;
                ++next;
            } else {
                // Reached only in the last block, which is heat 1, because the outer loop stops
                // once every pilot has a seat.
                r.codi = 0;
                r.nom = QStringLiteral("0");
                r.cognoms = QStringLiteral("0");
            }
            rows.push_back(r);
        }
        --h;
    }
    return rows;
}

Status finishTimedHeat(Database& db, int seats)
{
    // Has to be refused before anything is written: heatOrderRows gives no rows for such a value,
    // and Manga would be emptied with nothing put back.
    if (seats < 1) return Status::fail(err::InvalidProcedure, QStringLiteral("Asientos por manga: ") + QString::number(seats));
    return db.transaction([&]() -> Status {
        // The timed heat's row: the first in heat order.
        auto first = db.scalar(QStringLiteral("SELECT rowid FROM EstadoCarrera ORDER BY Manga LIMIT 1"));
        if (!first.ok()) return first.status();
        // Null means that there is no row to mark, and the ranking goes ahead without it.
        if (!first->isNull()) {
            if (Status st = db.exec(QStringLiteral("UPDATE EstadoCarrera SET Estado = ? WHERE rowid = ?"),
                                    {QStringLiteral("Terminada"), *first});
                !st.ok())
                return st;
        }
        // No time, 0 or Null, is 999999, so that it ranks after every real
        // time and before a pilot who passed the line only once.
        for (const char* sql : {"UPDATE MangaCrono SET Temps1 = 999999 WHERE Temps1 IS NULL OR Temps1 = 0",
                                "UPDATE MangaCrono SET Temps2 = 999999 WHERE Temps2 IS NULL OR Temps2 = 0"})
            if (Status st = db.exec(QString::fromLatin1(sql)); !st.ok()) return st;
        // Read only after the two updates above. SQLite sorts Null before every number, and 0 is
        // below every real time, so pilots without a time would otherwise rank first.
        auto q = db.query(QStringLiteral("SELECT Codi, Nom, Cognoms FROM MangaCrono ") + kRankingOrder);
        if (!q.ok()) return q.status();
        std::vector<TimedPilot> ranked;
        while (q->next()) ranked.push_back({q->value(0), q->value(1), q->value(2)});
        // The old plan is deleted within the transaction, so an insert that fails below brings it
        // back.
        if (Status st = db.exec(QStringLiteral("DELETE FROM Manga")); !st.ok()) return st;
        for (const SeatRow& r : heatOrderRows(ranked, seats))
            if (Status st = db.exec(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (?, ?, ?, ?, ?)"),
                                    {QVariant::fromValue<qlonglong>(r.ordre), r.manga, r.codi, r.nom, r.cognoms});
                !st.ok())
                return st;
        return {};
    });
}

QString resultsTimeText(const QString& digits)
{
    const int n = digits.size();
    // Text that formatAsCounted does not accept also comes back as it was.
    if (n < 4 || n > 9) return digits;
    // Every field of two digits, as every other window writes a lap.
    return laptime::formatAsCounted(digits).value_or(digits);
}

QString exportTimeText(const QString& digits)
{
    const QString d = digits.trimmed();
    if (d.isEmpty()) return {};
    bool ok = false;
    const qlonglong v = d.toLongLong(&ok);
    // Text that is no whole number is exported as it stands, only trimmed.
    if (!ok) return d;
    if (v == 0) return QStringLiteral("0");
    const QString& mask = v <= 99999 ? laptime::kMask5 : laptime::kMask7;
    // Digits beyond the mask's places (a lap of an hour or more) stay in
    // front of it rather than being lost.
    const qsizetype places = mask.count(QLatin1Char('&'));
    // For "12345678" the mask has seven places, so "1" is set aside and the rest becomes
    // "23.45.678", giving "123.45.678".
    const QString extra = d.size() > places ? d.left(d.size() - places) : QString();
    return extra + laptime::applyMask(d.right(std::min(d.size(), places)), mask);
}

Status fillResults(Recordset& rs, Table2D& table)
{
    // The bounds are last indices, not counts: three records ask for 2, and columns run from 0 to
    // 6.
    table.ReDim(rs.RecordCount() - 1, 6);
    if (rs.RecordCount() == 0) return {};
    if (Status st = rs.MoveFirst(); !st.ok()) return st;
    // The row limit also stops the loop if the recordset yields more records than it counted.
    for (int i = 0; !rs.eof() && i < table.rowCount(); ++i) {
        table.set(i, 0, i + 1);
        int c = 1;
        for (const char* f : {"Codi", "Nom", "cognoms", "temps1", "temps2", "nvoltes"})
            table.set(i, c++, Table2D::toText(rs.value(QString::fromLatin1(f))));
        if (Status st = rs.MoveNext(); !st.ok()) return st;
    }
    return {};
}

void exportResults(const Table2D& table, const QString& banner, SheetExport& sheet)
{
    const QStringList heads = {QStringLiteral("Clas."), QStringLiteral("Dorsal"), QStringLiteral("Nombre"),
                               QStringLiteral("Apellidos"), QStringLiteral("Vuelta Rápida 1"), QStringLiteral("Vuelta Rápida 2"),
                               QStringLiteral("Nº Vueltas")};
    for (int c = 0; c < heads.size(); ++c) sheet.setFormula(3, c + 1, heads.at(c));
    for (int i = 0; i < table.rowCount(); ++i) {
        // The table counts from 0 and the sheet from 1, so table row 0 goes to sheet row 4 and
        // table column c to sheet column c + 1.
        const int row = i + 4;
        sheet.setValue(row, 1, table.value(i, 0));
        for (int c = 1; c <= 3; ++c) sheet.setFormula(row, c + 1, table.text(i, c));
        // The leading apostrophe makes a spreadsheet keep the cell as text. Without it "12.345"
        // could be taken for a number and lose its form.
        sheet.setFormula(row, 5, QStringLiteral("'") + exportTimeText(table.text(i, 4)));
        sheet.setFormula(row, 6, QStringLiteral("'") + exportTimeText(table.text(i, 5)));
        sheet.setFormula(row, 7, table.text(i, 6));
    }
    sheet.autoFit(1, 7);
    // Written after autoFit, so that a long banner does not widen column 2, which holds the pilot
    // codes.
    sheet.setFormula(1, 2, QStringLiteral("'") + banner);
}

}  // namespace vk::timed
