/*
 * Builds one competitor's figures from many small look-ups in Historial, most of which return a
 * single value. competitor() walks the heats and segments and calls first() for each figure;
 * first() binds and runs a statement that prepared() creates on first use and keeps in
 * statements_. The hand-made rows take another path: readHandRows() counts them into hand_, and
 * competitor() copies the counts from there. So readHandRows() has to run first, or the added and
 * removed counts come out as 0. A failing look-up ends the call with its error and no partial
 * figures.
 */
#include "LapFigures.h"

#include "Database.h"
#include "NoTime.h"
#include "Schema.h"

#include <QSqlError>
#include <algorithm>

namespace vk {

namespace {

// The values index both the list in sql() and the slots of statements_, so a new statement must
// take the same place here and in that list. StatementCount stays last because it sizes the slots.
enum Statement {
    NextHeat,
    SegmentMaxLap,
    SegmentBest,
    SegmentLatest,
    NextLane,
    LaneMaxLap,
    RaceBest,
    HandRows,
    StatementCount
};

// Each look-up names the index it walks, so that its cost never depends on
// the planner's guess: the race files carry these indexes (templates, and
// older files when they are bound).
QString lookUp(const char* select, const QStringList& index, const char* rest)
{
    // INDEXED BY makes SQLite refuse the statement when the named index is missing, instead of
    // scanning the table. A race file without the index therefore shows up as an error from
    // prepare.
    return QString::fromLatin1(select) + QStringLiteral(" FROM Historial INDEXED BY ") +
           quoteName(schema::indexName(QStringLiteral("Historial"), index)) + QLatin1Char(' ') + QString::fromLatin1(rest);
}

const QString& sql(int which)
{
    // Built on the first call and kept for the life of the program, so the returned references
    // stay valid.
    static const QStringList all = [] {
        const QString p = QStringLiteral("CodiPilot"), m = QStringLiteral("Manga"), k = QStringLiteral("CambioCarril"),
                      v = QStringLiteral("Vuelta"), t = QStringLiteral("Tiempo"), l = QStringLiteral("Carril"),
                      tt = QStringLiteral("tiempototal");
        QStringList q;
        // There is no condition on Tiempo here, so a heat whose rows have no time above 0 is still
        // listed; its later look-ups then find nothing.
        q << lookUp("SELECT Manga", {p, m, k, v, t}, "WHERE CodiPilot = ? AND Manga > ? ORDER BY Manga LIMIT 1");
        // Descending order puts the highest lap first, so LIMIT 1 reads the maximum from one index
        // entry.
        q << lookUp("SELECT Vuelta", {p, m, k, v, t},
                    "WHERE CodiPilot = ? AND Manga = ? AND CambioCarril = ? AND Tiempo > 0 ORDER BY Vuelta DESC LIMIT 1");
        q << lookUp("SELECT Tiempo", {p, m, k, t},
                    "WHERE CodiPilot = ? AND Manga = ? AND CambioCarril = ? AND Tiempo > 0 AND Tiempo <> ? "
                    "ORDER BY Tiempo LIMIT 1");
        q << lookUp("SELECT tiempototal", {p, m, k, tt, t},
                    "WHERE CodiPilot = ? AND Manga = ? AND CambioCarril = ? AND Tiempo > 0 AND tiempototal IS NOT NULL "
                    "ORDER BY tiempototal DESC LIMIT 1");
        q << lookUp("SELECT Carril", {p, m, l, v, t}, "WHERE CodiPilot = ? AND Manga = ? AND Carril > ? ORDER BY Carril LIMIT 1");
        q << lookUp("SELECT Vuelta", {p, m, l, v, t},
                    "WHERE CodiPilot = ? AND Manga = ? AND Carril = ? AND Tiempo > 0 ORDER BY Vuelta DESC LIMIT 1");
        q << lookUp("SELECT Tiempo", {p, t},
                    "WHERE CodiPilot = ? AND Tiempo > 0 AND Tiempo <> ? ORDER BY Tiempo LIMIT 1");
        // Takes no bound values and returns many rows, so it runs through Database::query and its
        // slot in statements_ stays empty.
        q << lookUp("SELECT CodiPilot, CambioCarril, Vuelta", {v}, "WHERE Vuelta <= 0 AND Tiempo > 0");
        return q;
    }();
    return all[which];
}

}  // namespace

LapFigures::LapFigures(std::shared_ptr<Database> db) : db_(std::move(db)) { statements_.resize(StatementCount); }

LapFigures::~LapFigures()
{
    // The statements are finished and destroyed here, while db_ still holds the connection they
    // were prepared on.
    for (auto& q : statements_)
        if (q) q->finish();
    statements_.clear();
}

Result<QSqlQuery*> LapFigures::prepared(int which)
{
    // A reference to the slot: a successful prepare fills it for later calls, a failed one leaves
    // it empty so that the next call tries again.
    auto& q = statements_[static_cast<size_t>(which)];
    if (!q) {
        auto made = std::make_unique<QSqlQuery>(db_->connection());
        made->setForwardOnly(true);
        if (!made->prepare(sql(which)))
            return Database::mapError(made->lastError(), sql(which));
        q = std::move(made);
    }
    // The pointer is lent; statements_ keeps ownership until the destructor.
    return q.get();
}

// Runs a statement for the first column of its first row. A null QVariant means that no row
// matched, which callers treat as "none" and not as an error. The params must follow the order of
// the question marks in the SQL.
Result<QVariant> LapFigures::first(int which, const QVariantList& params)
{
    auto q = prepared(which);
    if (!q.ok()) return q.error();
    QSqlQuery& s = **q;
    for (int i = 0; i < params.size(); ++i) s.bindValue(i, params[i]);
    if (!s.exec()) {
        const ErrorInfo e = Database::mapError(s.lastError(), sql(which));
        s.finish();
        return e;
    }
    QVariant v;
    // The value is copied out before finish() drops the result, which leaves the statement ready
    // for the next binding.
    if (s.next()) v = s.value(0);
    s.finish();
    return v;
}

Status LapFigures::readHandRows()
{
    // Starting from empty keeps a second call from counting the same rows twice.
    hand_.clear();
    auto q = db_->query(sql(HandRows));
    if (!q.ok()) return q.status();
    while (q->next()) {
        Hand& h = hand_[q->value(0).toLongLong()];
        const int k = q->value(1).toInt();
        // The query lets through laps of 0 and below, so the other branch holds the negative ones.
        // Rows with Vuelta 0, 0 and -5 in segment 1 give added[1] = 2 and removed[1] = 1.
        if (q->value(2).toLongLong() == 0) {
            ++h.added[k];
            ++h.addedTotal;
        } else {
            ++h.removed[k];
            ++h.removedTotal;
        }
    }
    return {};
}

Result<CompetitorLaps> LapFigures::competitor(int64_t code, int lastSegment, bool wholeRace)
{
    CompetitorLaps c;
    const QVariant pilot = QVariant::fromValue<qint64>(code);
    // The competitor's heats, by skipping from one to the next in the index.
    std::vector<int> heats;
    // Starts below the heat numbers, and the strict comparison in the SQL moves it on. With heats
    // 1 and 3 the look-ups return 1, then 3, then null, which ends the loop.
    int after = INT32_MIN;
    for (;;) {
        auto h = first(NextHeat, {pilot, after});
        if (!h.ok()) return h.error();
        if (h->isNull()) break;
        after = h->toInt();
        heats.push_back(after);
    }
    // A competitor without hand-made rows gets an empty Hand, so the counts below read as 0.
    const Hand hand = hand_.value(code);
    // A lastSegment of 2 gives three segments, and -1 gives none.
    const int segments = std::max(0, lastSegment + 1);
    c.segments.resize(static_cast<size_t>(segments));
    c.addedInSegment.resize(static_cast<size_t>(segments));
    c.removedInSegment.resize(static_cast<size_t>(segments));
    for (int k = 0; k < segments; ++k) {
        c.addedInSegment[static_cast<size_t>(k)] = hand.added.value(k);
        c.removedInSegment[static_cast<size_t>(k)] = hand.removed.value(k);
        for (int m : heats) {
            const QVariantList key{pilot, m, k};
            auto top = first(SegmentMaxLap, key);
            if (!top.ok()) return top.error();
            if (top->isNull()) continue;  // no row of this heat in the segment
            SegmentHeat s;
            s.manga = m;
            // If the rows are all removals the top lap is negative, say -3, and counts as 0. The
            // heat is still listed, with its best time and latest pass.
            s.maxLap = std::max<int64_t>(0, top->toLongLong());
            auto best = first(SegmentBest, key + QVariantList{QVariant::fromValue<qint64>(laptime::NoTime)});
            if (!best.ok()) return best.error();
            if (!best->isNull()) s.bestTime = best->toLongLong();
            auto latest = first(SegmentLatest, key);
            if (!latest.ok()) return latest.error();
            if (!latest->isNull()) s.latestPass = latest->toLongLong();
            c.segments[static_cast<size_t>(k)].push_back(s);
        }
    }
    if (wholeRace) {
        for (int m : heats) {
            // The same skipping walk as for the heats, restarted for each heat. Top laps of 12 and
            // 10 on two lanes add 22 to raceLaps, whatever lastSegment is.
            int lane = INT32_MIN;
            for (;;) {
                auto l = first(NextLane, {pilot, m, lane});
                if (!l.ok()) return l.error();
                if (l->isNull()) break;
                lane = l->toInt();
                auto top = first(LaneMaxLap, {pilot, m, lane});
                if (!top.ok()) return top.error();
                if (!top->isNull()) c.raceLaps += std::max<int64_t>(0, top->toLongLong());
            }
        }
        auto best = first(RaceBest, {pilot, QVariant::fromValue<qint64>(laptime::NoTime)});
        if (!best.ok()) return best.error();
        if (!best->isNull()) c.raceBest = best->toLongLong();
        // These totals cover every segment with hand-made rows, including those beyond
        // lastSegment.
        c.raceAdded = hand.addedTotal;
        c.raceRemoved = hand.removedTotal;
    }
    return c;
}

}  // namespace vk
