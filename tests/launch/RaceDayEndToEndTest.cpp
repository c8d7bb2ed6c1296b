// A race day as a club runs it: 4 lanes, 6 pilots, one additional seat
// (five seats a heat: one pilot waits while four drive), two passes through
// a plan of two heats, the automatic lane change after the configured time.
// The simulator on a pseudo-terminal sends each heat as five lane segments
// (countdown, laps, end), one segment ending with the device's abort; the
// operator answers the abort question, finishes each heat, enters the comas
// and moves to the next heat through the race screen's toolbar. At the end
// every lap of the script is in Historial once with its segment, the comas
// are in General and the classification counts every lap.
#include "ComaEntry.h"
#include "HeatScript.h"
#include "LiveClassification.h"
#include "PtyKit.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "TestRun.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

// This file's own names, apart from those of the files compiled with it.
namespace race_day_end_to_end_test {

using namespace vk;
using vk::link::test::waitForLine;
using vk::link::test::waitUntil;

namespace {

constexpr int kLanes = 4;
constexpr int kSeats = 5;     // 4 lanes and one additional seat
constexpr int kLaps = 3;      // laps per lane and segment
constexpr int kHeats = 4;     // 2 plan heats x 2 passes
constexpr int kAbortSegment = 7;  // heat 2, second segment (1-based over the day)
// The plan: heat 1 and heat 2, five seats each.
const int kPlan[2][kSeats] = {{1, 2, 3, 4, 5}, {6, 5, 4, 3, 2}};

struct RaceDay : test::RaceRun {
    RaceDay() : RaceRun(race()) {}
    static SavedRace race()
    {
        SavedRace r{QStringLiteral("Club"), kLanes, {}, {1, 2, 3, 4, 5, 6}, QStringLiteral("1,2,3,4,0"), 2, QString(), {}};
        for (const auto& heat : kPlan) r.plan.emplace_back(std::begin(heat), std::end(heat));
        return r;
    }
    int historial() { return value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt(); }
};

}  // namespace

TEST(RaceDayEndToEnd, FourLanesSixPilotsOneAdditionalSeatTwoPassesAutomaticLaneChange)
{
    RaceDay r;
    r.t.dialogs->setDefaultAnswer(mb::No);  // a lost port must never loop on the question
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);
    r.w->tabGeneral->Text2->setText(QStringLiteral("1"));  // lane change 1 s after the end

    QProcess sim;
    sim.start(QStringLiteral(LAPSIM_PATH),
              {QStringLiteral("--link"), r.t.path(QStringLiteral("COM1")), QStringLiteral("--wait"), QStringLiteral("--fast"),
               QStringLiteral("--model"), QStringLiteral("3"), QStringLiteral("--lanes"), QString::number(kLanes),
               QStringLiteral("--laps"), QString::number(kLaps), QStringLiteral("--lap-ms"), QStringLiteral("4000"),
               QStringLiteral("--segments"), QString::number(kHeats * kSeats), QStringLiteral("--abort-segment"),
               QString::number(kAbortSegment)});
    ASSERT_TRUE(sim.waitForStarted(60000));
    QByteArray out;
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("ready"), out, 60000)) << out.toStdString();
    ASSERT_TRUE(r.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());

    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    frmCarreraVPT& screen = *r.screen();
    EXPECT_EQ(vk::test::runNow(r.session).laneChangeSeconds(), 1);
    EXPECT_EQ(vk::test::runNow(r.session).AdicionalsManga(), 1);

    int expectedRows = 0;
    int segmentOfDay = 0;
    QStringList expectedBoxes;
    for (int heat = 1; heat <= kHeats; ++heat) {
        ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), heat);
        for (int seg = 0; seg < kSeats; ++seg) {
            ++segmentOfDay;
            ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), seg) << "heat " << heat;
            // Four pilots drive, one waits on the additional seat.
            expectedRows += kLanes * kLaps;
            sim.write("go\n");
            const bool aborted = segmentOfDay == kAbortSegment;
            ClockTimer* follow = aborted ? screen.Timer3 : screen.Timer2;
            ASSERT_TRUE(waitUntil([&] { return r.historial() >= expectedRows && follow->isActive(); }, 30000))
                << "heat " << heat << " segment " << seg << ": " << r.historial() << " of " << expectedRows;
            if (!aborted) EXPECT_EQ(follow->interval(), 1000);
            if (aborted) {
                // 6 s after the abort the question, answered No (its
                // default): the next lane.
                EXPECT_TRUE(runToTimeout(r.t, *screen.Timer3));
                expectedBoxes << QStringLiteral("Quiere repetir el carril? De lo contrario se pasará al carril siguiente.");
            } else {
                // The automatic lane change, 1 s after the end.
                ASSERT_TRUE(waitUntil([&] { return !screen.Timer2->isActive(); }, 60000));
            }
            EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), seg + 1 < kSeats ? seg + 1 : -1);
            EXPECT_EQ(r.shown(), expectedBoxes);
        }
        // The heat is over: the comas, then the next heat.
        r.tool("finmanga");
        ASSERT_FALSE(screen.PanComa()->isHidden());
        QTableWidget* g = screen.TDBComa();
        ASSERT_EQ(g->rowCount(), kSeats);
        for (int k = 0; k < kSeats; ++k) {
            EXPECT_EQ(g->item(k, coma::TotalLaps)->text(), QString::number((kSeats - 1) * kLaps)) << heat << "/" << k;
            g->item(k, coma::Coma)->setText(QString::number(heat * 10 + k));
        }
        screen.PanComa()->findChild<QPushButton*>(QStringLiteral("Command9"))->click();
        EXPECT_TRUE(screen.PanComa()->isHidden());
        EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer1));
        if (heat < kHeats) r.tool("sigmanga");
    }
    sim.write("bye\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(5000)) sim.kill();
    EXPECT_EQ(r.shown(), expectedBoxes) << "nothing asked that the script did not answer";
    EXPECT_EQ(r.link().faultCount(), 0u);

    // Every lap once, with its pilot, lane, heat and segment: in segment j
    // seat s drives lane (s + j) mod 5 + 1 when that is a real lane.
    std::map<std::tuple<int, int, int, int>, int> expected;  // (heat, segment, lane, lap) -> pilot
    for (int heat = 1; heat <= kHeats; ++heat)
        for (int seg = 0; seg < kSeats; ++seg)
            for (int s = 0; s < kSeats; ++s) {
                const int lane = (s + seg) % kSeats + 1;
                if (lane > kLanes) continue;
                for (int lap = 1; lap <= kLaps; ++lap) expected[{heat, seg, lane, lap}] = kPlan[(heat - 1) % 2][s];
            }
    auto db = Database::open(r.path);
    ASSERT_TRUE(db.ok());
    auto q = (*db)->query(QStringLiteral("SELECT Manga, CambioCarril, Carril, Vuelta, CodiPilot FROM Historial"));
    ASSERT_TRUE(q.ok());
    std::map<std::tuple<int, int, int, int>, int> seen;
    while (q->next()) {
        const auto key = std::make_tuple(q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt(), q->value(3).toInt());
        ++seen[key];
        EXPECT_EQ(q->value(4).toInt(), expected[key])
            << "heat " << std::get<0>(key) << " segment " << std::get<1>(key) << " lane " << std::get<2>(key);
    }
    EXPECT_EQ(seen.size(), expected.size());
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1);

    // One General row per pilot and heat, with the coma typed and 12 laps.
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM General")).toInt(), kHeats * kSeats);
    for (int heat = 1; heat <= kHeats; ++heat)
        for (int k = 0; k < kSeats; ++k) {
            const int code = kPlan[(heat - 1) % 2][k];
            const QString where = QStringLiteral(" FROM General WHERE CodiPilot = %1 AND Pasada = %2").arg(code).arg(heat);
            EXPECT_EQ(r.value(QStringLiteral("SELECT Coma") + where).toInt(), heat * 10 + k);
            EXPECT_EQ(r.value(QStringLiteral("SELECT TotalVueltas") + where).toInt(), (kSeats - 1) * kLaps);
        }

    // The classification: each pilot's laps over the whole race.
    EXPECT_TRUE(runToTimeout(r.t, *screen.Timer4));
    std::map<int, int> raceLaps;
    for (int heat = 1; heat <= kHeats; ++heat)
        for (int k = 0; k < kSeats; ++k) raceLaps[kPlan[(heat - 1) % 2][k]] += (kSeats - 1) * kLaps;
    const Table2D& total = r.session.ArrayTotal;
    ASSERT_EQ(total.rowCount(), 6);
    for (int i = 0; i < total.rowCount(); ++i)
        EXPECT_EQ(total.number(i, tot::RaceLaps), raceLaps[int(total.number(i, tot::Code))]) << "pilot " << total.number(i, tot::Code);
    r.link().stopTimers();
}

}  // namespace race_day_end_to_end_test
