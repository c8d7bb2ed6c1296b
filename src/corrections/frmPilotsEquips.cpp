/*
 * Shows the teams of a race and the pilots of the chosen team, lets the user hand a chosen pilot
 * to the gravaOK callback, and adds or edits pilots in a frame laid over the list. Choosing a team
 * reloads the pilots from the race file, and the choice in both grids decides which buttons are
 * enabled. The frame serves two modes, told apart by addingPilot_: a new pilot needs a checked
 * dorsal, while an edit keeps the dorsal fixed. The vectors teams_ and pilots_ run parallel to the
 * grid rows, so they must be changed together. Message numbers are remembered so that a language
 * change can redraw what is showing.
 */
#include "frmPilotsEquips.h"
#include "RaceServices.h"

#include "DorsalBox.h"
#include "frmPilots.h"
#include "RosterPilots.h"

#include "Arvendo.h"
#include "Database.h"
#include "OpenWindows.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vk {

namespace {
// Twips to pixels at 15 twips each, with the fraction cut off: the window's 7410 by 4800 becomes
// 494 by 320.
int px(double twips) { return int(twips / 15); }

// Makes a read-only grid in which one whole row is chosen at a time, so the current row alone
// identifies the team or pilot.
QTableWidget* makeGrid(QWidget* parent, const char* name, int columns)
{
    auto* g = new QTableWidget(0, columns, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}
}  // namespace

const LanguageTable& frmPilotsEquips::texts()
{
    static const LanguageTable table = [] {
        // Works on a copy of the shared dorsal texts, so the entries appended here do not reach
        // frmPilots.
        LanguageTable t = frmPilots::dorsalTexts();
        t.append(LanguageTable{
            {QStringLiteral("Label2"), QStringLiteral("Equipos"), QStringLiteral("Teams")},
            {QStringLiteral("frmAddPilot"), QStringLiteral("Añadir Piloto"), QStringLiteral("Add Driver")},
            {QStringLiteral("cmdSave"), QStringLiteral("Guardar"), QStringLiteral("Save")},
            {QStringLiteral("Command3"), QStringLiteral("Cancelar"), QStringLiteral("Cancel")},
            {QStringLiteral("chkCambios"), QStringLiteral("Aplicar cambios desde inicio cambio de carril"),
             QStringLiteral("Apply changes from start changing lanes")},
            {QStringLiteral("Command1"), QStringLiteral("Añadir piloto al equipo"), QStringLiteral("Add driver team")},
            {QStringLiteral("Command2"), QStringLiteral("Modificar piloto"), QStringLiteral("Modify driver")},
            {QStringLiteral("Label3"), QStringLiteral("Pilotos Equipo"), QStringLiteral("Team Drivers")},
        });
        return t;
    }();
    return table;
}

frmPilotsEquips::frmPilotsEquips(Arvendo& app, const QString& raceFile, RaceKind raceKind, bool quickRaceTab, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint), app_(app), raceFile_(raceFile)
{
    setObjectName(QStringLiteral("frmPilotsEquips"));
    registerWindow(app_.windows(), this);
    setModal(true);
    setFixedSize(px(7410), px(4800));

    // The order matters: the layout places controls made in the first step, and connectControls
    // attaches to the boxes and buttons of the add-pilot frame.
    buildRosterControls();
    layOutRoster();
    buildAddPilotFrame();
    connectControls();

    // Load.
    CentraForm(this, 0);
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    else
        TDBPilots->setHorizontalHeaderLabels({QStringLiteral("Dorsal"), QStringLiteral("Nombre"), QStringLiteral("Apellidos")});
    // Only a team race outside the quick race tab, with a file path, loads its teams. Otherwise
    // both grids stay empty and updateButtons leaves the choice-dependent buttons disabled.
    bound_ = raceKind.teamRace() && !quickRaceTab && !raceFile_.isEmpty();
    if (bound_) loadTeams();
    updateButtons();
}

// The teams, their pilots and the buttons.
void frmPilotsEquips::buildRosterControls()
{
    Label2 = new QLabel(QStringLiteral("Equipos"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    TDBGrid1 = makeGrid(this, "TDBGrid1", 1);
    Label3 = new QLabel(QStringLiteral("Pilotos Equipo"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    TDBPilots = makeGrid(this, "TDBPilots", 3);
    // The grids are named by the labels over them.
    Label2->setBuddy(TDBGrid1);
    Label3->setBuddy(TDBPilots);
    chkCambios = new QCheckBox(QStringLiteral("Aplicar cambios desde inicio cambio de carril"), this);
    chkCambios->setObjectName(QStringLiteral("chkCambios"));
    // Checked is the resting state; CmdOk_Click and CmdCancel_Click both return to it, so clearing
    // the box counts for one use only.
    chkCambios->setChecked(true);
    Command1 = new QPushButton(QStringLiteral("Añadir piloto al equipo"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Modificar piloto"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    CmdOk = new QPushButton(QStringLiteral("Aplicar"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdCancel = new QPushButton(QStringLiteral("Cerrar"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
}

void frmPilotsEquips::layOutRoster()
{
    auto* left = new QVBoxLayout;
    left->addWidget(Label2);
    left->addWidget(TDBGrid1, 1);
    // The team column keeps this width and the pilots side takes the rest of the window.
    TDBGrid1->setFixedWidth(140);
    TDBPilots->setColumnWidth(0, 55);
    TDBPilots->setColumnWidth(1, 100);
    auto* right = new QVBoxLayout;
    right->addWidget(Label3);
    right->addWidget(TDBPilots, 1);
    right->addWidget(chkCambios);
    auto* edits = new QHBoxLayout;
    edits->addWidget(Command1);
    edits->addWidget(Command2);
    edits->addStretch(1);
    right->addLayout(edits);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdCancel);
    right->addLayout(buttons);
    auto* lay = new QHBoxLayout(this);
    lay->addLayout(left);
    lay->addLayout(right, 1);
}

// The frame over the pilots side that adds a pilot to the team.
void frmPilotsEquips::buildAddPilotFrame()
{
    // The frame over the pilots side.
    frmAddPilot = new QGroupBox(QStringLiteral("Añadir Piloto"), this);
    frmAddPilot->setObjectName(QStringLiteral("frmAddPilot"));
    // A provisional place, since the frame belongs to no layout; showFrame() sets the final one
    // each time the frame opens.
    frmAddPilot->setGeometry(px(2790), px(45), px(4560), px(4605));
    // Without its own background the grid and buttons beneath would show through the frame.
    frmAddPilot->setAutoFillBackground(true);
    auto* fl = new QGridLayout(frmAddPilot);
    const char* labels[3] = {"Dorsal", "Nombre", "Apellidos"};
    const int lengths[3] = {7, 100, 255};
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(labels[i]), frmAddPilot);
        // These object names are the same as in frmPilots, which is what lets both windows use one
        // table of dorsal texts.
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(60 + i));
        txtPilot[i] = new QLineEdit(frmAddPilot);
        txtPilot[i]->setObjectName(QStringLiteral("txtPilot(%1)").arg(i));
        txtPilot[i]->setMaxLength(lengths[i]);
        Label1[i]->setBuddy(txtPilot[i]);  // each box named by its label, not by the frame
        fl->addWidget(Label1[i], i, 0);
        fl->addWidget(txtPilot[i], i, 1, 1, i == 0 ? 1 : 2);
    }
    txtPilot[0]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), txtPilot[0]));
    Command4 = new QPushButton(QStringLiteral("Verificar dorsal"), frmAddPilot);
    Command4->setObjectName(QStringLiteral("Command4"));
    fl->addWidget(Command4, 0, 2);
    Label4 = new QLabel(frmAddPilot);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    QFont bold = Label4->font();
    bold.setPointSize(12);
    bold.setBold(true);
    Label4->setFont(bold);
    fl->addWidget(Label4, 3, 0, 1, 3);
    fl->setRowStretch(4, 1);
    cmdSave = new QPushButton(QStringLiteral("Guardar"), frmAddPilot);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setEnabled(false);
    Command3 = new QPushButton(QStringLiteral("Cancelar"), frmAddPilot);
    Command3->setObjectName(QStringLiteral("Command3"));
    fl->addWidget(cmdSave, 5, 1);
    fl->addWidget(Command3, 5, 2);
    // Hidden until Command1_Click or Command2_Click opens it in its mode.
    frmAddPilot->hide();
}

void frmPilotsEquips::connectControls()
{
    Timer1 = new ClockTimer(app_.clock(), this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(9000);
    connect(Timer1, &ClockTimer::timeout, this, &frmPilotsEquips::Timer1_Timer);
    // Connected before loadTeams() runs, so changes of the current row made while the grid is
    // filled arrive here too; chosenTeam() copes with them by checking its range.
    connect(TDBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { TDBGrid1_RowColChange(row); });
    connect(TDBPilots, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    // The pilots list never keeps the focus: receiving it, and a double
    // click, hand it to "Aplicar".
    TDBPilots->installEventFilter(this);
    connect(TDBPilots, &QTableWidget::cellDoubleClicked, this, [this] { CmdOk->setFocus(); });
    connect(CmdOk, &QPushButton::clicked, this, &frmPilotsEquips::CmdOk_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &frmPilotsEquips::CmdCancel_Click);
    connect(Command1, &QPushButton::clicked, this, &frmPilotsEquips::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPilotsEquips::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &frmPilotsEquips::Command4_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmPilotsEquips::cmdSave_Click);
    connect(Command3, &QPushButton::clicked, this, &frmPilotsEquips::Command3_Click);
    // Every key in the dorsal, refused or not, and every change of it asks
    // for a new check.
    onEveryDorsalKey(txtPilot[0], [this] { cmdSave->setEnabled(false); });
    connect(txtPilot[0], &QLineEdit::textEdited, this, [this] { cmdSave->setEnabled(false); });
}

void frmPilotsEquips::IdiomaCast() { applyLanguage(Arvendo::Castellano); }

void frmPilotsEquips::IdiomaEng() { applyLanguage(Arvendo::English); }

// Any language value other than these two is ignored and the present texts stay.
void frmPilotsEquips::followLanguage(uint8_t idioma)
{
    if (idioma == Arvendo::Castellano || idioma == Arvendo::English) applyLanguage(idioma);
}

// The labels must be translated first, because the grid headers are copied from them; the team
// grid borrows the text of the name label. The messages on Command4 and Label4 are then redrawn
// from their stored numbers, so "Ya existe!!!" becomes "Already exist!!!" even while it is
// showing.
void frmPilotsEquips::applyLanguage(uint8_t idioma)
{
    texts().apply(this, idioma);
    Mensajes = texts().mensajes(idioma, 9);
    TDBGrid1->setHorizontalHeaderLabels({Label1[1]->text()});
    TDBPilots->setHorizontalHeaderLabels({Label1[0]->text(), Label1[1]->text(), Label1[2]->text()});
    showCommand4(command4Message_);
    if (label4Message_ >= 0) Label4->setText(Mensajes.value(label4Message_));
}

// A negative number stands for the fixed Castilian caption, used where no entry of Mensajes is
// wanted; it is therefore not translated.
void frmPilotsEquips::showCommand4(int message)
{
    command4Message_ = message;
    Command4->setText(message < 0 ? QStringLiteral("Verificar dorsal") : Mensajes.value(message));
}

// Passes a failure on to the user and does nothing for a good status, so callers can hand over any
// result.
void frmPilotsEquips::report(const Status& st)
{
    if (!st.ok()) TrataError(app_, st);
}

// Stores the number as well as showing the text, so applyLanguage can translate it before the
// timer clears it.
void frmPilotsEquips::say(int message)
{
    label4Message_ = message;
    Label4->setText(Mensajes.value(message));
    Timer1->start();
}

// Applying and modifying need a chosen pilot, adding only a chosen team. Call it after anything
// that changes either choice.
void frmPilotsEquips::updateButtons()
{
    CmdOk->setEnabled(chosenDriver().has_value());
    Command2->setEnabled(chosenDriver().has_value());
    Command1->setEnabled(chosenTeam().has_value());
}

void frmPilotsEquips::loadTeams()
{
    // The vector is emptied before the rows, so a signal sent while rows disappear finds no team
    // instead of an old one.
    teams_.clear();
    TDBGrid1->setRowCount(0);
    auto db = Database::open(raceFile_);
    if (!db.ok()) return report(db.status());
    auto q = (*db)->query(QStringLiteral("SELECT Codi, Nom FROM EquipsCursa ORDER BY Nom"));
    if (!q.ok()) return report(q.status());
    while (q->next()) teams_.push_back({q->value(0).toLongLong(), q->value(1).toString()});
    TDBGrid1->setRowCount(int(teams_.size()));
    for (int r = 0; r < int(teams_.size()); ++r) TDBGrid1->setItem(r, 0, new QTableWidgetItem(teams_[size_t(r)].nom));
    // Starts with no team chosen, so the pilots list stays empty until the user picks one.
    TDBGrid1->setCurrentCell(-1, -1);
}

// The row is checked against teams_ and not against the grid, as the two can differ for a moment
// while loading. No current row is -1 and gives none.
std::optional<frmPilotsEquips::Team> frmPilotsEquips::chosenTeam() const
{
    const int r = TDBGrid1->currentRow();
    if (r < 0 || r >= int(teams_.size())) return std::nullopt;
    return teams_[size_t(r)];
}

// Same rule as chosenTeam(), for the pilots list; the returned value is a copy, which stays good
// after a reload.
std::optional<corrections::ChosenDriver> frmPilotsEquips::chosenDriver() const
{
    const int r = TDBPilots->currentRow();
    if (r < 0 || r >= int(pilots_.size())) return std::nullopt;
    return pilots_[size_t(r)];
}

// Rebuilds the pilots list from the file for the chosen team. With no team the list is simply left
// empty. Like loadTeams(), it fills the vector before making the rows that index into it.
void frmPilotsEquips::loadPilots()
{
    pilots_.clear();
    TDBPilots->setRowCount(0);
    const std::optional<Team> team = chosenTeam();
    if (team) {
        auto db = Database::open(raceFile_);
        if (!db.ok()) return report(db.status());
        // Pilots belong to a team by its name; the name is a bound value.
        auto q = (*db)->query(QStringLiteral("SELECT Codi, Nom, Cognoms, CodiEquip FROM PilotsCursa WHERE NomEquip = ?"),
                              {team->nom});
        if (!q.ok()) return report(q.status());
        while (q->next())
            pilots_.push_back({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toString(), q->value(3).toLongLong()});
    }
    TDBPilots->setRowCount(int(pilots_.size()));
    for (int r = 0; r < int(pilots_.size()); ++r) {
        const corrections::ChosenDriver& p = pilots_[size_t(r)];
        TDBPilots->setItem(r, 0, new QTableWidgetItem(QString::number(p.codi)));
        TDBPilots->setItem(r, 1, new QTableWidgetItem(p.nom));
        TDBPilots->setItem(r, 2, new QTableWidgetItem(p.cognoms));
    }
    // The first pilot is chosen at once, so a team with pilots can be applied without another
    // click.
    if (!pilots_.empty()) TDBPilots->setCurrentCell(0, 0);
    // Needed for an empty list too, where no row becomes current to trigger the update.
    updateButtons();
}

// The row argument is not used, because loadPilots() asks the grid for its current row.
void frmPilotsEquips::TDBGrid1_RowColChange(int) { loadPilots(); }

bool frmPilotsEquips::eventFilter(QObject* o, QEvent* e)
{
    // The focus moves on, but the event still goes through to the grid because the base class
    // decides the result.
    if (o == TDBPilots && e->type() == QEvent::FocusIn) CmdOk->setFocus();
    return QDialog::eventFilter(o, e);
}

void frmPilotsEquips::CmdOk_Click()
{
    const std::optional<corrections::ChosenDriver> driver = chosenDriver();
    if (!driver) return;  // no driver, nothing is written
    // The checkbox state travels with the pilot. A failure and an unset callback both end in the
    // same report, and the window stays open in either case.
    report(gravaOK ? gravaOK(driver, chkCambios->isChecked())
                   : Status(unwiredService(QStringLiteral("frmPilotsEquips::gravaOK"))));
    chkCambios->setChecked(true);
}

void frmPilotsEquips::CmdCancel_Click()
{
    chkCambios->setChecked(true);
    // The window is hidden and not closed, so its lists and the chosen rows are still there if it
    // is shown again.
    hide();
}

// Opens the frame for a new pilot. The boxes are not cleared here, since Command3_Click empties
// them whenever the frame is put away. Saving stays disabled until Command4_Click finds the number
// free.
void frmPilotsEquips::Command1_Click()
{
    if (!chosenTeam()) return;
    addingPilot_ = true;
    txtPilot[0]->setEnabled(true);
    Command4->setEnabled(true);
    cmdSave->setEnabled(false);
    showCommand4(6);
    showFrame();
}

// Opens the frame with the chosen pilot's values. The dorsal is locked because cmdSave_Click uses
// it to find the row to update, and with the number unchanged no check is needed before saving.
void frmPilotsEquips::Command2_Click()
{
    const std::optional<corrections::ChosenDriver> p = chosenDriver();
    if (!p) return;
    txtPilot[0]->setText(QString::number(p->codi));
    txtPilot[1]->setText(p->nom);
    txtPilot[2]->setText(p->cognoms);
    addingPilot_ = false;
    txtPilot[0]->setEnabled(false);
    Command4->setEnabled(false);
    cmdSave->setEnabled(true);
    showCommand4(-1);
    showFrame();
}

void frmPilotsEquips::showFrame()
{
    // Over the pilots side.
    const int left = std::max(0, Label3->x() - 4);
    frmAddPilot->setGeometry(left, 0, width() - left, height());
    frmAddPilot->show();
    // Raised so that it lies above the controls it covers.
    frmAddPilot->raise();
}

// Same check as in frmPilots, but its outcome opens or locks cmdSave, and captions go through
// showCommand4 so that they can be translated later.
void frmPilotsEquips::Command4_Click()
{
    bool numeric = false;
    const qlonglong codi = txtPilot[0]->text().trimmed().toLongLong(&numeric);
    if (!numeric) return say(0);
    if (!corrections::dorsalUsable(codi)) {
        cmdSave->setEnabled(false);
        showCommand4(8);
        Timer1->start();
        app_.dialogs().msgBox(Mensajes.value(7), mb::Exclamation);
        return;
    }
    auto db = Database::open(raceFile_);
    if (!db.ok()) {
        report(db.status());
        Timer1->start();
        return;
    }
    Result<bool> taken = corrections::dorsalTaken(**db, codi);
    // After a failed lookup cmdSave keeps its state; the number is neither accepted nor refused.
    if (!taken.ok()) {
        report(taken.status());
    } else if (!*taken) {
        cmdSave->setEnabled(true);
        showCommand4(5);
    } else {
        cmdSave->setEnabled(false);
        showCommand4(4);
    }
    Timer1->start();
}

// Serves both modes. An edit changes name and surname of the row with this dorsal; an addition
// writes a new row carrying the code and name of the chosen team. The three boxes are checked
// first in either mode, and a failure leaves the frame open with its contents.
void frmPilotsEquips::cmdSave_Click()
{
    bool numeric = false;
    const qlonglong codi = txtPilot[0]->text().trimmed().toLongLong(&numeric);
    if (!numeric) return say(0);
    if (txtPilot[1]->text().isEmpty()) return say(1);
    if (txtPilot[2]->text().isEmpty()) return say(2);
    const bool adding = addingPilot_;
    // Applies to new numbers only, so a pilot already stored can have his name corrected whatever
    // his number is.
    if (adding && !corrections::dorsalUsable(codi)) {
        cmdSave->setEnabled(false);
        app_.dialogs().msgBox(Mensajes.value(7), mb::Exclamation);
        return;
    }
    const std::optional<Team> team = chosenTeam();
    // From here on an addition is sure to have a team, which the insert below relies on when it
    // reads team->codi.
    if (adding && !team) return;
    auto db = Database::open(raceFile_);
    if (!db.ok()) return report(db.status());
    if (!adding) {
        if (Status st = (*db)->exec(QStringLiteral("UPDATE PilotsCursa SET Nom = ?, Cognoms = ? WHERE Codi = ?"),
                                    {txtPilot[1]->text(), txtPilot[2]->text(), codi});
            !st.ok())
            return report(st);
    } else {
        // The dorsal is checked again where the row is written.
        Result<bool> added = corrections::addPilot(
            **db, corrections::NewPilot{codi, txtPilot[1]->text(), txtPilot[2]->text(), team->codi, team->nom});
        if (!added.ok()) return report(added.status());
        // False means the dorsal was found taken at the moment of writing; saving is locked until
        // another number passes the check.
        if (!*added) {
            cmdSave->setEnabled(false);
            showCommand4(4);
            Timer1->start();
            return;
        }
    }
    // Releases this handle first, because loadPilots() opens the race file again.
    db->reset();
    // Reads the rows back by team name, so a new pilot shows up under his team. The choice returns
    // to the first row, not to the pilot just saved.
    loadPilots();
    Command3_Click();
}

// Also the last step of a successful save. Clearing the boxes keeps an edited pilot's data from
// turning up in the next addition.
void frmPilotsEquips::Command3_Click()
{
    frmAddPilot->hide();
    for (QLineEdit* t : txtPilot) t->clear();
}

void frmPilotsEquips::Timer1_Timer()
{
    showCommand4(6);
    Label4->clear();
    // Forgetting the number keeps a later language change from bringing the cleared message back.
    label4Message_ = -1;
    Timer1->stop();
}

}  // namespace vk
