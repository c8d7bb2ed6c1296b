// A lane segment starts when the lap counter starts it. A 4-lane race (heat
// 1 = pilots 1-4, list 1,2,3,4) started through the race panel, the lap
// counter played on a pseudo-terminal: sequences of segments, aborts and
// pauses with their timings, some with a correction box open, and after
// each every Historial row's pilot, lane and segment, the lap numbers of
// each segment and the seats the heat is left on.
#include "SimCounter.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "TestRun.h"
#include "QtPrinters.h"

#include <QComboBox>
#include <QSqlRecord>
#include <QTableWidget>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace segment_start_end_to_end_test {

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

constexpr int kLanes = 4;

// What happens on the line and at the operator's desk, in order.
struct Step {
    enum Kind {
        Segment,         // a whole segment: A1 A2 A3, `n` laps a lane, A4
        AbortedSegment,  // the same ending with the abort A7
        SplitSegment,    // a segment whose second half of laps comes `ms` after the first
        Abort,           // the counter's abort A7 alone
        Wait,            // `ms` pass
        CorrectionBox,   // "mas" opens the correction box, held over the steps that follow
        ManualEntry,     // "ModMan" opens the manual entry, held over the steps that follow
        Answer,          // the next box is answered `n` (unscripted boxes are answered No)
    } kind;
    int n = 0;
    int ms = 0;
};

struct Scenario {
    const char* name;
    int laneChangeSeconds;
    std::vector<Step> steps;
    // Historial's timed laps: "segment|lane|pilot|laps|first lap|last lap".
    QStringList laps;
    // The hand-made rows (Vuelta 0 added, or the manual entry's): "segment|lane|pilot|Vuelta".
    QStringList handRows;
    int segmentAfter;  // CambioCarrilEnCurso once the steps are through
};
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Segment s of list 1,2,3,4 puts pilot p on lane (p - 1 + s) % 4 + 1.
QStringList segmentLaps(int segment, int laps)
{
    QStringList rows;
    for (int lane = 1; lane <= kLanes; ++lane) {
        const int pilot = ((lane - 1 - segment) % kLanes + kLanes) % kLanes + 1;
        rows << QStringLiteral("%1|%2|%3|%4|1|%4").arg(segment).arg(lane).arg(pilot).arg(laps);
    }
    return rows;
}

class SegmentStart : public ::testing::TestWithParam<Scenario> {};

}  // namespace

TEST_P(SegmentStart, EveryLapIsStoredUnderTheSegmentItWasDrivenIn)
{
    const Scenario& sc = GetParam();
    test::RaceRun r(kLanes, 1, QStringLiteral("1,2,3,4"));
    SimCounter device{kLanes};
    ASSERT_TRUE(device.pty.ok());
    // The question after an abort answered "No": the pilots change lanes.
    ASSERT_TRUE(r.plugTestCounter(device.pty.slaveName(), QString::number(sc.laneChangeSeconds)));
    r.tab.btnGOC->click();
    frmCarreraVPT* screen = r.screen();
    ASSERT_TRUE(screen);
    r.t.dialogs->clear();

    auto stored = [&] { return r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta > 0")).toInt(); };
    int expected = 0;
    // Laps of a segment the counter aborted: void once it runs it again.
    int voided = 0;
    // A segment's frames are through once its laps are stored and its end
    // or abort has moved the phase.
    auto through = [&](HeatPhase end) {
        return waitUntil([&] { return stored() >= expected && screen->heatPhase() == end; }, 30000);
    };
    std::function<void(size_t)> run = [&](size_t from) {
        for (size_t i = from; i < sc.steps.size(); ++i) {
            const Step& s = sc.steps[i];
            switch (s.kind) {
            case Step::Segment:
            case Step::AbortedSegment: {
                const bool abort = s.kind == Step::AbortedSegment;
                const auto items = device.segmentItems(s.n, abort);
                expected += kLanes * s.n - std::exchange(voided, 0);
                ASSERT_TRUE(device.send(items, 0, items.size()));
                ASSERT_TRUE(through(abort ? HeatPhase::Aborted : HeatPhase::SegmentEnded)) << stored() << " of " << expected;
                if (abort) voided = kLanes * s.n;
                break;
            }
            case Step::SplitSegment: {
                const auto items = device.segmentItems(s.n);
                const size_t half = 3 + size_t(kLanes * s.n / 2);
                ASSERT_TRUE(device.send(items, 0, half));
                expected += kLanes * s.n / 2 - std::exchange(voided, 0);
                ASSERT_TRUE(waitUntil([&] { return stored() >= expected; }, 30000));
                vk::test::passRealTime(s.ms);
                expected += kLanes * s.n - kLanes * s.n / 2;
                ASSERT_TRUE(device.send(items, half, items.size()));
                ASSERT_TRUE(through(HeatPhase::SegmentEnded)) << stored() << " of " << expected;
                break;
            }
            case Step::Abort:
                ASSERT_TRUE(device.phase(link::Phase::FaseAbortada));
                ASSERT_TRUE(waitUntil([&] { return screen->heatPhase() == HeatPhase::Aborted; }, 30000));
                break;
            case Step::Wait: vk::test::passRealTime(s.ms); break;
            case Step::Answer: r.t.dialogs->answer(s.n); break;
            case Step::CorrectionBox: {
                // One lap added on lane 1, typed for the segment the box opened in.
                const auto typed = test::whileModal<frmMasMenos>([&, i](frmMasMenos* masMenos) {
                    run(i + 1);
                    masMenos->mskMasMenos->setText(QStringLiteral("1"));
                    masMenos->mskTotal->setText(QStringLiteral("1"));
                    masMenos->Command12->click();
                });
                r.tool("mas");
                return;
            }
            case Step::ManualEntry: {
                // Lane 1's result typed by hand: 7 laps, the fastest the 2nd.
                const auto typed = test::whileModal<frmModMan>([&, i](frmModMan* manual) {
                    run(i + 1);
                    manual->GModMan->item(0, 1)->setText(QStringLiteral("7"));
                    manual->GModMan->item(0, 2)->setText(QStringLiteral("4.1"));
                    manual->GModMan->item(0, 3)->setText(QStringLiteral("2"));
                    r.t.dialogs->answer(mb::Yes);
                    r.t.dialogs->answer(mb::OK);  // what refuses it, if anything
                    manual->Command17->click();
                });
                r.tool("ModMan");
                return;
            }
            }
        }
    };
    run(0);
    // The lane change of the last segment's end is not part of the scenario.
    screen->Timer2->stop();

    auto rows = [&](const QString& sql) {
        auto db = Database::open(r.path);
        QStringList out;
        if (!db.ok()) return out;
        auto q = (*db)->query(sql);
        if (!q.ok()) return out;
        while (q->next()) {
            QStringList cells;
            for (int c = 0; c < q->record().count(); ++c) cells << q->value(c).toString();
            out << cells.join('|');
        }
        return out;
    };
    EXPECT_EQ(rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta) FROM Historial "
                                  "WHERE Vuelta > 0 AND Tiempo > 0 AND Manga = 1 AND Vuelta <= 3 GROUP BY CambioCarril, Carril, CodiPilot "
                                  "ORDER BY CambioCarril, Carril")),
              sc.laps);
    EXPECT_EQ(rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, Vuelta FROM Historial WHERE Vuelta = 0 OR Vuelta > 3 "
                                  "ORDER BY rowid")),
              sc.handRows);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), sc.segmentAfter);
    EXPECT_EQ(screen->model().tables.seatOnLane(1), ((0 - sc.segmentAfter) % kLanes + kLanes) % kLanes)
        << "the pilot on lane 1";
    EXPECT_EQ(r.link().faultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SegmentStart,
    ::testing::Values(
        // The next segment starts 1.5 s after the end, before the lane-change time of 10 s.
        Scenario{"StartBeforeTheLaneChange", 10,
                 {{Step::Segment, 3}, {Step::Wait, 0, 1500}, {Step::Segment, 3}},
                 segmentLaps(0, 3) + segmentLaps(1, 3), {}, 1},
        // The same start at 12 s: the lane change came at 10 s.
        Scenario{"StartAfterTheLaneChange", 10,
                 {{Step::Segment, 3}, {Step::Wait, 0, 12000}, {Step::Segment, 3}},
                 segmentLaps(0, 3) + segmentLaps(1, 3), {}, 1},
        // An abort, the segment run again 2 s later: the question is withdrawn,
        // the seats stay, also past the 6 s the question waited for, and the
        // aborted run's laps are void: the segment holds the run's 2 laps.
        Scenario{"RestartAfterAnAbort", 10,
                 {{Step::AbortedSegment, 1}, {Step::Wait, 0, 2000}, {Step::SplitSegment, 2, 6000}},
                 segmentLaps(0, 2), {}, 0},
        // An abort, the question answered "Sí" (repeat the lane) and the
        // erase "No": the heat stays on the segment's seats, and the counter
        // running it again voids the aborted run as an unanswered question
        // does. No segment is held twice under one index.
        Scenario{"RepeatDeclinedThenRestart", 10,
                 {{Step::AbortedSegment, 1}, {Step::Answer, mb::Yes}, {Step::Wait, 0, 7000}, {Step::Segment, 3}},
                 segmentLaps(0, 3), {}, 0},
        // The end, the abort 1 s later, the question answered No: one lane change.
        Scenario{"AbortAfterTheEnd", 6,
                 {{Step::Segment, 3}, {Step::Wait, 0, 1000}, {Step::Abort}, {Step::Wait, 0, 7500}, {Step::Segment, 3}},
                 segmentLaps(0, 3) + segmentLaps(1, 3), {}, 1},
        // The end, the counter's abort 0.8 s later and its start 1 s after
        // that, before the question: the abort voided nothing, and the start
        // is the next segment's, after the lane change the end armed. Each
        // segment holds one run.
        Scenario{"StartRightAfterAnAbortAfterTheEnd", 6,
                 {{Step::Segment, 2}, {Step::Wait, 0, 800}, {Step::Abort}, {Step::Wait, 0, 1000}, {Step::Segment, 3}},
                 segmentLaps(0, 2) + segmentLaps(1, 3), {}, 1},
        // The correction box open from the end of segment 1 to past the next
        // start: the lane change is made at the start, the lap added lands on
        // lane 1's pilot of segment 1.
        Scenario{"CorrectionBoxOpenOverTheStart", 3,
                 {{Step::Segment, 3}, {Step::CorrectionBox}, {Step::Wait, 0, 3500}, {Step::Segment, 3}},
                 segmentLaps(0, 3) + segmentLaps(1, 3), {QStringLiteral("0|1|1|0")}, 1},
        // The manual entry open on the just-opened screen over segment 1, its
        // end and the next start: lane 1's result was typed before the
        // counter ran the segment, and comes too late for it. Nothing is
        // replaced: every lap the counter sent stays.
        Scenario{"ManualEntryOpenOverTheStart", 3,
                 {{Step::ManualEntry}, {Step::Segment, 3}, {Step::Wait, 0, 3500}, {Step::Segment, 3}},
                 segmentLaps(0, 3) + segmentLaps(1, 3), {}, 1}),
    [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

}  // namespace segment_start_end_to_end_test
