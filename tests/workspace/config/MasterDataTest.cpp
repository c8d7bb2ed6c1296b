// Browsing and editing the master data through the grids, the boxes and the
// toolbar.
#include "ConfigWidgets.h"
#include "TDBGrid.h"
#include "TabChampionships.h"
#include "TabPilots.h"
#include "TabQuickRace.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "WorkspaceFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <functional>

// This file's own names, apart from those of the files compiled with it.
namespace master_data_test {

using namespace vk;
using vk::test::Workspace;
using vk::test::pilotRow;

namespace {

// Sends a real left click to the centre of one cell, so a test takes the same path as a user who
// picks a record. The event goes to the viewport because visualRect gives viewport coordinates and
// the view takes its mouse input there. Rows count from 0 in the order the grid shows at that
// moment, so a row number means another record after a sort or a delete. The cell must exist,
// since an invalid index has no rectangle to aim at.
void clickRow(TDBGrid* grid, int row, int col = 1)
{
    const QModelIndex i = grid->model()->index(row, col);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

// The codes leave a gap on purpose of the checks: with 3 and 5 stored, the next code is 5 + 1 = 6,
// not the free 4. The second row leaves out Recorregut and Material, so their boxes are filled
// from Null.
const QStringList kTracks{
    "INSERT INTO Pistes (Codi, NomPista, Recorregut, NumCarrils, Material) VALUES (3, 'Jarama', 42.5, 4, 'Madera')",
    "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (5, 'Montmelo', 6)",
};

}  // namespace

// One workspace runs through all the steps, and each step starts from the rows, the selection and
// the last code left by the step before. Moving or removing a step changes the codes and row
// numbers expected further down.
TEST(MasterData, BrowseEditCancelAddAndDeleteTracksThroughTheToolbar)
{
    Workspace ws(Arvendo::Castellano, kTracks);
    frmConfig& w = *ws.w;
    TabTracks& tab = *w.tabPistes;
    w.showTab(frmConfig::TPistes);
    // Boxes shown while the workspace loaded are dropped here, because the later checks compare
    // the full list of boxes shown.
    ws.t.dialogs->clear();

    // Browse: the grid's row goes into the boxes.
    clickRow(tab.TDBPistes, 1);
    EXPECT_EQ(tab.txtPistes[0]->text(), "5");
    EXPECT_EQ(tab.txtPistes[1]->text(), "Montmelo");
    EXPECT_EQ(tab.txtPistes[2]->text(), "");  // Null shows empty
    clickRow(tab.TDBPistes, 0);
    EXPECT_EQ(tab.txtPistes[1]->text(), "Jarama");
    EXPECT_EQ(tab.txtPistes[6]->text(), "Madera");
    // Two state strings recur in these tests: "233232" while the tab is browsing and "332323"
    // while an edit or a new record is pending. They are compared whole, so one wrong position
    // fails the check.
    EXPECT_EQ(ws.state(), "233232");

    // Edit, then cancel: the stored values come back.
    ws.type(tab.txtPistes[1], " Norte");
    EXPECT_EQ(ws.state(), "332323");
    EXPECT_TRUE(w.modificado(frmConfig::TPistes));
    vk::test::fireTool(w, "cancelar");
    EXPECT_EQ(tab.txtPistes[1]->text(), "Jarama");
    EXPECT_EQ(ws.state(), "233232");
    EXPECT_FALSE(w.modificado(frmConfig::TPistes));

    // Edit and save: the record keeps its code.
    ws.type(tab.txtPistes[7], "Curva lenta");
    vk::test::fireTool(w, "guardar");
    EXPECT_EQ(ws.scalar("SELECT Especial FROM Pistes WHERE Codi = 3").toString(), "Curva lenta");
    EXPECT_EQ(ws.state(), "233232");

    // Add: the last code plus one is proposed; empty numbers get their defaults.
    vk::test::fireTool(w, "nuevo");
    // The highest stored code is 5, so the proposal is 6.
    EXPECT_EQ(tab.txtPistes[0]->text(), "6");
    EXPECT_EQ(tab.txtPistes[1]->text(), "");
    EXPECT_EQ(ws.state(), "332323");
    EXPECT_TRUE(w.registroNuevo(frmConfig::TPistes));
    // An answer is queued before the action that opens its box, here and in the other tests. The
    // box then finds its reply waiting.
    ws.t.dialogs->answer(mb::OK);
    vk::test::fireTool(w, "guardar");  // no name: refused, nothing stored
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(ws.shown()[0], "Entre un valor para el campo NOMBRE DE PISTA");
    // The refusal leaves the new record open, so the name can be typed and the same record saved
    // below without another "nuevo".
    EXPECT_EQ(ws.state(), "332323");
    ws.type(tab.txtPistes[1], "Cheste");
    // A lane count of 0 counts as not given: it is stored and shown as 2. The length, never typed,
    // comes back as "0" in its box after the save.
    ws.type(tab.txtPistes[5], "0");
    vk::test::fireTool(w, "guardar");
    EXPECT_EQ(ws.scalar("SELECT NomPista FROM Pistes WHERE Codi = 6").toString(), "Cheste");
    EXPECT_EQ(ws.scalar("SELECT NumCarrils FROM Pistes WHERE Codi = 6").toInt(), 2);
    EXPECT_EQ(tab.txtPistes[5]->text(), "2");
    EXPECT_EQ(tab.txtPistes[2]->text(), "0");
    // The last code given out is kept apart from the table. The delete of track 6 at the end
    // depends on it.
    EXPECT_EQ(w.UltimoCodiPistes, 6);
    EXPECT_FALSE(w.registroNuevo(frmConfig::TPistes));
    EXPECT_EQ(ws.state(), "233232");

    // A new record under a code that exists is refused.
    vk::test::fireTool(w, "nuevo");
    // The proposed code is overwritten with that of Montmelo, which is still stored, to cause the
    // clash. Name and lanes are filled in so that the code is the one thing left to refuse.
    tab.txtPistes[0]->setText("5");
    ws.type(tab.txtPistes[1], "Otra");
    ws.type(tab.txtPistes[5], "4");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    vk::test::fireTool(w, "guardar");
    EXPECT_EQ(ws.shown(), QStringList{"Ya existe una Pista con este Código."});
    // The refused record is still a new one, so it has to be cancelled before another row can be
    // browsed and deleted.
    EXPECT_TRUE(w.registroNuevo(frmConfig::TPistes));
    vk::test::fireTool(w, "cancelar");

    // Delete: No keeps the record; Yes removes it.
    clickRow(tab.TDBPistes, 0);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.shown(), QStringList{"Seguro que quiere eliminar la Pista?"});
    EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::YesNo | mb::Exclamation);
    // The three tracks are 3, 5 and 6. After Yes below, 5 and 6 remain, which gives the two rows
    // expected in the grid.
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Pistes").toInt(), 3);
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Pistes WHERE Codi = 3").toInt(), 0);
    EXPECT_EQ(tab.TDBPistes->model()->rowCount(), 2);
    EXPECT_EQ(ws.t.app.Respuesta, mb::Yes);

    // Deleting the track with the last code does not give its code out again.
    clickRow(tab.TDBPistes, 1);
    // With track 3 gone, row 1 holds code 6. The test stops here if another record was picked, as
    // deleting it would make the check on the next code meaningless.
    ASSERT_EQ(tab.txtPistes[0]->text(), "6");
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.scalar("SELECT MAX(Codi) FROM Pistes").toInt(), 5);
    vk::test::fireTool(w, "nuevo");
    // The table's highest code is now 5, and counting from it would give 6 again. The proposal is
    // 7, one past the last code given out, and the new record cancelled earlier used up no number.
    EXPECT_EQ(tab.txtPistes[0]->text(), "7");
    vk::test::fireTool(w, "cancelar");
}

// The cover lies over the tab while its table has no rows. "nuevo" takes it away to show the
// boxes, and "cancelar" must bring it back because still nothing is stored.
TEST(MasterData, EmptyTableShowsTheCoverAndNewProposesCodeOne)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TCotxes);
    ws.t.dialogs->clear();
    QWidget* cover = ws.find<QWidget>("PCotxes");
    EXPECT_TRUE(cover->isVisible());
    vk::test::fireTool(w, "borrar");  // nothing to delete: no question
    EXPECT_TRUE(ws.shown().isEmpty());
    vk::test::fireTool(w, "nuevo");
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(ws.find<QLineEdit>("txtCotxe(0)")->text(), "1");
    vk::test::fireTool(w, "cancelar");
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(ws.state(), "233232");
}

TEST(MasterData, KeyFiltersOfTheBoxes)
{
    Workspace ws(Arvendo::Castellano, {pilotRow(1, "Ana", "Puig")});
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TPilots);
    auto* code = w.tabPilots->txtPilot[0];
    vk::test::fireTool(w, "nuevo");  // the code takes typing only for a new record
    // Setting the text from code passes by the key filter and does not mark the tab, so the check
    // below sees the effect of the typed keys alone.
    code->setText("12");
    // None of these three keys is a digit, so the filter drops them all. A dropped key must not
    // mark the tab as changed either.
    ws.type(code, "a.,");
    EXPECT_EQ(code->text(), "12");
    EXPECT_FALSE(w.modificado(frmConfig::TPilots));
    // The digit is accepted after the existing text, "12" becoming "127", and this is the first
    // key that marks the tab.
    ws.type(code, "7");
    EXPECT_EQ(code->text(), "127");
    EXPECT_TRUE(w.modificado(frmConfig::TPilots));

    w.showTab(frmConfig::TPistes);
    ws.type(w.tabPistes->txtPistes[2], "12,5");
    EXPECT_EQ(w.tabPistes->txtPistes[2]->text(), "12,5");
    // The two neighbouring boxes have different filters: box 2 keeps the decimal comma, while box
    // 3 drops it and keeps the digits, so "1,5" ends as "15".
    ws.type(w.tabPistes->txtPistes[3], "1,5");
    EXPECT_EQ(w.tabPistes->txtPistes[3]->text(), "15");
    // Delete marks the tab.
    vk::test::fireTool(w, "cancelar");
    // The tab must be browsing again before the Delete key is pressed, or the last check could
    // pass on the typing above instead of on that key.
    EXPECT_EQ(ws.state(), "233232");
    w.tabPistes->txtPistes[7]->setFocus();
    QTest::keyClick(w.tabPistes->txtPistes[7], Qt::Key_Delete);
    EXPECT_EQ(ws.state(), "332323");
}

TEST(MasterData, CombosMarkTheirTabAndTabLeavesTheCarComboForTheCode)
{
    // Pilots and teams name their car by its model text, not by its code, so the same 'GT40'
    // stands in all three tables.
    Workspace ws(Arvendo::Castellano,
                 {"INSERT INTO Cotxes (Codi, Model) VALUES (1, 'GT40')",
                  "INSERT INTO Pilots (Codi, Nom, Cognoms, Club, Cotxe) VALUES (1, 'Ana', 'Puig', 'Club', 'GT40')",
                  "INSERT INTO Equips (Codi, NomEquip, Cotxe) VALUES (1, 'Rojo', 'GT40')"});
    frmConfig& w = *ws.w;
    TabPilots& pilots = *w.tabPilots;
    w.showTab(frmConfig::TPilots);
    clickRow(pilots.TDBPilots, 0);
    // Filling the combos from the record leaves the tab browsing.
    EXPECT_EQ(pilots.DBPilotCotxe->text(), "GT40");
    EXPECT_EQ(ws.state(), "233232");
    // Tab in the car combo marks the tab and goes to the code box.
    pilots.DBPilotCotxe->setFocus();
    // The key goes to the combo's inner line edit, the part that receives typing in an editable
    // combo.
    QTest::keyClick(pilots.DBPilotCotxe->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(w.modificado(frmConfig::TPilots));
    EXPECT_EQ(ws.state(), "332323");
    EXPECT_EQ(w.focusWidget(), pilots.txtPilot[0]) << (w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "none");
    // Marking the tab must not disturb the record: the boxes still show the pilot that was
    // clicked.
    EXPECT_EQ(pilots.txtPilot[1]->text(), "Ana");

    // Teams: Delete empties the car combo and marks the tab; a change to ""
    // by itself marks nothing.
    TabTeams& teams = *w.tabEquips;
    w.showTab(frmConfig::TEquips);
    clickRow(teams.TDBEquips, 0);
    EXPECT_EQ(teams.DBEquipCotxe->text(), "GT40");
    EXPECT_EQ(ws.state(), "233232");
    teams.DBEquipCotxe->setText(QString());
    EXPECT_FALSE(w.modificado(frmConfig::TEquips));
    // Clicking the row again loads the car back into the combo. Without it the Delete key would
    // meet an empty combo, and the check for "" would prove nothing.
    clickRow(teams.TDBEquips, 0);
    teams.DBEquipCotxe->setFocus();
    QTest::keyClick(teams.DBEquipCotxe->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(teams.DBEquipCotxe->text(), "");
    EXPECT_TRUE(w.modificado(frmConfig::TEquips));
    EXPECT_EQ(ws.state(), "332323");
}

// Members are tied to their team by CodiEquip. Team 13 starts with a member of its own so that
// each step on team 12 can be seen to leave it alone.
TEST(MasterData, TeamMembersAddedOnceAndDeletedWithTheirTeamByItsCode)
{
    Workspace ws(Arvendo::Castellano,
                 {pilotRow(1, "Ana", "Puig"), pilotRow(2, "Joan", "Vila"),
                  "INSERT INTO Equips (Codi, NomEquip) VALUES (12, 'Rojo')",
                  "INSERT INTO Equips (Codi, NomEquip) VALUES (13, 'Azul')",
                  "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (13, 2, 'Joan', 'Vila')"});
    frmConfig& w = *ws.w;
    TabTeams& tab = *w.tabEquips;
    w.showTab(frmConfig::TEquips);
    ws.t.dialogs->clear();
    clickRow(tab.TDBEquips, 0);
    EXPECT_EQ(tab.txtCodiEquip->text(), "12");
    // The one stored membership belongs to team 13, so the list for team 12 is empty: the grid
    // filters by the chosen team.
    EXPECT_EQ(tab.TDBPilotsEquip->model()->rowCount(), 0);

    // The upper choice is a pilot from the list of all pilots, and Command2 then adds that pilot
    // to the team on show. Row 0 is pilot 1.
    clickRow(tab.TDBPilotE, 0);
    tab.Command2->click();
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip WHERE CodiEquip = 12 AND CodiPilot = 1").toInt(), 1);
    EXPECT_EQ(tab.TDBPilotsEquip->model()->rowCount(), 1);
    ws.t.dialogs->answer(mb::OK);
    tab.Command2->click();  // the same pilot again: refused
    // The list holds this one text, which also proves that the first, accepted add opened no box.
    EXPECT_EQ(ws.shown(), QStringList{"El piloto ya existe"});
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip WHERE CodiEquip = 12").toInt(), 1);

    // Remove: No keeps the member.
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    clickRow(tab.TDBPilotsEquip, 0);
    tab.Command3->click();
    EXPECT_EQ(ws.shown(), QStringList{"Seguro que quiere eliminar el Piloto del Equipo?"});
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip WHERE CodiEquip = 12").toInt(), 1);

    // Delete the team while its code box shows another team's code: the
    // members of the record's own team go, the other team keeps its members.
    clickRow(tab.TDBEquips, 0);
    // The box now disagrees with the record on purpose. If the delete took its code from the box,
    // Joan would be removed from team 13 and the members of team 12 would stay behind without a
    // team.
    tab.txtCodiEquip->setText("13");
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Equips WHERE Codi = 12").toInt(), 0);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip WHERE CodiEquip = 12").toInt(), 0);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip WHERE CodiEquip = 13").toInt(), 1);
    EXPECT_EQ(tab.txtCodiEquip->text(), "13");  // the remaining team shows
}

// While a new team is pending, the two member buttons and both pilot grids are disabled, and
// cancelling gives them back. The proposed code is 4 + 1 = 5.
TEST(MasterData, NewTeamLocksTheMemberControlsUntilCancel)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Equips (Codi, NomEquip) VALUES (4, 'Rojo')"});
    TabTeams& tab = *ws.w->tabEquips;
    ws.w->showTab(frmConfig::TEquips);
    vk::test::fireTool(*ws.w, "nuevo");
    EXPECT_EQ(tab.txtCodiEquip->text(), "5");
    // The casts give the braced list one element type. The buttons and the grids are different
    // classes, and the loop could not deduce a common pointer type from them.
    for (QWidget* c : {static_cast<QWidget*>(tab.Command2), static_cast<QWidget*>(tab.Command3),
                       static_cast<QWidget*>(tab.TDBPilotE), static_cast<QWidget*>(tab.TDBPilotsEquip)})
        EXPECT_FALSE(c->isEnabled());
    vk::test::fireTool(*ws.w, "cancelar");
    EXPECT_TRUE(tab.Command2->isEnabled());
    EXPECT_TRUE(tab.TDBPilotsEquip->isEnabled());
}

// The grid's Tag names the field it is sorted by, and type-ahead searches in that same field. The
// steps therefore go from a sort by Nom to one by Cognoms, with the search text forgotten in
// between.
TEST(MasterData, PilotsSortByHeaderAndTypeAheadSearch)
{
    Workspace ws(Arvendo::Castellano, {pilotRow(1, "Marta", "Sala"), pilotRow(2, "Ana", "O'Neill"),
                                       pilotRow(3, "Mario", "Ruiz"), pilotRow(4, "Berta", "Mas")});
    frmConfig& w = *ws.w;
    TabPilots& tab = *w.tabPilots;
    w.showTab(frmConfig::TPilots);
    ws.t.dialogs->clear();
    auto* header = tab.TDBPilots->horizontalHeader();

    // Column 3 (address) does not sort; column 1 sorts by first name.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
    EXPECT_EQ(tab.TDBPilots->Tag, "Codi");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(tab.TDBPilots->Tag, "Nom");
    // By first name the order is Ana, Berta, Mario, Marta. The boxes must follow the sort and show
    // the new first row.
    EXPECT_EQ(tab.TDBPilots->model()->index(0, 1).data().toString(), "Ana");
    EXPECT_EQ(tab.txtPilot[1]->text(), "Ana");

    // Type-ahead in the sort field.
    tab.TDBPilots->setFocus();
    // The letters add up to one search text; the "i" is what tells Mario from Marta.
    QTest::keyClicks(tab.TDBPilots, "Mari");
    EXPECT_EQ(tab.txtPilot[1]->text(), "Mario");
    EXPECT_TRUE(w.Timer4->isActive());
    // After a pause the text is forgotten, even across midnight.
    ws.t.clock->setNow(QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59)));
    ws.t.clock->advance(2000);  // the timer's ticks meanwhile
    EXPECT_EQ(ws.t.app.busqueda.TextoBusqueda, "");
    EXPECT_FALSE(w.Timer4->isActive());
    // Berta is found because the search starts afresh. Had the old text been kept, it would read
    // "MariB" and match no one.
    QTest::keyClicks(tab.TDBPilots, "B");
    EXPECT_EQ(tab.txtPilot[1]->text(), "Berta");

    // An apostrophe is searched for like any character.
    header->sectionClicked(2);
    EXPECT_EQ(tab.TDBPilots->Tag, "Cognoms");
    // The pause drops the "B" typed before, so that the next search starts with "O".
    ws.t.clock->advance(5000);
    QTest::keyClicks(tab.TDBPilots, "O'");
    EXPECT_EQ(tab.txtPilot[9]->text(), "O'Neill");
    // An apostrophe that broke the search expression would show up as an error box.
    EXPECT_TRUE(ws.shown().isEmpty());
}

// Each table holds a single row, so one confirmed delete empties it and the cover must appear.
TEST(MasterData, EachTabAsksItsOwnDeleteQuestion)
{
    Workspace ws(Arvendo::Castellano,
                 {"INSERT INTO Campeonats (Codi, NomCampeonat) VALUES (1, 'Liga')",
                  "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('GP', 'Jarama', '0', 4, -1)",
                  "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Jarama', 4)",
                  "INSERT INTO Clubs (Codi, NomClub) VALUES (1, 'Club')",
                  "INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'Rojo')", pilotRow(1, "Ana", "Puig"),
                  "INSERT INTO Cotxes (Codi, Model) VALUES (1, 'GT40')"});
    frmConfig& w = *ws.w;
    const char* const questions[] = {
        "Seguro que quiere eliminar el Campeonato?", "Seguro que quiere eliminar la Carrera?",
        "Seguro que quiere eliminar la Pista?",      "Seguro que quiere eliminar el Club?",
        "Seguro que quiere eliminar el Equipo?",     "Seguro que quiere eliminar el Piloto?",
        "Seguro que quiere eliminar el Coche?"};
    // The loop variable is both the tab's number and the index into these two arrays, so their
    // order must match the order of the tabs. A new or moved tab needs both arrays changed.
    const char* const tables[] = {"Campeonats", "Curses", "Pistes", "Clubs", "Equips", "Pilots", "Cotxes"};
    for (int t = 0; t <= 6; ++t) {
        w.showTab(t);
        EXPECT_EQ(ws.state(), "233232") << t;
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::No);
        vk::test::fireTool(w, "borrar");
        // Checked after the No and before the Yes, while one box has been shown since the clear.
        EXPECT_EQ(ws.shown(), QStringList{QString::fromUtf8(questions[t])}) << t;
        ws.t.dialogs->answer(mb::Yes);
        vk::test::fireTool(w, "borrar");
        EXPECT_EQ(ws.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tables[t])).toInt(), 0) << t;
        EXPECT_TRUE(w.tabAt(t)->cover()->isVisible()) << t;
        EXPECT_EQ(ws.state(), "233232") << t;
    }
}

// Here the record to delete comes from a list and not from a grid row, so it is possible that
// nothing is chosen. Two races are stored to show that the delete takes the one selected and
// leaves the other.
TEST(MasterData, QuickRaceDeleteNamesTheChosenRace)
{
    Workspace ws(Arvendo::Castellano,
                 {"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Final#', 'Rapida', "
                  "'Rapida', 4, -1)",
                  "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Semi#', 'Rapida', "
                  "'Rapida', 4, -1)"});
    frmConfig& w = *ws.w;
    TabQuickRace& tab = *w.tabRapida;
    w.showTab(frmConfig::TRapida);
    EXPECT_FALSE(tab.PRapida1->isEnabled());
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    vk::test::fireTool(w, "borrar");  // nothing chosen in the list
    EXPECT_EQ(ws.shown(), QStringList{"Seleccione una carrera de la lista."});
    // The test stops if the name is not in the list, since the delete would then be refused as
    // above and the later checks would mislead.
    ASSERT_TRUE(tab.DBList1->selectText("Semi#"));
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.shown(), QStringList{"Seguro que quiere eliminar la Carrera Rápida Semi# ?"});
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses WHERE NomCursa = 'Semi#'").toInt(), 0);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses WHERE NomCursa = 'Final#'").toInt(), 1);
    EXPECT_EQ(tab.DBList1->count(), 1);

    vk::test::fireTool(w, "nuevo");
    EXPECT_TRUE(tab.PRapida1->isEnabled());
    EXPECT_EQ(ws.state(), "332323");
    // The state kept for the tab must agree with the one the workspace shows.
    EXPECT_EQ(w.estado(frmConfig::TRapida), "332323");
    tab.txtNomCarreraR->setText("Copa");
    vk::test::fireTool(w, "cancelar");
    EXPECT_EQ(tab.txtNomCarreraR->text(), "");
    EXPECT_EQ(tab.lblMangaAct->text(), "0");
    EXPECT_FALSE(tab.PRapida1->isEnabled());
    EXPECT_EQ(ws.state(), "233232");
}

TEST(MasterData, NewChampionshipStartsFiftyPointRows)
{
    Workspace ws;
    frmConfig& w = *ws.w;
    TabChampionships& tab = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    EXPECT_TRUE(tab.PCampeonats->isVisible());
    // The button is enabled by hand because a click on a disabled button does nothing in Qt, and
    // the points panel has to be open for "nuevo" to close it.
    tab.cmdPuntos->setEnabled(true);
    tab.cmdPuntos->click();
    EXPECT_TRUE(tab.PanPunts->isVisible());
    vk::test::fireTool(w, "nuevo");
    EXPECT_FALSE(tab.PCampeonats->isVisible());
    EXPECT_FALSE(tab.PanPunts->isVisible());
    ASSERT_EQ(tab.TDBPunts->model()->rowCount(), punts::Positions);
    // Rows count from 0 and positions from 1, so row 49 is position 50. Its points start at 0.
    EXPECT_EQ(tab.TDBPunts->model()->index(49, punts::Position).data().toString(), "50");
    EXPECT_EQ(tab.TDBPunts->model()->index(49, punts::Points).data().toString(), "0");
    EXPECT_EQ(ws.state(), "332323");
    EXPECT_TRUE(w.registroNuevo(frmConfig::TCampeonats));
}

TEST(MasterData, ADeletedPilotLeavesItsTeamsSoANewPilotOfItsCodeJoinsNoneAfterARestart)
{
    Workspace ws(Arvendo::Castellano,
                 {pilotRow(1, "Ana", "Puig"), pilotRow(2, "Joan", "Vila"), pilotRow(3, "Carla", "Soler"),
                  "INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'Rojo')",
                  "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (1, 3, 'Carla', 'Soler')",
                  "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (1, 1, 'Ana', 'Puig')"});
    {
        frmConfig& w = *ws.w;
        w.showTab(frmConfig::TPilots);
        clickRow(w.tabPilots->TDBPilots, 2);
        ASSERT_EQ(w.tabPilots->txtPilot[0]->text(), "3");
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::Yes);
        vk::test::fireTool(w, "borrar");
        EXPECT_EQ(ws.shown(), QStringList{"Seguro que quiere eliminar el Piloto?"});
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Pilots WHERE Codi = 3").toInt(), 0);
        // The pilot's membership goes with it; the team's other member stays.
        EXPECT_EQ(ws.scalar("SELECT group_concat(CodiPilot) FROM PilotsEquip").toString(), "1");
    }

    // Quit and start again: the next pilot, whatever its code, is in no team.
    ws.restart();
    frmConfig& w = *ws.w;
    TabPilots& pilots = *w.tabPilots;
    w.showTab(frmConfig::TPilots);
    vk::test::fireTool(w, "nuevo");
    // The code is read and not assumed: with pilots 1 and 2 left, it may well be 3 again, the very
    // code whose old membership could come back to life.
    const QString code = pilots.txtPilot[0]->text();
    // The code is joined into the query below, which would not be valid SQL if it were empty.
    ASSERT_FALSE(code.isEmpty());
    pilots.txtPilot[1]->setText("Nuevo");
    pilots.txtPilot[9]->setText("Piloto");
    pilots.DBPilotClub->setText("Club");
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TPilots));
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip WHERE CodiPilot = " + code).toInt(), 0);
    // Rojo lists its one member, so adding Rojo to a race brings no one else.
    w.showTab(frmConfig::TEquips);
    clickRow(w.tabEquips->TDBEquips, 0);
    ASSERT_EQ(w.tabEquips->txtNomEquip->text(), "Rojo");
    QAbstractItemModel* members = w.tabEquips->TDBPilotsEquip->model();
    ASSERT_EQ(members->rowCount(), 1);
    EXPECT_EQ(members->index(0, 0).data().toString(), "1");
    EXPECT_EQ(members->index(0, 1).data().toString(), "Ana");
}

// Deleting a pilot touches two tables. The trigger makes the second step fail after the first has
// succeeded, so the membership survives only if both steps are undone as one.
TEST(MasterData, APilotAndItsMembershipsAreDeletedTogetherOrNotAtAll)
{
    // The file refuses to delete the pilot row after its memberships went.
    Workspace ws(Arvendo::Castellano,
                 {pilotRow(1, "Ana", "Puig"),
                  "INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'Rojo')",
                  "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (1, 1, 'Ana', 'Puig')",
                  "CREATE TRIGGER KeepPilots BEFORE DELETE ON Pilots BEGIN SELECT RAISE(ABORT, 'pilot kept'); END"});
    frmConfig& w = *ws.w;
    w.showTab(frmConfig::TPilots);
    clickRow(w.tabPilots->TDBPilots, 0);
    ws.t.dialogs->clear();
    // The answers are used in order: Yes for the question, then OK for the box that reports the
    // failure.
    ws.t.dialogs->answer(mb::Yes);
    ws.t.dialogs->answer(mb::OK);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.shown().size(), 2);  // the question, then the refusal
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Pilots WHERE Codi = 1").toInt(), 1);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip WHERE CodiPilot = 1").toInt(), 1);
    // The failed delete also leaves the pilot on show, so the second attempt below acts on the
    // same record without another click.
    EXPECT_EQ(w.tabPilots->txtPilot[0]->text(), "1");

    // Once the file allows it, both go.
    ws.run({"DROP TRIGGER KeepPilots"});
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Pilots").toInt(), 0);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM PilotsEquip").toInt(), 0);
}

// A code left behind in another table would tie a new record to old rows. The proposal must
// therefore pass the highest code found in the related tables too, not just in the tab's own.
TEST(MasterData, NewProposesNoCodeThatAnotherTableStillNames)
{
    struct Case {
        int tab;
        QStringList seed;
        // A function and not a pointer, because the box belongs to a window that is created anew
        // for each case.
        std::function<QLineEdit*(frmConfig&)> codeBox;
        const char* proposed;
    };
    // For pilots the table itself ends at 2, but a team names 3 and a championship names 4, so 5
    // is proposed. For teams the table ends at 2 and a membership names 3, which gives 4.
    const Case cases[] = {
        // Pilot 3 is still a member of a team and pilot 4 is in a championship's
        // standings, though neither is a pilot any more.
        {frmConfig::TPilots,
         {pilotRow(1, "Ana", "Puig"), pilotRow(2, "Joan", "Vila"),
          "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (7, 3, 'Carla', 'Soler')",
          "INSERT INTO PilotsCampeonat (NomCampeonat, Ranking, Codi, Nom, Cognoms, Punts) "
          "VALUES ('Copa', 1, 4, 'Dani', 'Roig', 10)"},
         [](frmConfig& w) { return w.tabPilots->txtPilot[0]; },
         "5"},
        // Team 3 still has a member though it is no team any more.
        {frmConfig::TEquips,
         {"INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'Rojo')", "INSERT INTO Equips (Codi, NomEquip) VALUES (2, 'Azul')",
          "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (3, 1, 'Ana', 'Puig')"},
         [](frmConfig& w) { return w.tabEquips->txtCodiEquip; },
         "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        Workspace ws(Arvendo::Castellano, c.seed);
        frmConfig& w = *ws.w;
        w.showTab(c.tab);
        ws.t.dialogs->clear();
        vk::test::fireTool(w, "nuevo");
        // The skipped codes are passed over silently, without a box to tell the user.
        EXPECT_TRUE(ws.shown().isEmpty());
        EXPECT_EQ(c.codeBox(w)->text(), c.proposed);
    }
}

}  // namespace master_data_test
