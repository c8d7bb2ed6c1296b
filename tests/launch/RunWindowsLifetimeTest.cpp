// The run windows' lifetime as the operator strains it: a heat repeated and
// the race left, again and again, with the timers of the screens and of the
// link running in between. Nothing may outlive what it points at (this
// suite also runs under AddressSanitizer).
#include "PtyKit.h"
#include "RunFixture.h"
#include "frmInter32.h"
#include "frmCrono.h"
#include "frmInterface.h"
#include "TimedHeat.h"
#include "TimedHeatRun.h"
#include "TestRun.h"

#include <QFile>

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace run_windows_lifetime_test {

using namespace vk;
using vk::test::RaceRun;

namespace {

// A box is modal: while it is open, its own event loop runs the timers and
// the deferred deletions, as the message box does for the operator.
void answerAfterAWhile(RaceRun& r, int answer, int ms)
{
    r.t.dialogs->whileNextOpen([ms](const MessageBoxRequest&) { vk::test::passRealTime(ms); });
    r.t.dialogs->answer(answer);
}

}  // namespace

TEST(RunWindowsLifetime, RepeatingTheThirdHeatThenLeavingTheRaceAgainAndAgain)
{
    QStringList list;
    for (int l = 1; l <= 10; ++l) list << QString::number(l);
    RaceRun r(10, 4, list.join(QLatin1Char(',')));
    r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    r.sql(QStringLiteral("UPDATE Config SET mangaactual = 3"));
    // A quiet lap counter on the port.
    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_TRUE(r.plugLapCounter(pty.slaveName()));
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        r.t.dialogs->clear();
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
        ASSERT_TRUE(r.run->inter32());
        vk::test::passRealTime(round % 3 * 10);

        // "Repetir Manga", Sí: the heat starts again on a new screen.
        answerAfterAWhile(r, mb::Yes, 5 + round % 5 * 10);
        const QPointer<frmCarreraVPT> old = r.screen();
        r.tool("repmanga");
        vk::test::passRealTime(round % 2 * 10);
        ASSERT_TRUE(r.waitForRestart(old));
        EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
        // The old screens are gone; the new 40-panel screen takes the laps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(r.run->inter32());
        EXPECT_EQ(r.run->loadedInter32(), r.run->inter32());

        // Opciones > "Salir carrera", Sí: every run window goes.
        answerAfterAWhile(r, mb::Yes, 5 + round % 3 * 20);
        r.screen()->mnuSalir->trigger();
        vk::test::passRealTime(round % 4 * 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(r.screen());
        EXPECT_FALSE(r.run->inter32() && r.run->inter32()->isVisible());
        EXPECT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
    }
}

// A run's windows close together or not at all, with the lap-counter model
// "Korvat INTERFACE". The question to close them all is asked once, before
// anything closes; a "No", a race screen running its heat or an 8-lane
// screen whose clock runs keeps every window of the run; a "Sí" closes them
// all. A race of more than 8 lanes never makes the 8-lane screen, so no
// hidden screen asks anything.
TEST(RunWindowsLifetime, ARunsWindowsCloseTogetherOrNotAtAll)
{
    enum class Close { SalirCarrera, RaceCloseBox, EightLaneCloseBox };
    struct Row {
        const char* what;
        int lanes;
        uint8_t idioma;
        bool heatRuns;   // the counter has started a segment
        bool clockRuns;  // go! pressed on the 8-lane screen
        Close close;
        std::vector<int> answers;
        QStringList asked;
        bool closes;
    };
    const QString salir = QStringLiteral("Seguro que quiere cerrar la carrera?");
    const QString todas = QStringLiteral("Se cerrarán todas las pantallas de carrera, quiere continuar?");
    const QString all = QStringLiteral("They will close all the race screens, Do you want continue?");
    const Row rows[] = {
        {"Salir carrera, Si, No", 4, Arvendo::Castellano, true, false, Close::SalirCarrera, {mb::Yes, mb::No}, {salir, todas}, false},
        {"Salir carrera, Yes, No", 4, Arvendo::English, true, false, Close::SalirCarrera, {mb::Yes, mb::No}, {salir, all}, false},
        {"Salir carrera, Si, Si", 4, Arvendo::Castellano, true, false, Close::SalirCarrera, {mb::Yes, mb::Yes}, {salir, todas}, true},
        {"race close box between heats, No", 4, Arvendo::English, false, false, Close::RaceCloseBox, {mb::No}, {all}, false},
        {"race close box between heats, Yes", 4, Arvendo::Castellano, false, false, Close::RaceCloseBox, {mb::Yes}, {todas}, true},
        {"8-lane close box during a heat", 4, Arvendo::Castellano, true, false, Close::EightLaneCloseBox, {}, {}, false},
        {"8-lane close box between heats, No", 4, Arvendo::English, false, false, Close::EightLaneCloseBox, {mb::No}, {all}, false},
        {"8-lane close box between heats, Si", 4, Arvendo::Castellano, false, false, Close::EightLaneCloseBox, {mb::Yes}, {todas}, true},
        {"8-lane clock running, Salir carrera", 4, Arvendo::Castellano, true, true, Close::SalirCarrera, {mb::Yes}, {salir}, false},
        {"10 lanes, Salir carrera", 10, Arvendo::Castellano, true, false, Close::SalirCarrera, {mb::Yes}, {salir}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QStringList list;
        for (int l = 1; l <= row.lanes; ++l) list << QString::number(l);
        RaceRun r(row.lanes, 2, list.join(QLatin1Char(',')), row.idioma);
        link::test::Pty pty;
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(r.plugLapCounter(pty.slaveName()));
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
        r.tab.btnGOC->click();
        const QPointer<frmCarreraVPT> race = r.screen();
        ASSERT_TRUE(race);
        const QPointer<iface::frmInter32> inter32 = r.run->inter32();
        QPointer<iface::frmInterface> eight = r.run->interfaceScreens().loaded(0);
        if (row.heatRuns) {
            // The start as a four-port unit sends it: its lamps reach the
            // 8-lane screen of a race of at most 8 lanes only.
            link::PhaseEvent e;
            e.phase = link::Phase::Fase1;
            e.model = 4;
            (void)r.life->heatRun()->onPhase(e);
        }
        eight = r.run->interfaceScreens().loaded(0);
        ASSERT_EQ(!eight.isNull(), row.lanes <= 8);
        if (eight) {
            ASSERT_TRUE(eight->isVisible());
        }
        if (row.clockRuns) {
            eight->CmdGo->click();
            ASSERT_TRUE(eight->clockRunning());
        }
        r.t.dialogs->clear();
        for (int a : row.answers) r.t.dialogs->answer(a);
        switch (row.close) {
        case Close::SalirCarrera: race->mnuSalir->trigger(); break;
        case Close::RaceCloseBox: race->close(); break;
        case Close::EightLaneCloseBox: eight->close(); break;
        }
        EXPECT_EQ(r.shown(), row.asked);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (row.closes) {
            EXPECT_TRUE(race.isNull());
            EXPECT_TRUE(eight.isNull());
            EXPECT_TRUE(inter32.isNull());
            EXPECT_EQ(r.shown().size(), row.asked.size()) << "the teardown asks nothing";
            EXPECT_FALSE(r.session.activeRun());
            continue;
        }
        // Every window of the run stays, as it was.
        ASSERT_FALSE(race.isNull());
        EXPECT_TRUE(race->isVisible());
        EXPECT_FALSE(race->unloading());
        if (row.lanes <= 8) {
            ASSERT_FALSE(eight.isNull());
            EXPECT_TRUE(eight->isVisible());
        }
        EXPECT_TRUE(r.session.activeRun());
        EXPECT_FALSE(r.run->runClosing().forGood());
        // During the heat the race screen's close box still does nothing.
        if (row.heatRuns) {
            EXPECT_FALSE(race->close());
            EXPECT_TRUE(race->isVisible());
        }
        if (row.clockRuns) eight->CmdGo->click();
        // The run is left all the same, every window with it.
        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::Yes);
        if (eight) r.t.dialogs->answer(mb::Yes);
        race->mnuSalir->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(race.isNull());
        EXPECT_TRUE(eight.isNull());
        EXPECT_EQ(r.shown(), (QStringList{salir, row.idioma == Arvendo::English ? all : todas}));
    }
}

// The timed heat's windows close together or not at all, as a race's do:
// with the lap-counter model "Korvat INTERFACE" its laps feed an 8-lane
// screen, and closing the timed heat asks that screen's question once; a
// "No" keeps both windows and the run, a "Sí" closes both and ends the run.
// A pilot's run under way keeps them all, asking nothing.
TEST(RunWindowsLifetime, TheTimedHeatsWindowsCloseTogetherOrNotAtAll)
{
    struct Row {
        const char* what;
        uint8_t idioma;
        bool pilotRuns;
        std::vector<int> answers;
        QString asked;
        bool closes;
    };
    const QString todas = QStringLiteral("Se cerrarán todas las pantallas de carrera, quiere continuar?");
    const QString all = QStringLiteral("They will close all the race screens, Do you want continue?");
    const Row rows[] = {
        {"No", Arvendo::Castellano, false, {mb::No}, todas, false},
        {"No, in English", Arvendo::English, false, {mb::No}, all, false},
        {"Si", Arvendo::Castellano, false, {mb::Yes}, todas, true},
        {"Yes", Arvendo::English, false, {mb::Yes}, all, true},
        {"a pilot's run under way", Arvendo::Castellano, true, {}, QString(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RaceRun r(RaceRun::numberedRace(4, 2, QStringLiteral("1,2,3,4")), row.idioma);
        r.seedTimedList({"Ana", "Luis", "Pau"}, 2);
        r.sql(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'NO' WHERE Manga = 0"));
        r.tab.cmdCursaTot->click();  // opened again with its timed heat
        ASSERT_TRUE(r.tab.chkCrono->isChecked());
        link::test::Pty pty;
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(r.plugLapCounter(pty.slaveName()));
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
        r.t.dialogs->clear();
        r.tab.btnGOC->click();
        const QPointer<frmCrono> crono = r.run->cronoScreen();
        ASSERT_TRUE(crono);
        crono->Timer2->setInterval(3600000);  // the next pilot comes when the test says
        // A lap on the timed lane from a four-port unit's port 0: it shows on
        // that port's 8-lane screen.
        link::LapEvent lap;
        lap.lane = 1;
        lap.model = 4;
        ASSERT_TRUE(crono->runObject().onLap(lap).ok());
        const QPointer<iface::frmInterface> eight = r.run->interfaceScreens().loaded(0);
        ASSERT_TRUE(eight);
        ASSERT_TRUE(eight->isVisible());
        crono->laps().setPilotRunning(row.pilotRuns);

        r.t.dialogs->clear();
        for (int a : row.answers) r.t.dialogs->answer(a);
        crono->close();
        EXPECT_EQ(r.shown(), row.asked.isEmpty() ? QStringList() : QStringList{row.asked});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (row.closes) {
            EXPECT_TRUE(crono.isNull());
            EXPECT_TRUE(eight.isNull());
            EXPECT_FALSE(r.session.activeRun());
            EXPECT_TRUE(r.tab.btnGOC->isEnabled());
            continue;
        }
        ASSERT_FALSE(crono.isNull());
        EXPECT_TRUE(crono->isVisible());
        ASSERT_FALSE(eight.isNull());
        EXPECT_TRUE(eight->isVisible());
        EXPECT_TRUE(r.session.activeRun());
        // Closed again once the pilot's run is over, every window goes.
        crono->laps().setPilotRunning(false);
        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::Yes);
        crono->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(crono.isNull());
        EXPECT_TRUE(eight.isNull());
        EXPECT_FALSE(r.session.activeRun());
    }
}

// A heat chosen by hand, other than the file's current heat, is the one that
// runs again after "Repetir Manga", not the file's current heat.
TEST(RunWindowsLifetime, ARepeatedHeatChosenByHandRunsAgain)
{
    RaceRun r(4, 3, QStringLiteral("1,2,3,4"));
    r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Manga, Carril, Vuelta) VALUES (1, 1, 1, 7)"));
    r.t.dialogs->setDefaultAnswer(mb::No);  // a missing port's question
    r.tab.txtMangaAct->setText(QStringLiteral("3"));
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    const QPointer<frmCarreraVPT> old = r.screen();
    r.tool("repmanga");
    ASSERT_TRUE(r.waitForRestart(old));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
    EXPECT_TRUE(r.tab.txtMangaAct->text().isEmpty());
    // Heat 1's laps are untouched.
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 1")).toInt(), 1);
}

}  // namespace run_windows_lifetime_test
