// The heat plan on the race panel, driven as the operator drives it: the
// generation options, the heat buttons, the Delete key, drags with the
// mouse from the unplaced list and between seats, "Guardar mangas" checked
// in the race file made from the program's template, the scroll buttons
// and the printed plan.
#include "DataControl.h"
#include "HeatPlanPanel.h"
#include "RaceFiles.h"
#include "RacePanel.h"
#include "TDBGrid.h"
#include "TabRaces.h"
#include "Table2D.h"
#include "WorkspaceFixture.h"
#include "QtPrinters.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTimer>

namespace vk::test {
// A click on an option button's mark, where the operator clicks it.
inline void clickOption(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(7, b->height() / 2)); }
}  // namespace vk::test

// This file's own names, apart from those of the files compiled with it.
namespace heat_plan_panel_test {

using namespace vk;

namespace {

// A race of four lanes and the list 1,2,3,4,0 (one additional seat), its
// values saved, six pilots, opened into the race panel by "PANTALLA CARRERA".
struct PlanDesk : test::Workspace {
    explicit PlanDesk(uint8_t idioma = Arvendo::Castellano, const QString& estado = QStringLiteral("NO"), bool crono = false,
                      bool teams = false)
        : Workspace(idioma)
    {
        auto made = RaceFiles(t.app.DirInicial)
                        .createRaceDatabase(QStringLiteral("Copa"), teams ? RaceTemplate::CarreraVET : RaceTemplate::CarreraVPT);
        EXPECT_TRUE(made.ok());
        path = made->path;
        const char* names[] = {"Ana", "Bea", "Carl", "Dani", "Eva", "Fede"};
        for (int c = 1; c <= 6; ++c)
            sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking) VALUES (%1, '%2', 'S%1', %1)")
                    .arg(c)
                    .arg(QString::fromLatin1(names[c - 1])));
        if (teams) sql("INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (1, 'Rojos', ' '), (2, 'Azules', ' ')");
        sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, '%1')").arg(estado));
        sql(QStringLiteral("UPDATE Config SET CambioCarril = '1,2,3,4,0', MangaAuto = 0, mangaman = 0, crono = %1, "
                           "CarrilCrono = 2")
                .arg(crono ? -1 : 0));
        tab().txtCursa[0]->setText(QStringLiteral("Copa"));
        tab().txtCursa[1]->setText(QStringLiteral("4"));
        tab().optCursa[teams ? 2 : 0]->setChecked(true);
        w->showTab(frmConfig::TCurses);
        t.dialogs->clear();  // the load's port message
        tab().cmdCursaTot->click();
        EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
        EXPECT_TRUE(tab().frmMangas->isEnabled());
        EXPECT_TRUE(tab().TDBCursaM->isVisible());
        QApplication::processEvents();
    }
    TabRaces& tab() const { return *w->tabCurses; }
    HeatPlanPanel& plan() const { return *tab().heatPlan; }
    Table2D& table() { return session.ArrayMangas; }
    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(s).ok()) << s.toStdString();
    }
    QStringList rows(const QString& s) { return test::queryRows(path, s); }
    // The codes the unplaced list shows (rows not hidden).
    QStringList unplaced() const
    {
        QStringList out;
        TDBGrid* g = tab().TDBCursaP;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (!g->isRowHidden(r)) out << g->model()->index(r, 0).data().toString();
        return out;
    }
    QStringList codes()
    {
        QStringList out;
        for (int r = 0; r < table().rowCount(); ++r) out << table().text(r, mangas::seat::Codi);
        return out;
    }
    QPoint cellCentre(TDBGrid* g, int row, int column = 1) const
    {
        g->scrollTo(g->model()->index(row, column));
        return g->visualRect(g->model()->index(row, column)).center();
    }
    // A drag with the mouse: press on (row) of `from`, move past the drag
    // distance; the drag ends with a release over row `at` of `target`, or
    // over its column header when `at` is -1.
    void drag(TDBGrid* from, int row, TDBGrid* target, int at)
    {
        dropTarget = at < 0 ? static_cast<QWidget*>(target->horizontalHeader()) : target->viewport();
        targetGrid = target;
        targetRow = at;
        QApplication::processEvents();
        const QPoint p = cellCentre(from, row);
        QTest::mousePress(from->viewport(), Qt::LeftButton, {}, p);
        QMouseEvent move(QEvent::MouseMove, p + QPoint(QApplication::startDragDistance() + 4, 2),
                         from->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(from->viewport(), &move);
        QTest::mouseRelease(from->viewport(), Qt::LeftButton, {}, p);
    }
    // What the drag system does with the data: enter, move and drop on the
    // target at the release point.
    void deliver(QMimeData* data)
    {
        // Where the pointer is released: the target row as the grid shows it
        // now, or the middle of the header's second column.
        if (targetRow < 0) {
            QHeaderView* h = targetGrid->horizontalHeader();
            dropAt = QPoint(h->sectionViewportPosition(1) + h->sectionSize(1) / 2, h->height() / 2);
            EXPECT_TRUE(h->isVisible() && h->rect().contains(dropAt));
        } else {
            dropAt = targetGrid->visualRect(targetGrid->model()->index(targetRow, 1)).center();
            EXPECT_TRUE(targetGrid->viewport()->rect().contains(dropAt)) << targetRow;
        }
        QDragEnterEvent enter(dropAt, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dropTarget, &enter);
        QDragMoveEvent move(dropAt, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dropTarget, &move);
        dropAccepted = move.isAccepted();
        if (dropAccepted) {
            QDropEvent drop(dropAt, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dropTarget, &drop);
        }
        delete data;
    }
    void wireDrags()
    {
        tab().racePanel->startDrag = [this](QMimeData* m) { deliver(m); };
        plan().startDrag = [this](QMimeData* m) { deliver(m); };
    }
    QString path;
    QWidget* dropTarget = nullptr;
    TDBGrid* targetGrid = nullptr;
    int targetRow = -1;
    QPoint dropAt;
    bool dropAccepted = false;
};

}  // namespace

TEST(HeatPlanPanel, AutomaticGenerationSavesThePlanAndThePlacedFlags)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    EXPECT_EQ(d.unplaced(), (QStringList{"1", "2", "3", "4", "5", "6"}));
    test::clickOption(t.optMangaC[0]);
    ASSERT_EQ(d.table().rowCount(), 10);
    EXPECT_EQ(d.codes(), (QStringList{"1", "2", "3", "4", "", "5", "6", "", "", ""}));
    EXPECT_EQ(t.txtNumMangas->text(), "2");
    EXPECT_TRUE(t.txtNumMangas->isReadOnly());
    EXPECT_FALSE(t.cmdTodosPilotos->isEnabled());
    EXPECT_TRUE(t.cmdSaveMangas->isEnabled());
    EXPECT_TRUE(d.unplaced().isEmpty());  // every pilot is in a heat
    EXPECT_EQ(t.TDBCursaM->model()->rowCount(), 10);
    EXPECT_EQ(t.TDBCursaM->model()->headerData(mangas::race::Cognoms, Qt::Horizontal).toString(), "Apellidos");
    // Nothing reaches the file before the save.
    EXPECT_TRUE(d.rows("SELECT Codi FROM Manga").isEmpty());
    EXPECT_TRUE(d.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0").isEmpty());

    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join('|').toStdString();
    EXPECT_FALSE(t.cmdSaveMangas->isEnabled());
    EXPECT_EQ(d.rows("SELECT Ordre, Manga, Codi, Nom, cognoms FROM Manga ORDER BY Ordre"),
              (QStringList{"0|1|1|Ana|S1", "1|1|2|Bea|S2", "2|1|3|Carl|S3", "3|1|4|Dani|S4", "4|1|0|0|0", "5|2|5|Eva|S5",
                           "6|2|6|Fede|S6", "7|2|0|0|0", "8|2|0|0|0", "9|2|0|0|0"}));
    EXPECT_EQ(d.rows("SELECT MangaAuto, mangaman FROM Config"), QStringList{"-1|0"});
    // The saved plan places every pilot: none is offered again.
    EXPECT_EQ(d.rows("SELECT COUNT(*) FROM PilotsCursa WHERE Enmanga <> 0"), QStringList{"6"});
    EXPECT_TRUE(d.unplaced().isEmpty());
}

TEST(HeatPlanPanel, MouseDragsFromTheListAndBetweenSeatsThenSave)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    d.wireDrags();
    test::clickOption(t.optMangaC[1]);
    ASSERT_EQ(d.table().rowCount(), 10);
    EXPECT_TRUE(t.cmdTodosPilotos->isEnabled());
    EXPECT_FALSE(t.txtNumMangas->isReadOnly());

    // Bea (row 1 of the list) onto seat 3 of heat 1.
    d.drag(t.TDBCursaP, 1, t.TDBCursaM, 2);
    EXPECT_TRUE(d.dropAccepted);
    EXPECT_EQ(d.table().text(2, mangas::race::Codi), "2");
    EXPECT_EQ(d.unplaced(), (QStringList{"1", "3", "4", "5", "6"}));
    // Eva onto seat 1 of heat 2.
    d.drag(t.TDBCursaP, 4, t.TDBCursaM, 5);
    EXPECT_EQ(d.table().text(5, mangas::race::Codi), "5");
    EXPECT_EQ(d.table().text(5, mangas::race::Heat), "2");
    // Seat 3 of heat 1 dragged onto seat 2 of heat 2: the pilots change seats, heats and lanes stay.
    d.drag(t.TDBCursaM, 2, t.TDBCursaM, 6);
    EXPECT_EQ(d.codes(), (QStringList{"", "", "", "", "", "5", "2", "", "", ""}));
    EXPECT_EQ(d.table().text(6, mangas::race::Lane), "2");
    // A seat cannot be dropped on the unplaced list.
    d.drag(t.TDBCursaM, 6, t.TDBCursaP, 0);
    EXPECT_FALSE(d.dropAccepted);
    // Unsaved edits leave the file's flags alone: closing now loses nobody.
    EXPECT_TRUE(d.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0").isEmpty());

    t.txtNumMangas->setText("2");
    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join('|').toStdString();
    EXPECT_EQ(d.rows("SELECT Ordre, Manga, Codi FROM Manga WHERE Codi <> 0 ORDER BY Ordre"),
              (QStringList{"5|2|5", "6|2|2"}));
    EXPECT_EQ(d.rows("SELECT COUNT(*) FROM Manga"), QStringList{"10"});
    EXPECT_EQ(d.rows("SELECT nummangas, MangaAuto, mangaman FROM Config"), QStringList{"2|0|-1"});
    EXPECT_EQ(d.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0 ORDER BY Codi"), (QStringList{"2", "5"}));

    // Ana dropped on Bea's seat: Bea is back in the list at once, her flag cleared.
    EXPECT_EQ(d.unplaced(), (QStringList{"1", "3", "4", "6"}));
    d.drag(t.TDBCursaP, 0, t.TDBCursaM, 6);
    EXPECT_EQ(d.table().text(6, mangas::race::Codi), "1");
    EXPECT_EQ(d.unplaced(), (QStringList{"2", "3", "4", "6"}));
    EXPECT_EQ(d.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0 ORDER BY Codi"), QStringList{"5"});

    // "Todos los Pilotos" seats the others in the empty seats, in order.
    QTest::mouseClick(t.cmdTodosPilotos, Qt::LeftButton);
    EXPECT_EQ(d.codes(), (QStringList{"2", "3", "4", "6", "", "5", "1", "", "", ""}));
    EXPECT_TRUE(d.unplaced().isEmpty());
    EXPECT_TRUE(t.cmdSaveMangas->isEnabled());
}

TEST(HeatPlanPanel, DropsOnTheHeaderAppendFromTheListOnly)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    d.wireDrags();
    test::clickOption(t.optMangaC[1]);
    ASSERT_EQ(d.table().rowCount(), 10);
    d.drag(t.TDBCursaP, 0, t.TDBCursaM, 0);
    t.cmdSaveMangas->setEnabled(false);

    // A seat dragged onto the header goes nowhere.
    d.drag(t.TDBCursaM, 0, t.TDBCursaM, -1);
    EXPECT_FALSE(d.dropAccepted);
    EXPECT_EQ(d.table().rowCount(), 10);
    EXPECT_EQ(d.table().text(0, mangas::race::Codi), "1");
    EXPECT_FALSE(t.cmdSaveMangas->isEnabled());

    // Bea dropped on the header: a row appended after the last heat, no lane, heat 11 / 5 + 1.
    d.drag(t.TDBCursaP, 1, t.TDBCursaM, -1);
    EXPECT_TRUE(d.dropAccepted);
    ASSERT_EQ(d.table().rowCount(), 11);
    EXPECT_EQ(d.table().text(10, mangas::race::Heat), "3");
    EXPECT_EQ(d.table().text(10, mangas::race::Lane), "");
    EXPECT_EQ(d.table().text(10, mangas::race::Codi), "2");
    EXPECT_EQ(d.table().text(10, mangas::race::Nom), "Bea");
    EXPECT_EQ(d.unplaced(), (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(t.TDBCursaM->currentRow(), 10);
    EXPECT_TRUE(t.cmdSaveMangas->isEnabled());
}

TEST(HeatPlanPanel, DeleteHeatsAndTheMessages)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    test::clickOption(t.optMangaC[0]);
    // A pilot already in the plan (shown by force): message 19, no change.
    d.t.dialogs->answer(mb::OK);
    t.TDBCursaP->setRowHidden(0, false);
    t.TDBCursaP->setCurrentIndex(t.TDBCursaP->model()->index(0, 0));
    t.cmdSaveMangas->setEnabled(false);
    d.plan().TDBCursaM_DragDrop("TDBCursaP", 7);
    EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(19)});
    EXPECT_EQ(d.table().rowCount(), 10);
    EXPECT_EQ(d.table().text(7, mangas::race::Codi), "");
    EXPECT_FALSE(t.cmdSaveMangas->isEnabled());
    d.t.dialogs->clear();
    d.plan().Rebind();
    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);

    // Delete with no current row asks nothing.
    t.TDBCursaM->setCurrentRowSilently(-1);
    QTest::keyClick(t.TDBCursaM, Qt::Key_Delete);
    EXPECT_TRUE(d.shown().isEmpty());

    // Delete, answered No: nothing changes.
    t.TDBCursaM->setCurrentIndex(t.TDBCursaM->model()->index(1, mangas::race::Codi));
    d.t.dialogs->answer(mb::No);
    QTest::keyClick(t.TDBCursaM, Qt::Key_Delete);
    EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(20)});
    EXPECT_EQ(d.table().text(1, mangas::race::Codi), "2");
    EXPECT_FALSE(t.cmdSaveMangas->isEnabled());
    // Yes: the seat empties and Bea is offered again, the file unchanged until the save.
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::Yes);
    QTest::keyClick(t.TDBCursaM, Qt::Key_Delete);
    EXPECT_EQ(d.table().text(1, mangas::race::Codi), "");
    EXPECT_EQ(d.table().text(1, mangas::race::Lane), "2");
    EXPECT_EQ(d.unplaced(), QStringList{"2"});
    EXPECT_TRUE(t.cmdSaveMangas->isEnabled());
    // Taking him out clears his flag at once: he can never be lost to planning.
    EXPECT_EQ(d.rows("SELECT Enmanga FROM PilotsCursa WHERE Codi = 2"), QStringList{"0"});

    // "Borrar Manga" takes heat 2 away: its pilots come back to the list.
    d.t.dialogs->clear();
    QTest::mouseClick(t.Command20, Qt::LeftButton);
    EXPECT_EQ(d.table().rowCount(), 5);
    EXPECT_EQ(t.txtNumMangas->text(), "1");
    EXPECT_EQ(d.unplaced(), (QStringList{"2", "5", "6"}));
    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_EQ(d.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0 ORDER BY Codi"), (QStringList{"1", "3", "4"}));
    // "Añadir manga" appends an empty heat.
    QTest::mouseClick(t.Command15, Qt::LeftButton);
    EXPECT_EQ(d.table().rowCount(), 10);
    EXPECT_EQ(t.txtNumMangas->text(), "2");
    EXPECT_EQ(d.table().text(9, mangas::race::Heat), "2");
    EXPECT_TRUE(d.shown().isEmpty());

    // An empty plan saves nothing: message 11 and "Automático" deselected.
    d.t.dialogs->clear();
    QTest::mouseClick(t.Command20, Qt::LeftButton);
    QTest::mouseClick(t.Command20, Qt::LeftButton);
    EXPECT_EQ(d.table().rowCount(), 0);
    d.t.dialogs->answer(mb::OK);
    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(11)});
    EXPECT_FALSE(t.optMangaC[0]->isChecked());
    EXPECT_EQ(d.rows("SELECT COUNT(*) FROM Manga"), QStringList{"5"});
}

TEST(HeatPlanPanel, ATeamRacePlansAndMarksItsTeams)
{
    PlanDesk d(Arvendo::Castellano, QStringLiteral("NO"), false, true);
    TabRaces& t = d.tab();
    EXPECT_EQ(d.unplaced(), (QStringList{"1", "2"}));
    test::clickOption(t.optMangaC[0]);
    EXPECT_EQ(d.codes(), (QStringList{"1", "2", "", "", ""}));
    EXPECT_EQ(d.table().text(0, mangas::race::Nom), "Rojos");
    EXPECT_TRUE(d.unplaced().isEmpty());
    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_EQ(d.rows("SELECT Codi FROM EquipsCursa WHERE Enmanga <> 0 ORDER BY Codi"), (QStringList{"1", "2"}));
    EXPECT_TRUE(d.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0").isEmpty());
}

TEST(HeatPlanPanel, AFailedSaveLeavesTheFileAndTheButton)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    test::clickOption(t.optMangaC[0]);
    d.sql("CREATE TRIGGER refuse BEFORE INSERT ON Manga WHEN NEW.Ordre = 6 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    d.t.dialogs->answer(mb::OK);
    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_EQ(d.shown().size(), 1);  // the error, shown once
    EXPECT_TRUE(t.cmdSaveMangas->isEnabled());
    EXPECT_TRUE(d.rows("SELECT Codi FROM Manga").isEmpty());
    EXPECT_TRUE(d.rows("SELECT Codi FROM PilotsCursa WHERE Enmanga <> 0").isEmpty());
    EXPECT_EQ(d.rows("SELECT MangaAuto FROM Config"), QStringList{"0"});
}

TEST(HeatPlanPanel, TimedListPendingAndItsButtons)
{
    PlanDesk d(Arvendo::Castellano, QStringLiteral("Pendiente"), true);
    TabRaces& t = d.tab();
    d.wireDrags();
    ASSERT_TRUE(t.chkCrono->isChecked());
    test::clickOption(t.optMangaC[0]);
    ASSERT_EQ(d.table().rowCount(), 6);
    EXPECT_EQ(d.table().columnCount(), mangas::timed::Columns);
    EXPECT_EQ(d.table().text(0, mangas::timed::TimedLane), "2");
    EXPECT_FALSE(t.TDBCursaM->FetchRowStyle);

    d.t.dialogs->answer(mb::OK);
    QTest::mouseClick(t.Command15, Qt::LeftButton);
    d.t.dialogs->answer(mb::OK);
    QTest::mouseClick(t.Command20, Qt::LeftButton);
    EXPECT_EQ(d.shown(), (QStringList{"Solo para las mangas de la carrera.", "Solo para las mangas de la carrera."}));
    EXPECT_EQ(d.table().rowCount(), 6);
    // In the operator's language.
    d.t.app.Idioma = Arvendo::English;
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::OK);
    QTest::mouseClick(t.Command15, Qt::LeftButton);
    EXPECT_EQ(d.shown(), QStringList{"Only for the heats of the race."});
    d.t.app.Idioma = Arvendo::Castellano;
    d.t.dialogs->clear();

    // Pilot 4 has run: he is done, cannot be dragged, and nobody lands after him.
    d.table().set(3, mangas::timed::Laps, 5);
    d.plan().Rebind();
    EXPECT_EQ(d.table().text(3, mangas::timed::Done), "X");
    EXPECT_FALSE(d.plan().TDBCursaM_StartDrag(3, mangas::timed::Codi));
    EXPECT_TRUE(d.plan().planBackground(0, mangas::timed::Codi).isNull());  // row styling off while the list is built
    t.TDBCursaM->FetchRowStyle = true;
    EXPECT_EQ(d.plan().planBackground(3, mangas::timed::Codi).value<QColor>(), QColor(255, 255, 0));
    EXPECT_TRUE(d.plan().planBackground(0, mangas::timed::Codi).isNull());
    if (qEnvironmentVariableIsSet("VK_SHOTS_DIR"))
        t.TDBCursaM->grab().save(qEnvironmentVariable("VK_SHOTS_DIR") + "/heatplan-timed.png");

    // Delete on the first row: the timed lane moves to the new first row.
    t.TDBCursaM->setCurrentIndex(t.TDBCursaM->model()->index(0, mangas::timed::Codi));
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::Yes);
    QTest::keyClick(t.TDBCursaM, Qt::Key_Delete);
    EXPECT_EQ(d.codes(), (QStringList{"2", "3", "4", "5", "6"}));
    EXPECT_EQ(d.table().text(0, mangas::timed::TimedLane), "2");
    EXPECT_EQ(d.unplaced(), QStringList{"1"});
    // Ana dragged back onto the last row goes in before the done pilot.
    d.drag(t.TDBCursaP, 0, t.TDBCursaM, 4);
    EXPECT_EQ(d.codes(), (QStringList{"2", "3", "1", "4", "5", "6"}));
    // Taken out again and dropped on the header: before the done pilot too.
    t.TDBCursaM->setCurrentIndex(t.TDBCursaM->model()->index(2, mangas::timed::Codi));
    d.t.dialogs->answer(mb::Yes);
    QTest::keyClick(t.TDBCursaM, Qt::Key_Delete);
    d.drag(t.TDBCursaP, 0, t.TDBCursaM, -1);
    EXPECT_TRUE(d.dropAccepted);
    EXPECT_EQ(d.codes(), (QStringList{"2", "3", "1", "4", "5", "6"}));

    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_EQ(d.rows("SELECT Ordre, Codi, NVoltes FROM MangaCrono ORDER BY Ordre"),
              (QStringList{"0|2|0", "1|3|0", "2|1|0", "3|4|5", "4|5|0", "5|6|0"}));
    EXPECT_TRUE(d.rows("SELECT Codi FROM Manga").isEmpty());
}

TEST(HeatPlanPanel, HeatColoursPerHeatAndNewOnesAfterRegenerating)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    double next = 0.0;
    d.plan().colours = heatplan::HeatColours([&] {
        next += 0.137;
        if (next >= 1) next -= 1;
        return next;
    });
    test::clickOption(t.optMangaC[0]);
    ASSERT_TRUE(t.TDBCursaM->FetchRowStyle);
    QAbstractItemModel* m = t.TDBCursaM->model();
    auto colourAt = [&](int row, int column) { return m->index(row, column).data(Qt::BackgroundRole).value<QColor>(); };
    const QColor heat1 = colourAt(0, 2);
    EXPECT_TRUE(heat1.isValid());
    EXPECT_EQ(colourAt(4, 3), heat1);
    EXPECT_EQ(colourAt(3, 0), heat1);  // the heat cell too
    const QColor heat2 = colourAt(5, 2);
    EXPECT_NE(heat2, heat1);
    EXPECT_EQ(colourAt(9, 4), heat2);
    // Saving keeps the colours; regenerating draws new ones.
    QTest::mouseClick(t.cmdSaveMangas, Qt::LeftButton);
    EXPECT_EQ(colourAt(0, 2), heat1);
    test::clickOption(t.optMangaC[0]);
    EXPECT_NE(colourAt(0, 2), heat1);
}

TEST(HeatPlanPanel, ScrollButtonsMoveTheGridOnATimerWhileTheDragIsOverThem)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    test::clickOption(t.optMangaC[0]);
    t.TDBCursaM->setCurrentRowSilently(0);

    // A drag enters the fast down button: one step at once, the rest on the timer.
    auto* data = new QMimeData;
    data->setData(HeatPlanPanel::kSourceFormat, "TDBCursaP");
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t.SSCommand2[4], &enter);
    EXPECT_TRUE(d.plan().Desplazando);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 1);
    ASSERT_TRUE(d.plan().scrollTimer()->isActive());
    EXPECT_EQ(d.plan().scrollTimer()->interval(), 100);
    test::runFor(d.t, 100);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 2);
    test::runFor(d.t, 100);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 3);
    QDragLeaveEvent leave;
    QApplication::sendEvent(t.SSCommand2[4], &leave);
    EXPECT_FALSE(d.plan().Desplazando);
    EXPECT_FALSE(d.plan().scrollTimer()->isActive());
    test::runFor(d.t, 1000);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 3) << "no step after the drag has left";

    // Released over the slow up button: no leave comes, it scrolls on to the
    // first row, a step every 400 ms.
    d.plan().SSCommand2_DragOver(7, 0);
    EXPECT_EQ(d.plan().scrollTimer()->interval(), 400);
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 2) << "one step at once";
    QApplication::sendEvent(t.SSCommand2[7], &drop);
    test::runFor(d.t, 399);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 2);
    test::runFor(d.t, 1);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 1);
    for (int i = 0; i < 20 && d.plan().scrollTimer()->isActive(); ++i) test::runFor(d.t, 400);
    EXPECT_EQ(t.TDBCursaM->currentRow(), 0);
    EXPECT_FALSE(d.plan().scrollTimer()->isActive());
    delete data;
}

TEST(HeatPlanPanel, ThePrintedPlanHoldsThePilotsAsText)
{
    PlanDesk d;
    TabRaces& t = d.tab();
    test::clickOption(t.optMangaC[0]);
    const QString pdf = d.t.path(QStringLiteral("plan.pdf"));
    bool styledWhilePrinting = true;
    d.plan().choosePrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        styledWhilePrinting = t.TDBCursaM->FetchRowStyle;
        return true;
    };
    t.cmdPrintMangasC[8]->click();
    EXPECT_FALSE(styledWhilePrinting);
    EXPECT_TRUE(t.TDBCursaM->FetchRowStyle);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* s : {"Copa", "Manga", "Apellidos", "Ana", "Fede", "S6"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(s))) << s << "\n" << out.toStdString();
    // The page as set for the print: portrait, 600-twip margins.
    QPrinter direct;
    direct.setOutputFormat(QPrinter::PdfFormat);
    direct.setOutputFileName(d.t.path(QStringLiteral("direct.pdf")));
    d.plan().printPlan(direct);
    EXPECT_EQ(direct.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(direct.pageLayout().margins(QPageLayout::Point), QMarginsF(30, 30, 30, 30));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("595 x 842"))) << meta.toStdString();  // A4 portrait
    if (qEnvironmentVariableIsSet("VK_SHOTS_DIR")) QFile::copy(pdf, qEnvironmentVariable("VK_SHOTS_DIR") + "/plan.pdf");
}

TEST(HeatPlanPanel, PicturesOfThePlanInBothLanguages)
{
    for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        PlanDesk d(idioma);
        test::clickOption(d.tab().optMangaC[0]);
        QApplication::processEvents();
        const QString caption = d.tab().TDBCursaM->model()->headerData(mangas::race::Codi, Qt::Horizontal).toString();
        EXPECT_EQ(caption, idioma == Arvendo::English ? "Number" : "Dorsal");
        EXPECT_EQ(d.tab().cmdSaveMangas->text(), idioma == Arvendo::English ? "Save heats" : "Guardar mangas");
        const QImage shot = d.tab().PanCarrera->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        if (qEnvironmentVariableIsSet("VK_SHOTS_DIR"))
            shot.save(qEnvironmentVariable("VK_SHOTS_DIR") +
                      (idioma == Arvendo::English ? "/heatplan-en.png" : "/heatplan-es.png"));
    }
}

}  // namespace heat_plan_panel_test
