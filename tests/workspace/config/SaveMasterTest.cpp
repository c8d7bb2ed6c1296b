// Saving tracks, clubs, teams, pilots and cars through the workspace: the
// required fields, a taken code, a database that refuses the write, and the
// next proposed code.
#include "ConfigWidgets.h"
#include "DataControl.h"
#include "TDBGrid.h"
#include "TabCars.h"
#include "TabClubs.h"
#include "TabPilots.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "SaveTestKit.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>

// This file's own names, apart from those of the files compiled with it.
namespace save_master_test {

using namespace vk;
using vk::test::Workspace;
using vk::test::makeReadOnly;

namespace {

// One master table as the save sees it.
struct MasterCase {
    // Index of the tab in frmConfig. The tests use it to show the tab, to save it and to reach its
    // recordset.
    int tab;
    // Goes straight into the SQL of the checks, as does the name field, and also labels the trace
    // of a failure.
    const char* table;
    const char* nameField;
    // Only the field's name as the warning prints it. The tests put "Entre un valor para el campo
    // " in front.
    const char* requiredName;   // the warning of an empty name box
    const char* duplicate;      // the tab's duplicate message
    // Rows with codes 7 and 3 (in that order: the last row is not the largest).
    QStringList seed;
    // Functions instead of pointers, because the cases are built before the workspace they are
    // used with: each test makes a new window per case and asks for its boxes then.
    std::function<QLineEdit*(frmConfig&)> codeBox;
    std::function<QLineEdit*(frmConfig&)> nameBox;
    // Fills the other required fields of a new record.
    std::function<void(frmConfig&)> fillRest;
    // The largest code the window remembers for this table, read again after a save.
    std::function<int32_t(frmConfig&)> lastCode;
};

// The five tables go through the same steps, and what differs between them is kept here, so a new
// master table needs one more entry and no new test. Each seed stores 7 before 3, which tells the
// largest code from the last one. Where fillRest is empty, the code and the name are enough for a
// save.
QList<MasterCase> masterCases()
{
    return {
        {frmConfig::TPistes, "Pistes", "NomPista", "NOMBRE DE PISTA", "Ya existe una Pista con este Código.",
         {"INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (7, 'Siete', 4)",
          "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (3, 'Tres', 4)"},
         [](frmConfig& w) { return w.tabPistes->txtPistes[0]; },
         [](frmConfig& w) { return w.tabPistes->txtPistes[1]; },
         [](frmConfig& w) { w.tabPistes->txtPistes[5]->setText("4"); },
         [](frmConfig& w) { return w.UltimoCodiPistes; }},
        {frmConfig::TClubs, "Clubs", "NomClub", "NOMBRE DEL CLUB", "Ya existe un Club con este Código.",
         {"INSERT INTO Clubs (Codi, NomClub) VALUES (7, 'Siete')", "INSERT INTO Clubs (Codi, NomClub) VALUES (3, 'Tres')"},
         [](frmConfig& w) { return w.tabClubs->txtClub[0]; },
         [](frmConfig& w) { return w.tabClubs->txtClub[1]; }, [](frmConfig&) {},
         [](frmConfig& w) { return w.UltimoCodiClubs; }},
        {frmConfig::TEquips, "Equips", "NomEquip", "NOMBRE DEL EQUIPO", "Ya existe un Equipo con este Código.",
         {"INSERT INTO Equips (Codi, NomEquip) VALUES (7, 'Siete')", "INSERT INTO Equips (Codi, NomEquip) VALUES (3, 'Tres')"},
         [](frmConfig& w) { return w.tabEquips->txtCodiEquip; },
         [](frmConfig& w) { return w.tabEquips->txtNomEquip; }, [](frmConfig&) {},
         [](frmConfig& w) { return w.UltimoCodiEquips; }},
        {frmConfig::TPilots, "Pilots", "Nom", "NOMBRE DEL PILOTO", "Ya existe un Piloto con este Dorsal.",
         {vk::test::pilotRow(7, "Siete", "Puig"), vk::test::pilotRow(3, "Tres", "Vila")},
         [](frmConfig& w) { return w.tabPilots->txtPilot[0]; },
         [](frmConfig& w) { return w.tabPilots->txtPilot[1]; },
         [](frmConfig& w) {
             // A pilot needs this box and the club besides the name. Without them a save would
             // stop at their warnings and never reach the check under test.
             w.tabPilots->txtPilot[9]->setText("Nuevo");
             w.tabPilots->DBPilotClub->setText("Club");
         },
         [](frmConfig& w) { return w.UltimoCodiPilots; }},
        {frmConfig::TCotxes, "Cotxes", "Model", "MODELO DEL COCHE", "Ya existe un Coche con este Código.",
         {"INSERT INTO Cotxes (Codi, Model) VALUES (7, 'Siete')", "INSERT INTO Cotxes (Codi, Model) VALUES (3, 'Tres')"},
         [](frmConfig& w) { return w.tabCotxes->txtCotxe[0]; },
         [](frmConfig& w) { return w.tabCotxes->txtCotxe[1]; }, [](frmConfig&) {},
         [](frmConfig& w) { return w.UltimoCodiCotxes; }},
    };
}

}  // namespace

// One new record is taken through four saves: a blank name, a taken code, a database that refuses
// and finally success. Each refusal must leave the record as it was typed, because the next step
// goes on from it without pressing "nuevo" again.
TEST(SaveMaster, EveryTableRefusesBlankTakenAndUnwritableRecordsAndStoresTheGoodOne)
{
    for (const MasterCase& c : masterCases()) {
        SCOPED_TRACE(c.table);
        // Each table gets its own workspace, so a count of two rows always means the two of its
        // seed.
        Workspace ws(Arvendo::Castellano, c.seed);
        frmConfig& w = *ws.w;
        const QString table = QString::fromLatin1(c.table);
        auto count = [&] { return ws.scalar("SELECT COUNT(*) FROM " + table).toInt(); };
        // The state expected after every refusal: the record still counts as new, the toolbar is
        // that of an edit, and the recordset has no add or edit open that a later move or save
        // could store by surprise.
        auto editing = [&] {
            EXPECT_TRUE(w.registroNuevo(c.tab));
            EXPECT_EQ(ws.state(), "332323");
            EXPECT_EQ(w.tabAt(c.tab)->dataControl()->recordset()->editMode(), Recordset::EditMode::None);
        };
        w.showTab(c.tab);

        // The proposal is the largest code plus one, not the last row's.
        vk::test::fireTool(w, "nuevo");
        // With codes 7 and 3 stored the proposal is 7 + 1 = 8. Counting on from the last row would
        // give 4.
        EXPECT_EQ(c.codeBox(w)->text(), "8");

        // A blank required field: its warning, nothing stored.
        c.fillRest(w);
        // The other required fields are filled by now, so the empty name is the only thing left to
        // warn about.
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(w.GuardaDatos(int16_t(c.tab)));
        EXPECT_EQ(ws.shown(), QStringList{QStringLiteral("Entre un valor para el campo ") + c.requiredName});
        EXPECT_EQ(count(), 2);
        editing();

        // A taken code: the tab's message, focus on the code, nothing stored.
        c.nameBox(w)->setText("Nuevo");
        c.codeBox(w)->setText("7");
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(w.GuardaDatos(int16_t(c.tab)));
        EXPECT_EQ(ws.shown(), QStringList{QString::fromUtf8(c.duplicate)});
        EXPECT_EQ(ws.t.dialogs->shown()[0].flags, mb::Information);
        EXPECT_EQ(w.focusWidget(), c.codeBox(w));
        // The row that owns code 7 keeps its name: the new record was neither stored beside it nor
        // written over it.
        EXPECT_EQ(ws.scalar("SELECT " + QString::fromLatin1(c.nameField) + " FROM " + table + " WHERE Codi = 7").toString(),
                  "Siete");
        editing();

        // The database refuses the write: the error is shown, nothing is
        // stored or left pending, and the boxes wait for another try.
        c.codeBox(w)->setText("8");
        // The code is back to the free 8 and the name is filled, so the read-only database is the
        // only reason left for the save to fail.
        makeReadOnly(ws);
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(w.GuardaDatos(int16_t(c.tab)));
        ASSERT_EQ(ws.shown().size(), 1);
        EXPECT_EQ(ws.shown()[0], masterReadOnlyText(ws));
        EXPECT_EQ(count(), 2);
        // The recordset is counted as well as the table. A refused row still held in memory would
        // make it 3 while the table has 2.
        EXPECT_EQ(w.tabAt(c.tab)->dataControl()->recordset()->RecordCount(), 2);
        EXPECT_EQ(c.nameBox(w)->text(), "Nuevo");
        editing();

        // Writable again: the same boxes are stored, the tab browses.
        makeReadOnly(ws, false);
        ws.t.dialogs->clear();
        // Saved without touching a box, which shows that the refusal kept the name, the code and
        // the other fields.
        EXPECT_TRUE(w.GuardaDatos(int16_t(c.tab)));
        EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join("|").toStdString();
        EXPECT_EQ(ws.scalar("SELECT " + QString::fromLatin1(c.nameField) + " FROM " + table + " WHERE Codi = 8").toString(),
                  "Nuevo");
        EXPECT_EQ(count(), 3);
        // The remembered code moves up to 8, the code just stored.
        EXPECT_EQ(c.lastCode(w), 8);
        EXPECT_FALSE(w.registroNuevo(c.tab));
        EXPECT_FALSE(w.modificado(c.tab));
        EXPECT_EQ(ws.state(), "233232");
    }
}

// The tab's own check does not catch a code that was stored after it read its rows. The database
// then has the last word, and its refusal must leave the tab as clear of half-made rows as the
// tab's own check does.
TEST(SaveMaster, ACodeTakenBehindTheGridsBackIsRefusedByTheDatabaseAndLeavesNothingPending)
{
    for (const MasterCase& c : masterCases()) {
        SCOPED_TRACE(c.table);
        Workspace ws(Arvendo::Castellano, c.seed);
        frmConfig& w = *ws.w;
        const QString table = QString::fromLatin1(c.table);
        w.showTab(c.tab);
        // The order matters: "nuevo" proposes 8 while it is still free, and only then is 8 stored
        // directly. That row is the first of the seed with code 7 changed to 8 and "Siete" to
        // "Ocho".
        vk::test::fireTool(w, "nuevo");
        // Another part of the program stores code 8 after the tab read its rows.
        ws.run({QString(c.seed[0]).replace("(7,", "(8,").replace("Siete", "Ocho")});
        c.fillRest(w);
        c.nameBox(w)->setText("Nuevo");
        ws.t.dialogs->clear();
        ws.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(w.GuardaDatos(int16_t(c.tab)));
        // This is the general message for a key the database refuses, not the tab's own duplicate
        // text, so it also shows which of the two checks found the code.
        EXPECT_EQ(ws.shown(), QStringList{"Ya existe el código, modifique el valor."});
        Recordset* rs = w.tabAt(c.tab)->dataControl()->recordset();
        EXPECT_EQ(rs->editMode(), Recordset::EditMode::None);
        // The table has three rows by now, but the tab's recordset keeps the two it read: neither
        // the foreign row nor the refused one has been added to it.
        EXPECT_EQ(rs->RecordCount(), 2);
        EXPECT_TRUE(w.registroNuevo(c.tab));
        EXPECT_EQ(ws.state(), "332323");

        // A new proposal skips the code taken meanwhile; the save then stores one row.
        // The record still open is given up first, as the operator would.
        if (w.tool("cancelar")->isEnabled()) vk::test::fireTool(w, "cancelar");
        vk::test::fireTool(w, "nuevo");
        // The table now holds 7, 3 and 8, so the proposal is 9. It takes in the row stored behind
        // the tab, which the code proposed before did not.
        EXPECT_EQ(c.codeBox(w)->text(), "9");
        c.fillRest(w);
        c.nameBox(w)->setText("Nuevo");
        EXPECT_TRUE(w.GuardaDatos(int16_t(c.tab)));
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM " + table + " WHERE Codi = 9").toInt(), 1);
        EXPECT_EQ(ws.scalar("SELECT " + QString::fromLatin1(c.nameField) + " FROM " + table + " WHERE Codi = 8").toString(),
                  "Ocho");
        // The rows are 7, 3, the 8 stored directly and the 9 just saved, so the refused attempt
        // added none.
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM " + table).toInt(), 4);
    }
}

// Saving a code below the largest must not pull the next proposal down. With 20 stored and then 5
// saved, "nuevo" offers 21 again and not 6.
TEST(SaveMaster, LowerCodeSavedKeepsTheProposalAboveTheLargest)
{
    Workspace ws(Arvendo::Castellano, {vk::test::pilotRow(20, "Veinte", "Mas")});
    frmConfig& w = *ws.w;
    TabPilots& tab = *w.tabPilots;
    w.showTab(frmConfig::TPilots);
    vk::test::fireTool(w, "nuevo");
    EXPECT_EQ(tab.txtPilot[0]->text(), "21");
    tab.txtPilot[0]->setText("5");
    tab.txtPilot[1]->setText("Cinco");
    tab.txtPilot[9]->setText("Roca");
    tab.DBPilotClub->setText("Club");
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TPilots));
    // The remembered code stays at the largest, 20, although the last record saved has code 5.
    EXPECT_EQ(w.UltimoCodiPilots, 20);
    vk::test::fireTool(w, "nuevo");
    EXPECT_EQ(tab.txtPilot[0]->text(), "21");
    // An empty car is stored empty; the club is required.
    EXPECT_EQ(ws.scalar("SELECT COALESCE(Cotxe, '<null>') FROM Pilots WHERE Codi = 5").toString(), "");
}

// The decimal comma and the decimal point must give the same number, while a text with both, as in
// a grouped number, is refused instead of being read in part.
TEST(SaveMaster, TrackNumbersReadTheSameWithCommaOrPointAndRefuseOtherText)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Pistes (Codi, NomPista, Recorregut, NumCarrils) VALUES (1, 'Uno', 42.5, 4)"});
    frmConfig& w = *ws.w;
    TabTracks& tab = *w.tabPistes;
    w.showTab(frmConfig::TPistes);
    vk::test::fireTool(w, "nuevo");
    tab.txtPistes[1]->setText("Dos");
    tab.txtPistes[2]->setText("12,5");
    // A lane count of zero is not stored as typed: the save turns it into 2, and the box shows the
    // 2 afterwards.
    tab.txtPistes[5]->setText("00");
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TPistes));
    // The seeded track has code 1, so the new one was given 2. The comma in "12,5" was read as the
    // decimal sign.
    EXPECT_DOUBLE_EQ(ws.scalar("SELECT Recorregut FROM Pistes WHERE Codi = 2").toDouble(), 12.5);
    EXPECT_EQ(ws.scalar("SELECT NumCarrils FROM Pistes WHERE Codi = 2").toInt(), 2);
    EXPECT_EQ(ws.scalar("SELECT Amplada FROM Pistes WHERE Codi = 2").toInt(), 0);
    EXPECT_EQ(tab.txtPistes[5]->text(), "2");

    // An existing track: the point reads as the comma did.
    tab.txtPistes[2]->setText("12.75");
    // After the first save the tab stays on track 2, so this is an edit of a stored record and the
    // UPDATE side of the save is tested.
    w.markModified(frmConfig::TPistes);
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TPistes));
    EXPECT_DOUBLE_EQ(ws.scalar("SELECT Recorregut FROM Pistes WHERE Codi = 2").toDouble(), 12.75);

    // Text that is no number (pasted) is refused and nothing changes.
    tab.txtPistes[2]->setText("1.234,5");
    w.markModified(frmConfig::TPistes);
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(w.GuardaDatos(frmConfig::TPistes));
    EXPECT_EQ(ws.shown().size(), 1);
    // Still the value of the save before: "1.234,5" was stored neither as 1.234 nor as 1234.5.
    EXPECT_DOUBLE_EQ(ws.scalar("SELECT Recorregut FROM Pistes WHERE Codi = 2").toDouble(), 12.75);
    EXPECT_TRUE(w.modificado(frmConfig::TPistes));
    EXPECT_EQ(ws.state(), "332323");
}

// The code identifies a stored record and is not changed by an edit. The name is saved under the
// old code, whatever the code box says, and the box then goes back to that code.
TEST(SaveMaster, AnExistingRecordKeepsItsCodeAndTheTabShowsIt)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Equips (Codi, NomEquip) VALUES (4, 'Rojo')",
                                       "INSERT INTO Equips (Codi, NomEquip) VALUES (5, 'Azul')"});
    frmConfig& w = *ws.w;
    TabTeams& tab = *w.tabEquips;
    w.showTab(frmConfig::TEquips);
    // The edit below must start from team 4, otherwise typing 5 would not be a change of code.
    ASSERT_EQ(tab.txtCodiEquip->text(), "4");
    tab.txtCodiEquip->setText("5");  // another team's code: no duplicate check on an edit
    tab.txtNomEquip->setText("Rojo GT");
    w.markModified(frmConfig::TEquips);
    ws.t.dialogs->clear();
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TEquips));
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_EQ(ws.scalar("SELECT NomEquip FROM Equips WHERE Codi = 4").toString(), "Rojo GT");
    // If the typed code chose the row to write, team 5 would now be called "Rojo GT".
    EXPECT_EQ(ws.scalar("SELECT NomEquip FROM Equips WHERE Codi = 5").toString(), "Azul");
    EXPECT_EQ(tab.txtCodiEquip->text(), "4");
    EXPECT_TRUE(tab.Command2->isEnabled());
}

// An index beyond the tabs and a negative one are both turned down with a plain false, without a
// dialog, so a caller must not expect the operator to have been told.
TEST(SaveMaster, OutOfRangeTabIndexesDoNothing)
{
    Workspace ws;
    ws.t.dialogs->clear();
    EXPECT_FALSE(ws.w->GuardaDatos(9));
    EXPECT_FALSE(ws.w->GuardaDatos(-1));
    EXPECT_TRUE(ws.shown().isEmpty());
}

// The largest code plus one would be 10000000, eight digits, which the box cannot hold. The
// proposal then turns to the gaps and offers the lowest code not in use.
TEST(SaveMaster, AfterTheLargestSevenDigitCodeNewOffersTheLowestFreeCode)
{
    for (const MasterCase& c : masterCases()) {
        SCOPED_TRACE(c.table);
        // Codes 7, 3 and 9999999, the largest code the box holds.
        QStringList seed = c.seed;
        seed << QStringLiteral("INSERT INTO %1 (Codi, %2) VALUES (9999999, 'Max')").arg(c.table, c.nameField);
        Workspace ws(Arvendo::Castellano, seed);
        frmConfig& w = *ws.w;
        const QString table = QString::fromLatin1(c.table);
        w.showTab(c.tab);
        ws.t.dialogs->clear();
        // Code 3 is in the seed, so after 1 and 2 the next free one is 4. Each record is saved
        // before the next "nuevo", since a code that is only proposed is still free and would be
        // offered again.
        for (const char* expected : {"1", "2", "4"}) {
            vk::test::fireTool(w, "nuevo");
            EXPECT_EQ(c.codeBox(w)->text(), expected);
            // Each record gets a name with its own code in it, so the query below proves that this
            // record, and no other, was stored under the code.
            c.nameBox(w)->setText(QStringLiteral("Nuevo %1").arg(expected));
            c.fillRest(w);
            ASSERT_TRUE(w.GuardaDatos(int16_t(c.tab)));
            EXPECT_EQ(ws.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Codi = %3").arg(c.nameField, table, expected))
                          .toString(),
                      QStringLiteral("Nuevo %1").arg(expected));
        }
        EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join("|").toStdString();
        // Three seeded rows and three saved ones.
        EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM " + table).toInt(), 6);
    }
}

// Code 0 is the heat plan's empty seat: a pilot or a team typed with it is
// refused where the code is typed, in the running language, and nothing is
// stored; the tab waits with the code selected.
TEST(SaveMaster, APilotOrTeamCodedZeroIsRefusedAndNothingIsStored)
{
    // Zero is typed as "0", "00" and "000" to show that the number is checked and not the text.
    struct Case {
        int tab;
        uint8_t idioma;
        const char* typed;
        const char* message;
    };
    // Pilots and teams are each tried in both languages. The whole message is compared because it
    // names the field and gives the range allowed.
    const Case cases[] = {
        {frmConfig::TPilots, Arvendo::Castellano, "0",
         "El campo CODIGO DEL PILOTO no puede ser 0: en las mangas el código 0 es un lugar vacío y sus vueltas no se "
         "contarían.\r\nEntre un código de 1 a 9999999."},
        {frmConfig::TEquips, Arvendo::Castellano, "00",
         "El campo CODIGO DEL EQUIPO no puede ser 0: en las mangas el código 0 es un lugar vacío y sus vueltas no se "
         "contarían.\r\nEntre un código de 1 a 9999999."},
        {frmConfig::TPilots, Arvendo::English, "000",
         "The field PILOT CODE can't be 0: in the heats code 0 is an empty seat, and its laps would not "
         "count.\r\nEnter a code from 1 to 9999999."},
        {frmConfig::TEquips, Arvendo::English, "0",
         "The field TEAM CODE can't be 0: in the heats code 0 is an empty seat, and its laps would not "
         "count.\r\nEnter a code from 1 to 9999999."},
    };
    for (const Case& k : cases) {
        // Picks the master case of the same tab, to use its boxes, its seed and its required
        // fields.
        for (const MasterCase& c : masterCases()) {
            if (c.tab != k.tab) continue;
            SCOPED_TRACE(std::string(c.table) + " " + k.typed + (k.idioma == Arvendo::English ? " en" : " es"));
            Workspace ws(k.idioma, c.seed);
            frmConfig& w = *ws.w;
            w.showTab(c.tab);
            vk::test::fireTool(w, "nuevo");
            c.fillRest(w);
            // Everything except the code is valid, so the zero is the only reason for the refusal.
            c.nameBox(w)->setText("Cero");
            c.codeBox(w)->setText(QString::fromLatin1(k.typed));
            ws.t.dialogs->clear();
            ws.t.dialogs->answer(mb::OK);
            EXPECT_FALSE(w.GuardaDatos(int16_t(c.tab)));
            EXPECT_EQ(ws.shown(), QStringList{QString::fromUtf8(k.message)});
            // value(0) gives a default entry when no dialog was shown, so this line fails as a
            // check instead of reading past the end of the list. The icon differs from that of a
            // taken code, which is shown with Information.
            EXPECT_EQ(ws.t.dialogs->shown().value(0).icon(), mb::Exclamation);
            EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM " + QString::fromLatin1(c.table)).toInt(), 2);
            EXPECT_EQ(w.focusWidget(), c.codeBox(w));
            // The whole text is selected, "00" as well as "0", so the next key typed replaces it.
            EXPECT_EQ(c.codeBox(w)->selectedText(), QString::fromLatin1(k.typed));
            EXPECT_TRUE(w.registroNuevo(c.tab));
            EXPECT_EQ(ws.state(), "332323");

            // Another code is stored as usual.
            c.codeBox(w)->setText("9");
            ws.t.dialogs->clear();
            // Stored under 9 although 8 was proposed: codes may leave a gap, and the refusal of
            // zero does not hold up the next save.
            EXPECT_TRUE(w.GuardaDatos(int16_t(c.tab)));
            EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM " + QString::fromLatin1(c.table) + " WHERE Codi = 9").toInt(), 1);
        }
    }
}

}  // namespace save_master_test
