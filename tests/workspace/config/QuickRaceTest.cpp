// The quick race tab driven through the window: a new quick race generated,
// stored with its heats and chosen again from the list; the checks of
// "Guardar mangas"; the classification's arguments.
#include "DataAccess.h"
#include "RaceFiles.h"
#include "TDBGrid.h"
#include "TabQuickRace.h"
#include "WorkspaceFixture.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>

// This file's own names, apart from those of the files compiled with it.
namespace quick_race_test {

using namespace vk;
using namespace vk::test;

namespace {

QStringList rowsIn(const QString& path, const QString& sql) { return test::queryRows(path, sql); }

struct QuickDesk : Workspace {
    explicit QuickDesk(uint8_t idioma = Arvendo::Castellano, const QStringList& seed = {}) : Workspace(idioma, seed)
    {
        w->showTab(frmConfig::TRapida);
        t.dialogs->clear();  // the load's port message
    }
    TabQuickRace& tab() const { return *w->tabRapida; }
    QString file(const QString& stored) const { return t.path("data/" + stored + ".mdb"); }
    // The grid's rows as shown.
    QStringList grid() const
    {
        QStringList out;
        QAbstractItemModel* m = tab().TDBRapida->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    }
    void enter(const QString& name, const QString& lanes, const QString& heats, const QString& list)
    {
        // The record still open is given up first, as the operator would.
        if (w->tool("cancelar")->isEnabled()) vk::test::fireTool(*w, "cancelar");
        vk::test::fireTool(*w, "nuevo");
        type(tab().txtNomCarreraR, name);
        type(tab().txtCarrilesR, lanes);
        type(tab().txtMangasR, heats);
        type(tab().txtCambioCarrilR, list);
    }
    void choose(const QString& stored)
    {
        ASSERT_TRUE(tab().DBList1->selectText(stored));
        QListWidgetItem* item = tab().DBList1->currentItem();
        QTest::mouseClick(tab().DBList1->viewport(), Qt::LeftButton, {}, tab().DBList1->visualItemRect(item).center());
    }
};

}  // namespace

TEST(QuickRace, GenerateStoreAndChooseAgain)
{
    QuickDesk d;
    TabQuickRace& t = d.tab();
    d.enter("Noche", "3", "2", "3,1,2");
    QTest::mouseClick(t.Command16, Qt::LeftButton);
    EXPECT_EQ(d.grid(), (QStringList{"1|1|1|Piloto Nº|1", "1|2|2|Piloto Nº|2", "1|3|3|Piloto Nº|3", "2|1|4|Piloto Nº|4",
                                     "2|2|5|Piloto Nº|5", "2|3|6|Piloto Nº|6"}));
    EXPECT_EQ(t.TDBRapida->model()->headerData(mangas::quick::Dorsal, Qt::Horizontal).toString(), "Dorsal");
    EXPECT_EQ(t.lblMangaAct->text(), "1");
    EXPECT_FALSE(QFileInfo::exists(d.file("Noche#")));  // generating writes nothing

    // The operator renames seat 2 and empties seat 5's first name in the grid.
    QAbstractItemModel* m = t.TDBRapida->model();
    ASSERT_TRUE(m->setData(m->index(1, mangas::quick::Nom), "Ana"));
    ASSERT_TRUE(m->setData(m->index(4, mangas::quick::Nom), ""));
    QTest::mouseClick(t.Command18, Qt::LeftButton);
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    // The first save stored the quick race; the plan made before it is the one stored.
    EXPECT_EQ(d.scalar("SELECT Carrils FROM Curses WHERE NomCursa = 'Noche#'").toInt(), 3);
    EXPECT_EQ(rowsIn(d.file("Noche#"), "SELECT Codi, Nom, Cognoms, Ranking, Enmanga FROM PilotsCursa ORDER BY rowid"),
              (QStringList{"1|Piloto Nº|1|0|-1", "2|Ana|2|0|-1", "3|Piloto Nº|3|0|-1", "4|Piloto Nº|4|0|-1", "5|-|5|0|-1",
                           "6|Piloto Nº|6|0|-1"}));
    EXPECT_EQ(rowsIn(d.file("Noche#"), "SELECT Ordre, Manga, Codi FROM Manga ORDER BY rowid"),
              (QStringList{"1|1|1", "2|1|2", "3|1|3", "1|2|4", "2|2|5", "3|2|6"}));
    EXPECT_EQ(rowsIn(d.file("Noche#"), "SELECT CambioCarril, nummangas, mangaactual FROM Config"),
              QStringList{"3,1,2,|2|0"});
    EXPECT_EQ(d.grid()[4], "2|2|5|-|5");
    EXPECT_TRUE(t.Command17->isEnabled());
    EXPECT_EQ(t.DBList1->text(), "Noche#");
    EXPECT_EQ(t.txtNomCarreraR->text(), "Noche#");

    // Another quick race, then "Noche#" chosen again from the list: its values, its heats, its file.
    d.enter("Otra", "2", "1", "1,2");
    QTest::mouseClick(t.Command18, Qt::LeftButton);
    ASSERT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    EXPECT_EQ(t.txtNomCarreraR->text(), "Otra#");
    EXPECT_EQ(d.grid(), (QStringList{"1|1|1|Piloto Nº|1", "1|2|2|Piloto Nº|2"}));
    t.lblMangaAct->setText("4");
    d.choose("Noche#");
    EXPECT_EQ(t.txtNomCarreraR->text(), "Noche#");
    EXPECT_EQ(t.txtCarrilesR->text(), "3");
    EXPECT_EQ(t.txtMangasR->text(), "2");
    EXPECT_EQ(t.txtCambioCarrilR->text(), "3,1,2,");
    EXPECT_TRUE(t.txtCarrilesR->isReadOnly());
    EXPECT_TRUE(t.txtNomCarreraR->isReadOnly());
    EXPECT_EQ(t.lblMangaAct->text(), "1");
    EXPECT_EQ(d.grid()[1], "1|2|2|Ana|2");
    EXPECT_EQ(d.grid().size(), 6);
    EXPECT_TRUE(t.PRapida1->isEnabled());
    EXPECT_TRUE(t.Command17->isEnabled());
    EXPECT_EQ(d.state(), "332323");
    for (DataControl* c : {d.w->PilotsCursa, d.w->Mangas, d.w->Config, d.w->Estado, d.w->MangaCrono, d.w->General})
        EXPECT_EQ(dc::databaseName(c), d.file("Noche#"));

    // A new quick race begun and given up for a stored one: its heats are stored in its own file, no new race.
    d.enter("Tercera", "3", "2", "1,2,3");
    d.choose("Noche#");
    EXPECT_FALSE(d.w->registroNuevo(frmConfig::TRapida));

    // "Guardar mangas" on a chosen plan stores the edits as they are, without regenerating.
    ASSERT_TRUE(m->setData(m->index(0, mangas::quick::Cognoms), "Gil"));
    QTest::mouseClick(t.Command18, Qt::LeftButton);
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    EXPECT_EQ(rowsIn(d.file("Noche#"), "SELECT Codi, Nom, Cognoms FROM PilotsCursa ORDER BY rowid").mid(0, 2),
              (QStringList{"1|Piloto Nº|Gil", "2|Ana|2"}));
    EXPECT_EQ(rowsIn(d.file("Otra#"), "SELECT COUNT(*) FROM PilotsCursa"), QStringList{"2"});
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Curses").toInt(), 2);
}

// The operator's three ways into a cell of the heats grid.
enum class Gesture { F2, Typing, DoubleClick };

const char* gestureName(Gesture g)
{
    switch (g) {
    case Gesture::F2: return "F2";
    case Gesture::Typing: return "typing";
    case Gesture::DoubleClick: return "double click";
    }
    return "";
}

// Puts `text` into the cell (row, column) of `grid` as the operator does,
// through the view's viewport and the keyboard, ending with Return.
void editCell(TDBGrid* grid, int row, int column, const QString& text, Gesture how)
{
    // The operator's window is the active one: keys and the editor's focus go there.
    QApplication::setActiveWindow(grid->window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window()));
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(grid->currentIndex(), grid->model()->index(row, column));
    QString rest = text;
    switch (how) {
    case Gesture::F2:
        QTest::keyClick(grid, Qt::Key_F2);
        break;
    case Gesture::DoubleClick:
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        break;
    case Gesture::Typing:
        // The first key typed replaces the cell's text; an empty cell is a
        // key typed and taken back.
        QTest::keyClick(grid, text.isEmpty() ? 'x' : text.at(0).toLatin1());
        rest = text.mid(1);
        break;
    }
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "no edit began by " << gestureName(how);
    if (how == Gesture::Typing) {
        EXPECT_EQ(editor->text(), text.isEmpty() ? QStringLiteral("x") : text.left(1));
        if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Backspace);
    } else {
        // The editor holds the cell's text: the operator selects it and types over it.
        EXPECT_EQ(editor->text(), grid->model()->index(row, column).data().toString());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Backspace);
    }
    QTest::keyClicks(editor, rest);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid commits the edit once the editor has had its key
    EXPECT_NE(QApplication::focusWidget(), editor);
}

TEST(QuickRace, TheHeatsGridTakesTheOperatorsEditsThroughMouseAndKeys)
{
    for (Gesture how : {Gesture::F2, Gesture::Typing, Gesture::DoubleClick}) {
        SCOPED_TRACE(gestureName(how));
        QuickDesk d;
        TabQuickRace& t = d.tab();
        d.enter("Final", "2", "1", "1,2");
        vk::test::fireTool(*d.w, "guardar");
        ASSERT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
        QTest::mouseClick(t.Command16, Qt::LeftButton);
        ASSERT_EQ(d.grid(), (QStringList{"1|1|1|Piloto Nº|1", "1|2|2|Piloto Nº|2"}));

        // Pilot 1 renamed, pilot 2's surname emptied: each edit reaches the grid's table at its Return.
        editCell(t.TDBRapida, 0, mangas::quick::Nom, QStringLiteral("Ana"), how);
        EXPECT_EQ(d.w->session().ArrayMangas.text(0, mangas::quick::Nom), "Ana");
        editCell(t.TDBRapida, 1, mangas::quick::Cognoms, QString(), how);
        EXPECT_EQ(d.w->session().ArrayMangas.text(1, mangas::quick::Cognoms), "");
        EXPECT_EQ(d.grid(), (QStringList{"1|1|1|Ana|1", "1|2|2|Piloto Nº|"}));

        QTest::mouseClick(t.Command18, Qt::LeftButton);
        EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
        EXPECT_EQ(rowsIn(d.file("Final#"), "SELECT Codi, Nom, Cognoms FROM PilotsCursa ORDER BY rowid"),
                  (QStringList{"1|Ana|1", "2|Piloto Nº|-"}));
        EXPECT_EQ(rowsIn(d.file("Final#"), "SELECT Codi, Nom, Cognoms FROM Manga ORDER BY rowid"),
                  (QStringList{"1|Ana|1", "2|Piloto Nº|-"}));
        EXPECT_EQ(d.grid(), (QStringList{"1|1|1|Ana|1", "1|2|2|Piloto Nº|-"}));
    }
}

TEST(QuickRace, TheHeatsGridsNumbersTakeDigitsOnly)
{
    QuickDesk d;
    TabQuickRace& t = d.tab();
    d.enter("Final", "2", "1", "1,2");
    QTest::mouseClick(t.Command16, Qt::LeftButton);
    // Letters never reach a number; an emptied number keeps its value.
    editCell(t.TDBRapida, 0, mangas::quick::Dorsal, QStringLiteral("7x"), Gesture::F2);
    editCell(t.TDBRapida, 1, mangas::quick::Dorsal, QString(), Gesture::DoubleClick);
    EXPECT_EQ(d.grid(), (QStringList{"1|1|7|Piloto Nº|1", "1|2|2|Piloto Nº|2"}));
    QTest::mouseClick(t.Command18, Qt::LeftButton);
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    EXPECT_EQ(rowsIn(d.file("Final#"), "SELECT Codi FROM PilotsCursa ORDER BY rowid"), (QStringList{"7", "2"}));
}

TEST(QuickRace, GuardarMangasChecksAndARefusedFirstSaveStoresNothing)
{
    QuickDesk d(Arvendo::English);
    TabQuickRace& t = d.tab();
    // H·L does not fit the plan: generated afresh. A refused first save
    // (lanes wrong) stops "Guardar mangas" before any file is written.
    const struct {
        const char* name;
        const char* lanes;
        const char* heats;
        const char* list;
        const char* message;
    } cases[] = {
        {"", "3", "2", "1,2,3", "Enter a value in RACE NAME"},
        {"Q", "", "2", "1,2,3", "Enter a value in N. OF LANES"},
        {"Q", "3", "", "1,2,3", "Enter a value in N. OF HEATS"},
        {"Q", "3", "2", "", "Enter a value in LANE CHANGE"},
        {"Q", "3", "2", "1,1,2", "The lane n. '1' is wrong."},
        {"Q", "3", "2", "1,0,2", "The lane n. '0' is wrong."},
        {"Q", "3", "2", ",,", "The lane change can't be null. Modify the values."},
    };
    for (const auto& c : cases) {
        d.enter(c.name, c.lanes, c.heats, c.list);
        d.t.dialogs->clear();
        d.t.dialogs->answer(mb::OK);
        QTest::mouseClick(t.Command18, Qt::LeftButton);
        EXPECT_EQ(d.shown(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Curses").toInt(), 0) << c.message;
    }
    // A name already held by a quick race: message 69 from the save, and no heats written anywhere.
    d.enter("Q", "3", "1", "1,2,3");
    d.t.dialogs->clear();
    QTest::mouseClick(t.Command18, Qt::LeftButton);
    ASSERT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    EXPECT_EQ(rowsIn(d.file("Q#"), "SELECT COUNT(*) FROM Manga"), QStringList{"3"});
    d.enter("Q", "2", "1", "1,2");
    QTest::mouseClick(t.Command16, Qt::LeftButton);
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::OK);
    QTest::mouseClick(t.Command18, Qt::LeftButton);
    EXPECT_EQ(d.shown(), QStringList{"There's already a quick race with that name."});
    EXPECT_EQ(rowsIn(d.file("Q#"), "SELECT COUNT(*) FROM Manga"), QStringList{"3"});
    EXPECT_FALSE(t.Command17->isEnabled());
}

// A quick race of 0 heats has no seat, and no lap of it would count: 0 is
// refused wherever the heats are read from the box, in the running
// language, with the box to correct; nothing is stored or generated.
TEST(QuickRace, ZeroHeatsAreRefusedWhereTheyAreTyped)
{
    struct Case {
        uint8_t idioma;
        const char* heats;
        const char* message;
    };
    const Case cases[] = {
        {Arvendo::Castellano, "0",
         "El campo Nº MANGAS no puede ser 0: la carrera rápida ha de tener al menos una manga, o no se cuenta ninguna "
         "vuelta.\r\nEntre un número de mangas de 1 a 99."},
        {Arvendo::English, "00",
         "The field N. of HEATS can't be 0: the quick race needs at least one heat, or no lap is counted.\r\nEnter a "
         "number of heats from 1 to 99."},
    };
    const char* const gestures[] = {"guardar", "Generar mangas", "Guardar mangas"};
    for (const Case& c : cases) {
        for (const char* gesture : gestures) {
            SCOPED_TRACE(std::string(gesture) + " " + c.heats);
            QuickDesk d(c.idioma);
            TabQuickRace& t = d.tab();
            d.enter("Cero", "2", QString::fromLatin1(c.heats), "1,2");
            d.t.dialogs->clear();
            d.t.dialogs->answer(mb::OK);
            if (std::string(gesture) == "guardar") vk::test::fireTool(*d.w, "guardar");
            else QTest::mouseClick(std::string(gesture) == "Generar mangas" ? t.Command16 : t.Command18, Qt::LeftButton);
            EXPECT_EQ(d.shown(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(d.t.dialogs->shown().value(0).icon(), mb::Exclamation);
            EXPECT_EQ(d.w->focusWidget(), t.txtMangasR);
            EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM Curses").toInt(), 0);
            EXPECT_FALSE(QFileInfo::exists(d.file("Cero#")));
            EXPECT_EQ(t.TDBRapida->model()->rowCount(), 0);
            EXPECT_FALSE(t.Command17->isEnabled());
        }
    }
}

// Dorsal 0 is the heats' empty seat: "Guardar mangas" refuses it, naming the
// heat and the order, with the cell current; the heats are stored once it
// holds another number.
TEST(QuickRace, ADorsalOfZeroIsRefusedAndTheHeatsWaitForAnother)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        QuickDesk d(idioma);
        TabQuickRace& t = d.tab();
        d.enter("Dorsal", "2", "2", "1,2");
        QTest::mouseClick(t.Command16, Qt::LeftButton);
        QAbstractItemModel* m = t.TDBRapida->model();
        ASSERT_TRUE(m->setData(m->index(3, mangas::quick::Dorsal), "0"));
        d.t.dialogs->clear();
        d.t.dialogs->answer(mb::OK);
        QTest::mouseClick(t.Command18, Qt::LeftButton);
        EXPECT_EQ(d.shown(),
                  QStringList{idioma == Arvendo::English
                                  ? QStringLiteral("Heat 2, order 2, has number 0: in the heats number 0 is an empty "
                                                   "seat, and its laps would not count.\r\nEnter a number from 1 to "
                                                   "9999999 and save the heats again.")
                                  : QStringLiteral("La manga 2, orden 2, tiene el dorsal 0: en las mangas el dorsal 0 es "
                                                   "un lugar vacío y sus vueltas no se contarían.\r\nEntre un dorsal de "
                                                   "1 a 9999999 y vuelva a guardar las mangas.")});
        EXPECT_EQ(t.TDBRapida->currentIndex(), m->index(3, mangas::quick::Dorsal));
        EXPECT_EQ(rowsIn(d.file("Dorsal#"), "SELECT COUNT(*) FROM Manga"), QStringList{"0"});
        EXPECT_EQ(rowsIn(d.file("Dorsal#"), "SELECT COUNT(*) FROM PilotsCursa"), QStringList{"0"});

        ASSERT_TRUE(m->setData(m->index(3, mangas::quick::Dorsal), "7"));
        d.t.dialogs->clear();
        QTest::mouseClick(t.Command18, Qt::LeftButton);
        EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
        EXPECT_EQ(rowsIn(d.file("Dorsal#"), "SELECT Codi FROM Manga ORDER BY rowid"), (QStringList{"1", "2", "3", "7"}));
        EXPECT_TRUE(t.Command17->isEnabled());
    }
}

TEST(QuickRace, AChosenQuickRaceWithoutAFileOfItsOwnStaysClosed)
{
    // A file gone, and a stored name that names no file of the data folder.
    for (const char* stored : {"Sola#", "../slot#"}) {
        QuickDesk d(Arvendo::Castellano,
                    {QStringLiteral("INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES (?, 'Rapida', "
                                    "'Rapida', 2, -1)")
                         .replace("?", "'" + QString::fromLatin1(stored) + "'")});
        TabQuickRace& t = d.tab();
        d.t.dialogs->answer(mb::OK);
        d.choose(QString::fromLatin1(stored));
        EXPECT_EQ(d.shown().size(), 1) << stored;
        EXPECT_FALSE(t.PRapida1->isEnabled()) << stored;
        EXPECT_FALSE(t.Command17->isEnabled()) << stored;
        EXPECT_EQ(t.TDBRapida->model()->rowCount(), 0) << stored;
        EXPECT_FALSE(QFileInfo::exists(d.file("Sola#")));
    }
}

TEST(QuickRace, ImpGeneralOpensTheClassificationOfTheFirstPass)
{
    QuickDesk d;
    TabQuickRace& t = d.tab();
    std::vector<TabQuickRace::GeneralArgs> opened;
    t.openGeneral = [&](const TabQuickRace::GeneralArgs& a) { opened.push_back(a); };
    QTest::mouseClick(t.Command19, Qt::LeftButton);  // panel closed: the button cannot be reached
    d.enter("Noche", "3", "1", "1,2,3");
    QTest::mouseClick(t.Command18, Qt::LeftButton);
    ASSERT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    QTest::mouseClick(t.Command19, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].Mirec, "SELECT General.*, PilotsCursa.Nom, PilotsCursa.Cognoms FROM [General] INNER JOIN PilotsCursa "
                               "ON General.CodiPilot = PilotsCursa.Codi");
    EXPECT_EQ(opened[0].Miorder, " ORDER BY General.TotalVueltas DESC , General.Coma DESC ");
    EXPECT_EQ(opened[0].Mibase, d.file("Noche#"));
    EXPECT_EQ(opened[0].Numcarrils, "3");
    EXPECT_EQ(opened[0].Pasada, 1);
    // Before the first heat ends the file has no pass column: it is added, so
    // the classification reads an empty pass instead of failing.
    EXPECT_EQ(rowsIn(d.file("Noche#"), "SELECT COUNT(*) FROM General WHERE Pasada = 1"), QStringList{"0"});
    // An empty name box: nothing.
    // The record still open is given up first, as the operator would.
    if (d.w->tool("cancelar")->isEnabled()) vk::test::fireTool(*d.w, "cancelar");
    vk::test::fireTool(*d.w, "nuevo");
    QTest::mouseClick(t.Command19, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u);
}

TEST(QuickRace, PicturesOfTheTabWithItsHeatsInBothLanguages)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        QuickDesk d(idioma);
        TabQuickRace& t = d.tab();
        d.enter("Noche", "3", "2", "1,2,3");
        QTest::mouseClick(t.Command16, Qt::LeftButton);
        const bool es = idioma == Arvendo::Castellano;
        EXPECT_EQ(t.Command16->text(), es ? "Generar mangas" : "Generate heats");
        EXPECT_EQ(t.TDBRapida->model()->headerData(mangas::quick::Cognoms, Qt::Horizontal).toString(),
                  es ? "Apellidos" : "Surname");
        EXPECT_EQ(t.TDBRapida->model()->index(0, mangas::quick::Nom).data().toString(), es ? "Piloto Nº" : "Driver ");
        if (qEnvironmentVariableIsSet("VK_SHOTS_DIR"))
            d.w->grab().save(qEnvironmentVariable("VK_SHOTS_DIR") + (es ? "/quickrace-es.png" : "/quickrace-en.png"));
    }
}

}  // namespace quick_race_test
