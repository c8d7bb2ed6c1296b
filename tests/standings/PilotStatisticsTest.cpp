// Per-driver statistics of a team race over a race file with laps recorded
// with their drivers.
#include "Database.h"
#include "RaceFiles.h"
#include "Table2DModel.h"
#include "TestKit.h"
#include "Workbook.h"
#include "WorkbookCells.h"
#include "GridPrint.h"
#include "frmEsPilots.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace pilot_statistics_test {

using namespace vk;

namespace {

class PilotStats : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::newRaceFile(t, QStringLiteral("Resistencia"), RaceTemplate::CarreraVET, &path);
        ASSERT_TRUE(db);
        run("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, NomEquip) VALUES (1, 'Ana', 'Ruiz', 'Azul'), "
            "(2, 'Luis', 'Gil', 'Azul'), (3, 'Eva', 'Sol', 'Azul'), (4, 'Pau', 'Mas', 'Azules')");
    }
    void run(const QString& s) { ASSERT_TRUE(db->exec(s).ok()) << s.toStdString(); }
    // Laps first..last of `pilot` (team 10 or 20) on a lane, segment and heat.
    void laps(int team, int pilot, int heat, int lane, int segment, int first, int last, int time)
    {
        for (int v = first; v <= last; ++v)
            run(QStringLiteral("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, Tiempo, tiempototal) "
                               "VALUES (%1, %2, %3, %4, %5, %6, %7, 0)")
                    .arg(team).arg(pilot).arg(lane).arg(heat).arg(segment).arg(v).arg(v == 1 ? 9999999 : time + v));
    }
    QStringList rowsOf(const frmEsPilots& w)
    {
        QStringList out;
        for (int r = 0; r < w.ArrayEsPilots.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c) cells << w.model()->data(w.model()->index(r, c)).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    test::TestApp t;
    QString path;
    std::shared_ptr<Database> db;
};

}  // namespace

TEST_F(PilotStats, StintsOfConsecutiveMaximaPerTeamHeatAndLane)
{
    laps(10, 1, 1, 3, 0, 1, 40, 5000);   // Ana to lap 40
    laps(10, 2, 1, 3, 0, 41, 95, 5100);  // Luis to lap 95: 55 laps
    laps(10, 3, 1, 3, 0, 96, 100, 4900); // Eva: 5 laps
    laps(10, 2, 1, 4, 1, 1, 30, 5200);   // Luis on lane 4: starts again
    laps(20, 4, 1, 3, 0, 1, 1, 0);       // only the first pass: one lap, as the heat counts it, no best
    laps(20, 4, 1, 4, 1, 1, 12, 101000);  // the next team never subtracts from Azul
    run("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) VALUES (10, NULL, 3, 1, 0, 0, 9999999)");
    frmEsPilots w(t.app, path);
    // Best laps shown as lap times (lap 2 is each stint's fastest here).
    EXPECT_EQ(rowsOf(w), (QStringList{"Azul|Ana|Ruiz|1|3|40|5.002", "Azul|Luis|Gil|1|3|55|5.141",
                                       "Azul|Eva|Sol|1|3|5|4.996", "Azul|Luis|Gil|1|4|30|5.202",
                                       "Azules|Pau|Mas|1|3|1|", "Azules|Pau|Mas|1|4|12|1.01.002"}));
    EXPECT_EQ(w.TDBGEsPilots->editTriggers(), QAbstractItemView::NoEditTriggers);

    QString opened;
    w.exportFolder = t.path(QStringLiteral("export"));
    w.openExport = [&](const QString& p, const ExportOpened& done) {
        opened = p;
        done(true);
    };
    w.Command2_Click();
    auto book = sheets::Workbook::open(opened);
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book->text(1, 1), QStringLiteral("Korvat-Velkor Professional Software"));
    EXPECT_EQ(book->text(3, 6), QStringLiteral("Mejor tiempo"));
    EXPECT_EQ(book->text(5, 2), QStringLiteral("Luis Gil"));
    EXPECT_EQ(book->text(5, 5), QStringLiteral("55"));
    EXPECT_EQ(book->text(5, 6), QStringLiteral("5.141"));
    EXPECT_EQ(book->text(9, 6), QStringLiteral("1.01.002"));
    // Heat, lane and laps are numbers; team, pilot and best lap text.
    const auto kinds = test::workbookCellKinds(opened);
    ASSERT_FALSE(kinds.isEmpty());
    for (const char* cell : {"C4", "D4", "E4", "C9", "D9", "E9"}) EXPECT_EQ(kinds.value(cell), "n") << cell;
    for (const char* cell : {"A1", "A4", "B4", "F4", "F9"}) EXPECT_EQ(kinds.value(cell), "s") << cell;

    // When no program opens the workbook, the operator learns where it is.
    w.openExport = [](const QString&, const ExportOpened& done) { done(false); };
    t.dialogs->answer(mb::OK);
    w.Command2_Click();
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown()[0].text,
              "No hay ningún programa que abra la hoja de cálculo exportada. Se ha guardado en:\n" + w.lastExport());
    EXPECT_NE(w.lastExport(), opened);
    t.dialogs->clear();

    // Printed portrait, as the grid shows it: the best lap as its time text.
    Table2D printed;
    QStringList heads;
    bool portrait = false;
    w.printGrid = [&](const QString&, const Table2D& table, const QStringList& h, bool upright) {
        printed = table;
        heads = h;
        portrait = upright;
        return Status();
    };
    w.Command1_Click();
    EXPECT_TRUE(portrait);
    ASSERT_EQ(printed.rowCount(), 6);
    EXPECT_EQ(heads, frmEsPilots::headers());
    EXPECT_EQ(printed.text(1, 6), QStringLiteral("5.141"));
    EXPECT_EQ(printed.text(5, 6), QStringLiteral("1.01.002"));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

// The laps a team's drivers are credited add up to what the heat counts
// for the team: laps added and removed by hand and a total typed by hand
// count for the driver whose rows they are, beside the counter's laps.
TEST_F(PilotStats, HandCorrectionsCountForTheirDriver)
{
    laps(10, 1, 1, 3, 0, 1, 10, 5000);  // Ana to lap 10
    laps(10, 2, 1, 3, 0, 11, 15, 5100); // Luis to lap 15
    auto hand = [&](int pilot, int lane, int segment, int vuelta, int time) {
        run(QStringLiteral("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, Tiempo) "
                           "VALUES (10, %1, %2, 1, %3, %4, %5)")
                .arg(pilot).arg(lane).arg(segment).arg(vuelta).arg(time));
    };
    hand(2, 3, 0, 0, 9999999);   // "Vuelta +" twice for Luis
    hand(2, 3, 0, 0, 9999999);
    hand(2, 3, 0, -1, 9999999);  // "Vuelta -" once
    // Lane 4 typed by hand for Ana: 9 laps, the fastest lap 7 in 4.9 s.
    hand(1, 4, 1, 7, 4900);
    hand(1, 4, 1, 9, 9999999);
    frmEsPilots w(t.app, path);
    EXPECT_EQ(rowsOf(w), (QStringList{"Azul|Ana|Ruiz|1|3|10|5.002", "Azul|Luis|Gil|1|3|6|5.111",
                                       "Azul|Ana|Ruiz|1|4|9|4.900"}));
    // The heat's count for the team: 15 + 2 - 1 on lane 3, 9 on lane 4.
    auto heat = db->scalar(QStringLiteral("SELECT SUM(n) FROM (SELECT MAX(Vuelta) AS n FROM Historial WHERE Tiempo > 0 "
                                          "AND CodiPilot = 10 GROUP BY Carril UNION ALL SELECT SUM(CASE WHEN Vuelta = 0 "
                                          "THEN 1 WHEN Vuelta < 0 THEN -1 ELSE 0 END) FROM Historial WHERE CodiPilot = 10)"));
    ASSERT_TRUE(heat.ok());
    EXPECT_EQ(heat->toInt(), 10 + 6 + 9);
}

// "Imprimir" prints what the grid shows (best laps as lap times), portrait,
// with 600-twip margins.
TEST_F(PilotStats, PrintsTheGridAsShown)
{
    laps(10, 1, 1, 3, 0, 1, 40, 5000);
    laps(20, 4, 1, 4, 1, 1, 12, 101000);
    frmEsPilots w(t.app, path);
    ASSERT_TRUE(w.printGrid);
    QString title;
    Table2D printed;
    bool portrait = false;
    w.printGrid = [&](const QString& tt, const Table2D& table, const QStringList&, bool p) {
        title = tt;
        printed = table;
        portrait = p;
        return Status();
    };
    w.Command1_Click();
    EXPECT_EQ(title, QStringLiteral("Estadísticas Pilotos"));
    EXPECT_TRUE(portrait);
    ASSERT_EQ(printed.rowCount(), 2);
    EXPECT_EQ(printed.text(0, 6), QStringLiteral("5.002"));
    EXPECT_EQ(printed.text(1, 6), QStringLiteral("1.01.002"));
    EXPECT_EQ(printed.text(1, 5), QStringLiteral("12"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString pdf = t.path(QStringLiteral("estadisticas.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(gridprint::printTable(printer, title, printed, frmEsPilots::headers(), gridprint::portrait(600)).ok());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_NEAR(printer.pageLayout().margins(QPageLayout::Point).left(), 30.0, 0.01);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

// The window's own print asks the program's dialogs for the printer: a
// cancelled choice prints nothing, a chosen one prints the grid as text.
TEST_F(PilotStats, ThePrinterIsChosenThroughTheProgramsDialogs)
{
    laps(10, 1, 1, 3, 0, 1, 40, 5000);
    frmEsPilots w(t.app, path);
    t.dialogs->answerPrinter([](QPrinter&) { return false; });  // the choice cancelled
    w.Command1_Click();
    ASSERT_EQ(t.dialogs->printRequests(), QStringList{QStringLiteral("Estadísticas Pilotos")});

    const QString pdf = t.path(QStringLiteral("chosen.pdf"));
    t.dialogs->answerPrinter([&](QPrinter& printer) {
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);  // set up before the choice
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    w.Command1_Click();
    EXPECT_EQ(t.dialogs->printRequests().size(), 2);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Estadísticas Pilotos"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("5.002"))) << printed.toStdString();
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(PilotStats, AnEmptyRaceShowsNothingAndExportsTheHeadersOnly)
{
    frmEsPilots w(t.app, path);
    EXPECT_EQ(w.ArrayEsPilots.rowCount(), 0);
    QString opened;
    w.exportFolder = t.path(QStringLiteral("export"));
    w.openExport = [&](const QString& p, const ExportOpened& done) {
        opened = p;
        done(true);
    };
    w.Command2_Click();
    auto book = sheets::Workbook::open(opened);
    ASSERT_TRUE(book.ok());
    EXPECT_EQ(book->text(3, 1), QStringLiteral("Nombre Equipo"));
    EXPECT_EQ(book->lastRow(), 3);
}

}  // namespace pilot_statistics_test
