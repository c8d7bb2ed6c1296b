/*
 * Builds the races page, a grid of races with the chosen race's header below it and four overlay
 * panels for race, practice, pilots and teams, and carries out show, new, duplicate, delete and
 * cancel. showRace copies the current record of f.Curses into the header, and the flag showing_
 * keeps DBCursa_Change from touching the lanes meanwhile. The pilots and teams panels open only
 * after bindParticipants has accepted the race and turned to its own file. A run reads the page
 * through launchPanel and holds the plan fixed through enableRaceControls.
 */
#include "TabRaces.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "HeatPlanPanel.h"
#include "MaskedBox.h"
#include "PracticePanel.h"
#include "RacePanel.h"
#include "RaceFiles.h"
#include "SaveData.h"
#include "TabChampionships.h"
#include "TDBGrid.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vk {

// Uses the same filter as the race-name box, so a key accepted here is one that the box takes too.
bool raceNameAccepts(int16_t keyAscii) { return acceptsKey(Typing::RaceName, keyAscii); }

namespace {

// The order of the names is the order of the columns on the screen. They are read as Latin-1, so
// plain ASCII field names pass unchanged.
QList<GridColumn> fieldColumns(std::initializer_list<const char*> fields)
{
    QList<GridColumn> cols;
    for (const char* f : fields) cols << GridColumn{QString::fromLatin1(f)};
    return cols;
}

// Columns without a field name, for grids over a heat table: indexColumns(3) gives columns showing
// table columns 0, 1 and 2.
QList<GridColumn> indexColumns(int n)
{
    QList<GridColumn> cols;
    for (int i = 0; i < n; ++i) cols << GridColumn{QString(), i};
    return cols;
}

// Head row of an overlay panel: its title and its close button "X".
QHBoxLayout* panelHead(QWidget* panel, const QString& titleName, const QString& closeName, QPushButton*& close)
{
    auto* head = new QHBoxLayout;
    head->addWidget(makeTitle(panel, titleName), 1);
    // Handed back through the reference, so the caller's own member points at the button and can
    // be connected later.
    close = makeButton(panel, closeName);
    close->setFixedSize(32, 26);
    head->addWidget(close);
    return head;
}

// A grid under its caption label.
QVBoxLayout* titledGrid(QWidget* parent, QLabel* label, TDBGrid* grid)
{
    auto* v = new QVBoxLayout;
    v->setSpacing(3);
    // The label may be null; the grid then fills the layout alone.
    if (label) {
        label->setBuddy(grid);
        v->addWidget(label);
    }
    v->addWidget(grid, 1);
    return v;
}

// Puts the buttons named in order from top to bottom between two stretches, which keep them in the
// middle of the height. The first two get an up arrow and the next two a down arrow, so {5, 7, 6,
// 4} gives up to 5 and 7 and down to 6 and 4. The list may hold at most four indices, because
// icons has four entries and k is not checked.
QVBoxLayout* scrollColumn(QWidget* parent, std::array<QPushButton*, 8>& buttons, std::initializer_list<int> order)
{
    auto* v = new QVBoxLayout;
    v->addStretch(1);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_ArrowUp, QStyle::SP_ArrowUp, QStyle::SP_ArrowDown,
                                            QStyle::SP_ArrowDown};
    int k = 0;
    for (int i : order) {
        buttons[i] = makeButton(parent, QStringLiteral("SSCommand2(%1)").arg(i));
        buttons[i]->setIcon(parent->style()->standardIcon(icons[k++]));
        buttons[i]->setFixedSize(24, 24);
        // A click leaves the keyboard focus where it was, for example in the grid being scrolled.
        buttons[i]->setFocusPolicy(Qt::NoFocus);
        v->addWidget(buttons[i]);
    }
    v->addStretch(1);
    return v;
}

}  // namespace

TabRaces::TabRaces(frmConfig& owner) : WorkspaceTab(owner, frmConfig::TCurses)
{
    // The build functions create the controls that the connections and the three panel objects
    // below rely on, so they come first. Within them, buildHeader sets up the page's layout, while
    // the overlays are parented to the page without entering that layout.
    buildHeader();
    buildRacePanel(this);
    buildPracticePanel(this);
    buildPilotsPanel(this);
    buildTeamsPanel(this);

    // The lambda holds a reference to the owner, so CmDlg1 must not be called after the owner is
    // gone. The widget argument is ignored, because the dialog comes from the application's own
    // dialog service.
    CmDlg1 = [&owner](QWidget*, const QString& title, const QString& filter) {
        return owner.app().dialogs().openFileName(FileRequest{title, QString(), filter});
    };
    connect(cmdDuplicar, &QPushButton::clicked, this, &TabRaces::cmdDuplicar_Click);
    connect(cmdCursaPilots, &QPushButton::clicked, this, &TabRaces::cmdCursaPilots_Click);
    connect(cmdCursaTot, &QPushButton::clicked, this, &TabRaces::cmdCursaTot_Click);
    connect(cmdCursaEquips, &QPushButton::clicked, this, &TabRaces::cmdCursaEquips_Click);
    connect(Command21, &QPushButton::clicked, this, &TabRaces::Command21_Click);
    connect(Command22, &QPushButton::clicked, this, &TabRaces::Command22_Click);
    connect(Command24, &QPushButton::clicked, this, &TabRaces::Command24_Click);
    // These three are given the tab itself and so are made only when all its controls exist.
    racePanel = new RacePanel(owner, *this);
    heatPlan = new HeatPlanPanel(owner, *this);
    practice = new PracticePanel(owner, *this);
}

void TabRaces::buildHeader()
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(8);
    TDBCursa = new TDBGrid(QStringLiteral("TDBCursa"), this);
    TDBCursa->setColumns(fieldColumns({"NomCursa", "Data", "Pista", "TipusCursa"}));
    lay->addWidget(TDBCursa, 1);

    auto* area = new QFrame(this);
    area->setObjectName(QStringLiteral("TDBCursaFields"));
    stylePanel(area);
    editArea = area;
    lay->addWidget(area, 0);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);

    auto* g = new QGridLayout;
    txtCursa[0] = makeEdit(area, QStringLiteral("txtCursa(0)"), 255, Typing::RaceName);
    addField(g, 0, 0, QStringLiteral("Label1(68)"), txtCursa[0], 3);
    DBCursa = new DBCombo(QStringLiteral("DBCursa"), area);
    addField(g, 1, 0, QStringLiteral("Label1(67)"), DBCursa, 3);
    txtCursa[1] = makeEdit(area, QStringLiteral("txtCursa(1)"), 2, Typing::Digits);
    txtCursa[1]->setReadOnly(true);
    txtCursa[1]->setEnabled(false);  // the race's or the track's lanes, never typed
    txtCursa[1]->setMaximumWidth(60);
    addField(g, 2, 0, QStringLiteral("Label1(70)"), txtCursa[1]);
    mskCursa = makeEdit(area, QStringLiteral("mskCursa"));
    mskCursa->setInputMask(QStringLiteral("99/99/9999"));
    makeMaskedBox(mskCursa);
    auto* dateLabel = addField(g, 2, 2, QStringLiteral("Label1(69)"), mskCursa);
    // The date box and its label exist but stay out of sight; the box is still switched on and off
    // together with the other header boxes.
    mskCursa->hide();
    dateLabel->hide();
    txtCursa[2] = makeEdit(area, QStringLiteral("txtCursa(2)"));
    txtCursa[2]->setReadOnly(true);
    txtCursa[2]->setEnabled(false);
    addField(g, 3, 0, QStringLiteral("Label1(71)"), txtCursa[2], 3);
    g->setColumnStretch(3, 1);
    row->addLayout(g, 3);

    Frame1 = new QGroupBox(area);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* kinds = new QVBoxLayout(Frame1);
    kinds->setSpacing(2);
    // The button id is the index of the race kind: showRace checks the option at kind.index(), and
    // raceKind turns the checked position back with fromIndex. The options must therefore keep
    // their numbers.
    optCursaGroup = new QButtonGroup(this);
    for (int i = 0; i < 9; ++i) {
        optCursa[i] = makeOption(Frame1, QStringLiteral("optCursa(%1)").arg(i));
        optCursaGroup->addButton(optCursa[i], i);
        kinds->addWidget(optCursa[i]);
    }
    optCursa[7]->setText(QStringLiteral("Korvat - Loventis por pilotos"));
    optCursa[8]->setText(QStringLiteral("Korvat - Tremo Loventis por equipos"));
    // Hidden and not left out, so the positions still match the race kinds and showRace can check
    // one of these for a stored race of that kind.
    for (int i : {1, 3, 4, 5, 8}) optCursa[i]->hide();
    SSPanel1 = new QFrame(Frame1);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    auto* entre = new QHBoxLayout(SSPanel1);
    entre->setContentsMargins(6, 3, 6, 3);
    // A group of its own, so this choice and the race kind are made independently. Option 0 stands
    // for a true Pilot field and option 1 for anything else, as showRace sets them.
    optEntreGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optEntre[i] = makeOption(SSPanel1, QStringLiteral("optEntre(%1)").arg(i));
        optEntreGroup->addButton(optEntre[i], i);
        entre->addWidget(optEntre[i]);
    }
    kinds->addWidget(SSPanel1);
    row->addWidget(Frame1, 2);

    PanBotoCursa = new QFrame(area);
    PanBotoCursa->setObjectName(QStringLiteral("PanBotoCursa"));
    auto* buttons = new QVBoxLayout(PanBotoCursa);
    buttons->setContentsMargins(0, 0, 0, 0);
    cmdCursaPilots = makeButton(PanBotoCursa, QStringLiteral("cmdCursaPilots"));
    cmdCursaEquips = makeButton(PanBotoCursa, QStringLiteral("cmdCursaEquips"));
    cmdCursaTot = makeButton(PanBotoCursa, QStringLiteral("cmdCursaTot"));
    cmdDuplicar = makeButton(PanBotoCursa, QStringLiteral("cmdDuplicar"));
    cmdCursaPilots->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    cmdCursaEquips->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    cmdCursaTot->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    cmdDuplicar->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    for (QPushButton* b : {cmdCursaPilots, cmdCursaEquips, cmdCursaTot, cmdDuplicar}) {
        b->setMinimumHeight(30);
        buttons->addWidget(b);
    }
    lblDuplicar = makeLabel(PanBotoCursa, QStringLiteral("lblDuplicar"));
    txtDuplicar = makeEdit(PanBotoCursa, QStringLiteral("txtDuplicar"));
    // Filled by cmdDuplicar_Click with the name of the race being duplicated, and shown only from
    // then until clearDuplicate.
    txtDuplicar->setReadOnly(true);
    lblDuplicar->setBuddy(txtDuplicar);
    lblDuplicar->hide();
    txtDuplicar->hide();
    buttons->addWidget(lblDuplicar);
    buttons->addWidget(txtDuplicar);
    buttons->addStretch(1);
    row->addWidget(PanBotoCursa, 1);

    // Created after the other children of the area, so it lies above them when shown.
    PCurses = new CoverPanel(QStringLiteral("PCurses"), area);

    // The header boxes take a new race only.
    for (QWidget* w : {static_cast<QWidget*>(txtCursa[0]), static_cast<QWidget*>(mskCursa),
                       static_cast<QWidget*>(DBCursa), static_cast<QWidget*>(Frame1)})
        w->setEnabled(false);
    // SSPanel1 sits inside Frame1, and Qt keeps a child disabled while its parent is. This call
    // only makes sure that the panel comes on together with Frame1.
    SSPanel1->setEnabled(true);

    watchBox(txtCursa[0], Typing::RaceName);
    DBCursa->listSource = [this] { return dc::fieldValues(f.Pistes, QStringLiteral("NomPista")); };
    connect(DBCursa, &DBCombo::Change, this, &TabRaces::DBCursa_Change);
    connect(TDBCursa, &TDBGrid::GotFocus, this, &TabRaces::showRace);
    // gridMoved comes first because showRace takes its data from the current record of f.Curses
    // and not from the grid's row.
    connect(TDBCursa, &TDBGrid::RowColChange, this, [this] {
        f.gridMoved(TDBCursa);
        showRace();
    });
}

// Lays the panel out in three columns: the race's values and heat states, the pilots still to
// place, and the heat plan with the start button. The width is shared 2 to 3 to 4.
void TabRaces::buildRacePanel(QWidget* page)
{
    PanCarrera = new OverlayPanel(QStringLiteral("PanCarrera"), page);
    auto* v = new QVBoxLayout(PanCarrera);
    v->addLayout(panelHead(PanCarrera, QStringLiteral("Label2(3)"), QStringLiteral("Command11"), Command11));
    auto* row = new QHBoxLayout;
    v->addLayout(row, 1);

    // Race values.
    auto* values = new QVBoxLayout;
    auto* g = new QGridLayout;
    // The list above its box, which takes the column's whole width.
    txtCambioCarril = makeEdit(PanCarrera, QStringLiteral("txtCambioCarril"));
    // addField makes the label and puts it beside the box. Both are then taken out of the grid and
    // added again, the label in row 0 and the box in row 1, each across all three columns.
    // Removing a widget from a layout does not delete it.
    QLabel* listLabel = addField(g, 0, 0, QStringLiteral("Label7"), txtCambioCarril, 2);
    g->removeWidget(listLabel);
    g->removeWidget(txtCambioCarril);
    listLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g->addWidget(listLabel, 0, 0, 1, 3);
    g->addWidget(txtCambioCarril, 1, 0, 1, 3);
    auto* hint = makeLabel(PanCarrera, QStringLiteral("Label9"));
    hint->setStyleSheet(QStringLiteral("color: #555;"));
    hint->setWordWrap(true);
    g->addWidget(hint, 2, 0, 1, 3);
    chkCrono = makeCheck(PanCarrera, QStringLiteral("chkCrono"));
    g->addWidget(chkCrono, 3, 0, 1, 2);
    txtCarrilCrono = makeEdit(PanCarrera, QStringLiteral("txtCarrilCrono"), 2, Typing::Digits);
    txtCarrilCrono->setMaximumWidth(50);
    addField(g, 4, 0, QStringLiteral("Label8"), txtCarrilCrono);
    ChkRepeticion = makeCheck(PanCarrera, QStringLiteral("ChkRepeticion"));
    txtRep = makeEdit(PanCarrera, QStringLiteral("txtRep"), 2, Typing::Digits);
    txtRep->setMaximumWidth(50);
    g->addWidget(ChkRepeticion, 5, 0);
    g->addWidget(txtRep, 5, 1);
    chkAgrup = makeCheck(PanCarrera, QStringLiteral("chkAgrup"));
    txtAgrup = makeEdit(PanCarrera, QStringLiteral("txtAgrup"), 2, Typing::Digits);
    txtAgrup->setMaximumWidth(50);
    g->addWidget(chkAgrup, 6, 0);
    g->addWidget(txtAgrup, 6, 1);
    Command26 = makeButton(PanCarrera, QStringLiteral("Command26"));
    cmbAgrup = new QComboBox(PanCarrera);
    cmbAgrup->setObjectName(QStringLiteral("cmbAgrup"));
    g->addWidget(Command26, 7, 0);
    g->addWidget(cmbAgrup, 7, 1, 1, 2);
    cmdSaveCarrera = makeButton(PanCarrera, QStringLiteral("cmdSaveCarrera"));
    cmdSaveCarrera->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    g->addWidget(cmdSaveCarrera, 8, 0, 1, 3);
    g->setColumnStretch(2, 1);
    values->addLayout(g);

    frmMangas = new QGroupBox(PanCarrera);
    frmMangas->setObjectName(QStringLiteral("frmMangas"));
    auto* fm = new QVBoxLayout(frmMangas);
    for (int i = 0; i < 2; ++i) {
        optMangaC[i] = makeOption(frmMangas, QStringLiteral("optMangaC(%1)").arg(i));
        fm->addWidget(optMangaC[i]);
    }
    cmdTodosPilotos = makeButton(frmMangas, QStringLiteral("cmdTodosPilotos"));
    fm->addWidget(cmdTodosPilotos);
    values->addWidget(frmMangas);
    auto* heats = new QGridLayout;
    txtNumMangas = makeEdit(PanCarrera, QStringLiteral("txtNumMangas"), 3, Typing::Digits);
    txtNumMangas->setMaximumWidth(50);
    addField(heats, 0, 0, QStringLiteral("Label6(1)"), txtNumMangas);
    // Never seen by the operator: it holds the chosen heat as text. chooseHeat writes it,
    // clearChosenHeat empties it and launchPanel passes it on.
    txtMangaAct = makeEdit(PanCarrera, QStringLiteral("txtMangaAct"));
    txtMangaAct->setReadOnly(true);
    txtMangaAct->hide();
    heats->setColumnStretch(2, 1);
    values->addLayout(heats);
    TDBGrid4 = new TDBGrid(QStringLiteral("TDBGrid4"), PanCarrera);
    TDBGrid4->setColumns(fieldColumns({"Manga", "Estado"}));
    values->addLayout(titledGrid(PanCarrera, makeLabel(PanCarrera, QStringLiteral("Label6(0)")), TDBGrid4), 1);
    row->addLayout(values, 2);

    // Pilots still to place.
    auto* middle = new QVBoxLayout;
    TDBCursaP = new TDBGrid(QStringLiteral("TDBCursaP"), PanCarrera);
    TDBCursaP->setColumns(fieldColumns({"Codi", "Nom", "Cognoms", "Ranking"}));
    middle->addWidget(TDBCursaP, 1);
    Command28 = makeButton(PanCarrera, QStringLiteral("Command28"));
    middle->addWidget(Command28);
    row->addLayout(middle, 3);

    // Heat plan and the start.
    auto* right = new QVBoxLayout;
    auto* planRow = new QHBoxLayout;
    TDBCursaM = new TDBGrid(QStringLiteral("TDBCursaM"), PanCarrera);
    TDBCursaM->setColumns(indexColumns(mangas::race::Columns));
    planRow->addWidget(TDBCursaM, 1);
    // Shares the array SSCommand2 with the practice panel. This one fills places 4 to 7 and the
    // practice panel 0 to 3, so neither overwrites the other's buttons.
    planRow->addLayout(scrollColumn(PanCarrera, SSCommand2, {5, 7, 6, 4}));
    right->addLayout(planRow, 1);
    auto* planButtons = new QGridLayout;
    Command15 = makeButton(PanCarrera, QStringLiteral("Command15"));
    Command20 = makeButton(PanCarrera, QStringLiteral("Command20"));
    cmdSaveMangas = makeButton(PanCarrera, QStringLiteral("cmdSaveMangas"));
    cmdSaveMangas->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdPrintMangasC[8] = makeButton(PanCarrera, QStringLiteral("cmdPrintMangasC(8)"));
    cmdPrintMangasC[8]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdPrintMangasC[8]->setToolTip(QStringLiteral("Imprimir"));
    Command10 = makeButton(PanCarrera, QStringLiteral("Command10"));
    btnGOC = makeButton(PanCarrera, QStringLiteral("btnGOC"));
    btnGOC->setMinimumHeight(40);
    // The rule names the button's object name, so it matches this button alone; btnGO in the
    // practice panel carries its own copy.
    btnGOC->setStyleSheet(QStringLiteral("QPushButton#btnGOC { font-weight: bold; font-size: 15pt; color: #1a7f1a; }"));
    planButtons->addWidget(Command15, 0, 0);
    planButtons->addWidget(Command20, 0, 1);
    planButtons->addWidget(cmdSaveMangas, 1, 0);
    planButtons->addWidget(cmdPrintMangasC[8], 1, 1);
    planButtons->addWidget(Command10, 2, 0);
    planButtons->addWidget(btnGOC, 2, 1);
    right->addLayout(planButtons);
    row->addLayout(right, 4);

    txtCambioCarrilOculto = makeEdit(PanCarrera, QStringLiteral("txtCambioCarrilOculto"));
    txtCambioCarrilOculto->hide();

}

// Lays out the practice panel: the pilots under their caption, the practice plan with its scroll
// buttons, and a bottom row with the choice of mode and the buttons. Both grids get the same
// stretch of 4, so they share the width equally.
void TabRaces::buildPracticePanel(QWidget* page)
{
    PanEntre = new OverlayPanel(QStringLiteral("PanEntre"), page);
    auto* v = new QVBoxLayout(PanEntre);
    v->addLayout(panelHead(PanEntre, QStringLiteral("Label2(0)"), QStringLiteral("Command4"), Command4));
    auto* row = new QHBoxLayout;
    v->addLayout(row, 1);
    lblTitoEntre = makeLabel(PanEntre, QStringLiteral("lblTitoEntre"));
    TDBEntreP = new TDBGrid(QStringLiteral("TDBEntreP"), PanEntre);
    TDBEntreP->setColumns(fieldColumns({"Codi", "Nom", "Cognoms", "VecesEntre", "NomEquip"}));
    row->addLayout(titledGrid(PanEntre, lblTitoEntre, TDBEntreP), 4);
    TDBCursaA = new TDBGrid(QStringLiteral("TDBCursaA"), PanEntre);
    TDBCursaA->setColumns(indexColumns(mangas::practice::Columns));
    row->addWidget(TDBCursaA, 4);
    // Buttons 2 and 0 get the up arrows, 1 and 3 the down arrows.
    row->addLayout(scrollColumn(PanEntre, SSCommand2, {2, 0, 1, 3}));

    auto* bottom = new QHBoxLayout;
    Frame2 = new QGroupBox(PanEntre);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* fm = new QHBoxLayout(Frame2);
    for (int i = 0; i < 2; ++i) {
        optManga[i] = makeOption(Frame2, QStringLiteral("optManga(%1)").arg(i));
        fm->addWidget(optManga[i]);
    }
    bottom->addWidget(Frame2);
    Command8 = makeButton(PanEntre, QStringLiteral("Command8"));
    Command7 = makeButton(PanEntre, QStringLiteral("Command7"));
    SSCommand1 = makeButton(PanEntre, QStringLiteral("SSCommand1"));
    btnGO = makeButton(PanEntre, QStringLiteral("btnGO"));
    btnGO->setMinimumHeight(40);
    btnGO->setStyleSheet(QStringLiteral("QPushButton#btnGO { font-weight: bold; font-size: 15pt; color: #1a7f1a; }"));
    bottom->addWidget(Command8);
    bottom->addWidget(Command7);
    bottom->addStretch(1);
    bottom->addWidget(SSCommand1);
    bottom->addWidget(btnGO);
    v->addLayout(bottom);

}

void TabRaces::buildPilotsPanel(QWidget* page)
{
    PanPilots = new OverlayPanel(QStringLiteral("PanPilots"), page);
    auto* v = new QVBoxLayout(PanPilots);
    v->addLayout(panelHead(PanPilots, QStringLiteral("Label2(1)"), QStringLiteral("Command5"), Command5));
    auto* row = new QHBoxLayout;
    v->addLayout(row, 1);
    TDBCursaPilots = new TDBGrid(QStringLiteral("TDBCursaPilots"), PanPilots);
    TDBCursaPilots->setColumns(fieldColumns({"Codi", "Nom", "Cognoms"}));
    row->addLayout(titledGrid(PanPilots, makeLabel(PanPilots, QStringLiteral("Label3")), TDBCursaPilots), 1);
    TDBGrid1 = new TDBGrid(QStringLiteral("TDBGrid1"), PanPilots);
    TDBGrid1->setColumns(fieldColumns({"Codi", "Nom", "Cognoms", "Ranking"}));
    row->addLayout(titledGrid(PanPilots, makeLabel(PanPilots, QStringLiteral("Label5")), TDBGrid1), 1);
    auto* buttons = new QHBoxLayout;
    Command9 = makeButton(PanPilots, QStringLiteral("Command9"));
    Command27 = makeButton(PanPilots, QStringLiteral("Command27"));
    Command21 = makeButton(PanPilots, QStringLiteral("Command21"));
    Command22 = makeButton(PanPilots, QStringLiteral("Command22"), QStringLiteral("Importar CSV"));
    Command22->hide();
    btnPilotsPrint = makeButton(PanPilots, QStringLiteral("btnPilotsPrint"));
    btnPilotsPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QPushButton* b : {Command9, Command27, Command21, Command22}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnPilotsPrint);
    v->addLayout(buttons);

    // Opening the panel put the races tab into the state Off in bindParticipants, so closing it
    // has to mark the tab as browsing again.
    connect(Command5, &QPushButton::clicked, this, [this] {
        PanPilots->hide();
        f.markBrowsing(index);
    });
}

void TabRaces::buildTeamsPanel(QWidget* page)
{
    PanEquips = new OverlayPanel(QStringLiteral("PanEquips"), page);
    auto* v = new QVBoxLayout(PanEquips);
    v->addLayout(panelHead(PanEquips, QStringLiteral("Label2(2)"), QStringLiteral("Command6"), Command6));
    auto* row = new QHBoxLayout;
    v->addLayout(row, 1);
    TDBGrid2 = new TDBGrid(QStringLiteral("TDBGrid2"), PanEquips);
    TDBGrid2->setColumns(fieldColumns({"Codi", "NomEquip"}));
    QLabel* available = makeLabel(PanEquips, QStringLiteral("Label4(0)"));
    row->addLayout(titledGrid(PanEquips, available, TDBGrid2), 1);
    TDBGrid3 = new TDBGrid(QStringLiteral("TDBGrid3"), PanEquips);
    TDBGrid3->setColumns(fieldColumns({"Codi", "Nom"}));
    row->addLayout(titledGrid(PanEquips, makeLabel(PanEquips, QStringLiteral("Label4(1)")), TDBGrid3), 1);
    TDBGrid7 = new TDBGrid(QStringLiteral("TDBGrid7"), PanEquips);
    TDBGrid7->setColumns(fieldColumns({"Codi", "Nom", "Cognoms", "NomEquip"}));
    TDBGrid7->hide();
    // No caption of its own: its top lines up with the captioned grids.
    auto* byTeam = new QVBoxLayout;
    // The top margin stands in for the missing caption: the height of a caption label plus the
    // spacing of 3 that titledGrid puts under it. With a label 17 pixels high the grid starts 20
    // pixels down. If that spacing changes, the 3 here must change with it.
    byTeam->setContentsMargins(0, available->sizeHint().height() + 3, 0, 0);
    byTeam->addWidget(TDBGrid7, 1);
    row->addLayout(byTeam, 1);
    auto* buttons = new QHBoxLayout;
    Command12 = makeButton(PanEquips, QStringLiteral("Command12"));
    Command24 = makeButton(PanEquips, QStringLiteral("Command24"));
    Command23 = makeButton(PanEquips, QStringLiteral("Command23"), QStringLiteral("Importar CSV"));
    Command23->hide();
    btnEquipsPrint = makeButton(PanEquips, QStringLiteral("btnEquipsPrint"));
    btnEquipsPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QPushButton* b : {Command12, Command24, Command23}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnEquipsPrint);
    v->addLayout(buttons);

    // The same return to browsing as for the pilots panel, since both are opened through
    // bindParticipants.
    connect(Command6, &QPushButton::clicked, this, [this] {
        PanEquips->hide();
        f.markBrowsing(index);
    });
}

// Gathers what a start needs from the race panel at the moment of the call. The texts are passed
// on as typed, without any check or conversion.
LaunchPanel TabRaces::launchPanel(CounterModel model) const
{
    LaunchPanel p;
    p.heatModeChosen = optMangaC[0]->isChecked() || optMangaC[1]->isChecked();
    // The save button doubles as the sign of an unsaved plan, so whoever enables or disables it
    // also changes this answer. Once enableRaceControls(false) has switched the button off, this
    // reads false whatever the plan is.
    p.planUnsaved = cmdSaveMangas->isEnabled();
    p.chkCrono = chkCrono->isChecked();
    p.txtMangaAct = txtMangaAct->text();
    p.lanesText = txtCursa[1]->text();
    p.laneChangeList = txtCambioCarril->text();
    p.chkAgrup = chkAgrup->isChecked();
    p.txtAgrup = txtAgrup->text();
    p.repeatPasses = ChkRepeticion->isChecked();
    p.txtRep = txtRep->text();
    p.model = model;
    return p;
}

QString TabRaces::raceName() const { return txtCursa[0]->text(); }

QString TabRaces::lanesText() const { return txtCursa[1]->text(); }

// Finds the checked option by its position, so option 2 gives fromIndex(2). Empty places in the
// array are passed over. With no option checked, the result is None.
RaceKind TabRaces::raceKind() const
{
    for (int k = 0; k < int(optCursa.size()); ++k)
        if (optCursa[size_t(k)] && optCursa[size_t(k)]->isChecked()) return RaceKind::fromIndex(k);
    return RaceKind::None;
}

// isHidden looks at the panel's own state and not at whether it can be seen. A panel left open
// therefore still counts as open while another tab is in front, where isVisible would say no.
bool TabRaces::runPanelOpen() const { return !PanCarrera->isHidden() || !PanEntre->isHidden(); }

void TabRaces::hideRunPanels()
{
    PanCarrera->hide();
    PanEntre->hide();
}

void TabRaces::setGroupingsText(const QString& text) { txtAgrup->setText(text); }

void TabRaces::styleHeatRows() { TDBCursaM->FetchRowStyle = true; }

// No heat chosen is an empty text, which is different from "0".
void TabRaces::clearChosenHeat() { txtMangaAct->clear(); }

// chooseHeat(3) leaves "3" in the hidden box, and that is what launchPanel hands to the start.
void TabRaces::chooseHeat(int manga) { txtMangaAct->setText(QString::number(manga)); }

// Called with false when a run takes the race over and with true when it lets go. The two grids,
// the heat mode frame, the start button and the close button simply follow the argument; the plan
// controls further down get back the state they had before.
void TabRaces::enableRaceControls(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(TDBCursaP), static_cast<QWidget*>(TDBCursaM),
                       static_cast<QWidget*>(frmMangas), static_cast<QWidget*>(btnGOC),
                       static_cast<QWidget*>(Command11)})
        w->setEnabled(on);
    // The controls that change the race's plan or its saved values are off
    // while a run owns the race: the run goes on with the plan and the
    // values it started with. They come back as the run found them.
    const QWidget* const planControls[] = {cmdSaveCarrera, cmdSaveMangas, Command15, Command20, Command26,
                                           Command28, cmdTodosPilotos, txtCambioCarril, chkCrono, ChkRepeticion,
                                           chkAgrup, cmbAgrup, txtCarrilCrono, txtRep, txtAgrup, txtNumMangas};
    if (!on) {
        // Only the first of several calls with false records the states. A second recording would
        // find every control already off, and all of them would then stay off after the run.
        if (!runOwnsPanel_) {
            heldEnabled_.clear();
            // WA_ForceDisabled is set only on a widget that was itself disabled, while isEnabled
            // is also false when a parent is off. Using the attribute keeps a control from being
            // restored as off merely because something around it was disabled at that moment.
            for (const QWidget* w : planControls) heldEnabled_.push_back(!w->testAttribute(Qt::WA_ForceDisabled));
            runOwnsPanel_ = true;
        }
        // Comes after the recording, because setEnabled(false) sets the very attribute that is
        // recorded. It is repeated on each call with false, which also catches a control that was
        // enabled during the run.
        for (const QWidget* w : planControls) const_cast<QWidget*>(w)->setEnabled(false);
    } else if (runOwnsPanel_) {
        // With no run holding the panel, a call with true leaves the plan controls alone and does
        // not enable any that were off for another reason.
        runOwnsPanel_ = false;
        // Entry i of heldEnabled_ belongs to entry i of planControls, so both sides must use the
        // same list in the same order. If cmdSaveMangas was off when the run began, it comes back
        // off.
        for (size_t i = 0; i < std::size(planControls) && i < heldEnabled_.size(); ++i)
            const_cast<QWidget*>(planControls[i])->setEnabled(heldEnabled_[i]);
    }
}

DataControl* TabRaces::dataControl() const { return f.Curses; }

// Read again each time, so a track added or renamed since the last visit is in the list.
void TabRaces::onShown() { DBCursa->ReFill(); }

// Follows the chosen track and puts its number of lanes into the disabled lanes box. An emptied
// track empties the lanes as well; a name that matches no track leaves the lanes as they are.
void TabRaces::DBCursa_Change()
{
    // While showRace fills the header, the lanes come from the race itself.
    if (showing_) return;
    const QString name = DBCursa->text();
    if (name.isEmpty()) {
        txtCursa[1]->clear();
        return;
    }
    // Errors are skipped: a name typed halfway simply finds no track.
    auto lanes = dc::lookupEqual(f.Pistes, QStringLiteral("nompista"), name, QStringLiteral("NumCarrils"));
    if (lanes.ok() && lanes->isValid()) txtCursa[1]->setText(lanes->toString());
}

// Fills the header from the current race in three steps: read all the fields, check them, and only
// then touch the boxes. showing_ is true throughout except around the track, and every way out has
// to set it back to false, or typing a track would no longer bring its lanes.
void TabRaces::showRace()
{
    showing_ = true;
    // A failed call is treated like an empty table here, and its error is not reported.
    auto b = dc::bof(f.Curses);
    if (!b.ok() || *b) {
        // No race: the header empties and everything else stays as it was.
        for (QLineEdit* e : txtCursa) e->clear();
        DBCursa->setText(QString());
        clearOptions(optEntreGroup);
        clearOptions(optCursaGroup);
        showing_ = false;
        return;
    }
    // The race's fields are read first: a race that cannot be shown whole
    // is reported and leaves the header empty, never half of two races.
    Status failed;
    // Keeps the first failure only, so the message names the original cause. A NULL field is no
    // failure and gives an empty text.
    auto text = [&](const char* fieldName) {
        auto v = dc::field(f.Curses, QString::fromLatin1(fieldName));
        if (!v.ok() && failed.ok()) failed = v.status();
        return v.ok() && !v->isNull() ? v->toString() : QString();
    };
    const QString name = text("NomCursa");
    const QString track = text("Pista");
    const QString lanes = text("Carrils");
    const QString championship = text("NomCampeonat");
    const QString kindText = text("TipusCursa");
    // Read outside the helper, so an error here does not stop the race from being shown; the
    // second option is then checked.
    auto pilot = dc::field(f.Curses, QStringLiteral("Pilot"));
    const RaceKind kind = RaceKind::fromStored(kindText);
    // Looked at only if all reads succeeded, since an unread kind would be an empty text and hide
    // the real error behind a type mismatch.
    if (failed.ok() && !kind.valid())
        failed = Status::fail(err::TypeMismatch, QStringLiteral("Type mismatch: race kind '%1'.").arg(kindText));
    if (failed.ok() && name.isEmpty())
        failed = Status::fail(err::NullInIndex, QStringLiteral("The race has no name."));
    // The boxes may still hold the race shown before, so they are emptied along with the options
    // instead of being left beside the error.
    if (!failed.ok()) {
        for (QLineEdit* e : txtCursa) e->clear();
        DBCursa->setText(QString());
        clearOptions(optEntreGroup);
        clearOptions(optCursaGroup);
        showing_ = false;
        // Reported last, when the header is already empty and showing_ is back to false, so the
        // tab is in order while the message is up.
        TrataError(f.app(), failed);
        return;
    }
    txtCursa[0]->setText(name);
    // Lets DBCursa_Change act on this one text. For a track with 8 lanes and a race stored with 6,
    // the box gets 8 and then 6 from the line that sets the race's lanes. The order matters: the
    // other way round the track's number would win.
    showing_ = false;
    DBCursa->setText(track);  // the track's lanes, replaced below by the race's own
    showing_ = true;
    txtCursa[1]->setText(lanes);
    txtCursa[2]->setText(championship);
    clearOptions(optCursaGroup);
    // kind.valid() was checked above, so the index names one of the nine options.
    optCursa[size_t(kind.index())]->setChecked(true);
    clearOptions(optEntreGroup);
    optEntre[pilot.ok() && pilot->toBool() ? 0 : 1]->setChecked(true);
    // Locks the header again after nuevo has opened it, because the name, track and kind of a
    // stored race are not edited here.
    for (QWidget* w : {static_cast<QWidget*>(txtCursa[0]), static_cast<QWidget*>(mskCursa),
                       static_cast<QWidget*>(DBCursa), static_cast<QWidget*>(Frame1)})
        w->setEnabled(false);
    PanBotoCursa->setEnabled(true);
    showing_ = false;
    // Reached only when a race is fully shown; the empty and the failed case return earlier and
    // leave the tab's state to the caller.
    f.markBrowsing(index);
}

// Opens the header for a new race. The boxes are enabled first, because a disabled name box could
// not take the focus given to it further down.
void TabRaces::nuevo()
{
    for (QWidget* w : {static_cast<QWidget*>(txtCursa[0]), static_cast<QWidget*>(mskCursa),
                       static_cast<QWidget*>(DBCursa), static_cast<QWidget*>(Frame1)})
        w->setEnabled(true);
    PCurses->hide();
    f.setRegistroNuevo(index, true);
    txtCursa[0]->clear();
    DBCursa->setText(QString());
    txtCursa[1]->clear();
    txtCursa[0]->setFocus();
    clearOptions(optEntreGroup);
    // No kind is preselected, so raceKind gives None until the operator picks one.
    clearOptions(optCursaGroup);
    // These buttons work on the race named in the header, and a new one has no name yet.
    PanBotoCursa->setEnabled(false);
    f.applyEstado(frmConfig::TCurses, estado::Editing);
}

void TabRaces::clearDuplicate()
{
    txtDuplicar->clear();
    lblDuplicar->hide();
    txtDuplicar->hide();
}

// The name has to be copied before nuevo runs, since nuevo empties the name box. Nothing is
// duplicated at this point: the old name stays on view in txtDuplicar while the operator enters
// the new race.
void TabRaces::cmdDuplicar_Click()
{
    txtDuplicar->setText(txtCursa[0]->text());
    lblDuplicar->show();
    txtDuplicar->show();
    nuevo();
}

// Points the participants' data controls at the file of the race in the header and tells the
// caller whether the panel may open. A race refused by refuseWhileRunning stops it before anything
// is rebound. The file's path is worked out from the name box, so the header must show the race
// that is meant.
bool TabRaces::bindParticipants(bool teams)
{
    if (f.refuseWhileRunning(txtCursa[0]->text())) return false;
    Arvendo& app = f.app();
    // The panel writes into the race's file: a name that names no safe file
    // leaves the controls as they were and opens nothing.
    auto path = RaceFiles(app.DirInicial).raceDatabasePath(txtCursa[0]->text());
    if (!path.ok()) {
        TrataError(app, path.status());
        return false;
    }
    if (teams) {
        TrataError(app, dc::bind(f.EquipsCursa, *path, QStringLiteral("Select * from equipscursa")));
        // Sorted by team and then by code, so the members of one team stand together; the pilots
        // panel takes the same table without an order.
        TrataError(app, dc::bind(f.PilotsCursa, *path, QStringLiteral("Select * from pilotscursa  order by nomequip,codi")));
        f.syncGrids(f.EquipsCursa);
    } else {
        TrataError(app, dc::bind(f.PilotsCursa, *path, QStringLiteral("Select * from pilotscursa")));
    }
    // Needed in both cases, since the pilots are rebound with and without teams.
    f.syncGrids(f.PilotsCursa);
    // The tab stays Off while the panel is open; the panel's close button ends that.
    f.applyEstado(frmConfig::TCurses, estado::Off);
    return true;
}

void TabRaces::cmdCursaPilots_Click()
{
    if (!bindParticipants(false)) return;
    PanPilots->show();
    // The overlays are siblings on the same page, so showing one does not bring it above another
    // that is already open.
    PanPilots->raise();
}

void TabRaces::cmdCursaEquips_Click()
{
    if (!bindParticipants(true)) return;
    PanEquips->show();
    PanEquips->raise();
}

// Deletes the current race after two barriers: a race in use by a run is refused, and the operator
// has to answer Yes. Afterwards the grid, the championships tab, the cover and the header are
// brought into line with what is left.
void TabRaces::borrar()
{
    Arvendo& app = f.app();
    if (dc::isEmpty(f.Curses)) return;
    if (f.refuseWhileRunning(txtCursa[0]->text())) return;
    if (app.ask(f.mensaje(72), mb::YesNo | mb::Exclamation) != mb::Yes) return;
    // The championship slots that name the race are emptied with it: a race
    // created again under that name is free, and no two championships list it.
    const Status s = deleteRace(f.Curses);
    if (!s.ok()) {
        // This one error has a message of its own and ends the method with the page untouched.
        // After other errors the refresh below still runs, so the grid shows what the table really
        // holds.
        if (s.error().number == err::DuplicateKey) {
            app.dialogs().msgBox(f.mensaje(80), mb::Information);
            return;
        }
        TrataError(app, s);
    }
    TrataError(app, dc::refresh(f.Curses));
    f.syncGrids(f.Curses);
    f.tabCampeonats->raceDeleted();
    f.clearFlags(index);
    if (dc::isEmpty(f.Curses)) PCurses->show();
    clearDuplicate();
    // showRace marks the tab as browsing when it finds a race to show. The state from before is
    // therefore kept and put back, and the bar is then set from it.
    const QString keep = f.estado(frmConfig::TCurses);
    showRace();
    f.setEstado(frmConfig::TCurses, keep);
    f.BarChk(keep);
}

// Gives up a new race or a change: the records are read again, the flags and the duplicate's name
// are cleared, and the header is filled from the table.
void TabRaces::cancelar()
{
    Arvendo& app = f.app();
    // Taken before the refresh, which can move the control to another record.
    const int row = dc::currentRow(f.Curses);
    TrataError(app, dc::refresh(f.Curses));
    // The table may have become shorter, so the row is capped at the last one: row 4 with 3 rows
    // left becomes min(4, 2), which is 2. With no current row or an empty table there is nothing
    // to go back to.
    if (!dc::isEmpty(f.Curses) && row >= 0)
        TrataError(app, dc::moveTo(f.Curses, std::min(row, dc::rowCount(f.Curses) - 1)));
    f.syncGrids(f.Curses);
    f.applyEstado(frmConfig::TCurses, estado::Browsing);
    f.clearFlags(index);
    PanBotoCursa->setEnabled(true);
    if (dc::isEmpty(f.Curses)) PCurses->show();
    clearDuplicate();
    // Comes last, so it shows the record that was moved to and, with a race present, locks the
    // header boxes that nuevo had opened.
    showRace();
}

}  // namespace vk
