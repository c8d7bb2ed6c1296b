/*
 * Runs the window of the general race classification against a race of four drivers and reads back
 * what its grids, captions and buttons show. Standings prepares the race and its live arrays; a
 * test then records laps, has the classification computed by a refresh tick, a direct load or the
 * toggle, and looks at the window through its table models. Printing, the correction box and the
 * state of the repeat button are reached through function members of the window, which the tests
 * replace or clear. The last test puts the panels of a real race screen in place of the fake ones.
 */
#include "RaceFileKit.h"
#include "TeamSummary.h"
#include "Inter32LanePanels.h"
#include "PanelLibraries.h"
#include "VandrelPanels.h"
#include "frmCarreraGen.h"
#include "frmInter32.h"
#include "TestRun.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTableView>
#include <QTest>

// This file's own names, apart from those of the files compiled with it.
namespace carrera_gen_test {

using namespace vk;
using vk::test::FakePanels;
using vk::test::RaceFile;

namespace {

// The members are built in the order written, each from those above it: summary from the session,
// lc from summary, refresh from lc. Moving one up would hand an object to a constructor before it
// exists.
struct Standings : RaceFile {
    TeamSummary summary{s};
    FakePanels panels;
    LiveClassification lc{t.app, s, summary};
    vk::test::RefreshTimer refresh{t, lc};
    bool repeatEnabled = true;
    // The checks here are EXPECT because ASSERT returns from the function, which a constructor
    // does not allow. The plan and the current heat are written before ResumInicia runs.
    Standings()
    {
        plan({{1, 10, "Ana", "Roca"}, {1, 20, "Bea", "Pi"}, {1, 30, "Ciro", "Lago"}, {1, 40, "Dani", "Mar"}}, 4);
        vk::test::liveFacts(s).MangaEnCurso = 1;
        vk::test::liveFacts(s).NumRepeticiones = 1;
        EXPECT_TRUE(db().exec(QStringLiteral("UPDATE Config SET mangaactual = 1")).ok());
        EXPECT_TRUE(summary.ResumInicia().ok());
        lc.setLanePanels(&panels);
        s.ArrayClas.resize(4, clas::Columns);
        s.ArrayEntre.resize(entre::race::seatRow(4), entre::race::columns(4));
        // Lanes count from 1, rows and seats from 0: lane 3 has row 2 and seat 2.
        for (int lane = 1; lane <= 4; ++lane) {
            s.ArrayClas.set(lane - 1, clas::Seat, lane - 1);
            s.ArrayClas.set(lane - 1, clas::Lane, lane);
        }
    }
    std::unique_ptr<frmCarreraGen> window()
    {
        auto w = std::make_unique<frmCarreraGen>(t.app, lc);
        // The unique_ptr owns the window; if closing deleted it too, it would be destroyed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // The flag is read at each call, so a test can change repeatEnabled after the window is
        // made. The lambda points into this fixture, which must therefore outlive the window.
        w->repeatHeatEnabled = [this] { return repeatEnabled; };
        return w;
    }
    // A pass on `lane` as the lap decoder records it: the lap row, the live
    // columns and the flag.
    void pass(int code, int lane, int vuelta, qint64 time, qint64 tick)
    {
        lap(code, lane, 1, vk::test::liveRun(s).CambioCarrilEnCurso(), vuelta, time, tick);
        const int r = row(code);
        Table2D& g = s.ArrayGeneral;
        // The total is the base plus the lap number within the segment, not one more than before.
        // With a base of 0, passes 1 and 2 leave 2, and repeating a pass changes nothing.
        g.set(r, gen::Laps, qint64(g.number(r, gen::LapsBase) + vuelta));
        g.set(r, gen::RaceLaps, qint64(g.number(r, gen::RaceLapsBase) + vuelta));
        g.set(r, gen::SegmentLaps, vuelta);
        g.set(r, gen::Lane, lane);
        // 9999999 stands for a pass without a lap time and leaves the cell empty. Any other time
        // shows the fixed text 12.345, so a test that reads this cell should pass 12345.
        g.set(r, gen::LastLap, QString::fromLatin1(time == 9999999 ? "" : "12.345"));
        g.set(r, gen::LastPass, tick);
        g.set(r, gen::Passed, QStringLiteral("x"));
        // This array is indexed by lane, while the general one above is indexed by the row of the
        // driver's code.
        s.ArrayClas.set(lane - 1, clas::Laps, vuelta);
        s.ArrayClas.set(lane - 1, clas::TimeKey, tick);
        t.app.run.ClasificacionCambiada = true;
    }
    static QString shown(QTableView* v, int row, int column) { return v->model()->index(row, column).data().toString(); }
    static QStringList headers(QTableView* v, int count)
    {
        QStringList h;
        for (int c = 0; c < count; ++c) h << v->model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }
};

// Saves a picture of the window only when the environment names a directory, which must already
// exist; otherwise it returns before the window is shown. The short wait lets pending layout and
// paint events run first. A failed save does not fail the test.
void shoot(QWidget* w, const QString& name)
{
    const QByteArray dir = qgetenv("VELKOR_SHOTS");
    if (dir.isEmpty()) return;
    w->show();
    QTest::qWait(20);
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
}

}  // namespace

TEST(frmCarreraGen, ShowsTheClassificationRefreshedAfterLapsArrive)
{
    Standings st;
    // With no laps yet the drivers stand in the order of the plan, so Roca comes first.
    st.lc.CarregaGen(0);
    auto w = st.window();
    QTableView* gen = w->TDBGenSplits[0];
    EXPECT_EQ(Standings::shown(gen, 0, 1), "Roca,Ana (10)");

    // Driver 30 passes twice and driver 20 once, each starting with a pass that has no lap time.
    // The expected order is 30 with two laps, 20 with one, then those with none.
    st.pass(30, 3, 1, 9999999, 1000);
    st.pass(30, 3, 2, 12345, 13345);
    st.pass(20, 2, 1, 9999999, 2000);
    st.refresh.tick();
    EXPECT_EQ(Standings::shown(gen, 0, 1), "Lago,Ciro (30)");
    EXPECT_EQ(Standings::shown(gen, 0, 3), "2");
    EXPECT_EQ(Standings::shown(gen, 1, 1), "Pi,Bea (20)");
    // Laps behind the driver one place ahead: 2 - 1 = 1.
    EXPECT_EQ(Standings::shown(gen, 1, 2), "1");  // "Ant."
    // Laps behind the leader: the third driver has none, so 2 - 0 = 2.
    EXPECT_EQ(Standings::shown(gen, 2, 4), "2");  // "Lider"
    // The splits number their columns alike, so 7 is the last lap here just as in the first split.
    EXPECT_EQ(Standings::shown(w->TDBGenSplits[2], 0, 7), "12.345");
    EXPECT_EQ(Standings::shown(w->TDBTotal, 0, 1), "Lago,Ciro (30)");
    EXPECT_EQ(Standings::shown(w->TDBTotal, 0, 2), "2");
    // Rows that passed are drawn black on yellow until the next refresh.
    auto bg = [&](int row, int column) {
        return gen->model()->index(row, column).data(Qt::BackgroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(bg(0, 1), QColor(255, 255, 0));
    // The third row had no pass and keeps the plain background.
    EXPECT_EQ(bg(2, 1), QColor(Qt::white));
    EXPECT_TRUE(st.t.dialogs->shown().isEmpty());
    w->resize(1000, 560);
    shoot(w.get(), QStringLiteral("frmCarreraGen-cast.png"));
    w->Command6_Click();
    shoot(w.get(), QStringLiteral("frmCarreraGen-cast-large.png"));

    st.t.app.Idioma = Arvendo::English;
    auto e = st.window();
    e->resize(1000, 560);
    shoot(e.get(), QStringLiteral("frmCarreraGen-eng.png"));
}

TEST(frmCarreraGen, CaptionsInBothLanguages)
{
    Standings st;
    struct Case { uint8_t idioma; const char* title; const char* panel1; const char* split0; QStringList gen, total; };
    const std::vector<Case> cases{
        {Arvendo::Castellano, "General de Carrera", "CLASIFICACIÓN GENERAL PROVISIONAL HASTA EL CAMBIO DE CARRIL ACTUAL",
         "Velkor 2002  -  General Provisional",
         {"Pos", "Piloto / Equipo", "Ant.", "Nº Vueltas", "Lider", "C.", "Nº Vueltas", "Ultima V.", "V. Rápida", ""},
         {"Pos", "Piloto", "T. vueltas"}},
        {Arvendo::English, "General of Race", "PROVISIONAL GENERAL CLASSIFICATION UNTIL THE CHANGE OF CURRENT LANE",
         "Velkor 2002  -  Provisional General",
         {"Pos", "Driver / Team", "Ant.", "Laps Num.", "Lider", "L.", "Laps Num.", "Last Lap", "Fast Lap", ""},
         {"Pos", "Driver", "T. Laps"}}};
    for (const Case& c : cases) {
        // The language is set before the window is made, and each language gets a new window.
        st.t.app.Idioma = c.idioma;
        auto w = st.window();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->SSPanel1->text(), QString::fromUtf8(c.panel1));
        EXPECT_EQ(w->TDBGenCaptions[0]->text(), QString::fromUtf8(c.split0));
        EXPECT_EQ(Standings::headers(w->TDBGenSplits[0], 10), c.gen);
        EXPECT_EQ(Standings::headers(w->TDBTotal, 3), c.total);
        EXPECT_EQ(w->TDBTotalCaption->text(), "General");
    }
    EXPECT_EQ(frmCarreraGen::texts().apply(st.window().get(), Arvendo::English), QStringList());
}

TEST(frmCarreraGen, ToggleBetweenTheCurrentAndThePreviousLaneChange)
{
    Standings st;
    st.t.app.Idioma = Arvendo::English;
    auto w = st.window();
    // Driver 10 gets three laps in segment 0 and two in segment 1, so the two views must differ: 3
    // laps up to the previous change, 5 up to the current one.
    st.lap(10, 1, 1, 0, 3, 10000, 100);
    st.lap(10, 2, 1, 1, 2, 10000, 200);
    // Nothing while a segment runs, nor before the first lane change.
    struct Blocked { bool repeat; int segment; };
    // Each row breaks one condition: the first has a valid segment but the repeat button off, the
    // other two have the button on but no earlier segment to go back to.
    for (const Blocked& b : std::vector<Blocked>{{false, 1}, {true, 0}, {true, -1}}) {
        st.repeatEnabled = b.repeat;
        vk::test::liveFacts(st.s).CambioCarrilEnCurso = b.segment;
        w->Command2_Click();
        // The tag names the view that the next click would bring, not the one on display: it reads
        // "Anterior" while the caption speaks of the current change.
        EXPECT_EQ(w->toggleTag(), "Anterior");
        EXPECT_EQ(w->SSPanel1->text(), "PROVISIONAL GENERAL CLASSIFICATION UNTIL THE CHANGE OF CURRENT LANE");
        EXPECT_EQ(st.s.ArrayTotal.rowCount(), 0);  // no recomputation
    }
    st.repeatEnabled = true;
    vk::test::liveFacts(st.s).CambioCarrilEnCurso = 1;
    w->Command2_Click();
    EXPECT_EQ(w->toggleTag(), "Actual");
    EXPECT_EQ(st.num(10, gen::Laps), 3);  // up to segment 0
    // The toggle writes its caption in Castilian although Idioma is English here; only the caption
    // from the creation of the window was in English.
    EXPECT_EQ(w->SSPanel1->text(), "CLASIFICACIÓN GENERAL PROVISIONAL HASTA EL CAMBIO DE CARRIL ANTERIOR");
    EXPECT_EQ(w->SSPanel1->palette().color(QPalette::Window), QColor(255, 0, 0));
    w->Command2_Click();
    EXPECT_EQ(w->toggleTag(), "Anterior");
    EXPECT_EQ(st.num(10, gen::Laps), 5);
    EXPECT_EQ(w->SSPanel1->text(), "CLASIFICACIÓN GENERAL PROVISIONAL HASTA EL CAMBIO DE CARRIL ACTUAL");
    EXPECT_EQ(w->SSPanel1->palette().color(QPalette::Window), QColor(128, 128, 255));
    EXPECT_EQ(w->SSPanel1->palette().color(QPalette::WindowText), QColor(255, 255, 128));

    // Without the race screen connected the toggle says so.
    w->repeatHeatEnabled = nullptr;
    st.t.dialogs->answer(mb::OK);
    w->Command2_Click();
    // The record of dialogs was not cleared since the start, so a count of one also shows that the
    // earlier clicks, blocked or not, gave no message.
    EXPECT_EQ(st.t.dialogs->shown().size(), 1);
}

TEST(frmCarreraGen, PresetsResizeAndKeys)
{
    Standings st;
    auto w = st.window();
    w->Command6_Click();
    // At 15 twips a pixel, 404.7874 / 15 is 26.99, rounded to 27.
    EXPECT_EQ(w->TDBTotal->columnWidth(tot::Pos), 27);  // 404.7874 twips
    // 2849.953 and 510.2362 twips, the laps column widened for the longest
    // word of its caption at the cost of the name column: the grid keeps
    // its width.
    const QFontMetrics header(w->TDBTotal->horizontalHeader()->font());
    const QString laps = w->TDBTotal->model()->headerData(tot::RaceLaps, Qt::Horizontal).toString();
    EXPECT_EQ(laps, QStringLiteral("T. vueltas"));
    // The header font depends on the machine, so the test sets a lower bound: the designed 34
    // pixels, or the word "vueltas" plus 4 if that is wider.
    EXPECT_GE(w->TDBTotal->columnWidth(tot::RaceLaps),
              std::max(34, header.horizontalAdvance(QStringLiteral("vueltas")) + 4));
    // The sum is fixed at 190 + 34 = 224: each pixel the laps column gains is taken from the name
    // column.
    EXPECT_EQ(w->TDBTotal->columnWidth(tot::Name) + w->TDBTotal->columnWidth(tot::RaceLaps), 190 + 34);
    EXPECT_EQ(w->generalColumnWidth(gen::LastLap), 73);  // 1100 twips
    EXPECT_EQ(w->generalColumnWidth(gen::BestLap), 73);
    EXPECT_EQ(w->TDBGen->x(), 288);
    EXPECT_EQ(w->Command6->x(), w->Command5->x() + w->Command5->width());
    w->Command5_Click();
    EXPECT_EQ(w->generalColumnWidth(gen::Name), 180);  // 2700.284 twips
    EXPECT_EQ(w->TDBGen->x(), 247);

    // A hidden widget gets its resize event only once it is shown, and the layout checked below
    // follows the new size.
    w->show();
    w->resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->TDBGen->height(), 600 - 63);
    // The grid starts at 247, where the preset of Command5 put it, and leaves 15 pixels at the
    // right: 900 - 15 - 247 = 638.
    EXPECT_EQ(w->TDBGen->width(), 900 - 15 - 247);
    EXPECT_EQ(w->SSPanel1->width(), 900 - 253);

    // "+" and "-" open the correction box, in Castilian in either language.
    std::vector<std::pair<QString, QString>> opened;
    w->openLapCorrection = [&](const QString& prompt, const QString& caption) { opened.emplace_back(prompt, caption); };
    st.t.app.Idioma = Arvendo::English;
    // The first key goes to a grid and the second to the window itself, as the keys must work
    // wherever the focus is. The letter that follows must open nothing, hence two entries.
    QTest::keyClick(w->TDBGenSplits[0], '+');
    QTest::keyClick(w.get(), '-');
    QTest::keyClick(w.get(), 'a');
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(QStringLiteral("Entre el carril en el que sumar una vuelta."), QStringLiteral("++++++++++")));
    EXPECT_EQ(opened[1], std::make_pair(QStringLiteral("Entre el carril en el que restar una vuelta."), QStringLiteral("----------")));
}

TEST(frmCarreraGen, PrintsEachGridAsShown)
{
    Standings st;
    st.lc.CarregaGen(0);
    auto w = st.window();
    std::vector<std::pair<QString, QStringList>> printed;
    Table2D last;
    // Takes the place of the printer: it notes the title and headers of each call and keeps the
    // table of the latest one, which after both clicks is that of the totals.
    w->printGrid = [&](const QString& title, const Table2D& table, const QStringList& headers) {
        printed.emplace_back(title, headers);
        last = table;
        return Status();
    };
    w->Command1_Click();
    w->Command3_Click();
    ASSERT_EQ(printed.size(), 2u);
    // The general grid is split on screen but goes to paper as one table with all its shown
    // columns.
    EXPECT_EQ(printed[0].second.size(), gen::Shown);
    EXPECT_EQ(printed[1].first, "CLASIFICACIÓN GENERAL");
    EXPECT_EQ(printed[1].second, (QStringList{"Pos", "Piloto", "T. vueltas"}));
    EXPECT_EQ(last.rowCount(), 4);
    EXPECT_EQ(last.text(0, tot::Name), "Roca,Ana (10)");

    // On paper: landscape, 600-twip margins, the grid as text.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("general.pdf"));
    QMarginsF margins;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    w->printGrid = [&](const QString& title, const Table2D& table, const QStringList& headers) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const Status s = frmCarreraGen::printTable(printer, title, table, headers);
        // The layout is read after printTable, which sets it, and before the printer goes out of
        // scope at the end of the call.
        margins = printer.pageLayout().margins(QPageLayout::Point);
        orientation = printer.pageLayout().orientation();
        return s;
    };
    w->Command1_Click();
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    // A point is 20 twips, so 600 twips are 30 points.
    EXPECT_EQ(margins, QMarginsF(30, 30, 30, 30));
    QProcess text;
    // The pdftotext program must be installed; the final dash sends the text to standard output.
    // If it cannot start, waitForFinished returns false and the test stops there.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printedText = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printedText.contains(QStringLiteral("Roca,Ana (10)"))) << printedText.toStdString();
    EXPECT_TRUE(printedText.contains(QStringLiteral("Piloto / Equipo"))) << printedText.toStdString();

    w->printGrid = nullptr;
    st.t.dialogs->answer(mb::OK);
    // Without a print function the button gives a message instead; being the only one recorded, it
    // also shows that the earlier prints gave none.
    w->Command3_Click();
    EXPECT_EQ(st.t.dialogs->shown().size(), 1);
}

TEST(Inter32LanePanels, TheClassificationNumbersAndPlacesThePanelsOfTheScreen)
{
    Standings st;
    panels::PanelLibraries libraries(QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
    iface::VandrelPanels factory(st.t.app, libraries);
    // The QPointer becomes null when the screen is deleted, which the end of the test relies on.
    QPointer<iface::frmInter32> screen = new iface::frmInter32(st.t.app, factory);
    screen->setSession(&st.s);
    screen->Form_Load();
    // Panel i starts with lane i + 1, place i + 1 and number 10 * (i + 1), so panel 2 belongs to
    // driver 30 on lane 3. The places start in lane order, so the loaded classification has to
    // change them.
    for (int i = 0; i < 4; ++i) {
        iface::InterfacePanel* p = screen->ZelqiInterface1(i);
        ASSERT_NE(p, nullptr);
        p->setCarril(i + 1);
        p->setPosicion(i + 1);
        p->setDorsal(10 * (i + 1));
        p->setVisible(true);
    }
    Inter32LanePanels panels(screen);
    // Replaces the fake panels set by the fixture; from here on the classification writes to the
    // panels of the screen.
    st.lc.setLanePanels(&panels);
    st.laps(30, 3, 1, 0, 4, 0);
    st.laps(20, 2, 1, 0, 2, 0);
    st.lc.CarregaGen(0);
    // Driver 30 leads with four laps from lane 3, so panel 2 goes from third place to first.
    // Driver 20 follows with two, and driver 10 drops to third, still ahead of driver 40, who has
    // no laps either.
    EXPECT_EQ(screen->ZelqiInterface1(2)->Posicion(), 1);
    EXPECT_EQ(screen->ZelqiInterface1(2)->Vueltas(), 4);
    EXPECT_EQ(screen->ZelqiInterface1(1)->Posicion(), 2);
    EXPECT_EQ(screen->ZelqiInterface1(0)->Posicion(), 3);
    EXPECT_TRUE(st.t.dialogs->shown().isEmpty()) << st.t.dialogs->texts().join('|').toStdString();
    // Deleted by hand while the factory and the libraries it was built with still exist. The calls
    // that follow have no result to compare: they pass by returning normally.
    delete screen.data();
    // Without the screen nothing is reached.
    panels.setVueltas(0, 9);
    panels.setPosicion(0, 1);
    panels.Ordena();
}

}  // namespace carrera_gen_test
