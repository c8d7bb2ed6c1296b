// The race panel's start: the checks, the two routes, the heat chosen, the
// panel locks and the interface screens, through the workspace's button.
#include "FrameBuilder.h"
#include "RaceLaunch.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "TeamSummary.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "TestRun.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QEventLoop>
#include <QTimer>
#include <QTabWidget>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace race_launch_test {

using namespace vk;
using vk::test::RaceRun;

TEST(RaceLaunchRules, TheStoredHeatIsSteppedBackToFitTheSinglePassPlan)
{
    struct Case {
        int stored, seats, rows;
        bool single;
        int expected;
    } cases[] = {
        {5, 9, 27, true, 3},   // 45 > 27, 36 > 27, 27 fits
        {0, 9, 27, true, 1},   // no heat stored: the first
        {7, 9, 27, false, 7},  // several passes run beyond the plan
        {4, 0, 27, true, 4},   // seats unknown: no stepping, the loop ends
        {3, 4, 0, true, 1},    // an empty plan: down to 0, then 1
        {32767, 255, 10, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitStoredHeat(c.stored, c.seats, c.rows, c.single), c.expected)
            << c.stored << " " << c.seats << " " << c.rows;
    EXPECT_EQ(totalHeats(4, true, 3), 12);
    EXPECT_EQ(totalHeats(4, false, 3), 4);
}

TEST(RaceLaunchRules, InterfaceScreenByLanesAndModel)
{
    using S = InterfaceScreen;
    EXPECT_EQ(raceInterfaceScreen(12, CounterModel::fromIndex(0)), S::Inter32);
    EXPECT_EQ(timedHeatInterfaceScreen(12, CounterModel::fromIndex(0)), S::None);
    EXPECT_EQ(raceInterfaceScreen(12, CounterModel::fromIndex(2)), S::Inter32);
    EXPECT_EQ(timedHeatInterfaceScreen(12, CounterModel::fromIndex(2)), S::Inter32);
    EXPECT_EQ(raceInterfaceScreen(6, CounterModel::fromIndex(2)), S::Interface8);
    EXPECT_EQ(timedHeatInterfaceScreen(6, CounterModel::fromIndex(2)), S::Interface8);
    EXPECT_EQ(raceInterfaceScreen(8, CounterModel::fromIndex(1)), S::None);
}

TEST(RaceLaunch, StartsTheCurrentHeatOnTheRaceScreenAndLocksThePanel)
{
    RaceRun r;
    r.tab.btnGOC->click();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.screen());
    EXPECT_TRUE(r.screen()->isVisible());
    EXPECT_EQ(r.screen()->lblManga()->text(), "Open Manga 1");
    EXPECT_EQ(r.link().runningKind(), link::RunKind::RaceHeat);
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(vk::test::runNow(r.session).NumCarriles(), 4);
    EXPECT_FALSE(vk::test::runNow(r.session).quick());
    EXPECT_EQ(vk::test::runNow(r.session).PosicionesGrupo(), 0);
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer1));
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_EQ(r.link().PunteroEscritura(), -1);
    for (QWidget* c : {static_cast<QWidget*>(r.tab.Command11), static_cast<QWidget*>(r.tab.frmMangas),
                       static_cast<QWidget*>(r.tab.btnGOC), static_cast<QWidget*>(r.tab.TDBCursaP),
                       static_cast<QWidget*>(r.tab.TDBCursaM)})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(r.w->SSTab1->isTabEnabled(frmConfig::TRapida));
    EXPECT_TRUE(r.tab.txtMangaAct->text().isEmpty());
    EXPECT_EQ(r.value(QStringLiteral("SELECT totalmangas FROM Config")).toInt(), 2);
    EXPECT_EQ(r.value(QStringLiteral("SELECT CambioCarrilActual FROM Config")).toInt(), -1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Resum WHERE EnManiga")).toInt(), 4);
    // 4 lanes with a model other than the interface: no interface screen shown.
    EXPECT_FALSE(r.run->inter32() && r.run->inter32()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Between heats the screen closes freely and hands the panel back.
    EXPECT_TRUE(r.screen()->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.screen(), nullptr);
    EXPECT_TRUE(r.tab.btnGOC->isEnabled());
    EXPECT_TRUE(r.tab.TDBCursaM->isEnabled());
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_TRUE(r.w->SSTab1->isTabEnabled(frmConfig::TCurses));
    EXPECT_FALSE(r.w->SSTab1->isTabEnabled(frmConfig::TRapida));
    EXPECT_TRUE(r.run->runClosing().forGood());
    EXPECT_EQ(r.run->inter32(), nullptr);  // unloaded with the race screen
}

TEST(RaceLaunch, AScreenLeftFromAnEarlierRunClosesWithoutStoppingTheNewRun)
{
    RaceRun r;
    r.tab.btnGOC->click();
    QPointer<frmCarreraVPT> first = r.screen();
    ASSERT_TRUE(first);
    r.w->btnGOC_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(r.screen());
    EXPECT_TRUE(r.screen()->isVisible());
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer1));
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_EQ(r.link().run(link::RunKind::RaceHeat), r.life->heatRun());
    r.link().stopTimers();
}

TEST(RaceLaunch, RefusalsStartNothing)
{
    // No heat mode: message 7.
    {
        RaceRun r;
        r.tab.optMangaC[0]->setAutoExclusive(false);
        r.tab.optMangaC[0]->setChecked(false);
        r.t.dialogs->answer(mb::OK);
        r.tab.btnGOC->click();
        EXPECT_EQ(r.shown(), QStringList{r.w->mensaje(7)});
        EXPECT_EQ(r.screen(), nullptr);
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
        EXPECT_TRUE(r.tab.btnGOC->isEnabled());
    }
    // An unsaved plan answered No: message 8, nothing but the answer.
    {
        RaceRun r;
        r.tab.cmdSaveMangas->setEnabled(true);
        r.t.dialogs->answer(mb::No);
        r.tab.btnGOC->click();
        EXPECT_EQ(r.shown(), QStringList{r.w->mensaje(8)});
        // Yes and No, the information icon, No the default, no title of its own.
        ASSERT_EQ(r.t.dialogs->shown().size(), 1);
        const MessageBoxRequest& asked = r.t.dialogs->shown().at(0);
        EXPECT_EQ(asked.buttons(), mb::YesNo);
        EXPECT_EQ(asked.icon(), mb::Information);
        EXPECT_TRUE(asked.secondIsDefault());
        EXPECT_TRUE(asked.title.isEmpty());
        EXPECT_EQ(r.t.app.Respuesta, mb::No);
        EXPECT_EQ(r.screen(), nullptr);
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));
    }
    // Groupings that do not divide the lanes: refused before the link starts,
    // so no timer runs without a run screen; the refusal in the operator's
    // language.
    for (const auto& [idioma, refusal] :
         {std::pair{Arvendo::Castellano, "No se pueden crear ese numero de agrupaciones con este nº de carriles"},
          std::pair{Arvendo::English, "That number of groups can't be made with this number of lanes."}}) {
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        r.tab.chkAgrup->setChecked(true);
        r.t.dialogs->clear();
        r.tab.txtAgrup->setText(QStringLiteral("3"));
        r.t.dialogs->answer(mb::OK);
        r.tab.btnGOC->click();
        EXPECT_EQ(r.shown().last(), QString::fromUtf8(refusal));
        EXPECT_EQ(r.screen(), nullptr);
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// A race file made before codes had to be 1 or more may hold a pilot coded
// 0, whom the heat plan takes for an empty seat: his laps would be neither
// shown nor stored. GO!! names him and asks first, in the running language,
// No by default: No starts nothing, Yes starts the race as before.
TEST(RaceLaunch, APilotCodedZeroIsNamedAndAskedAboutBeforeTheStart)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        for (int answer : {mb::No, mb::Yes}) {
            RaceRun::SavedRace race = RaceRun::numberedRace(4, 1, QStringLiteral("1,2,3,4"));
            race.plan = {{0, 2, 3, 4}};
            race.pilots = {0, 2, 3, 4};
            RaceRun r(race, idioma);
            r.t.dialogs->answer(answer);
            r.tab.btnGOC->click();
            ASSERT_EQ(r.t.dialogs->shown().size(), 1) << r.shown().join('|').toStdString();
            const MessageBoxRequest& asked = r.t.dialogs->shown().at(0);
            EXPECT_EQ(asked.text, idioma == Arvendo::English
                                      ? QStringLiteral("Drivers of the race with code 0: Pilot0 S0.\r\nIn the heats code "
                                                       "0 is an empty seat: their laps will be neither shown nor stored. "
                                                       "Give them another code before starting.\r\nDo you want to start "
                                                       "all the same?")
                                      : QStringLiteral("Pilotos de la carrera con el código 0: Pilot0 S0.\r\nEn las mangas "
                                                       "el código 0 es un lugar vacío: sus vueltas no se mostrarán ni se "
                                                       "grabarán. Deles otro código antes de empezar.\r\n¿Quiere empezar "
                                                       "igualmente?"));
            EXPECT_EQ(asked.title, idioma == Arvendo::English ? "Attention" : "Atención");
            EXPECT_EQ(asked.buttons(), mb::YesNo);
            EXPECT_EQ(asked.icon(), mb::Exclamation);
            EXPECT_TRUE(asked.secondIsDefault());
            EXPECT_EQ(r.screen() != nullptr, answer == mb::Yes);
            EXPECT_EQ(r.link().timerEnabled(link::LinkTimer::Timer1), answer == mb::Yes);
            EXPECT_EQ(r.tab.btnGOC->isEnabled(), answer == mb::No);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            if (r.screen()) r.leave();
        }
    }
}

TEST(RaceLaunch, TimedHeatRouteAndItsEmptyList)
{
    RaceRun r;
    r.tab.chkCrono->setChecked(true);
    r.t.dialogs->clear();
    r.sql(QStringLiteral("UPDATE EstadoCarrera SET Estado = 'Pendiente' WHERE Manga = 0"));
    (void)r.session.Estado->Refresh();
    r.t.dialogs->answer(mb::OK);
    r.tab.btnGOC->click();
    // The timed-heat list is empty: message 9, no link, no screen.
    EXPECT_EQ(r.shown(), QStringList{r.w->mensaje(9)});
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
    EXPECT_EQ(r.screen(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RaceLaunch, ARaceWithoutHeatStatesRunsItsRaceEvenWithTheTimedHeatChecked)
{
    RaceRun r;
    r.tab.chkCrono->setChecked(true);
    r.sql(QStringLiteral("DELETE FROM EstadoCarrera"));
    (void)r.session.Estado->Refresh();
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.screen());
    EXPECT_EQ(r.link().runningKind(), link::RunKind::RaceHeat);
}

TEST(RaceLaunch, TheStoredHeatFitsThePlanAndTheTeamSummaryFollowsTheHeatRun)
{
    RaceRun r(4, 3);
    r.sql(QStringLiteral("UPDATE Config SET mangaactual = 5"));
    (void)r.session.Config->Refresh();
    r.session.definition.passes = 1;
    r.tab.btnGOC->click();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
    EXPECT_EQ(r.value(QStringLiteral("SELECT mangaactual FROM Config")).toInt(), 3);
    // The summary marks the teams of heat 3, the heat that runs (codes 9 to 12).
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Resum WHERE EnManiga AND CodiEquip > 8")).toInt(), 4);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Resum WHERE EnManiga")).toInt(), 4);
}

TEST(RaceLaunch, AChosenHeatAndRepeatedPasses)
{
    RaceRun r(4, 2);
    r.tab.ChkRepeticion->setChecked(true);
    r.tab.txtRep->setText(QStringLiteral("3"));
    r.tab.txtMangaAct->setText(QStringLiteral("2"));
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    EXPECT_EQ(r.value(QStringLiteral("SELECT mangaactual FROM Config")).toInt(), 1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT totalmangas FROM Config")).toInt(), 6);
    EXPECT_EQ(r.screen()->lblManga()->text(), "Open Manga 2");
}

namespace {

// A double click on heat `manga`'s row of the race panel's heat states, as
// the operator chooses where the next start begins; the row is added when
// the file has none (a heat left from an earlier plan).
void chooseHeatRow(RaceRun& r, int manga)
{
    if (r.value(QStringLiteral("SELECT COUNT(*) FROM EstadoCarrera WHERE Manga = %1").arg(manga)).toInt() == 0)
        r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (%1, 'Empezada')").arg(manga));
    ASSERT_TRUE(r.session.Estado->Refresh().ok());
    r.w->syncGrids(r.session.Estado);
    QAbstractItemModel* states = r.tab.TDBGrid4->model();
    for (int row = 0; row < states->rowCount(); ++row) {
        if (states->index(row, 0).data().toInt() != manga) continue;
        r.tab.TDBGrid4->setCurrentIndex(states->index(row, 0));
        Q_EMIT r.tab.TDBGrid4->DblClick();
        ASSERT_EQ(r.tab.txtMangaAct->text(), QString::number(manga));
        return;
    }
    FAIL() << "no row of heat " << manga;
}

// "GO!!" after the choice, which applies the heat generation mode again:
// its question about the plan not saved (message 8) answered Yes, then
// `answers`. The boxes shown after that question.
QStringList start(RaceRun& r, std::initializer_list<int> answers = {})
{
    r.t.dialogs->clear();
    const bool unsaved = r.tab.cmdSaveMangas->isEnabled();
    if (unsaved) r.t.dialogs->answer(mb::Yes);
    for (int a : answers) r.t.dialogs->answer(a);
    r.tab.btnGOC->click();
    QStringList boxes = r.shown();
    if (unsaved && !boxes.isEmpty() && boxes.first() == r.w->mensaje(8)) boxes.removeFirst();
    return boxes;
}

}  // namespace

// A heat chosen among the heat states that the plan does not hold (the
// heats were generated again, fewer than before, and the old heat's state
// is still listed) would run on the seats of another heat of the plan, its
// laps stored under its own number. The start refuses it, in the operator's
// language, before anything starts; a heat of the plan starts as chosen.
// With repeated passes the heats of the later passes are in the plan.
TEST(RaceLaunch, AChosenHeatTheHeatPlanDoesNotHoldStartsNothing)
{
    struct Case {
        uint8_t idioma;
        int passes;
        int chosen;
        int heats;  // the race's heats, plan times passes
    } cases[] = {
        {Arvendo::Castellano, 1, 3, 2},
        {Arvendo::English, 1, 3, 2},
        {Arvendo::Castellano, 2, 5, 4},
        {Arvendo::Castellano, 1, 2, 2},
        {Arvendo::Castellano, 2, 3, 4},  // the second pass of heat 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "idioma " << int(c.idioma) << ", passes " << c.passes << ", heat " << c.chosen);
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), c.idioma);
        if (c.passes > 1) {
            r.tab.ChkRepeticion->setChecked(true);
            r.tab.txtRep->setText(QString::number(c.passes));
        }
        chooseHeatRow(r, c.chosen);
        const bool inPlan = c.chosen <= c.heats;
        const QStringList boxes = inPlan ? start(r) : start(r, {mb::OK});
        if (inPlan) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            ASSERT_TRUE(r.screen());
            EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), c.chosen);
            EXPECT_EQ(r.screen()->lblManga()->text(), QStringLiteral("Open Manga %1").arg(c.chosen));  // Castilian
            r.link().stopTimers();
            continue;
        }
        const QString refusal =
            c.idioma == Arvendo::English
                ? QStringLiteral("Heat %1 is not in the race's heat plan, which has %2 heats: nothing was started.\r\n"
                                 "Choose a heat from 1 to %2 in \"Current Heat\" (double click), or generate and save the "
                                 "heats again.")
                : QStringLiteral("La manga %1 no está en el plan de mangas de la carrera, que tiene %2 mangas: no se ha "
                                 "empezado nada.\r\nElija una manga de 1 a %2 en \"Maga actu.\" (doble clic), o genere y "
                                 "guarde de nuevo las mangas.");
        EXPECT_EQ(boxes, QStringList{refusal.arg(c.chosen).arg(c.heats)});
        EXPECT_EQ(r.t.dialogs->shown().back().icon(), mb::Exclamation);
        EXPECT_EQ(r.screen(), nullptr);
        EXPECT_FALSE(r.session.runActive());
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));
        EXPECT_TRUE(r.tab.btnGOC->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The choice stays until another is made: a second start refuses it too.
        EXPECT_EQ(start(r, {mb::OK}).size(), 1);
        EXPECT_EQ(r.screen(), nullptr);

        // Heat 2, chosen, starts on its own seats (codes 5 to 8).
        chooseHeatRow(r, 2);
        const QStringList second = start(r);
        EXPECT_TRUE(second.isEmpty()) << second.join('|').toStdString();
        ASSERT_TRUE(r.screen());
        EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
        EXPECT_EQ(r.screen()->lblManga()->text(),
                  c.idioma == Arvendo::English ? QStringLiteral("Open Heat 2") : QStringLiteral("Open Manga 2"));
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Resum WHERE EnManiga AND CodiEquip BETWEEN 5 AND 8")).toInt(), 4);
        r.link().stopTimers();
    }
}

TEST(RaceLaunch, TwelveLanesOpenTheFortyPanelScreenAndTheInterfaceModelTheEightLaneOne)
{
    {
        RaceRun r(12, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"));
        r.tab.btnGOC->click();
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        ASSERT_TRUE(r.run->inter32());
        EXPECT_TRUE(r.run->inter32()->isVisible());
    }
    {
        RaceRun r(6, 1, QStringLiteral("1,2,3,4,5,6"));
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
        r.tab.btnGOC->click();
        iface::frmInterface* screen = r.run->interfaceScreens().loaded(0);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_FALSE(r.run->inter32() && r.run->inter32()->isVisible());
    }
}

TEST(CerrarCarrera, TheRaceScreensExitClosesEveryRunWindowOnceEvenWhenAnUnloadTearsDownAgain)
{
    RaceRun r(6, 1, QStringLiteral("1,2,3,4,5,6"));
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    QPointer<iface::frmInterface> eight = r.run->interfaceScreens().loaded(0);
    ASSERT_TRUE(eight);
    vk::test::fireTool(*r.screen(), QStringLiteral("carreragen"));
    QPointer<QWidget> standings = reinterpret_cast<QWidget*>(r.run->standings());
    ASSERT_TRUE(standings);
    QPointer<QWidget> inter32 = reinterpret_cast<QWidget*>(r.run->inter32());
    ASSERT_TRUE(inter32);  // loaded hidden for the seats' panels

    // A heat runs: the close box does nothing.
    r.counterPhase(0xA1);
    EXPECT_FALSE(r.screen()->close());
    r.t.dialogs->clear();
    // "Salir carrera", Yes; the 8-lane screen asks its own question, Yes, and
    // its unload tears down again from inside the first teardown.
    r.t.dialogs->answer(mb::Yes);
    r.t.dialogs->answer(mb::Yes);
    r.screen()->mnuSalir->trigger();
    EXPECT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.screen(), nullptr);
    EXPECT_TRUE(eight.isNull());
    EXPECT_TRUE(standings.isNull());
    EXPECT_TRUE(inter32.isNull());
    EXPECT_TRUE(r.w->isVisible());
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2));

    // With only the workspace left the teardown changes nothing.
    r.t.dialogs->clear();
    r.run->CerrarCarrera();
    EXPECT_TRUE(r.shown().isEmpty());
    EXPECT_TRUE(r.w->isVisible());
}

// The 8-lane screen's question comes before the teardown, never inside it:
// when it is asked nothing has closed yet, the race screen still counts; its
// "No" keeps every window of the run.
TEST(CerrarCarrera, TheEightLaneScreensQuestionComesBeforeTheTeardown)
{
    RaceRun r(6, 1, QStringLiteral("1,2,3,4,5,6"));
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    QPointer<frmCarreraVPT> race = r.screen();
    QPointer<iface::frmInterface> eight = r.run->interfaceScreens().loaded(0);
    ASSERT_TRUE(eight);
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);  // "Salir carrera"
    r.t.dialogs->answer(mb::No);   // the 8-lane screen's question
    QString asked;
    bool raceOnWhenAsked = false;
    bool decoderOnWhenAsked = false;
    r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
        r.t.dialogs->whileNextOpen([&](const MessageBoxRequest& box) {
            asked = box.text;
            raceOnWhenAsked = race && !race->unloading() && race->isVisible();
            decoderOnWhenAsked = r.link().timerEnabled(link::LinkTimer::Timer2);
        });
    });
    race->mnuSalir->trigger();
    EXPECT_EQ(asked, QStringLiteral("Se cerrarán todas las pantallas de carrera, quiere continuar?"));
    EXPECT_TRUE(raceOnWhenAsked) << "asked before the race screen unloads";
    EXPECT_TRUE(decoderOnWhenAsked) << "asked before the link stops";
    EXPECT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(race.isNull()) << "No keeps the race screen";
    EXPECT_TRUE(race->isVisible());
    ASSERT_FALSE(eight.isNull()) << "No keeps the 8-lane screen";
    EXPECT_TRUE(eight->isVisible());
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2)) << "the link still takes the laps";
    EXPECT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
}

namespace {
void seedHeatRecords(RaceRun& r)
{
    for (int heat : {1, 2})
        for (int lap = 1; lap <= 3; ++lap)
            r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo, tiempototal) "
                                 "VALUES (%1, 1, %2, 0, %3, 5000, %4)")
                      .arg(heat == 1 ? 1 : 5)
                      .arg(heat)
                      .arg(lap)
                      .arg(1000 * lap));
    r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Terminada')"));
    r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    r.sql(QStringLiteral("INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada) VALUES (1, 3, 0, 1)"));
    r.sql(QStringLiteral("INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada) VALUES (5, 3, 0, 2)"));
}
}  // namespace

TEST(RepetirManga, ChecksThenDeletesTheHeatInOneTransactionAndStartsItAgain)
{
    RaceRun r;
    seedHeatRecords(r);
    r.tab.btnGOC->click();
    QPointer<frmCarreraVPT> first = r.screen();
    ASSERT_TRUE(first);
    // Answer No: nothing changes.
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::No);
    vk::test::fireTool(*first, QStringLiteral("repmanga"));
    EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere eliminar todos los datos de esta manga?"});
    EXPECT_EQ(r.t.dialogs->shown().last().title, "Atención!!");
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 1")).toInt(), 3);
    EXPECT_EQ(r.screen(), first.data());

    // Yes: the heat's laps and results go, its state is "Empezada" and a new
    // screen runs the heat from the start; heat 2 keeps its records.
    // The tool's click runs inside the event loop, as the operator's does.
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    // The workspace's port is missing: its reader would ask to reconnect, so
    // the link waits until the restart starts it again.
    r.link().stopTimers();
    QEventLoop loop;
    QTimer::singleShot(0, first.data(), [&] {
        vk::test::fireTool(*first, QStringLiteral("repmanga"));
        loop.quit();
    });
    loop.exec();
    r.t.dialogs->setDefaultAnswer(mb::No);  // the missing port's question, once the new start runs
    ASSERT_TRUE(r.waitForRestart(first));
    EXPECT_EQ(r.shown().value(0), QStringLiteral("Seguro que quiere eliminar todos los datos de esta manga?"));
    EXPECT_TRUE(r.screen()->isVisible());
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 1")).toInt(), 0);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 2")).toInt(), 3);
    EXPECT_EQ(r.value(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(), "Empezada");
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM General WHERE Pasada = 1")).toInt(), 0);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM General WHERE Pasada = 2")).toInt(), 1);
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));
    // The new screen's laps reach the file: the old screen's end left its
    // successor's run in place.
    ASSERT_TRUE(r.life->heatRun());
    EXPECT_EQ(r.link().run(link::RunKind::RaceHeat), r.life->heatRun());
    link::LapEvent e;
    link::sim::FrameFields f;
    f.tipo = link::kLapFrame1;
    link::sim::setLane(f, 3, 2);
    link::sim::setLapNumber(f, 1);
    link::sim::setLapTime(f, 4000);
    e.frame = link::sim::rawFrame(f);
    e.lane = 1;
    e.model = 3;
    EXPECT_TRUE(r.life->heatRun()->onLap(e).ok());
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 1 AND Carril = 2")).toInt(), 1);
    r.link().stopTimers();
}

TEST(RepetirManga, AFailedDeleteKeepsEveryRecordAndTheScreen)
{
    RaceRun r;
    seedHeatRecords(r);
    r.tab.btnGOC->click();
    QPointer<frmCarreraVPT> first = r.screen();
    ASSERT_TRUE(first);
    // General cannot be written: nothing of the heat may go.
    r.sql(QStringLiteral("CREATE TRIGGER keepGeneral BEFORE DELETE ON General BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    r.t.dialogs->answer(mb::OK);
    vk::test::fireTool(*first, QStringLiteral("repmanga"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();  // the question and the failure
    EXPECT_EQ(r.screen(), first.data());
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 1")).toInt(), 3);
    EXPECT_EQ(r.value(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(), "Terminada");
}

TEST(PracticeLaunch, RestartsTheLinkEveryTurnAndOpensTheEightLaneScreenForTheInterfaceModel)
{
    RaceRun r(12, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"));
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
    QList<int> prepared;
    r.life->showPracticeScreen = [&](int lanes) {
        prepared << lanes;
        return Status();
    };
    r.link().storeBytes(QByteArray(30, '\x01'));
    r.tab.btnGO->click();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(prepared, QList<int>{12});
    EXPECT_EQ(r.link().PunteroEscritura(), -1);
    EXPECT_EQ(r.link().PunteroLectura(), 0);
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer1));
    EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_EQ(r.session.Carrera->RecordSource(), "historial");
    // 12 lanes: the 8-lane screen all the same, never the 40-panel one.
    ASSERT_TRUE(r.run->interfaceScreens().loaded(0));
    EXPECT_TRUE(r.run->interfaceScreens().loaded(0)->isVisible());
    EXPECT_FALSE(r.run->inter32() && r.run->inter32()->isVisible());
    EXPECT_TRUE(r.tab.btnGO->isEnabled());
    // The next turn starts the link again with an empty buffer.
    r.link().storeBytes(QByteArray(5, '\x02'));
    r.tab.btnGO->click();
    EXPECT_EQ(prepared, (QList<int>{12, 12}));
    EXPECT_EQ(r.link().PunteroEscritura(), -1);
    r.link().stopTimers();

    // Without the practice screen the start says so instead of running blind.
    r.life->showPracticeScreen = nullptr;
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::OK);
    r.tab.btnGO->click();
    EXPECT_EQ(r.shown().size(), 1);
    r.link().stopTimers();
}

TEST(ResetearPuerto, APortThatDoesNotOpenIsReportedAndTheComaPanelKeepsTheReaderOff)
{
    RaceRun r;
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    r.t.dialogs->clear();
    // The workspace's port names a device that does not exist.
    r.t.dialogs->answer(mb::OK);
    r.screen()->mnuReset->trigger();
    EXPECT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
    // With the coma panel shown the reader stays off.
    r.link().setTimerEnabled(link::LinkTimer::Timer1, false);
    ASSERT_TRUE(vk::test::runNow(r.session).phaseReached(HeatPhase::ComaOpen));
    Q_EMIT r.screen()->flow().stageChanged();
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::OK);
    r.screen()->mnuReset->trigger();
    EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
    r.link().stopTimers();
}

// "Resetear puerto" with COM1 leading to no serial device says so as the
// workspace does, in the running language, never in the system's words.
TEST(ResetearPuerto, AnEntryThatLeadsToNoSerialDeviceIsToldInTheRunningLanguage)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        const QString entry = r.t.path("COM1");
        QFile::remove(entry);
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), entry));
        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::OK);
        r.screen()->mnuReset->trigger();
        const QString why = TabGeneral::notSerialPortText(idioma, 1, entry, QStringLiteral("/dev/null"));
        // The operator's to mend, not a fault of the program: told plainly.
        EXPECT_EQ(r.shown(), QStringList{why});
        for (const QString& text : r.shown())
            EXPECT_FALSE(text.contains(QLatin1String("Inappropriate ioctl"))) << text.toStdString();
        r.link().stopTimers();
    }
}

}  // namespace race_launch_test
