// A quick race of 3 lanes and 2 heats defined, stored and started through
// the quick race tab; the lap counter, played on a pseudo-terminal linked as
// the configured port with the simulator's frame builder, sends its heats.
// Every lap lands once in the quick race's own file, on the seat's numbered
// pilot, and no team summary work is done.
#include "frmGeneral.h"
#include "Database.h"
#include "LapCounterLink.h"
#include "Program.h"
#include "HeldLaps.h"
#include "RaceRunLife.h"
#include "SimCounter.h"
#include "RaceRunWindows.h"
#include "TabGeneral.h"
#include "TabQuickRace.h"
#include "VandrelPanels.h"
#include "WorkspaceFixture.h"
#include "frmCarreraVPT.h"
#include "TestRun.h"
#include "QtPrinters.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace quick_race_end_to_end_test {

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

struct QuickRun : test::Workspace {
    QuickRun() : test::Workspace(test::WholeProgram{}) {}
    RaceRunWindows* run = program->runWindows();
    RaceRunLife* life = program->runLife();
    HeldLaps* held = program->heldLaps();
    TabQuickRace& tab = *w->tabRapida;
    QStringList rows(const QString& sql) { return test::queryRows(t.path(QStringLiteral("data/Noche#.mdb")), sql); }
    int laps() { return rows(QStringLiteral("SELECT COUNT(*) FROM Historial")).value(0).toInt(); }
    // The lap counter: the simulator's model on a pty that COM1 names, the
    // lanes moved by the test.
    SimCounter device{3, 5000};
    bool plugDevice() { return device.pty.ok() && plugTestCounter(device.pty.slaveName()); }
    // A quick race defined in its tab, its heats generated and stored (the
    // boxes shown meanwhile cleared first).
    void store(const char* name, const char* lanes, const char* heats, const char* list)
    {
        w->showTab(frmConfig::TRapida);
        if (w->tool("cancelar")->isEnabled()) vk::test::fireTool(*w, "cancelar");
        vk::test::fireTool(*w, "nuevo");
        type(tab.txtNomCarreraR, QString::fromLatin1(name));
        type(tab.txtCarrilesR, QString::fromLatin1(lanes));
        type(tab.txtMangasR, QString::fromLatin1(heats));
        type(tab.txtCambioCarrilR, QString::fromLatin1(list));
        t.dialogs->clear();
        QTest::mouseClick(tab.Command16, Qt::LeftButton);
        QTest::mouseClick(tab.Command18, Qt::LeftButton);
    }
};

}  // namespace

TEST(QuickRaceEndToEnd, DefinedStoredStartedAndItsHeatsRecordedInItsOwnFile)
{
    link::sim::HeatOptions heat;
    heat.model = 3;
    heat.lanes = 3;
    heat.laps = 4;
    heat.lapMs = 4000;
    const QByteArray stream = link::sim::heatStream(link::sim::buildHeat(heat), {});

    QuickRun r;
    ASSERT_TRUE(r.plugDevice());

    // The operator defines the quick race, generates and stores its heats, and starts it.
    r.store("Noche", "3", "2", "1,2,3");
    ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Codi, Nom, Cognoms FROM PilotsCursa ORDER BY rowid")),
              (QStringList{"1|Piloto Nº|1", "2|Piloto Nº|2", "3|Piloto Nº|3", "4|Piloto Nº|4", "5|Piloto Nº|5",
                           "6|Piloto Nº|6"}));
    ASSERT_TRUE(r.tab.Command17->isEnabled());
    QTest::mouseClick(r.tab.Command17, Qt::LeftButton);

    frmCarreraVPT* screen = r.run->raceScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(vk::test::runNow(r.session).quick());
    EXPECT_FALSE(r.w->SSTab1->isTabEnabled(frmConfig::TCurses));
    EXPECT_EQ(r.state(), "333333");
    EXPECT_TRUE(r.w->Link().timerEnabled(link::LinkTimer::Timer2));

    // Counts the link's reads and decoder ticks: after the last lap a few
    // more run over what has come, and nothing may come twice.
    int reads = 0, decodes = 0;
    QObject::connect(r.w->Timer1, &ClockTimer::timeout, [&] { ++reads; });
    QObject::connect(r.w->Timer2, &ClockTimer::timeout, [&] { ++decodes; });
    const auto moreTicks = [&](int n) {
        const int readsFrom = reads, decodesFrom = decodes;
        return waitUntil([&] { return reads >= readsFrom + n && decodes >= decodesFrom + n; }, 30000);
    };

    // Heat 1: pilots 1 to 3 on lanes 1 to 3.
    ASSERT_TRUE(r.device.pty.write(stream));
    const int perHeat = heat.lanes * heat.laps;
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= perHeat && screen->Timer2->isActive(); }, 30000)) << r.laps();
    ASSERT_TRUE(moreTicks(3));
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Manga, Carril, CodiPilot, COUNT(*) FROM Historial GROUP BY Manga, Carril, CodiPilot")),
              (QStringList{"1|1|1|4", "1|2|2|4", "1|3|3|4"}));
    screen->Timer2->stop();

    // Heat 2, started again by the quick race's start as the race screen's
    // heat steps do: pilots 4 to 6.
    QPointer<frmCarreraVPT> first = screen;
    r.life->restartHeat(true, 2);
    // The first heat's screen goes: the new one keeps its run object.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first && r.run->raceScreen(); }, 30000));
    screen = r.run->raceScreen();
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    ASSERT_TRUE(r.life->heatRun());
    heat.firstCounter = 40;  // the device's frame counter runs on
    ASSERT_TRUE(r.device.pty.write(link::sim::heatStream(link::sim::buildHeat(heat), {})));
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= 2 * perHeat && screen->Timer2->isActive(); }, 30000)) << r.laps();
    ASSERT_TRUE(moreTicks(3));
    screen->Timer2->stop();
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Manga, Carril, CodiPilot, COUNT(*) FROM Historial WHERE Manga = 2 "
                                    "GROUP BY Manga, Carril, CodiPilot")),
              (QStringList{"2|1|4|4", "2|2|5|4", "2|3|6|4"}));

    // No team summary in a quick race, and nothing anywhere but its own file.
    EXPECT_EQ(r.rows(QStringLiteral("SELECT COUNT(*) FROM Resum")), QStringList{"0"});
    EXPECT_EQ(r.w->Link().faultCount(), 0u);
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

    // "Salir carrera" closes the race screen and gives the races tab and the
    // quick race's toolbar back.
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    screen->mnuSalir->trigger();
    EXPECT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.run->raceScreen(), nullptr);
    EXPECT_TRUE(r.w->SSTab1->isTabEnabled(frmConfig::TCurses));
    EXPECT_EQ(r.state(), "332323");
    EXPECT_FALSE(r.w->Link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_TRUE(r.session.definition.quickRace);

    // "Imp. General" opens the classification on the quick race's file,
    // named after the quick race whatever race the races tab holds.
    r.session.definition.name = QStringLiteral("VELOCIDAD");
    r.rows(QStringLiteral("INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada) VALUES (1, 4, 0, 1)"));
    QTest::mouseClick(r.tab.Command19, Qt::LeftButton);
    QObject* general = r.t.app.windows().find(QStringLiteral("frmGeneral"));
    ASSERT_TRUE(general);
    EXPECT_TRUE(r.t.app.windows().isVisible(general));
    EXPECT_TRUE(r.shown().size() == 1) << r.shown().join('|').toStdString();
    auto* classification = qobject_cast<frmGeneral*>(general);
    ASSERT_TRUE(classification);
    EXPECT_TRUE(classification->caption->text().endsWith(r.tab.txtNomCarreraR->text())) << classification->caption->text().toStdString();
    EXPECT_FALSE(classification->documentTitle().contains(QStringLiteral("VELOCIDAD")));
}

// While a quick race runs, choosing another quick race in its list changes
// nothing under it: the choice is refused with a box naming the running
// race, and the running heat's laps of every lane go to its own pilots.
// The quick race's file cannot be written (its folder read-only) when it is
// started: the start is refused in one box that names the file, and nothing
// runs; once the folder can be written, the start goes on.
TEST(QuickRaceEndToEnd, AStartOnAFileThatCannotBeWrittenIsRefusedUntilItCan)
{
    test::AsAnotherUser user;
    QuickRun r;
    r.store("Noche", "3", "2", "1,2,3");
    ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    const QString data = r.t.path(QStringLiteral("data"));
    ASSERT_TRUE(test::setFolderWritable(data, false));
    {
        // The program's connection, opened before, refuses writes as one
        // opened on the read-only file does (an open file keeps its access).
        auto db = Database::shared(r.t.path(QStringLiteral("data/Noche#.mdb")));
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(QStringLiteral("PRAGMA query_only = 1")).ok());
    }
    r.t.dialogs->answer(mb::OK);
    QTest::mouseClick(r.tab.Command17, Qt::LeftButton);
    EXPECT_FALSE(r.run->raceScreen());
    ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
    EXPECT_TRUE(r.shown().front().startsWith(QStringLiteral("No se puede escribir en el archivo '") +
                                             QDir::toNativeSeparators(r.t.path(QStringLiteral("data/Noche#.mdb")))))
        << r.shown().front().toStdString();
    EXPECT_FALSE(r.session.runActive());
    EXPECT_FALSE(r.w->Link().timerEnabled(link::LinkTimer::Timer2));

    ASSERT_TRUE(test::setFolderWritable(data, true));
    r.t.dialogs->clear();
    QTest::mouseClick(r.tab.Command17, Qt::LeftButton);
    EXPECT_TRUE(r.run->raceScreen());
    EXPECT_TRUE(r.session.runActive());
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

TEST(QuickRaceEndToEnd, AnotherQuickRaceChosenDuringARunChangesNothingUnderIt)
{
    QuickRun r;
    ASSERT_TRUE(r.plugDevice());
    auto choose = [&](const QString& stored) {
        ASSERT_TRUE(r.tab.DBList1->selectText(stored));
        QListWidgetItem* item = r.tab.DBList1->currentItem();
        QTest::mouseClick(r.tab.DBList1->viewport(), Qt::LeftButton, {}, r.tab.DBList1->visualItemRect(item).center());
    };
    r.store("Dia", "2", "1", "1,2");
    r.store("Noche", "3", "1", "1,2,3");
    choose(QStringLiteral("Noche#"));
    r.t.dialogs->clear();
    QTest::mouseClick(r.tab.Command17, Qt::LeftButton);
    ASSERT_TRUE(r.run->raceScreen());
    ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

    r.t.dialogs->answer(mb::OK);
    choose(QStringLiteral("Dia#"));
    EXPECT_EQ(r.shown(), QStringList{"La carrera 'Noche#' está en curso: ciérrela antes de abrir o cambiar otra."});
    EXPECT_EQ(r.tab.DBList1->text(), QStringLiteral("Noche#")) << "the list shows the race that runs";
    link::sim::HeatOptions heat;
    heat.model = 3;
    heat.lanes = 3;
    heat.laps = 2;
    heat.pause = false;
    ASSERT_TRUE(r.device.pty.write(link::sim::heatStream(link::sim::buildHeat(heat), {})));
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= 6 && r.run->raceScreen()->Timer2->isActive(); }, 60000)) << r.laps();
    EXPECT_EQ(r.rows(QStringLiteral("SELECT Carril, CodiPilot, COUNT(*) FROM Historial GROUP BY Carril, CodiPilot")),
              (QStringList{"1|1|2", "2|2|2", "3|3|2"}));
}

// A quick race left after the end of its heat's second lane segment and
// started again: asked, the operator says the pilots went on to their third
// lanes, and the next laps go to the pilots who drive them.
TEST(QuickRaceEndToEnd, AHeatLeftBetweenTwoSegmentsGoesOnWhereThePilotsAre)
{
    QuickRun r;
    ASSERT_TRUE(r.plugDevice());
    r.store("Noche", "3", "1", "1,2,3");
    r.t.dialogs->clear();
    QTest::mouseClick(r.tab.Command17, Qt::LeftButton);
    ASSERT_TRUE(r.run->raceScreen());

    auto segment = [&] {
        const int before = r.laps();
        return r.device.sendSegment(2) &&
               waitUntil([&] { return r.laps() >= before + 6 && r.run->raceScreen()->Timer2->isActive(); }, 60000);
    };
    ASSERT_TRUE(segment());
    frmCarreraVPT* screen = r.run->raceScreen();
    // The automatic lane change, when its time after the segment's end is up.
    ASSERT_TRUE(vk::test::runToTimeout(r.t, *screen->Timer2));
    ASSERT_TRUE(segment());
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    r.run->raceScreen()->mnuSalir->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(r.run->raceScreen(), nullptr);

    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    QTest::mouseClick(r.tab.Command17, Qt::LeftButton);
    ASSERT_TRUE(r.run->raceScreen());
    ASSERT_EQ(r.shown().size(), 1);
    EXPECT_TRUE(r.shown().front().startsWith("La manga 1 se dejó al terminar su cambio de carril 2")) << r.shown().front().toStdString();
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 2);
    ASSERT_TRUE(segment());
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*) FROM Historial "
                                    "GROUP BY CambioCarril, Carril, CodiPilot ORDER BY CambioCarril, Carril")),
              (QStringList{"0|1|1|2", "0|2|2|2", "0|3|3|2", "1|1|3|2", "1|2|1|2", "1|3|2|2", "2|1|2|2", "2|2|3|2",
                           "2|3|1|2"}));
}

// A quick race's file holds the columns its heats use from its making, as a
// race's does once its values are saved; "Repetir Manga" before the first
// coma then erases the heat's laps and starts it again, with no box but its
// question. A file made without the heat column gets it at the repeat.
TEST(QuickRaceEndToEnd, RepetirMangaBeforeTheFirstComaStartsTheHeatAgain)
{
    for (const bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile);
        QuickRun r;
        ASSERT_TRUE(r.plugDevice());
        r.store("Noche", "3", "1", "1,2,3");
        const QString file = r.t.path(QStringLiteral("data/Noche#.mdb"));
        EXPECT_EQ(r.rows(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('General') WHERE name = 'Pasada'")),
                  QStringList{"1"});
        if (olderFile) {
            auto db = Database::open(file);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE((*db)->exec(QStringLiteral("ALTER TABLE General DROP COLUMN Pasada")).ok());
        }
        r.t.dialogs->clear();
        QTest::mouseClick(r.tab.Command17, Qt::LeftButton);
        QPointer<frmCarreraVPT> first = r.run->raceScreen();
        ASSERT_TRUE(first);

        // Laps of the heat already in its file (the screen waits for the
        // next start).
        {
            auto db = Database::open(file);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Manga, "
                                                   "CambioCarril) VALUES (1, 1, 1, 9999999, 1, 0), (1, 2, 1, 4000, 1, 0)"))
                            .ok());
        }
        ASSERT_EQ(r.laps(), 2);
        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::Yes);
        QEventLoop loop;
        QTimer::singleShot(0, first.data(), [&] {
            vk::test::fireTool(*first, QStringLiteral("repmanga"));
            loop.quit();
        });
        loop.exec();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull() && r.run->raceScreen(); }, 30000));
        EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere eliminar todos los datos de esta manga?"});
        EXPECT_EQ(r.laps(), 0);
        EXPECT_EQ(r.rows(QStringLiteral("SELECT COUNT(*) FROM EstadoCarrera WHERE Manga = 1 AND Estado <> 'Empezada'")),
                  QStringList{"0"});
        EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
        EXPECT_TRUE(r.run->raceScreen()->isVisible());
        EXPECT_EQ(r.rows(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('General') WHERE name = 'Pasada'")),
                  QStringList{"1"});
    }
}

}  // namespace quick_race_end_to_end_test
