// The practice through its windows: the practice panel of the workspace
// (opening, assignment, rotation, drag and drop, Delete, sorts, type-ahead),
// the practice screen (layouts with the real lane panels, laps, phases, the
// clock, the best-lap table, the next turn, the unload) and the statistics
// window with its print, and a practice of two turns through the link.
#include "DataControl.h"
#include "Database.h"
#include "FileErrors.h"
#include "HeatScript.h"
#include "LapCounterLink.h"
#include "LapTime.h"
#include "PanelLibraries.h"
#include "PracticePanel.h"
#include "PracticeScreens.h"
#include "Program.h"
#include "PracticeTables.h"
#include "PtyKit.h"
#include "StatisticsCommands.h"
#include "TabGeneral.h"
#include "HeldLaps.h"
#include "RaceRunLife.h"
#include "RaceRunWindows.h"
#include "VandrelPanels.h"
#include "RaceFiles.h"
#include "TDBGrid.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"
#include "frmEntrena.h"
#include "frmEntrenaGen.h"
#include "frmInterface.h"
#include "TestRun.h"
#include "TrataError.h"
#include "QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QPixmap>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// This file's own names, apart from those of the files compiled with it.
namespace practice_windows_test {

using namespace vk;

namespace {

QString show(const Table2D& t)
{
    QStringList cells;
    for (int r = 0; r < t.rowCount(); ++r)
        cells << t.text(r, mangas::practice::Nom) + t.text(r, mangas::practice::Carril);
    return cells.join(QLatin1Char(' '));
}

// The workspace with a practice of `lanes` lanes and six pilots A to F
// (codes 1 to 6), opened into the practice panel.
struct Practice : test::Workspace {
    TabRaces& tab = *w->tabCurses;
    QString path;
    // The program's own run windows and practice screens.
    RaceRunWindows& runs = *program->runWindows();
    RaceRunLife& life = *program->runLife();
    PracticeScreens& screens = *program->practice();
    double width = 1280;

    // `copyFrom`: a practice file to take as it stands (with its write-ahead
    // log) in place of a new one with its six pilots.
    explicit Practice(uint8_t idioma = Arvendo::Castellano, const QString& lanes = QStringLiteral("4"), bool teams = false,
                      const QString& copyFrom = {})
        : test::Workspace(test::WholeProgram{}, idioma)
    {
        if (!copyFrom.isEmpty()) {
            path = t.path(QStringLiteral("data/Tarde.mdb"));
            test::copyAsKilled(copyFrom, path);
        } else {
            auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Tarde"), RaceTemplate::Entrena);
            EXPECT_TRUE(made.ok());
            path = made.ok() ? made->path : QString();
            const char* teamsOf = "RRAARA";
            for (int i = 0; i < 6; ++i)
                sql(QStringLiteral(
                        "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, VecesEntre, NomEquip) VALUES (%1, '%2', 'S%2', 0, '%3')")
                        .arg(i + 1)
                        .arg(QChar('A' + i))
                        .arg(teamsOf[i] == 'R' ? QStringLiteral("Rojo") : QStringLiteral("Azul")));
        }
        tab.txtCursa[0]->setText(QStringLiteral("Tarde"));
        tab.txtCursa[1]->setText(lanes);
        tab.optCursa[6]->setChecked(true);
        tab.optEntre[teams ? 1 : 0]->setChecked(true);
        screens.prepareWindow = [this](QWidget* win) {
            if (auto* e = qobject_cast<frmEntrena*>(win)) e->screenWidth = [this] { return width; };
        };
        w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
        t.dialogs->clear();
    }
    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(s).ok()) << s.toStdString();
    }
    QStringList rows(const QString& q) { return test::queryRows(path, q); }
    void open() { tab.cmdCursaTot->click(); }
    frmEntrena& screen() { return *screens.screen(); }
    // No counter plugged in: the reader is off, the decoder runs on the
    // test's clock over the bytes the test stores.
    void readerOff() { w->Link().setTimerEnabled(link::LinkTimer::Timer1, false); }
    // Sends a scripted heat through the link as the port would: each piece
    // into the buffer, and the time of one decoder tick.
    void feed(const std::vector<link::sim::ScriptItem>& items)
    {
        readerOff();
        for (const QByteArray& p : link::sim::heatPieces(items, {})) {
            w->Link().storeBytes(p);
            test::runFor(t, test::kDecoderTickMs);
        }
    }
};

}  // namespace

TEST(PracticePanelTest, OpensByPilotsAndByTeams)
{
    Practice p;
    p.open();
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
    EXPECT_FALSE(p.tab.PanEntre->isHidden());
    EXPECT_EQ(p.tab.lblTitoEntre->text(), QStringLiteral("Pilotos para el entrenamiento"));
    EXPECT_TRUE(p.tab.TDBEntreP->isColumnHidden(4));
    EXPECT_TRUE(p.tab.TDBCursaA->isColumnHidden(mangas::practice::NomEquip));
    EXPECT_TRUE(p.session.definition.kind.practice());
    EXPECT_EQ(p.state(), QStringLiteral("333333"));
    EXPECT_EQ(p.tab.TDBEntreP->model()->rowCount(), 6);
    EXPECT_EQ(p.tab.TDBCursaA->model()->rowCount(), 0);
    // Closed with "X" and opened again: the lane grid starts empty.
    p.tab.optManga[0]->click();
    EXPECT_EQ(p.tab.TDBCursaA->model()->rowCount(), 6);
    p.tab.Command4->click();
    EXPECT_TRUE(p.tab.PanEntre->isHidden());
    p.open();
    EXPECT_EQ(p.tab.TDBCursaA->model()->rowCount(), 0);
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();

    // By teams without any team row: the panel opens all the same, the
    // pilots by team name, then code.
    Practice q(Arvendo::English, QStringLiteral("4"), true);
    q.open();
    EXPECT_TRUE(q.shown().isEmpty()) << q.shown().join('|').toStdString();
    EXPECT_FALSE(q.tab.PanEntre->isHidden());
    EXPECT_EQ(q.tab.lblTitoEntre->text(), QStringLiteral("Team pilots for the training"));
    EXPECT_FALSE(q.tab.TDBEntreP->isColumnHidden(4));
    QStringList order;
    for (int r = 0; r < 6; ++r) order << q.tab.TDBEntreP->model()->index(r, 1).data().toString();
    EXPECT_EQ(order.join(""), QStringLiteral("CDFABE"));
    // Team bands: Azul orange for C D F, Rojo yellow for A B E.
    EXPECT_EQ(q.tab.practice->teamBackground(0), QVariant(QColor(255, 224, 192)));
    EXPECT_EQ(q.tab.practice->teamBackground(2), QVariant(QColor(255, 224, 192)));
    EXPECT_EQ(q.tab.practice->teamBackground(3), QVariant(QColor(255, 255, 192)));
}

TEST(PracticePanelTest, AFailedOpeningChangesNothing)
{
    Practice p;
    p.tab.txtCursa[0]->setText(QStringLiteral("../fuera"));
    p.t.dialogs->answer(mb::OK);
    p.open();
    EXPECT_EQ(p.shown().size(), 1);
    EXPECT_TRUE(p.tab.PanEntre->isHidden());
    EXPECT_FALSE(p.session.definition.kind.practice());
    // The tools stay on (the race list's dispatch leaves them so).
    EXPECT_EQ(p.state(), QStringLiteral("233232"));

    // A practice whose file is missing: the same, and no file is made.
    p.t.dialogs->clear();
    p.t.dialogs->answer(mb::OK);
    p.tab.txtCursa[0]->setText(QStringLiteral("Nadie"));
    p.open();
    EXPECT_EQ(p.shown().size(), 1);
    EXPECT_TRUE(p.tab.PanEntre->isHidden());
    EXPECT_FALSE(p.session.definition.kind.practice());
    EXPECT_FALSE(QFile::exists(p.t.path(QStringLiteral("data/Nadie.mdb"))));
}

TEST(PracticePanelTest, AssignRotateDragDeleteSortAndSearch)
{
    Practice p;
    p.open();
    PracticePanel& panel = *p.tab.practice;
    Table2D& lanes = p.session.ArrayMangas;
    int drags = 0;
    panel.startDrag = [&](TDBGrid*, QMimeData* d) {
        ++drags;
        delete d;
    };

    // Automatic: the list's order, lanes 1 to 4, two waiting.
    p.tab.optManga[0]->click();
    EXPECT_EQ(show(lanes), QStringLiteral("A1 B2 C3 D4 E F"));
    EXPECT_EQ(p.tab.TDBCursaA->model()->rowCount(), 6);
    EXPECT_EQ(p.tab.TDBCursaA->model()->index(0, mangas::practice::Carril).data(Qt::BackgroundRole),
              QVariant(QColor(192, 255, 192)));
    EXPECT_FALSE(p.tab.TDBCursaA->model()->index(4, mangas::practice::Carril).data(Qt::BackgroundRole).isValid());
    // No drags from the list in automatic mode.
    EXPECT_FALSE(panel.TDBEntreP_StartDrag(2, 0));

    p.tab.SSCommand1->click();
    EXPECT_EQ(show(lanes), QStringLiteral("F1 A2 B3 C4 D E"));

    // A row dropped on another: the pilots change places.
    ASSERT_TRUE(panel.TDBCursaA_StartDrag(4, mangas::practice::Codi));
    panel.TDBCursaA_DragDrop(QStringLiteral("TDBCursaA"), 0);
    EXPECT_EQ(show(lanes), QStringLiteral("D1 A2 B3 C4 F E"));
    panel.TDBCursaA_DragDrop(QStringLiteral("TDBCursaA"), -1);
    EXPECT_EQ(show(lanes), QStringLiteral("D1 A2 B3 C4 F E"));

    // Delete on the first row: everybody moves up a lane.
    p.tab.TDBCursaA->setFocus();
    p.tab.TDBCursaA->setCurrentIndex(p.tab.TDBCursaA->model()->index(0, mangas::practice::Codi));
    QTest::keyClick(p.tab.TDBCursaA, Qt::Key_Delete);
    EXPECT_EQ(show(lanes), QStringLiteral("A1 B2 C3 F4 E"));

    // Custom: an empty table, then pilots dropped from the list.
    p.tab.optManga[1]->click();
    EXPECT_EQ(lanes.rowCount(), 0);
    for (int row : {2, 0, 4, 2}) {
        ASSERT_TRUE(panel.TDBEntreP_StartDrag(row, 1));
        panel.TDBCursaA_DragDrop(QStringLiteral("TDBEntreP"), 3);
    }
    EXPECT_EQ(show(lanes), QStringLiteral("C1 A2 E3 C4"));
    EXPECT_EQ(drags, 5);

    // Rotation of an empty table: the message.
    p.tab.optManga[1]->click();
    p.t.dialogs->answer(mb::OK);
    p.tab.SSCommand1->click();
    EXPECT_EQ(p.shown(), QStringList{QStringLiteral("Tiene que seleccionar los pilotos.")});

    // Type-ahead before any header click searches the code.
    p.tab.TDBEntreP->setFocus();
    QTest::keyClick(p.tab.TDBEntreP, '5');
    EXPECT_EQ(p.tab.TDBEntreP->currentRow(), 4);
    // A header click sorts and names the search field; "Veces" only names it.
    Q_EMIT p.tab.TDBEntreP->HeadClick(1);
    EXPECT_EQ(p.session.PilotsCursa->RecordSource(), QStringLiteral("SELECT * FROM pilotscursa ORDER BY Nom, cognoms,codi"));
    EXPECT_EQ(p.tab.TDBEntreP->Tag, QStringLiteral("Nom"));
    Q_EMIT p.tab.TDBEntreP->HeadClick(3);
    EXPECT_EQ(p.session.PilotsCursa->RecordSource(), QStringLiteral("SELECT * FROM pilotscursa ORDER BY Nom, cognoms,codi"));
    EXPECT_EQ(p.tab.TDBEntreP->Tag, QStringLiteral("VecesEntre"));
}

TEST(PracticeScreenTest, LayoutsByScreenWidthWithTheRealPanels)
{
    Practice p(Arvendo::Castellano, QStringLiteral("8"));
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    ASSERT_TRUE(p.screens.screen());
    frmEntrena& s = p.screen();
    ASSERT_TRUE(s.ZelqiE[0]) << "the Quorvin library did not load";
    EXPECT_TRUE(s.isVisible());
    // Eight lanes at 1280: two rows of four, 24 apart, from (24, 16).
    const int w8 = s.ZelqiE[0]->width(), h8 = s.ZelqiE[0]->height();
    EXPECT_EQ(s.ZelqiE[0]->pos(), QPoint(24, 16));
    EXPECT_EQ(s.ZelqiE[1]->pos(), QPoint(24 + w8 + 24, 16));
    EXPECT_EQ(s.ZelqiE[4]->pos(), QPoint(24, h8 + 32));
    EXPECT_EQ(s.panelValue(0, "Ample"), QVariant(2));
    EXPECT_EQ(s.panelValue(0, "Nombre"), QVariant(QStringLiteral("SA, A")));
    EXPECT_EQ(s.panelValue(5, "Nombre"), QVariant(QStringLiteral("SF, F")));
    EXPECT_EQ(s.TDBTotal->x(), 899);
    EXPECT_FALSE(s.TDBEntre->isVisible());

    // Sixteen at 800: rows of 5, 5 and 6, 8 apart, from the left edge.
    p.width = 800;
    p.tab.txtCursa[1]->setText(QStringLiteral("16"));
    p.tab.btnGO->click();
    const int w16 = s.ZelqiE[0]->width(), h16 = s.ZelqiE[0]->height();
    EXPECT_EQ(s.ZelqiE[0]->pos(), QPoint(0, 4));
    EXPECT_EQ(s.ZelqiE[1]->pos(), QPoint(w16 + 8, 4));
    EXPECT_EQ(s.ZelqiE[5]->pos(), QPoint(0, h16 + 8));
    EXPECT_EQ(s.ZelqiE[15]->pos(), QPoint(5 * (w16 + 8), 2 * (h16 + 4) + 4));
    EXPECT_TRUE(s.ZelqiE[15]->isVisible());
    EXPECT_FALSE(s.ZelqiE[16]->isVisible());
    EXPECT_EQ(s.TDBTotal->x(), 650);

    // Twenty-five at 1024: 8, 8, 8 and one.
    p.width = 1024;
    p.tab.txtCursa[1]->setText(QStringLiteral("25"));
    p.tab.btnGO->click();
    const int h25 = s.ZelqiE[0]->height();
    EXPECT_TRUE(s.ZelqiE[24]->isVisible());
    EXPECT_EQ(s.ZelqiE[24]->pos(), QPoint(0, 3 * (h25 + 4) + 4));
    EXPECT_FALSE(s.ZelqiE[25]->isVisible());
    // The table lists the 25 lanes; the lanes without a pilot have no name.
    EXPECT_EQ(s.ArrayTiempos.rowCount(), 25);
    EXPECT_EQ(p.session.ArrayEntre.text(24, entre::practice::Carril), QStringLiteral("Carril 25"));
    EXPECT_EQ(p.session.ArrayEntre.text(24, entre::practice::Codi), QString());

    // A width of neither class: the design places.
    p.width = 1000;
    p.tab.txtCursa[1]->setText(QStringLiteral("10"));
    p.tab.btnGO->click();
    EXPECT_EQ(s.ZelqiE[9]->pos(), practice::designPlace(9));
    EXPECT_TRUE(s.ZelqiE[9]->isVisible());
    EXPECT_FALSE(s.ZelqiE[10]->isVisible());
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();

    // More than 32 lanes, or none: refused with a message, the screen as it was.
    for (const char* n : {"33", "0"}) {
        p.t.dialogs->clear();
        p.t.dialogs->answer(mb::OK);
        p.tab.txtCursa[1]->setText(QString::fromLatin1(n));
        p.tab.btnGO->click();
        EXPECT_EQ(p.shown(), QStringList{QStringLiteral("El entrenamiento ha de tener de 1 a 32 carriles.")});
        EXPECT_TRUE(s.ZelqiE[9]->isVisible());
    }
}

TEST(PracticeScreenTest, GridFormatOnASmallScreenAsksOnce)
{
    Practice p(Arvendo::English, QStringLiteral("20"));
    p.width = 800;
    p.open();
    p.tab.optManga[0]->click();
    p.t.dialogs->answer(mb::OK);
    p.tab.btnGO->click();
    EXPECT_EQ(p.shown(), QStringList{QStringLiteral(
                             "No caben en la pantalla tantos pilotos, se cambiará al formato de cuadrícula.")});
    frmEntrena& s = p.screen();
    EXPECT_TRUE(s.TDBEntre->isVisible());
    EXPECT_EQ(s.TDBEntre->model()->rowCount(), 20);
    EXPECT_FALSE(s.TDBTotal->isVisible());
    EXPECT_FALSE(s.ZelqiE[0]->isVisible());
    EXPECT_EQ(s.Command1->pos(), QPoint(10, 10));
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Trainning"));
    EXPECT_EQ(s.lblPan->text(), QStringLiteral("Standing by"));
    p.t.dialogs->clear();
    p.tab.btnGO->click();
    EXPECT_TRUE(p.shown().isEmpty());
}

namespace {

// The best lap of `lane` in a scripted heat, as stored digits.
int64_t bestOf(const link::sim::HeatOptions& o, int lane)
{
    int32_t best = INT32_MAX;
    for (int lap = 2; lap <= o.laps; ++lap) best = std::min(best, link::sim::scriptedLapMs(o, lane, lap));
    return laptime::fromMilliseconds(best);
}

}  // namespace

TEST(PracticeEndToEnd, TwoTurnsOfFourLanesAndSixPilots)
{
    Practice p;
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    frmEntrena& s = p.screen();
    ASSERT_TRUE(s.ZelqiE[0]);
    EXPECT_TRUE(p.w->Link().timerEnabled(link::LinkTimer::Timer2));
    p.readerOff();

    link::sim::HeatOptions o;
    o.lanes = 4;
    o.laps = 5;
    o.lapMs = 9000;
    o.spreadMs = 300;
    p.feed(link::sim::buildHeat(o));
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
    EXPECT_EQ(s.lblPan->text(), QStringLiteral("Fin entrenamientos"));
    EXPECT_TRUE(s.Command1->isEnabled());
    EXPECT_FALSE(s.Timer1->isActive());

    // Every lap of a lane with a pilot is a row; the first pass has no time.
    QStringList expected;
    for (int lane = 1; lane <= 4; ++lane)
        expected << QStringLiteral("%1|%1|5|%2|9999999").arg(lane).arg(bestOf(o, lane));
    EXPECT_EQ(p.rows("SELECT CodiPilot, Carril, count(*), min(Tiempo), max(Tiempo) FROM Historial "
                     "GROUP BY CodiPilot, Carril ORDER BY CodiPilot"),
              expected);
    for (int lane = 1; lane <= 4; ++lane) {
        EXPECT_EQ(s.panelValue(lane - 1, "Fast").toLongLong(), bestOf(o, lane)) << lane;
        EXPECT_EQ(s.panelValue(lane - 1, "Vueltas").toInt(), 5);
    }
    // The best-lap table within its tick: lane 1 is the fastest.
    EXPECT_TRUE(p.t.app.run.ClasificacionCambiada);
    EXPECT_TRUE(vk::test::runToTimeout(p.t, *s.Timer2));
    EXPECT_FALSE(p.t.app.run.ClasificacionCambiada);
    QStringList order;
    for (int r = 0; r < 4; ++r) order << s.ArrayTiempos.text(r, 0) + "=" + s.ArrayTiempos.text(r, 1);
    EXPECT_EQ(order.join(' '), QStringLiteral("1=%1 2=%2 3=%3 4=%4")
                                   .arg(practice::bestLapText(bestOf(o, 1)), practice::bestLapText(bestOf(o, 2)),
                                        practice::bestLapText(bestOf(o, 3)), practice::bestLapText(bestOf(o, 4))));
    EXPECT_EQ(p.rows("SELECT Codi, VecesEntre FROM PilotsCursa ORDER BY Codi"),
              (QStringList{"1|1", "2|1", "3|1", "4|1", "5|0", "6|0"}));

    // "Siguiente turno": F on lane 1, the others one lane on; everything afresh.
    s.Command1->click();
    EXPECT_EQ(show(p.session.ArrayMangas), QStringLiteral("F1 A2 B3 C4 D E"));
    EXPECT_EQ(s.panelValue(0, "Nombre"), QVariant(QStringLiteral("SF, F")));
    EXPECT_EQ(s.panelValue(0, "Fast"), QVariant(0));
    EXPECT_EQ(p.session.ArrayEntre.text(0, entre::practice::Vueltas), QString());
    EXPECT_EQ(s.lblPan->text(), QStringLiteral("Fin entrenamientos"));
    o.firstCounter = 0x40;
    p.feed(link::sim::buildHeat(o));
    EXPECT_EQ(p.rows("SELECT CodiPilot, count(*) FROM Historial WHERE Carril = 1 GROUP BY CodiPilot ORDER BY CodiPilot"),
              (QStringList{"1|5", "6|5"}));
    EXPECT_EQ(p.rows("SELECT Codi, VecesEntre FROM PilotsCursa ORDER BY Codi"),
              (QStringList{"1|2", "2|2", "3|2", "4|1", "5|0", "6|1"}));

    // The statistics show both turns, one row per pilot who drove.
    p.screens.openStatistics(p.path);
    frmEntrenaGen& g = *p.screens.statistics();
    ASSERT_EQ(g.TDBEntreG->model()->rowCount(), 5);
    EXPECT_EQ(g.TDBEntreG->model()->columnCount(), entreg::columns(4));
    const Table2D& st = p.session.ArrayEntreG;
    EXPECT_EQ(st.text(0, entreg::Codi), QStringLiteral("1"));
    EXPECT_EQ(st.text(0, entreg::lapsColumn(1)), QStringLiteral("5"));  // A: lane 1 and lane 2
    EXPECT_EQ(st.text(0, entreg::lapsColumn(2)), QStringLiteral("5"));
    EXPECT_EQ(st.text(0, entreg::lapsColumn(3)), QString());
    EXPECT_EQ(st.text(0, entreg::bestColumn(1)), laptime::format(QString::number(bestOf(o, 1))).value_or(QString()));

    // Closing the screen: the link stops, the counts show, the run windows go.
    s.close();
    EXPECT_FALSE(p.w->Link().timerEnabled(link::LinkTimer::Timer1));
    EXPECT_FALSE(p.w->Link().timerEnabled(link::LinkTimer::Timer2));
    EXPECT_EQ(p.w->Link().run(link::RunKind::Practice), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(p.screens.statistics(), nullptr);
    EXPECT_EQ(p.screens.screen(), nullptr);
}

TEST(PracticeScreenTest, ClockPhasesAndDebugKey)
{
    Practice p;
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    p.w->Link().stopTimers();  // no counter plugged in: the test feeds the decoder
    frmEntrena& s = p.screen();
    struct Step {
        link::Phase phase;
        const char* text;
        bool clock;
        bool next;
    } steps[] = {
        {link::Phase::Fase1, "Start en 2", false, false},
        {link::Phase::Fase2, "Start en 1", true, false},
        {link::Phase::Fase3, "ENTRENAMIENTOS", true, false},
        {link::Phase::FaseInicioPausa, "PAUSA", false, false},
        {link::Phase::FaseFinPausa, "Fin pausa", false, false},
        {link::Phase::FaseAbortada, "Entrenamientos abortados", false, true},
    };
    for (const Step& st : steps) {
        link::PhaseEvent e;
        e.phase = st.phase;
        s.practicePhase(e);
        EXPECT_EQ(s.lblPan->text(), QString::fromLatin1(st.text));
        EXPECT_EQ(s.Timer1->isActive(), st.clock) << st.text;
        EXPECT_EQ(s.Command1->isEnabled(), st.next) << st.text;
    }

    struct Tick {
        uint32_t ms;
        double before;
        const char* text;
    } ticks[] = {{90000, 0, "01:30"}, {60000, 0, "60"}, {61999, 0, "01:01"}, {5430000, 0, "01:30:30"}, {0, 95, "01:35"}};
    for (const Tick& k : ticks) {
        // The clock starts; its first tick, a second later, comes `ms` after
        // the start of the run.
        link::PhaseEvent start;
        start.phase = link::Phase::Fase2;
        s.practicePhase(start);
        vk::test::facts(vk::test::runNow(p.session)).HoraInicio = uint32_t(p.t.clock->tickCount() + 1000u - k.ms);
        vk::test::facts(vk::test::runNow(p.session)).SegundosAcumulados = k.before;
        vk::test::runFor(p.t, 999);
        EXPECT_NE(s.lblTemps->text(), QString::fromLatin1(k.text));
        vk::test::runFor(p.t, 1);
        EXPECT_EQ(s.lblTemps->text(), QString::fromLatin1(k.text));
    }

    int debug = 0;
    p.screens.showDebug = [&] { ++debug; };
    QTest::keyClick(&s, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(debug, 0);
    QTest::keyClick(&s, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(debug, 1);
}

TEST(PracticeScreenTest, PreviousLapEqualToTheBestIsRedOnYellow)
{
    Practice p;
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    frmEntrena& s = p.screen();
    Table2D& e = p.session.ArrayEntre;
    e.set(0, entre::practice::Anterior, QStringLiteral("99.99.999"));
    e.set(0, entre::practice::Rapida, QStringLiteral("99.99.999"));
    e.set(1, entre::practice::Anterior, QStringLiteral("24.000"));
    e.set(1, entre::practice::Rapida, QStringLiteral("23.456"));
    QAbstractItemModel* m = s.TDBEntre->model();
    EXPECT_EQ(m->index(0, entre::practice::Anterior).data(Qt::BackgroundRole), QVariant(QColor(255, 255, 0)));
    EXPECT_EQ(m->index(0, entre::practice::Anterior).data(Qt::ForegroundRole), QVariant(QColor(255, 0, 0)));
    EXPECT_FALSE(m->index(1, entre::practice::Anterior).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->index(2, entre::practice::Anterior).data(Qt::BackgroundRole).isValid());
}

TEST(PracticeStatisticsTest, RebuiltNotDoubledAndPrintedAsText)
{
    Practice p(Arvendo::English);
    p.open();
    p.sql("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo) VALUES "
          "(1, 1, 1, 9999999), (1, 2, 1, 23456), (1, 3, 3, 123456), (2, 2, 2, 22100)");
    p.screens.openStatistics(p.path);
    frmEntrenaGen& g = *p.screens.statistics();
    EXPECT_EQ(g.windowTitle(), QStringLiteral("Statistics"));
    EXPECT_EQ(g.caption->text(), QStringLiteral("Timing trainning results Tarde"));
    EXPECT_EQ(g.headers(), (QStringList{"Number", "Name", "Surname", "Laps", "Lane 1", "Laps", "Lane 2", "Laps",
                                        "Lane 3", "Laps", "Lane 4"}));
    // Opened again while open: the same columns, not a second set.
    p.screens.openStatistics(p.path);
    EXPECT_EQ(g.TDBEntreG->model()->columnCount(), entreg::columns(4));
    QAbstractItemModel* m = g.TDBEntreG->model();
    EXPECT_EQ(m->index(0, entreg::lapsColumn(1)).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(m->index(0, entreg::bestColumn(1)).data().toString(), QStringLiteral("23.456"));
    EXPECT_EQ(m->index(0, entreg::lapsColumn(3)).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(m->index(0, entreg::bestColumn(3)).data().toString(), QStringLiteral("1.23.456"));
    EXPECT_EQ(m->index(0, entreg::lapsColumn(1)).data(Qt::BackgroundRole), QVariant(QColor(255, 224, 192)));
    EXPECT_EQ(m->index(0, entreg::bestColumn(1)).data(Qt::BackgroundRole), QVariant(QColor(255, 255, 128)));

    // The print: landscape, real text.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("stats.pdf"));
    g.choosePrinter = [&](QPrinter&) { return true; };
    ASSERT_TRUE(g.printGrid(printer).ok());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {dir.filePath("stats.pdf"), QStringLiteral("-")});
    if (text.waitForFinished(20000) && text.exitCode() == 0) {
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* expected : {"Timing trainning results Tarde", "Lane 3", "1.23.456", "SA"})
            EXPECT_TRUE(out.contains(QString::fromLatin1(expected))) << expected << " in " << out.toStdString();
    }
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();

    // A practice without laps: the three pilot columns, no row.
    Practice q(Arvendo::Castellano);
    q.open();
    q.screens.openStatistics(q.path);
    EXPECT_EQ(q.screens.statistics()->TDBEntreG->model()->columnCount(), 3);
    EXPECT_EQ(q.screens.statistics()->TDBEntreG->model()->rowCount(), 0);
    EXPECT_EQ(q.screens.statistics()->caption->text(), QStringLiteral("Resultados generales de los entrenamientos Tarde"));
}

// Pictures of the practice panel, the practice screen (8 lanes on a wide
// screen, 20 lanes on a wide and on a small one) and the statistics, in both
// languages. Written to $VELKOR_SHOTS_DIR when it is set.
TEST(PracticeShots, PanelScreenAndStatistics)
{
    const QString out = qEnvironmentVariable("VELKOR_SHOTS_DIR");
    frmConfig* ws = nullptr;
    auto save = [&](QWidget* w, const QString& name) {
        // The lap lists lay their rows out; the link reads no port meanwhile.
        if (ws) ws->Link().stopTimers();
        QApplication::processEvents();
        const QPixmap pic = w->grab();
        EXPECT_FALSE(pic.isNull()) << name.toStdString();
        if (!out.isEmpty()) pic.save(QDir(out).filePath(name + QStringLiteral(".png")));
    };
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        const QString lang = idioma == Arvendo::English ? QStringLiteral("en") : QStringLiteral("es");
        Practice p(idioma, QStringLiteral("8"), true);
        p.w->showTab(frmConfig::TCurses);
        ws = p.w.get();
        p.open();
        p.tab.optManga[0]->click();
        p.tab.SSCommand1->click();
        save(p.w.get(), QStringLiteral("practice-panel-") + lang);

        p.tab.btnGO->click();
        p.readerOff();
        link::sim::HeatOptions o;
        o.lanes = 8;
        o.laps = 6;
        o.lapMs = 8400;
        o.spreadMs = 173;
        o.pause = false;
        p.feed(link::sim::buildHeat(o));
        vk::test::runToTimeout(p.t, *p.screen().Timer2);
        link::PhaseEvent start;
        start.phase = link::Phase::Fase2;
        p.screen().practicePhase(start);
        vk::test::facts(vk::test::runNow(p.session)).HoraInicio = p.t.clock->tickCount();
        p.t.clock->advance(95000);
        save(p.screens.screen(), QStringLiteral("practice-screen-8-") + lang);

        p.tab.txtCursa[1]->setText(QStringLiteral("20"));
        p.tab.btnGO->click();
        p.readerOff();
        o.lanes = 20;
        o.firstCounter = 0x30;
        p.feed(link::sim::buildHeat(o));
        vk::test::runToTimeout(p.t, *p.screen().Timer2);
        save(p.screens.screen(), QStringLiteral("practice-screen-20-") + lang);

        p.width = 800;
        p.t.dialogs->answer(mb::OK);
        p.tab.btnGO->click();
        p.readerOff();
        o.firstCounter = 0x50;
        p.feed(link::sim::buildHeat(o));
        save(p.screens.screen(), QStringLiteral("practice-screen-20-small-") + lang);

        p.screens.openStatistics(p.path);
        p.screens.statistics()->resize(1180, 320);
        save(p.screens.statistics(), QStringLiteral("practice-statistics-") + lang);
    }
}

// The operator's practice over the serial port: the lap counter (the
// simulator's frames on a pseudo-terminal linked as COM1) runs two turns of
// four lanes for six pilots, with "Siguiente turno" between them; the
// Historial rows, the panels, the best-lap table and the statistics window
// follow the script.
TEST(PracticeEndToEnd, TwoTurnsThroughTheSerialPort)
{
    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    Practice p;
    p.t.dialogs->setDefaultAnswer(mb::No);  // a lost port must never loop on the question
    QFile::remove(p.t.path(QStringLiteral("COM1")));
    ASSERT_TRUE(QFile::link(pty.slaveName(), p.t.path(QStringLiteral("COM1"))));
    p.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);
    ASSERT_TRUE(p.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());

    p.w->showTab(frmConfig::TCurses);
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    ASSERT_TRUE(p.screens.screen());
    frmEntrena& s = p.screen();
    s.Timer2->setInterval(50);

    link::sim::HeatOptions o;
    o.lanes = 4;
    o.laps = 5;
    o.lapMs = 6000;
    o.spreadMs = 211;
    auto count = [&] { return p.rows(QStringLiteral("SELECT count(*) FROM Historial")).value(0).toInt(); };
    ASSERT_TRUE(pty.write(link::sim::heatStream(link::sim::buildHeat(o), {})));
    ASSERT_TRUE(link::test::waitUntil(
        [&] { return count() >= 20 && s.lblPan->text() == QStringLiteral("Fin entrenamientos"); }, 20000))
        << count() << " rows, " << s.lblPan->text().toStdString();
    ASSERT_TRUE(link::test::waitUntil([&] { return !p.t.app.run.ClasificacionCambiada; }, 60000));
    QStringList expected;
    for (int lane = 1; lane <= 4; ++lane) {
        expected << QStringLiteral("%1|%1|5|%2").arg(lane).arg(bestOf(o, lane));
        EXPECT_EQ(s.panelValue(lane - 1, "Fast").toLongLong(), bestOf(o, lane));
        EXPECT_EQ(s.ArrayTiempos.text(lane - 1, 0), QString::number(lane));  // lane 1 fastest
        EXPECT_EQ(s.ArrayTiempos.number(lane - 1, 2), bestOf(o, lane));
    }
    EXPECT_EQ(p.rows("SELECT CodiPilot, Carril, count(*), min(Tiempo) FROM Historial GROUP BY CodiPilot, Carril "
                     "ORDER BY CodiPilot"),
              expected);

    // The next turn: F on lane 1, the rest one lane on.
    s.Command1->click();
    EXPECT_EQ(show(p.session.ArrayMangas), QStringLiteral("F1 A2 B3 C4 D E"));
    o.firstCounter = 0x40;
    ASSERT_TRUE(pty.write(link::sim::heatStream(link::sim::buildHeat(o), {})));
    ASSERT_TRUE(link::test::waitUntil([&] { return count() >= 40; }, 60000)) << count();
    QTest::qWait(200);  // nothing comes twice
    EXPECT_EQ(count(), 40);
    EXPECT_EQ(p.rows("SELECT CodiPilot, Carril, count(*) FROM Historial WHERE rowid > 20 GROUP BY CodiPilot, Carril "
                     "ORDER BY Carril"),
              (QStringList{"6|1|5", "1|2|5", "2|3|5", "3|4|5"}));
    EXPECT_EQ(s.panelValue(0, "Nombre"), QVariant(QStringLiteral("SF, F")));
    EXPECT_EQ(p.rows("SELECT Codi, VecesEntre FROM PilotsCursa ORDER BY Codi"),
              (QStringList{"1|2", "2|2", "3|2", "4|1", "5|0", "6|1"}));
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();

    // "Estadística general" shows both turns.
    p.tab.Command7->click();
    ASSERT_TRUE(p.screens.statistics());
    QAbstractItemModel* m = p.screens.statistics()->TDBEntreG->model();
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->index(0, entreg::Codi).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(m->index(0, entreg::lapsColumn(1)).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(m->index(0, entreg::lapsColumn(2)).data().toString(), QStringLiteral("5"));
    EXPECT_EQ(m->index(4, entreg::Codi).data().toString(), QStringLiteral("6"));
    EXPECT_EQ(m->index(4, entreg::lapsColumn(1)).data().toString(), QStringLiteral("5"));
    s.close();
}

// A four-port interface counter (model 4): the practice laps of lanes 1 to 8
// reach the 8-lane screen of the frame's port.
TEST(PracticeScreenTest, InterfaceCounterFeedsTheEightLaneScreen)
{
    Practice p;
    p.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    link::sim::HeatOptions o;
    o.model = 4;
    o.lanes = 2;
    o.laps = 3;
    o.pause = false;
    p.feed(link::sim::buildHeat(o));
    iface::frmInterface* screen = p.runs.interfaceScreens().loaded(0);
    ASSERT_TRUE(screen);
    EXPECT_EQ(p.session.ArrayEntre.text(1, entre::practice::Vueltas), QStringLiteral("03"));
    const iface::FrontPanel& f = screen->panel();
    EXPECT_EQ(f.VueltasCarril[1], QStringLiteral("3"));
    EXPECT_FALSE(f.TiempoCarril[1].isEmpty());
    EXPECT_FALSE(f.RecordCarril[1].isEmpty());
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
}

// With the interface counter the practice's phases switch the lamps of the
// 8-lane screen that its start shows, as a race's do: red at the countdown,
// green at the start, red out at the end of a pause, both out at the end.
TEST(PracticeScreenTest, InterfacePhasesSwitchTheEightLaneScreensLamps)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        Practice p(idioma);
        p.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
        p.open();
        p.tab.optManga[0]->click();
        p.tab.btnGO->click();
        iface::frmInterface* screen = p.runs.interfaceScreens().loaded(0);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_FALSE(screen->lamp(0) || screen->lamp(1));
        p.readerOff();
        link::sim::HeatOptions o;
        o.model = 4;
        o.lanes = 2;
        o.laps = 4;
        o.pause = true;
        const std::vector<link::sim::ScriptItem> items = link::sim::buildHeat(o);
        const std::vector<QByteArray> pieces = link::sim::heatPieces(items, {});
        ASSERT_EQ(pieces.size(), items.size());
        QStringList lamps;
        for (size_t i = 0; i < items.size(); ++i) {
            p.w->Link().storeBytes(pieces[i]);
            test::runFor(p.t, test::kDecoderTickMs);
            if (items[i].isLap) continue;
            if (const QByteArray shots = qgetenv("VELKOR_SHOTS"); !shots.isEmpty() && items[i].phase == link::Phase::Fase3)
                screen->grab().save(QString::fromLocal8Bit(shots) +
                                    QStringLiteral("/practice-interface-green-%1.png").arg(idioma == Arvendo::English ? "eng" : "cast"));
            // The lamps as the screen draws them.
            lamps << QStringLiteral("%1 %2%3")
                         .arg(static_cast<int>(items[i].phase), 0, 16)
                         .arg(screen->Sh[0]->isVisible() ? QLatin1Char('R') : QLatin1Char('-'))
                         .arg(screen->Sh[1]->isVisible() ? QLatin1Char('G') : QLatin1Char('-'));
        }
        EXPECT_EQ(lamps, (QStringList{"a1 R-", "a2 R-", "a3 -G", "a5 -G", "a6 -G", "a4 --"}));
        EXPECT_EQ(p.session.ArrayEntre.text(1, entre::practice::Vueltas), QStringLiteral("04"));
        EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
    }
}

// Without the Quorvin library the failure is told once and the practice runs
// on the grid and the best-lap table.
TEST(PracticeScreenTest, WithoutThePanelLibraryTheGridShowsTheLanes)
{
    Practice p;
    QTemporaryDir empty;
    panels::PanelLibraries none(empty.path());
    PracticeScreens screens(*p.w, none, p.runs, p.program->heldLaps()->historial());
    p.life.showPracticeScreen = [&](int lanes) { return screens.showPracticeScreen(lanes); };
    screens.nextTurn = [&] { p.life.practiceNextTurn(); };  // as the program wires its own
    p.open();
    p.tab.optManga[0]->click();
    p.t.dialogs->answer(mb::OK);
    p.tab.btnGO->click();
    p.readerOff();
    EXPECT_EQ(p.shown().size(), 1);
    ASSERT_TRUE(screens.screen());
    frmEntrena& s = *screens.screen();
    EXPECT_EQ(s.ZelqiE[0], nullptr);
    EXPECT_TRUE(s.TDBEntre->isVisible());
    EXPECT_TRUE(s.TDBTotal->isVisible());
    link::sim::HeatOptions o;
    o.lanes = 4;
    o.laps = 3;
    o.pause = false;
    p.feed(link::sim::buildHeat(o));
    EXPECT_TRUE(vk::test::runToTimeout(p.t, *s.Timer2));
    EXPECT_EQ(s.ArrayTiempos.text(0, 0), QStringLiteral("1"));
    EXPECT_FALSE(s.ArrayTiempos.text(0, 1).isEmpty());
    EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM Historial")), QStringList{QStringLiteral("12")});
    // The next turn tells nothing again.
    p.t.dialogs->clear();
    s.Command1->click();
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
    s.close();
}

// A practice counts every lane it was started with, from frames on a
// pseudo-terminal, whatever the workspace shows meanwhile: after a quick
// race in the same program run (whose lane box the practice panel empties),
// and after its panel is closed and a race of two lanes is chosen in the
// races list. Its bytes stay in its own capture.
TEST(PracticeRunDefinition, EveryLaneCountsWhateverTheWorkspaceShowsMeanwhile)
{
    Practice p;
    p.session.definition.quickRace = true;  // a quick race ran before, in this program run
    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    const QString com1 = p.t.path(QStringLiteral("COM1"));
    QFile::remove(com1);
    ASSERT_TRUE(QFile::link(pty.slaveName(), com1));
    ASSERT_TRUE(p.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    ASSERT_TRUE(p.screens.screen());
    auto laps = [&] { return p.rows(QStringLiteral("SELECT COUNT(*) FROM Historial")).value(0).toInt(); };
    link::sim::HeatOptions heat;
    heat.model = 3;
    heat.lanes = 4;
    heat.laps = 2;
    heat.pause = false;
    const QByteArray first = link::sim::heatStream(link::sim::buildHeat(heat), {});
    ASSERT_TRUE(pty.write(first));
    ASSERT_TRUE(link::test::waitUntil([&] { return laps() >= 8; }, 60000)) << laps();

    // The practice panel closed, and a race of two lanes chosen in the list.
    p.tab.Command4->click();
    p.tab.txtCursa[0]->setText(QStringLiteral("Otra"));
    p.tab.txtCursa[1]->setText(QStringLiteral("2"));
    heat.firstCounter = 60;
    const QByteArray second = link::sim::heatStream(link::sim::buildHeat(heat), {});
    ASSERT_TRUE(pty.write(second));
    ASSERT_TRUE(link::test::waitUntil([&] { return laps() >= 16; }, 60000)) << laps();
    EXPECT_EQ(p.rows(QStringLiteral("SELECT Carril, COUNT(*) FROM Historial GROUP BY Carril")),
              (QStringList{"1|4", "2|4", "3|4", "4|4"}));
    QFile capture(p.t.path(QStringLiteral("capture/Tarde.dat")));
    ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
    EXPECT_EQ(capture.readAll(), first + second);
    EXPECT_FALSE(QFile::exists(p.t.path(QStringLiteral("capture/Otra.dat"))));
    // The practice's file and lanes stay its own while it runs: the races
    // list opens no other race meanwhile.
    p.t.dialogs->clear();
    p.t.dialogs->answer(mb::OK);
    p.tab.cmdCursaTot->click();
    EXPECT_EQ(p.shown(), QStringList{"La carrera 'Tarde' está en curso: ciérrela antes de abrir o cambiar otra."});
}

// "Siguiente turno" clicked with the mouse, from the event loop as the
// operator's click comes: the practice screen takes the next turn and stays
// whole through the click; its close then lets every run window go, the
// 8-lane screen it fed included, which is the run windows' own.
TEST(PracticeEndToEnd, NextTurnByMouseKeepsTheScreenAndItsCloseTakesTheEightLaneScreen)
{
    Practice p;
    p.t.dialogs->setDefaultAnswer(mb::No);  // the missing port's question while the loop runs
    p.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    link::sim::HeatOptions o;
    o.model = 4;
    o.lanes = 2;
    o.laps = 3;
    o.pause = false;
    p.feed(link::sim::buildHeat(o));
    QPointer<frmEntrena> screen = &p.screen();
    QPointer<iface::frmInterface> eight = p.runs.interfaceScreens().loaded(0);
    ASSERT_TRUE(eight);
    ASSERT_TRUE(screen->Command1->isEnabled());
    const auto fromTheLoop = [](const std::function<void()>& f) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            f();
            loop.quit();
        });
        loop.exec();
    };
    bool stood = false;
    fromTheLoop([&] {
        QTest::mouseClick(screen->Command1, Qt::LeftButton);
        stood = !screen.isNull();
    });
    EXPECT_TRUE(stood);
    QTest::qWait(20);
    ASSERT_TRUE(screen);
    EXPECT_EQ(p.screens.screen(), screen.data());
    EXPECT_EQ(show(p.session.ArrayMangas), QStringLiteral("F1 A2 B3 C4 D E"));

    p.w->Link().stopTimers();
    p.t.dialogs->answer(mb::Yes);  // the 8-lane screen asks before the race goes
    fromTheLoop([&] {
        screen->close();
        stood = !screen.isNull();
    });
    EXPECT_TRUE(stood);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen && !eight; }, 10000));
    EXPECT_EQ(p.runs.interfaceScreens().loaded(0), nullptr);
}

// The practice's windows close together or not at all: closing the
// practice screen puts the 8-lane screen's question before anything closes;
// "No" keeps both, the link still taking the laps; "Sí" lets both go.
TEST(PracticeEndToEnd, ANoToTheEightLaneScreensQuestionKeepsThePracticeAndItsScreen)
{
    Practice p;
    p.t.dialogs->setDefaultAnswer(mb::No);  // the missing port's question
    p.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    QPointer<frmEntrena> screen = &p.screen();
    QPointer<iface::frmInterface> eight = p.runs.interfaceScreens().loaded(0);
    ASSERT_TRUE(eight);
    ASSERT_TRUE(eight->isVisible());
    const bool decoding = p.w->Link().timerEnabled(link::LinkTimer::Timer2);
    p.t.dialogs->clear();
    p.t.dialogs->answer(mb::No);
    EXPECT_FALSE(screen->close());
    EXPECT_EQ(p.shown(), QStringList{"Se cerrarán todas las pantallas de carrera, quiere continuar?"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isVisible());
    ASSERT_TRUE(eight);
    EXPECT_TRUE(eight->isVisible());
    EXPECT_EQ(p.w->Link().timerEnabled(link::LinkTimer::Timer2), decoding) << "the practice still takes the laps";

    p.t.dialogs->answer(mb::Yes);
    EXPECT_TRUE(screen->close());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen && !eight; }, 10000));
    EXPECT_EQ(p.shown().size(), 2);
}

// A practice killed mid-turn (laps 1 to 3 driven, the file as the kill
// leaves it) and started again as the operator does ("Automático", "GO!!"):
// the same pilots on the same lanes go on with the turn. After the
// counter's laps 4 and 5 and its end, nothing driven is missing from the
// screen: each lane's panel (laps, last lap, best lap, lap list), its grid
// row and the best-lap table show what Historial holds of the lane, in
// both languages.
TEST(PracticeEndToEnd, AKilledTurnShowsEveryLapOfTheTurnOnceStartedAgain)
{
    link::sim::HeatOptions o;
    o.lanes = 4;
    o.laps = 5;
    o.lapMs = 4000;
    o.pause = false;
    const std::vector<link::sim::ScriptItem> heat = link::sim::buildHeat(o);
    std::vector<link::sim::ScriptItem> beforeKill, afterKill;
    for (const link::sim::ScriptItem& it : heat)
        ((it.isLap ? it.lap <= 3 : it.phase != link::Phase::FaseFinCarrera) ? beforeKill : afterKill).push_back(it);

    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        QTemporaryDir scratch;
        const QString killed = scratch.filePath(QStringLiteral("killed.mdb"));
        {
            Practice p(idioma);
            p.open();
            p.tab.optManga[0]->click();
            p.tab.btnGO->click();
            ASSERT_TRUE(p.screens.screen());
            p.feed(beforeKill);
            test::copyAsKilled(p.path, killed);
        }
        Practice p(idioma, QStringLiteral("4"), false, killed);
        p.open();
        p.tab.optManga[0]->click();
        p.tab.btnGO->click();
        ASSERT_TRUE(p.screens.screen());
        frmEntrena& s = p.screen();
        ASSERT_TRUE(s.ZelqiE[0]);
        p.feed(afterKill);
        EXPECT_TRUE(vk::test::runToTimeout(p.t, *s.Timer2));
        EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
        EXPECT_EQ(s.lblPan->text(), p.t.app.Idioma == Arvendo::English ? QStringLiteral("End of trainings")
                                                                        : QStringLiteral("Fin entrenamientos"));

        std::vector<std::pair<int64_t, int>> bests;  // best lap, lane
        for (int lane = 1; lane <= 4; ++lane) {
            SCOPED_TRACE(lane);
            const QString where = QStringLiteral(" FROM Historial WHERE Carril = %1 AND CodiPilot = %1").arg(lane);
            EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*), min(Vuelta), max(Vuelta)") + where), QStringList{"5|1|5"});
            const QStringList timed = p.rows(QStringLiteral("SELECT Vuelta, Tiempo") + where +
                                             QStringLiteral(" AND Tiempo < 9999999 ORDER BY rowid"));
            ASSERT_EQ(timed.size(), 4);
            int64_t best = INT64_MAX;
            for (const QString& r : timed) best = std::min<int64_t>(best, r.section(QLatin1Char('|'), 1).toLongLong());
            const int64_t last = timed.last().section('|', 1).toLongLong();
            bests.push_back({best, lane});
            // The panel.
            EXPECT_EQ(s.panelValue(lane - 1, "Vueltas").toInt(), 5);
            EXPECT_EQ(s.panelValue(lane - 1, "Tiempo").toLongLong(), last);
            EXPECT_EQ(s.panelValue(lane - 1, "Fast").toLongLong(), best);
            auto* list = s.ZelqiE[size_t(lane - 1)]->findChild<QListWidget*>();
            ASSERT_TRUE(list);
            QStringList listed, stored;
            for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text().left(3).trimmed();
            for (const QString& r : timed) stored << r.section('|', 0, 0);
            EXPECT_EQ(listed, stored);
            // The grid's row.
            const Table2D& e = p.session.ArrayEntre;
            EXPECT_EQ(e.text(lane - 1, entre::practice::Vueltas), QStringLiteral("05"));
            EXPECT_EQ(laptime::value(e.text(lane - 1, entre::practice::Anterior)), std::optional<int64_t>(last));
            EXPECT_EQ(laptime::value(e.text(lane - 1, entre::practice::Rapida)), std::optional<int64_t>(best));
        }
        // The best-lap table: the lanes by their best lap.
        std::sort(bests.begin(), bests.end());
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(s.ArrayTiempos.text(r, practice::tiempos::Carril), QString::number(bests[size_t(r)].second)) << r;
            EXPECT_EQ(s.ArrayTiempos.number(r, practice::tiempos::Valor), bests[size_t(r)].first) << r;
            EXPECT_EQ(s.ArrayTiempos.text(r, practice::tiempos::Texto), practice::bestLapText(bests[size_t(r)].first)) << r;
        }
        s.close();
    }
}

// The practice file's disk fills up after "GO!!": the turn goes on on the
// screen, the full disk is told, and its laps wait in memory. Once the disk
// has room they are in the file within a second, in the order they came,
// without another frame, and a kill after that finds every one. Laps that
// still wait when the practice screen is closed are tried on, and the
// program's close asks about them.
TEST(PracticeEndToEnd, LapsHeldByAFullDiskAreStoredOnceThereIsRoomAndSurviveAKill)
{
    link::sim::HeatOptions o;
    o.lanes = 4;
    o.laps = 3;
    o.lapMs = 4000;
    o.pause = false;
    const std::vector<link::sim::ScriptItem> heat = link::sim::buildHeat(o);
    QStringList fed;  // lane|lap of every lap, in the order it came
    for (const link::sim::ScriptItem& it : heat)
        if (it.isLap) fed << QStringLiteral("%1|%2").arg(it.lane).arg(it.lap);
    ASSERT_EQ(fed.size(), 12);
    const QString stored = QStringLiteral("SELECT Carril, Vuelta FROM Historial ORDER BY rowid");

    Practice p;
    p.open();
    p.tab.optManga[0]->click();
    p.tab.btnGO->click();
    ASSERT_TRUE(p.screens.screen());
    frmEntrena& s = p.screen();
    auto diskFull = [&](bool full) {
        Database::failWritesTo(p.path, full ? std::optional<ErrorInfo>(Database::diskFull()) : std::nullopt);
        p.t.dialogs->setDefaultAnswer(full ? mb::OK : 0);
    };
    auto toldFull = [&] {
        EXPECT_FALSE(p.shown().isEmpty()) << "the full disk is told";
        for (const QString& text : p.shown())
            EXPECT_EQ(text, buildErrorReport(p.t.app.Idioma, diskFaultFile(err::DiskFullDb, p.path)).text);
        p.t.dialogs->clear();
    };
    diskFull(true);
    p.feed(heat);
    EXPECT_EQ(s.panelValue(0, "Vueltas").toInt(), 3) << "the screen goes on counting";
    toldFull();
    EXPECT_EQ(p.rows(stored), QStringList{});

    // Room again: within a second, with no frame, every lap is in the file;
    // the program is killed then: the file it leaves holds every one.
    diskFull(false);
    test::runFor(p.t, 1000);
    EXPECT_EQ(p.rows(stored), fed);
    EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM Historial WHERE Carril <> CodiPilot")),
              QStringList{QStringLiteral("0")});
    QTemporaryDir scratch;
    const QString killed = scratch.filePath(QStringLiteral("killed.mdb"));
    test::copyAsKilled(p.path, killed);
    EXPECT_EQ(test::queryRows(killed, stored), fed);
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();

    // The next turn on a full disk, and the practice screen closed with its
    // laps still waiting: the program's close asks, with their count; "No"
    // keeps it. Once the disk has room they are written all the same.
    diskFull(true);
    s.Command1->click();
    p.feed(heat);
    s.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    toldFull();
    p.t.dialogs->setDefaultAnswer(0);
    p.t.dialogs->answer(mb::No);
    EXPECT_FALSE(p.w->Form_QueryUnload());
    EXPECT_EQ(p.shown().size(), 1) << p.shown().join('|').toStdString();
    EXPECT_TRUE(p.shown().value(0).startsWith(
        QStringLiteral("Vueltas contadas que no se han podido grabar en el archivo de la carrera: 12.")))
        << p.shown().value(0).toStdString();
    diskFull(false);
    p.t.dialogs->clear();
    test::runFor(p.t, 1000);
    EXPECT_EQ(p.rows(stored), fed + fed);
    EXPECT_TRUE(p.w->Form_QueryUnload());
    EXPECT_TRUE(p.shown().isEmpty()) << p.shown().join('|').toStdString();
}

}  // namespace practice_windows_test
