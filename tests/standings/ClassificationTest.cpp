// The classification of a heat and of the whole race, the result window's
// buttons and its export, over race files made by the program's own code.
#include "Classification.h"
#include "Database.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "SheetExport.h"
#include "Table2DModel.h"
#include "TestKit.h"
#include "Workbook.h"
#include "WorkbookCells.h"
#include "frmGeneral.h"
#include "TestRun.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

// This file's own names, apart from those of the files compiled with it.
namespace classification_test {

using namespace vk;
using namespace vk::standings;

TEST(Classification, BestLapTextsAndLaneCells)
{
    struct Case {
        QVariant stored;
        const char* text;
    } cases[] = {
        {5, ""},           {45, ""},           {456, "00.456"},         {1234, "01.234"},
        {23456, "23.456"}, {123456, "1.23.456"}, {1234567, "12.34.567"}, {12345678, "1.23.45.678"},
        {123456789, "12.34.56.789"}, {9999999, "99.99.999"}, {QVariant(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(bestLapText(c.stored), QString::fromUtf8(c.text)) << c.stored.toString().toStdString();
    EXPECT_EQ(laneCell(7, 23456), QStringLiteral("007 - 23.456"));
    EXPECT_EQ(laneCell(1234, 45), QStringLiteral("1234 - "));
    EXPECT_EQ(laneCell(QVariant(), QVariant()), QStringLiteral(" - "));
    EXPECT_EQ(laneCell(-5, 23456), QStringLiteral("-005 - 23.456"));  // a lane taken below 0 by hand
    EXPECT_EQ(laneCell(-1234, QVariant()), QStringLiteral("-1234 - "));
    EXPECT_EQ(competitorText(QStringLiteral("Ruiz"), QVariant(), 12), QStringLiteral("Ruiz,  (12)"));
}

// A cell typed into the sheet becomes a number only when it reads as one
// (digits, sign, point, exponent); names such as "Nan" or "Inf" stay text.
TEST(SheetCells, TypedTextBecomesANumberOnlyWhenItReadsAsOne)
{
    struct Case {
        const char* typed;
        QVariant stored;
    };
    const Case cases[] = {
        {"12", 12.0},         {" 011 ", 11.0},     {"0.5", 0.5},          {"-3", -3.0},        {"1e3", 1000.0},
        {"Nan", "Nan"},       {"Inf", "Inf"},      {"infinity", "infinity"}, {"12,5", "12,5"}, {"0x1F", "0x1F"},
        {"'12", "12"},        {"1.2.3", "1.2.3"},  {"", QVariant()},     {"'", QVariant()},
    };
    for (const Case& c : cases) {
        SheetExport sheet;
        sheet.setFormula(1, 1, QString::fromLatin1(c.typed));
        const QVariant v = sheet.value(1, 1);
        EXPECT_EQ(v.typeId(), c.stored.typeId()) << c.typed;
        EXPECT_EQ(v, c.stored) << c.typed;
    }
}

TEST(Classification, QueriesAndTheHeatsThatExist)
{
    EXPECT_EQ(heatQuery(kPilotsRec, heatFilter(false, 3), kOrder),
              QStringLiteral("SELECT General.*, PilotsCursa.Nom, PilotsCursa.Cognoms FROM [General] INNER JOIN PilotsCursa ON "
                             "General.CodiPilot = PilotsCursa.Codi  where general.pasada = 3 ORDER BY General.TotalVueltas "
                             "DESC , General.Coma DESC "));
    EXPECT_EQ(heatFilter(false, QString()), QString());
    EXPECT_EQ(heatFilter(true, QString()), QStringLiteral(" where general.pasada = 0 "));
    EXPECT_EQ(overallQuery(false, 2),
              QStringLiteral("SELECT General.codipilot , Sum(General.TotalVueltas) AS TotalVueltas, PilotsCursa.Nom, "
                             "PilotsCursa.Cognoms , Max(General.Coma) AS Coma, Sum(General.TVueltas1) AS TVueltas1, "
                             "General.Carril1, Min(General.Tiempo1) AS Tiempo1, Sum(General.TVueltas2) AS TVueltas2, "
                             "General.Carril2, Min(General.Tiempo2) AS Tiempo2 FROM [General] INNER JOIN PilotsCursa ON "
                             "General.CodiPilot = PilotsCursa.Codi GROUP BY PilotsCursa.Nom,PilotsCursa.Cognoms, "
                             "General.codipilot, General.Carril1, General.Carril2 ORDER BY Sum(General.TotalVueltas) DESC "
                             ", Max(General.Coma) DESC"));
    EXPECT_TRUE(joinsTeams(kTeamsRec));
    EXPECT_FALSE(joinsTeams(kPilotsRec));
    // 2 heats of 8 seats (16 plan rows): heat 3 exists only with 2 passes.
    EXPECT_TRUE(heatExists(false, 8, 0, 2, 16, 1));
    EXPECT_FALSE(heatExists(false, 8, 0, 3, 16, 1));
    EXPECT_TRUE(heatExists(false, 8, 0, 4, 16, 2));
    EXPECT_FALSE(heatExists(false, 7, 1, 3, 16, 1));  // additional seats count in a race
    EXPECT_TRUE(heatExists(true, 4, 3, 3, 12, 9));    // ...not in a quick race, nor passes
    EXPECT_FALSE(heatExists(true, 4, 0, 4, 12, 9));
}

namespace {

// A race of 3 lanes with its General rows: two heats, pilots 1 to 4, one
// team race table too.
class ResultWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::makeWorkFolder(t.app.DirInicial));
        t.app.Idioma = Arvendo::Castellano;
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Copa"), RaceTemplate::CarreraVPT);
        ASSERT_TRUE(made.ok());
        path = made->path;
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(RaceFiles::addLaneColumns(**db, 3, true).ok());
        const QStringList sql = {
            "INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (1, 'Ana', 'Ruiz'), (2, 'Luis', 'Pérez'), "
            "(3, 'Marta', 'Gil'), (4, 'Pau', 'Vidal')",
            "INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (1, 'Rojos', '')",
            // heat 1
            "INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada, TVueltas1, Carril1, Tiempo1, TVueltas2, Carril2, "
            "Tiempo2, TVueltas3, Carril3, Tiempo3) VALUES "
            "(1, 30, 0.5, 1, 10, 1, 5123, 10, 2, 5001, 10, 3, 4999),"
            "(2, 31, 0.1, 1, 11, 1, 5100, 10, 2, 5200, 10, 3, 9999999),"
            "(3, 30, 0.5, 1, 15, 1, 5300, NULL, 2, NULL, 15, 3, 45),"
            "(4, 12, 0.9, 1, 12, 1, 123456, NULL, 2, NULL, NULL, 3, NULL)",
            // heat 2
            "INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada, TVueltas1, Carril1, Tiempo1, TVueltas2, Carril2, "
            "Tiempo2, TVueltas3, Carril3, Tiempo3) VALUES "
            "(1, 29, 0.2, 2, 9, 1, 5050, 10, 2, 5500, 10, 3, 5000),"
            "(4, 40, 0.3, 2, 20, 1, 5000, 20, 2, 4900, NULL, 3, NULL)",
        };
        for (const QString& s : sql) ASSERT_TRUE((*db)->exec(s).ok()) << s.toStdString();
        session.definition.name = QStringLiteral("Copa");
        vk::test::refixRun(session, [&](RunDefinition& d) { d.raceName = QStringLiteral("Copa"); });
        session.definition.date = QStringLiteral("12/12/2026");
        w = new frmGeneral(t.app, session);
        w->exportFolder = t.path(QStringLiteral("export"));
        w->openExport = [this](const QString& p, const ExportOpened& done) {
            opened << p;
            done(true);
        };
    }
    void TearDown() override { delete w; }

    QStringList row(int r) const
    {
        QStringList out;
        for (int c = 0; c < w->ArrayPasada.columnCount(); ++c) out << w->ArrayPasada.text(r, c);
        return out;
    }
    void openHeat(int heat, const QString& lanes = QStringLiteral("3"))
    {
        w->PreparaTrue(kPilotsRec, kOrder, path, lanes, heat);
    }

    test::TestApp t;
    RaceSession session;
    QString path;
    frmGeneral* w = nullptr;
    QStringList opened;
};

}  // namespace

TEST_F(ResultWindow, HeatClassificationRowsLabelAndCaption)
{
    openHeat(1);
    ASSERT_EQ(w->ArrayPasada.rowCount(), 4);
    EXPECT_EQ(row(0), (QStringList{"1", "Pérez, Luis (2)", "31", "0.1", "011 - 05.100", "010 - 05.200", "010 - 99.99.999"}));
    // Equal laps and coma: consecutive positions, no shared place.
    EXPECT_EQ(row(1).mid(0, 2), (QStringList{"2", "Ruiz, Ana (1)"}));
    EXPECT_EQ(row(2), (QStringList{"3", "Gil, Marta (3)", "30", "0.5", "015 - 05.300", " - ", "015 - "}));
    EXPECT_EQ(row(3).mid(4), (QStringList{"012 - 1.23.456", " - ", " - "}));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Manga1"));
    EXPECT_EQ(w->caption->text(), QStringLiteral("Velkor 2002  -  Clasificación General  Copa    12/12/2026"));
    EXPECT_EQ(w->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Carril 1"));
    EXPECT_EQ(w->model()->columnCount(), 7);
    // More lanes, then fewer: exactly the race's lane columns each time.
    openHeat(1, QStringLiteral("5"));
    EXPECT_EQ(w->model()->columnCount(), 9);
    openHeat(1, QStringLiteral("2"));
    EXPECT_EQ(w->model()->columnCount(), 6);

    // A heat without rows: an empty grid, its label, the caption kept.
    openHeat(7);
    EXPECT_EQ(w->ArrayPasada.rowCount(), 0);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Manga7"));
    EXPECT_TRUE(w->caption->text().endsWith(QStringLiteral("Copa    12/12/2026")));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());

    // A query the database rejects: reported, and no stale rows.
    openHeat(1);
    t.dialogs->answer(mb::OK);
    w->PreparaTrue(QStringLiteral("SELECT * FROM NoSuchTable "), kOrder, path, QStringLiteral("3"), 1);
    EXPECT_EQ(w->ArrayPasada.rowCount(), 0);
    EXPECT_EQ(t.dialogs->shown().size(), 1);
}

TEST_F(ResultWindow, OverallAddsUpHeatsAndKeepsTheCallersCompetitors)
{
    session.ArrayMangas.resize(6, mangas::race::Columns);  // 2 heats of 3 seats
    openHeat(1);
    w->Command4->click();
    EXPECT_EQ(w->PasadaActual, 0);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("General Total"));
    ASSERT_EQ(w->ArrayPasada.rowCount(), 4);
    EXPECT_EQ(row(0), (QStringList{"1", "Ruiz, Ana (1)", "59", "0.5", "019 - 05.050", "020 - 05.001", "020 - 04.999"}));
    EXPECT_EQ(row(1), (QStringList{"2", "Vidal, Pau (4)", "52", "0.9", "032 - 05.000", "020 - 04.900", " - "}));
    // Back to heats: both buttons lead to heat 1.
    w->Command2->click();
    EXPECT_EQ(w->PasadaActual, 1);
    w->Command4->click();
    w->Command3->click();
    EXPECT_EQ(w->PasadaActual, 1);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Manga1"));

    // Opened on the teams: the overall classification joins the teams too;
    // with no team in General it clears the grid.
    w->PreparaTrue(kTeamsRec, kOrderLeading, path, QStringLiteral("3"), 1);
    EXPECT_EQ(w->ArrayPasada.rowCount(), 1);
    EXPECT_EQ(row(0).at(1), QStringLiteral(", Rojos (1)"));
    auto db = Database::open(path);
    ASSERT_TRUE((*db)->exec(QStringLiteral("DELETE FROM General WHERE CodiPilot = 1")).ok());
    w->Command4->click();
    EXPECT_EQ(w->ArrayPasada.rowCount(), 0);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("General Total"));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(ResultWindow, HeatButtonsFollowThePlanAndItsPasses)
{
    vk::test::liveFacts(session).NumRepeticiones = 1;
    session.ArrayMangas.resize(6, mangas::race::Columns);  // 2 heats of 3 seats
    openHeat(1);
    w->Command2->click();  // at heat 1: nothing, no message
    EXPECT_EQ(w->PasadaActual, 1);
    w->Command3->click();
    EXPECT_EQ(w->PasadaActual, 2);
    EXPECT_EQ(w->ArrayPasada.rowCount(), 2);
    t.dialogs->answer(mb::OK);
    w->Command3->click();
    EXPECT_EQ(t.dialogs->texts(), QStringList{QStringLiteral("No hay mas mangas!")});
    EXPECT_EQ(t.dialogs->shown().at(0).icon(), mb::Information);
    EXPECT_EQ(w->PasadaActual, 2);
    vk::test::liveFacts(session).NumRepeticiones = 2;
    w->Command3->click();
    EXPECT_EQ(w->PasadaActual, 3);
}

TEST_F(ResultWindow, ExportWritesHeadersRowsAndBannerAndOpensOnlyASavedFile)
{
    openHeat(1);
    w->Command5->click();
    ASSERT_EQ(opened.size(), 1);
    auto book = sheets::Workbook::open(opened.at(0));
    ASSERT_TRUE(book.ok()) << book.error().description.toStdString();
    EXPECT_EQ(book->text(1, 2), QStringLiteral("Velkor 2002  -  Clasificación Manga 1  Copa    12/12/2026"));
    const QStringList heads = {"Pos.", "Piloto", "Vueltas", "Coma", "Vueltas 1", "Tiempo 1", "Vueltas 2", "Tiempo 2", "Vueltas 3", "Tiempo 3"};
    for (int c = 0; c < heads.size(); ++c) EXPECT_EQ(book->text(3, c + 1), heads.at(c));
    EXPECT_EQ(book->text(4, 1), QStringLiteral("1"));
    EXPECT_EQ(book->text(4, 2), QStringLiteral("Pérez, Luis (2)"));
    EXPECT_EQ(book->text(4, 3), QStringLiteral("31"));
    EXPECT_EQ(book->text(4, 4), QStringLiteral("0.1"));
    EXPECT_EQ(book->text(4, 5), QStringLiteral("11"));  // "011 " as typed into a sheet
    EXPECT_EQ(book->text(4, 6), QStringLiteral(" 05.100"));
    EXPECT_EQ(book->text(6, 7), QString());  // lane not driven: both empty
    EXPECT_EQ(book->text(6, 8), QString());
    // Position, laps, coma and lane laps are numbers; names and times text.
    const auto kinds = test::workbookCellKinds(opened.at(0));
    ASSERT_FALSE(kinds.isEmpty());
    for (const char* cell : {"A4", "C4", "D4", "E4", "G4", "I4", "A7", "C7", "D7", "E7"})
        EXPECT_EQ(kinds.value(cell), "n") << cell;
    for (const char* cell : {"B1", "A3", "E3", "B4", "F4", "H4", "J4", "B7", "F7"})
        EXPECT_EQ(kinds.value(cell), "s") << cell;
    EXPECT_FALSE(kinds.contains("G6"));

    // An empty classification still names every column.
    openHeat(9);
    w->Command5->click();
    ASSERT_EQ(opened.size(), 2);
    auto empty = sheets::Workbook::open(opened.at(1));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->text(3, 10), QStringLiteral("Tiempo 3"));
    EXPECT_EQ(empty->text(4, 1), QString());

    // A folder that cannot be written: reported, nothing opened.
    w->exportFolder = QStringLiteral("/proc/no-such-folder");
    t.dialogs->answer(mb::OK);
    w->Command5->click();
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(t.dialogs->shown().size(), 1);
}

// Every export is a new workbook named after what it holds: a heat's after
// the heat ("Manga 1" / "Heat 1"), the overall classification after the
// window's caption (the date's slashes, which a file name cannot hold,
// become "_"). A second export of the same goes beside the first as
// "<name> (2)".
TEST_F(ResultWindow, ASecondExportGoesBesideTheFirst)
{
    session.ArrayMangas.resize(6, mangas::race::Columns);  // 2 heats of 3 seats
    const QDir out(t.path(QStringLiteral("export")));
    openHeat(1);
    w->Command5->click();
    w->Command5->click();
    w->Command3->click();  // heat 2
    w->Command5->click();
    w->Command4->click();  // overall
    w->Command5->click();
    ASSERT_EQ(opened.size(), 4);
    const QString heat1 = QStringLiteral("Velkor 2002  -  Clasificación Manga 1  Copa    12_12_2026");
    EXPECT_EQ(opened.at(0), out.filePath(heat1 + QStringLiteral(".xlsx")));
    EXPECT_EQ(opened.at(1), out.filePath(heat1 + QStringLiteral(" (2).xlsx")));
    EXPECT_EQ(opened.at(2), out.filePath(QStringLiteral("Velkor 2002  -  Clasificación Manga 2  Copa    12_12_2026.xlsx")));
    EXPECT_EQ(opened.at(3), out.filePath(QStringLiteral("Velkor 2002  -  Clasificación General  Copa    12_12_2026.xlsx")));
    for (const QString& p : opened) EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    auto book = sheets::Workbook::open(opened.at(2));
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book->text(1, 2), QStringLiteral("Velkor 2002  -  Clasificación Manga 2  Copa    12/12/2026"));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());

    // In English the heat is a "Heat".
    t.app.Idioma = Arvendo::English;
    delete w;
    w = new frmGeneral(t.app, session);
    w->exportFolder = t.path(QStringLiteral("export"));
    w->openExport = [this](const QString& p, const ExportOpened& done) {
        opened << p;
        done(true);
    };
    openHeat(2);
    EXPECT_EQ(w->documentTitle(), QStringLiteral("Velkor 2002  -  Heat 2 Results  Copa    12/12/2026"));
    w->Command5->click();
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(opened.at(4), out.filePath(QStringLiteral("Velkor 2002  -  Heat 2 Results  Copa    12_12_2026.xlsx")));
}

// A saved export that no program opens: the operator is told where it is,
// in the running language; one that opens says nothing.
TEST_F(ResultWindow, AnExportNoProgramOpensNamesItsFile)
{
    openHeat(1);
    struct Case {
        uint8_t idioma;
        bool hasOpener;
        const char* text;
    };
    const Case cases[] = {
        {Arvendo::Castellano, true, "No hay ningún programa que abra la hoja de cálculo exportada. Se ha guardado en:\n%1"},
        {Arvendo::English, true, "No program opens the exported workbook. It has been saved as:\n%1"},
        {Arvendo::Castellano, false, "No hay ningún programa que abra la hoja de cálculo exportada. Se ha guardado en:\n%1"},
    };
    for (const Case& c : cases) {
        t.app.Idioma = c.idioma;
        QString tried;
        w->openExport = nullptr;
        if (c.hasOpener)
            w->openExport = [&](const QString& p, const ExportOpened& done) {
                tried = p;
                done(false);  // the desktop has no program for it
            };
        t.dialogs->clear();
        t.dialogs->answer(mb::OK);
        w->Command5->click();
        ASSERT_EQ(t.dialogs->shown().size(), 1);
        const QString path = w->lastExport();
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(t.dialogs->shown()[0].text, QString::fromUtf8(c.text).arg(path));
        EXPECT_EQ(t.dialogs->shown()[0].icon(), mb::Information);
        if (c.hasOpener) {
            EXPECT_EQ(tried, path);
        }
    }
    t.dialogs->clear();
    w->openExport = [](const QString&, const ExportOpened& done) { done(true); };
    w->Command5->click();
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

namespace {

// A desktop opener of its own on PATH: `xdg-open` that waits until the test
// lets it go (a slow desktop looking for a program), then ends with `code`.
// Each turn of its wait it writes how many it has made, so a test sees it
// running. It gives up by itself after a minute, should a test stop halfway.
class SlowOpener {
public:
    explicit SlowOpener(int code) : oldPath_(qgetenv("PATH"))
    {
        QFile f(bin_.filePath(QStringLiteral("xdg-open")));
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write(QStringLiteral("#!/bin/sh\n"
                               "d=\"$(dirname \"$0\")\"\n"
                               "n=0\n"
                               "while [ ! -e \"$d/go\" ] && [ $n -lt 1200 ]; do\n"
                               "  n=$((n+1)); echo $n > \"$d/turns.new\"; mv \"$d/turns.new\" \"$d/turns\"; sleep 0.05\n"
                               "done\n"
                               "exit %1\n")
                    .arg(code)
                    .toLatin1());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin_.path()) + ":/usr/bin:/bin");
    }
    ~SlowOpener()
    {
        letGo();
        qputenv("PATH", oldPath_);
    }
    bool ok() const { return QFileInfo(bin_.filePath(QStringLiteral("xdg-open"))).isExecutable(); }
    // Waits, running the events, until the opener has gone round its wait
    // twice: it has been started and is still looking.
    bool seenWaiting() const
    {
        return QTest::qWaitFor(
            [this] {
                QFile f(bin_.filePath(QStringLiteral("turns")));
                return f.open(QIODevice::ReadOnly) && f.readAll().trimmed().toInt() >= 2;
            },
            30000);
    }
    void letGo()
    {
        QFile go(bin_.filePath(QStringLiteral("go")));
        (void)go.open(QIODevice::WriteOnly);
    }

private:
    QTemporaryDir bin_;
    QByteArray oldPath_;
};

}  // namespace

// The desktop's opener decides by how it ends, once it has ended, however
// long that takes: a failure (no program for the workbook) means not
// opened, a success opened. The caller is not kept waiting meanwhile.
TEST(SheetOpener, TheDesktopOpenersEndDecidesHoweverLongItTakes)
{
    for (const auto& [code, opened] : {std::pair{3, false}, std::pair{0, true}}) {
        SlowOpener opener(code);
        ASSERT_TRUE(opener.ok());
        std::optional<bool> answer;
        defaultExportOpener()(QStringLiteral("/tmp/book.xlsx"), [&](bool o) { answer = o; });
        ASSERT_TRUE(opener.seenWaiting()) << code;
        EXPECT_FALSE(answer.has_value()) << "decided before the opener ended, exit " << code;
        opener.letGo();
        // A bound on a hang, not a timing goal.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000)) << code;
        EXPECT_EQ(*answer, opened) << code;
    }
}

// An export on a desktop whose opener takes long to find that nothing opens
// the workbook: the window returns at once, and the path box comes when the
// opener has failed.
TEST_F(ResultWindow, ASlowOpenersFailureStillNamesTheFile)
{
    openHeat(1);
    SlowOpener opener(4);
    ASSERT_TRUE(opener.ok());
    w->openExport = defaultExportOpener();
    t.dialogs->clear();
    t.dialogs->answer(mb::OK);
    w->Command5->click();
    const QString path = w->lastExport();
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    ASSERT_TRUE(opener.seenWaiting());
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
    opener.letGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.dialogs->shown().isEmpty(); }, 30000));
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown()[0].text,
              QStringLiteral("No hay ningún programa que abra la hoja de cálculo exportada. Se ha guardado en:\n%1").arg(path));
    EXPECT_EQ(t.dialogs->shown()[0].icon(), mb::Information);
}

// The results of a finished race as the club prints them and sends them to
// the championship: the printed page and the workbook, read back, hold what
// the window shows.
TEST_F(ResultWindow, PrintedAndExportedResultsOfAFinishedRaceMatchTheWindow)
{
    session.ArrayMangas.resize(6, mangas::race::Columns);  // 2 heats of 3 seats, both run
    openHeat(1);
    w->Command4->click();
    ASSERT_EQ(w->model()->rowCount(), 4);
    QList<QStringList> shown;
    for (int r = 0; r < w->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < w->model()->columnCount(); ++c) cells << w->model()->index(r, c).data().toString();
        shown << cells;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("general.pdf"));
    QPageLayout page;
    w->choosePrinter = [&](QPrinter& printer) {
        page = printer.pageLayout();  // as the print dialog shows it
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    w->Command1->click();
    EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join(" / ").toStdString();
    EXPECT_EQ(page.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(page.margins(QPageLayout::Point), QMarginsF(30, 30, 30, 30));  // 600 twips

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    // The words as typed: the print joins no letters ("fi").
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join(QLatin1Char(' ')).simplified().contains(w->caption->text().simplified()));
    // Every row on a line of its own, its cells in the window's order.
    auto inOrder = [](const QString& line, const QStringList& cells) {
        qsizetype at = 0;
        for (const QString& cell : cells) {
            const QString want = cell.simplified();
            if (want.isEmpty()) continue;
            at = line.simplified().indexOf(want, at);
            if (at < 0) return false;
            at += want.size();
        }
        return true;
    };
    QStringList heads;
    for (int c = 0; c < w->model()->columnCount(); ++c) heads << w->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return inOrder(l, heads); }));
    int previous = -1;
    for (const QStringList& row : shown) {
        int found = -1;
        for (int i = 0; i < lines.size() && found < 0; ++i)
            if (lines.at(i).contains(row.at(1))) found = i;
        ASSERT_GE(found, 0) << row.join(" | ").toStdString();
        EXPECT_GT(found, previous) << row.join(" | ").toStdString();
        EXPECT_TRUE(inOrder(lines.at(found), row)) << lines.at(found).toStdString();
        previous = found;
    }

    // The workbook: banner, headings, and every cell as the window shows it,
    // each lane cell split into its laps and its time.
    w->Command5->click();
    ASSERT_EQ(opened.size(), 1);
    auto book = sheets::Workbook::open(opened.at(0));
    ASSERT_TRUE(book.ok()) << book.error().description.toStdString();
    EXPECT_EQ(book->text(1, 2), w->caption->text());
    EXPECT_EQ(book->text(2, 1), QString());
    const int lanes = w->model()->columnCount() - 4;
    QStringList sheetHeads{"Pos.", "Piloto", "Vueltas", "Coma"};
    for (int j = 1; j <= lanes; ++j) sheetHeads << QStringLiteral("Vueltas %1").arg(j) << QStringLiteral("Tiempo %1").arg(j);
    for (int c = 0; c < sheetHeads.size(); ++c) EXPECT_EQ(book->text(3, c + 1), sheetHeads.at(c));
    for (int r = 0; r < shown.size(); ++r) {
        const QStringList& row = shown.at(r);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(book->text(r + 4, c + 1), row.at(c)) << r << "," << c;
        for (int j = 1; j <= lanes; ++j) {
            const QString laps = book->text(r + 4, 2 * j + 3), time = book->text(r + 4, 2 * j + 4);
            const QString cell = row.at(j + 3);
            const qsizetype dash = cell.indexOf(QLatin1Char('-'));
            if (cell.trimmed() == QLatin1String("-")) {
                EXPECT_TRUE(laps.isEmpty() && time.isEmpty()) << r << "," << j;
            } else {
                // The laps as a number, the time as the text after the dash.
                EXPECT_EQ(laps, QString::number(cell.left(dash).trimmed().toInt())) << r << "," << j;
                EXPECT_EQ(time, cell.mid(dash + 1)) << r << "," << j;
            }
        }
    }
    EXPECT_EQ(book->text(int(shown.size()) + 4, 1), QString());

    if (const QByteArray shots = qgetenv("VELKOR_SHOT_DIR"); !shots.isEmpty()) {
        const QDir out(QString::fromLocal8Bit(shots));
        QFile::remove(out.filePath(QStringLiteral("frmGeneral-print.pdf")));
        QFile::copy(pdf, out.filePath(QStringLiteral("frmGeneral-print.pdf")));
        QFile::remove(out.filePath(QStringLiteral("frmGeneral-export.xlsx")));
        QFile::copy(opened.at(0), out.filePath(QStringLiteral("frmGeneral-export.xlsx")));
    }
}

// A team whose laps on lane 3 were taken below 0 by hand in heat 1: every
// lane column of the window, the print and the workbook shows what counts
// toward the total, so a row's lanes add up to its total, heat by heat and
// over the race.
TEST_F(ResultWindow, TheLaneColumnsAddUpToTheTotalInTheWindowThePrintAndTheWorkbook)
{
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        for (const char* sql :
             {"INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (5, 'AZULES', '')",
              "INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada, TVueltas1, Carril1, Tiempo1, TVueltas2, Carril2, "
              "Tiempo2, TVueltas3, Carril3, Tiempo3) VALUES (5, 21, 0, 1, 12, 1, 5000, 14, 2, 5100, -5, 3, 5200),"
              "(5, 8, 0, 2, 3, 1, 5300, NULL, 2, NULL, 5, 3, 5400)"})
            ASSERT_TRUE((*db)->exec(QString::fromUtf8(sql)).ok()) << sql;
    }
    session.ArrayMangas.resize(6, mangas::race::Columns);  // 2 heats of 3 seats
    const auto lapsOf = [](const QString& cell) { return cell.left(cell.indexOf(QStringLiteral(" - "))).trimmed().toInt(); };
    // The window's rows: every lane column adds up to the total.
    const auto shownRows = [&] {
        QList<QStringList> rows;
        for (int r = 0; r < w->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < w->model()->columnCount(); ++c) cells << w->model()->index(r, c).data().toString();
            int lanes = 0;
            for (int c = 4; c < cells.size(); ++c) lanes += lapsOf(cells.at(c));
            EXPECT_EQ(lanes, cells.at(2).toInt()) << cells.join(" | ").toStdString();
            rows << cells;
        }
        return rows;
    };
    const auto azules = [](const QList<QStringList>& rows) {
        for (const QStringList& r : rows)
            if (r.at(1).contains(QStringLiteral("AZULES"))) return r;
        return QStringList();
    };
    openHeat(1);
    EXPECT_EQ(azules(shownRows()).mid(2), (QStringList{"21", "0", "012 - 05.000", "014 - 05.100", "-005 - 05.200"}));
    w->Command4->click();
    const QList<QStringList> overall = shownRows();
    EXPECT_EQ(azules(overall).mid(2), (QStringList{"29", "0", "015 - 05.000", "014 - 05.100", "000 - 05.200"}));
    openHeat(1);
    const QList<QStringList> heat = shownRows();

    // The print shows the lane below 0 as the window does.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("general.pdf"));
    w->choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    w->Command1->click();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QStringList lines = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\n'));
    const auto line = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.contains("AZULES"); });
    ASSERT_NE(line, lines.cend());
    EXPECT_TRUE(line->simplified().endsWith(QStringLiteral("21 0 012 - 05.000 014 - 05.100 -005 - 05.200")))
        << line->toStdString();

    // The workbook: each row's lane laps add up to its laps, the lane below 0 a number below 0.
    w->Command5->click();
    ASSERT_EQ(opened.size(), 1);
    auto book = sheets::Workbook::open(opened.at(0));
    ASSERT_TRUE(book.ok()) << book.error().description.toStdString();
    const int lanes = w->model()->columnCount() - 4;
    for (int r = 0; r < heat.size(); ++r) {
        int sum = 0;
        for (int j = 1; j <= lanes; ++j) sum += book->text(r + 4, 2 * j + 3).toInt();
        EXPECT_EQ(sum, book->text(r + 4, 3).toInt()) << heat.at(r).join(" | ").toStdString();
        if (heat.at(r).at(1).contains(QStringLiteral("AZULES"))) {
            EXPECT_EQ(book->text(r + 4, 9), QStringLiteral("-5"));
            EXPECT_EQ(book->text(r + 4, 10), QStringLiteral(" 05.200"));
        }
    }
    EXPECT_EQ(test::workbookCellKinds(opened.at(0)).value(QStringLiteral("I7")), "n");  // AZULES, lane 3
    EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join(" / ").toStdString();
}

// A printed classification reads back word for word: no letters are joined
// into one sign (the "fi" of "Clasificación", the "ff" and "fl" of names),
// so a search in the PDF, or pdftotext, finds them as typed.
TEST_F(ResultWindow, PrintedWordsAreFoundInThePdfAsTyped)
{
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec("UPDATE PilotsCursa SET Nom = 'Raffaele', Cognoms = 'Fiorella' WHERE Codi = 2").ok());
        ASSERT_TRUE((*db)->exec("UPDATE PilotsCursa SET Nom = 'Flavia', Cognoms = 'Officer' WHERE Codi = 3").ok());
    }
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        t.app.Idioma = idioma;
        delete w;
        w = new frmGeneral(t.app, session);
        openHeat(1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("general.pdf"));
        QString document;
        w->choosePrinter = [&](QPrinter& printer) {
            document = printer.docName();  // the name the print dialog offers for a file
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        w->Command1->click();
        // The document is the heat's, by name.
        EXPECT_EQ(document, w->documentTitle());
        EXPECT_TRUE(document.contains(idioma == Arvendo::English ? QStringLiteral("Heat 1") : QStringLiteral("Manga 1")))
            << document.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(10000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        QStringList words = w->documentTitle().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        words << QStringLiteral("Raffaele") << QStringLiteral("Fiorella") << QStringLiteral("Flavia")
              << QStringLiteral("Officer");
        for (const QString& word : words) EXPECT_TRUE(read.contains(word)) << word.toStdString() << " in:\n" << read.toStdString();
        // No ligature sign at all (U+FB00 to U+FB06).
        EXPECT_FALSE(std::any_of(read.cbegin(), read.cend(), [](QChar c) { return c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06; }))
            << read.toStdString();
        EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join(" / ").toStdString();
    }
}

TEST_F(ResultWindow, EnglishTexts)
{
    t.app.Idioma = Arvendo::English;
    frmGeneral en(t.app, session);
    en.PreparaTrue(kPilotsRec, kOrder, path, QStringLiteral("3"), 2);
    EXPECT_EQ(en.windowTitle(), QStringLiteral("Velkor 2002  -  General Results  "));
    EXPECT_EQ(en.Label1->text(), QStringLiteral("Heat 2"));
    EXPECT_EQ(en.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Section"));
    EXPECT_EQ(en.model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Lane 2"));
    EXPECT_EQ(en.Command2->text(), QStringLiteral("Previous Heat"));
    if (const QByteArray dir = qgetenv("VELKOR_SHOT_DIR"); !dir.isEmpty()) {
        en.resize(900, 420);
        en.show();
        en.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("frmGeneral-en.png")));
        w->PreparaTrue(kPilotsRec, kOrder, path, QStringLiteral("3"), 1);
        w->resize(900, 420);
        w->show();
        w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("frmGeneral-es.png")));
    }
}

// A race file whose General has no result column yet (its values never
// saved, no heat's coma accepted: the race template's General): every view
// of the window shows the empty classification, named after its race, and
// prints it, in both languages; no box is shown.
TEST(ResultWindowBeforeAnyResult, EveryViewIsTheEmptyClassificationAndPrints)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        test::TestApp t;
        ASSERT_TRUE(test::makeWorkFolder(t.app.DirInicial));
        t.app.Idioma = idioma;
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Copa"), RaceTemplate::CarreraVPT);
        ASSERT_TRUE(made.ok());
        const QString path = made->path;
        {
            auto db = Database::open(path);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE((*db)->exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (1, 'Ana', 'Ruiz')").ok());
            ASSERT_TRUE((*db)->exec("INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (1, 'Rojos', '')").ok());
            auto pasada = (*db)->fieldExists(QStringLiteral("General"), QStringLiteral("Pasada"));
            ASSERT_TRUE(pasada.ok() && !*pasada);
        }
        RaceSession session;
        session.definition.name = QStringLiteral("Copa");
        session.definition.date = QStringLiteral("12/12/2026");
        session.ArrayMangas.resize(8, mangas::race::Columns);  // 2 heats of 4 seats
        frmGeneral w(t.app, session);
        const QString caption = w.windowTitle() + QStringLiteral("Copa    12/12/2026");
        struct View {
            const char* name;
            std::function<void()> open;
        } views[] = {
            {"heat 1", [&] { w.PreparaTrue(kPilotsRec, kOrder, path, QStringLiteral("4"), 1); }},
            {"heat 1 by teams", [&] { w.PreparaTrue(kTeamsRec, kOrderLeading, path, QStringLiteral("4"), 1); }},
            {"next heat", [&] { w.Command3->click(); }},
            {"previous heat", [&] { w.Command2->click(); }},
            {"overall", [&] { w.Command4->click(); }},
        };
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            v.open();
            EXPECT_EQ(w.ArrayPasada.rowCount(), 0);
            EXPECT_EQ(w.model()->columnCount(), 8);
            EXPECT_EQ(w.caption->text(), caption);
            EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join(" / ").toStdString();
        }
        // "Imprimir": the empty classification, its title and its columns.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
        w.choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        w.PreparaTrue(kPilotsRec, kOrder, path, QStringLiteral("4"), 1);
        w.Command1->click();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(10000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        for (const QString& word : {w.documentTitle().simplified(), w.model()->headerData(1, Qt::Horizontal).toString(),
                                    w.model()->headerData(4, Qt::Horizontal).toString()})
            EXPECT_TRUE(read.contains(word)) << word.toStdString() << " in: " << read.toStdString();
        EXPECT_TRUE(t.dialogs->shown().isEmpty()) << t.dialogs->texts().join(" / ").toStdString();
    }
}

}  // namespace classification_test
