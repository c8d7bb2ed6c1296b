/*
 * Builds the quick-race page, with the saved races in a list and the values, buttons and heat grid
 * in a panel beside it, and carries out new, delete and cancel. The heats live in the session's
 * ArrayMangas; the grid shows that same table through a model that resetHeats makes once and then
 * rebinds. The two checks tell the operator what is wrong and put the focus on the box concerned.
 * A race start reads the page through launchPanel and the small getters, which hand out the text
 * as typed.
 */
#include "TabQuickRace.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "LaneChangeList.h"
#include "QuickPlan.h"
#include "RaceSession.h"
#include "SaveData.h"
#include "TabChampionships.h"
#include "TDBGrid.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vk {

namespace {

// The heat, order and number cells of the heats grid take digits; a cell
// left empty keeps its number (the heats are stored with one).
class WholeNumberCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // At most nine digits keep the value at 999999999 or less, which fits a 32-bit int. The
    // pattern also lets an empty cell through, which setModelData deals with. The validator's
    // parent is the editor, so both are deleted together.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString().trimmed());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The model gets a number and not the text, so "007" is stored as 7.
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        if (!text.isEmpty()) model->setData(index, text.toLongLong());
    }
};

}  // namespace

TabQuickRace::TabQuickRace(frmConfig& owner) : WorkspaceTab(owner, frmConfig::TRapida)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    DBList1 = new DBList(QStringLiteral("DBList1"), this);
    DBList1->setMinimumWidth(200);
    DBList1->setMaximumWidth(300);
    DBList1->listSource = [this] { return dc::fieldValues(f.CursesRapid, QStringLiteral("NomCursa")); };
    row->addWidget(DBList1, 0);

    auto* holder = new QWidget(this);  // what the cover panel lies over
    holder->setObjectName(QStringLiteral("PRapidaArea"));
    auto* hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    PRapida1 = new QFrame(holder);
    PRapida1->setObjectName(QStringLiteral("PRapida1"));
    stylePanel(PRapida1);
    hl->addWidget(PRapida1);
    row->addWidget(holder, 1);

    auto* v = new QVBoxLayout(PRapida1);
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(10);
    // The name becomes a file name: the race-name box's characters only.
    txtNomCarreraR = makeEdit(PRapida1, QStringLiteral("txtNomCarreraR"), 0, Typing::RaceName);
    watchBox(txtNomCarreraR, Typing::RaceName);
    addField(g, 0, 0, QStringLiteral("Label1(75)"), txtNomCarreraR, 3);
    txtCarrilesR = makeEdit(PRapida1, QStringLiteral("txtCarrilesR"), 2, Typing::Digits);
    txtCarrilesR->setMaximumWidth(60);
    addField(g, 1, 0, QStringLiteral("Label1(73)"), txtCarrilesR);
    txtMangasR = makeEdit(PRapida1, QStringLiteral("txtMangasR"), 2, Typing::Digits);
    txtMangasR->setMaximumWidth(60);
    addField(g, 1, 2, QStringLiteral("Label1(13)"), txtMangasR);
    txtCambioCarrilR = makeEdit(PRapida1, QStringLiteral("txtCambioCarrilR"));
    addField(g, 2, 0, QStringLiteral("Label1(12)"), txtCambioCarrilR, 3);
    lblMangaAct = makeLabel(PRapida1, QStringLiteral("lblMangaAct"), QStringLiteral("0"));
    lblMangaAct->setFrameShape(QFrame::StyledPanel);
    lblMangaAct->setMinimumWidth(60);
    lblMangaAct->setAlignment(Qt::AlignCenter);
    auto* l74 = addField(g, 3, 0, QStringLiteral("Label1(74)"), lblMangaAct);
    // The value is a label that takes no input, so its caption must not pass the focus to it.
    l74->setBuddy(nullptr);
    g->setColumnStretch(3, 1);
    v->addLayout(g);

    auto* buttons = new QHBoxLayout;
    Command16 = makeButton(PRapida1, QStringLiteral("Command16"));
    Command18 = makeButton(PRapida1, QStringLiteral("Command18"));
    Command19 = makeButton(PRapida1, QStringLiteral("Command19"));
    Command17 = makeButton(PRapida1, QStringLiteral("Command17"));
    Command17->setEnabled(false);
    QFont big = Command17->font();
    big.setBold(true);
    Command17->setFont(big);
    for (QPushButton* b : {Command16, Command18, Command19}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(Command17);
    v->addLayout(buttons);

    TDBRapida = new TDBGrid(QStringLiteral("TDBRapida"), PRapida1);
    QList<GridColumn> cols;
    // Grid column i shows column i of the heat table, so the mangas::quick constants serve for
    // both, as with the delegates below.
    for (int i = 0; i < mangas::quick::Columns; ++i) cols << GridColumn{QString(), i};
    TDBRapida->setColumns(cols);
    // The operator renames the pilots in the grid: a double click, F2 or
    // typing on the cell begins the edit, Return or leaving the cell puts
    // it into the heats table (ArrayMangas), which "Guardar mangas" stores.
    TDBRapida->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    TDBRapida->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The other columns keep the grid's usual editor, which suits a pilot's name. A view does not
    // own its column delegates, so the grid is made their parent to have them deleted with it.
    for (int c : {mangas::quick::Heat, mangas::quick::Order, mangas::quick::Dorsal})
        TDBRapida->setItemDelegateForColumn(c, new WholeNumberCellDelegate(TDBRapida));
    v->addWidget(TDBRapida, 1);

    // Made after PRapida1 in the same holder, so it stacks above that panel when shown.
    PRapida = new CoverPanel(QStringLiteral("PRapida"), holder);

    connect(Command16, &QPushButton::clicked, this, &TabQuickRace::Command16_Click);
    connect(Command18, &QPushButton::clicked, this, &TabQuickRace::Command18_Click);
    connect(Command19, &QPushButton::clicked, this, &TabQuickRace::Command19_Click);
    // Needs TDBRapida, which carries the model, so it cannot run earlier.
    resetHeats();
}

DataControl* TabQuickRace::dataControl() const { return f.CursesRapid; }

// Empties the session's table in place. The model keeps a pointer to that table, so the table
// object must stay the same one for as long as the grid uses it. The model is found again by its
// object name; the first call, from the constructor, creates it.
void TabQuickRace::resetHeats()
{
    Table2D& heats = f.session().ArrayMangas;
    heats.clear();
    auto* model = TDBRapida->findChild<Table2DModel*>(QStringLiteral("ArrayMangasModel"));
    if (!model) {
        model = new Table2DModel(&heats, TDBRapida);
        model->setObjectName(QStringLiteral("ArrayMangasModel"));
        // The operator renames the pilots; while a run is on the plan is
        // the run's (its laps go to the seats' numbers) and stays as it is.
        model->setEditable([this](int, int) { return !f.session().runActive(); });
        TDBRapida->setDataSource(model);
    }
    // The table was cleared without going through the model, so the grid has to be told that its
    // rows are gone.
    model->Rebind();
}

// An empty box and a zero are refused in separate steps with different messages: "" fails in
// CompruebaVacio, "00" reads as 0 and fails in the second step, "4" passes.
bool TabQuickRace::CompruebaMangas()
{
    Arvendo& app = f.app();
    if (!CompruebaVacio(app, txtMangasR, f.mensaje(67))) return false;
    if (wholeNumber(txtMangasR->text()) != 0) return true;
    app.dialogs().msgBox(heatplan::zeroHeatsText(app.Idioma, f.mensaje(67)), mb::Exclamation);
    txtMangasR->setFocus();
    txtMangasR->selectAll();
    return false;
}

bool TabQuickRace::ValidaCambioCarrilR()
{
    Dialogs& dialogs = f.app().dialogs();
    const QString title = QStringLiteral("Atención!!");
    // An empty lanes box counts as 0 lanes here, because toInt returns 0 for text that is no
    // number.
    const LaneChangeCheck check = checkLaneChangeList(txtCambioCarrilR->text(), txtCarrilesR->text().trimmed().toInt());
    txtCambioCarrilR->setText(check.normalised);  // blank text stays as it is
    switch (check.verdict) {
    case LaneChangeCheck::Verdict::Ok:
        return true;
    case LaneChangeCheck::Verdict::BadLane:
        dialogs.msgBox(f.mensaje(5) + check.badEntry + f.mensaje(6), mb::Critical);
        // The selection counts characters in the rewritten text, so the box has to be rewritten
        // first. With badStart 4 and a bad entry of two characters, characters 4 and 5 are marked.
        // This case returns by itself; the other three refusals share the focus call after the
        // switch.
        txtCambioCarrilR->setFocus();
        txtCambioCarrilR->setSelection(check.badStart, int(check.badEntry.size()));
        return false;
    case LaneChangeCheck::Verdict::MoreEntries:
        dialogs.msgBox(f.mensaje(2), mb::Critical);  // the one check without a title
        break;
    case LaneChangeCheck::Verdict::FewerEntries:
        dialogs.msgBox(f.mensaje(3), mb::Critical, title);
        break;
    case LaneChangeCheck::Verdict::Empty:
        dialogs.msgBox(f.mensaje(4), mb::Critical, title);
        break;
    }
    txtCambioCarrilR->setFocus();
    return false;
}

void TabQuickRace::nuevo()
{
    PRapida->hide();
    // A disabled box cannot take the focus, so the panel is enabled before the name box is given
    // it below.
    PRapida1->setEnabled(true);
    resetHeats();
    txtCarrilesR->clear();
    txtCarrilesR->setReadOnly(false);
    txtMangasR->clear();
    txtCambioCarrilR->clear();
    txtNomCarreraR->clear();
    lblMangaAct->setText(QStringLiteral("0"));
    txtNomCarreraR->setReadOnly(false);
    txtNomCarreraR->setFocus();
    f.setEstado(frmConfig::TRapida, estado::Editing);
    f.setRegistroNuevo(index, true);
    Command17->setEnabled(false);
    f.BarChk(f.estado(frmConfig::TRapida));
}

void TabQuickRace::borrar()
{
    Arvendo& app = f.app();
    if (dc::isEmpty(f.CursesRapid)) return;
    const QString name = DBList1->text();
    if (name.isEmpty()) {
        app.dialogs().msgBox(f.mensaje(78), mb::Information);
        DBList1->setFocus();
        Command17->setEnabled(false);
        return;
    }
    if (app.ask(f.mensaje(79) + name + QStringLiteral(" ?"), mb::YesNo | mb::Exclamation) == mb::Yes) {
        // The data control may stand on another race than the list does, so the race is first
        // sought by the chosen name. When it is not found, nothing is deleted.
        auto found = dc::findFirstEqual(f.CursesRapid, QStringLiteral("nomcursa"), name);
        if (!found.ok()) TrataError(app, found.status());
        else if (*found) TrataError(app, deleteRace(f.CursesRapid));
        // From here on the list and the flags are brought up to date even if the deletion failed.
        TrataError(app, dc::refresh(f.CursesRapid));
        f.tabCampeonats->raceDeleted();
        f.clearFlags(index);
        DBList1->ReFill();
        if (dc::isEmpty(f.CursesRapid)) PRapida->show();
        PRapida1->setEnabled(false);
    }
    Command17->setEnabled(false);
}

void TabQuickRace::cancelar()
{
    TrataError(f.app(), dc::refresh(f.CursesRapid));
    f.applyEstado(frmConfig::TRapida, estado::Browsing);
    f.clearFlags(index);
    if (dc::isEmpty(f.CursesRapid)) PRapida->show();
    resetHeats();
    txtCarrilesR->clear();
    txtMangasR->clear();
    txtCambioCarrilR->clear();
    txtNomCarreraR->clear();
    lblMangaAct->setText(QStringLiteral("0"));
    txtNomCarreraR->setReadOnly(false);
    txtNomCarreraR->setFocus();
    // The list holds the focus before the panel goes off, since Qt moves the focus by itself when
    // the widget holding it is disabled.
    DBList1->setFocus();
    PRapida1->setEnabled(false);
    Command17->setEnabled(false);
}

// Copies the texts at the moment of the call, unchecked; later typing does not reach the result.
QuickLaunchPanel TabQuickRace::launchPanel(bool runPanelOpen, CounterModel model) const
{
    QuickLaunchPanel p;
    p.runPanelOpen = runPanelOpen;
    p.name = txtNomCarreraR->text();
    p.lanesText = txtCarrilesR->text();
    p.heatsText = txtMangasR->text();
    p.lblMangaAct = lblMangaAct->text();
    p.model = model;
    return p;
}

QString TabQuickRace::raceName() const { return txtNomCarreraR->text(); }

QString TabQuickRace::lanesText() const { return txtCarrilesR->text(); }

QString TabQuickRace::laneChangeList() const { return txtCambioCarrilR->text(); }

void TabQuickRace::showStartHeat(int manga) { lblMangaAct->setText(QString::number(manga)); }

}  // namespace vk
