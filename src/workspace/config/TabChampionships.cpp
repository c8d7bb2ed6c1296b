/*
 * Runs the championship tab: a grid of championships, boxes for the name and ten race slots, and
 * two side panels for the points and the initial ranking. Moving in the grid loads the current
 * record into the boxes, the points model and the ranking query; edits only mark the tab as
 * changed. Starting a new championship, deleting and cancelling reset the same boxes and flags,
 * then set the tab's state. Races are shared with the race tab, so after a deletion on either side
 * the slot lists are read again.
 */
#include "TabChampionships.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "SaveData.h"
#include "TDBGrid.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vk {

namespace {
// The cell editor of the points: digits only, typed or pasted (Backspace,
// Enter and the editing keys work as in any box).
class PointsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // Nine digits at most: 999999999 still fits a 32-bit number, while ten digits might not.
        e->setMaxLength(9);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    }
};
}  // namespace

TabChampionships::TabChampionships(frmConfig& owner) : WorkspaceTab(owner, frmConfig::TCampeonats)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(8);
    TDBCampeon = new TDBGrid(QStringLiteral("TDBCampeon"), this);
    QList<GridColumn> cols{{QStringLiteral("Codi")}, {QStringLiteral("NomCampeonat")}};
    // The ten race fields are numbered from 1 in the record, while the slot boxes are numbered
    // from 0.
    for (int i = 1; i <= 10; ++i) cols << GridColumn{QStringLiteral("NomCursa%1").arg(i)};
    TDBCampeon->setColumns(cols);
    lay->addWidget(TDBCampeon, 1);

    auto* bottom = new QHBoxLayout;
    lay->addLayout(bottom, 0);
    // The order matters: the two build steps create the grids, slots and buttons that the bind and
    // connect steps then use through the member pointers.
    buildEditArea(bottom);
    buildSidePanels(bottom);
    bindPointsGrid();
    bindRaceSlots();
    connectControls();
}

// The championship's boxes: its name, its ten race slots and its buttons.
void TabChampionships::buildEditArea(QHBoxLayout* bottom)
{
    auto* area = new QFrame(this);
    area->setObjectName(QStringLiteral("TDBCampeonFields"));
    stylePanel(area);
    editArea = area;
    bottom->addWidget(area, 3);
    auto* g = new QGridLayout(area);
    g->setContentsMargins(12, 10, 12, 10);
    g->setVerticalSpacing(6);
    txtCampeon[0] = makeEdit(area, QStringLiteral("txtCampeon(0)"));
    addField(g, 0, 0, QStringLiteral("Label1(24)"), txtCampeon[0], 3);
    for (int i = 0; i < 10; ++i) {
        DBCurses[i] = new DBCombo(QStringLiteral("DBCurses(%1)").arg(i), area);
        // The slots stand in two blocks of five below the name. For i = 7 the row is 1 + 7 % 5 = 3
        // and the column (7 / 5) * 2 = 2, so row 6 is left for the buttons.
        addField(g, 1 + i % 5, (i / 5) * 2, QStringLiteral("Label1(%1)").arg(25 + i), DBCurses[i]);
    }
    auto* buttons = new QHBoxLayout;
    cmdPuntos = makeButton(area, QStringLiteral("cmdPuntos"));
    // Stays off until loadChampionship has read a record whose points can be shown.
    cmdPuntos->setEnabled(false);
    btnClasPilots = makeButton(area, QStringLiteral("btnClasPilots"));
    Command13 = makeButton(area, QStringLiteral("Command13"));
    buttons->addWidget(cmdPuntos);
    buttons->addWidget(btnClasPilots);
    buttons->addStretch(1);
    buttons->addWidget(Command13);
    g->addLayout(buttons, 6, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // The cover is shown when there is no championship left after a deletion or a cancel, and
    // nuevo hides it again.
    PCampeonats = new CoverPanel(QStringLiteral("PCampeonats"), area);
}

// The points and the initial ranking, each a panel beside the boxes.
void TabChampionships::buildSidePanels(QHBoxLayout* bottom)
{
    // Builds one titled panel, hidden at first. The grid and the close button come back through
    // the reference parameters because the return value is the panel itself.
    auto panel = [this, bottom](const QString& name, const QString& title, const QString& gridName,
                                const QString& closeName, TDBGrid*& gridOut, QPushButton*& closeOut) {
        auto* p = new QFrame(this);
        p->setObjectName(name);
        stylePanel(p);
        auto* v = new QVBoxLayout(p);
        auto* head = new QHBoxLayout;
        head->addWidget(makeTitle(p, title), 1);
        closeOut = makeButton(p, closeName);
        closeOut->setFixedSize(28, 24);
        head->addWidget(closeOut);
        v->addLayout(head);
        gridOut = new TDBGrid(gridName, p);
        v->addWidget(gridOut, 1);
        p->hide();
        bottom->addWidget(p, 2);
        return p;
    };
    PanPunts = panel(QStringLiteral("PanPunts"), QStringLiteral("Label2(4)"), QStringLiteral("TDBPunts"),
                     QStringLiteral("Command14"), TDBPunts, Command14);
    PanClasIni = panel(QStringLiteral("PanClasIni"), QStringLiteral("Label2(5)"), QStringLiteral("TDBClasIni"),
                       QStringLiteral("Command1"), TDBClasIni, Command1);
    TDBClasIni->setColumns({{QStringLiteral("Ranking")}, {QStringLiteral("Codi")}, {QStringLiteral("Nom")},
                            {QStringLiteral("Cognoms")}, {QStringLiteral("Punts")}});
    TDBClasIni->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
}

void TabChampionships::bindPointsGrid()
{
    ArrayPunts = new QStandardItemModel(0, punts::Columns, this);
    // The points model has no field names to match, so both columns are bound by their fixed
    // source column.
    TDBPunts->setColumns({{QString(), punts::Position}, {QString(), punts::Points}});
    TDBPunts->setDataSource(ArrayPunts);
    TDBPunts->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    // Cells are selected one by one here, unlike the grid's usual whole rows, because a single
    // position's points are edited.
    TDBPunts->setSelectionBehavior(QAbstractItemView::SelectItems);
    TDBPunts->verticalHeader()->hide();
    // A delegate set for a column takes precedence over the grid's general one, so only the points
    // column gets the digits-only editor.
    TDBPunts->setItemDelegateForColumn(punts::Points, new PointsDelegate(TDBPunts));
    // Points: digits, Backspace and Enter; any key marks the championship changed.
    TDBPunts->KeyPress = [this](int16_t& k) {
        markChanged();
        const bool ok = (k >= '0' && k <= '9') || k == kKeyBackspace || k == kKeyEnter;
        if (!ok) {
            k = 0;
            return;
        }
        // Only a digit on the points column opens the editor; Backspace and Enter are let through
        // without doing so.
        const QModelIndex i = TDBPunts->currentIndex();
        if (i.isValid() && i.column() == punts::Points && k != kKeyBackspace && k != kKeyEnter) {
            TDBPunts->edit(i);
            // The typed digit replaces the text the editor was opened with: 7 typed on a cell
            // holding 25 puts 7 in the editor.
            if (auto* e = TDBPunts->findChild<QLineEdit*>()) e->setText(QString(QChar(k)));
        }
    };
    // Catches values written back by the cell editor. fillPoints blocks the model's signals, so
    // loading a record does not mark it as changed.
    connect(ArrayPunts, &QStandardItemModel::itemChanged, this, [this] { markChanged(); });
}

void TabChampionships::bindRaceSlots()
{
    for (DBCombo* c : DBCurses) {
        // The names are read each time the list is asked for, so a refresh of CursesCampeon shows
        // up without binding the slots again.
        c->listSource = [this] { return dc::fieldValues(f.CursesCampeon, QStringLiteral("NomCursa")); };
        // A race is chosen from the list only: nothing is typed, pasted or
        // dropped into a slot (the Delete key still empties it).
        c->KeyPress = [](int16_t& k) { k = 0; };
        c->lineEdit()->setReadOnly(true);
        c->lineEdit()->setAcceptDrops(false);
        c->setAcceptDrops(false);
        c->KeyDown = [this, c](int& code) {
            if (code == kKeyCodeDelete) c->setText(QString());
            markChanged();
        };
        connect(c, &QComboBox::activated, this, [this, c] {
            if (!c->text().isEmpty()) markChanged();
        });
    }
}

// The two side panels share the same place: opening one hides the other, and a second click on its
// button closes it.
void TabChampionships::connectControls()
{
    connect(TDBCampeon, &TDBGrid::GotFocus, this, &TabChampionships::loadChampionship);
    connect(TDBCampeon, &TDBGrid::RowColChange, this, [this] {
        // gridMoved runs first because loadChampionship reads the current record of Campeon and
        // not the grid's row.
        f.gridMoved(TDBCampeon);
        loadChampionship();
    });
    connect(cmdPuntos, &QPushButton::clicked, this, [this] {
        PanPunts->setVisible(!PanPunts->isVisible());
        PanClasIni->hide();
    });
    connect(btnClasPilots, &QPushButton::clicked, this, [this] {
        PanPunts->hide();
        PanClasIni->setVisible(!PanClasIni->isVisible());
    });
    connect(Command14, &QPushButton::clicked, PanPunts, &QWidget::hide);
    connect(Command1, &QPushButton::clicked, PanClasIni, &QWidget::hide);
}

DataControl* TabChampionships::dataControl() const { return f.Campeon; }

void TabChampionships::markChanged() { f.markModified(index); }

void TabChampionships::onShown()
{
    for (DBCombo* c : DBCurses) c->ReFill();
}

// Fills one row per finishing position, with 0 for each position the list does not reach, so an
// empty list gives a table of zeros. Signals are blocked so that filling does not count as the
// operator's edit.
void TabChampionships::fillPoints(const QList<int>& points)
{
    const bool b = ArrayPunts->blockSignals(true);
    ArrayPunts->clear();
    // clear() also drops the column count, so it is set again before the rows are filled.
    ArrayPunts->setColumnCount(punts::Columns);
    ArrayPunts->setRowCount(punts::Positions);
    for (int i = 0; i < punts::Positions; ++i) {
        auto* pos = new QStandardItem(QString::number(i + 1));
        pos->setEditable(false);
        ArrayPunts->setItem(i, punts::Position, pos);
        ArrayPunts->setItem(i, punts::Points, new QStandardItem(QString::number(points.value(i, 0))));
    }
    ArrayPunts->blockSignals(b);
    // The blocked signals kept the grid's proxy from hearing of the new rows. Setting the same
    // source again resets the proxy and makes them visible.
    TDBPunts->setDataSource(ArrayPunts);
}

// Empties the points grid when there is no championship, with the same blocking and rebinding as
// fillPoints.
void TabChampionships::releasePoints()
{
    const bool b = ArrayPunts->blockSignals(true);
    ArrayPunts->setRowCount(0);
    ArrayPunts->blockSignals(b);
    TDBPunts->setDataSource(ArrayPunts);
}

// Brings the boxes, points and ranking in line with the current record of Campeon. Without a
// record it empties them and returns early, leaving the tab's flags and state as they were; borrar
// and cancelar clear the flags before calling it.
void TabChampionships::loadChampionship()
{
    Arvendo& app = f.app();
    auto b = dc::bof(f.Campeon);
    if (!b.ok()) TrataError(app, b.status());
    if (!b.ok() || *b) {
        txtCampeon[0]->clear();
        for (DBCombo* c : DBCurses) c->setText(QString());
        TrataError(app, dc::setRecordSource(f.PilotsCampeon, QStringLiteral("Select * from pilotscampeonat where "
                                                                            "nomcampeonat = '' order by ranking, codi")));
        f.syncGrids(f.PilotsCampeon);
        cmdPuntos->setEnabled(false);
        releasePoints();
        lockName();
        return;
    }
    auto name = dc::field(f.Campeon, QStringLiteral("NomCampeonat"));
    if (!name.ok()) {
        TrataError(app, name.status());
        return;
    }
    txtCampeon[0]->setText(name->toString());
    for (int n = 1; n <= 10; ++n) {
        auto slot = dc::field(f.Campeon, QStringLiteral("NomCursa%1").arg(n));
        if (!slot.ok()) {
            TrataError(app, slot.status());
            return;
        }
        DBCurses[n - 1]->setText(slot->toString());
    }
    QList<int> points;
    for (int i = 1; i <= 50; ++i) {
        auto p = dc::field(f.Campeon, QStringLiteral("P%1").arg(i));
        // A points field that cannot be read counts as 0 and does not stop the load, unlike a race
        // slot. P1 lands at index 0, which is finishing position 1.
        points << (p.ok() ? p->toInt() : 0);
    }
    fillPoints(points);
    TrataError(app, dc::setRecordSource(f.PilotsCampeon,
                                        QStringLiteral("Select * from pilotscampeonat where nomcampeonat = ") +
                                            dc::quoted(txtCampeon[0]->text()) +
                                            QStringLiteral(" order by ranking, codi")));
    f.syncGrids(f.PilotsCampeon);
    cmdPuntos->setEnabled(true);
    f.clearFlags(index);
    // lockName reads the new-record flag, so it follows clearFlags.
    lockName();
    f.setEstado(frmConfig::TCampeonats, estado::Browsing);
    // The button bar is touched only when this tab is the current one, so a load behind another
    // tab leaves that tab's buttons alone.
    if (f.currentTab() == index) f.BarChk(f.estado(frmConfig::TCampeonats));
}

// The name can be typed only while the record is new. Races and ranking rows refer to a
// championship by its name, so renaming one here would leave them pointing at the old name.
void TabChampionships::lockName()
{
    QLineEdit* name = txtCampeon[0];
    // A locked name looks like a caption, as a locked code does.
    if (name->styleSheet().isEmpty())
        name->setStyleSheet(QStringLiteral("QLineEdit:read-only { background: palette(window); }"));
    name->setReadOnly(!f.registroNuevo(index));
}

void TabChampionships::hidePanels()
{
    PanPunts->hide();
    PanClasIni->hide();
}

// The new-record flag is set before lockName, which would otherwise keep the name read-only. The
// points start as zeros in every position.
void TabChampionships::nuevo()
{
    PCampeonats->hide();
    f.setRegistroNuevo(index, true);
    lockName();
    txtCampeon[0]->clear();
    txtCampeon[0]->setFocus();
    for (DBCombo* c : DBCurses) c->setText(QString());
    fillPoints({});
    hidePanels();
    f.applyEstado(frmConfig::TCampeonats, estado::Editing);
}

// Asks first, then releases the races and deletes the record together, and finally reloads
// whatever record is now current.
void TabChampionships::borrar()
{
    Arvendo& app = f.app();
    if (dc::isEmpty(f.Campeon)) return;
    if (app.ask(f.mensaje(71), mb::YesNo | mb::Exclamation) != mb::Yes) return;
    // The championship's races are released with it, in one transaction:
    // they are offered to other championships again.
    const Status s = dc::inTransaction(f.Campeon, [this]() -> Status {
        // The name is read while the record still exists, since the release of the races needs it.
        // An error in any step returns before the deletion.
        auto name = dc::field(f.Campeon, QStringLiteral("NomCampeonat"));
        if (!name.ok()) return name.status();
        auto db = f.Campeon->openDatabase();
        if (!db.ok()) return db.status();
        if (!name->toString().isEmpty()) {
            Status r = (*db)->exec(QStringLiteral("UPDATE Curses SET NomCampeonat = '' WHERE NomCampeonat = ?"),
                                   {name->toString()});
            if (!r.ok()) return r;
        }
        return dc::deleteCurrent(f.Campeon);
    });
    if (!s.ok()) {
        // This error gets its own message and leaves the tab as it is. Other errors are reported
        // and the refresh still runs, so the tab shows what the database holds.
        if (s.error().number == err::DuplicateKey) {
            app.dialogs().msgBox(f.mensaje(80), mb::Information);
            return;
        }
        TrataError(app, s);
    }
    TrataError(app, dc::refresh(f.Campeon));
    f.syncGrids(f.Campeon);
    f.clearFlags(index);
    hidePanels();
    if (dc::isEmpty(f.Campeon)) PCampeonats->show();
    // loadChampionship sets the state to Browsing when it finds a record, so the state from before
    // is saved and put back, on the bar as well.
    const QString keep = f.estado(frmConfig::TCampeonats);
    loadChampionship();
    f.setEstado(frmConfig::TCampeonats, keep);
    f.BarChk(keep);
    refreshRaceLists();
}

// CursesCampeon is refreshed before the slots refill, since their lists are read from it. The race
// tab's own data is then refreshed around the name of its current race, or an invalid value when
// it has none.
void TabChampionships::refreshRaceLists()
{
    Arvendo& app = f.app();
    TrataError(app, dc::refresh(f.CursesCampeon));
    for (DBCombo* c : DBCurses) c->ReFill();
    const QVariant current = dc::isEmpty(f.Curses) ? QVariant() : f.Curses->recordset()->value(QStringLiteral("NomCursa"));
    TrataError(app, refreshKeeping(f.Curses, QStringLiteral("NomCursa"), current));
    f.syncGrids(f.Curses);
}

// Refreshes this tab after a race is gone. The boxes are reloaded only when no new or changed
// championship is being typed, so unsaved input survives; the slot lists are read again either
// way.
void TabChampionships::raceDeleted()
{
    Arvendo& app = f.app();
    const QVariant current =
        dc::isEmpty(f.Campeon) ? QVariant() : f.Campeon->recordset()->value(QStringLiteral("NomCampeonat"));
    TrataError(app, refreshKeeping(f.Campeon, QStringLiteral("NomCampeonat"), current));
    f.syncGrids(f.Campeon);
    if (!f.registroNuevo(index) && !f.modificado(index)) loadChampionship();
    TrataError(app, dc::refresh(f.CursesCampeon));
    for (DBCombo* c : DBCurses) c->ReFill();
}

void TabChampionships::cancelar()
{
    Arvendo& app = f.app();
    // The row is noted before the refresh, which may move the current record.
    const int row = dc::currentRow(f.Campeon);
    TrataError(app, dc::refresh(f.Campeon));
    // Returns to the same row, or to the last one if there are now fewer: row 4 with 3 rows left
    // gives min(4, 2) = 2.
    if (!dc::isEmpty(f.Campeon) && row >= 0)
        TrataError(app, dc::moveTo(f.Campeon, std::min(row, dc::rowCount(f.Campeon) - 1)));
    f.syncGrids(f.Campeon);
    hidePanels();
    f.applyEstado(frmConfig::TCampeonats, estado::Browsing);
    // The flags are cleared before the load because its early return for an empty table does not
    // clear them.
    f.clearFlags(index);
    if (dc::isEmpty(f.Campeon)) PCampeonats->show();
    loadChampionship();
}

}  // namespace vk
