// The run owns what it fixed at its start: the race panel and the other
// workspace controls changed during a running heat leave its laps where the
// run put them, a team race started again goes on with the drivers of the
// teams' open stints (and its panels show them), and the run's windows
// follow the language switched meanwhile. Frames come from a
// pseudo-terminal linked as COM1; the race file is checked.
#include "SimCounter.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "frmCarreraGen.h"
#include "frmCrono.h"
#include "frmEntrena.h"
#include "frmInter32.h"
#include "frmPilotsEquips.h"
#include "TabQuickRace.h"
#include "PracticeScreens.h"
#include "RaceFiles.h"
#include "TestRun.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <map>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace run_state_end_to_end_test {

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

struct LiveRun : test::RaceRun {
    SimCounter device;

    explicit LiveRun(const SavedRace& race, uint8_t idioma = Arvendo::Castellano) : RaceRun(race, idioma)
    {
        EXPECT_TRUE(device.pty.ok() && plugTestCounter(device.pty.slaveName()));
    }
    int laps() { return value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt(); }
    QStringList rows(const QString& q) { return test::queryRows(path, q); }
    // One segment: the countdown, `laps` laps on each of 4 lanes, the end;
    // waits until its laps are stored and its end armed the lane change.
    bool drive(int laps)
    {
        const int before = this->laps();
        if (!device.sendSegment(laps)) return false;
        return waitUntil([&] { return this->laps() >= before + 4 * laps && screen()->Timer2->isActive(); }, 60000);
    }
};

test::RaceRun::SavedRace twoHeats()
{
    return test::RaceRun::SavedRace{QStringLiteral("Dos"), 4, {{101, 102, 103, 104}, {105, 106, 107, 108}},
                                    {101, 102, 103, 104, 105, 106, 107, 108}, QStringLiteral("1,2,3,4,"), 1, QString(), {}};
}

}  // namespace

namespace {

// What the operator does to a control of the race panel in front of him: a
// click on its middle and, on a box, a few keys typed into it.
void operatorTries(QWidget* c)
{
    SCOPED_TRACE(c->objectName().toStdString());
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
    if (qobject_cast<QLineEdit*>(c)) QTest::keyClicks(c, QStringLiteral("4,3,2,1,"));
}

// What the race panel holds of the race and its plan, as the operator sees
// and saves it: the plan, the boxes and options, the race file's Config row.
QStringList racePanelState(LiveRun& r)
{
    QStringList s;
    const Table2D& plan = r.session.ArrayMangas;
    for (int row = 0; row < plan.rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < plan.columnCount(); ++col) cells << plan.text(row, col);
        s << cells.join('|');
    }
    for (QLineEdit* e : {r.tab.txtCambioCarril, r.tab.txtRep, r.tab.txtAgrup, r.tab.txtCarrilCrono, r.tab.txtNumMangas})
        s << e->objectName() + QLatin1Char('=') + e->text();
    for (QCheckBox* b : {r.tab.chkAgrup, r.tab.ChkRepeticion, r.tab.chkCrono})
        s << b->objectName() + QLatin1Char('=') + QString::number(b->isChecked());
    s << r.rows(QStringLiteral("SELECT * FROM Config"));
    s << r.rows(QStringLiteral("SELECT Manga, Ordre, Codi FROM Manga ORDER BY Manga, Ordre"));
    return s;
}

}  // namespace

// Nothing the operator does on the race panel while a run owns the race
// changes its plan or its saved values: every click and every key on the
// controls in front of him, during a heat and between heats, leaves the plan,
// the boxes and the race file as they were, without a box; the laps of both
// heats stay with the heat's pilots and the lane change's place in the file
// is the run's. The controls come back as they were when the run is left.
TEST(RunState, TheRacePanelCannotChangeTheRunningRace)
{
    LiveRun r(twoHeats());
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_EQ(r.session.ArrayMangas.rowCount(), 8);
    const bool saveMangasBefore = r.tab.cmdSaveMangas->isEnabled();
    // The operator goes back to the workspace, on the race panel.
    QTabBar* tabs = r.w->SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(frmConfig::TCurses).center());
    ASSERT_EQ(r.w->SSTab1->currentIndex(), frmConfig::TCurses);
    r.w->raise();
    r.w->activateWindow();
    QWidget* const controls[] = {r.tab.Command20,      r.tab.Command15,       r.tab.Command26,     r.tab.Command28,
                                 r.tab.cmdSaveCarrera, r.tab.cmdSaveMangas,   r.tab.cmdTodosPilotos, r.tab.txtCambioCarril,
                                 r.tab.chkAgrup,       r.tab.ChkRepeticion,   r.tab.chkCrono,      r.tab.txtRep,
                                 r.tab.txtAgrup,       r.tab.txtCarrilCrono,  r.tab.txtNumMangas};
    // Those the panel always shows are in front of him.
    for (QWidget* c : {static_cast<QWidget*>(r.tab.Command20), static_cast<QWidget*>(r.tab.Command15),
                       static_cast<QWidget*>(r.tab.Command26), static_cast<QWidget*>(r.tab.cmdSaveCarrera),
                       static_cast<QWidget*>(r.tab.cmdSaveMangas), static_cast<QWidget*>(r.tab.txtCambioCarril),
                       static_cast<QWidget*>(r.tab.chkAgrup), static_cast<QWidget*>(r.tab.ChkRepeticion)})
        EXPECT_TRUE(c->isVisibleTo(r.w.get())) << c->objectName().toStdString();
    const auto tryEveryControl = [&] {
        for (QWidget* c : controls)
            if (c->isVisibleTo(r.w.get())) operatorTries(c);
    };

    // Heat 1, before its start and while it runs: twice each.
    const QStringList before = racePanelState(r);
    for (int round = 0; round < 2; ++round) tryEveryControl();
    EXPECT_EQ(racePanelState(r), before);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.drive(1));
    r.laneChange();
    ASSERT_TRUE(r.drive(1));
    const QStringList running = racePanelState(r);
    for (int round = 0; round < 2; ++round) tryEveryControl();
    EXPECT_EQ(racePanelState(r), running) << "the lane change's place in the file stays the run's";
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    for (int k = 0; k < 2; ++k) r.laneChange(), (void)r.drive(1);
    r.laneChange();
    r.tool("finmanga");
    r.screen()->Command9_Click();  // the coma as the screen has it
    r.t.dialogs->clear();
    r.tool("sigmanga");
    ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);

    // Between heats.
    r.t.dialogs->clear();
    const QStringList between = racePanelState(r);
    for (int round = 0; round < 2; ++round) tryEveryControl();
    EXPECT_EQ(racePanelState(r), between);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.drive(2));

    EXPECT_EQ(r.rows(QStringLiteral("SELECT Manga, CodiPilot, COUNT(*) FROM Historial GROUP BY Manga, CodiPilot ORDER BY Manga, CodiPilot")),
              (QStringList{"1|101|4", "1|102|4", "1|103|4", "1|104|4", "2|105|2", "2|106|2", "2|107|2", "2|108|2"}));
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiPilot FROM General ORDER BY CodiPilot")),
              (QStringList{"101", "102", "103", "104"}));
    EXPECT_EQ(r.session.ArrayMangas.rowCount(), 8);

    // Left, the panel's controls are as the run found them.
    r.leave();
    ASSERT_EQ(r.screen(), nullptr);
    for (QWidget* c : {static_cast<QWidget*>(r.tab.Command20), static_cast<QWidget*>(r.tab.Command15),
                       static_cast<QWidget*>(r.tab.Command26), static_cast<QWidget*>(r.tab.txtCambioCarril)})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(r.tab.cmdSaveMangas->isEnabled(), saveMangasBefore);
}

// "Repetir Manga" starts the heat again from what the run fixed: the lap
// counter's model changed on the general tab during the run, and the race's
// boxes changed behind the panel's back, reach neither the heat that runs
// nor its repeat. (The lane-change time is the one the general tab holds
// when the race screen is activated: the new screen takes it.)
TEST(RunState, ARepeatedHeatStartsFromTheRunsOwnDefinition)
{
    LiveRun r(twoHeats());
    // The results' pass, as the race values' first save gives the table.
    if (r.value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('General') WHERE name = 'Pasada'")).toInt() == 0)
        r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_TRUE(r.drive(1));
    // The workspace changes under the run.
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(0);
    r.w->tabGeneral->Text2->setText(QStringLiteral("3"));
    r.tab.txtCambioCarril->setText(QStringLiteral("4,3,2,1,"));
    r.tab.chooseHeat(2);
    r.laneChange();
    ASSERT_TRUE(r.drive(1)) << "the model the run started with still reads the frames";
    r.laneChange();
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    r.tool("repmanga");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return r.screen() != nullptr && r.screen()->isVisible(); }, 10000));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(vk::test::runNow(r.session).OrdenCambioCarril(), QStringLiteral("1,2,3,4,"));
    EXPECT_EQ(r.laps(), 0) << "the repeated heat's laps were erased; shown " << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.drive(1));
    EXPECT_EQ(r.screen()->Timer2->interval(), 3000) << "the lane-change time the new screen's activation found";
    r.laneChange();
    ASSERT_TRUE(r.drive(1));
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot FROM Historial ORDER BY CambioCarril, Carril")),
              (QStringList{"1|0|1|101", "1|0|2|102", "1|0|3|103", "1|0|4|104", "1|1|1|104", "1|1|2|101", "1|1|3|102",
                           "1|1|4|103"}));
}

namespace {

// A race of teams: teams 1 to 4 of two pilots each (1x1 and 1x2 drive for
// team 1, ...), one heat of the four teams on four lanes.
struct TeamRace : LiveRun {
    explicit TeamRace(uint8_t idioma)
        : LiveRun(test::RaceRun::SavedRace{QStringLiteral("Equipos"), 4, {{1, 2, 3, 4}}, {}, QStringLiteral("1,2,3,4,"), 1,
                                          QString(), {}},
                  idioma)
    {
        addFourTeamsOfTwo();
    }
    // The launch as the panel starts a race of teams.
    void start()
    {
        session.definition.kind = RaceKind::TimeTeams;
        tab.btnGOC->click();
    }
    // "Resumida" > "Cambio Piloto": team `team` gets its first pilot, "Aplicar".
    void startingDriver(int team) { chooseDriver(team, 0); }
};

}  // namespace

// A team race left in its second lane segment and launched again: every lap
// after the relaunch carries the team's driver, the open stint's pilot, as
// every lap before it did; by driver, each has all his team's laps. In both
// languages.
TEST(RunState, TeamDriversGoOnAfterARelaunch)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        TeamRace r(idioma);
        r.start();
        ASSERT_TRUE(r.screen());
        r.tool("Inter");
        for (int team = 1; team <= 4; ++team) r.startingDriver(team);
        const QStringList drivers =
            r.rows(QStringLiteral("SELECT CodiEquip, codipilots FROM HistorialEquips WHERE horasortida IS NULL ORDER BY CodiEquip"));
        ASSERT_EQ(drivers.size(), 4) << r.shown().join('|').toStdString();
        ASSERT_TRUE(r.drive(2));
        r.laneChange();
        ASSERT_TRUE(r.drive(1));
        r.leave();
        ASSERT_EQ(r.screen(), nullptr);

        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::No);  // the pilots stay in the second segment's lanes
        r.start();
        ASSERT_TRUE(r.screen());
        // The 40 panels show the drivers the run goes on with.
        r.tool("Inter");
        iface::frmInter32* panels = r.run->inter32();
        ASSERT_NE(panels, nullptr);
        ASSERT_TRUE(panels->isVisible());
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            const QLabel* name = panels->panelWidget(i)->findChild<QLabel*>(QStringLiteral("lblPiloto"));
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(name->isVisibleTo(panels)) << i;
            shown << QStringLiteral("%1|%2|%3")
                         .arg(panels->ZelqiInterface1(i)->Dorsal())
                         .arg(panels->ZelqiInterface1(i)->CodigoPiloto())
                         .arg(name->text());
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (QStringList{"1|11|P1x1 S", "2|21|P2x1 S", "3|31|P3x1 S", "4|41|P4x1 S"}));
        ASSERT_TRUE(r.drive(2));
        // Every lap carries its team's driver of the open stint.
        EXPECT_EQ(r.rows(QStringLiteral("SELECT DISTINCT CodiPilot, Pilot FROM Historial ORDER BY CodiPilot")), drivers);
        EXPECT_EQ(r.rows(QStringLiteral("SELECT Pilot, COUNT(*) FROM Historial GROUP BY Pilot ORDER BY Pilot")).size(), 4);
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Pilot = 0 OR Pilot IS NULL")).toInt(), 0);
        EXPECT_EQ(r.laps(), 20);
    }
}

// The roster open for a driver change from the end of segment 1 until past
// the counter's next start, which runs segment 2 meanwhile: the start makes
// the lane change that waited for the roster, so segment 2's laps are
// stored under the teams on its lanes, its lap numbers from 1, and the team
// whose driver the roster then changes keeps every lap: segment 2's go to
// the new driver (the change counts from the running segment's start),
// segment 1's stay with the driver who drove them.
// The roster opened at the end of a segment; the counter runs the next one
// while it is open. Its "Aplicar" comes too late for the heat it was opened
// for: the change is refused and the operator told, in his language, and
// every lap stays with the driver who drove it. Opened again, the change is
// made from then on.
TEST(RunState, ARosterOpenOverTheNextStartIsRefusedAndTold)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        TeamRace r(idioma);
        r.start();
        ASSERT_TRUE(r.screen());
        r.tool("Inter");
        for (int team = 1; team <= 4; ++team) r.startingDriver(team);
        ASSERT_TRUE(r.drive(2));  // segment 1; its lane change is due
        iface::frmInter32* s = r.run->inter32();
        ASSERT_NE(s, nullptr);
        const auto apply = [&](bool driveMeanwhile) {
            const auto open = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* roster) {
                if (driveMeanwhile) ASSERT_TRUE(r.drive(2));  // segment 2, run under the open roster
                // Team 1's second pilot takes the car: "Aplicar".
                for (int row = 0; row < roster->TDBGrid1->rowCount(); ++row)
                    if (const QTableWidgetItem* name = roster->TDBGrid1->item(row, 0);
                        name && name->text() == QStringLiteral("Equipo1"))
                        roster->TDBGrid1->setCurrentCell(row, 0);
                ASSERT_GT(roster->TDBPilots->rowCount(), 1);
                roster->TDBPilots->setCurrentCell(1, 0);
                roster->CmdOk->click();
                roster->CmdCancel->click();  // "Cerrar"
            });
            s->Command1->click();
        };
        r.t.dialogs->clear();
        r.t.dialogs->setDefaultAnswer(mb::OK);
        apply(true);
        // The roster stays open: the text says how to make the change now.
        EXPECT_EQ(r.shown(), QStringList{idioma == Arvendo::English
                                             ? QStringLiteral("The lap counter started heat 1 (lane change 2) while the answer "
                                                              "was awaited: nothing was done, and the heat goes on as the lap "
                                                              "counter runs it. Press \"Add driver\" again to do it in the "
                                                              "heat as it is now.")
                                             : QStringLiteral("El cuenta vueltas ha dado la salida en la manga 1 (cambio de "
                                                              "carril 2) mientras se esperaba la respuesta: no se ha hecho "
                                                              "nada, y la manga sigue como la lleva el cuenta vueltas. Pulse "
                                                              "\"Aplicar\" de nuevo para hacerlo en la manga tal como está "
                                                              "ahora.")});
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
        EXPECT_EQ(r.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta) FROM "
                                        "Historial WHERE Vuelta > 0 GROUP BY CambioCarril, Carril, CodiPilot ORDER BY "
                                        "CambioCarril, Carril")),
                  (QStringList{"0|1|1|2|1|2", "0|2|2|2|1|2", "0|3|3|2|1|2", "0|4|4|2|1|2", "1|1|4|2|1|2", "1|2|1|2|1|2",
                               "1|3|2|2|1|2", "1|4|3|2|1|2"}));
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Pilot = 0 OR Pilot IS NULL")).toInt(), 0);
        EXPECT_EQ(r.rows(QStringLiteral("SELECT codipilots FROM HistorialEquips WHERE CodiEquip = 1 AND horasortida IS NULL")),
                  QStringList{QStringLiteral("11")});
        // Opened again between segments: the change is made; the laps of the
        // runs that ended stay with who drove them.
        r.t.dialogs->clear();
        apply(false);
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        EXPECT_EQ(r.rows(QStringLiteral("SELECT codipilots FROM HistorialEquips WHERE CodiEquip = 1 AND horasortida IS NULL")),
                  QStringList{QStringLiteral("12")});
        EXPECT_EQ(r.rows(QStringLiteral("SELECT CambioCarril, Pilot, COUNT(*) FROM Historial WHERE CodiPilot = 1 AND Vuelta > 0 "
                                        "GROUP BY CambioCarril, Pilot ORDER BY CambioCarril")),
                  (QStringList{"0|11|2", "1|11|2"}));
    }
}

namespace {

// Every box, list and option of the workspace the operator can reach during
// a run gets another value, tab by tab: boxes typed into, lists moved on
// (drop-down lists and grids alike), options and ticks clicked. The boxes this shows are answered No.
void touchWorkspace(test::Workspace& ws)
{
    QTabWidget* tabs = ws.w->SSTab1;
    const int keep = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabEnabled(i)) continue;
        tabs->setCurrentIndex(i);
        QWidget* page = tabs->widget(i);
        auto reachable = [page](QWidget* c) { return c->isEnabled() && c->isVisibleTo(page) && c->isVisible(); };
        for (QLineEdit* e : page->findChildren<QLineEdit*>())
            if (reachable(e) && !e->isReadOnly()) QTest::keyClicks(e, QStringLiteral("9"));
        for (QComboBox* c : page->findChildren<QComboBox*>())
            if (reachable(c) && c->count() > 1) {
                const int next = (c->currentIndex() + 1) % c->count();
                c->setCurrentIndex(next);
                Q_EMIT c->activated(next);
            }
        for (QAbstractItemView* v : page->findChildren<QAbstractItemView*>())
            if (reachable(v) && v->window() == page->window() && v->model() && v->model()->rowCount() > 1) {
                const int next = (std::max(v->currentIndex().row(), 0) + 1) % v->model()->rowCount();
                v->setCurrentIndex(v->model()->index(next, std::max(v->currentIndex().column(), 0)));
            }
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            if (reachable(b) && b->isCheckable()) b->click();
    }
    tabs->setCurrentIndex(keep);
}

}  // namespace

// A race heat: the workspace changed all over during its first segment and
// its second; each lap stays with the pilot, lane, segment and heat the run
// fixed, and the heat's result is stored under them.
TEST(RunState, EveryWorkspaceBoxChangedDuringARaceHeat)
{
    LiveRun r(twoHeats());
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_TRUE(r.drive(1));
    touchWorkspace(r);
    r.laneChange();
    touchWorkspace(r);
    ASSERT_TRUE(r.drive(1));
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot FROM Historial ORDER BY CambioCarril, Carril")),
              (QStringList{"1|0|1|101", "1|0|2|102", "1|0|3|103", "1|0|4|104", "1|1|1|104", "1|1|2|101", "1|1|3|102",
                           "1|1|4|103"}));
    EXPECT_EQ(r.session.ArrayMangas.rowCount(), 8);
}

namespace {

struct QuickLive : test::Workspace {
    QuickLive() : test::Workspace(test::WholeProgram{}) {}
    RaceRunWindows* run = program->runWindows();
    RaceRunLife* life = program->runLife();
    HeldLaps* held = program->heldLaps();
    SimCounter device{3, 5000};
    QStringList rows(const QString& sql) { return test::queryRows(t.path(QStringLiteral("data/Noche#.mdb")), sql); }
    int laps() { return rows(QStringLiteral("SELECT COUNT(*) FROM Historial")).value(0).toInt(); }
};

}  // namespace

// A quick race heat, and its repeat: the workspace changed all over during
// the heat, the lap counter's model and the quick race's boxes included;
// the repeat runs the heat again on the quick race that ran.
TEST(RunState, EveryWorkspaceBoxChangedDuringAQuickRaceHeat)
{
    QuickLive r;
    ASSERT_TRUE(r.device.pty.ok() && r.plugTestCounter(r.device.pty.slaveName()));
    TabQuickRace& tab = *r.w->tabRapida;
    r.w->showTab(frmConfig::TRapida);
    vk::test::fireTool(*r.w, "nuevo");
    r.type(tab.txtNomCarreraR, QStringLiteral("Noche"));
    r.type(tab.txtCarrilesR, QStringLiteral("3"));
    r.type(tab.txtMangasR, QStringLiteral("2"));
    r.type(tab.txtCambioCarrilR, QStringLiteral("1,2,3"));
    QTest::mouseClick(tab.Command16, Qt::LeftButton);
    QTest::mouseClick(tab.Command18, Qt::LeftButton);
    r.t.dialogs->clear();
    QTest::mouseClick(tab.Command17, Qt::LeftButton);
    ASSERT_TRUE(r.run->raceScreen());

    auto segment = [&] {
        const int before = r.laps();
        return r.device.sendSegment(1) &&
               waitUntil([&] { return r.laps() >= before + 3 && r.run->raceScreen()->Timer2->isActive(); }, 60000);
    };
    ASSERT_TRUE(segment());
    touchWorkspace(r);
    r.type(tab.txtCambioCarrilR, QStringLiteral("3,2,1"));
    EXPECT_TRUE(runToTimeout(r.t, *r.run->raceScreen()->Timer2));
    ASSERT_TRUE(segment());
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot FROM Historial ORDER BY CambioCarril, Carril")),
              (QStringList{"1|0|1|1", "1|0|2|2", "1|0|3|3", "1|1|1|3", "1|1|2|1", "1|1|3|2"}));

    // "Repetir Manga": the same quick race, the same heat, the same list.
    EXPECT_TRUE(runToTimeout(r.t, *r.run->raceScreen()->Timer2));
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    QAction* repeat = r.run->raceScreen()->tool(QStringLiteral("repmanga"));
    ASSERT_TRUE(repeat && repeat->isEnabled());
    repeat->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return r.run->raceScreen() != nullptr && r.run->raceScreen()->isVisible(); }, 10000));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(vk::test::runNow(r.session).definition().raceName, QStringLiteral("Noche#"));
    EXPECT_EQ(vk::test::runNow(r.session).OrdenCambioCarril(), QStringLiteral("1,2,3,")) << vk::test::runNow(r.session).OrdenCambioCarril().toStdString();
}

// A timed heat of six pilots on lane 2 of a race of four lanes: the
// workspace changed all over during each pilot's run and after its end;
// each pilot's passes on the timed lane stay his in MangaCrono, the other
// lanes count nothing, and "Acabar cronometrada" builds the heats of four
// seats the race started with from that ranking.
TEST(RunState, EveryWorkspaceBoxChangedDuringATimedHeat)
{
    LiveRun r(test::RaceRun::numberedRace(4, 2, QStringLiteral("1,2,3,4")));
    r.seedTimedList({"Ana", "Luis", "Pau", "Eva", "Joan", "Rosa"}, 2);
    r.sql(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'NO' WHERE Manga = 0"));
    r.tab.cmdCursaTot->click();  // opened again with its timed heat
    ASSERT_TRUE(r.tab.chkCrono->isChecked());
    ASSERT_EQ(r.session.ArrayMangas.rowCount(), 6);
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    frmCrono* crono = r.run->cronoScreen();
    ASSERT_TRUE(crono);
    crono->Timer2->setInterval(3600000);  // the next pilot comes when the test says

    const int base[] = {5300, 5100, 5500, 4900, 5200, 5000};
    QStringList expected;
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p + 1);
        ASSERT_EQ(r.session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QString::number(p + 1));
        r.device.lapMs = base[p];
        const link::sim::HeatOptions o = r.device.options(4);
        const auto items = r.device.segmentItems(4);
        const auto [before, after] = link::test::split(items, link::test::lapItem(items, 2, 2));
        ASSERT_TRUE(r.device.pty.write(before));
        ASSERT_TRUE(waitUntil(
            [&] { return r.session.ArrayEntre.number(entre::timed::OnLaneRow, entre::timed::Vueltas) == 2; }, 60000));
        touchWorkspace(r);
        ASSERT_TRUE(r.device.pty.write(after));
        ASSERT_TRUE(waitUntil([&] { return crono->Timer2->isActive(); }, 60000));
        touchWorkspace(r);
        EXPECT_TRUE(runToTimeout(r.t, *crono->Timer2));
        QList<int> laps{link::sim::scriptedLapMs(o, 2, 2), link::sim::scriptedLapMs(o, 2, 3),
                        link::sim::scriptedLapMs(o, 2, 4)};
        std::sort(laps.begin(), laps.end());
        expected << QStringLiteral("%1|4|%2|%3").arg(p + 1).arg(laps[0]).arg(laps[1]);
    }
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Codi, NVoltes, Temps1, Temps2 FROM MangaCrono ORDER BY Codi")), expected);
    EXPECT_EQ(r.laps(), 0) << "timed laps write no lap rows";

    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    crono->Command2->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(r.run->cronoScreen(), nullptr) << r.shown().join('|').toStdString();
    // Eva, Rosa, Luis and Joan the fastest four in heat 2; Ana and Pau in
    // heat 1 with its two empty seats.
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Manga, Codi FROM Manga ORDER BY Ordre")),
              (QStringList{"1|1", "1|3", "1|0", "1|0", "2|4", "2|6", "2|2", "2|5"}));
}

namespace {

// A practice of four lanes and six pilots A to F (codes 1 to 6), opened in
// the practice panel, the lap counter on a pseudo-terminal.
struct PracticeLive : test::Workspace {
    TabRaces& tab = *w->tabCurses;
    PracticeScreens& screens = *program->practice();
    QString path;
    SimCounter device{4, 5000};

    PracticeLive() : test::Workspace(test::WholeProgram{})
    {
        t.dialogs->setDefaultAnswer(mb::No);
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Tarde"), RaceTemplate::Entrena);
        EXPECT_TRUE(made.ok());
        path = made.ok() ? made->path : QString();
        for (int i = 0; i < 6; ++i)
            sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, VecesEntre) VALUES (%1, '%2', 'S%2', 0)")
                    .arg(i + 1)
                    .arg(QChar('A' + i)));
        tab.txtCursa[0]->setText(QStringLiteral("Tarde"));
        tab.txtCursa[1]->setText(QStringLiteral("4"));
        tab.optCursa[6]->setChecked(true);
        tab.optEntre[0]->setChecked(true);
        w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // model 3, the frames'
        EXPECT_TRUE(device.pty.ok() && plugLapCounter(device.pty.slaveName()));
        t.dialogs->clear();
    }
    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(s).ok()) << s.toStdString();
    }
    QStringList rows(const QString& q) { return test::queryRows(path, q); }
    int laps() { return rows(QStringLiteral("SELECT COUNT(*) FROM Historial")).value(0).toInt(); }
    // The pilots of the turn on the screen, lane by lane: "code|lane".
    QStringList seats()
    {
        QStringList s;
        for (int lane = 0; lane < session.ArrayEntre.rowCount(); ++lane)
            s << session.ArrayEntre.text(lane, entre::practice::Codi) + QLatin1Char('|') + QString::number(lane + 1);
        return s;
    }
    // One turn of four lanes, three laps each, the workspace changed all
    // over after lap 2 of lane 2 and after the end.
    bool turn()
    {
        const auto items = device.segmentItems(3);
        const size_t at = link::test::lapItem(items, 2, 2);
        int lapsBefore = 0;
        for (size_t i = 0; i <= at; ++i) lapsBefore += items[i].isLap ? 1 : 0;
        const auto [before, after] = link::test::split(items, at);
        const int stored = laps();
        if (!device.pty.write(before) || !waitUntil([&] { return laps() >= stored + lapsBefore; }, 60000)) return false;
        touchWorkspace(*this);
        if (!device.pty.write(after) || !waitUntil([&] { return laps() >= stored + 12; }, 60000)) return false;
        touchWorkspace(*this);
        return true;
    }
};

}  // namespace

// A practice: the workspace changed all over during each turn and after it,
// the practice panel's options, boxes and lists included; every lap of a
// turn is stored under the pilot its lane had at the turn's start, on every
// lane the practice started with. The panel's lane table is the next
// turn's, as the operator sets it: "Automático" again, then "Siguiente
// turno" runs the next turn on the four lanes the practice started with.
TEST(RunState, EveryWorkspaceBoxChangedDuringAPractice)
{
    PracticeLive p;
    p.w->showTab(frmConfig::TCurses);
    p.tab.cmdCursaTot->click();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    ASSERT_TRUE(p.screens.screen());
    frmEntrena* s = p.screens.screen();
    ASSERT_EQ(p.seats(), (QStringList{"1|1", "2|2", "3|3", "4|4"}));
    ASSERT_TRUE(p.turn());
    EXPECT_EQ(p.rows(QStringLiteral("SELECT CodiPilot, Carril, COUNT(*) FROM Historial GROUP BY CodiPilot, Carril ORDER BY Carril")),
              (QStringList{"1|1|3", "2|2|3", "3|3|3", "4|4|3"}));

    p.t.dialogs->clear();
    p.tab.optManga[0]->click();
    s->Command1->click();
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
    ASSERT_EQ(p.screens.screen(), s);
    ASSERT_EQ(p.seats(), (QStringList{"6|1", "1|2", "2|3", "3|4"}));
    ASSERT_TRUE(p.turn());
    EXPECT_EQ(p.rows(QStringLiteral("SELECT CodiPilot, Carril, COUNT(*) FROM Historial WHERE rowid > 12 "
                                    "GROUP BY CodiPilot, Carril ORDER BY Carril")),
              (QStringList{"6|1|3", "1|2|3", "2|3|3", "3|4|3"}));
    EXPECT_EQ(p.laps(), 24);

    // Closed, the practice's turns are counted in its own file.
    s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.rows(QStringLiteral("SELECT Codi, VecesEntre FROM PilotsCursa ORDER BY Codi")),
              (QStringList{"1|2", "2|2", "3|2", "4|1", "5|0", "6|1"}));
}

namespace {

// Every text a window shows the operator, each after its control's name:
// its title, the captions of its labels, buttons, frames and ticks, its
// tools, its grids' column headers, the tips and the names screen readers
// say. What `data` holds (the lane panels, a clock in the title) is the
// race's, not the language's, and is left out.
QStringList textsOf(QWidget* w, const QList<QWidget*>& data = {}, bool titleIsData = false)
{
    QStringList out;
    if (!titleIsData) out << QStringLiteral("title=") + w->windowTitle();
    // Another window over it (a box it opened) has texts of its own.
    const auto isData = [&](QWidget* c) {
        for (QWidget* d : data)
            if (d && (c == d || d->isAncestorOf(c))) return true;
        for (QWidget* p = c; p && p != w; p = p->parentWidget())
            if (p->isWindow()) return true;
        return false;
    };
    for (QWidget* c : QList<QWidget*>{w} + w->findChildren<QWidget*>()) {
        if (isData(c)) continue;
        const QString name = c->objectName() + QLatin1Char(' ');
        if (auto* l = qobject_cast<QLabel*>(c)) out << name + QStringLiteral("text=") + l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) out << name + QStringLiteral("text=") + b->text();
        if (auto* g = qobject_cast<QGroupBox*>(c)) out << name + QStringLiteral("title=") + g->title();
        if (auto* v = qobject_cast<QAbstractItemView*>(c); v && v->model())
            for (int col = 0; col < v->model()->columnCount(); ++col)
                out << name + QStringLiteral("column%1=").arg(col) + v->model()->headerData(col, Qt::Horizontal).toString();
        if (!c->toolTip().isEmpty()) out << name + QStringLiteral("tip=") + c->toolTip();
        if (!c->accessibleName().isEmpty()) out << name + QStringLiteral("said=") + c->accessibleName();
    }
    for (QAction* a : w->findChildren<QAction*>())
        if (auto* owner = qobject_cast<QWidget*>(a->parent()); !owner || !isData(owner))
            out << a->objectName() + QStringLiteral(" tool=") + a->text() + QStringLiteral(" tip=") + a->toolTip();
    return out;
}

// The lines where two lists of texts differ, for the failure's message.
std::string differences(const QStringList& got, const QStringList& want)
{
    QStringList d;
    for (int i = 0; i < std::max(got.size(), want.size()); ++i)
        if (got.value(i) != want.value(i))
            d << QStringLiteral("  has \"%1\", opened in the language \"%2\"").arg(got.value(i), want.value(i));
    return d.join(QLatin1Char('\n')).toStdString();
}

// A team race in `idioma`: its drivers applied, a segment run, and the
// windows the operator keeps open over it: the provisional standings, the
// classification of the heat, the 40 panels and the team roster.
struct TeamRaceWindows : TeamRace {
    explicit TeamRaceWindows(uint8_t idioma) : TeamRace(idioma)
    {
        {
            auto db = Database::open(path);
            EXPECT_TRUE(db.ok() && RaceFiles::addLaneColumns(**db, 4, true).ok());
        }
        start();
        if (!screen()) return;
        tool("Inter");
        for (int team = 1; team <= 4; ++team) startingDriver(team);
        for (int team = 1; team <= 4; ++team)
            sql(QStringLiteral("INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada, TVueltas%1, Carril%1, Tiempo%1) "
                               "VALUES (%1, 1, 50, 1, 1, %1, 4000)")
                    .arg(team));
        tool("general");
        tool("carreragen");
        EXPECT_TRUE(drive(1));
        // The roster opened on the first team and closed: loaded, hidden.
        const auto roster = test::whileModal<frmPilotsEquips>([](frmPilotsEquips* shown) {
            shown->TDBGrid1->setCurrentCell(0, 0);
            shown->CmdCancel->click();  // "Cerrar"
        });
        run->inter32()->Command1->click();
    }
    void switchTo(uint8_t idioma)
    {
        w->tabGeneral->Combo1->setCurrentIndex(idioma == Arvendo::English ? 0 : 1);
        EXPECT_EQ(t.app.Idioma, idioma);
    }
    // The texts of each window, by its name.
    std::map<QString, QStringList> texts()
    {
        std::map<QString, QStringList> out;
        if (QWidget* s = run->standings()) out[QStringLiteral("standings")] = textsOf(s);
        if (auto* g = qobject_cast<QWidget*>(t.app.windows().find(QStringLiteral("frmGeneral"))))
            out[QStringLiteral("classification")] = textsOf(g);
        if (iface::frmInter32* p = run->inter32()) {
            QList<QWidget*> panels;
            for (int i = 0; i < 40; ++i) panels << p->panelWidget(i);
            out[QStringLiteral("40 panels")] = textsOf(p, panels, true);  // its title is the race's clock
        }
        if (QWidget* r = corrections->pilotsEquips()) out[QStringLiteral("roster")] = textsOf(r);
        return out;
    }
};

void expectSameTexts(std::map<QString, QStringList> got, const std::map<QString, QStringList>& want, const char* when)
{
    ASSERT_EQ(want.size(), 4u) << "a window did not open";
    for (const auto& [window, texts] : want) {
        EXPECT_EQ(got[window].size(), texts.size()) << when << ": " << window.toStdString();
        EXPECT_TRUE(got[window] == texts) << when << ": " << window.toStdString() << "\n"
                                         << differences(got[window], texts);
    }
}

}  // namespace

// The language switched on the workspace while the run's windows are open:
// each window's texts become those it has when opened in that language,
// and switched back, those it had; the race they show stays.
TEST(RunState, TheRunsWindowsFollowALanguageSwitch)
{
    std::map<uint8_t, std::map<QString, QStringList>> opened;
    std::map<uint8_t, std::map<QString, QStringList>> switched, back;
    for (const uint8_t idioma : {Arvendo::English, Arvendo::Castellano}) {
        SCOPED_TRACE(int(idioma));
        const uint8_t other = idioma == Arvendo::English ? Arvendo::Castellano : Arvendo::English;
        TeamRaceWindows r(idioma);
        ASSERT_TRUE(r.screen());
        opened[idioma] = r.texts();
        r.switchTo(other);
        switched[other] = r.texts();
        r.switchTo(idioma);
        back[idioma] = r.texts();
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    }
    for (const uint8_t idioma : {Arvendo::English, Arvendo::Castellano}) {
        SCOPED_TRACE(int(idioma));
        expectSameTexts(switched[idioma], opened[idioma], "switched to it");
        expectSameTexts(back[idioma], opened[idioma], "switched back");
    }
    // The two languages differ in every window.
    for (const auto& [window, texts] : opened[Arvendo::English])
        EXPECT_FALSE(texts == opened[Arvendo::Castellano][window]) << window.toStdString();
}

}  // namespace run_state_end_to_end_test
