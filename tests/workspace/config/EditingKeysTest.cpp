// The workspace's boxes and grids as the operator types into them: leaving
// the lane-change box, editing shortcuts through the key filters, the points
// grid, the code of a saved record, decimal numbers, and the message of a
// port that does not exist.
#include "MSComm.h"
#include "TDBGrid.h"
#include "TabCars.h"
#include "TabChampionships.h"
#include "TabClubs.h"
#include "TabGeneral.h"
#include "TabPilots.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "TabTeams.h"
#include "TabTracks.h"
#include "WorkspaceFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

// This file's own names, apart from those of the files compiled with it.
namespace editing_keys_test {

using namespace vk;
using vk::test::Workspace;
using vk::test::pilotRow;

namespace {

void clickRow(TDBGrid* grid, int row, int col = 1)
{
    const QModelIndex i = grid->model()->index(row, col);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

// The window takes the keyboard, so focus moves raise their focus events.
void activate(Workspace& ws)
{
    ws.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ws.w.get(), 60000));
}

}  // namespace

TEST(EditingKeys, TabAndReturnLeaveTheLaneChangeBoxAndStoreIt)
{
    Workspace ws;
    activate(ws);
    TabGeneral& g = *ws.w->tabGeneral;
    ws.w->showTab(frmConfig::TGeneral);
    auto tempsCanvi = [&] { return ws.scalar("SELECT TempsCanvi FROM Configuracio").toInt(); };

    const struct {
        Qt::Key key;
        const char* typed;
        const char* shown;
        int stored;
    } cases[] = {{Qt::Key_Tab, "75", "60", 60}, {Qt::Key_Return, "12", "12", 12}, {Qt::Key_Enter, "7", "7", 7}};
    for (const auto& c : cases) {
        g.Text2->setFocus();
        g.Text2->selectAll();
        QTest::keyClicks(g.Text2, QString::fromLatin1(c.typed));
        QTest::keyClick(g.Text2, c.key);
        EXPECT_FALSE(g.Text2->hasFocus()) << c.typed;
        EXPECT_EQ(g.Text2->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(tempsCanvi(), c.stored);
    }
    EXPECT_EQ(ws.state(), "333333");  // stored at once, not a pending change of the tab
}

TEST(EditingKeys, EditingShortcutsPassEveryFilteredBox)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Jarama', 4)"});
    activate(ws);
    frmConfig& w = *ws.w;
    // Boxes of a record take "nuevo" first; the general tab's box and the
    // race panel's passes box are typed into as they are.
    const struct {
        int tab;
        QLineEdit* box;
        bool letters;
        bool asIs;
    } boxes[] = {{frmConfig::TCurses, w.tabCurses->txtCursa[0], true, false},
                 {frmConfig::TPistes, w.tabPistes->txtPistes[3], false, false},
                 {frmConfig::TPistes, w.tabPistes->txtPistes[2], false, false},
                 {frmConfig::TGeneral, w.tabGeneral->Text2, false, true},
                 {frmConfig::TRapida, w.tabRapida->txtNomCarreraR, true, false},
                 {frmConfig::TRapida, w.tabRapida->txtCarrilesR, false, false},
                 {frmConfig::TRapida, w.tabRapida->txtMangasR, false, false},
                 {frmConfig::TCurses, w.tabCurses->txtRep, false, true}};
    for (const auto& b : boxes) {
        QLineEdit* box = b.box;
        const std::string name = box->objectName().toStdString();
        w.showTab(b.tab);
        if (box == w.tabCurses->txtRep) w.tabCurses->PanCarrera->show();
        if (!b.asIs) vk::test::fireTool(w, "nuevo");
        ASSERT_TRUE(box->isEnabled() && !box->isReadOnly()) << name;
        box->setText(QStringLiteral("12"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), "12") << name;
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "12") << name;
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "") << name;
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "12") << name;
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "") << name;
        // Typed characters are still judged.
        QTest::keyClicks(box, QStringLiteral("x."));
        EXPECT_EQ(box->text(), b.letters ? "x" : "") << name;
        if (!b.asIs) vk::test::fireTool(w, "cancelar");
    }
    w.tabCurses->PanCarrera->hide();
    // Copying changes nothing, so the tab stays browsing; cutting marks it.
    w.showTab(frmConfig::TPistes);
    auto* width = w.tabPistes->txtPistes[3];
    ASSERT_EQ(ws.state(), "233232");
    width->setText("45");
    width->setFocus();
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(width, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ws.state(), "233232");
    QTest::keyClick(width, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ws.state(), "332323");
}

TEST(EditingKeys, ThePointsGridTakesDigitsOnly)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Campeonats (NomCampeonat) VALUES ('Liga')"});
    activate(ws);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    clickRow(t.TDBCampeon, 0);
    QTest::mouseClick(t.cmdPuntos, Qt::LeftButton);
    ASSERT_TRUE(t.PanPunts->isVisible());
    TDBGrid* grid = t.TDBPunts;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, punts::Points));
    QTest::keyClicks(grid, QStringLiteral("x"));  // refused before any editor opens
    EXPECT_EQ(grid->findChild<QLineEdit*>(), nullptr);
    QTest::keyClicks(grid, QStringLiteral("2"));
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("5x.,-"));
    EXPECT_EQ(editor->text(), "25");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the cell and lets its editor go through queued calls.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(t.ArrayPunts->item(0, punts::Points)->text(), "25");

    // Pasted text with a letter does not go in either.
    grid->setCurrentIndex(grid->model()->index(1, punts::Points));
    QTest::keyClicks(grid, QStringLiteral("3"));
    editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("0x"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the cell and lets its editor go through queued calls.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(t.ArrayPunts->item(1, punts::Points)->text(), "12");

    ws.t.dialogs->clear();
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TCampeonats)) << ws.shown().join(" / ").toStdString();
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_EQ(ws.scalar("SELECT P1 || ',' || P2 FROM Campeonats").toString(), "25,12");
}

TEST(EditingKeys, TheCodeOfASavedRecordCannotBeChanged)
{
    Workspace ws(Arvendo::Castellano, {pilotRow(3, "Ana", "Puig")});
    activate(ws);
    frmConfig& w = *ws.w;
    TabPilots& t = *w.tabPilots;
    QLineEdit* code = t.txtPilot[0];
    w.showTab(frmConfig::TPilots);
    clickRow(t.TDBPilots, 0);
    ASSERT_EQ(code->text(), "3");
    ws.type(code, "9");
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_EQ(code->text(), "3");
    ws.type(t.txtPilot[1], "s");
    ws.t.dialogs->clear();
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TPilots));
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_EQ(ws.scalar("SELECT Codi || ' ' || Nom FROM Pilots").toString(), "3 Anas");

    // A new record takes its code; once saved, its code is locked too.
    vk::test::fireTool(w, "nuevo");
    EXPECT_FALSE(code->isReadOnly());
    code->selectAll();
    ws.type(code, "39");
    ws.type(t.txtPilot[1], "Luis");
    ws.type(t.txtPilot[9], "Mas");
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TPilots)) << ws.shown().join(" / ").toStdString();
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Pilots WHERE Codi = 39").toInt(), 1);
    EXPECT_TRUE(code->isReadOnly());
    // Cancelling a new record locks the code of the record shown again.
    vk::test::fireTool(w, "nuevo");
    vk::test::fireTool(w, "cancelar");
    EXPECT_TRUE(code->isReadOnly());
}

// Every master tab locks the code of the record it shows.
TEST(EditingKeys, EveryMasterTabLocksTheCodeOfASavedRecord)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (3, 'Jarama', 4)",
                                       "INSERT INTO Clubs (Codi, NomClub) VALUES (3, 'Montseny')",
                                       "INSERT INTO Equips (Codi, NomEquip) VALUES (3, 'Rojos')",
                                       "INSERT INTO Cotxes (Codi, Model) VALUES (3, 'GT40')"});
    activate(ws);
    frmConfig& w = *ws.w;
    const struct {
        int tab;
        TDBGrid* grid;
        QLineEdit* code;
    } tabs[] = {{frmConfig::TPistes, w.tabPistes->TDBPistes, w.tabPistes->txtPistes[0]},
                {frmConfig::TClubs, w.tabClubs->TDBClubs, w.tabClubs->txtClub[0]},
                {frmConfig::TEquips, w.tabEquips->TDBEquips, w.tabEquips->txtCodiEquip},
                {frmConfig::TCotxes, w.tabCotxes->TDBCotxes, w.tabCotxes->txtCotxe[0]}};
    for (const auto& t : tabs) {
        const std::string name = t.code->objectName().toStdString();
        w.showTab(t.tab);
        clickRow(t.grid, 0, 0);
        ASSERT_EQ(t.code->text(), "3") << name;
        ws.type(t.code, "9");
        EXPECT_EQ(t.code->text(), "3") << name;
        vk::test::fireTool(w, "nuevo");
        EXPECT_FALSE(t.code->isReadOnly()) << name;
        vk::test::fireTool(w, "cancelar");
        EXPECT_TRUE(t.code->isReadOnly()) << name;
    }
}

// A championship's name is its key: once saved it is not typed over.
TEST(EditingKeys, TheNameOfASavedChampionshipCannotBeChanged)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Campeonats (NomCampeonat) VALUES ('Liga')"});
    activate(ws);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    QLineEdit* name = t.txtCampeon[0];
    w.showTab(frmConfig::TCampeonats);
    clickRow(t.TDBCampeon, 0, 0);
    ASSERT_EQ(name->text(), "Liga");
    ws.type(name, "s");
    EXPECT_EQ(name->text(), "Liga");
    EXPECT_TRUE(name->isReadOnly());

    // A new championship takes its name; once saved, the name is locked too.
    vk::test::fireTool(w, "nuevo");
    EXPECT_FALSE(name->isReadOnly());
    ws.type(name, "Copa");
    ws.t.dialogs->clear();
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TCampeonats)) << ws.shown().join(" / ").toStdString();
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Campeonats WHERE NomCampeonat = 'Copa'").toInt(), 1);
    EXPECT_TRUE(name->isReadOnly());
    vk::test::fireTool(w, "nuevo");
    vk::test::fireTool(w, "cancelar");
    EXPECT_TRUE(name->isReadOnly());
}

TEST(EditingKeys, DecimalNumbersReadTheSameInTheGridAndInTheBox)
{
    Workspace ws(Arvendo::English,
                 {"INSERT INTO Pistes (Codi, NomPista, Recorregut, NumCarrils) VALUES (1, 'Jarama', 12.5, 4)"});
    frmConfig& w = *ws.w;
    TabTracks& t = *w.tabPistes;
    w.showTab(frmConfig::TPistes);
    clickRow(t.TDBPistes, 0);
    EXPECT_EQ(t.TDBPistes->model()->index(0, 2).data().toString(), "12,5");
    EXPECT_EQ(t.txtPistes[2]->text(), "12,5");
    // What the box shows is what the save reads back.
    ws.type(t.txtPistes[1], " Norte");
    ASSERT_TRUE(w.GuardaDatos(frmConfig::TPistes));
    EXPECT_DOUBLE_EQ(ws.scalar("SELECT Recorregut FROM Pistes").toDouble(), 12.5);
    EXPECT_EQ(t.txtPistes[2]->text(), "12,5");
    EXPECT_EQ(t.TDBPistes->model()->index(0, 2).data().toString(), "12,5");
}

// The points of a championship's initial classification are edited in the
// grid itself: the cell's editor shows the number as the cell does.
TEST(EditingKeys, ADecimalCellIsEditedAsItIsShown)
{
    Workspace ws(Arvendo::English,
                 {"INSERT INTO Campeonats (NomCampeonat) VALUES ('Liga')",
                  "INSERT INTO PilotsCampeonat (NomCampeonat, Ranking, Codi, Nom, Cognoms, Punts) "
                  "VALUES ('Liga', 1, 1, 'Ana', 'Sol', 12.5)"});
    activate(ws);
    frmConfig& w = *ws.w;
    TabChampionships& t = *w.tabCampeonats;
    w.showTab(frmConfig::TCampeonats);
    clickRow(t.TDBCampeon, 0, 0);
    QTest::mouseClick(t.btnClasPilots, Qt::LeftButton);
    ASSERT_TRUE(t.PanClasIni->isVisible());
    TDBGrid* grid = t.TDBClasIni;
    auto cell = [&] { return grid->model()->index(0, 4).data().toString(); };
    EXPECT_EQ(cell(), "12,5");
    auto points = [&] { return ws.scalar("SELECT Punts FROM PilotsCampeonat"); };

    const struct {
        const char* typed;
        const char* shown;
        double stored;
    } cases[] = {{"7,25", "7,25", 7.25}, {"3.5", "3,5", 3.5}, {"8x", "8", 8}};
    for (const auto& c : cases) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 4));
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << c.typed;
        EXPECT_EQ(editor->text(), cell()) << c.typed;
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(cell(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(points().toDouble(), c.stored) << c.typed;
        EXPECT_EQ(points().typeId(), QMetaType::Double) << c.typed;
    }
}

TEST(PortMessage, AMissingPortNamesTheDeviceTriedInTheRunningLanguage)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        Workspace ws(idioma, {}, false);
        ws.t.dialogs->answer(mb::OK);
        ws.w->Form_Load();
        const QString device = ws.t.path("no-such-device");
        ASSERT_EQ(ws.shown().size(), 1);
        const QString text = ws.shown()[0];
        // The operator's to mend, not a fault of the program: told plainly.
        if (idioma == Arvendo::Castellano) {
            EXPECT_EQ(text, "El puerto COM1 no existe: se ha intentado abrir el dispositivo serie " + device + " y no existe.");
        } else {
            EXPECT_EQ(text, "Port COM1 does not exist: the serial device " + device + " was tried and does not exist.");
        }
        EXPECT_FALSE(text.contains("Invalid port number"));
        EXPECT_FALSE(ws.w->MSComm1().PortOpen());
    }
}

}  // namespace editing_keys_test
