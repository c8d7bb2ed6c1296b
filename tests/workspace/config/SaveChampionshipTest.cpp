// Saving championships: ten race slots, fifty points, the race marks, the
// duplicate-slot check, the slots' races that must be free, and the release
// of races on delete (a championship's, and a race's own).
#include "ConfigWidgets.h"
#include "DataControl.h"
#include "SaveTestKit.h"
#include "TDBGrid.h"
#include "TabChampionships.h"
#include "TabQuickRace.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <memory>
#include <utility>

// This file's own names, apart from those of the files compiled with it.
namespace save_championship_test {

using namespace vk;
using vk::test::Workspace;
using vk::test::makeReadOnly;

namespace {

// Eleven races, one more than the ten slots, so that filling every slot still leaves R11 over.
// Each is stored with an empty championship mark, which is how these tests write a free race.
QStringList racesSeed()
{
    QStringList s;
    for (int i = 1; i <= 11; ++i)
        s << QStringLiteral("INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot, NomCampeonat) "
                            "VALUES ('R%1', 'Jarama', '0', 4, -1, '')")
                 .arg(i);
    return s;
}

// Race -> championship mark, for every race.
QString marks(Workspace& ws)
{
    // The inner query sorts by name length before name, so R2 comes ahead of R10 and the result
    // can be compared as one fixed string, such as "R1=Copa R2= ... R11=". A null mark is written
    // as <null> to tell it from the empty mark of a free race.
    return ws.scalar("SELECT group_concat(NomCursa || '=' || COALESCE(NomCampeonat, '<null>'), ' ') FROM "
                     "(SELECT * FROM Curses ORDER BY length(NomCursa), NomCursa)")
        .toString();
}

// Joins the ten slots and the fifty points of one championship into a single comma-separated
// string, slots first, for comparing the whole row at once. COALESCE is needed on every column
// because in SQL a single null operand turns the whole || chain into null. A null point reads as
// -1, which keeps it apart from a stored 0.
QString row(Workspace& ws, const QString& name)
{
    QStringList cols;
    for (int n = 1; n <= 10; ++n) cols << QStringLiteral("COALESCE(NomCursa%1, '<null>')").arg(n);
    for (int p = 1; p <= 50; ++p) cols << QStringLiteral("COALESCE(P%1, -1)").arg(p);
    return ws.scalar("SELECT " + cols.join(" || ',' || ") + " FROM Campeonats WHERE NomCampeonat = '" + name + "'")
        .toString();
}

// Writes all ten boxes every time. QStringList::value gives an empty string past the end of the
// list, so {"R2", ""} puts R2 in slot 1 and empties slots 2 to 10, and {} empties them all.
void setSlots(TabChampionships& t, const QStringList& races)
{
    for (int i = 0; i < 10; ++i) t.DBCurses[i]->setText(races.value(i));
}

// What the boxes show, in slot order, as against row(), which reads what the table holds.
// Comparing both tells a display that was not refreshed from a row that was not written.
QStringList slotTexts(TabChampionships& t)
{
    QStringList out;
    for (DBCombo* c : t.DBCurses) out << c->text();
    return out;
}

}  // namespace

// One save is checked in each place it must reach: the tab's flags, the championship's row, the
// marks in Curses and the lists of the boxes. The boxes are then emptied and loaded again, and
// last a second record of the same name is tried.
TEST(SaveChampionship, TenSlotsAndFiftyPointsRoundTripAndMarkTheirRaces)
{
    Workspace ws(Arvendo::Castellano, racesSeed());
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    vk::test::fireTool(w, "nuevo");
    t.txtCampeon[0]->setText("Liga 2026");
    const QStringList races{"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10"};
    setSlots(t, races);
    // The points run 100, 98, 96 and so on down to 100 - 2 * 49 = 2. All fifty differ, so a value
    // stored under the wrong position shows up in the comparison.
    for (int i = 0; i < punts::Positions; ++i)
        t.ArrayPunts->item(i, punts::Points)->setText(QString::number(100 - 2 * i));
    // Empties the record of dialogs, so that what shown() returns below comes from the save alone.
    ws.t.dialogs->clear();
    vk::test::fireTool(w, "guardar");
    EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join("|").toStdString();
    // The championship and master table tests expect this same string after a save that succeeds,
    // and "332323" after one that is refused with the record still being edited.
    EXPECT_EQ(ws.state(), "233232");
    EXPECT_FALSE(w.registroNuevo(frmConfig::TCampeonats));
    EXPECT_FALSE(w.modificado(frmConfig::TCampeonats));

    // Built in the order row() uses: the ten slot names, then P1 to P50.
    QStringList expected = races;
    for (int i = 0; i < 50; ++i) expected << QString::number(100 - 2 * i);
    EXPECT_EQ(row(ws, "Liga 2026"), expected.join(","));
    EXPECT_EQ(marks(ws), "R1=Liga 2026 R2=Liga 2026 R3=Liga 2026 R4=Liga 2026 R5=Liga 2026 R6=Liga 2026 "
                         "R7=Liga 2026 R8=Liga 2026 R9=Liga 2026 R10=Liga 2026 R11=");
    // The lists offer only the race of no championship.
    EXPECT_EQ(t.DBCurses[0]->count(), 1);
    EXPECT_EQ(t.DBCurses[0]->itemText(0), "R11");

    // Read back from the table: the same slots and points.
    setSlots(t, {});
    // The points are emptied as well as the slots. Without this the checks below would pass on
    // what was typed earlier, even if loadChampionship() read nothing.
    t.fillPoints({});
    t.loadChampionship();
    EXPECT_EQ(slotTexts(t), races);
    // An ASSERT, since the loop below indexes fifty rows of this model.
    ASSERT_EQ(t.TDBPunts->model()->rowCount(), punts::Positions);
    for (int i = 0; i < punts::Positions; ++i) {
        // Positions are shown from 1 while the model's rows count from 0: row 0 shows position 1
        // with 100 points, row 49 position 50 with 2.
        EXPECT_EQ(t.TDBPunts->model()->index(i, punts::Position).data().toString(), QString::number(i + 1));
        EXPECT_EQ(t.TDBPunts->model()->index(i, punts::Points).data().toString(), QString::number(100 - 2 * i)) << i;
    }
    EXPECT_TRUE(t.cmdPuntos->isEnabled());

    // The same name for a second championship is refused.
    vk::test::fireTool(w, "nuevo");
    t.txtCampeon[0]->setText("Liga 2026");
    ws.t.dialogs->clear();
    // The answer is queued before the save, because the message is raised and answered inside the
    // GuardaDatos call.
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(w.GuardaDatos(frmConfig::TCampeonats));
    EXPECT_EQ(ws.shown(), QStringList{"Ya existe un Campeonato con este nombre."});
    EXPECT_EQ(w.focusWidget(), t.txtCampeon[0]);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Campeonats").toInt(), 1);
}

// A save has to check all the slots before it touches the marks. If it released and marked races
// slot by slot as it went, R1 would already be free and R4 taken by the time slot 5 was found to
// repeat slot 2.
TEST(SaveChampionship, RepeatedSlotIsRefusedBeforeAnyMarkChanges)
{
    QStringList seed = racesSeed();
    // Slot names and marks are kept in two tables, so a seeded championship needs both: the names
    // in its own row and the mark on each of its races. With only one of them the start would not
    // be a state that a save leaves.
    seed << "INSERT INTO Campeonats (NomCampeonat, NomCursa1, NomCursa2, NomCursa3, NomCursa4, NomCursa5, NomCursa6, "
            "NomCursa7, NomCursa8, NomCursa9, NomCursa10, P1) VALUES ('Copa', 'R1', 'R2', 'R3', '', '', '', '', '', '', '', 9)"
         << "UPDATE Curses SET NomCampeonat = 'Copa' WHERE NomCursa IN ('R1', 'R2', 'R3')";
    Workspace ws(Arvendo::Castellano, seed);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    t.loadChampionship();
    ASSERT_EQ(t.txtCampeon[0]->text(), "Copa");
    const QString marksBefore = marks(ws), rowBefore = row(ws, "Copa");

    // Slot 1 gives its race up for R4 and slot 5 repeats slot 2: refused at
    // slot 5 naming slot 2, with R1 still marked and R4 still free.
    setSlots(t, {"R4", "R2", "R3", "", "R2"});
    // The boxes were filled by code, so the tab is told explicitly that it holds a pending change.
    w.markModified(frmConfig::TCampeonats);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    vk::test::fireTool(w, "guardar");
    EXPECT_EQ(ws.shown(), QStringList{"La carrera ya la tiene en la lista 2. Seleccione otra o deje el valor en blanco."});
    EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::Information);
    // The boxes count from 0 and the message from 1: DBCurses[4] is slot 5, the repeating one,
    // while the message names list 2, where R2 stands first.
    EXPECT_EQ(w.focusWidget(), t.DBCurses[4]);
    EXPECT_EQ(marks(ws), marksBefore);
    EXPECT_EQ(row(ws, "Copa"), rowBefore);
    EXPECT_TRUE(w.modificado(frmConfig::TCampeonats));
    EXPECT_EQ(ws.state(), "332323");

    // Slot 5 emptied: R1 is released, R4 marked; slot 4 between them stays "".
    t.DBCurses[4]->setText("");
    // No markModified is needed here, as the refused save left the change pending, which was
    // checked above.
    vk::test::fireTool(w, "guardar");
    EXPECT_EQ(marks(ws), "R1= R2=Copa R3=Copa R4=Copa R5= R6= R7= R8= R9= R10= R11=");
    // The empty part between the bars shows that slot 4 is stored as an empty string: a null there
    // would make the whole expression null. The 9 shows that a point nobody edited survives the
    // save.
    EXPECT_EQ(ws.scalar("SELECT NomCursa1 || '|' || NomCursa4 || '|' || P1 FROM Campeonats").toString(), "R4||9");
    EXPECT_EQ(ws.state(), "233232");
}

// R2 is at once a race given up by slot 2 and a race taken by slot 1. Releasing the old races
// after marking the new ones would wipe the mark R2 must keep, so the outcome depends on the order
// in which the save does the two.
TEST(SaveChampionship, ARaceMovedToAnEarlierSlotStaysMarkedAndARenameMarksNothing)
{
    QStringList seed = racesSeed();
    seed << "INSERT INTO Campeonats (NomCampeonat, NomCursa1, NomCursa2, NomCursa3, NomCursa4, NomCursa5, NomCursa6, "
            "NomCursa7, NomCursa8, NomCursa9, NomCursa10) VALUES ('Copa', 'R1', 'R2', '', '', '', '', '', '', '', '')"
         << "UPDATE Curses SET NomCampeonat = 'Copa' WHERE NomCursa IN ('R1', 'R2')";
    Workspace ws(Arvendo::Castellano, seed);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    t.loadChampionship();

    // R2 moves from slot 2 to slot 1; the name typed over is not the stored one.
    setSlots(t, {"R2", ""});
    // For an existing championship the name typed is not taken over. The row and the marks keep
    // "Copa", and the box is put back to it after the save.
    t.txtCampeon[0]->setText("Otra");
    w.markModified(frmConfig::TCampeonats);
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TCampeonats));
    // R1, in no slot any more, is free again. R2 carries the stored name, not "Otra": a mark with
    // the typed name would point at a championship that does not exist.
    EXPECT_EQ(marks(ws), "R1= R2=Copa R3= R4= R5= R6= R7= R8= R9= R10= R11=");
    EXPECT_EQ(ws.scalar("SELECT NomCampeonat || ':' || NomCursa1 || ':' || NomCursa2 FROM Campeonats").toString(),
              "Copa:R2:");
    EXPECT_EQ(t.txtCampeon[0]->text(), "Copa");
}

// The row of the championship and the marks of its races must change together or not at all. The
// refusal is tried on an existing record and then on a new one, since the second could also leave
// an extra row behind.
TEST(SaveChampionship, AWriteTheDatabaseRefusesChangesNoMarkAndNoRow)
{
    QStringList seed = racesSeed();
    seed << "INSERT INTO Campeonats (NomCampeonat, NomCursa1, NomCursa2, NomCursa3, NomCursa4, NomCursa5, NomCursa6, "
            "NomCursa7, NomCursa8, NomCursa9, NomCursa10) VALUES ('Copa', 'R1', '', '', '', '', '', '', '', '', '')"
         << "UPDATE Curses SET NomCampeonat = 'Copa' WHERE NomCursa = 'R1'";
    Workspace ws(Arvendo::Castellano, seed);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    t.loadChampionship();
    // Both are read before the boxes change, to be compared with the tables after the refusal.
    const QString marksBefore = marks(ws), rowBefore = row(ws, "Copa");

    setSlots(t, {"R5", "R6"});
    t.ArrayPunts->item(0, punts::Points)->setText("30");
    // Locked only after the championship is loaded and the boxes are filled, so the save is the
    // step that meets the refusal.
    makeReadOnly(ws);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(w.GuardaDatos(frmConfig::TCampeonats));
    // Must stop the test on failure, because the next line reads the first message.
    ASSERT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(ws.shown()[0], masterReadOnlyText(ws));
    EXPECT_EQ(marks(ws), marksBefore);
    EXPECT_EQ(row(ws, "Copa"), rowBefore);
    // The failed write has to be cancelled in the recordset too. An edit left open there would
    // still hold values that the database never accepted.
    EXPECT_EQ(w.Campeon->recordset()->editMode(), Recordset::EditMode::None);
    EXPECT_TRUE(w.modificado(frmConfig::TCampeonats));
    // What was typed stays in the boxes, so the operator can try again without entering it anew.
    EXPECT_EQ(slotTexts(t).mid(0, 2), (QStringList{"R5", "R6"}));

    // A new championship refused the same way leaves no row behind.
    // The record still open is given up first, as the operator would.
    if (w.tool("cancelar")->isEnabled()) vk::test::fireTool(w, "cancelar");
    vk::test::fireTool(w, "nuevo");
    t.txtCampeon[0]->setText("Nueva");
    setSlots(t, {"R7"});
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(w.GuardaDatos(frmConfig::TCampeonats));
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Campeonats").toInt(), 1);
    // Checked besides the table's own count, as the recordset could still hold the added row
    // although the database refused it.
    EXPECT_EQ(w.Campeon->recordset()->RecordCount(), 1);
    EXPECT_EQ(marks(ws), marksBefore);

    // Writable again: the kept boxes are stored.
    makeReadOnly(ws, false);
    // Nothing is typed again before this retry: the name and the slot come from the boxes as the
    // refusal left them.
    EXPECT_TRUE(w.GuardaDatos(frmConfig::TCampeonats));
    EXPECT_EQ(ws.scalar("SELECT NomCampeonat FROM Curses WHERE NomCursa = 'R7'").toString(), "Nueva");
}

// Two cells are unusual but only one is wrong. "2,5" stops the save, while an empty cell is
// accepted and stored as 0.
TEST(SaveChampionship, PointsThatAreNoWholeNumberStopTheSave)
{
    Workspace ws(Arvendo::Castellano, racesSeed());
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    vk::test::fireTool(w, "nuevo");
    t.txtCampeon[0]->setText("Liga");
    setSlots(t, {"R1"});
    // Row 2 of the points is position 3, stored in P3, and row 3 is position 4, stored in P4.
    t.ArrayPunts->item(2, punts::Points)->setText("2,5");
    t.ArrayPunts->item(3, punts::Points)->setText("");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(w.GuardaDatos(frmConfig::TCampeonats));
    EXPECT_EQ(ws.shown().size(), 1);
    // The refusal leads to the cell at fault: the points panel is open and the current row is 2,
    // that of "2,5", not the empty row after it.
    EXPECT_TRUE(t.PanPunts->isVisible());
    EXPECT_EQ(t.TDBPunts->currentIndex().row(), 2);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Campeonats").toInt(), 0);
    // R1 is still free, so the points are checked before any race is marked, not just before the
    // row is written.
    EXPECT_EQ(ws.scalar("SELECT NomCampeonat FROM Curses WHERE NomCursa = 'R1'").toString(), "");
    t.ArrayPunts->item(2, punts::Points)->setText("25");
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TCampeonats));
    // P3 holds the corrected 25 and P4 the 0 that stands for the cell left empty.
    EXPECT_EQ(ws.scalar("SELECT P3 || ',' || P4 FROM Campeonats").toString(), "25,0");
}

// Two championships are stored so that a release reaching too far is noticed: R1 and R2 must lose
// their mark with Copa, and R3 must keep that of Liga.
TEST(SaveChampionship, DeletingAChampionshipReleasesItsRaces)
{
    QStringList seed = racesSeed();
    seed << "INSERT INTO Campeonats (NomCampeonat, NomCursa1, NomCursa2) VALUES ('Copa', 'R1', 'R2')"
         << "INSERT INTO Campeonats (NomCampeonat, NomCursa1) VALUES ('Liga', 'R3')"
         << "UPDATE Curses SET NomCampeonat = 'Copa' WHERE NomCursa IN ('R1', 'R2')"
         << "UPDATE Curses SET NomCampeonat = 'Liga' WHERE NomCursa = 'R3'";
    Workspace ws(Arvendo::Castellano, seed);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    t.loadChampionship();
    ASSERT_EQ(t.txtCampeon[0]->text(), "Copa");
    // Answers the question asked before a record is deleted.
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Campeonats WHERE NomCampeonat = 'Copa'").toInt(), 0);
    EXPECT_EQ(marks(ws), "R1= R2= R3=Liga R4= R5= R6= R7= R8= R9= R10= R11=");
    EXPECT_EQ(t.txtCampeon[0]->text(), "Liga");
    // The released races are offered again.
    EXPECT_GE(t.DBCurses[0]->findText("R1"), 0);
    // findText gives -1 for a text not in the list. R3 is missing although Liga, its own
    // championship, is the one shown: the lists offer races without a mark, not those already in a
    // slot.
    EXPECT_LT(t.DBCurses[0]->findText("R3"), 0);
}

namespace {

// Selects a championship with a real mouse click, so the grid's own handling of a selection runs.
// The row counts from 0 in the grid's order. The click goes to the viewport because visualRect
// gives its coordinates, and the row must be in view, since the rectangle is otherwise empty.
void showChampionship(frmConfig& w, int row)
{
    TDBGrid* grid = w.tabCampeonats->TDBCampeon;
    const QModelIndex i = grid->model()->index(row, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

}  // namespace

// The same race is deleted twice, first with the database refusing and then for good, to show that
// the slots follow the result of the delete and not the attempt. A quick race is deleted next, and
// at the end R1 is created again and given to Liga.
TEST(SaveChampionship, DeletingARaceEmptiesTheSlotsThatNameIt)
{
    // The trigger at the end of the seed makes only a DELETE on Curses fail. Unlike a read-only
    // database it still lets Campeonats be written, so slots emptied ahead of a delete that then
    // fails would be caught.
    QStringList seed = racesSeed();
    // An older program left R1 in two championships, and a quick race in one.
    seed << "INSERT INTO Campeonats (NomCampeonat, NomCursa1, NomCursa2) VALUES ('Copa', 'R1', 'R2')"
         << "INSERT INTO Campeonats (NomCampeonat, NomCursa4, NomCursa5) VALUES ('Liga', 'R1', 'Final#')"
         << "UPDATE Curses SET NomCampeonat = 'Copa' WHERE NomCursa IN ('R1', 'R2')"
         << "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot, NomCampeonat) "
            "VALUES ('Final#', 'Rapida', 'Rapida', 4, -1, 'Liga')"
         << "CREATE TRIGGER KeepRaces BEFORE DELETE ON Curses BEGIN SELECT RAISE(ABORT, 'race kept'); END";
    Workspace ws(Arvendo::Castellano, seed);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    // Reads just the four slots the seed fills, as "slot1,slot2,slot4,slot5". The inserts leave
    // the other columns unnamed, and COALESCE keeps a null one from blanking the whole string.
    auto slotsOf = [&](const char* name) {
        return ws.scalar(QStringLiteral("SELECT COALESCE(NomCursa1, '') || ',' || COALESCE(NomCursa2, '') || ',' || "
                                        "COALESCE(NomCursa4, '') || ',' || COALESCE(NomCursa5, '') FROM Campeonats "
                                        "WHERE NomCampeonat = '%1'")
                             .arg(name))
            .toString();
    };
    // The toolbar deletes the current race, so R1 must be the current one first. A failing ASSERT
    // inside a lambda leaves only the lambda, not the test.
    auto deleteRaceR1 = [&] {
        w.showTab(frmConfig::TCurses);
        ASSERT_EQ(w.Curses->recordset()->value("NomCursa").toString(), "R1");
        vk::test::fireTool(w, "borrar");
    };
    w.showTab(frmConfig::TCampeonats);
    t.loadChampionship();
    ASSERT_EQ(t.txtCampeon[0]->text(), "Copa");

    // The file refuses to delete the race: the slots keep it too.
    ws.t.dialogs->clear();
    // Two dialogs are expected, in this order: the question before the delete, then the report
    // that it failed.
    ws.t.dialogs->answer(mb::Yes);
    ws.t.dialogs->answer(mb::OK);
    deleteRaceR1();
    EXPECT_EQ(ws.shown().size(), 2);
    EXPECT_EQ(slotsOf("Copa"), "R1,R2,,");
    EXPECT_EQ(slotsOf("Liga"), ",,R1,Final#");

    // Deleted: every slot that named it is empty, the others stay.
    ws.run({"DROP TRIGGER KeepRaces"});
    ws.t.dialogs->clear();
    // A single answer this time, as a delete that succeeds reports nothing after the question.
    ws.t.dialogs->answer(mb::Yes);
    deleteRaceR1();
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses WHERE NomCursa = 'R1'").toInt(), 0);
    EXPECT_EQ(slotsOf("Copa"), ",R2,,");
    EXPECT_EQ(slotsOf("Liga"), ",,,Final#");
    // The championship shown shows it.
    w.showTab(frmConfig::TCampeonats);
    EXPECT_EQ(t.txtCampeon[0]->text(), "Copa");
    // The test does not load the championship again: coming back to the tab is enough for the box
    // to lose R1. The slot emptied this way is no pending change either, as the state below shows.
    EXPECT_EQ(slotTexts(t).mid(0, 2), (QStringList{"", "R2"}));
    EXPECT_EQ(ws.state(), "233232");

    // A quick race leaves its slot empty in the same way.
    w.showTab(frmConfig::TRapida);
    ASSERT_TRUE(w.tabRapida->DBList1->selectText("Final#"));
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::Yes);
    vk::test::fireTool(w, "borrar");
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Curses WHERE NomCursa = 'Final#'").toInt(), 0);
    // R1 left slot 4 earlier and Final# now leaves slot 5, so none of the four slots read here
    // holds a race.
    EXPECT_EQ(slotsOf("Liga"), ",,,");

    // R1 made again is free: a championship takes it, and only that one lists it.
    ws.run({"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot, NomCampeonat) "
            "VALUES ('R1', 'Jarama', '0', 4, -1, '')"});
    w.showTab(frmConfig::TCampeonats);
    showChampionship(w, 1);
    ASSERT_EQ(t.txtCampeon[0]->text(), "Liga");
    t.DBCurses[0]->setText("R1");
    w.markModified(frmConfig::TCampeonats);
    ws.t.dialogs->clear();
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TCampeonats));
    EXPECT_EQ(ws.scalar("SELECT NomCampeonat FROM Curses WHERE NomCursa = 'R1'").toString(), "Liga");
    // Searches all ten slots of every championship. Had the delete left R1 in Copa, the new race
    // of that name would be listed by two championships and the result would name both.
    EXPECT_EQ(ws.scalar("SELECT group_concat(NomCampeonat) FROM Campeonats WHERE 'R1' IN (NomCursa1, NomCursa2, "
                        "NomCursa3, NomCursa4, NomCursa5, NomCursa6, NomCursa7, NomCursa8, NomCursa9, NomCursa10)")
                  .toString(),
              "Liga");
}

// Tries each way text can enter the box from outside the list: the context menu, the paste keys
// and a drop. Choosing from the list and emptying with Delete must go on working.
TEST(SaveChampionship, ASlotTakesARaceFromItsListOnlyNeverPastedOrDropped)
{
    QStringList seed = racesSeed();
    seed << "INSERT INTO Campeonats (NomCampeonat, NomCursa1) VALUES ('Copa', 'R1')"
         << "INSERT INTO Campeonats (NomCampeonat, NomCursa1) VALUES ('Liga', '')"
         << "UPDATE Curses SET NomCampeonat = 'Copa' WHERE NomCursa = 'R1'";
    Workspace ws(Arvendo::Castellano, seed);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    showChampionship(w, 0);
    ASSERT_EQ(t.txtCampeon[0]->text(), "Copa");
    // Copied from Copa's slot...
    QLineEdit* copa = t.DBCurses[0]->lineEdit();
    copa->selectAll();
    copa->copy();
    // The attempts below prove something only if there is a text to paste, so the test stops here
    // when the copy did not reach the clipboard.
    ASSERT_EQ(QGuiApplication::clipboard()->text(), "R1");

    // ... it goes into none of Liga's slots.
    showChampionship(w, 1);
    ASSERT_EQ(t.txtCampeon[0]->text(), "Liga");
    QLineEdit* slot = t.DBCurses[1]->lineEdit();
    // The slot must start empty, since each check that follows takes an empty box as proof that
    // nothing went in.
    ASSERT_EQ(slot->text(), "");
    // Every command of the slot's context menu.
    std::unique_ptr<QMenu> menu(slot->createStandardContextMenu());
    // Runs whatever the menu offers instead of looking for the paste entry by its text, so the
    // check depends neither on the language nor on the order of the entries.
    for (QAction* a : menu->actions())
        if (a->isEnabled() && !a->isSeparator()) a->trigger();
    EXPECT_EQ(slot->text(), "");
    // The paste keys, and a drop.
    slot->setFocus();
    QTest::keyClick(slot, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(slot, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(slot->text(), "");
    QMimeData mime;
    mime.setText("R1");
    QDropEvent drop(QPointF(slot->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the drop before it returns, so the box can be checked at once, and the
    // mime data on the stack outlives its use.
    QApplication::sendEvent(slot, &drop);
    EXPECT_EQ(slot->text(), "");
    // The list still chooses, and Delete still empties.
    const int free = t.DBCurses[1]->findText("R2");
    // R2 has no mark and so must be in the list. A -1 passed to setCurrentIndex would clear the
    // choice instead of making one.
    ASSERT_GE(free, 0);
    t.DBCurses[1]->setCurrentIndex(free);
    EXPECT_EQ(slot->text(), "R2");
    QTest::keyClick(slot, Qt::Key_Delete);
    EXPECT_EQ(slot->text(), "");
}

// The save looks at the races themselves, not just at how the text got into the box: a name set by
// code is refused when its race is marked for another championship or is not stored at all.
TEST(SaveChampionship, ASlotNamingARaceThatIsNotFreeIsRefusedWithTheRaceNamed)
{
    struct Language {
        uint8_t idioma;
        const char* taken;
        const char* missing;
    };
    // Whole messages are compared, because they must name the race, and for a taken race also the
    // championship that has it.
    const Language languages[] = {
        {Arvendo::Castellano,
         "La carrera 'R1' ya es del campeonato 'Copa'. Seleccione otra de la lista o deje el valor en blanco.",
         "La carrera 'R99' no existe. Seleccione otra de la lista o deje el valor en blanco."},
        {Arvendo::English,
         "The race 'R1' already belongs to the championship 'Copa'. Select another from the list or leave it blank.",
         "The race 'R99' doesn't exist. Select another from the list or leave it blank."},
    };
    for (const Language& l : languages) {
        // Cast to int because a uint8_t would be printed in the trace as a character.
        SCOPED_TRACE(int(l.idioma));
        QStringList seed = racesSeed();
        seed << "INSERT INTO Campeonats (NomCampeonat, NomCursa1) VALUES ('Copa', 'R1')"
             << "INSERT INTO Campeonats (NomCampeonat, NomCursa1) VALUES ('Liga', 'R2')"
             << "UPDATE Curses SET NomCampeonat = 'Copa' WHERE NomCursa = 'R1'"
             << "UPDATE Curses SET NomCampeonat = 'Liga' WHERE NomCursa = 'R2'";
        // A new workspace for each language, so the second round does not start with the R3 that
        // the first one saved.
        Workspace ws(l.idioma, seed);
        frmConfig& w = *ws.w;
        TabChampionships& t = *w.tabCampeonats;
        w.showTab(frmConfig::TCampeonats);
        showChampionship(w, 1);
        ASSERT_EQ(t.txtCampeon[0]->text(), "Liga");
        const QString marksBefore = marks(ws), rowBefore = row(ws, "Liga");

        // Copa's race, as a paste used to put it, and a race that does not exist.
        for (const auto& [race, text] : {std::pair{"R1", l.taken}, std::pair{"R99", l.missing}}) {
            // setText puts the name straight into slot 3, past the blocking of paste and drop. The
            // second round overwrites the name of the first, so one wrong slot is tested at a
            // time.
            t.DBCurses[2]->setText(race);
            w.markModified(frmConfig::TCampeonats);
            ws.t.dialogs->clear();
            ws.t.dialogs->answer(mb::OK);
            EXPECT_FALSE(w.GuardaDatos(frmConfig::TCampeonats));
            EXPECT_EQ(ws.shown(), QStringList{QString::fromUtf8(text)});
            EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::Information);
            EXPECT_EQ(w.focusWidget(), t.DBCurses[2]);
            EXPECT_EQ(marks(ws), marksBefore);
            EXPECT_EQ(row(ws, "Liga"), rowBefore);
            EXPECT_EQ(ws.state(), "332323");
        }

        // A free race, beside Liga's own: saved.
        t.DBCurses[2]->setText("R3");
        // The change is still pending from the refusals, so the tab is not marked again before
        // this save.
        ws.t.dialogs->clear();
        ASSERT_TRUE(w.GuardaDatos(frmConfig::TCampeonats));
        EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join("|").toStdString();
        // R2 was already marked for Liga and is still accepted in Liga's slot 1: a race counts as
        // taken only when another championship has it.
        EXPECT_EQ(marks(ws), "R1=Copa R2=Liga R3=Liga R4= R5= R6= R7= R8= R9= R10= R11=");
    }
}

}  // namespace save_championship_test
