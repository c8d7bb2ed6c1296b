// The close guard and the unload's save questions.
#include "TabClubs.h"
#include "TabGeneral.h"
#include "TabQuickRace.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "OpenWindows.h"
#include "RunWindowsCloser.h"
#include "WorkspaceFixture.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

// This file's own names, apart from those of the files compiled with it.
namespace close_test {

using namespace vk;
using vk::test::Workspace;

namespace {
// Rows that the tests edit or read back by key: track 3, team 1 and club 1. Only workspaces built
// with this list hold them.
const QStringList kData{
    "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (3, 'Jarama', 4)",
    "INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'Rojo')",
    "INSERT INTO Clubs (Codi, NomClub) VALUES (1, 'Slot Club')",
};

// A run screen stand-in: a named window that counts its closes and may
// refuse them, as the race screen does while its heat runs.
class RunScreen : public QWidget {
public:
    // The object name is set before registering, because the registry finds run screens by name.
    // closes may be null for a window whose closes no test counts.
    RunScreen(Arvendo& app, const QString& name, int* closes = nullptr) : closes_(closes)
    {
        setObjectName(name);
        registerWindow(app.windows(), this);
    }
    // Read at each close, so a test can set it after construction.
    bool refuse = false;

protected:
    // A refused close leaves before the counter, so closes_ counts accepted closes only. Ignoring
    // the event makes Qt keep the window open and visible, and close() returns false.
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse) {
            e->ignore();
            return;
        }
        if (closes_) ++*closes_;
        e->accept();
    }

private:
    // Borrowed from the test, never freed here. Several windows may share one counter, which then
    // holds the sum of their closes.
    int* closes_;
};
}  // namespace

// Dirties two tabs and closes twice with different answers. Answers are queued before each close
// and used in the order in which the questions appear.
TEST(CloseGuard, TwoDirtyTabsAskInTabOrderAndCancelKeepsTheWindow)
{
    Workspace ws(Arvendo::Castellano, kData);
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TPistes);
    // This field feeds Pistes.Especial, the column read back after the second close.
    ws.type(w.tabPistes->txtPistes[7], "x");
    w.showTab(frmConfig::TEquips);
    ws.type(w.tabEquips->txtNomEquip, "y");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    // Cancel ends the close attempt as a whole, although the tab before it was already answered
    // with No.
    ws.t.dialogs->answer(mb::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(ws.shown().size(), 2);
    EXPECT_EQ(ws.shown()[0], "Hay datos sin grabar en la pestaña PISTAS.\r\nQuiere guardar los cambios?");
    EXPECT_EQ(ws.shown()[1], "Hay datos sin grabar en la pestaña EQUIPOS.\r\nQuiere guardar los cambios?");
    EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::YesNoCancel | mb::Information);
    EXPECT_EQ(ws.t.app.Respuesta, mb::Cancel);

    // Yes saves the tracks and No leaves the team: the window closes.
    ws.t.dialogs->clear();
    // Both tabs ask again because the cancelled close discarded nothing: the "x" typed before the
    // first No is still there, and this Yes writes it to track 3.
    ws.t.dialogs->answer(mb::Yes);
    ws.t.dialogs->answer(mb::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ws.scalar("SELECT Especial FROM Pistes WHERE Codi = 3").toString(), "x");
    // The "y" typed into the team name never reached the table, so the row keeps the value it was
    // inserted with.
    EXPECT_EQ(ws.scalar("SELECT NomEquip FROM Equips WHERE Codi = 1").toString(), "Rojo");
}

// A Yes counts only if the save succeeds. The nameless club fails validation, so the close stops
// with the new record still pending.
TEST(CloseGuard, AYesWhoseSaveFailsStopsTheCloseOnThatTab)
{
    Workspace ws(Arvendo::English, kData);
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TClubs);
    vk::test::fireTool(w, "nuevo");  // a new club without a name
    // Moves away from the clubs tab, so that finding it current after the close proves that the
    // guard switched back to it.
    w.showTab(frmConfig::TPistes);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    // The Yes answers the save question; this OK answers the validation message that follows it.
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(ws.shown().size(), 2);
    EXPECT_EQ(ws.shown()[0], "There's some not saved data in the CLUBS tab.\r\nDo you want to save the changes?");
    EXPECT_EQ(ws.shown()[1], "Enter a value in CLUB NAME");
    EXPECT_EQ(w.currentTab(), frmConfig::TClubs);
    EXPECT_TRUE(w.registroNuevo(frmConfig::TClubs));
    EXPECT_EQ(ws.state(), "332323");
}

// A pending quick race record raises no question, while a visible registered run screen blocks the
// close without a message. Both are checked by the list of shown dialogs staying empty.
TEST(CloseGuard, QuickRaceEditsAskNothingAndVisibleRunScreensKeepTheWindow)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TRapida);
    vk::test::fireTool(w, "nuevo");
    // Without a record really pending, the absence of a question below would prove nothing.
    EXPECT_TRUE(w.registroNuevo(frmConfig::TRapida));

    QWidget race;
    race.setObjectName("frmCarreraVPT");
    registerWindow(ws.t.app.windows(), &race);
    race.show();
    ws.t.dialogs->clear();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_TRUE(race.isVisible());

    race.hide();  // hidden: closed first, then the window goes
    // Registered but never shown, so it must not hold the workspace open either.
    QWidget practice;
    practice.setObjectName("frmEntrena");
    practice.setAttribute(Qt::WA_DontShowOnScreen);
    registerWindow(ws.t.app.windows(), &practice);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(ws.shown().isEmpty());
}

// A single queued No is enough, since only this tab was edited; the exact one-item list also shows
// that no other tab asked.
TEST(CloseGuard, GeneralParametersAskWithTheirOwnMessage)
{
    Workspace ws(Arvendo::Castellano);
    frmConfig& w = *ws.w;
    ws.type(w.tabGeneral->txtNomClub, "Nuevo club");
    EXPECT_EQ(ws.state(), "332333");
    EXPECT_TRUE(w.modificado(frmConfig::TGeneral));
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ws.shown(), QStringList{"Hay datos sin grabar en la pestaña PARAMETROS GENERALES.\r\nQuiere guardar los cambios?"});
}

// The race screen here is a child of an MDI frame, not a top-level window, and the guard must
// still find it and judge its visibility.
TEST(CloseGuard, RunScreensInsideTheMainWindowAreFound)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    QMdiArea mdi;
    mdi.resize(800, 600);
    mdi.show();
    int closes = 0;
    auto* race = new RunScreen(ws.t.app, "frmCarreraVPT", &closes);
    // Closing then also schedules the widget's deletion, which the checks at the end of the test
    // depend on.
    race->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = mdi.addSubWindow(race);
    frame->show();
    EXPECT_EQ(ws.t.app.windows().find("frmCarreraVPT"), race);
    EXPECT_TRUE(ws.t.app.windows().isVisible(race));

    // Visible inside the main window: the workspace stays.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(closes, 0);

    // Hidden: unloaded with its frame, then the workspace goes.
    frame->hide();
    // Hiding the frame hides the screen in it, so the guard now closes it: the counter goes from 0
    // to 1.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(closes, 1);
    // Deferred deletions normally wait for the event loop, which does not run here. Without this
    // call the frame and the registry entry could still be present below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mdi.subWindowList().isEmpty());
    EXPECT_EQ(ws.t.app.windows().find("frmCarreraVPT"), nullptr);
}

// CerrarCarrera reaches run screens in visible frames, in hidden frames and at top level, and
// leaves open the one that refuses.
TEST(CerrarCarrera, UnloadsEveryWindowButTheWorkspaceWhereverItSits)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    RunWindowsCloser closer(ws.t.app.windows());
    // Only the closer is wired, in the fourth place; the null services are not used by this test.
    w.setRunServices({nullptr, nullptr, nullptr, &closer, nullptr});
    // Declared after ws, hence destroyed before it: the windows inside go while the application
    // and its registry still exist.
    QMdiArea mdi;
    mdi.show();
    int closes = 0;
    auto* race = new RunScreen(ws.t.app, "frmCarreraVPT", &closes);
    mdi.addSubWindow(race)->show();
    auto* standings = new RunScreen(ws.t.app, "frmCarreraGen", &closes);
    mdi.addSubWindow(standings)->hide();  // loaded hidden
    RunScreen inter32(ws.t.app, "frmInter32", &closes);
    inter32.show();
    RunScreen stubborn(ws.t.app, "frmCrono");
    stubborn.refuse = true;
    stubborn.show();

    ws.t.dialogs->clear();
    w.CerrarCarrera();
    // race, standings and inter32 make three, so the hidden one was closed too. stubborn has no
    // counter and refuses anyway.
    EXPECT_EQ(closes, 3);
    EXPECT_FALSE(race->isVisible());
    EXPECT_FALSE(inter32.isVisible());
    EXPECT_TRUE(stubborn.isVisible());  // its own guard keeps it
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(ws.shown().isEmpty());
    // Unloaded windows leave the registry; the refusing one and the workspace stay.
    const QList<QObject*> open = ws.t.app.windows().windows();
    // inter32 is still alive on the stack yet absent from the list, so a window leaves the
    // registry when it is closed, not just when it is destroyed.
    EXPECT_EQ(open, (QList<QObject*>{&w, &stubborn}));
    // closer is destroyed before ws, so the workspace must let go of its pointer first.
    w.setRunServices({});
}

namespace {
// One object implements all three services, so a single list records their calls in order.
struct RecordingLauncher : RaceStart, QuickRaceStart, HeatLoad {
    QStringList calls;
    void btnGOC_Click() override { calls << "race"; }
    bool Command17_Click() override
    {
        calls << "quick";
        return true;
    }
    Status loadHeat(const QString& formulario, int manga) override
    {
        calls << QStringLiteral("%1 %2").arg(formulario).arg(manga);
        // A default Status means success, which CargaManga turns into true.
        return {};
    }
};
}  // namespace

// The same calls are made without services and then with them: first each reports its own name,
// then each reaches the launcher silently.
TEST(RaceServices, UnwiredServicesAreReportedAndWiredOnesCalled)
{
    Workspace ws(Arvendo::English);
    frmConfig& w = *ws.w;
    ws.t.dialogs->clear();
    // One OK for each of the four messages expected below.
    for (int k = 0; k < 4; ++k) ws.t.dialogs->answer(mb::OK);
    w.btnGOC_Click();
    w.Command17_Click();
    EXPECT_FALSE(w.CargaManga("frmCarreraVPT", 2));
    w.CerrarCarrera();
    EXPECT_EQ(ws.shown(), (QStringList{"btnGOC_Click: not available (service not wired)",
                                       "Command17_Click: not available (service not wired)",
                                       "CargaManga: not available (service not wired)",
                                       "CerrarCarrera: not available (service not wired)"}));

    RecordingLauncher launch;
    // The same object is passed three times, each time as a different interface. The closer stays
    // null, and CerrarCarrera is not called in this half.
    w.setRunServices({&launch, &launch, &launch, nullptr, nullptr});
    ws.t.dialogs->clear();
    w.btnGOC_Click();
    w.Command17_Click();
    EXPECT_TRUE(w.CargaManga("frmCarreraVPT", 2));
    // The last entry joins the form name and heat number that CargaManga received, so both
    // arguments are checked.
    EXPECT_EQ(launch.calls, (QStringList{"race", "quick", "frmCarreraVPT 2"}));
    EXPECT_TRUE(ws.shown().isEmpty());
    // launch goes out of scope before ws, so its pointers are withdrawn here.
    w.setRunServices({});
}

// While a run owns its race the workspace opens or changes no other race:
// the caller is told to refuse, and the operator why; the running race
// itself, and any race while no run is on, pass without a word.
TEST(RunningRace, TheWorkspaceRefusesEveryOtherRaceWhileOneRuns)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        // The language is fixed when the workspace is built, so each one gets its own.
        Workspace ws(idioma);
        ws.t.dialogs->clear();
        EXPECT_FALSE(ws.w->refuseWhileRunning(QStringLiteral("Liga"))) << "no run";
        RunDefinition running;
        running.kind = RunDefinition::Kind::Race;
        running.raceName = QStringLiteral("Copa");
        ws.session.beginRun(running);
        const struct {
            const char* race;
            bool refused;
        } cases[] = {{"Copa", false}, {"Liga", true}, {"copa", true}, {"", true}, {"Copa ", true}};
        // The name must match exactly: "copa" differs in case, "Copa " by a trailing space, and
        // the empty name gets no exemption. All three are refused like "Liga".
        for (const auto& c : cases) {
            ws.t.dialogs->clear();
            if (c.refused) ws.t.dialogs->answer(mb::OK);
            EXPECT_EQ(ws.w->refuseWhileRunning(QString::fromLatin1(c.race)), c.refused) << c.race;
            // Must be an ASSERT, because front() below needs a message to exist. It also proves
            // that the running race itself passes silently.
            ASSERT_EQ(ws.t.dialogs->shown().size(), c.refused ? 1 : 0) << c.race;
            if (c.refused)
                EXPECT_EQ(ws.t.dialogs->shown().front().text,
                          idioma == Arvendo::Castellano
                              ? QString::fromUtf8("La carrera 'Copa' está en curso: ciérrela antes de abrir o cambiar otra.")
                              : QStringLiteral("The race 'Copa' is running: close it before opening or changing another one."));
        }
        // Ending the run lifts the refusal: "Liga", refused a moment ago, now passes with no
        // dialog.
        ws.session.endRun();
        ws.t.dialogs->clear();
        EXPECT_FALSE(ws.w->refuseWhileRunning(QStringLiteral("Liga"))) << "the run has ended";
        EXPECT_TRUE(ws.t.dialogs->shown().isEmpty());
    }
}

}  // namespace close_test
