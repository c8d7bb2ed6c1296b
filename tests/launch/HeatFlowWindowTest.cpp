// The heat's flow through the race screen's toolbar, as the operator runs
// it: lane change and its undo, next and previous heat, finishing a heat
// with the coma panel, the automatic lane change and the abort question.
#include "ComaEntry.h"
#include "HeatScript.h"
#include "LapValues.h"
#include "frmCarreraGen.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmPilotsEquips.h"
#include "Database.h"
#include "RaceHeatLink.h"
#include "RaceTables.h"
#include "LinkTestKit.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "AskingWindow.h"
#include "SheetExport.h"
#include "frmGeneral.h"
#include "frmInter32.h"
#include "Inter32Board.h"
#include "TestRun.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace heat_flow_window_test {

using namespace vk;
using vk::test::RaceRun;

namespace {

// The screen as a picture, when VELKOR_SHOT_DIR names a folder.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELKOR_SHOT_DIR");
    if (dir.isEmpty()) return;
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct HeatRun : RaceRun {
    explicit HeatRun(uint8_t idioma = Arvendo::Castellano) : RaceRun(4, 2, QStringLiteral("1,2,3,4"), idioma)
    {
        tab.btnGOC->click();
        EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
        EXPECT_NE(screen(), nullptr);
        t.dialogs->clear();
    }
    int laneOf(int seat) const
    {
        return int(session.ArrayEntre.number(entre::race::lastRowOf(seat), entre::race::CurrentLane));
    }
};

}  // namespace

TEST(HeatFlowWindow, LaneChangeAndItsUndoFromTheToolbar)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
    HeatRun r(idioma);
    r.screen()->resize(1024, 600);
    // Laps of segment 0: 5 of pilot 1 on lane 1, 4 of pilot 2 on lane 2.
    for (const auto& [pilot, lane, laps] : {std::tuple{1, 1, 5}, std::tuple{2, 2, 4}})
        for (int lap = 1; lap <= laps; ++lap)
            r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo, Run) "
                                 "VALUES (%1, %2, 1, 0, %3, 5000, 1)").arg(pilot).arg(lane).arg(lap));
    r.countedFromFile();
    r.link().storeBytes(QByteArray(7, '\x11'));  // half a frame: dropped at the change
    r.tool("cambiocarril");
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    EXPECT_EQ(r.laneOf(0), 2);
    EXPECT_EQ(r.laneOf(3), 1);
    EXPECT_EQ(r.link().PunteroEscritura(), -1);
    EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::Carried), 5) << "carried laps";
    // The grid shows the seat's new lane highlighted.
    QTableWidget* g = r.screen()->GEntre();
    EXPECT_EQ(g->item(RaceTables::gridRow(entre::race::bestRowOf(0)), entre::race::laneColumn(2))->background().color(),
              QColor(0, 0, 255));
    EXPECT_EQ(g->item(RaceTables::gridRow(entre::race::lapsRowOf(0)), entre::race::laneColumn(1))->background().color(),
              QColor(255, 255, 0));
    if (iface::frmInter32* s = r.run->inter32()) {
        ASSERT_TRUE(s->ZelqiInterface1(0));
        EXPECT_EQ(s->ZelqiInterface1(0)->Carril(), 2);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    shot(r.screen(), idioma == Arvendo::English ? QStringLiteral("lane-change-en") : QStringLiteral("lane-change-es"));

    // Undo: seats 0 and 1 go back to lanes with laps: one warning.
    r.t.dialogs->answer(mb::OK);
    r.tool("cambioant");
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 0);
    EXPECT_EQ(r.laneOf(0), 1);
    EXPECT_EQ(r.shown(), QStringList{idioma == Arvendo::English ? QStringLiteral("There are already timings in the next lane!!!")
                                                                 : QStringLiteral("Ya hay tiempos en el próximo carril!!!")});
    }
}

TEST(HeatFlowWindow, NextAndPreviousHeat)
{
    HeatRun r;
    r.tool("cambiocarril");
    r.tool("sigmanga");
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 0);
    EXPECT_EQ(r.value(QStringLiteral("SELECT mangaactual FROM Config")).toInt(), 2);
    EXPECT_EQ(r.screen()->lblManga()->text(), "Open Manga 2");
    EXPECT_EQ(r.session.ArrayEntre.text(entre::race::lapsRowOf(0), entre::race::Name), "S5, Pilot5 (5)");
    r.t.dialogs->answer(mb::OK);
    r.tool("sigmanga");
    EXPECT_EQ(r.shown(), QStringList{QStringLiteral("Se encuentra en la última manga")});
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    r.tool("antemanga");
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT mangaactual FROM Config")).toInt(), 1);
    r.t.dialogs->answer(mb::OK);
    r.tool("antemanga");
    EXPECT_EQ(r.shown().last(), "Se encuentra en la primera manga");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(HeatFlowWindow, FinishingAHeatOpensTheComaPanelAndAcceptingSavesGeneral)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        HeatRun r(idioma);
        r.t.dialogs->answer(mb::OK);
        r.tool("finmanga");
        ASSERT_EQ(r.shown().size(), 1);
        EXPECT_EQ(r.shown()[0], idioma == Arvendo::English ? "The heat have not been started yet." : "La manga no ha empezado todavia.");
        EXPECT_TRUE(r.screen()->PanComa()->isHidden());
        EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));

        r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
        // Pilot 1's twelve laps on lane 1, in the file and on the screen.
        for (int lap = 1; lap <= 12; ++lap)
            r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) "
                                 "VALUES (1, 1, 1, 0, %1, 5000)").arg(lap));
        r.countedFromFile();
        r.t.dialogs->clear();
        r.tool("finmanga");
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        EXPECT_FALSE(r.screen()->PanComa()->isHidden());
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));
        EXPECT_EQ(r.value(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(), "Terminada");
        // The race panel's heat states show it as well.
        QAbstractItemModel* states = r.tab.TDBGrid4->model();
        QStringList shownStates;
        for (int row = 0; row < states->rowCount(); ++row)
            shownStates << states->index(row, 0).data().toString() + "|" + states->index(row, 1).data().toString();
        EXPECT_TRUE(shownStates.contains("1|Terminada")) << shownStates.join(' ').toStdString();
        QTableWidget* g = r.screen()->TDBComa();
        ASSERT_EQ(g->rowCount(), 4);
        EXPECT_EQ(g->item(0, coma::Code)->text(), "1");
        EXPECT_EQ(g->item(0, coma::Name)->text(), "S1, Pilot1");
        EXPECT_EQ(g->item(0, coma::TotalLaps)->text(), "12");
        // Only the coma can be edited.
        for (int c = 0; c < coma::Columns; ++c) {
            if (c != coma::Coma) {
                EXPECT_FALSE(g->item(0, c)->flags() & Qt::ItemIsEditable) << c;
            }
        }
        EXPECT_TRUE(g->item(0, coma::Coma)->flags() & Qt::ItemIsEditable);
        // The operator types a coma: letters are dropped.
        r.screen()->show();
        g->setCurrentCell(0, coma::Coma);
        g->editItem(g->item(0, coma::Coma));
        auto* line = g->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        QWidget* editor = line;
        line->clear();
        QTest::keyClicks(editor, QStringLiteral("1x2-"));
        EXPECT_EQ(line->text(), "12");
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid commits the edit through a queued call.
        QCoreApplication::sendPostedEvents(g->itemDelegate(), QEvent::MetaCall);
        EXPECT_EQ(g->item(0, coma::Coma)->text(), "12");
        EXPECT_EQ(r.session.ArrayComa.text(0, coma::Coma), "12");
        EXPECT_TRUE(r.screen()->comaEntry().ComaModificada);
        shot(r.screen(), idioma == Arvendo::English ? QStringLiteral("coma-en") : QStringLiteral("coma-es"));

        auto* accept = r.screen()->PanComa()->findChild<QPushButton*>(QStringLiteral("Command9"));
        ASSERT_TRUE(accept);
        accept->click();
        EXPECT_TRUE(r.screen()->PanComa()->isHidden());
        EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer1));
        EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));
        EXPECT_EQ(r.link().PunteroEscritura(), -1);
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM General WHERE Pasada = 1")).toInt(), 4);
        EXPECT_EQ(r.value(QStringLiteral("SELECT Coma FROM General WHERE CodiPilot = 1")).toInt(), 12);
        EXPECT_EQ(r.value(QStringLiteral("SELECT TotalVueltas FROM General WHERE CodiPilot = 1")).toInt(), 12);
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        EXPECT_TRUE(r.screen()->tool(QStringLiteral("sigmanga"))->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A coma typed and not accepted when the race screen closes (its close box,
// or "Salir carrera" > "Sí"): the coma panel's own question. "Sí" stores the
// heat's result with the coma typed, "No" leaves without it, "Cancelar"
// keeps the screen and the panel as they were.
TEST(HeatFlowWindow, ClosingOverTypedComasAsksThePanelsQuestion)
{
    struct Case {
        bool salir;  // "Salir carrera", else the close box
        int answer;
        bool closes;
        int results;  // the heat's rows in General afterwards
    };
    const Case cases[] = {{false, mb::Yes, true, 4}, {false, mb::No, true, 0}, {false, mb::Cancel, false, 0},
                          {true, mb::Yes, true, 4}, {true, mb::Cancel, false, 0}};
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(idioma).arg(c.salir).arg(c.answer).toStdString());
            HeatRun r(idioma);
            r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
            r.tool("finmanga");
            ASSERT_TRUE(r.screen()->PanComa()->isVisible() || r.screen()->comaEntry().visible());
            r.session.ArrayComa.set(0, coma::Coma, QStringLiteral("7"));
            r.screen()->comaEntry().ComaModificada = true;
            r.t.dialogs->clear();
            const QPointer<frmCarreraVPT> screen = r.screen();
            if (c.salir) {
                r.t.dialogs->answer(mb::Yes);  // "Seguro que quiere cerrar la carrera?"
                r.t.dialogs->answer(c.answer);
                screen->mnuSalir->trigger();
            } else {
                r.t.dialogs->answer(c.answer);
                EXPECT_EQ(screen->close(), c.closes);
            }
            const QStringList shown = r.shown();
            ASSERT_EQ(shown.size(), c.salir ? 2 : 1) << shown.join('|').toStdString();
            EXPECT_EQ(shown.last(), idioma == Arvendo::English
                                        ? QStringLiteral("There's some not saved data in the SECTION.\r\nDo you want to save the changes?")
                                        : QStringLiteral("Hay datos sin grabar en la COMA.\r\nQuiere guardar los cambios?"));
            EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM General WHERE Pasada = 1")).toInt(), c.results);
            if (c.results) EXPECT_EQ(r.value(QStringLiteral("SELECT Coma FROM General WHERE CodiPilot = 1")).toInt(), 7);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(screen.isNull(), c.closes);
            if (!c.closes) {
                EXPECT_EQ(screen->heatPhase(), HeatPhase::ComaOpen);
                EXPECT_EQ(r.session.ArrayComa.text(0, coma::Coma), QStringLiteral("7"));
                r.t.dialogs->setDefaultAnswer(mb::No);
            }
        }
    }
}

// The comas are typed down the list: Enter commits a pilot's coma and the
// next pilot's is typed next, none over the one before.
TEST(HeatFlowWindow, EnterInTheComaGridGoesOnToTheNextPilot)
{
    HeatRun r;
    r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
    r.tool("finmanga");
    QTableWidget* g = r.screen()->TDBComa();
    ASSERT_TRUE(g);
    QWidget* window = r.screen()->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 60000));
    g->setFocus();
    g->setCurrentCell(0, coma::Coma);
    // Each key goes where the operator's key goes: to the coma's editor
    // once a key has opened it, else to the grid.
    auto keyTarget = [g]() -> QWidget* {
        QLineEdit* editor = g->viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible() ? static_cast<QWidget*>(editor) : g;
    };
    for (const char* typed : {"12", "7", "9", "15", "3"}) {
        for (const QChar c : QString::fromLatin1(typed)) QTest::keyClicks(keyTarget(), QString(c));
        QTest::keyClick(keyTarget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(g->currentRow(), 3) << "the last pilot's coma stays current";
    QStringList comas;
    for (int row = 0; row < g->rowCount(); ++row) comas << g->item(row, coma::Coma)->text();
    EXPECT_EQ(comas, (QStringList{"12", "7", "9", "3"}));
    r.screen()->PanComa()->findChild<QPushButton*>(QStringLiteral("Command9"))->click();
    EXPECT_EQ(
        r.value(QStringLiteral("SELECT Coma FROM General WHERE CodiPilot = %1").arg(g->item(1, coma::Code)->text()))
            .toInt(),
        7);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// Every key in the coma grid marks the panel changed, moving about it
// included; Delete in a coma being typed deletes.
TEST(HeatFlowWindow, EveryKeyInTheComaGridMarksThePanel)
{
    HeatRun r;
    r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
    r.screen()->model().tables.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(1), 12);
    r.tool("finmanga");
    ASSERT_FALSE(r.screen()->PanComa()->isHidden());
    QTableWidget* g = r.screen()->TDBComa();
    ASSERT_TRUE(g);
    r.screen()->show();
    ComaEntry& coma = r.screen()->comaEntry();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Tab, Qt::Key_Delete,
                        Qt::Key_Home, Qt::Key_PageDown, Qt::Key_7}) {
        coma.ComaModificada = false;
        g->setCurrentCell(0, coma::Coma);
        QTest::keyClick(g, key);
        EXPECT_TRUE(coma.ComaModificada) << QKeySequence(key).toString().toStdString();
    }
    // In the coma's editor: Delete marks the panel and deletes.
    auto* line = g->viewport()->findChild<QLineEdit*>();
    if (!line) {
        g->editItem(g->item(0, coma::Coma));
        line = g->viewport()->findChild<QLineEdit*>();
    }
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("15"));
    line->setCursorPosition(0);
    coma.ComaModificada = false;
    QTest::keyClick(line, Qt::Key_Delete);
    EXPECT_TRUE(coma.ComaModificada);
    EXPECT_EQ(line->text(), QStringLiteral("5"));
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

TEST(HeatFlowWindow, AutomaticLaneChangeAndTheAbortQuestion)
{
    HeatRun r;
    r.link().stopTimers();  // no counter plugged in: the test gives the phases
    // Lane-change time 0: the operator acknowledges first.
    r.laneChangeTime(QStringLiteral("0"));
    r.counterPhase(0xA1);
    r.counterPhase(0xA4);
    EXPECT_TRUE(r.screen()->Timer2->isActive());
    r.t.dialogs->answer(mb::OK);
    vk::test::runFor(r.t, 1);
    EXPECT_FALSE(r.screen()->Timer2->isActive());
    EXPECT_EQ(r.shown(), QStringList{QStringLiteral("Haga click en Aceptar para continuar con el cambio de carril")});
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    EXPECT_TRUE(r.screen()->tool(QStringLiteral("cambiocarril"))->isEnabled()) << "between segments";

    // The operator's abort; the question defaults to No: the next lane.
    r.t.dialogs->clear();
    r.screen()->mnuAbort_Click();
    EXPECT_TRUE(vk::test::runNow(r.session).stage().CarreraAbortada());
    EXPECT_TRUE(r.screen()->Timer3->isActive());
    r.t.dialogs->answer(mb::No);
    // The question comes 6 s after the abort.
    vk::test::runFor(r.t, 5999);
    EXPECT_TRUE(r.t.dialogs->shown().isEmpty());
    vk::test::runFor(r.t, 1);
    ASSERT_EQ(r.t.dialogs->shown().size(), 1);
    EXPECT_TRUE(r.t.dialogs->shown()[0].secondIsDefault());
    EXPECT_EQ(r.shown()[0], "Quiere repetir el carril? De lo contrario se pasará al carril siguiente.");
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 2);

    // Answered Yes: the lane is repeated after its own question.
    r.t.dialogs->clear();
    r.screen()->mnuAbort_Click();
    r.t.dialogs->answer(mb::Yes);
    r.t.dialogs->answer(mb::Yes);
    vk::test::runFor(r.t, 6000);
    EXPECT_EQ(r.shown(), (QStringList{QStringLiteral("Quiere repetir el carril? De lo contrario se pasará al carril siguiente."),
                                      QStringLiteral("Seguro que quiere eliminar los datos del carril?")}));
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 2);
}

// The automatic lane change comes the general parameters' time after the
// segment's end, not a moment before.
TEST(HeatFlowWindow, TheAutomaticLaneChangeComesAtItsTime)
{
    RaceRun r;
    r.w->tabGeneral->Text2->setText(QStringLiteral("2"));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    r.link().stopTimers();  // no counter plugged in: the test gives the phases
    r.t.dialogs->clear();
    r.counterPhase(0xA1);
    r.counterPhase(0xA4);
    const auto laneOfSeat0 = [&] {
        return int(r.session.ArrayEntre.number(entre::race::lastRowOf(0), entre::race::CurrentLane));
    };
    runFor(r.t, 1999);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 0);
    EXPECT_EQ(laneOfSeat0(), 1);
    runFor(r.t, 1);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    EXPECT_EQ(laneOfSeat0(), 2);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// The lane-change time changed on "Parámetros generales" during the race
// takes effect when the race screen is activated again: 8 s, or 0 (the
// operator acknowledges first).
TEST(HeatFlowWindow, ALaneChangeTimeChangedDuringTheRaceCountsFromTheScreensNextActivation)
{
    for (const int seconds : {8, 0}) {
        SCOPED_TRACE(seconds);
        RaceRun r;
        r.w->tabGeneral->Text2->setText(QStringLiteral("2"));
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        r.link().stopTimers();  // no counter plugged in: the test gives the phases
        r.screen()->show();
        r.w->show();
        r.w->activateWindow();
        r.w->tabGeneral->Text2->setText(QString::number(seconds));
        // Back on the race screen.
        r.screen()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(r.screen()));
        r.t.dialogs->clear();
        r.counterPhase(0xA1);
        r.counterPhase(0xA4);
        if (seconds == 0) r.t.dialogs->answer(mb::OK);
        runFor(r.t, seconds == 0 ? 1 : 7999);
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), seconds == 0 ? 1 : 0);
        runFor(r.t, 1);
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
        EXPECT_EQ(r.shown(), seconds == 0 ? QStringList{QStringLiteral("Haga click en Aceptar para continuar con el cambio de carril")}
                                          : QStringList{});
    }
}

// The operator aborts in the wait between a segment's end and its automatic
// lane change: the question decides the lane alone, so the pilots move one
// lane, not two.
TEST(HeatFlowWindow, AnAbortBeforeThePendingLaneChangeChangesLanesOnce)
{
    HeatRun r;
    r.link().stopTimers();  // no counter plugged in: the test gives the phases
    r.counterPhase(0xA1);
    r.counterPhase(0xA4);
    ASSERT_TRUE(r.screen()->Timer2->isActive());
    r.screen()->mnuAbort_Click();
    EXPECT_FALSE(r.screen()->Timer2->isActive()) << "the pending lane change is withdrawn";
    EXPECT_TRUE(r.screen()->Timer3->isActive());
    r.t.dialogs->answer(mb::No);
    vk::test::runFor(r.t, 6000);
    EXPECT_EQ(r.shown(), QStringList{QStringLiteral("Quiere repetir el carril? De lo contrario se pasará al carril siguiente.")});
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
}

TEST(HeatFlowWindow, ATickUnderTheOpenBoxChangesNothingMore)
{
    HeatRun r;
    r.link().stopTimers();  // no counter plugged in: the test gives the phases
    // A segment's end makes its lane change due; it waits for the
    // acknowledgement.
    r.laneChangeTime(QStringLiteral("0"));
    r.counterPhase(0xA1);
    r.counterPhase(0xA4);
    ASSERT_TRUE(r.screen()->Timer2->isActive());
    // The timer is armed again and ticks while the operator still has the
    // acknowledgement open: the change is made once.
    r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
        r.screen()->Timer2->start();
        vk::test::runFor(r.t, 1);
    });
    r.t.dialogs->answer(mb::OK);
    vk::test::runFor(r.t, 1);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1) << "one lane change";
    EXPECT_EQ(r.shown().size(), 1);
    EXPECT_FALSE(r.screen()->Timer2->isActive());

    // The same for the abort question.
    r.t.dialogs->clear();
    r.screen()->mnuAbort_Click();
    r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
        r.screen()->Timer3->start();
        vk::test::runFor(r.t, 6000);
    });
    r.t.dialogs->answer(mb::No);
    vk::test::runFor(r.t, 6000);
    EXPECT_EQ(r.shown().size(), 1) << "one question";
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 2);
    EXPECT_FALSE(r.screen()->Timer3->isActive());
}

// Laps received before the heat was finished are decoded into it when the
// coma panel opens; what reaches the buffer while the panel shows belongs to
// no heat (the heat is over) and is emptied, never decoded, at the close.
// Laps the counter sent while the coma panel showed were driven in the heat
// on the track: the panel's close decodes them there, and the heat goes on
// (the panel closes without a result, and no box is needed for a close).
TEST(HeatFlowWindow, LapsReceivedWhileTheComaIsOpenCountInTheHeatTheyWereDrivenIn)
{
    HeatRun r;
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
    // The run decodes with the model it started with: this one.
    r.link().fixRun(vk::test::runNow(r.session).definition().lanes, vk::test::runNow(r.session).definition().raceName,
                   CounterModel::Korvat300);
    r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
    using namespace link::test;
    r.tool("finmanga");
    ASSERT_FALSE(r.screen()->PanComa()->isHidden());
    ASSERT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));
    // Two laps reach the buffer while the reader and decoder are off.
    r.link().storeBytes(frame(lapFields(2, 1, 5100, 2)) + frame(lapFields(1, 2, 5200, 3)));
    r.screen()->Command14_Click();
    EXPECT_TRUE(r.screen()->PanComa()->isHidden());
    EXPECT_EQ(r.link().PunteroEscritura(), -1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 1")).toInt(), 2);
    EXPECT_EQ(r.screen()->heatPhase(), HeatPhase::Running);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM General")).toInt(), 0) << "no result of a heat that goes on";
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// The end of the lane rotation of a team race's last heat ends the race's
// stints: every open stint closes, of the teams on the 40-panel screen and
// of those off it alike, without a message; a closed stint keeps its times.
// (Before the last heat the drivers stay at the wheel for the next one.)
TEST(HeatFlowWindow, TheEndOfTheLastHeatsRotationClosesEveryOpenStint)
{
    RaceRun r(10, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    r.tab.btnGOC->click();
    ASSERT_NE(r.screen(), nullptr);
    iface::frmInter32* s = r.run->inter32();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->ZelqiInterface1(0)->Dorsal(), 1);
    auto db = Database::open(r.path);
    ASSERT_TRUE(db.ok());
    // The team race file's stint log, in this pilots' race file.
    ASSERT_TRUE((*db)->exec(QStringLiteral("CREATE TABLE HistorialEquips (Conta INTEGER PRIMARY KEY AUTOINCREMENT, CodiEquip INTEGER, "
                         "codipilots INTEGER, CodiPilotE INTEGER, horaentrada DATETIME, horasortida DATETIME)")).ok());
    ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO HistorialEquips (CodiEquip, codipilots, horaentrada, horasortida, CodiPilotE) VALUES "
                         "(1, 101, '2026-06-13 10:00:00', '2026-06-13 11:00:00', 102), "
                         "(1, 102, '2026-06-13 11:00:00', NULL, NULL), "
                         "(2, 201, '2026-06-13 10:00:00', '2026-06-13 10:30:00', 202), "
                         "(99, 901, '2026-06-13 10:00:00', NULL, NULL)")).ok());
    db->reset();
    r.t.dialogs->clear();
    r.life->heatLink().closeTeamStints();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM HistorialEquips WHERE horasortida IS NULL")).toInt(), 0);
    EXPECT_TRUE(r.value(QStringLiteral("SELECT horasortida FROM HistorialEquips WHERE Conta = 2")).isValid());
    EXPECT_TRUE(r.value(QStringLiteral("SELECT CodiPilotE FROM HistorialEquips WHERE Conta = 2")).isNull());
    EXPECT_EQ(r.value(QStringLiteral("SELECT horasortida FROM HistorialEquips WHERE Conta = 3")).toString(),
              QStringLiteral("2026-06-13 10:30:00"));
    EXPECT_EQ(r.value(QStringLiteral("SELECT CodiPilotE FROM HistorialEquips WHERE Conta = 3")).toInt(), 202);
    EXPECT_FALSE(r.value(QStringLiteral("SELECT horasortida FROM HistorialEquips WHERE Conta = 4")).isNull());
}

namespace {
QByteArray teamFrame(link::sim::FrameFields f, uint8_t& counter)
{
    f.counter = counter;
    counter = link::sim::nextCounter(counter);
    f.model = 3;
    return link::sim::toBytes(*link::sim::buildFrame(f));
}
QByteArray teamLap(int lane, int lap, int ms, uint8_t& counter)
{
    link::sim::FrameFields f;
    f.tipo = link::kLapFrame1;
    link::sim::setLane(f, 3, lane);
    link::sim::setLapNumber(f, lap);
    link::sim::setLapTime(f, ms);
    return teamFrame(f, counter);
}
QByteArray teamPhase(uint8_t fase, uint8_t& counter)
{
    link::sim::FrameFields f;
    f.tipo = 0x10;
    f.fase = fase;
    return teamFrame(f, counter);
}
}  // namespace

// "Cambio Piloto" on the 40-panel screen of a team race: the roster window
// opens, "Aplicar" puts the driver on the team's panel, in the stint log and
// in the summary, and the laps that follow carry him; a second change with
// the box ticked credits the segment's laps to the new driver.
TEST(HeatFlowWindow, ADriverChangeOnTheFortyPanelScreen)
{
    RaceRun r(10, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    {
        auto db = Database::open(r.path);
        ASSERT_TRUE(db.ok());
        for (const char* s :
             {"CREATE TABLE HistorialEquips (Conta INTEGER PRIMARY KEY AUTOINCREMENT, CodiEquip INTEGER, codipilots INTEGER, "
              "CodiPilotE INTEGER, horaentrada DATETIME, horasortida DATETIME)",
              "INSERT INTO EquipsCursa (Codi, Nom) VALUES (1, 'Uno'), (2, 'Dos')",
              "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip) VALUES (101, 'Marta', 'Vidal', 1, 'Uno'), "
              "(102, 'Pau', 'Mas', 1, 'Uno')"})
            ASSERT_TRUE((*db)->exec(QString::fromLatin1(s)).ok()) << s;
    }
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' lap counter
    r.session.definition.kind = RaceKind::TimeTeams;
    r.tab.btnGOC->click();
    r.session.definition.kind = RaceKind::TimeTeams;  // the team race's rules from here on
    ASSERT_NE(r.screen(), nullptr);
    r.readerOff();
    iface::frmInter32* s = r.run->inter32();
    ASSERT_NE(s, nullptr);
    r.t.dialogs->clear();
    {
        const auto open = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* d) {
            EXPECT_EQ(d, r.corrections->pilotsEquips());
            ASSERT_EQ(d->TDBGrid1->rowCount(), 2);
            d->TDBGrid1->setCurrentCell(1, 0);  // "Uno" (by name: Dos, Uno)
            ASSERT_EQ(d->TDBPilots->rowCount(), 2);
            d->TDBPilots->setCurrentCell(0, 0);  // Marta
            d->CmdOk->click();
            d->CmdCancel->click();  // "Cerrar"
        });
        s->Command1_Click();
    }
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(s->ZelqiInterface1(0)->CodigoPiloto(), 101);
    EXPECT_EQ(r.value(QStringLiteral("SELECT codipilots FROM HistorialEquips WHERE CodiEquip = 1 AND horasortida IS NULL")).toInt(), 101);
    EXPECT_EQ(r.value(QStringLiteral("SELECT PilotActual FROM Resum WHERE CodiEquip = 1")).toString(), QStringLiteral("Marta Vidal"));

    uint8_t counter = 1;
    r.decode(teamPhase(0xA1, counter) + teamPhase(0xA2, counter) + teamPhase(0xA3, counter) +
             teamLap(1, 1, 4210, counter) + teamLap(1, 2, 4230, counter) + teamLap(2, 1, 4400, counter));
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE CodiPilot = 1 AND Pilot = 101")).toInt(), 2);
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE CodiPilot = 2 AND Pilot = 0")).toInt(), 1);

    // Pau takes over; the segment's laps are his now, the stint log closes Marta's.
    {
        const auto open = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* d) {
            ASSERT_EQ(d->TDBPilots->rowCount(), 2);  // the team left chosen
            d->TDBPilots->setCurrentCell(1, 0);
            ASSERT_TRUE(d->chkCambios->isChecked());
            d->CmdOk->click();
            d->CmdCancel->click();  // "Cerrar"
        });
        s->Command1_Click();
    }
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE CodiPilot = 1 AND Pilot = 102")).toInt(), 2);
    EXPECT_EQ(r.value(QStringLiteral("SELECT CodiPilotE FROM HistorialEquips WHERE codipilots = 101")).toInt(), 102);
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM HistorialEquips WHERE horasortida IS NULL")).toInt(), 1);
    EXPECT_EQ(s->ZelqiInterface1(0)->CodigoPiloto(), 102);
}

// The roster is open in segment 1 of a team race, Marta chosen for team
// "Uno", when the counter ends the segment and starts segment 2: "Aplicar"
// is refused and told, with what to do next, in the operator's language.
// The roster stays open and its next "Aplicar" applies to the heat as it is
// now: Marta drives from segment 2 on.
TEST(HeatFlowWindow, ARefusedDriverChangeIsAppliedByTheNextClick)
{
    struct Row {
        uint8_t idioma;
        const char* told;
    } rows[] = {
        {Arvendo::Castellano,
         "El cuenta vueltas ha dado la salida en la manga 1 (cambio de carril 2) mientras se esperaba la respuesta: no se "
         "ha hecho nada, y la manga sigue como la lleva el cuenta vueltas. Pulse \"Aplicar\" de nuevo para hacerlo en la "
         "manga tal como está ahora."},
        {Arvendo::English,
         "The lap counter started heat 1 (lane change 2) while the answer was awaited: nothing was done, and the heat goes "
         "on as the lap counter runs it. Press \"Add driver\" again to do it in the heat as it is now."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.idioma));
        RaceRun r(10, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10"), row.idioma);
        {
            auto db = Database::open(r.path);
            ASSERT_TRUE(db.ok());
            for (const char* s :
                 {"CREATE TABLE HistorialEquips (Conta INTEGER PRIMARY KEY AUTOINCREMENT, CodiEquip INTEGER, codipilots "
                  "INTEGER, CodiPilotE INTEGER, horaentrada DATETIME, horasortida DATETIME)",
                  "INSERT INTO EquipsCursa (Codi, Nom) VALUES (1, 'Uno'), (2, 'Dos')",
                  "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip) VALUES (101, 'Marta', 'Vidal', 1, "
                  "'Uno'), (102, 'Pau', 'Mas', 1, 'Uno')"})
                ASSERT_TRUE((*db)->exec(QString::fromLatin1(s)).ok()) << s;
        }
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' lap counter
        r.session.definition.kind = RaceKind::TimeTeams;
        r.tab.btnGOC->click();
        r.session.definition.kind = RaceKind::TimeTeams;
        ASSERT_NE(r.screen(), nullptr);
        r.readerOff();
        iface::frmInter32* s = r.run->inter32();
        ASSERT_NE(s, nullptr);
        uint8_t counter = 1;
        r.decode(teamPhase(0xA1, counter) + teamPhase(0xA2, counter) + teamPhase(0xA3, counter) +
                 teamLap(1, 1, 4210, counter));
        r.t.dialogs->clear();
        int refused = 0;
        const auto open = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* d) {
            d->TDBGrid1->setCurrentCell(1, 0);  // "Uno" (by name: Dos, Uno)
            d->TDBPilots->setCurrentCell(0, 0);  // Marta
            // The end, and the next start before the lane change's time:
            // the start makes the change.
            r.decode(teamPhase(0xA4, counter) + teamPhase(0xA1, counter));
            r.t.dialogs->answer(mb::OK);
            d->CmdOk->click();
            refused = r.shown().size();
            d->TDBPilots->setCurrentCell(0, 0);
            d->CmdOk->click();
            d->CmdCancel->click();  // "Cerrar"
        });
        s->Command1_Click();
        ASSERT_TRUE(open.ran());
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(r.shown(), QStringList{QString::fromUtf8(row.told)});
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
        EXPECT_EQ(r.value(QStringLiteral("SELECT codipilots FROM HistorialEquips WHERE CodiEquip = 1 AND horasortida IS "
                                         "NULL")).toInt(), 101);
        EXPECT_EQ(s->ZelqiInterface1(0)->CodigoPiloto(), 101);
        EXPECT_EQ(vk::test::runNow(r.session).teamDrivers().driverOf(1), 101);
    }
}

// "+" and "-" of the race screen open the lap correction box; its "Aceptar"
// writes the manual rows and shows the counters on the lane grid.
TEST(HeatFlowWindow, LapsAddedAndRemovedThroughTheBox)
{
    HeatRun r;
    r.link().stopTimers();
    {
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
            EXPECT_EQ(box, r.corrections->masMenos());
            EXPECT_EQ(box->windowTitle(), QStringLiteral("++++++++++"));
            EXPECT_EQ(box->lblMasMenos->text(), QStringLiteral("Entre el carril en el que sumar una vuelta."));
            EXPECT_EQ(box->mskMasMenos->text(), QStringLiteral("  "));
            EXPECT_EQ(box->mskTotal->text(), QStringLiteral("1 "));
            box->mskMasMenos->setText(QStringLiteral("2 "));
            box->mskTotal->setText(QStringLiteral("2 "));
            r.t.app.run.ClasificacionCambiada = false;
            box->Command12->click();
        });
        r.tool("mas");
    }
    frmMasMenos* box = r.corrections->masMenos();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_TRUE(r.t.app.run.ClasificacionCambiada);
    EXPECT_EQ(box->mskTotal->text(), QStringLiteral("1 "));
    const int seat = r.screen()->model().tables.seatOnLane(2);
    const QString code = r.session.ArrayMangas.text(seat, mangas::race::Codi);
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE Vuelta = 0 AND Carril = 2 AND Tiempo = 9999999 "
                                     "AND Manga = 1 AND CambioCarril = 0 AND CodiPilot = %1").arg(code)).toInt(), 2);
    QTableWidget* g = r.screen()->GEntre();
    const int lapsRow = RaceTables::gridRow(entre::race::lapsRowOf(seat));
    const int addedRow = RaceTables::gridRow(entre::race::bestRowOf(seat));
    const int removedRow = RaceTables::gridRow(entre::race::lastRowOf(seat));
    EXPECT_EQ(g->item(addedRow, entre::race::Added)->text(), QStringLiteral("+2"));
    EXPECT_EQ(g->item(lapsRow, entre::race::laneColumn(2))->text(), QStringLiteral("2"));

    {
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* shown) {
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("----------"));
            shown->mskMasMenos->setText(QStringLiteral("2 "));
            shown->Command12->click();
        });
        r.tool("menos");
    }
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE Vuelta = -1 AND Carril = 2")).toInt(), 1);
    EXPECT_EQ(g->item(removedRow, entre::race::Removed)->text(), QStringLiteral("-1"));
    EXPECT_EQ(g->item(lapsRow, entre::race::laneColumn(2))->text(), QStringLiteral("1"));

    // The standings window's "-" opens the same box with its own prompt.
    r.tool("carreragen");
    ASSERT_TRUE(r.run->standings());
    box->setWindowTitle(QString());
    box->lblMasMenos->clear();
    box->mskMasMenos->setText(QStringLiteral("3"));
    {
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* shown) {
            EXPECT_EQ(shown, box);
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("----------"));
            EXPECT_EQ(shown->lblMasMenos->text(), QStringLiteral("Entre el carril en el que restar una vuelta."));
            EXPECT_EQ(shown->mskMasMenos->text(), QStringLiteral("  "));
            shown->Command13->click();  // "Cancelar"
        });
        QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
        QApplication::sendEvent(r.run->standings(), &minus);
    }

    // A lane that does not exist: message 15, nothing written.
    {
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* shown) {
            shown->mskMasMenos->setText(QStringLiteral("9 "));
            r.t.dialogs->answer(mb::OK);
            shown->Command12->click();
        });
        r.tool("mas");
    }
    EXPECT_EQ(r.shown(), QStringList{"El Nº de carril no existe."});
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial")).toInt(), 3);
}

// The provisional standings: the race screen's tool shows them and, while
// they are shown, closes them; Esc in the window closes them as well. Each
// is the operator's close: the next showing is a fresh window.
TEST(HeatFlowWindow, TheStandingsToolAndEscCloseTheStandings)
{
    HeatRun r;
    const auto closed = [](const QPointer<frmCarreraGen>& s) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return s.isNull() || !s->isVisible();
    };
    r.tool("carreragen");
    QPointer<frmCarreraGen> s = r.run->standings();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible());
    r.tool("carreragen");
    EXPECT_TRUE(closed(s));

    // Esc on either grid or on the window itself.
    for (int target = 0; target < 3; ++target) {
        r.tool("carreragen");
        s = r.run->standings();
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->isVisible()) << target;
        QWidget* w = target == 0 ? static_cast<QWidget*>(s->TDBTotal)
                     : target == 1 ? static_cast<QWidget*>(s->TDBGenSplits[2])
                                   : static_cast<QWidget*>(s.data());
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(closed(s)) << target;
    }
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// "Entrada de datos manual" from the race screen's toolbar, in the second
// lane segment: the lane's rows of the heat and segment are replaced, the
// heat is reloaded and the screen is back at the same segment, the seats on
// the same lanes, without a lane change's messages.
TEST(HeatFlowWindow, AManualLaneResultKeepsTheSegment)
{
    HeatRun r;
    r.link().stopTimers();
    r.tool("cambiocarril");
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    const int seat = r.screen()->model().tables.seatOnLane(2);
    const QString code = r.session.ArrayMangas.text(seat, mangas::race::Codi);
    r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) VALUES "
                         "(%1, 2, 1, 1, 1, 9999999), (%1, 2, 1, 1, 2, 5100), (%1, 2, 1, 0, 3, 5000)").arg(code));
    {
        const auto open = test::whileModal<frmModMan>([&](frmModMan* m) {
            EXPECT_EQ(m, r.corrections->modMan());
            ASSERT_EQ(m->GModMan->rowCount(), 4);
            m->GModMan->item(1, 1)->setText(QStringLiteral("10"));
            m->GModMan->item(1, 2)->setText(QStringLiteral("12.34"));
            EXPECT_EQ(m->GModMan->item(1, 2)->text(), QStringLiteral("12.340"));
            m->GModMan->item(1, 3)->setText(QStringLiteral("9"));
            r.t.dialogs->clear();
            r.t.dialogs->answer(mb::Yes);
            m->Command17->click();
        });
        r.tool("ModMan");
    }
    EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere continuar?"});
    EXPECT_EQ(r.t.app.Respuesta, mb::Yes);
    EXPECT_EQ(r.value(QStringLiteral("SELECT group_concat(Vuelta || ':' || Tiempo, ' ') FROM Historial WHERE CodiPilot = %1 "
                                     "AND Manga = 1 AND CambioCarril = 1").arg(code)).toString(),
              QStringLiteral("9:12340 10:9999999"));
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE CodiPilot = %1 AND CambioCarril = 0").arg(code)).toInt(), 1);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    EXPECT_EQ(r.screen()->model().tables.seatOnLane(2), seat);
    EXPECT_EQ(r.laneOf(seat), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.corrections->modMan(), nullptr);  // unloaded

    // A fastest lap after the total: refused, nothing changes.
    const auto open = test::whileModal<frmModMan>([&](frmModMan* m) {
        m->GModMan->item(1, 3)->setText(QStringLiteral("12"));
        m->GModMan->item(1, 2)->setText(QStringLiteral("5"));
        r.t.dialogs->answer(mb::OK);
        m->GModMan->item(1, 1)->setText(QStringLiteral("4"));  // below the fastest lap: message, blanked
        EXPECT_EQ(m->GModMan->item(1, 1)->text(), QStringLiteral(" "));
        r.t.dialogs->answer(mb::Yes);
        m->Command17->click();
        const QString rows = QStringLiteral("SELECT count(*) FROM Historial WHERE CodiPilot = %1 AND CambioCarril = 1");
        EXPECT_EQ(r.value(rows.arg(code)).toInt(), 2);
        m->Command18->click();
    });
    r.tool("ModMan");
}

// A manual total replaces the result of the segment the lane is running, in
// the middle of the rotation and after its last lane change (index -1, the
// seats still on the last segment's lanes): the lane then shows the typed
// total, the screen stays where it was and no row is stamped -1.
TEST(HeatFlowWindow, AManualLaneResultReplacesTheSegmentTheLaneRanIn)
{
    struct Case {
        int changes;       // lane changes made before the entry
        int index;         // CambioCarrilEnCurso then
        int segment;       // the segment whose result the lane shows
    } cases[] = {{2, 2, 2}, {4, -1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes);
        HeatRun r;
        r.link().stopTimers();
        // Five laps for every seat in every segment driven (the running one
        // too), stamped with the segment.
        const auto driveSegment = [&](int segment) {
            for (int s = 0; s < 4; ++s)
                for (int lap = 1; lap <= 5; ++lap)
                    r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) "
                                         "VALUES (%1, %2, 1, %3, %4, %5)")
                              .arg(r.session.ArrayMangas.text(s, mangas::race::Codi))
                              .arg(r.laneOf(s))
                              .arg(segment)
                              .arg(lap)
                              .arg(lap == 1 ? 9999999 : 5000 + lap));
        };
        for (int k = 0; k < c.changes; ++k) {
            driveSegment(k);
            r.tool("cambiocarril");
        }
        if (c.index >= 0) driveSegment(c.index);
        ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), c.index);
        const int seat = r.screen()->model().tables.seatOnLane(1);
        const QString code = r.session.ArrayMangas.text(seat, mangas::race::Codi);
        std::vector<int> lanes;
        for (int s = 0; s < 4; ++s) lanes.push_back(r.laneOf(s));
        if (c.index < 0)  // a lap added by hand after the rotation's end: part of the lane's result
            r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) "
                                 "VALUES (%1, 1, 1, -1, 0, 9999999)").arg(code));
        // The run counts the laps written here as its lap road would have.
        r.countedFromFile();

        {
            const auto open = test::whileModal<frmModMan>([&](frmModMan* m) {
                m->GModMan->item(0, 1)->setText(QStringLiteral("6"));
                r.t.dialogs->clear();
                r.t.dialogs->answer(mb::Yes);
                m->Command17->click();
            });
            r.tool("ModMan");
        }
        EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere continuar?"});

        EXPECT_EQ(r.value(QStringLiteral("SELECT group_concat(CambioCarril || ':' || Vuelta || ':' || Tiempo, ' ') FROM "
                                         "Historial WHERE CodiPilot = %1 AND Carril = 1 AND Manga = 1").arg(code)).toString().toStdString(),
                  QStringLiteral("%1:6:9999999").arg(c.segment).toStdString());
        EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE CambioCarril = -1")).toInt(), 0);
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), c.index);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(r.laneOf(s), lanes[size_t(s)]) << s;
        // The lane shows the typed total, and the seat's total adds it to the
        // five laps of each other lane it drove.
        EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lapsRowOf(seat), entre::race::laneColumn(1)), 6);
        EXPECT_EQ(r.session.ArrayEntre.text(entre::race::bestRowOf(seat), entre::race::TotalText).toStdString(),
                  (QStringLiteral("Total vueltas:") + QString(18, QLatin1Char(' ')) + QString::number(5 * c.segment + 6))
                      .toStdString());
    }
}

// After a manual result the tally folds it: a seat carries the laps of its
// other lanes and counts those of the lane it is on once.
TEST(HeatFlowWindow, AManualResultLeavesEachSeatCarryingItsOtherLanesLaps)
{
    HeatRun r;
    r.link().stopTimers();
    const QString code = r.session.ArrayMangas.text(0, mangas::race::Codi);
    ASSERT_EQ(r.laneOf(0), 1);
    r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) VALUES "
                         "(%1, 1, 1, 0, 1, 9999999), (%1, 1, 1, 0, 2, 5000), (%1, 1, 1, 0, 3, 4900)").arg(code));
    r.tool("cambiocarril");
    ASSERT_EQ(r.laneOf(0), 2);
    r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) VALUES "
                         "(%1, 2, 1, 1, 1, 9999999), (%1, 2, 1, 1, 2, 5100)").arg(code));
    r.countedFromFile();
    {
        const auto open = test::whileModal<frmModMan>([&](frmModMan* m) {
            m->GModMan->item(1, 1)->setText(QStringLiteral("10"));
            r.t.dialogs->clear();
            r.t.dialogs->answer(mb::Yes);
            m->Command17->click();
        });
        r.tool("ModMan");
    }
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    ASSERT_EQ(r.laneOf(0), 2);
    EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(2)), 10);  // this segment
    EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 3);   // the first one
    EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::Carried), 3) << "carried laps";
    EXPECT_EQ(r.session.ArrayEntre.text(entre::race::bestRowOf(0), entre::race::TotalText),
              QStringLiteral("Total vueltas:") + QString(18, QLatin1Char(' ')) + "13");
}

namespace {

// A window brought in front as the operator's click brings it.
void bringToFront(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

frmGeneral* openClassification()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = dynamic_cast<frmGeneral*>(w); g && g->isVisible()) return g;
    return nullptr;
}

}  // namespace

// Every box and dialog a run window opens is that window's: the race
// screen's questions ("Repetir Carril", "Repetir Manga", "Salir carrera"),
// "Mod. Man.", the standings' lap correction and the classification
// window's export box. None is the workspace's, which would come in front
// of the window that asked once the box closes.
TEST(HeatFlowWindow, TheBoxesOfTheRunWindowsBelongToTheWindowThatAsked)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        HeatRun r(idioma);
        r.link().stopTimers();
        frmCarreraVPT* screen = r.screen();
        ASSERT_NO_FATAL_FAILURE(bringToFront(screen));
        // Each question is answered "No", and the window it belongs to is
        // taken while it is open.
        QList<QWidget*> owners;
        auto ask = [&](const std::function<void()>& operatorDoes) {
            r.t.dialogs->answer(mb::No);
            r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { owners << askingWindow(); });
            operatorDoes();
        };
        ask([&] { r.tool("repecarril"); });
        ask([&] { r.tool("repmanga"); });
        ask([&] { screen->mnuSalir->trigger(); });
        EXPECT_EQ(owners, (QList<QWidget*>{screen, screen, screen})) << r.shown().join('|').toStdString();
        EXPECT_EQ(QApplication::activeWindow(), screen);

        {
            const auto open = test::whileModal<frmModMan>([&](frmModMan* box) {
                EXPECT_EQ(box->parentWidget(), screen);
                box->Command18->click();  // "Cancelar"
            });
            r.tool("ModMan");
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));

        r.tool("carreragen");
        frmCarreraGen* standings = r.run->standings();
        ASSERT_TRUE(standings);
        ASSERT_NO_FATAL_FAILURE(bringToFront(standings));
        {
            const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
                EXPECT_EQ(box, r.corrections->masMenos());
                EXPECT_EQ(box->parentWidget(), standings);
                box->Command13->click();  // "Cancelar"
            });
            QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
            QApplication::sendEvent(standings, &minus);
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(standings));
    }
}

namespace {

// The button of the race screen's tool `name`, where the operator clicks.
QWidget* toolButton(frmCarreraVPT* screen, const char* name)
{
    QAction* a = screen->tool(QString::fromLatin1(name));
    for (QToolBar* bar : screen->findChildren<QToolBar*>())
        if (QWidget* b = a ? bar->widgetForAction(a) : nullptr) return b;
    return nullptr;
}

}  // namespace

// The 40-panel screen in front, with the focus, and the operator clicks a
// tool of the race screen: that one click opens the tool's box at once,
// over the race screen, which is then the window in front.
TEST(HeatFlowWindow, OneClickOnARaceScreenToolWithThe40PanelScreenInFront)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        HeatRun r(idioma);
        r.link().stopTimers();
        frmCarreraVPT* screen = r.screen();
        ASSERT_NO_FATAL_FAILURE(bringToFront(screen));
        r.tool("Inter");
        iface::frmInter32* panels = r.run->inter32();
        ASSERT_TRUE(panels && panels->isVisible());

        for (const char* name : {"ModMan", "mas", "menos"}) {
            ASSERT_NO_FATAL_FAILURE(bringToFront(panels));
            QWidget* button = toolButton(screen, name);
            ASSERT_TRUE(button && button->isVisible()) << name;
            const auto open = test::whileModal<QDialog>([&](QDialog* box) {
                EXPECT_EQ(box->parentWidget(), screen) << name;
                box->reject();  // "Cancelar"
            });
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(open.ran()) << name;
            EXPECT_TRUE(QTest::qWaitForWindowActive(screen)) << name;
        }
        for (const char* name : {"repecarril", "repmanga"}) {
            ASSERT_NO_FATAL_FAILURE(bringToFront(panels));
            QWidget* owner = nullptr;
            r.t.dialogs->answer(mb::No);
            r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { owner = askingWindow(); });
            QTest::mouseClick(toolButton(screen, name), Qt::LeftButton);
            EXPECT_EQ(owner, screen) << name << " " << r.shown().join('|').toStdString();
        }
    }
}

// The classification window's export box is that window's too. (Apart from
// the test above: the export writes a workbook, which the sanitizer build
// leaves out.)
TEST(HeatFlowWindow, TheClassificationsExportBoxBelongsToIt)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        HeatRun r(idioma);
        r.link().stopTimers();
        frmCarreraVPT* screen = r.screen();
        QList<QWidget*> owners;
        ASSERT_NO_FATAL_FAILURE(bringToFront(screen));
        // The heats' results as "Guardar valores" prepares them.
        r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
        r.tool("general");
        frmGeneral* classification = openClassification();
        ASSERT_TRUE(classification);
        ASSERT_NO_FATAL_FAILURE(bringToFront(classification));
        classification->openExport = [](const QString&, const ExportOpened& done) { done(false); };
        r.t.dialogs->clear();
        owners.clear();
        r.t.dialogs->answer(mb::OK);
        r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { owners << askingWindow(); });
        classification->Command5->click();
        ASSERT_EQ(r.shown().size(), 1);
        EXPECT_EQ(owners, QList<QWidget*>{classification});
        EXPECT_EQ(QApplication::activeWindow(), classification);
        classification->close();
    }
}

// "+" and "-" between segments and heats open no lap correction: it would
// land on the lane and segment the seats are on now (the segment after the
// lane change, the heat "Siguiente Manga" loaded) or after the heat's
// stored result (the coma's accept), not on the segment just run. From a
// segment's end until its lane change they still open it.
TEST(HeatFlowWindow, PlusAndMinusBetweenSegmentsAndHeatsOpenNoCorrection)
{
    HeatRun r;
    r.link().stopTimers();
    auto keys = [&](const char* when) {
        for (const QString& key : {QStringLiteral("+"), QStringLiteral("-")}) {
            const auto none = test::whileModal<QDialog>([](QDialog* box) { box->reject(); }, test::ModalOpens::May);
            QKeyEvent e(QEvent::KeyPress, key == QLatin1String("+") ? Qt::Key_Plus : Qt::Key_Minus, Qt::NoModifier, key);
            QApplication::sendEvent(r.screen(), &e);
            EXPECT_FALSE(none.ran()) << when << " " << key.toStdString();
        }
    };
    // A segment run and ended by the lap counter, then its automatic lane change.
    r.counterPhase(0xA1);
    r.counterPhase(0xA4);
    // Until the lane change the seats are on the segment's lanes: the
    // correction lands on the segment just ended.
    {
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
            EXPECT_EQ(box, r.corrections->masMenos()) << "at the segment's end";
            box->Command13->click();  // "Cancelar"
        });
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
        QApplication::sendEvent(r.screen(), &plus);
    }
    r.t.dialogs->answer(mb::OK);
    ASSERT_TRUE(runToTimeout(r.t, *r.screen()->Timer2));
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    keys("after the lane change");
    if (r.value(QStringLiteral("SELECT count(*) FROM EstadoCarrera WHERE Manga = 1")).toInt() == 0)
        r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
    r.tool("finmanga");
    auto* accept = r.screen()->PanComa()->findChild<QPushButton*>(QStringLiteral("Command9"));
    ASSERT_TRUE(accept);
    accept->click();
    keys("after the coma");
    r.tool("sigmanga");
    ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    keys("on the heat Siguiente Manga loaded");
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE Vuelta <= 0")).toInt(), 0);
}

// The lane change of a segment's end comes at its time, counted from the
// end, also when the operator comes back meanwhile from the 40-panel screen
// to the race screen (which takes up the workspace's lane-change time as it
// is activated): by clicking the race screen, or its tool "+" / "-",
// whose box he then cancels.
TEST(HeatFlowWindow, TheLaneChangeComesAtItsTimeWhenTheRaceScreenIsActivatedMeanwhile)
{
    for (const char* back : {"window", "mas", "menos"}) {
        SCOPED_TRACE(back);
        HeatRun r;
        r.link().stopTimers();
        ASSERT_NO_FATAL_FAILURE(bringToFront(r.screen()));
        r.tool("Inter");
        ASSERT_TRUE(r.run->inter32());
        ASSERT_NO_FATAL_FAILURE(bringToFront(r.run->inter32()));
        r.counterPhase(0xA1);
        r.counterPhase(0xA4);
        const ClockTimer& laneChange = *r.screen()->Timer2;
        ASSERT_TRUE(laneChange.isActive());
        const int due = laneChange.remainingTime();
        ASSERT_GT(due, 2);
        vk::test::runFor(r.t, due / 2);
        if (back == std::string("window")) {
            ASSERT_NO_FATAL_FAILURE(bringToFront(r.screen()));
        } else {
            const auto open = test::whileModal<frmMasMenos>([](frmMasMenos* box) { box->Command13->click(); });
            QTest::mouseClick(toolButton(r.screen(), back), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitForWindowActive(r.screen()));
        }
        vk::test::runFor(r.t, due - due / 2 - 1);
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 0) << "before its time";
        vk::test::runFor(r.t, 1);
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1) << "at its time";
    }
}

// The language switched on the workspace while the race screen is open:
// its tools, their tips, its messages and its lane headings follow; the
// heat's status stays as the lap counter set it.
TEST(HeatFlowWindow, TheLanguageSwitchedDuringARunReachesTheRaceScreensTools)
{
    HeatRun r;
    r.link().stopTimers();
    frmCarreraVPT* screen = r.screen();
    r.tool("cambiocarril");
    auto caption = [&](const char* tool) { return screen->tool(QString::fromLatin1(tool))->text(); };
    ASSERT_EQ(caption("repecarril"), "Repetir Carril");
    QTableWidget* g = screen->GEntre();
    const int lane1 = entre::race::laneColumn(1);
    struct Case {
        int comboIndex;
        const char *exit, *repeatLane, *next, *addTip, *prompt, *lane, *waiting;
    };
    const Case cases[] = {
        {0, "Options", "Repeat Lane", "Next Heat", "Add lap", "Enter lane to add lap.", "Lane 1", "Waiting race start"},
        {1, "Opciones", "Repetir Carril", "Siguiente Manga", "Sumar vuelta", "Entre el carril en el que sumar una vuelta.",
         "Carril 1", "Esperando principio de carrera"},
    };
    for (const Case& c : cases) {
        // No phase yet: the waiting status follows the language.
        r.w->tabGeneral->Combo1->setCurrentIndex(c.comboIndex);
        EXPECT_EQ(screen->lblPan()->text(), c.waiting);
        EXPECT_EQ(caption("exit"), c.exit);
        EXPECT_EQ(caption("repecarril"), c.repeatLane);
        EXPECT_EQ(caption("sigmanga"), c.next);
        EXPECT_EQ(screen->tool(QStringLiteral("mas"))->toolTip(), c.addTip);
        EXPECT_EQ(screen->model().mensaje(18), c.prompt);
        EXPECT_EQ(g->item(0, lane1)->text(), c.lane);
    }
    // A status the lap counter set stays until its next phase.
    r.counterPhase(0xA1);
    const QString status = screen->lblPan()->text();
    r.w->tabGeneral->Combo1->setCurrentIndex(0);
    EXPECT_EQ(screen->lblPan()->text(), status);
    EXPECT_EQ(caption("repecarril"), "Repeat Lane");

    // After a segment's end, back and forth: the status of that end, the
    // heat's caption, the name column's heading and the seats' total-laps
    // lines are those of the language switched to; the totals stay.
    r.w->tabGeneral->Combo1->setCurrentIndex(1);
    r.counterPhase(0xA4);
    ASSERT_EQ(screen->lblPan()->text(), "Final de carrera");
    const int total = entre::race::bestRowOf(0);
    r.screen()->model().tables.setEntre(total, entre::race::TotalText, RaceTables::totalLapsText("Total vueltas:", 7));
    QLabel* heat = screen->findChild<QLabel*>(QStringLiteral("lblManga"));
    ASSERT_TRUE(heat);
    struct Shown {
        int comboIndex;
        const char *status, *heat, *name, *totalLine;
    };
    const Shown shown[] = {
        {0, "End of race", " Heat 1", "Surname, Name (Number) \r\n Total race laps", "Total laps:"},
        {1, "Final de carrera", " Manga 1", "Apellidos, Nombre (Dorsal)\r\nTotal de vueltas", "Total vueltas:"},
    };
    for (const Shown& c : shown) {
        r.w->tabGeneral->Combo1->setCurrentIndex(c.comboIndex);
        EXPECT_EQ(screen->lblPan()->text(), c.status);
        EXPECT_TRUE(heat->text().endsWith(c.heat)) << heat->text().toStdString();
        EXPECT_EQ(g->item(0, entre::race::Name)->text(), c.name);
        EXPECT_EQ(r.session.ArrayEntre.text(total, entre::race::TotalText),
                  RaceTables::totalLapsText(QString::fromLatin1(c.totalLine), 7));
        EXPECT_EQ(g->item(RaceTables::gridRow(total), entre::race::TotalText)->text(),
                  RaceTables::totalLapsText(QString::fromLatin1(c.totalLine), 7));
    }
}


// Heat 1 of race "R" (4 lanes, list 1,2,3,4) is killed while its first
// segment runs, two laps a lane stored, and launched again: the heat goes
// on in the same run, and the counter sends that run's next laps with no
// countdown. A box the operator opens before they come is answered after:
// "Mod. Man." for lane 2 (5 laps) would erase laps that came after it was
// typed, and "Repetir Carril" would act on a segment that runs; both are
// refused, told in the operator's language that the counter went on with
// the heat (no start came), and every lap the counter sent stays.
TEST(HeatFlowWindow, AfterARelaunchTheRunThatGoesOnRefusesTheBoxesItOverruns)
{
    enum class Box { ManualResult, RepeatLane };
    struct Row {
        Box box;
        uint8_t idioma;
        QStringList shown;
    } rows[] = {
        {Box::ManualResult, Arvendo::Castellano,
         {"Seguro que quiere continuar?",
          "El cuenta vueltas ha seguido con la manga 1 (cambio de carril 1) mientras se esperaba la respuesta: no se ha "
          "hecho nada, y la manga sigue como la lleva el cuenta vueltas."}},
        {Box::ManualResult, Arvendo::English,
         {"Seguro que quiere continuar?",
          "The lap counter went on with heat 1 (lane change 1) while the answer was awaited: nothing was done, and the "
          "heat goes on as the lap counter runs it."}},
        {Box::RepeatLane, Arvendo::Castellano,
         {"Seguro que quiere eliminar los datos del carril?",
          "El cuenta vueltas ha seguido con la manga 1 (cambio de carril 1) mientras se esperaba la respuesta: no se ha "
          "hecho nada, y la manga sigue como la lleva el cuenta vueltas."}},
        {Box::RepeatLane, Arvendo::English,
         {"Are you sure you want to erase the lane data?",
          "The lap counter went on with heat 1 (lane change 1) while the answer was awaited: nothing was done, and the "
          "heat goes on as the lap counter runs it."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.box));
        SCOPED_TRACE(int(row.idioma));
        uint8_t counter = 1;
        const auto laps = [&counter](int from, int to, const std::vector<int>& lanes) {
            QByteArray bytes;
            for (int lap = from; lap <= to; ++lap)
                for (const int lane : lanes) bytes += teamLap(lane, lap, 4000 + 10 * lap + lane, counter);
            return bytes;
        };
        QTemporaryDir scratch;
        RaceRun::SavedRace saved = RaceRun::numberedRace(4, 2, QStringLiteral("1,2,3,4"));
        saved.copyFrom = scratch.filePath(QStringLiteral("killed.mdb"));
        {
            RaceRun first(saved.lanes, 2, saved.list, row.idioma);
            first.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' lap counter
            first.tab.btnGOC->click();
            ASSERT_NE(first.screen(), nullptr);
            first.readerOff();
            first.decode(teamPhase(0xA1, counter) + teamPhase(0xA2, counter) + teamPhase(0xA3, counter) +
                         laps(1, 2, {1, 2, 3, 4}));
            ASSERT_EQ(first.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta > 0")).toInt(), 8);
            test::copyAsKilled(first.path, saved.copyFrom);
        }
        RaceRun r(saved, row.idioma);
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);
        r.t.dialogs->clear();
        r.tab.btnGOC->click();
        ASSERT_NE(r.screen(), nullptr);
        r.readerOff();
        ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        ASSERT_EQ(vk::test::runNow(r.session).stage().interruptedRun(), 1) << "the heat goes on in run 1";
        // Laps 3 and 4 of lane 2, sent while the box waits for the answer.
        const QByteArray goesOn = laps(3, 4, {2});
        if (row.box == Box::ManualResult) {
            const auto typed = test::whileModal<frmModMan>([&](frmModMan* m) {
                r.decode(goesOn);
                m->GModMan->item(1, 1)->setText(QStringLiteral("5"));
                r.t.dialogs->answer(mb::Yes);  // "Seguro que quiere continuar?"
                r.t.dialogs->answer(mb::OK);
                m->Command17->click();  // "Aceptar"
            });
            r.tool("ModMan");
            ASSERT_TRUE(typed.ran());
        } else {
            r.t.dialogs->answer(mb::Yes);
            r.t.dialogs->answer(mb::OK);
            r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { r.decode(goesOn); });
            r.tool("repecarril");
        }
        EXPECT_EQ(r.shown(), row.shown);
        EXPECT_EQ(test::queryRows(r.path, QStringLiteral("SELECT Vuelta, Run FROM Historial WHERE Carril = 2 ORDER BY "
                                                        "Vuelta")),
                  (QStringList{"1|1", "2|1", "3|1", "4|1"}));
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta > 0")).toInt(), 10);
        EXPECT_EQ(r.screen()->heatPhase(), HeatPhase::Running);
    }
}


namespace {

// The counter's start on a full race file's disk; for each box it brings,
// whether the decoder's tick was under way as it opened (the link's Timer2
// is off only inside it). The disk has its room again on return.
QList<bool> startOnAFullDisk(RaceRun& r, uint8_t& counter)
{
    Database::failWritesTo(r.path, Database::diskFull());
    r.t.dialogs->setDefaultAnswer(mb::OK);
    QList<bool> inTick;
    std::function<void(const MessageBoxRequest&)> watch = [&](const MessageBoxRequest&) {
        inTick << !r.link().timerEnabled(link::LinkTimer::Timer2);
        r.t.dialogs->whileNextOpen(watch);
    };
    r.t.dialogs->whileNextOpen(watch);
    r.decode(teamPhase(0xA1, counter));
    r.t.dialogs->whileNextOpen(nullptr);
    Database::failWritesTo(r.path, std::nullopt);
    return inTick;
}

void expectToldAfterTheTick(RaceRun& r, const QList<bool>& inTick)
{
    ASSERT_FALSE(inTick.isEmpty()) << "the full disk is told";
    for (qsizetype i = 0; i < inTick.size(); ++i)
        EXPECT_FALSE(inTick[i]) << "inside the decoder's tick: " << r.shown().value(i).toStdString();
}

}  // namespace

// The lap counter's start makes the lane change the segment's end left
// pending, and the standings are counted again on the new lanes. When the
// race file's disk is full their write fails: that is told after the
// decoder's tick, never inside it, where a modal box would run the event
// loop over frames half handled.
TEST(HeatFlowWindow, AStartsLaneChangeThatCannotBeWrittenIsToldAfterTheDecodersTick)
{
    RaceRun r;
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' lap counter
    r.w->tabGeneral->Text2->setText(QStringLiteral("60"));  // the lane change waits for the next start
    r.tab.btnGOC->click();
    ASSERT_NE(r.screen(), nullptr);
    r.readerOff();
    uint8_t counter = 1;
    QByteArray laps;
    for (int lap = 1; lap <= 2; ++lap)
        for (int lane = 1; lane <= 4; ++lane) laps += teamLap(lane, lap, 4000 + 100 * lane + lap, counter);
    r.decode(teamPhase(0xA1, counter) + teamPhase(0xA2, counter) + teamPhase(0xA3, counter) + laps);
    r.decode(teamPhase(0xA4, counter));
    ASSERT_TRUE(vk::test::runNow(r.session).stage().laneChangePending());
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 0);
    ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

    const QList<bool> inTick = startOnAFullDisk(r, counter);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1) << "the start made the lane change";
    expectToldAfterTheTick(r, inTick);
}

// A team race's last heat: the start after its rotation's last segment ends
// the rotation, and the race's stints with it. When the race file's disk is
// full their write fails: that is told after the decoder's tick too.
TEST(HeatFlowWindow, TheStintsAStartClosesOnAFullDiskAreToldAfterTheDecodersTick)
{
    RaceRun r(4, 1, QStringLiteral("1,2,3,4"));
    {
        auto db = Database::open(r.path);
        ASSERT_TRUE(db.ok());
        for (const char* s :
             {"CREATE TABLE HistorialEquips (Conta INTEGER PRIMARY KEY AUTOINCREMENT, CodiEquip INTEGER, codipilots INTEGER, "
              "CodiPilotE INTEGER, horaentrada DATETIME, horasortida DATETIME)",
              "INSERT INTO HistorialEquips (CodiEquip, codipilots, horaentrada) VALUES (1, 101, '2026-06-13 10:00:00')"})
            ASSERT_TRUE((*db)->exec(QString::fromLatin1(s)).ok()) << s;
    }
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' lap counter
    r.w->tabGeneral->Text2->setText(QStringLiteral("60"));  // each lane change waits for the next start
    r.session.definition.kind = RaceKind::TimeTeams;
    r.tab.btnGOC->click();
    r.session.definition.kind = RaceKind::TimeTeams;
    ASSERT_NE(r.screen(), nullptr);
    r.readerOff();
    uint8_t counter = 1;
    for (int segment = 0; segment < 4; ++segment) {
        r.decode(teamPhase(0xA1, counter) + teamPhase(0xA2, counter) + teamPhase(0xA3, counter) +
                 teamLap(1, 1, 4000, counter));
        ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), segment);
        r.decode(teamPhase(0xA4, counter));
    }
    ASSERT_TRUE(vk::test::runNow(r.session).stage().laneChangePending());
    r.t.dialogs->clear();

    const QList<bool> inTick = startOnAFullDisk(r, counter);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), -1) << "the start ended the rotation";
    expectToldAfterTheTick(r, inTick);
    EXPECT_TRUE(r.value(QStringLiteral("SELECT horasortida FROM HistorialEquips WHERE Conta = 1")).isNull())
        << "the stint stays open";
}

}  // namespace heat_flow_window_test
