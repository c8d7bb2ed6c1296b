// "Importar Excel" of the race's pilots and teams panels: workbooks written
// by real spreadsheet writers, imported through the window's buttons.
#include "DataAccess.h"
#include "DataControl.h"
#include "RaceFiles.h"
#include "SpreadsheetImport.h"
#include "TDBGrid.h"
#include "TabPilots.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"
#include "XlsxKit.h"
#include "QtPrinters.h"

#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QGuiApplication>
#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <initializer_list>
#include <iostream>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// This file's own names, apart from those of the files compiled with it.
namespace import_buttons_test {

// Readable texts in failure messages (the same printer as the link's tests).

using namespace vk;
using vk::test::Workspace;

namespace {

QString fixture(const char* name) { return QStringLiteral(VK_SHEETS_FIXTURES "/") + QString::fromUtf8(name); }

const QStringList kSeed{
    "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Jarama', 4)",
    "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Carrera', 'Jarama', '0', 4, -1)",
    "INSERT INTO Clubs (Codi, NomClub) VALUES (1, 'Slot Club Reus')",
    "INSERT INTO Pilots (Codi, Nom, Cognoms, Club) VALUES (1, 'Pau', 'Antic', 'General'), "
    "(2, 'Marta', 'Sánchez', 'Slot Club Reus'), (40, 'Joan', 'Vell', 'General')",
    "INSERT INTO Equips (Codi, NomEquip) VALUES (7, 'Veteranos')",
    "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (7, 1, 'Pau', 'Antic'), "
    "(7, 2, 'Marta', 'Sánchez')",
};

struct ImportWorkspace : Workspace {
    explicit ImportWorkspace(uint8_t idioma = Arvendo::Castellano, const QStringList& more = {},
                             const QString& folder = {})
        : Workspace(vk::test::InFolder{folder}, idioma, kSeed + more)
    {
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase("Carrera", RaceTemplate::CarreraVPT);
        EXPECT_TRUE(made.ok());
        raceFile = made.ok() ? made->path : QString();
        auto db = Database::open(raceFile);
        EXPECT_TRUE(db.ok());
        EXPECT_TRUE((*db)->exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (40, 'Joan', 'Vell')").ok());
        EXPECT_TRUE((*db)->exec("INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (7, 'Veteranos', ' ')").ok());
        w->showTab(frmConfig::TCurses);
        races().CmDlg1 = [this](QWidget*, const QString& title, const QString& filter) {
            titles << title;
            filters << filter;
            return chosen;
        };
    }
    TabRaces& races() const { return *w->tabCurses; }

    // Rows of a table as "a|b|c" texts ordered by `order`.
    QStringList rows(const QString& file, const QString& table, const QString& columns, const QString& order)
    {
        QStringList out;
        auto db = Database::open(file);
        if (!db.ok()) return {db.error().description};
        auto q = (*db)->query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order));
        if (!q.ok()) return {q.error().description};
        while (q->next()) {
            QStringList cells;
            for (int i = 0; i < q->record().count(); ++i)
                cells << (q->value(i).isNull() ? QStringLiteral("<null>") : q->value(i).toString());
            out << cells.join(u'|');
        }
        return out;
    }
    QStringList master(const QString& table, const QString& columns, const QString& order)
    {
        return rows(t.path("slot.mdb"), table, columns, order);
    }
    // Every row an import may touch.
    QStringList everything()
    {
        return master("Pilots", "*", "Codi") + master("Equips", "*", "Codi") + master("PilotsEquip", "*", "rowid") +
               rows(raceFile, "PilotsCursa", "*", "Codi") + rows(raceFile, "EquipsCursa", "*", "Codi");
    }
    // `answers`: the boxes the click is expected to show, answered in order.
    void click(QPushButton* b, std::initializer_list<int> answers = {})
    {
        t.dialogs->clear();
        for (int a : answers) t.dialogs->answer(a);
        b->click();
    }

    QString raceFile;
    QString chosen;
    QStringList titles, filters;
};

const QStringList kPilots = {
    "1|José|García Pérez|Slot Club Reus",
    "2|Núria|O'Connor|General",
    "3|Ángel|Muñoz|Club d´Osona",
    "4|Pere|2002|12.5",
    "5|Marta|Sánchez|Slot Club Reus",
};

}  // namespace

class ImportButtons : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportButtons, PilotsThenTeamsFromAWorkbook)
{
    ImportWorkspace ws;
    frmConfig& w = *ws.w;
    TabRaces& t = ws.races();

    // The pilots panel of the race shown in the list.
    ws.click(t.cmdCursaPilots);
    EXPECT_TRUE(ws.shown().isEmpty());
    EXPECT_TRUE(t.PanPilots->isVisible());
    EXPECT_EQ(ws.state(), "333333");
    EXPECT_EQ(t.TDBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(t.TDBCursaPilots->model()->rowCount(), 3);

    ws.chosen = fixture(GetParam());
    ws.click(t.Command21, {mb::Yes});
    EXPECT_EQ(ws.titles, QStringList{"Seleccione el fichero"});
    EXPECT_TRUE(ws.filters.value(0).contains("*.xls"));
    ASSERT_EQ(ws.shown(), QStringList{sheets::SpreadsheetImport::questionText(Arvendo::Castellano, false, true, 5, 0)});

    EXPECT_EQ(ws.master("Pilots", "Codi, Nom, Cognoms, Club", "Codi"), kPilots);
    EXPECT_EQ(ws.rows(ws.raceFile, "PilotsCursa", "Codi, Nom, Cognoms, CodiEquip", "Codi"),
              QStringList({"1|José|García Pérez|<null>", "2|Núria|O'Connor|<null>", "3|Ángel|Muñoz|<null>",
                           "4|Pere|2002|<null>", "5|Marta|Sánchez|<null>"}));
    // Team members follow their pilots to the new codes; one not in the list leaves.
    EXPECT_EQ(ws.master("PilotsEquip", "CodiEquip, CodiPilot, NomPilot", "CodiPilot"), QStringList{"7|5|Marta"});
    EXPECT_EQ(ws.master("Equips", "Codi, NomEquip", "Codi"), QStringList{"7|Veteranos"});
    // The grids and the pilots tab show the new lists.
    EXPECT_EQ(t.TDBGrid1->model()->rowCount(), 5);
    EXPECT_EQ(t.TDBCursaPilots->model()->rowCount(), 5);
    EXPECT_EQ(w.tabPilots->txtPilot[1]->text(), "José");
    EXPECT_EQ(ws.state(), "333333");

    // The teams panel of the same race.
    t.Command5->click();
    // A race by pilots keeps "Equipos" disabled; its teams panel is opened
    // by the button's own procedure.
    EXPECT_FALSE(t.cmdCursaEquips->isEnabled());
    t.cmdCursaEquips_Click();
    EXPECT_TRUE(t.PanEquips->isVisible());
    EXPECT_EQ(t.TDBGrid3->model()->rowCount(), 1);
    ws.titles.clear();
    ws.click(t.Command24, {mb::Yes});
    EXPECT_EQ(ws.titles, QStringList{"Seleccione el fichero"});
    ASSERT_EQ(ws.shown(), QStringList{sheets::SpreadsheetImport::questionText(Arvendo::Castellano, true, true, 5, 4)});
    EXPECT_EQ(ws.master("Pilots", "Codi, Nom, Cognoms, Club", "Codi"), kPilots);
    EXPECT_EQ(ws.master("Equips", "Codi, NomEquip", "Codi"),
              QStringList({"1|Los Rápidos", "2|Tortugues", "3|L´Equip d´Or", "4|General"}));
    EXPECT_EQ(ws.master("PilotsEquip", "CodiEquip, CodiPilot", "CodiPilot"),
              QStringList({"1|1", "2|2", "3|3", "4|4", "1|5"}));
    EXPECT_EQ(ws.rows(ws.raceFile, "EquipsCursa", "Codi, Nom, Cognoms", "Codi"),
              QStringList({"1|Los Rápidos| ", "2|Tortugues| ", "3|L´Equip d´Or| ", "4|General| "}));
    EXPECT_EQ(ws.rows(ws.raceFile, "PilotsCursa", "Codi, CodiEquip, NomEquip", "Codi"),
              QStringList({"1|1|Los Rápidos", "2|2|Tortugues", "3|3|L´Equip d´Or", "4|4|General", "5|1|Los Rápidos"}));
    EXPECT_EQ(t.TDBGrid3->model()->rowCount(), 4);
    EXPECT_EQ(t.TDBGrid2->model()->rowCount(), 4);
    EXPECT_EQ(ws.scalar("SELECT COUNT(*) FROM Clubs").toInt(), 1);  // clubs are not touched
}

INSTANTIATE_TEST_SUITE_P(Workbooks, ImportButtons, ::testing::Values("pilots.xlsx", "pilots.xls"));

TEST(ImportButtonsFaults, CancelDeclineAndFailureLeaveEveryTableAsItWas)
{
    ImportWorkspace ws(Arvendo::English);
    TabRaces& t = ws.races();
    ws.click(t.cmdCursaPilots);
    const QStringList before = ws.everything();
    ASSERT_EQ(before.size(), 3 + 1 + 2 + 1 + 1);

    // A cancelled dialog: not a word.
    ws.chosen.clear();
    ws.click(t.Command21);
    EXPECT_EQ(ws.titles, QStringList{"Seleccione el fichero"});  // in English too
    EXPECT_TRUE(ws.shown().isEmpty());

    // The question declined.
    ws.chosen = fixture("pilots.xlsx");
    ws.t.dialogs->clear();
    ws.t.dialogs->answer(mb::No);
    t.Command24->click();
    EXPECT_EQ(ws.shown().size(), 1);
    EXPECT_EQ(ws.everything(), before);

    // A cell too long for its field, told before the question, and a
    // workbook that cannot be read: reported, and nothing changed.
    for (const char* book : {"toolong.xlsx", "missing.xlsx"}) {
        const bool readable = QFileInfo::exists(fixture(book));
        for (QPushButton* b : {t.Command21, t.Command24}) {
            ws.chosen = fixture(book);
            ws.click(b, {mb::OK});
            ASSERT_EQ(ws.shown().size(), 1) << book;
            if (readable)
                EXPECT_TRUE(ws.shown()[0].startsWith("Row 4 of the workbook \"toolong.xlsx\" has 150 characters in "
                                                     "column A (first name): at most 100 fit."))
                    << ws.shown()[0].toStdString();
            EXPECT_EQ(ws.everything(), before) << book;
            EXPECT_EQ(t.TDBGrid1->model()->rowCount(), 1) << book;
            EXPECT_EQ(t.TDBCursaPilots->model()->rowCount(), 3) << book;
        }
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace {

// A disk of its own: a tmpfs of `bytes` mounted on a new folder (root
// only), holding a working folder, and filled up to the room a test leaves.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (!dir_.isValid() || ::geteuid() != 0) return;
        const QByteArray options = "size=" + QByteArray::number(bytes / 1024) + "k";
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.constData()) == 0;
        if (mounted_) mounted_ = QDir(dir_.path()).mkdir(QStringLiteral("work"));
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString folder() const { return dir_.path() + QStringLiteral("/work"); }
    qint64 room() const
    {
        struct statvfs v {};
        if (::statvfs(QFile::encodeName(dir_.path()).constData(), &v) != 0) return -1;
        return qint64(v.f_bavail) * qint64(v.f_frsize);
    }
    // A file that takes all the room but `bytes`.
    bool leave(qint64 bytes)
    {
        const qint64 take = room() - bytes;
        if (take <= 0) return take == 0;
        const int fd = ::open(QFile::encodeName(ballast()).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        const bool ok = ::posix_fallocate(fd, 0, take) == 0;
        ::close(fd);
        return ok;
    }
    void release() { QFile::remove(ballast()); }

private:
    QString ballast() const { return dir_.path() + QStringLiteral("/ballast"); }
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace

// 10,000 pilots imported on a disk that fills up on the way, with more or
// less room left: slot.mdb and the race file get them both, or neither
// does and the operator is told which file could not be written. With
// 512 kB free the import cannot be saved whole.
TEST(ImportButtonsFaults, AFullDiskChangesBothFilesOrNeitherAndNamesTheFile)
{
    QTemporaryDir books;
    ASSERT_TRUE(books.isValid());
    const int pilots = 10000;
    vk::test::XlsxBook book;
    book.rows = vk::test::XlsxBook::inlineRow(1, {"Nombre", "Apellidos", "Club", "Equipo"});
    for (int i = 1; i <= pilots; ++i)
        book.rows += vk::test::XlsxBook::inlineRow(
            i + 1, {QStringLiteral("Piloto %1").arg(i), QStringLiteral("Apellido %1 de la Prueba").arg(i),
                    QStringLiteral("Club %1").arg(i % 40)});
    const QString workbook = books.path() + QStringLiteral("/diez mil.xlsx");
    ASSERT_TRUE(book.write(workbook));

    constexpr qint64 kB = 1024;
    QStringList outcomes;
    for (const qint64 room : {128 * kB, 512 * kB, 768 * kB, 1024 * kB, 1536 * kB, 2048 * kB, 16384 * kB}) {
        SCOPED_TRACE(QStringLiteral("%1 kB free").arg(room / kB).toStdString());
        SmallDisk disk(64 * 1024 * kB);
        if (!disk.mounted()) GTEST_SKIP() << "no small disk: mounting a tmpfs needs root";
        ImportWorkspace ws(Arvendo::Castellano, {}, disk.folder());
        TabRaces& t = ws.races();
        ws.click(t.cmdCursaPilots);
        const QStringList before = ws.everything();
        const QString master = ws.t.path(QStringLiteral("slot.mdb"));

        ASSERT_TRUE(disk.leave(room));
        ws.chosen = workbook;
        ws.click(t.Command21, {mb::Yes, mb::OK});
        disk.release();

        const QStringList shown = ws.shown();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.at(0), sheets::SpreadsheetImport::questionText(Arvendo::Castellano, false, true, pilots, 0));
        const int inMaster = ws.rows(master, "Pilots", "COUNT(*)", "1").value(0).toInt();
        const int inRace = ws.rows(ws.raceFile, "PilotsCursa", "COUNT(*)", "1").value(0).toInt();
        if (shown.size() == 1) {
            outcomes << QStringLiteral("imported");
            EXPECT_EQ(inMaster, pilots);
            EXPECT_EQ(inRace, pilots);
            EXPECT_EQ(t.TDBCursaPilots->model()->rowCount(), pilots);
        } else {
            ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
            EXPECT_EQ(ws.everything(), before);
            EXPECT_EQ(t.TDBCursaPilots->model()->rowCount(), 3);
            // The file that could not be written, by its path.
            QStringList told;
            for (const QString& file : {master, ws.raceFile})
                told << sheets::SpreadsheetImport::notWrittenText(Arvendo::Castellano, QDir::toNativeSeparators(file),
                                                                  Database::diskFull(), QStringLiteral("Carrera"));
            EXPECT_TRUE(told.contains(shown.at(1))) << shown.at(1).toStdString();
            EXPECT_EQ(ws.t.dialogs->shown().at(1).icon(), mb::Critical);
            outcomes << (shown.at(1) == told.at(0) ? QStringLiteral("slot.mdb full") : QStringLiteral("race full"));
        }
        // Nothing of the import is left beside the race file.
        const QStringList left = QDir(ws.t.path(QStringLiteral("data")))
                                     .entryList({QStringLiteral("*.import*"), QStringLiteral("*.before-import*")},
                                                QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(ws.raceFile));
        // The workspace reads the race file in its place.
        EXPECT_TRUE(dc::refresh(ws.w->PilotsCursa).ok());
        EXPECT_EQ(dc::rowCount(ws.w->PilotsCursa), inRace);
    }
    std::cout << "[          ] " << outcomes.join(QStringLiteral(", ")).toStdString() << std::endl;
    // The race's copy does not fit in the least room, the master's commit
    // then fails in more; with 512 kB free nothing is imported, with 16 MB
    // everything is.
    EXPECT_EQ(outcomes.value(0), QStringLiteral("race full"));
    EXPECT_NE(outcomes.value(1), QStringLiteral("imported"));
    EXPECT_TRUE(outcomes.contains(QStringLiteral("slot.mdb full")));
    EXPECT_EQ(outcomes.constLast(), QStringLiteral("imported"));
}

TEST(ImportButtonsFaults, ARaceWithoutItsFileStopsTheImportBeforeAnyChange)
{
    ImportWorkspace ws(Arvendo::Castellano,
                       {"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Antigua', 'Jarama', "
                        "'1', 4, -1)"});
    frmConfig& w = *ws.w;
    TabRaces& t = ws.races();
    ASSERT_TRUE(dc::findFirstEqual(w.Curses, "NomCursa", "Antigua").value());
    t.showRace();
    EXPECT_EQ(t.txtCursa[0]->text(), "Antigua");
    const QStringList masterBefore = ws.master("Pilots", "*", "Codi") + ws.master("PilotsEquip", "*", "rowid");
    ws.click(t.cmdCursaPilots, {mb::OK});  // the file is missing: reported
    EXPECT_EQ(ws.shown().size(), 1);
    ws.chosen = fixture("pilots.xls");
    ws.click(t.Command21, {mb::OK});
    EXPECT_EQ(ws.shown().size(), 1);  // reported; no question asked
    EXPECT_NE(ws.shown().value(0), sheets::SpreadsheetImport::texts().text("Pregunta:Pilots", Arvendo::Castellano));
    EXPECT_EQ(ws.master("Pilots", "*", "Codi") + ws.master("PilotsEquip", "*", "rowid"), masterBefore);
    EXPECT_FALSE(QFileInfo::exists(ws.t.path("data/Antigua.mdb")));
}

// The race has run its first heat: its laps and results are kept under the
// codes of its pilots. The import would number the workbook's pilots 1, 2,
// 3 and hand them those laps (the first workbook pilot would get the 30 laps
// of pilot 1, the second the 20 of pilot 2, who never drove): both imports
// are refused with the reason, and nothing changes.
TEST(ImportButtonsFaults, ARaceThatHasRunRefusesBothImports)
{
    const QString kLapsPerPilot = "(SELECT CodiPilot, count(*) AS n FROM Historial GROUP BY CodiPilot)";
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(idioma);
        ImportWorkspace ws(idioma);
        TabRaces& t = ws.races();
        {
            auto db = Database::open(ws.raceFile);
            ASSERT_TRUE(db.ok());
            Database& r = **db;
            ASSERT_TRUE(r.exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (1, 'Pau', 'Antic'), "
                               "(2, 'Marta', 'Sánchez')").ok());
            ASSERT_TRUE(r.exec("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO'), (1, 'Terminada'), "
                               "(2, 'Pendiente')").ok());
            for (int code : {1, 2})
                for (int lap = 1; lap <= (code == 1 ? 30 : 20); ++lap)
                    ASSERT_TRUE(r.exec("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, "
                                       "Tiempo) VALUES (?, ?, ?, 1, 1, ?, 5123)",
                                       {code, code, code, lap})
                                    .ok());
            ASSERT_TRUE(r.exec("INSERT INTO General (CodiPilot, TotalVueltas) VALUES (1, 30), (2, 20)").ok());
        }
        const auto all = [&] {
            return ws.everything() + ws.rows(ws.raceFile, kLapsPerPilot, "CodiPilot, n", "CodiPilot") +
                   ws.rows(ws.raceFile, "General", "CodiPilot, TotalVueltas", "CodiPilot");
        };
        const QStringList before = all();
        ASSERT_EQ(ws.rows(ws.raceFile, kLapsPerPilot, "CodiPilot, n", "CodiPilot"),
                  QStringList({"1|30", "2|20"}));

        ws.click(t.cmdCursaPilots);
        ws.chosen = fixture("pilots.xlsx");
        ws.click(t.Command21, {mb::OK});
        EXPECT_EQ(ws.shown(), QStringList{sheets::SpreadsheetImport::resultsText(idioma, false, "Carrera")});
        EXPECT_EQ(ws.t.dialogs->shown().value(0).icon(), mb::Exclamation);
        EXPECT_EQ(all(), before);
        EXPECT_EQ(t.TDBCursaPilots->model()->rowCount(), 3);
        EXPECT_EQ(t.TDBGrid1->model()->rowCount(), 3);

        t.Command5->click();
        t.cmdCursaEquips_Click();
        ws.click(t.Command24, {mb::OK});
        EXPECT_EQ(ws.shown(), QStringList{sheets::SpreadsheetImport::resultsText(idioma, true, "Carrera")});
        EXPECT_EQ(all(), before);
        EXPECT_EQ(t.TDBGrid3->model()->rowCount(), 1);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST(ImportCsvButton, HiddenButtonAddsTheFilesPilotsToMasterAndRace)
{
    ImportWorkspace ws;
    TabRaces& t = ws.races();
    ws.click(t.cmdCursaPilots);
    EXPECT_FALSE(t.Command22->isVisible());  // nothing in the program shows it

    QFile csv(ws.t.path("club.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("Nom,Cognoms,Dir,Club,a,b,c,Codi\nAnna,Puig,,Reus,,,,12\nJoan,Vell,,,,,,40\n");
    csv.close();
    ws.chosen = csv.fileName();
    ws.t.dialogs->answer(mb::OK);  // code 40 is taken
    t.Command22->click();
    EXPECT_TRUE(ws.filters.value(0).contains("*.csv"));
    EXPECT_EQ(ws.shown(), QStringList{"El código 40 ya existe. No se añadirá el piloto."});
    EXPECT_EQ(ws.master("Pilots", "Codi, Nom, Club", "Codi"),
              (QStringList{"1|Pau|General", "2|Marta|Slot Club Reus", "12|Anna|Reus", "40|Joan|General"}));
    EXPECT_EQ(ws.rows(ws.raceFile, "PilotsCursa", "Codi, Nom", "Codi"), (QStringList{"12|Anna", "40|Joan"}));
    EXPECT_EQ(t.TDBCursaPilots->model()->rowCount(), 4);
}

// A workbook that cannot be read (bytes of no workbook, an empty file, a
// damaged .xls, broken XML, a part far larger than any list) is told by its
// name and why, in the running language, not as a damaged database of the
// program's; nothing changes.
TEST(ImportButtonsFaults, AWorkbookThatCannotBeReadIsToldByItsNameAndWhy)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        ImportWorkspace ws(idioma);
        TabRaces& t = ws.races();
        ws.click(t.cmdCursaPilots);
        const QStringList before = ws.everything();
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(ws.t.path(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            return f.fileName();
        };
        QByteArray noise(2048, '\0');
        for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
        vk::test::XlsxBook broken;
        broken.rows = vk::test::XlsxBook::inlineRow(1, {"Nombre"}) + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\">";
        ASSERT_TRUE(broken.write(ws.t.path("roto.xlsx")));
        vk::test::XlsxBook huge;
        huge.rows = vk::test::XlsxBook::inlineRow(1, {"Nombre"});
        for (int i = 0; i < 500000; ++i) huge.strings << QString();
        ASSERT_TRUE(huge.write(ws.t.path("miles de textos.xlsx")));
        const QStringList books{write("ruido.xlsx", noise), write("vacio.xlsx", {}),
                                write("basura.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + noise),
                                ws.t.path("roto.xlsx"), ws.t.path("miles de textos.xlsx")};
        for (const QString& book : books) {
            SCOPED_TRACE(book.toStdString());
            sheets::WorkbookProblem why;
            ASSERT_FALSE(sheets::Workbook::open(book, &why).ok());
            const QString told = sheets::SpreadsheetImport::unreadableText(idioma, book, why);
            for (QPushButton* b : {t.Command21, t.Command24}) {
                ws.chosen = book;
                ws.click(b, {mb::OK});
                EXPECT_EQ(ws.shown(), QStringList{told});
                EXPECT_EQ(ws.everything(), before);
            }
            EXPECT_TRUE(told.contains(QFileInfo(book).fileName())) << told.toStdString();
            EXPECT_TRUE(told.contains(why.text(idioma))) << told.toStdString();
            for (const char* db : {"base de datos", "database"}) EXPECT_FALSE(told.contains(QLatin1String(db)));
            if (book.endsWith("miles de textos.xlsx")) {
                EXPECT_TRUE(told.contains("4 MB")) << told.toStdString();
            }
        }
    }
}

}  // namespace import_buttons_test
