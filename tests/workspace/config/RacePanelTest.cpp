// The race panel driven as the operator drives it: the lane-change list and
// its groupings, the race kinds, "Guardar valores", the pilots and teams
// panels, the choice of the heat and the list of unplaced participants,
// checked against the race file made from the program's template.
#include "DataAccess.h"
#include "DataControl.h"
#include "RaceFiles.h"
#include "RacePanel.h"
#include "TDBGrid.h"
#include "TabGeneral.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "frmPrincipal.h"
#include "Table2D.h"
#include "WorkspaceFixture.h"
#include "QtPrinters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QKeySequence>
#include <QSignalSpy>

// This file's own names, apart from those of the files compiled with it.
namespace race_panel_test {

using namespace vk;
using vk::test::Workspace;

namespace {

QStringList seed(const QString& kind, int lanes, bool pilot)
{
    return {
        "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Jarama', 8)",
        QStringLiteral("INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Carrera', 'Jarama', "
                       "'%1', %2, %3)")
            .arg(kind)
            .arg(lanes)
            .arg(pilot ? -1 : 0),
        test::pilotRow(1, "Ana", "Sol"),
        test::pilotRow(2, "Bea", "Mar"),
        test::pilotRow(3, "Carl", "O'Neill"),
        "INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'L''Escuderia')",
        "INSERT INTO Equips (Codi, NomEquip) VALUES (2, 'Rojos')",
        "INSERT INTO Equips (Codi, NomEquip) VALUES (3, 'Rojos')",
        "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (1, 1, 'Ana', 'Sol')",
        "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (1, 2, 'Bea', 'Mar')",
        "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (2, 3, 'Carl', 'O''Neill')",
        "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES (3, 4, 'Dani', 'Luz')",
    };
}

// The workspace with one race open on its race panel, its file made from
// the template and the race controls bound as the race opening binds them.
struct RaceDesk : Workspace {
    explicit RaceDesk(const QString& kind = "0", int lanes = 4, bool pilot = true, uint8_t idioma = Arvendo::Castellano)
        : Workspace(idioma, seed(kind, lanes, pilot))
    {
        // The race file of the kind's own template.
        const RaceTemplate fromKind = RaceFiles::templateForStored(kind);
        auto made = RaceFiles(t.app.DirInicial)
                        .createRaceDatabase(QStringLiteral("Carrera"),
                                            fromKind == RaceTemplate::None ? RaceTemplate::CarreraVPT : fromKind);
        EXPECT_TRUE(made.ok());
        path = made->path;
        EXPECT_TRUE(session.bindRaceFile(path).ok());
        rebind();
        w->showTab(frmConfig::TCurses);
        Q_EMIT tab().TDBCursa->GotFocus();
        tab().PanCarrera->show();
        t.dialogs->clear();
    }
    void rebind()
    {
        EXPECT_TRUE(dc::setRecordSource(session.Estado, "Select * from estadocarrera order by manga").ok());
        EXPECT_TRUE(dc::setRecordSource(session.Mangas, "Select * from manga order by ordre").ok());
        EXPECT_TRUE(dc::setRecordSource(session.MangaCrono, "Select * from mangacrono order by ordre").ok());
        EXPECT_TRUE(dc::setRecordSource(session.PilotsCursa1, "Select * from pilotscursa where Enmanga = false").ok());
        for (DataControl* c : {session.Estado, session.PilotsCursa1, session.PilotsCursa}) w->syncGrids(c);
    }
    TabRaces& tab() const { return *w->tabCurses; }
    RacePanel& panel() const { return *tab().racePanel; }
    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(s).ok()) << s.toStdString();
    }
    QStringList column(const QString& s)
    {
        QStringList out;
        auto db = Database::open(path);
        auto q = (*db)->query(s);
        EXPECT_TRUE(q.ok()) << s.toStdString();
        while (q.ok() && q->next()) out << q->value(0).toString();
        return out;
    }
    // A double click of the mouse on the row's first cell.
    void dblClick(TDBGrid* g, int row)
    {
        QApplication::processEvents();
        ASSERT_TRUE(g->isVisible()) << g->objectName().toStdString();
        const QPoint at = g->visualRect(g->model()->index(row, 0)).center();
        ASSERT_TRUE(g->viewport()->rect().contains(at)) << g->objectName().toStdString() << " row " << row;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
    // A click of the mouse on a column's header.
    void headClick(TDBGrid* g, int column)
    {
        QApplication::processEvents();
        QHeaderView* h = g->horizontalHeader();
        ASSERT_TRUE(h->isVisible()) << g->objectName().toStdString();
        const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    QString path;
};

}  // namespace

TEST(RacePanelList, ChecksShowTheirMessagesAndSelectTheBadEntry)
{
    // Every box in the operator's language.
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        RaceDesk d("0", 4, true, idioma);
        TabRaces& t = d.tab();
        const bool es = idioma == Arvendo::Castellano;
        const auto wrong = [es](const char* lane) {
            return es ? QStringLiteral("El nº de carril '%1' no es correcto.").arg(QString::fromUtf8(lane))
                      : QStringLiteral("The lane n. '%1' is wrong.").arg(QString::fromUtf8(lane));
        };
        const QString attention = es ? QStringLiteral("Atención!!") : QStringLiteral("Attention!!");
        const struct {
            const char* typed;
            const char* shown;
            QString message;
            QString title;
            int selStart;
        } cases[] = {
            {"1,2,5,3", "1,2,5,3,", wrong("5"), attention, 4},
            {"1,1,2,3", "1,1,2,3,", wrong("1"), attention, 2},  // each lane once
            {"1,-2,3,4", "1,-2,3,4,", wrong("-2"), attention, 2},
            {"1,2,3", "1,2,3,",
             es ? "Hay menos carriles en el cambio de carril. Modifique los valores."
                : "There are less lanes in the lane change. Modify the values.",
             "", -1},
            {"1,2,3,4,1", "1,2,3,4,1,",
             es ? "Hay mas carriles en el cambio de carril. Modifique los valores."
                : "There are more lanes in the lane change. Modify the values.",
             "", -1},
            {"5,,,1", "5,1,", wrong("5"), attention, 0},
        };
        for (const auto& c : cases) {
            d.t.dialogs->clear();
            t.txtCambioCarril->setText(QString::fromUtf8(c.typed));
            d.t.dialogs->answer(mb::OK);
            EXPECT_FALSE(d.panel().ValidaCambioCarril()) << c.typed;
            EXPECT_EQ(t.txtCambioCarril->text(), QString::fromUtf8(c.shown));
            ASSERT_EQ(d.t.dialogs->shown().size(), 1) << c.typed;
            EXPECT_EQ(d.t.dialogs->shown()[0].text, c.message);
            EXPECT_EQ(d.t.dialogs->shown()[0].title, c.title);
            EXPECT_EQ(d.t.dialogs->shown()[0].icon(), mb::Critical);
            if (c.selStart >= 0) {
                EXPECT_EQ(t.txtCambioCarril->selectionStart(), c.selStart) << c.typed;
                EXPECT_EQ(t.txtCambioCarril->selectedText().size(), 2) << c.typed;
            }
        }
    }
    RaceDesk d;
    TabRaces& t = d.tab();
    t.txtCambioCarril->setText("0,4,1,0,3,2");
    EXPECT_TRUE(d.panel().ValidaCambioCarril());
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_EQ(d.session.definition.additionalSeats, 2);
    EXPECT_EQ(d.session.definition.additionalPositions, (std::vector<int>{1, 4}));
}

TEST(RacePanelList, GroupingsComeOnlyFromAValidList)
{
    RaceDesk d("0", 6);
    TabRaces& t = d.tab();
    t.txtCambioCarril->setText("1,0,2,3,0,4,5,6");
    t.txtAgrup->setText("0");
    t.Command26->click();
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_EQ(t.txtAgrup->text(), "2");
    EXPECT_EQ(d.session.definition.groupingSize, 4);
    ASSERT_EQ(t.cmbAgrup->count(), 2);
    EXPECT_EQ(t.cmbAgrup->itemText(0), "1,0,2,3,");
    EXPECT_EQ(t.cmbAgrup->itemText(1), "0,4,5,6,");
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());

    // A failed list or a list of commas cuts nothing: the groupings stay.
    t.cmdSaveCarrera->setEnabled(false);
    for (const char* bad : {",,,", "1,2,3,4,5,5"}) {
        t.txtCambioCarril->setText(bad);
        if (QByteArray(bad) != ",,,") d.t.dialogs->answer(mb::OK);  // the repeated lane is reported
        t.Command26->click();
        EXPECT_EQ(t.cmbAgrup->count(), 2) << bad;
        EXPECT_EQ(d.session.definition.groupingSize, 4) << bad;
        EXPECT_FALSE(t.cmdSaveCarrera->isEnabled()) << bad;
    }
    // 6 lanes in 4 groupings; 6 + 1 additional seat in 2: refused in the
    // operator's language.
    const QStringList castilian{"No se pueden crear ese numero de agrupaciones con este nº de carriles",
                                "No se pueden crear ese numero de agrupaciones con este nº de carriles y nº de "
                                "carriles adicionales"};
    const QStringList english{"That number of groups can't be made with this number of lanes.",
                              "That number of groups can't be made with this number of lanes and of additional lanes."};
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        d.t.app.Idioma = idioma;
        d.t.dialogs->clear();
        t.txtCambioCarril->setText("1,2,3,4,5,6");
        t.txtAgrup->setText("4");
        d.t.dialogs->answer(mb::OK);
        t.Command26->click();
        t.txtCambioCarril->setText("1,2,3,0,4,5,6");
        t.txtAgrup->setText("2");
        d.t.dialogs->answer(mb::OK);
        t.Command26->click();
        EXPECT_EQ(d.shown(), idioma == Arvendo::English ? english : castilian);
    }
    d.t.app.Idioma = Arvendo::Castellano;
    EXPECT_EQ(t.cmbAgrup->count(), 2);
    // Unchecking the groupings forgets their size.
    t.chkAgrup->setChecked(true);
    t.chkAgrup->setChecked(false);
    EXPECT_EQ(d.session.definition.groupingSize, 0);
}

TEST(RacePanelKind, TheRaceListSetsKindButtonsAndClearsOnAMove)
{
    RaceDesk d("2", 4, true);
    d.run({"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Entreno', 'Jarama', '6', 6, 0)",
           "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('Rota', 'Jarama', 'x', 4, -1)"});
    TabRaces& t = d.tab();
    ASSERT_TRUE(dc::refresh(d.w->Curses).ok());
    d.w->syncGrids(d.w->Curses);
    auto select = [&](const QString& name) {
        for (int r = 0; r < t.TDBCursa->model()->rowCount(); ++r)
            if (t.TDBCursa->model()->index(r, 0).data().toString() == name) t.TDBCursa->setCurrentIndex(t.TDBCursa->model()->index(r, 0));
    };
    select("Carrera");
    Q_EMIT t.TDBCursa->GotFocus();
    // Kind 2, stored by pilots: the kind picks teams, the stored choice then pilots.
    EXPECT_TRUE(t.optCursa[2]->isChecked());
    EXPECT_FALSE(t.SSPanel1->isEnabledTo(t.Frame1));

    t.txtCambioCarril->setText("1,2,3,4");
    t.chkCrono->setChecked(true);
    Q_EMIT t.TDBCursa->GotFocus();  // the focus alone clears nothing
    EXPECT_EQ(t.txtCambioCarril->text(), "1,2,3,4");

    select("Entreno");  // practice stored by teams
    EXPECT_EQ(t.txtCursa[0]->text(), "Entreno");
    EXPECT_EQ(t.txtCursa[1]->text(), "6");
    EXPECT_TRUE(t.optEntre[1]->isChecked());
    EXPECT_TRUE(t.cmdCursaEquips->isEnabled());
    EXPECT_FALSE(t.cmdCursaPilots->isEnabled());
    EXPECT_TRUE(t.SSPanel1->isEnabledTo(t.Frame1));
    EXPECT_EQ(t.txtCambioCarril->text(), "");
    EXPECT_FALSE(t.chkCrono->isChecked());
    EXPECT_EQ(d.session.definition.name, "Entreno");
    EXPECT_EQ(d.session.definition.lanes, 6);
    EXPECT_TRUE(d.session.definition.byTeams);

    // A race that cannot be shown whole leaves an empty header and a report.
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::OK);
    select("Rota");
    EXPECT_EQ(t.txtCursa[0]->text(), "");
    EXPECT_EQ(t.txtCursa[1]->text(), "");
    EXPECT_EQ(t.optCursaGroup->checkedId(), -1);
    EXPECT_EQ(d.shown().size(), 1);

    select("Carrera");
    EXPECT_TRUE(t.optCursa[0]->isChecked() || t.optCursa[2]->isChecked());
    t.optCursa[0]->setChecked(true);
    EXPECT_TRUE(t.cmdCursaPilots->isEnabled());
    EXPECT_FALSE(t.cmdCursaEquips->isEnabled());
    EXPECT_TRUE(t.optEntre[0]->isChecked());
}

TEST(RacePanelSave, FirstSaveThenLaterSavesThroughTheButton)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    t.frmMangas->setEnabled(false);
    d.type(t.txtCambioCarril, ",1,3,,2,4");
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());
    t.ChkRepeticion->setChecked(true);
    t.txtRep->setText("3");
    t.cmdSaveCarrera->click();
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join("|").toStdString();
    EXPECT_EQ(d.column("SELECT CambioCarril FROM Config"), QStringList{"1,3,2,4,"});
    EXPECT_EQ(d.column("SELECT CarrilCrono || '/' || crono || '/' || Repeticion FROM Config"), QStringList{"1/0/3"});
    EXPECT_EQ(d.column("SELECT Manga || '/' || Estado FROM EstadoCarrera"), QStringList{"0/NO"});
    EXPECT_EQ(d.column("SELECT COUNT(*) FROM pragma_table_info('General') WHERE name LIKE 'TVueltas%' OR name = 'Pasada'"),
              QStringList{"5"});
    EXPECT_EQ(d.session.definition.passes, 3);
    EXPECT_FALSE(t.cmdSaveCarrera->isEnabled());
    EXPECT_TRUE(t.frmMangas->isEnabled());
    EXPECT_EQ(t.TDBGrid4->model()->rowCount(), 1);

    // Heats exist: the timed-heat box goes back to what is stored.
    t.chkCrono->setChecked(true);
    EXPECT_FALSE(t.cmdSaveCarrera->isEnabled());
    t.txtCarrilCrono->setText("2");
    t.txtCambioCarril->clear();
    d.type(t.txtCambioCarril, "4,3,2,1");
    t.cmdSaveCarrera->click();
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_FALSE(t.chkCrono->isChecked());
    EXPECT_EQ(t.txtCarrilCrono->text(), "2");
    EXPECT_EQ(d.column("SELECT CambioCarril || '/' || crono || '/' || CarrilCrono FROM Config"), QStringList{"4,3,2,1,/0/2"});
    EXPECT_EQ(d.column("SELECT COUNT(*) FROM EstadoCarrera"), QStringList{"1"});
}

TEST(RacePanelSave, ChecksStopTheSaveWithTheirMessages)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    t.cmdSaveCarrera->setEnabled(true);
    // An empty list (or commas only): message 4 and nothing else.
    for (const char* list : {"", ",,"}) {
        d.t.dialogs->clear();
        t.txtCambioCarril->setText(list);
        d.t.dialogs->answer(mb::OK);
        t.cmdSaveCarrera->click();
        EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(4)}) << list;
    }
    // The timed heat's lane: empty, then 0 and N + 1 (message 10), N passes.
    t.chkCrono->setChecked(true);
    t.txtCambioCarril->setText("1,2,3,4");
    d.t.dialogs->clear();
    t.txtCarrilCrono->setText("");
    d.t.dialogs->answer(mb::OK);
    t.cmdSaveCarrera->click();
    ASSERT_EQ(d.shown().size(), 1);
    EXPECT_TRUE(d.shown()[0].contains("CARRIL CRONOME."));
    // The field is named in the operator's language.
    d.t.app.Idioma = Arvendo::English;
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::OK);
    t.cmdSaveCarrera->click();
    EXPECT_EQ(d.shown(), QStringList{"Enter a value in TIMING LANE"});
    d.t.app.Idioma = Arvendo::Castellano;
    for (const char* lane : {"0", "5"}) {
        d.t.dialogs->clear();
        t.txtCarrilCrono->setText(lane);
        d.t.dialogs->answer(mb::OK);
        t.cmdSaveCarrera->click();
        EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(10)}) << lane;
    }
    EXPECT_TRUE(d.column("SELECT * FROM EstadoCarrera").isEmpty());
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());

    // A first save that fails writes nothing and the button stays on, so the
    // first save runs again once the cause is gone.
    d.sql("CREATE TRIGGER refuse BEFORE INSERT ON EstadoCarrera BEGIN SELECT RAISE(ABORT, 'refused'); END");
    t.txtCarrilCrono->setText("4");
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::OK);
    t.cmdSaveCarrera->click();
    EXPECT_EQ(d.shown().size(), 1);
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());
    EXPECT_EQ(d.column("SELECT COUNT(*) FROM pragma_table_info('General') WHERE name = 'TVueltas1'"), QStringList{"0"});
    d.sql("DROP TRIGGER refuse");
    d.t.dialogs->clear();
    t.cmdSaveCarrera->click();
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_EQ(d.column("SELECT Manga || '/' || Estado FROM EstadoCarrera"), QStringList{"0/Pendiente"});
    EXPECT_EQ(d.column("SELECT CarrilCrono FROM Config"), QStringList{"4"});
}

TEST(RacePanelPilots, AddRemoveCopyAndRank)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    t.cmdCursaPilots->click();
    ASSERT_TRUE(t.PanPilots->isVisible());
    EXPECT_FALSE(t.TDBGrid1->isColumnHidden(3));
    d.dblClick(t.TDBCursaPilots, 2);
    d.dblClick(t.TDBCursaPilots, 0);
    EXPECT_EQ(d.column("SELECT Codi || ':' || Cognoms FROM PilotsCursa ORDER BY Codi"), QStringList({"1:Sol", "3:O'Neill"}));
    d.t.dialogs->answer(mb::OK);
    d.dblClick(t.TDBCursaPilots, 0);
    EXPECT_EQ(d.shown(), QStringList{"El piloto ya existe"});
    EXPECT_EQ(t.TDBGrid1->model()->rowCount(), 2);

    // Removing asks first.
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::No);
    d.dblClick(t.TDBGrid1, 1);
    EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(22)});
    EXPECT_EQ(d.column("SELECT COUNT(*) FROM PilotsCursa"), QStringList{"2"});
    d.t.dialogs->answer(mb::Yes);
    d.dblClick(t.TDBGrid1, 1);
    EXPECT_EQ(d.column("SELECT Codi FROM PilotsCursa"), QStringList{"3"});

    // The ranking column: a cleared ranking is stored as 0; header 3 sorts by it.
    d.sql("UPDATE PilotsCursa SET Ranking = 7");
    ASSERT_TRUE(dc::refresh(d.session.PilotsCursa).ok());
    const QModelIndex rank = t.TDBGrid1->model()->index(0, 3);
    t.TDBGrid1->setCurrentIndex(rank);
    t.TDBGrid1->edit(rank);
    auto* editor = t.TDBGrid1->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the grid commits the editor's row after the key
    EXPECT_EQ(d.column("SELECT Ranking FROM PilotsCursa"), QStringList{"0"});
    d.headClick(t.TDBGrid1, 3);
    EXPECT_EQ(t.TDBGrid1->Tag, "Ranking");
    EXPECT_EQ(d.session.PilotsCursa->RecordSource(), "Select * from pilotscursa order by Ranking");
    // A letter searches but never reaches a cell.
    int16_t key = 'C';
    d.panel().TDBGrid1_KeyPress(key);
    EXPECT_EQ(key, 0);
    t.TDBGrid1->setCurrentIndex(t.TDBGrid1->model()->index(0, 3));
    key = '5';
    d.panel().TDBGrid1_KeyPress(key);
    EXPECT_EQ(key, '5');  // on the ranking cell
    t.TDBGrid1->setCurrentIndex(t.TDBGrid1->model()->index(0, 1));
    key = '5';
    d.panel().TDBGrid1_KeyPress(key);
    EXPECT_EQ(key, 0);

    // "Copiar todos" asks before it replaces the race's pilots.
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::No);
    t.Command9->click();
    EXPECT_EQ(d.shown(), QStringList{d.panel().copyAllQuestion()});
    EXPECT_EQ(d.column("SELECT Codi FROM PilotsCursa"), QStringList{"3"});
    d.t.dialogs->answer(mb::Yes);
    t.Command9->click();
    EXPECT_EQ(d.column("SELECT Codi FROM PilotsCursa ORDER BY Codi"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(t.TDBGrid1->model()->rowCount(), 3);

    // Printing hands the grid over as a table.
    QString printed;
    d.panel().printGrid = [&](const QString&, const QString& html) { printed = html; };
    t.btnPilotsPrint->click();
    EXPECT_TRUE(printed.contains("O&#39;Neill") || printed.contains("O'Neill"));
    t.Command5->click();
    EXPECT_FALSE(t.PanPilots->isVisible());
    EXPECT_EQ(d.state(), "233232");
}

TEST(RacePanelTeams, TeamsByCodeWithAnApostropheAndTwoOfOneName)
{
    RaceDesk d("2", 4, false);
    TabRaces& t = d.tab();
    ASSERT_TRUE(t.cmdCursaEquips->isEnabled());
    t.cmdCursaEquips->click();
    ASSERT_TRUE(t.PanEquips->isVisible());
    for (int row : {0, 1, 2}) d.dblClick(t.TDBGrid2, row);
    d.t.dialogs->answer(mb::OK);
    d.dblClick(t.TDBGrid2, 0);
    EXPECT_EQ(d.shown(), QStringList{"El equipo ya existe"});
    EXPECT_EQ(d.column("SELECT Codi || ':' || NomEquip || ':' || CodiEquip FROM PilotsCursa ORDER BY Codi"),
              QStringList({"1:L'Escuderia:1", "2:L'Escuderia:1", "3:Rojos:2", "4:Rojos:3"}));
    EXPECT_EQ(t.TDBGrid3->model()->rowCount(), 3);

    // Pilots by team: bands of colour per team, the caption follows.
    t.Command12->click();
    EXPECT_TRUE(t.TDBGrid7->isVisible());
    EXPECT_EQ(t.Command12->text(), d.w->mensaje(13));
    QApplication::processEvents();
    const QImage shown = t.TDBGrid7->viewport()->grab().toImage();
    auto background = [&](int row) {
        const QRect cell = t.TDBGrid7->visualRect(t.TDBGrid7->model()->index(row, 3));
        return shown.pixelColor(cell.right() - 3, cell.center().y());
    };
    // Ordered by team: L'Escuderia twice, then the two teams called Rojos (row 0 is the current one).
    EXPECT_EQ(background(1), RacePanel::teamBand(0));
    EXPECT_EQ(background(2), RacePanel::teamBand(1));
    EXPECT_EQ(background(3), RacePanel::teamBand(1));
    QString printed;
    d.panel().printGrid = [&](const QString&, const QString& html) { printed = html; };
    t.btnEquipsPrint->click();
    EXPECT_TRUE(printed.contains("Dani"));  // the pilots by team
    t.Command12->click();
    EXPECT_EQ(t.Command12->text(), d.w->mensaje(14));

    // The Delete key removes the team with the apostrophe and its pilots only.
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::Yes);
    t.TDBGrid3->setCurrentIndex(t.TDBGrid3->model()->index(0, 0));
    t.TDBGrid3->setFocus();
    QTest::keyClick(t.TDBGrid3, Qt::Key_Delete);
    EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(24)});
    EXPECT_EQ(d.column("SELECT Codi FROM PilotsCursa ORDER BY Codi"), QStringList({"3", "4"}));
    // One "Rojos" goes; the other keeps its pilot.
    d.t.dialogs->answer(mb::Yes);
    d.dblClick(t.TDBGrid3, 0);
    EXPECT_EQ(d.column("SELECT Codi FROM PilotsCursa"), QStringList({"4"}));
    EXPECT_EQ(d.column("SELECT Codi FROM EquipsCursa"), QStringList({"3"}));
    d.t.dialogs->answer(mb::No);
    d.dblClick(t.TDBGrid3, 0);
    EXPECT_EQ(d.column("SELECT Codi FROM EquipsCursa"), QStringList({"3"}));
}

TEST(RacePanelHeat, ChoosingAHeatOrTheTimedHeat)
{
    RaceDesk d("0", 3);
    TabRaces& t = d.tab();
    // No heat states yet: a double click changes nothing.
    t.chkCrono->setChecked(true);
    Q_EMIT t.TDBGrid4->DblClick();
    EXPECT_EQ(t.txtMangaAct->text(), "");
    t.chkCrono->setChecked(false);
    d.sql("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'Pendiente'), (1, 'Pendiente'), (2, 'Pendiente')");
    for (int i = 0; i < 8; ++i)
        d.sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, %2, %3, 'N%3', 'C%3')")
                  .arg(i)
                  .arg(i / 4 + 1)
                  .arg(i == 5 ? 0 : i + 10));
    d.sql("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2, NVoltes) VALUES (0, 11, 'A', 'B', 12345, "
          "999999, 4), (1, 12, 'C', 'D', 999999, 999999, 0)");
    t.txtCambioCarril->setText("1,0,2,3");
    ASSERT_TRUE(d.panel().ValidaCambioCarril());
    d.rebind();

    d.dblClick(t.TDBGrid4, 2);
    EXPECT_EQ(t.txtMangaAct->text(), "2");
    EXPECT_EQ(d.column("SELECT mangaactual FROM Config"), QStringList{"2"});
    const Table2D& plan = d.session.ArrayMangas;
    ASSERT_EQ(plan.rowCount(), 8);
    EXPECT_EQ(plan.text(5, mangas::race::Lane), "2");
    EXPECT_EQ(plan.text(5, mangas::race::Codi), "");
    EXPECT_EQ(plan.text(7, mangas::race::Codi), "17");
    EXPECT_TRUE(plan.isEmptyCell(7, mangas::race::Lane));  // the additional seat
    EXPECT_EQ(t.TDBCursaM->model()->rowCount(), 8);

    // The timed heat only while the race has one.
    d.dblClick(t.TDBGrid4, 0);
    EXPECT_EQ(t.txtMangaAct->text(), "2");
    t.chkCrono->setChecked(true);
    t.txtCarrilCrono->setText("3");
    d.dblClick(t.TDBGrid4, 0);
    EXPECT_EQ(t.txtMangaAct->text(), "0");
    EXPECT_EQ(d.column("SELECT mangaactual FROM Config"), QStringList{"2"});
    ASSERT_EQ(plan.rowCount(), 2);
    EXPECT_EQ(plan.text(0, mangas::timed::Done), "X");
    EXPECT_EQ(plan.text(0, mangas::timed::TimedLane), "3");
    EXPECT_EQ(plan.text(0, mangas::timed::Time1), "12.345");
    EXPECT_EQ(plan.text(1, mangas::timed::Time1), "9.99.999");

    // The file refuses the heat: the box keeps naming the stored heat.
    d.sql("CREATE TRIGGER refuse BEFORE UPDATE ON Config BEGIN SELECT RAISE(ABORT, 'refused'); END");
    d.t.dialogs->clear();
    d.t.dialogs->answer(mb::OK);
    d.dblClick(t.TDBGrid4, 1);
    EXPECT_EQ(d.shown().size(), 1);
    EXPECT_EQ(t.txtMangaAct->text(), "0");
    EXPECT_EQ(d.column("SELECT mangaactual FROM Config"), QStringList{"2"});

    // A row without a heat number is the timed heat's.
    d.sql("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (NULL, 'Pendiente')");
    d.rebind();
    t.txtMangaAct->clear();
    d.t.dialogs->clear();
    d.dblClick(t.TDBGrid4, 0);
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_EQ(t.txtMangaAct->text(), "0");
    EXPECT_EQ(plan.rowCount(), 2);
}

TEST(RacePanelUnplaced, SortsKeepTheirTableAndDragsNeedAMode)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    d.sql("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking) VALUES (5, 'E', 'Z', 2), (6, 'F', 'Y', 1), (7, 'G', 'X', 2)");
    d.rebind();
    d.headClick(t.TDBCursaP, 3);
    EXPECT_EQ(d.session.PilotsCursa1->RecordSource(), "SELECT * FROM pilotscursa where Enmanga = false ORDER BY Ranking,  codi");
    EXPECT_EQ(t.TDBCursaP->model()->index(0, 0).data().toString(), "6");
    EXPECT_EQ(t.TDBCursaP->model()->index(1, 0).data().toString(), "5");

    // No generation mode, or the record selector: no drag.
    QStringList dragged;
    d.panel().startDrag = [&](QMimeData* m) {
        dragged << m->text();
        delete m;
    };
    EXPECT_FALSE(d.panel().TDBCursaP_StartDrag(2, 1));
    t.optMangaC[1]->setChecked(true);
    EXPECT_FALSE(d.panel().TDBCursaP_StartDrag(2, -1));
    EXPECT_TRUE(d.panel().TDBCursaP_StartDrag(2, 1));
    EXPECT_EQ(dragged, QStringList{"7"});
    EXPECT_EQ(t.TDBCursaP->currentRow(), 2);
    EXPECT_EQ(dc::field(d.session.PilotsCursa1, "Codi").value().toInt(), 7);

    // A race by teams lists its teams, and a header click keeps them.
    d.sql("INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (2, 'B', ' '), (1, 'A', ' ')");
    ASSERT_TRUE(dc::setRecordSource(d.session.PilotsCursa1, "Select * from equipscursa where Enmanga = false").ok());
    d.headClick(t.TDBCursaP, 1);
    EXPECT_TRUE(d.session.PilotsCursa1->RecordSource().contains("equipscursa"));
    EXPECT_EQ(t.TDBCursaP->model()->rowCount(), 2);
    EXPECT_EQ(t.TDBCursaP->model()->index(0, 1).data().toString(), "A");
    // Teams have no ranking: its header sorts them by code, and typing then
    // looks for a code.
    d.headClick(t.TDBCursaP, 3);
    EXPECT_EQ(d.session.PilotsCursa1->RecordSource(), "SELECT * FROM equipscursa where Enmanga = false ORDER BY codi");
    EXPECT_EQ(t.TDBCursaP->Tag, "Codi");
    EXPECT_EQ(t.TDBCursaP->model()->index(0, 1).data().toString(), "A");
    d.t.dialogs->clear();
    t.TDBCursaP->setFocus();
    QTest::keyClick(t.TDBCursaP, Qt::Key_2);
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    EXPECT_EQ(dc::field(d.session.PilotsCursa1, "Nom").value().toString(), "B");
}

TEST(RacePanelKeys, ValueBoxesAndTheCloseQuestion)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    t.txtRep->clear();
    d.type(t.txtRep, "a");
    EXPECT_EQ(t.txtRep->text(), "");
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());  // refused, yet the values are changed
    d.type(t.txtRep, "4");
    EXPECT_EQ(t.txtRep->text(), "4");
    t.txtAgrup->clear();
    d.type(t.txtAgrup, "x");
    EXPECT_EQ(t.txtAgrup->text(), "x");
    t.txtNumMangas->clear();
    d.type(t.txtNumMangas, "ab");
    EXPECT_EQ(t.txtNumMangas->text(), "ab");

    // The quick race's heats box: Backspace marks the tab, a refused letter does not.
    d.w->showTab(frmConfig::TRapida);
    QLineEdit* heats = d.w->tabRapida->txtMangasR;
    heats->setEnabled(true);
    heats->setText("12");
    d.type(heats, "x");
    EXPECT_FALSE(d.w->modificado(frmConfig::TRapida));
    EXPECT_EQ(heats->text(), "12");
    QTest::keyClick(heats, Qt::Key_Backspace);
    EXPECT_TRUE(d.w->modificado(frmConfig::TRapida));
    EXPECT_EQ(d.w->estado(frmConfig::TRapida), "332323");
    d.w->showTab(frmConfig::TCurses);

    // Unsaved values: message 12, No keeps the panel.
    d.t.dialogs->answer(mb::No);
    t.Command11->click();
    EXPECT_EQ(d.shown(), QStringList{d.w->mensaje(12)});
    EXPECT_TRUE(d.t.dialogs->shown()[0].secondIsDefault());  // No is the default button
    EXPECT_EQ(d.t.dialogs->shown()[0].icon(), mb::Information);
    EXPECT_EQ(d.t.dialogs->shown()[0].title, "");
    EXPECT_TRUE(t.PanCarrera->isVisible());
    EXPECT_EQ(d.t.app.Respuesta, mb::No);
    // Unsaved heats, answered Yes: the panel closes.
    t.cmdSaveCarrera->setEnabled(false);
    t.cmdSaveMangas->setEnabled(true);
    d.t.dialogs->answer(mb::Yes);
    t.Command11->click();
    EXPECT_EQ(d.t.app.Respuesta, mb::Yes);
    EXPECT_FALSE(t.PanCarrera->isVisible());
    EXPECT_EQ(d.state(), "233232");
    t.PanCarrera->show();
    t.cmdSaveCarrera->setEnabled(false);
    t.cmdSaveMangas->setEnabled(false);
    d.t.dialogs->clear();
    d.w->setTabEnabled(frmConfig::TRapida, false);
    t.Command11->click();
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_FALSE(t.PanCarrera->isVisible());
    EXPECT_TRUE(d.w->SSTab1->isTabEnabled(frmConfig::TRapida));
}

// In the lane-change list and the groupings box only a key that changes the
// text marks the values unsaved: moving about the box leaves the panel
// saved, so "X" closes it without a question.
TEST(RacePanelKeys, OnlyKeysThatChangeTheTextMarkTheValues)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool marks;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, false}, {Qt::Key_Left, Qt::NoModifier, false},
        {Qt::Key_Home, Qt::NoModifier, false},  {Qt::Key_End, Qt::NoModifier, false},
        {Qt::Key_Shift, Qt::ShiftModifier, false}, {Qt::Key_End, Qt::ShiftModifier, false},
        {Qt::Key_3, Qt::NoModifier, true},      {Qt::Key_Comma, Qt::NoModifier, true},
        {Qt::Key_Backspace, Qt::NoModifier, true}, {Qt::Key_Delete, Qt::NoModifier, true},
    };
    for (QLineEdit* box : {t.txtCambioCarril, t.txtAgrup}) {
        for (const auto& c : cases) {
            box->setText(box == t.txtAgrup ? "2" : "1,2,3,4,");
            box->setCursorPosition(c.key == Qt::Key_Delete ? 0 : 1);
            if (box == t.txtAgrup && (c.key == Qt::Key_3 || c.key == Qt::Key_Comma)) box->clear();  // one character at most
            t.cmdSaveCarrera->setEnabled(false);
            QTest::keyClick(box, c.key, c.modifiers);
            EXPECT_EQ(t.cmdSaveCarrera->isEnabled(), c.marks)
                << box->objectName().toStdString() << " key " << QKeySequence(c.key).toString().toStdString();
        }
    }
    // Moving about the list leaves nothing to save: "X" asks nothing.
    t.cmdSaveCarrera->setEnabled(false);
    t.cmdSaveMangas->setEnabled(false);
    for (Qt::Key k : {Qt::Key_Home, Qt::Key_Right, Qt::Key_End, Qt::Key_Left})
        QTest::keyClick(t.txtCambioCarril, k);
    d.t.dialogs->clear();
    t.Command11->click();
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join(" / ").toStdString();
    EXPECT_FALSE(t.PanCarrera->isVisible());
}

TEST(RacePanelList, EnglishMessagesComeFromTheTable)
{
    RaceDesk d("0", 4, true, Arvendo::English);
    d.tab().txtCambioCarril->setText("1,2,3");
    d.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(d.panel().ValidaCambioCarril());
    EXPECT_EQ(d.shown(), QStringList{"There are less lanes in the lane change. Modify the values."});
    d.t.dialogs->clear();
    d.tab().txtCambioCarril->setText("1,2,3,9");
    d.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(d.panel().ValidaCambioCarril());
    EXPECT_EQ(d.shown(), QStringList{"The lane n. '9' is wrong."});
}

TEST(RacePanelBanner, TheHiddenBoxHidesTheMainWindowsBanner)
{
    test::TestApp t;
    ASSERT_TRUE(WorkFolder::setup(t.app.DirInicial).ok());
    QFile::link(t.path("no-such-device"), t.path("COM1"));
    RaceSession session;
    frmConfig* ws = nullptr;
    frmPrincipal principal(t.app, [&](frmPrincipal& p) -> QWidget* {
        ws = new frmConfig(t.app, session, &p);
        t.dialogs->answer(mb::OK);  // the load reports the missing device of port 1
        ws->Form_Load();
        return ws;
    });
    QSignalSpy shown(&principal, &frmPrincipal::workspaceShown);
    principal.Form_Load(1);
    test::runFor(t, 1);  // the splash's time
    ASSERT_TRUE(shown.wait(60000));
    ASSERT_TRUE(ws);
    QWidget* banner = principal.findChild<QWidget*>("Picture1");
    ASSERT_TRUE(banner);
    ASSERT_TRUE(banner->isVisible());
    ws->tabGeneral->Check1->setChecked(true);
    EXPECT_FALSE(banner->isVisible());
    ws->tabGeneral->Check1->setChecked(false);
    EXPECT_TRUE(banner->isVisible());
}

TEST(RacePanelPilots, PracticeHidesTheRankingAndAddingByHandNeedsItsWindow)
{
    RaceDesk d("6");
    TabRaces& t = d.tab();
    ASSERT_TRUE(t.cmdCursaPilots->isEnabled());
    t.cmdCursaPilots->click();
    EXPECT_TRUE(t.TDBGrid1->isColumnHidden(3));

    // Without the add-pilot window the button says so instead of doing nothing.
    d.t.dialogs->answer(mb::OK);
    t.Command27->click();
    EXPECT_EQ(d.shown().size(), 1);
    int shownWindows = 0;
    d.panel().showAddPilot = [&] {
        ++shownWindows;
        d.sql("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (9, 'Nuevo', 'Piloto')");
    };
    t.Command28->click();
    EXPECT_EQ(shownWindows, 1);
    EXPECT_EQ(t.TDBCursaP->model()->rowCount(), 1);  // the unplaced list shows him at once
}

TEST(RacePanelKind, EachStoredKindAndChoiceSetsTheButtonsAndTheChoicePanel)
{
    RaceDesk d;
    d.run({"INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('K7', 'Jarama', '7', 4, -1)",
           "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('K2e', 'Jarama', '2', 4, 0)",
           "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('K2p', 'Jarama', '2', 4, -1)",
           "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('K6p', 'Jarama', '6', 5, -1)",
           "INSERT INTO Curses (NomCursa, Pista, TipusCursa, Carrils, Pilot) VALUES ('K6e', 'Jarama', '6', 3, NULL)"});
    TabRaces& t = d.tab();
    ASSERT_TRUE(dc::refresh(d.w->Curses).ok());
    d.w->syncGrids(d.w->Curses);
    const struct {
        const char* race;
        int kind;
        int entre;  // optEntre selected
        bool pilots, teams, choice;
        const char* lanes;
    } cases[] = {
        {"Carrera", 0, 0, true, false, false, "4"},
        {"K7", 7, 0, true, false, false, "4"},
        {"K2e", 2, 1, false, true, false, "4"},
        {"K2p", 2, 0, true, false, false, "4"},  // the kind picks teams, the stored choice pilots
        {"K6p", 6, 0, true, false, true, "5"},
        {"K6e", 6, 1, false, true, true, "3"},   // a missing choice reads as by teams
    };
    for (const auto& c : cases) {
        // Each race starts from the editing state, so the fill shows its own.
        d.w->markModified(frmConfig::TCurses);
        for (int r = 0; r < t.TDBCursa->model()->rowCount(); ++r)
            if (t.TDBCursa->model()->index(r, 0).data().toString() == c.race)
                t.TDBCursa->setCurrentIndex(t.TDBCursa->model()->index(r, 0));
        Q_EMIT t.TDBCursa->GotFocus();  // the first race is current already: the focus fills it
        EXPECT_EQ(t.txtCursa[0]->text(), c.race);
        EXPECT_EQ(t.optCursaGroup->checkedId(), c.kind) << c.race;
        EXPECT_EQ(t.optEntreGroup->checkedId(), c.entre) << c.race;
        EXPECT_EQ(t.cmdCursaPilots->isEnabled(), c.pilots) << c.race;
        EXPECT_EQ(t.cmdCursaEquips->isEnabled(), c.teams) << c.race;
        EXPECT_EQ(t.SSPanel1->isEnabledTo(t.Frame1), c.choice) << c.race;
        EXPECT_EQ(t.txtCursa[1]->text(), c.lanes) << c.race;  // the race's lanes, not the track's 8
        for (QWidget* w : {static_cast<QWidget*>(t.txtCursa[0]), static_cast<QWidget*>(t.DBCursa),
                           static_cast<QWidget*>(t.Frame1)})
            EXPECT_FALSE(w->isEnabled()) << c.race;
        EXPECT_TRUE(t.PanBotoCursa->isEnabled());
        EXPECT_EQ(d.state(), "233232") << c.race;
        EXPECT_FALSE(d.w->modificado(frmConfig::TCurses));
    }
    EXPECT_TRUE(d.shown().isEmpty()) << d.shown().join("|").toStdString();
}

TEST(RacePanelKind, AnEmptyRaceListEmptiesTheHeaderAndLeavesTheRest)
{
    Workspace ws(Arvendo::Castellano, {"INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Jarama', 8)"});
    ws.w->showTab(frmConfig::TCurses);
    TabRaces& t = *ws.w->tabCurses;
    t.txtCursa[0]->setText("Vieja");
    t.txtCursa[1]->setText("4");
    t.txtCursa[2]->setText("Liga");
    t.optCursa[2]->setChecked(true);
    t.txtCursa[0]->setEnabled(true);
    ws.w->markModified(frmConfig::TCurses);
    const QString state = ws.state();
    t.showRace();
    for (QLineEdit* e : t.txtCursa) EXPECT_EQ(e->text(), "");
    EXPECT_EQ(t.DBCursa->text(), "");
    EXPECT_EQ(t.optCursaGroup->checkedId(), -1);
    EXPECT_EQ(t.optEntreGroup->checkedId(), -1);
    EXPECT_EQ(ws.state(), state);
    EXPECT_TRUE(t.txtCursa[0]->isEnabled());
    EXPECT_TRUE(ws.w->modificado(frmConfig::TCurses));
}

TEST(RacePanelOptions, PassesFollowTheRepeatBox)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    int& passes = d.session.definition.passes;
    passes = 1;
    t.txtRep->setText("4");
    t.ChkRepeticion->setChecked(true);
    EXPECT_EQ(passes, 4);
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());
    t.ChkRepeticion->setChecked(false);
    EXPECT_EQ(passes, 1);
    t.txtRep->setText("6");
    t.ChkRepeticion->setChecked(true);
    EXPECT_EQ(passes, 6);
    // Checked again while the passes are already above 1: they stay.
    t.ChkRepeticion->setChecked(false);
    passes = 5;
    t.ChkRepeticion->setChecked(true);
    EXPECT_EQ(passes, 5);

    // The timed heat wakes the save only while the race has no heats.
    t.cmdSaveCarrera->setEnabled(false);
    t.chkCrono->setChecked(true);
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());
    d.sql("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')");
    d.rebind();
    t.cmdSaveCarrera->setEnabled(false);
    t.chkCrono->setChecked(false);
    EXPECT_FALSE(t.cmdSaveCarrera->isEnabled());
    t.chkAgrup->setChecked(true);
    EXPECT_TRUE(t.cmdSaveCarrera->isEnabled());
}

TEST(RacePanelPilots, TypingSearchesTheSortedColumnAndAnEmptyMasterCopiesNothing)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    d.sql("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (1, 'Ana', 'Sol'), (2, 'Bea', 'Mar'), (3, 'Carl', 'Luz')");
    t.cmdCursaPilots->click();
    d.headClick(t.TDBGrid1, 1);
    t.TDBGrid1->setCurrentIndex(t.TDBGrid1->model()->index(0, 1));
    t.TDBGrid1->setFocus();
    QTest::keyClick(t.TDBGrid1, Qt::Key_C);
    EXPECT_EQ(dc::field(d.session.PilotsCursa, "Nom").value().toString(), "Carl");
    EXPECT_EQ(t.TDBGrid1->currentRow(), 2);
    EXPECT_EQ(d.column("SELECT Nom FROM PilotsCursa WHERE Codi = 3"), QStringList{"Carl"});  // no cell took the key

    // The master pilots' grid: its header sorts, a column beyond the third does nothing.
    d.headClick(t.TDBCursaPilots, 2);
    EXPECT_EQ(t.TDBCursaPilots->Tag, "Cognoms");
    EXPECT_EQ(d.w->Pilots->RecordSource(), "Select * from pilots order by Cognoms");
    EXPECT_EQ(t.TDBCursaPilots->model()->index(0, 2).data().toString(), "Mar");
    Q_EMIT t.TDBCursaPilots->HeadClick(3);  // the grid has no such header to click
    EXPECT_EQ(t.TDBCursaPilots->Tag, "Cognoms");

    // "Copiar todos" with no master pilots asks nothing and keeps the race's.
    d.run({"DELETE FROM Pilots"});
    ASSERT_TRUE(dc::refresh(d.w->Pilots).ok());
    d.t.dialogs->clear();
    t.Command9->click();
    EXPECT_TRUE(d.shown().isEmpty());
    EXPECT_EQ(d.column("SELECT COUNT(*) FROM PilotsCursa"), QStringList{"3"});
}

TEST(RacePanelKeys, TheRaceNameTakesPlainLettersDigitsBlanksCommasAndHyphens)
{
    RaceDesk d;
    TabRaces& t = d.tab();
    t.nuevo();
    ASSERT_TRUE(t.txtCursa[0]->isEnabled());
    t.txtCursa[0]->setFocus();
    // Keys sent one by one: the test library types only plain ASCII.
    for (const QChar ch : QString::fromUtf8("Copa ñá._Zeta-2, B")) {
        QKeyEvent press(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(t.txtCursa[0], &press);
    }
    EXPECT_EQ(t.txtCursa[0]->text(), "Copa Zeta-2, B");

    // The track's lanes, also for a name with an apostrophe; Delete empties both.
    d.run({"INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (2, 'L''Arena', 5)"});
    ASSERT_TRUE(dc::refresh(d.w->Pistes).ok());
    t.DBCursa->ReFill();
    t.DBCursa->setText("L'Arena");
    EXPECT_EQ(t.txtCursa[1]->text(), "5");
    t.DBCursa->setText("Jarama");
    EXPECT_EQ(t.txtCursa[1]->text(), "8");
    d.w->markBrowsing(frmConfig::TCurses);
    t.DBCursa->setFocus();
    QTest::keyClick(t.DBCursa->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(t.DBCursa->text(), "");
    EXPECT_EQ(t.txtCursa[1]->text(), "");
    EXPECT_TRUE(d.w->modificado(frmConfig::TCurses));
    EXPECT_EQ(d.state(), "332323");
    EXPECT_TRUE(d.shown().isEmpty());
}

}  // namespace race_panel_test
