// The close guard and the unload's save questions.
#include "TabClubs.h"
#include "TabGeneral.h"
#include "TabQuickRace.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "WorkspaceFixture.h"

#include <QLineEdit>
#include <QTabWidget>

using namespace vk;
using vk::test::Workspace;

namespace {
const QStringList kData{
    "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (3, 'Jarama', 4)",
    "INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'Rojo')",
    "INSERT INTO Clubs (Codi, NomClub) VALUES (1, 'Slot Club')",
};
}  // namespace

TEST(CloseGuard, TwoDirtyTabsAskInTabOrderAndCancelKeepsTheWindow)
{
    Workspace ws(Arvendo::Castellano, kData);
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TPistes);
    ws.type(w.tabPistes->txtPistes[7], "x");
    w.showTab(frmConfig::TEquips);
    ws.type(w.tabEquips->txtNomEquip, "y");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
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
    ws.t.dialogs->answer(mb::Yes);
    ws.t.dialogs->answer(mb::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ws.scalar("SELECT Especial FROM Pistes WHERE Codi = 3").toString(), "x");
    EXPECT_EQ(ws.scalar("SELECT NomEquip FROM Equips WHERE Codi = 1").toString(), "Rojo");
}

TEST(CloseGuard, AYesWhoseSaveFailsStopsTheCloseOnThatTab)
{
    Workspace ws(Arvendo::English, kData);
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TClubs);
    w.ActiveBar1_ToolClick("nuevo");  // a new club without a name
    w.showTab(frmConfig::TPistes);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(ws.shown().size(), 2);
    EXPECT_EQ(ws.shown()[0], "There's some not saved data in the CLUBS tab.\r\nDo you want to save the changes?");
    EXPECT_EQ(ws.shown()[1], "Enter a value in CLUB NAME");
    EXPECT_EQ(w.currentTab(), frmConfig::TClubs);
    EXPECT_TRUE(w.RegistroNuevo[frmConfig::TClubs]);
    EXPECT_EQ(ws.state(), "332323");
}

TEST(CloseGuard, QuickRaceEditsAskNothingAndVisibleRunScreensKeepTheWindow)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TRapida);
    w.ActiveBar1_ToolClick("nuevo");
    EXPECT_TRUE(w.RegistroNuevo[frmConfig::TRapida]);

    QWidget race;
    race.setObjectName("frmCarreraVPT");
    race.show();
    ws.t.dialogs->clear();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_TRUE(race.isVisible());

    race.hide();  // hidden: closed first, then the window goes
    QWidget practice;
    practice.setObjectName("frmEntrena");
    practice.setAttribute(Qt::WA_DontShowOnScreen);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(ws.shown().isEmpty());
}

TEST(CloseGuard, GeneralParametersAskWithTheirOwnMessage)
{
    Workspace ws(Arvendo::Castellano);
    frmConfig& w = *ws.w;
    ws.type(w.tabGeneral->txtNomClub, "Nuevo club");
    EXPECT_EQ(ws.state(), "332333");
    EXPECT_TRUE(w.Modificado[frmConfig::TGeneral]);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ws.shown(), QStringList{"Hay datos sin grabar en la pestaña PARAMETROS GENERALES.\r\nQuiere guardar los cambios?"});
}
