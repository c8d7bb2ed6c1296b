// What a running heat fixes at its start, and what the operator does around
// it: the lane-change list read one way from the save to the rotation, the
// lane count and the capture fixed at the launch, the coma panel that holds
// the heat still, a correction box that the lane change waits for. Frames
// come from a pseudo-terminal linked as COM1; the race file is checked.
#include "ComaEntry.h"
#include "LapValues.h"
#include "SimCounter.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "frmMasMenos.h"
#include "TestRun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

// This file's own names, apart from those of the files compiled with it.
namespace run_definition_end_to_end_test {

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

struct LiveRun : test::RaceRun {
    SimCounter device;
    explicit LiveRun(const SavedRace& race) : RaceRun(race)
    {
        EXPECT_TRUE(device.pty.ok() && plugTestCounter(device.pty.slaveName()));
    }
    int laps() { return value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt(); }
    QStringList rows(const QString& q) { return test::queryRows(path, q); }
    // Sends a segment and waits until its laps are stored and its end has
    // armed the automatic lane change.
    bool drive(int lapsPerLane)
    {
        const int before = laps();
        if (!device.sendSegment(lapsPerLane)) return false;
        return waitUntil([&] { return laps() >= before + device.lanes * lapsPerLane && screen()->Timer2->isActive(); },
                         60000);
    }
    // The automatic lane change comes due.
    QStringList seats()
    {
        return rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*) FROM Historial "
                                   "GROUP BY CambioCarril, Carril, CodiPilot ORDER BY CambioCarril, Carril"));
    }
};

test::RaceRun::SavedRace fiveSeats(const QString& list)
{
    return test::RaceRun::SavedRace{QStringLiteral("Extra"), 4, {{101, 102, 103, 104, 105}}, {101, 102, 103, 104, 105}, list, 1, QString(), {}};
}

}  // namespace

// A list typed with blanks ("1, 2, 3, 4, 0") is read by the heat, the
// rotation and the launch as its check reads it: the extra seat is a seat,
// and at the lane change the waiting pilot takes lane 1 while the others
// move on.
TEST(RunDefinition, AListWithBlanksRotatesTheExtraSeatAsTheCheckReadsIt)
{
    LiveRun r(fiveSeats(QStringLiteral("1, 2, 3, 4, 0,")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    EXPECT_EQ(vk::test::runNow(r.session).AdicionalsManga(), 1);
    ASSERT_TRUE(r.drive(2)) << r.laps();
    r.laneChange();
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    ASSERT_TRUE(r.drive(2)) << r.laps();
    EXPECT_EQ(r.seats(), (QStringList{"0|1|101|2", "0|2|102|2", "0|3|103|2", "0|4|104|2",  //
                                      "1|1|105|2", "1|2|101|2", "1|3|102|2", "1|4|103|2"}));
    EXPECT_EQ(r.link().faultCount(), 0u);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// A list that leaves a seat without a lane starts nothing, with the box that
// says why: one stored shorter than the lanes, and the panel's box emptied.
TEST(RunDefinition, AListThatLeavesASeatWithoutALaneStartsNothing)
{
    test::RaceRun::SavedRace race = test::RaceRun::numberedRace(4, 1, QStringLiteral("1,2,"));
    // The opening says it already.
    race.openingShows = QStringList{"Hay menos carriles en el cambio de carril. Modifique los valores."};
    LiveRun r(race);
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::OK);
    r.tab.btnGOC->click();
    EXPECT_EQ(r.screen(), nullptr);
    EXPECT_EQ(r.shown(), QStringList{"Hay menos carriles en el cambio de carril. Modifique los valores."});
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_TRUE(r.tab.btnGOC->isEnabled());

    r.tab.txtCambioCarril->clear();
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::OK);
    r.tab.btnGOC->click();
    EXPECT_EQ(r.screen(), nullptr);
    EXPECT_EQ(r.shown(), QStringList{"El cambio de carril no puede estar en blanco. Modifique los valores."});
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));

    // Mended and saved, the race starts.
    r.tab.txtCambioCarril->setText(QStringLiteral("1,2,3,4"));
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// While the coma panel shows, nothing the operator does moves the heat or its
// lanes; the frames the device sends meanwhile are decoded as the panel's
// answer comes, in the heat they were driven in.
TEST(RunDefinition, TheComaPanelHoldsTheFinishedHeatStill)
{
    LiveRun r(test::RaceRun::numberedRace(4, 2, QStringLiteral("1,2,3,4")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    frmCarreraVPT& screen = *r.screen();
    ASSERT_TRUE(r.drive(3));
    r.laneChange();
    ASSERT_EQ(r.laps(), 12);

    const QString ended = screen.lblPan()->text();
    r.tool("finmanga");
    ASSERT_TRUE(screen.comaEntry().visible());
    EXPECT_EQ(screen.heatPhase(), HeatPhase::ComaOpen);
    for (const char* t : {"sigmanga", "antemanga", "repmanga", "repecarril", "cambiocarril", "cambioant", "finmanga",
                          "ModMan", "mas", "menos"})
        EXPECT_FALSE(screen.tool(QString::fromLatin1(t))->isEnabled()) << t;
    // Neither a click that reaches the commands nor the due lane change moves anything.
    screen.ActiveBar1_ToolClick(QStringLiteral("sigmanga"));
    screen.runHeatCommand(HeatCommand::LaneChange);
    screen.Timer2->start();
    runFor(r.t, screen.Timer2->interval());
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);

    // The device sends a whole segment over the panel: its laps were driven
    // in this heat, which goes on. The accept decodes them, is refused and
    // says why; the panel closes without a result.
    const QByteArray late = r.device.segment(2);
    ASSERT_TRUE(r.device.pty.write(late));
    vk::test::passRealTime(300);
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::OK);
    screen.Command9_Click();
    EXPECT_FALSE(screen.comaEntry().visible());
    EXPECT_EQ(r.shown(), QStringList{QStringLiteral("El cuenta vueltas ha dado la salida en la manga 1 (cambio de carril 2) "
                                                    "mientras se esperaba la respuesta: no se ha hecho nada, y la manga sigue "
                                                    "como la lleva el cuenta vueltas.")});
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= 20; }, 60000));
    EXPECT_EQ(r.laps(), 20) << "every lap sent over the coma panel is stored once";
    EXPECT_EQ(r.rows(QStringLiteral("SELECT DISTINCT CambioCarril FROM Historial WHERE Vuelta > 0 ORDER BY 1")),
              (QStringList{"0", "1"}));
    EXPECT_EQ(r.rows(QStringLiteral("SELECT COUNT(*) FROM General")), QStringList{"0"}) << "no result of a heat that goes on";
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
}

// The coma accepted over a heat the counter left alone: the heat's result,
// its rows, its own counts; then the next heat.
TEST(RunDefinition, TheComaAcceptedStoresTheHeatsResult)
{
    LiveRun r(test::RaceRun::numberedRace(4, 2, QStringLiteral("1,2,3,4")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    frmCarreraVPT& screen = *r.screen();
    ASSERT_TRUE(r.drive(3));
    r.laneChange();
    r.tool("finmanga");
    ASSERT_TRUE(screen.comaEntry().visible());
    screen.Command9_Click();
    EXPECT_FALSE(screen.comaEntry().visible());
    EXPECT_EQ(screen.heatPhase(), HeatPhase::Finished);
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiPilot, Pasada, TotalVueltas, IFNULL(TVueltas1, 0) + IFNULL(TVueltas2, 0) + "
                                    "IFNULL(TVueltas3, 0) + IFNULL(TVueltas4, 0) FROM General ORDER BY CodiPilot")),
              (QStringList{"1|1|3|3", "2|1|3|3", "3|1|3|3", "4|1|3|3"}));
    r.tool("sigmanga");
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    EXPECT_EQ(screen.heatPhase(), HeatPhase::Waiting);
}

// Leaving a heat whose laps have no result asks first: No keeps the heat,
// so that its coma can still be entered.
TEST(RunDefinition, LeavingAHeatWithoutItsResultAsksFirst)
{
    LiveRun r(test::RaceRun::numberedRace(4, 2, QStringLiteral("1,2,3,4")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_TRUE(r.drive(2));
    r.laneChange();
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::No);
    r.tool("sigmanga");
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    ASSERT_EQ(r.shown().size(), 1);
    EXPECT_TRUE(r.shown().front().startsWith("La manga 1 tiene vueltas grabadas pero no su resultado")) << r.shown().front().toStdString();
    // Finished with its coma, the heat is left without a word.
    r.tool("finmanga");
    r.screen()->Command9_Click();
    r.t.dialogs->clear();
    r.tool("sigmanga");
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// "Vuelta +" opened after the end of a segment: the automatic lane change
// comes at its time while the box is open, and the lap still goes to the
// pilot who drove the lane typed, in the segment the box was opened for.
TEST(RunDefinition, ALapCorrectionLandsOnTheSegmentItWasTypedFor)
{
    LiveRun r(test::RaceRun::numberedRace(4, 1, QStringLiteral("1,2,3,4")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    frmCarreraVPT& screen = *r.screen();
    ASSERT_TRUE(r.drive(2));
    bool shownBox = false;
    const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
        shownBox = true;
        box->mskMasMenos->setText(QStringLiteral("2"));
        // The lane-change time runs out while the operator types.
        EXPECT_TRUE(runToTimeout(r.t, *screen.Timer2));
        QCoreApplication::processEvents();
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1) << "the lanes changed at their time";
        box->Command12->click();  // "Aceptar"
    });
    // The correction tools are on while the segment's end waits for the lane change.
    ASSERT_TRUE(screen.tool(QStringLiteral("mas"))->isEnabled());
    screen.tool(QStringLiteral("mas"))->trigger();
    ASSERT_TRUE(shownBox);
    ASSERT_TRUE(waitUntil([&] { return vk::test::runNow(r.session).CambioCarrilEnCurso() == 1; }, 60000));
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiPilot, Carril, CambioCarril FROM Historial WHERE Vuelta = 0")),
              QStringList{"2|2|0"});
}

// A race planned through the race panel, run, left and opened again: the
// saved plan is seated every time, and nothing asks to save what did not
// change. Also when the panel is only closed and opened again.
TEST(RunDefinition, APlannedRaceOpenedAgainSeatsItsSavedPlan)
{
    LiveRun r(test::RaceRun::SavedRace{QStringLiteral("Plan"), 4, {}, {101, 102, 103, 104}, QString(), 1, QString(), {}});
    r.type(r.tab.txtCambioCarril, QStringLiteral("1,2,3,4"));
    ASSERT_TRUE(r.tab.cmdSaveCarrera->isEnabled());
    r.tab.cmdSaveCarrera->click();  // "Guardar valores"
    r.tab.optMangaC[0]->click();  // "Automático"
    r.tab.cmdSaveMangas->click();
    ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    auto seated = [&] {
        QStringList names;
        for (int k = 0; k < 4; ++k) names << r.session.ArrayEntre.text(entre::race::lapsRowOf(k), entre::race::Name);
        return names;
    };
    const QStringList plan{"S101, Pilot101 (101)", "S102, Pilot102 (102)", "S103, Pilot103 (103)", "S104, Pilot104 (104)"};
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen()) << "shown [" << r.shown().join('|').toStdString() << "] refusal ["
                            << r.program->raceLaunch()->refusal().toStdString() << "] list ["
                            << r.tab.txtCambioCarril->text().toStdString() << "] plan " << r.session.ArrayMangas.rowCount()
                            << " mode " << r.tab.optMangaC[0]->isChecked();
    EXPECT_EQ(seated(), plan);
    r.t.dialogs->answer(mb::Yes);
    r.screen()->mnuSalir->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(r.screen(), nullptr);

    for (int round = 0; round < 2; ++round) {
        r.t.dialogs->clear();
        if (round == 1) r.tab.Command11->click();  // "X": the panel closed, then opened again
        r.tab.cmdCursaTot->click();
        EXPECT_FALSE(r.tab.cmdSaveMangas->isEnabled()) << round;
        EXPECT_TRUE(r.shown().isEmpty()) << round << r.shown().join('|').toStdString();
    }
    r.tab.btnGOC->click();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.screen()) << "refusal [" << r.program->raceLaunch()->refusal().toStdString() << "] list ["
                            << r.tab.txtCambioCarril->text().toStdString() << "] plan " << r.session.ArrayMangas.rowCount()
                            << " mode " << r.tab.optMangaC[0]->isChecked() << " lanes " << r.tab.txtCursa[1]->text().toStdString();
    EXPECT_EQ(seated(), plan);
    ASSERT_TRUE(r.drive(2));
    EXPECT_EQ(r.seats(), (QStringList{"0|1|101|2", "0|2|102|2", "0|3|103|2", "0|4|104|2"}));
}

// The program killed in the second lane segment of a heat, started again in
// the same folder: the heat goes on in that segment, so that the next laps
// go to the pilots who drive its lanes. (The child is this test program,
// driving the heat until it is killed.)
TEST(RunDefinitionChild, DISABLED_DrivesTwoSegmentsThenWaitsToBeKilled)
{
    const QString report = qEnvironmentVariable("VELKOR_KILLED_RUN");
    ASSERT_FALSE(report.isEmpty());
    LiveRun r(test::RaceRun::numberedRace(4, 1, QStringLiteral("1,2,3,4")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_TRUE(r.drive(2));
    r.laneChange();
    ASSERT_TRUE(r.drive(2));
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(r.path.toUtf8());
    f.close();
    QTest::qWait(600000);
}

TEST(RunDefinition, AHeatLeftByAKillGoesOnInItsLaneSegment)
{
    QTemporaryDir scratch;
    const QString report = scratch.filePath(QStringLiteral("killed"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELKOR_KILLED_RUN"), report);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RunDefinitionChild.DISABLED_DrivesTwoSegmentsThenWaitsToBeKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(60000));
    const bool driven = waitUntil([&] { return QFile::exists(report) && QFileInfo(report).size() > 0; }, 120000);
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(60000);
    ASSERT_TRUE(driven) << child.readAllStandardOutput().toStdString();
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString killedFile = QString::fromUtf8(f.readAll());

    // Killed after the end of the second segment: the pilots may have moved
    // on to their third lanes or not, and the operator, asked, says which.
    // Either way the third segment's laps go to the pilots on its lanes:
    // answered "No", the lane change is still due, and the counter's next
    // start makes it.
    const struct {
        int answer;
        int segmentAsked;
    } answers[] = {{mb::Yes, 2}, {mb::No, 1}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.segmentAsked);
        test::RaceRun::SavedRace race = test::RaceRun::numberedRace(4, 1, QStringLiteral("1,2,3,4"));
        race.copyFrom = killedFile;
        LiveRun r(race);
        EXPECT_EQ(r.laps(), 16) << "every acknowledged lap is kept";
        r.t.dialogs->answer(a.answer);
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        ASSERT_EQ(r.shown().size(), 1);
        EXPECT_TRUE(r.shown().front().startsWith("La manga 1 se dejó al terminar su cambio de carril 2")) << r.shown().front().toStdString();
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), a.segmentAsked);
        ASSERT_TRUE(r.drive(2));
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 2);
        EXPECT_EQ(r.seats(), (QStringList{"0|1|1|2", "0|2|2|2", "0|3|3|2", "0|4|4|2", "1|1|4|2", "1|2|1|2", "1|3|2|2",
                                          "1|4|3|2", "2|1|3|2", "2|2|4|2", "2|3|1|2", "2|4|2|2"}));
    }
    QDir(QFileInfo(killedFile).absolutePath() + QStringLiteral("/..")).removeRecursively();
}

// A heat opened while the track races on (the program started again during
// a segment): the first lap it counts puts the screen in the running heat's
// mode, its heat tools off as in a run seen from its start.
TEST(RunDefinition, LapsOfAHeatWhoseStartWasNotSeenRunTheScreen)
{
    LiveRun r(test::RaceRun::numberedRace(4, 1, QStringLiteral("1,2,3,4")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    EXPECT_EQ(r.screen()->heatPhase(), HeatPhase::Loaded);
    link::sim::HeatOptions o;
    o.model = 3;
    o.lanes = 4;
    o.laps = 2;
    o.pause = false;
    std::vector<link::sim::ScriptItem> laps;
    for (const auto& item : link::sim::buildHeat(o))
        if (item.isLap) laps.push_back(item);
    ASSERT_TRUE(r.device.pty.write(link::sim::heatStream(laps, {})));
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= 8; }, 60000));
    EXPECT_EQ(r.screen()->heatPhase(), HeatPhase::Running);
    for (const char* tool : {"finmanga", "sigmanga", "cambiocarril", "repecarril"})
        EXPECT_FALSE(r.screen()->tool(QString::fromLatin1(tool))->isEnabled()) << tool;
}

// "Repetir carril" after the rotation's last segment (its lane change come
// and gone, the seats still on its lanes): the segment runs again under its
// own index, its erased laps replaced, and the rotation ends again after it.
TEST(RunDefinition, TheLastSegmentRepeatedRunsAgainUnderItsOwnIndex)
{
    LiveRun r(test::RaceRun::numberedRace(4, 1, QStringLiteral("1,2,3,4")));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    for (int segment = 0; segment < 4; ++segment) {
        ASSERT_TRUE(r.drive(2)) << segment;
        r.laneChange();
    }
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), -1);
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    r.tool("repecarril");
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 3);
    ASSERT_TRUE(r.drive(3));
    r.laneChange();
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), -1);
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*) FROM Historial WHERE CambioCarril IN (-1, 3) "
                                    "GROUP BY CambioCarril, Carril, CodiPilot ORDER BY Carril")),
              (QStringList{"3|1|2|3", "3|2|3|3", "3|3|4|3", "3|4|1|3"}));
}

}  // namespace run_definition_end_to_end_test
