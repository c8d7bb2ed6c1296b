// A race with a pending timed heat, opened and started through the race
// panel's buttons: five pilots drive the timed lane one after another, their
// frames fed by the simulator's frame builder through a pseudo-terminal
// linked as the configured port; the finish answered Yes rewrites the heat
// plan with the fastest in the last heat, and the next start runs the race
// on that plan.
#include "HeatScript.h"
#include "LapTime.h"
#include "PtyKit.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "StatisticsCommands.h"
#include "frmCrono.h"
#include "frmCronoR.h"
#include "frmInterface.h"
#include "TimedHeatRun.h"
#include "TestRun.h"
#include "QtPrinters.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// This file's own names, apart from those of the files compiled with it.
namespace timed_heat_end_to_end_test {

using namespace vk;
using vk::link::test::waitUntil;
using vk::test::RaceRun;

TEST(TimedHeatEndToEnd, FivePilotsOnTheTimedLaneThenTheRaceOnTheirOrder)
{
    RaceRun r(2, 2, QStringLiteral("1,2"));
    const QStringList names = {"Ana", "Luis", "Pau", "Eva", "Joan"};
    r.seedTimedList(names, 2);
    r.sql(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'NO' WHERE Manga = 0"));
    r.tab.cmdCursaTot->click();  // opened again with its timed heat
    ASSERT_TRUE(r.tab.chkCrono->isChecked());
    ASSERT_EQ(r.session.ArrayMangas.rowCount(), 5);
    r.t.dialogs->clear();

    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
    ASSERT_TRUE(r.plugLapCounter(pty.slaveName()));

    // The operator starts: the timed heat screen opens on the timed list.
    r.tab.btnGOC->click();
    frmCrono* crono = r.run->cronoScreen();
    ASSERT_TRUE(crono);
    ASSERT_TRUE(crono->isVisible());
    EXPECT_EQ(r.w->Link().runningKind(), link::RunKind::TimedHeat);
    EXPECT_FALSE(r.tab.btnGOC->isEnabled());
    EXPECT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Carril), QStringLiteral("Carril 2"));
    ASSERT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));

    // Each pilot's run: countdown, five passes on every lane, the end.
    const int base[] = {5300, 5100, 5500, 4900, 5200};
    for (int p = 0; p < 5; ++p) {
        link::sim::HeatOptions heat;
        heat.model = 3;
        heat.lanes = 2;
        heat.laps = 5;
        heat.lapMs = base[p];
        heat.pause = p == 2;
        heat.firstCounter = static_cast<uint8_t>(1 + 40 * p);
        ASSERT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QString::number(p + 1));
        ASSERT_TRUE(pty.write(link::sim::heatStream(link::sim::buildHeat(heat), {})));
        ASSERT_TRUE(waitUntil([&] { return crono->Timer2->isActive(); }, 60000)) << "pilot " << p + 1;
        EXPECT_FALSE(crono->close());  // the run is not over until the next pilot comes
        EXPECT_TRUE(runToTimeout(r.t, *crono->Timer2));
    }
    EXPECT_EQ(r.link().faultCount(), 0u);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt(), 0) << "timed laps write no lap rows";
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    // The heat grid of the race panel follows the list: the first pilot
    // who ran is back on the lane.
    EXPECT_EQ(r.session.ArrayMangas.text(mangas::timed::OnLaneRow, mangas::timed::Codi), QStringLiteral("1"));
    EXPECT_EQ(r.session.ArrayMangas.text(4, mangas::timed::Done), QStringLiteral("X"));

    // "Acabar cronometrada", answered Yes.
    r.t.dialogs->answer(mb::Yes);
    crono->Command2->click();
    ASSERT_EQ(r.shown().size(), 1);
    EXPECT_TRUE(r.shown().at(0).startsWith(QStringLiteral("Seguro que quiere dar por terminada")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.run->cronoScreen(), nullptr);
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1) || r.link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_TRUE(r.tab.btnGOC->isEnabled());
    EXPECT_EQ(r.value(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 0")).toString(), "Terminada");
    // Eva, Luis, Joan, Ana, Pau: heats of two seats, the fastest in heat 3.
    QStringList plan;
    {
        auto db = Database::open(r.path);
        ASSERT_TRUE(db.ok());
        auto q = (*db)->query(QStringLiteral("SELECT Manga, Codi FROM Manga ORDER BY Ordre"));
        ASSERT_TRUE(q.ok());
        while (q->next()) plan << q->value(0).toString() + QLatin1Char('|') + q->value(1).toString();
    }
    EXPECT_EQ(plan, (QStringList{"1|3", "1|0", "2|5", "2|1", "3|4", "3|2"}));
    // The race panel's heat grid shows the new plan, heat by heat.
    ASSERT_EQ(r.session.ArrayMangas.rowCount(), 6);
    EXPECT_EQ(r.session.ArrayMangas.text(0, mangas::race::Codi), QStringLiteral("3"));
    EXPECT_EQ(r.session.ArrayMangas.text(4, mangas::race::Codi), QStringLiteral("4"));
    EXPECT_EQ(r.session.ArrayMangas.text(5, mangas::race::Codi), QStringLiteral("2"));

    // The grid shows the plan just stored: nothing is left to save.
    EXPECT_FALSE(r.tab.cmdSaveMangas->isEnabled());
    EXPECT_FALSE(r.tab.cmdSaveCarrera->isEnabled());

    // The next start runs the race without a question: heat 1 holds the
    // slowest pilot.
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.screen());
    EXPECT_EQ(r.w->Link().runningKind(), link::RunKind::RaceHeat);
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    const QString firstSeat = r.session.ArrayEntre.text(entre::race::lapsRowOf(0), entre::race::Name);
    EXPECT_TRUE(firstSeat.contains(QStringLiteral("Pau"))) << firstSeat.toStdString();
    r.link().stopTimers();
}

// Six pilots drive the same laps. The second is called but skipped (no
// laps) and runs last. The heat plan and the results window rank the equal
// times alike, in the order in which the pilots ran, whether "Acabar
// cronometrada" comes once the first pilot is back on the lane (after the
// last run's end) or with the last pilot still on it (his run aborted).
TEST(TimedHeatEndToEnd, EqualTimesRankInTheOrderThePilotsRanInThePlanAndTheResults)
{
    for (const bool lastAborted : {false, true}) {
        SCOPED_TRACE(lastAborted ? "the last run aborted" : "the last run ended");
        RaceRun r(2, 1, QStringLiteral("1,2"));
        r.seedTimedList({"Ana", "Luis", "Pau", "Eva", "Joan", "Rosa"}, 2);
        r.sql(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'NO' WHERE Manga = 0"));
        r.tab.cmdCursaTot->click();
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
        r.t.dialogs->clear();
        r.tab.btnGOC->click();
        frmCrono* crono = r.run->cronoScreen();
        ASSERT_TRUE(crono);
        r.readerOff();
        int counter = 1;
        auto drive = [&](int code, bool abort) {
            ASSERT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QString::number(code));
            link::sim::HeatOptions heat;  // the same laps for everyone
            heat.model = 3;
            heat.lanes = 2;
            heat.laps = 4;
            heat.pause = false;
            heat.abort = abort;
            heat.firstCounter = static_cast<uint8_t>(counter);
            counter += 40;
            for (const QByteArray& piece : link::sim::heatPieces(link::sim::buildHeat(heat), {})) r.decode(piece);
            // The next pilot comes 4 s after the end; an abort waits for the operator.
            ASSERT_EQ(crono->Timer2->isActive(), !abort);
            ASSERT_TRUE(crono->Command2->isEnabled() == abort);
        };
        drive(1, false);
        EXPECT_TRUE(runToTimeout(r.t, *crono->Timer2));
        ASSERT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QStringLiteral("2"));
        crono->Command1->click();  // Luis is not there yet
        for (int code : {3, 4, 5, 6, 2}) {
            const bool abort = code == 2 && lastAborted;
            drive(code, abort);
            if (!abort) {
                EXPECT_TRUE(runToTimeout(r.t, *crono->Timer2));
            }
        }
        EXPECT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi),
                  lastAborted ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(DISTINCT Temps1 || '/' || Temps2) FROM MangaCrono")).toInt(), 1);

        r.t.dialogs->answer(mb::Yes);
        crono->Command2->click();
        ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
        const QStringList ran = {"1", "3", "4", "5", "6", "2"};
        // The plan: the first block of the ranking in the last heat.
        QStringList plan;
        {
            auto db = Database::open(r.path);
            ASSERT_TRUE(db.ok());
            auto q = (*db)->query(QStringLiteral("SELECT Codi FROM Manga WHERE Codi <> 0 ORDER BY Manga DESC, Ordre"));
            ASSERT_TRUE(q.ok());
            while (q->next()) plan << q->value(0).toString();
        }
        EXPECT_EQ(plan, ran);
        // "Resultados manga cronometrada" from the statistics menu.
        QAction* entry = nullptr;
        for (QAction* a : r.w->mnuEsta->actions())
            if (a->objectName() == QLatin1String("mnuCrono")) entry = a;
        ASSERT_TRUE(entry);
        entry->trigger();
        frmCronoR* results = r.program->statistics()->crono();
        ASSERT_TRUE(results);
        QStringList ranked;
        for (int i = 0; i < results->ArrayCronoR.rowCount(); ++i) ranked << results->ArrayCronoR.text(i, 1);
        EXPECT_EQ(ranked, ran);
        EXPECT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
        r.link().stopTimers();
    }
}

// On the four-port lap counters the timed lane's passes also show on the
// 8-lane screen of the frame's port, at the lane within that port.
TEST(TimedHeatEndToEnd, FourPortCountersShowTheTimedLaneOnTheirPortsScreen)
{
    RaceRun r(2, 1, QStringLiteral("1,2"));
    r.sql(QStringLiteral("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2, NVoltes) "
                         "VALUES (0, 1, 'Ana', 'S1', 0, 0, 0)"));
    r.sql(QStringLiteral("UPDATE Config SET crono = true, CarrilCrono = 10"));
    r.tab.cmdCursaTot->click();
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    frmCrono* crono = r.run->cronoScreen();
    ASSERT_TRUE(crono);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

    link::sim::FrameFields f;
    f.model = 4;
    f.tipo = link::kLapFrame1;
    link::sim::setLane(f, 4, 10);
    link::sim::setLapNumber(f, 2);
    link::sim::setLapTime(f, 5200);
    link::LapEvent lap;
    lap.frame = *link::sim::buildFrame(f);
    lap.lane = 9;
    lap.port = 1;
    lap.model = 4;
    ASSERT_TRUE(crono->runObject().onLap(lap).ok());
    iface::frmInterface* screen = r.run->interfaceScreens().PantallasInterface(1);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->panel().VueltasCarril[1], QStringLiteral("2"));
    EXPECT_EQ(screen->panel().TiempoCarril[1], QStringLiteral("05.200"));
    EXPECT_EQ(screen->panel().RecordCarril[1], QStringLiteral("05.200"));
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Rapida), QStringLiteral("05.200"));
    crono->Command1->setEnabled(true);
    r.link().stopTimers();
}

namespace {
// Counts the ends of runs the link decoded (FaseFinCarrera).
struct RunEnds : link::LinkObserver {
    int ends = 0;
    void linkPhase(const link::PhaseEvent& e) override
    {
        if (e.phase == link::Phase::FaseFinCarrera) ++ends;
    }
};
}  // namespace

// Four pilots, three passes each, one run after another on the timed lane,
// the next run starting before the 4 s after the last one's end have passed
// (at once, or 2 s later): the start of a run brings the next pilot to the
// lane, and each run's laps and times go to the pilot whose run it is, in
// MangaCrono and in the heat plan the ranking builds.
TEST(TimedHeatEndToEnd, ARunStartedSoonAfterTheLastOneIsThePilotsOwn)
{
    for (const int gapMs : {0, 2000}) {
        SCOPED_TRACE(QStringLiteral("runs %1 ms apart").arg(gapMs).toStdString());
        RaceRun r(2, 2, QStringLiteral("1,2"));
        r.seedTimedList({"Ana", "Luis", "Pau", "Eva"}, 2);
        r.sql(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'NO' WHERE Manga = 0"));
        r.tab.cmdCursaTot->click();
        ASSERT_EQ(r.session.ArrayMangas.rowCount(), 4);
        r.t.dialogs->clear();

        link::test::Pty pty;
        ASSERT_TRUE(pty.ok());
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
        ASSERT_TRUE(r.plugLapCounter(pty.slaveName()));
        RunEnds seen;
        r.link().addObserver(&seen);

        r.tab.btnGOC->click();
        frmCrono* crono = r.run->cronoScreen();
        ASSERT_TRUE(crono);

        // Ana the fastest, Eva the slowest.
        const int base[] = {4900, 5100, 5300, 5500};
        std::vector<link::sim::HeatOptions> runs;
        for (int p = 0; p < 4; ++p) {
            link::sim::HeatOptions heat;
            heat.model = 3;
            heat.lanes = 2;
            heat.laps = 3;
            heat.lapMs = base[p];
            heat.pause = false;
            heat.firstCounter = static_cast<uint8_t>(1 + 40 * p);
            runs.push_back(heat);
        }
        if (gapMs == 0) {
            QByteArray all;
            for (const auto& heat : runs) all += link::sim::heatStream(link::sim::buildHeat(heat), {});
            ASSERT_TRUE(pty.write(all));
        } else {
            for (int p = 0; p < 4; ++p) {
                ASSERT_TRUE(pty.write(link::sim::heatStream(link::sim::buildHeat(runs[p]), {})));
                ASSERT_TRUE(waitUntil([&] { return seen.ends == p + 1; }, 60000)) << "run " << p + 1;
                if (p < 3) vk::test::passRealTime(gapMs);  // the next run starts this long after the end
            }
        }
        ASSERT_TRUE(waitUntil([&] { return seen.ends == 4; }, 60000));
        // The last pilot's run ended: 4 s later the first pilot is back.
        EXPECT_TRUE(runToTimeout(r.t, *crono->Timer2));
        r.link().removeObserver(&seen);
        EXPECT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QStringLiteral("1"));
        EXPECT_EQ(r.link().faultCount(), 0u);

        // Each pilot's own three passes: two timed laps, the faster first.
        QStringList expected;
        for (int p = 0; p < 4; ++p) {
            const int lap2 = link::sim::scriptedLapMs(runs[p], 2, 2);
            const int lap3 = link::sim::scriptedLapMs(runs[p], 2, 3);
            expected << QStringLiteral("%1|3|%2|%3").arg(p + 1).arg(std::min(lap2, lap3)).arg(std::max(lap2, lap3));
        }
        QStringList stored;
        {
            auto db = Database::open(r.path);
            ASSERT_TRUE(db.ok());
            auto q = (*db)->query(QStringLiteral("SELECT Codi, NVoltes, Temps1, Temps2 FROM MangaCrono ORDER BY Codi"));
            ASSERT_TRUE(q.ok());
            while (q->next())
                stored << QStringList{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                                      q->value(3).toString()}
                              .join(QLatin1Char('|'));
        }
        EXPECT_EQ(stored.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));

        // The heat plan: Ana and Luis in the last heat, Pau and Eva in heat 1.
        r.t.dialogs->answer(mb::Yes);
        crono->Command2->click();
        ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
        QStringList plan;
        {
            auto db = Database::open(r.path);
            ASSERT_TRUE(db.ok());
            auto q = (*db)->query(QStringLiteral("SELECT Manga, Codi FROM Manga ORDER BY Ordre"));
            ASSERT_TRUE(q.ok());
            while (q->next()) plan << q->value(0).toString() + QLatin1Char('|') + q->value(1).toString();
        }
        EXPECT_EQ(plan.join(QLatin1Char(' ')), QStringLiteral("1|3 1|4 2|1 2|2"));
        r.link().stopTimers();
    }
}

}  // namespace timed_heat_end_to_end_test
