/*
 * Turns the cells typed for each lane into lap rows and hands them to the lap row writer.
 * applyManualEntry reads every lane that has a total through manualRows, finds its entrant through
 * the seat and the heat plan, and calls the writer once at the end, so an invalid lane stops the
 * entry before anything is written. shownSegment picks the segment the rows go under.
 * normaliseManualTime stands apart and only lays out the text of a time cell.
 */
#include "ManualEntry.h"

#include "LapCorrection.h"

#include "Database.h"
#include "LapTime.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <QRegularExpression>

namespace vk::corrections {

namespace {

// Takes 1 to 9 digits after trimming, so a sign, a point or an empty cell gives nullopt. The value
// is at most 999999999 and fits the int casts made later.
std::optional<int64_t> wholeNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    return t.toLongLong();
}

}  // namespace

QString normaliseManualTime(const QString& typed)
{
    QString cell = typed;
    if (!cell.isEmpty()) {
        const int length = int(typed.size());
        // The length stays that of the typed text while the cell changes. "1.23.4" has a point at
        // p = 2, which makes it "1.23.400"; the point met at p = 5 then removes them all and
        // leaves "123400".
        for (int p = 1; p <= length; ++p) {
            // The p-th place from the end of the text as typed, read in the
            // cell as it stands.
            const int i = length - p;
            // Once points are removed the cell can be shorter than the typed text, so this place
            // may be gone.
            if (i < 0 || i >= cell.size()) continue;
            if (cell.at(i) != QLatin1Char('.')) continue;
            if (p == 2)
                cell += QStringLiteral("00");
            else if (p == 3)
                cell += QLatin1Char('0');
            else
                cell.remove(QLatin1Char('.'));
        }
    }
    cell.remove(QLatin1Char('.'));
    if (cell.size() > 7) cell = cell.right(7);
    if (cell.size() >= 6) return laptime::applyMask(cell, laptime::kMask7);
    if (cell.size() >= 4) return laptime::applyMask(cell, laptime::kMask5);
    return laptime::applyMask(cell, QStringLiteral("&&&"));
}

std::optional<std::vector<ManualRow>> manualRows(const ManualLane& e)
{
    const std::optional<int64_t> N = wholeNumber(e.total);
    if (!N) return std::nullopt;
    // An empty vector is a valid answer (no rows for the lane), while nullopt refuses it. F is not
    // looked at in this case.
    if (e.total.trimmed() == QLatin1String("0") || *N == 0) return std::vector<ManualRow>{};
    const QString timeText = e.time.trimmed();
    const bool hasTime = !timeText.isEmpty();
    const bool hasFast = !e.fastLap.trimmed().isEmpty();
    std::optional<int64_t> F;
    if (hasFast) {
        F = wholeNumber(e.fastLap);
        if (!F) return std::nullopt;
    }
    // Without a time F must still be a whole number, but its value is dropped, even when it is
    // above N.
    if (!hasTime) return std::vector<ManualRow>{{*N, laptime::NoTime}};
    const std::optional<int64_t> T = wholeNumber(laptime::digits(timeText));
    if (!T) return std::nullopt;
    if (!F || *F == *N) return std::vector<ManualRow>{{*N, *T}};
    // N 20, F 7 and T 9500 give (7, 9500) and (20, no time).
    if (*F < *N) return std::vector<ManualRow>{{*F, *T}, {*N, laptime::NoTime}};
    return std::nullopt;  // a fastest lap after the last one
}

ShownSegment shownSegment(int index, int segments)
{
    // With 4 segments, -1 gives {3, -1}, 4 gives {0, 4} and 2 stays 2 with no rest index.
    if (segments <= 0) return {index, std::nullopt};
    if (index < 0) return {segments - 1, index};
    if (index >= segments) return {0, index};
    return {index, std::nullopt};
}

ManualEntryResult applyManualEntry(const std::vector<ManualLane>& lanes, const ManualEntryContext& ctx)
{
    ManualEntryResult res;
    struct Work {
        int lane = 0;
        QString code;
        std::vector<ManualRow> rows;
    };
    std::vector<Work> work;
    for (const ManualLane& e : lanes) {
        if (e.total.trimmed().isEmpty()) continue;
        const std::optional<int64_t> lane = wholeNumber(e.lane);
        const std::optional<std::vector<ManualRow>> rows = manualRows(e);
        if (!lane || !rows) {
            // -1 means that the lane cell itself was not a number.
            res.invalidLane = lane ? int(*lane) : -1;
            return res;
        }
        // The seat now on the lane and its entrant in the plan, folded over
        // the plan's passes.
        const int L = int(*lane);
        if (L < 1 || L > ctx.arrayClas->rowCount()) continue;
        const int b = int(ctx.arrayClas->number(L - 1, clas::Seat));
        const Table2D& plan = *ctx.arrayMangas;
        int64_t p = int64_t(ctx.seatsPerHeat) * (ctx.heat - 1);
        // Heat 5 with 6 seats per heat starts at row 24; a plan of 18 rows folds that to 6. An
        // empty plan must skip the loop, which would otherwise subtract 0 without end.
        if (plan.rowCount() > 0)
            while (p >= plan.rowCount()) p -= plan.rowCount();
        const QString code =
            (p >= 0 && p + b < plan.rowCount()) ? plan.text(int(p + b), mangas::seat::Codi).trimmed() : QString();
        if (code.isEmpty() || code == QLatin1String("0")) continue;
        work.push_back({L, code, *rows});
    }
    // After the rotation's last lane change the lanes still show the last
    // segment: the typed total replaces that segment's result.
    const ShownSegment shown = shownSegment(ctx.segment, ctx.segments);
    if (!ctx.rows) {
        res.status = Status::fail(err::InvalidProcedure, QStringLiteral("The lap rows have no writer"));
        return res;
    }
    // No lane with an entrant: nothing to write.
    if (work.empty()) {
        res.applied = true;
        return res;
    }
    std::vector<HandLane> lanesWritten;
    for (const Work& w : work) {
        bool numeric = false;
        const qlonglong c = w.code.toLongLong(&numeric);
        HandLane l;
        l.code = numeric ? QVariant(c) : QVariant(w.code);
        l.lane = w.lane;
        l.segment = shown.segment;
        l.replaced.push_back(shown.segment);
        if (shown.rest) l.replaced.push_back(*shown.rest);
        for (const ManualRow& r : w.rows) l.rows.push_back(HandRow{r.Vuelta, r.Tiempo});
        // In a team race the rows count for the driver of that segment, as
        // its laps did before they are replaced.
        if (ctx.teamDriver && numeric) {
            // The driver at the wheel is read now, and the closure keeps copies, so it does not
            // depend on ctx or the work list whenever the writer calls it.
            const int64_t current = ctx.teamDriver(c);
            l.driver = [c, heat = ctx.heat, shown, current](Database& db) {
                return segmentDriver(db, c, heat, shown.segment, shown.rest, current);
            };
        }
        res.competitors.push_back(numeric ? c : 0);
        lanesWritten.push_back(std::move(l));
    }
    // The stamp carries the lane-change index as it is, while each lane carries the shown segment;
    // the two differ at the rotation's rest.
    const HandWrite written =
        ctx.rows->writeLanes(LapStamp{ctx.heat, ctx.segment, ctx.run}, std::move(lanesWritten), QStringLiteral("result"));
    res.applied = written.kept();
    if (!res.applied) {
        res.status = written.status;
        // The codes were gathered before the write, so they are dropped when it is not kept.
        res.competitors.clear();
        return res;
    }
    res.held = written.held();
    res.written = written.status;
    res.lanesChanged = int(work.size());
    return res;
}

}  // namespace vk::corrections
