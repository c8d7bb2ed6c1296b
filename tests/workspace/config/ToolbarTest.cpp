// The toolbar's state strings, the key rules of the boxes, and the load.
#include "KeyRules.h"
#include "MSComm.h"
#include "PtyKit.h"
#include "TabChampionships.h"
#include "TabGeneral.h"
#include "TabPilots.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "TabTracks.h"
#include "TDBGrid.h"
#include "WorkspaceFixture.h"
#include "frmPrincipal.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

// This file's own names, apart from those of the files compiled with it.
namespace toolbar_test {

using namespace vk;
using vk::test::Workspace;

namespace {
// One digit for each tool, in the order of the toolbar's actions: "2" for an enabled tool, "3" for
// a disabled one. It has no digit for a hidden tool, so visibility needs checks of its own.
QString toolState(const frmConfig& w)
{
    QString s;
    for (QAction* a : w.ActiveBar1->actions()) s += a->isEnabled() ? QLatin1Char('2') : QLatin1Char('3');
    return s;
}
}  // namespace

// Position in the string picks the tool, and the digit says what happens to it. Each case first
// applies a full six-digit string, so that the tools which the second string leaves alone have a
// known state: "333333" followed by "2222" gives "222233".
TEST(BarChk, AppliesDigitsToolByTool)
{
    test::TestApp t;
    RaceSession session;
    frmConfig w(t.app, session);
    struct Case {
        const char* before;
        const char* valor;
        const char* after;
    };
    const Case cases[] = {
        {"333333", "233232", "233232"},
        {"222222", "333333", "333333"},
        {"333333", "2222", "222233"},      // a short string leaves the rest alone
        {"333333", "3223222", "322322"},   // a seventh digit changes nothing
        {"222222", "29x5", "222222"},      // other digits leave the tool as it was
    };
    for (const Case& c : cases) {
        w.BarChk(QString::fromLatin1(c.before));
        w.BarChk(QString::fromLatin1(c.valor));
        EXPECT_EQ(toolState(w), QString::fromLatin1(c.after)) << c.valor;
    }
    // "0" and "1" hide and show the tool.
    w.BarChk("01");
    // "01" has only two digits: the first hides "nuevo" and the second shows "abrir". The "1"
    // below then brings "nuevo" back without touching its neighbour.
    EXPECT_FALSE(w.tool("nuevo")->isVisible());
    EXPECT_TRUE(w.tool("abrir")->isVisible());
    w.BarChk("1");
    EXPECT_TRUE(w.tool("nuevo")->isVisible());
    // The state strings depend on this order, from "nuevo" as the first digit to "imprimir" as the
    // sixth. A tool inserted or moved would shift the meaning of every string in these tests.
    EXPECT_EQ(w.ActiveBar1->actions().at(0)->objectName(), "nuevo");
    EXPECT_EQ(w.ActiveBar1->actions().at(5)->objectName(), "imprimir");
}

// Keys are character codes: 8 is Backspace and 13 is Enter. The digit boxes take Backspace but
// refuse Enter, while the race name takes Enter and refuses the apostrophe and "#".
TEST(KeyRules, WhatEachKindOfBoxAccepts)
{
    struct Case {
        Typing typing;
        int16_t key;
        bool accepted;
    };
    const Case cases[] = {
        {Typing::Digits, '7', true},      {Typing::Digits, 8, true},        {Typing::Digits, 'a', false},
        {Typing::Digits, ',', false},     {Typing::Digits, '.', false},     {Typing::Digits, 13, false},
        {Typing::DigitsComma, ',', true}, {Typing::DigitsComma, '.', false}, {Typing::Any, '\'', true},
        {Typing::Any, 13, true},          {Typing::RaceName, 'Z', true},     {Typing::RaceName, '-', true},
        {Typing::RaceName, '\'', false},  {Typing::RaceName, '#', false},    {Typing::RaceName, 13, true},
    };
    for (const Case& c : cases) EXPECT_EQ(acceptsKey(c.typing, c.key), c.accepted) << int(c.typing) << " " << c.key;
}

TEST(Load, OpensCleanOnTheGeneralTabWithCoversAndLastCodes)
{
    // Track 41 is inserted before track 7, so that the highest key and the last insertion differ
    // and the check of the last code can tell them apart.
    Workspace ws(Arvendo::Castellano,
                 {"INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (41, 'Montmelo', 4)",
                  "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (7, 'Jarama', 6)",
                  "UPDATE Configuracio SET NomClub = 'Club Slot', contavoltes = 'Korvat 300', velocitat = '56000', "
                  "TempsCanvi = NULL"});
    frmConfig& w = *ws.w;
    EXPECT_EQ(w.currentTab(), frmConfig::TGeneral);
    EXPECT_EQ(toolState(w), "333333");
    for (int t = 0; t < frmConfig::NumTabs; ++t) {
        EXPECT_FALSE(w.registroNuevo(t));
        EXPECT_FALSE(w.modificado(t));
    }
    EXPECT_EQ(w.estado(frmConfig::TGeneral), "333333");
    EXPECT_EQ(w.estado(frmConfig::TRapida), "233232");
    // The code of the last record of the table (in key order).
    EXPECT_EQ(w.UltimoCodiPistes, 41);
    // No pilot was seeded, and an empty table gives 0.
    EXPECT_EQ(w.UltimoCodiPilots, 0);
    EXPECT_FALSE(ws.find<QWidget>("PPistes")->isVisible());
    EXPECT_TRUE(ws.find<QWidget>("PPilots")->isVisibleTo(w.tabPilots));
    EXPECT_TRUE(w.tabRapida->PRapida->isVisibleTo(w.tabRapida));
    EXPECT_FALSE(w.tabRapida->Command17->isEnabled());
    // General parameters into their controls; a Null lane-change time is 6, written back.
    EXPECT_EQ(w.tabGeneral->txtNomClub->text(), "Club Slot");
    // Box 0 holds the counter's model and box 2 its speed. The model's index counts from 0, so
    // "Korvat 300", the second entry, is 1.
    EXPECT_EQ(w.tabGeneral->cmbContaV[0]->currentText(), "Korvat 300");
    EXPECT_EQ(w.tabGeneral->cmbContaV[2]->currentText(), "56000");
    EXPECT_EQ(w.modelIndex(), 1);
    EXPECT_EQ(w.laneChangeTimeText(), "6");
    EXPECT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 6);
    EXPECT_EQ(w.tabGeneral->Combo1->currentText(), "Español");
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_EQ(w.Timer1->interval(), 20);
    EXPECT_EQ(w.Timer2->interval(), 50);
    // The port links to nothing: reported, and the program runs on.
    EXPECT_FALSE(w.MSComm1().PortOpen());
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_TRUE(ws.shown()[0].startsWith("El puerto COM1 no existe")) << ws.shown()[0].toStdString();
    // Selecting a record tab applies its state.
    w.SSTab1->setCurrentIndex(frmConfig::TPistes);
    EXPECT_EQ(toolState(w), "233232");
    w.ActiveBar1_ToolClick("imprimir");
    w.ActiveBar1_ToolClick("abrir");
    EXPECT_EQ(toolState(w), "233232");
}

// Both seeds run before the load, so the load itself has to add the column and the row. The
// fixture's own UPDATE of the port finds no row to change here.
TEST(Load, UpgradesConfiguracioAndCreatesAMissingRow)
{
    Workspace ws(Arvendo::Castellano, {"ALTER TABLE Configuracio DROP COLUMN TempsCanvi", "DELETE FROM Configuracio"});
    // The count is 1 when the column exists and 0 when it does not, which toBool turns into a yes
    // or no.
    EXPECT_TRUE(ws.scalar("SELECT COUNT(*) FROM pragma_table_info('Configuracio') WHERE name = 'TempsCanvi'").toBool());
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Configuracio").toInt(), 1);
    EXPECT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 6);
    EXPECT_EQ(ws.w->laneChangeTimeText(), "6");
}

// A stored 0 is a real setting and must stay 0; only a Null becomes 6.
TEST(Load, TheStoredLaneChangeTimeReachesTheRaceSession)
{
    Workspace ws(Arvendo::Castellano, {"UPDATE Configuracio SET TempsCanvi = 0"});
    EXPECT_EQ(ws.w->laneChangeTimeText(), "0");
    EXPECT_EQ(ws.w->session().definition.laneChangeSeconds, 0);
}

TEST(Load, MissingMasterDatabaseIsReportedOnceWithItsPath)
{
    test::TestApp t;
    t.app.Idioma = Arvendo::English;
    RaceSession session;
    // The window is built without the fixture, and WorkFolder::setup is not called, so the folder
    // has no slot.mdb when the load starts.
    frmConfig w(t.app, session);
    t.dialogs->answer(mb::OK);
    w.Form_Load();
    ASSERT_EQ(t.dialogs->shown().size(), 1) << t.dialogs->texts().join("|").toStdString();
    EXPECT_TRUE(t.dialogs->shown()[0].text.contains(QDir::toNativeSeparators(t.path("slot.mdb"))));
    // The load goes on after the message: the lane-change box still gets its default of 6 and the
    // general tab is current.
    EXPECT_EQ(w.laneChangeTimeText(), "6");
    EXPECT_EQ(w.currentTab(), frmConfig::TGeneral);
}

TEST(Load, OpensThePortWithTheStoredSettings)
{
    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    // The last argument holds back the load, which leaves time to point COM1 at the
    // pseudo-terminal before the port is opened.
    Workspace ws(Arvendo::Castellano, {"UPDATE Configuracio SET contavoltes = 'Korvat 200', velocitat = '4800'"}, false);
    // QFile::link does not overwrite an existing name, so the fixture's dead link has to go first.
    QFile::remove(ws.t.path("COM1"));
    ASSERT_TRUE(QFile::link(pty.slaveName(), ws.t.path("COM1")));
    ws.w->Form_Load();
    EXPECT_TRUE(ws.w->MSComm1().PortOpen());
    // The stored speed comes first, followed by no parity, 8 data bits and 1 stop bit.
    EXPECT_EQ(ws.w->MSComm1().Settings(), "4800,N,8,1");
    EXPECT_EQ(ws.w->MSComm1().InBufferSize(), 2048);
    EXPECT_EQ(ws.w->MSComm1().InputMode(), link::MSComm::comInputModeBinary);
    EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join("|").toStdString();
    // The unload closes it.
    EXPECT_TRUE(ws.w->close());
    EXPECT_FALSE(ws.w->MSComm1().PortOpen());
}

TEST(Load, WorkspaceOpensMaximisedInsideTheMainWindowAfterTheSplash)
{
    test::TestApp t;
    ASSERT_TRUE(WorkFolder::setup(t.app.DirInicial).ok());
    // Port 1 of this folder leads to a device that does not exist: the load
    // reports it once.
    ASSERT_TRUE(QFile::link(t.path("no-such-device"), t.path("COM1")));
    t.dialogs->answer(mb::OK);
    RaceSession session;
    frmConfig* ws = nullptr;
    // The callback builds the workspace and loads it before returning it. It also keeps the
    // pointer in ws, for comparison with the one the main window reports.
    frmPrincipal principal(t.app, [&](frmPrincipal& p) -> QWidget* {
        ws = new frmConfig(t.app, session, &p);
        ws->Form_Load();
        return ws;
    });
    // The spy must exist before Form_Load starts the splash, or a signal sent early would be
    // missed.
    QSignalSpy shown(&principal, &frmPrincipal::workspaceShown);
    principal.Form_Load(10);
    test::runFor(t, 10);  // the splash's time
    ASSERT_TRUE(shown.wait(60000));
    ASSERT_EQ(principal.workspace(), ws);
    // An MDI area wraps the widget it is given in a subwindow, so the maximised state belongs to
    // the parent and not to the workspace.
    auto* sub = qobject_cast<QMdiSubWindow*>(ws->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(ws->windowTitle(), "Principal");
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_TRUE(t.dialogs->shown()[0].text.contains("COM1")) << t.dialogs->shown()[0].text.toStdString();
}

TEST(GeneralTab, ModelPickLaneChangeTimeAndTabSwitchKeepTyping)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Jarama', 4)",
                                       "UPDATE Configuracio SET contavoltes = 'Korvat 300', velocitat = '56000'"});
    frmConfig& w = *ws.w;
    TabGeneral& g = *w.tabGeneral;
    // The seed chose "Korvat 300" at 56000, so picking another model is a real change: it sets the
    // speed to 4800, hides the speed box and marks the tab as modified.
    g.cmbContaV[0]->setCurrentIndex(0);  // "Korvat 200"
    EXPECT_EQ(g.cmbContaV[2]->currentText(), "4800");
    // isHidden tells whether the box itself was hidden, while isVisible would also be false
    // whenever a parent is not on screen.
    EXPECT_TRUE(g.cmbContaV[2]->isHidden());
    EXPECT_EQ(g.cmbContaV[1]->currentIndex(), -1);
    EXPECT_EQ(toolState(w), "332333");
    EXPECT_TRUE(w.modificado(frmConfig::TGeneral));
    g.cmbContaV[0]->setCurrentIndex(2);  // "Korvat INTERFACE"
    EXPECT_EQ(g.cmbContaV[2]->currentText(), "56000");
    EXPECT_FALSE(g.cmbContaV[2]->isHidden());

    // The lane-change time is stored at once, at most 60; letters are refused.
    g.Text2->clear();
    // Real key events are sent, so the key rule drops the "x" and leaves "75". That is above the
    // limit, but the session already follows it; the cut to 60 and the write to the database come
    // when the box loses focus.
    ws.type(g.Text2, "7x5");
    EXPECT_EQ(g.Text2->text(), "75");
    EXPECT_EQ(ws.w->session().definition.laneChangeSeconds, 75) << "the race session follows the box";
    // The handler is called directly, so the check does not depend on how the offscreen window
    // moves the focus.
    g.Text2_LostFocus();
    EXPECT_EQ(g.Text2->text(), "60");
    EXPECT_EQ(ws.w->session().definition.laneChangeSeconds, 60);
    EXPECT_EQ(ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(), 60);

    // Typing on a tab survives a trip to another tab and back.
    w.showTab(frmConfig::TPistes);
    ws.type(w.tabPistes->txtPistes[6], "Madera");
    w.showTab(frmConfig::TEquips);
    w.showTab(frmConfig::TPistes);
    EXPECT_EQ(w.tabPistes->txtPistes[6]->text(), "Madera");
    EXPECT_TRUE(w.modificado(frmConfig::TPistes));
    // The toolbar shows the state of the current tab: the modified track tab enables the third and
    // fifth tools, while the modified general tab above enabled only the third.
    EXPECT_EQ(toolState(w), "332323");
}

}  // namespace toolbar_test
