/*
 * Ties the widgets of a race tab to the session that holds the race. Clicks, keys and row changes
 * reach the handlers through the connections and event filters set up in the constructor. Handlers
 * that change a table write to the database, refresh the data control and then sync the grids that
 * show it. session.definition mirrors the race's values in memory, and definitionChanged() is
 * called after a group of its fields has been set. The enabled state of cmdSaveCarrera serves as
 * the mark for unsaved race values. The lane-change list has to pass ValidaCambioCarril before
 * groupings are made or values are saved.
 */
#include "RacePanel.h"
#include "RaceServices.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "GridPrint.h"
#include "DataTableModel.h"
#include "Database.h"
#include "HeatSelection.h"
#include "LaneList.h"
#include "LaneListTexts.h"
#include "Participants.h"
#include "KindOptions.h"
#include "RaceSession.h"
#include "RaceValues.h"
#include "Recordset.h"
#include "TDBGrid.h"
#include "TabGeneral.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "Zelq.h"
#include "frmConfig.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>

namespace vk {

namespace {

// Cells of a grid that the operator may not edit.
class ReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A null editor makes the view leave the cell closed, whatever flags the model gives it.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// The ranking cell takes digits; an empty ranking is stored as 0.
class RankingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        // The pattern also matches empty text, so a ranking can be cleared while typing. The
        // validator is a child of the editor and is deleted with it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        // toLongLong returns 0 when the digits do not fit in 64 bits, so an oversized number is
        // stored as 0, like an empty one.
        model->setData(index, text.isEmpty() ? QVariant(0) : QVariant(text.toLongLong()));
    }
};

// The pilots by team: consecutive rows of one team share a background.
class TeamBandDelegate : public QStyledItemDelegate {
public:
    TeamBandDelegate(int teamColumn, QObject* parent) : QStyledItemDelegate(parent), teamColumn_(teamColumn) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QAbstractItemModel* m = index.model();
        if (!m) return;
        QStringList teams;
        // The band of a row depends on the teams above it, so the names are collected from row 0
        // down to the row being painted. That row is the last entry, which is why back() is its
        // band, and the list can't be empty. Painting row 5 reads six names.
        for (int r = 0; r <= index.row(); ++r) teams << m->index(r, teamColumn_).data().toString();
        const int band = teamBands(teams).back();
        if (band >= 0) option->backgroundBrush = RacePanel::teamBand(band);
    }

private:
    int teamColumn_;
};

QString cellText(TDBGrid* grid, int row, int column)
{
    return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
}

// Reads the edit value, which keeps its type, where cellText gives the displayed text. The
// double-click handlers use it for codes that go on to the database functions.
QVariant cellValue(TDBGrid* grid, int row, int column)
{
    return grid->model()->index(row, column).data(Qt::EditRole);
}

// Qt ignores setChecked(false) on the checked button of an auto-exclusive set, so the exclusivity
// is lifted for the moment of the change and then put back as it was. Null entries are skipped.
void uncheckAll(std::initializer_list<QRadioButton*> options)
{
    for (QRadioButton* b : options) {
        if (!b) continue;
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(exclusive);
    }
}

// The grid's sort field by column, and the record source it gives.
struct SortColumn {
    const char* field;
};

// Text of a list value for a message. The fraction is cut off, so 3.7 reads "3"; infinity and NaN
// have no whole-number form and read "?".
QString valueText(double v)
{
    if (!std::isfinite(v)) return QStringLiteral("?");
    return QString::number(qint64(v));
}

}  // namespace

// These colour numbers keep red in the lowest byte: 12640511 is 0xC0E0FF, so red is 0xFF, green
// 0xE0 and blue 0xC0. Band 0 gets the orange and every other band the yellow.
QColor RacePanel::teamBand(int band)
{
    // 12640511 and 12648447 as the grid's colours: light orange, light yellow.
    return band == 0 ? QColor(0xFF, 0xE0, 0xC0) : QColor(0xFF, 0xFF, 0xC0);
}

// The panel is a child of the tab, so it is deleted with it. printGrid and startDrag get default
// implementations here and are plain members that can be replaced; their callers test them before
// use.
RacePanel::RacePanel(frmConfig& form, TabRaces& tab)
    : QObject(&tab), f(form), t(tab), app(form.app()), session(form.session())
{
    printGrid = [this](const QString& title, const QString& html) {
        QPrinter printer(QPrinter::HighResolution);
        (void)gridprint::setUp(printer, gridprint::portrait(200));
        // A dialog that is not accepted ends the job before anything is printed.
        if (!gridprint::printDialog(app.dialogs(), title)(printer)) return;
        (void)gridprint::printHtml(printer, title, html, gridprint::portrait(200));
    };
    // QDrag takes ownership of the mime data, so the caller must not delete it after this call.
    // exec() returns only when the drag has ended.
    startDrag = [this](QMimeData* data) {
        auto* drag = new QDrag(t.TDBCursaP);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction | Qt::CopyAction);
    };
    wire();
}

void RacePanel::wire()
{
    // Boxes of the race values: lengths and key rules.
    t.txtCambioCarril->setMaxLength(250);
    // Without a validator the box takes any single character. generateGroupings replaces a value
    // that does not come out above 0 with 2.
    t.txtAgrup->setValidator(nullptr);
    t.txtAgrup->setMaxLength(1);
    if (t.txtAgrup->text().isEmpty()) t.txtAgrup->setText(QStringLiteral("2"));
    if (t.txtRep->text().isEmpty()) t.txtRep->setText(QStringLiteral("3"));
    t.txtNumMangas->setValidator(nullptr);
    t.txtNumMangas->setMaxLength(2);
    // Enabled means that there are unsaved race values: the handlers below switch the button on, a
    // successful save switches it off, and Command11_Click reads it before closing the panel. The
    // text boxes connect to textEdited, which only the operator's input emits, so a setText() from
    // code does not set the mark.
    t.cmdSaveCarrera->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(t.txtRep), static_cast<QWidget*>(t.TDBGrid3)})
        w->installEventFilter(this);
    // A key that changes the list or the groupings marks the values unsaved;
    // moving the cursor (arrows, Home, End) or a lone Shift does not.
    for (QLineEdit* e : {t.txtCambioCarril, t.txtAgrup})
        connect(e, &QLineEdit::textEdited, this, [this] { t.cmdSaveCarrera->setEnabled(true); });
    // Mouse events of an item view arrive at its viewport and not at the view, so the drag is
    // watched for there.
    t.TDBCursaP->viewport()->installEventFilter(this);
    // Told apart by this pointer: the filter is still asked while the tab's
    // grids are deleted, when the grid may be gone already.
    pilotsViewport_ = t.TDBCursaP->viewport();

    connect(t.Command26, &QPushButton::clicked, this, &RacePanel::Command26_Click);
    connect(t.cmdSaveCarrera, &QPushButton::clicked, this, &RacePanel::cmdSaveCarrera_Click);
    // idToggled is emitted for the button going off as well as for the one going on. Acting on the
    // second only runs the handler once per change, and it also runs when code checks a button.
    connect(t.optCursaGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) optCursa_Click(id);
    });
    connect(t.optEntreGroup, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) optEntre_Click(id);
    });
    connect(t.chkAgrup, &QCheckBox::toggled, this, &RacePanel::chkAgrup_Click);
    connect(t.chkCrono, &QCheckBox::toggled, this, &RacePanel::chkCrono_Click);
    connect(t.ChkRepeticion, &QCheckBox::toggled, this, &RacePanel::ChkRepeticion_Click);
    // After the tab has shown the race (its own connections come first).
    connect(t.TDBCursa, &TDBGrid::RowColChange, this, [this] {
        // The order matters: raceRowChanged empties the list and heat boxes, and syncDefinition
        // then copies them. The other way round the definition would keep the list and heat of the
        // race left behind.
        raceRowChanged();
        syncDefinition();
    });
    connect(t.TDBCursa, &TDBGrid::GotFocus, this, &RacePanel::syncDefinition);
    // A key in the track combo edits the race; Delete empties the track.
    t.DBCursa->KeyDown = [this](int& code) {
        if (code == kKeyCodeDelete) t.DBCursa->setText(QString());
        f.markModified(t.index);
    };

    // Pilots panel.
    connect(t.cmdCursaPilots, &QPushButton::clicked, this, [this] {
        const bool practice = t.optCursa[kind::Practice]->isChecked();
        // Practice has no ranking, so column 3 is hidden and the other three columns get the wider
        // set of widths.
        t.TDBGrid1->setColumnHidden(3, practice);
        // Twips of the design widths, at 15 twips a pixel.
        const double widths[2][3] = {{524.9764, 1530.142, 2294.929}, {724.9764, 1780.142, 2544.929}};
        // The division is cut to whole pixels: 1530.142 / 15 gives 102, and 524.9764 / 15, just
        // under 35, gives 34.
        for (int c = 0; c < 3; ++c) t.TDBGrid1->setColumnWidth(c, int(widths[practice ? 1 : 0][c] / 15));
        // Tag names the field that the typed search looks in. The heading clicks change it, and
        // opening the panel sets it back to the code.
        t.TDBGrid1->Tag = QStringLiteral("Codi");
        t.TDBCursaPilots->Tag = QStringLiteral("Codi");
    });
    connect(t.TDBCursaPilots, &TDBGrid::DblClick, this, &RacePanel::TDBCursaPilots_DblClick);
    connect(t.TDBCursaPilots, &TDBGrid::HeadClick, this, &RacePanel::TDBCursaPilots_HeadClick);
    t.TDBCursaPilots->KeyPress = [this](int16_t& k) { TDBCursaPilots_KeyPress(k); };
    connect(t.TDBGrid1, &TDBGrid::DblClick, this, &RacePanel::TDBGrid1_DblClick);
    connect(t.TDBGrid1, &TDBGrid::HeadClick, this, &RacePanel::TDBGrid1_HeadClick);
    t.TDBGrid1->KeyPress = [this](int16_t& k) { TDBGrid1_KeyPress(k); };
    dc::model(session.PilotsCursa);  // created before the grids edit it
    if (auto* m = qobject_cast<DataTableModel*>(dc::model(session.PilotsCursa))) m->setEditable(true);
    for (int c = 0; c < 3; ++c) t.TDBGrid1->setItemDelegateForColumn(c, new ReadOnlyDelegate(t.TDBGrid1));
    t.TDBGrid1->setItemDelegateForColumn(3, new RankingDelegate(t.TDBGrid1));
    // A double click removes the pilot; the ranking is typed.
    t.TDBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Only TDBGrid1 edits the race's pilots; the other grids of the table stay read-only.
    for (TDBGrid* g : {t.TDBGrid7, t.TDBEntreP}) g->setItemDelegate(new ReadOnlyDelegate(g));
    connect(t.Command9, &QPushButton::clicked, this, &RacePanel::Command9_Click);
    connect(t.Command27, &QPushButton::clicked, this, &RacePanel::Command27_Click);
    connect(t.btnPilotsPrint, &QPushButton::clicked, this, &RacePanel::btnPilotsPrint_Click);

    // Teams panel.
    connect(t.TDBGrid2, &TDBGrid::DblClick, this, &RacePanel::TDBGrid2_DblClick);
    connect(t.TDBGrid3, &TDBGrid::DblClick, this, &RacePanel::TDBGrid3_DblClick);
    connect(t.Command12, &QPushButton::clicked, this, &RacePanel::Command12_Click);
    connect(t.btnEquipsPrint, &QPushButton::clicked, this, &RacePanel::btnEquipsPrint_Click);
    t.TDBGrid7->setItemDelegate(new TeamBandDelegate(3, t.TDBGrid7));

    // Race panel.
    connect(t.Command28, &QPushButton::clicked, this, &RacePanel::Command28_Click);
    connect(t.Command10, &QPushButton::clicked, this, &RacePanel::Command10_Click);
    connect(t.Command11, &QPushButton::clicked, this, &RacePanel::Command11_Click);
    connect(t.Command4, &QPushButton::clicked, this, &RacePanel::Command4_Click);
    connect(t.TDBGrid4, &TDBGrid::DblClick, this, &RacePanel::TDBGrid4_DblClick);
    connect(t.TDBCursaP, &TDBGrid::HeadClick, this, &RacePanel::TDBCursaP_HeadClick);
    t.TDBCursaP->KeyPress = [this](int16_t& k) { TDBCursaP_KeyPress(k); };
    t.TDBCursaP->setAcceptDrops(false);  // a seat dropped on the list stays where it was
}

// Kept apart from wire(), which the constructor runs, because it reaches into other tabs:
// tabRapida and tabGeneral must exist when it is called.
void RacePanel::wireOtherTabs()
{
    // The quick race's heats box: digits and Backspace, each marking the tab.
    f.tabRapida->txtMangasR->installEventFilter(this);

    // "Ocultar publicidad": hides the main window's banner.
    connect(f.tabGeneral->Check1, &QCheckBox::toggled, this, [this](bool hide) {
        // The banner is looked up by object name at every toggle, so it may be created after this
        // connection. Without one the toggle does nothing.
        if (QWidget* banner = f.window()->findChild<QWidget*>(QStringLiteral("Picture1"))) banner->setVisible(!hide);
    });
}

// Used when a callable that this panel expects has not been set: the operator gets an error naming
// it instead of a click without effect.
void RacePanel::reportMissing(const QString& what)
{
    TrataError(app, ErrorInfo{err::InvalidProcedure, QStringLiteral("%1 is not available.").arg(what)});
}

// ---------------------------------------------------------------------------
// Lane-change list and groupings

bool RacePanel::ValidaCambioCarril()
{
    using V = RaceLaneCheck::Verdict;
    // The normalised list goes into the box before the verdict is looked at, so the selection made
    // below applies to that text. The definition takes the list and the additional seats and
    // positions on a refusal too; callers must go by the returned value.
    const RaceLaneCheck r = checkRaceLaneList(t.txtCambioCarril->text(), wholeNumber(t.txtCursa[1]->text()));
    t.txtCambioCarril->setText(r.normalised);
    RaceDefinition& d = session.definition;
    d.laneChangeList = r.normalised;
    d.additionalSeats = r.additionalSeats;
    d.additionalPositions = r.additionalPositions;
    Dialogs& dialogs = app.dialogs();
    switch (r.verdict) {
    case V::Ok:
        return true;
    // No message for these two: they only move the focus to the list and return false.
    // cmdSaveCarrera_Click shows its own message for an empty list.
    case V::Empty:
    case V::NoLanes:
        break;
    case V::BadLane:
    case V::RepeatedLane:
        dialogs.msgBox(f.mensaje(5) + valueText(r.badValue) + f.mensaje(6), mb::Critical, wrongLaneTitle(app.Idioma));
        t.txtCambioCarril->setFocus();
        // Marks two characters from the start of the offending lane, so the operator can type over
        // it.
        t.txtCambioCarril->setSelection(r.badStart, 2);
        return false;
    case V::MoreLanes:
        dialogs.msgBox(f.mensaje(2), mb::Critical);
        break;
    case V::FewerLanes:
        dialogs.msgBox(f.mensaje(3), mb::Critical);
        break;
    }
    t.txtCambioCarril->setFocus();
    return false;
}

// The test for a running race is made here and not in generateGroupings, so code that calls that
// method directly has to make the test itself.
void RacePanel::Command26_Click()
{
    // A run owns the race: its groupings stay as it started them.
    if (t.runOwnsPanel()) return;
    generateGroupings();
}

// The lane check comes first for a second reason: it sets definition.additionalSeats, which
// makeGroupings needs. When makeGroupings refuses, the method returns before the combo and
// groupingSize are touched, so the earlier groupings stay.
void RacePanel::generateGroupings()
{
    // Groupings are cut from a list that passed its check only.
    if (!ValidaCambioCarril()) return;
    // A box that gives 0 or less is corrected to 2, and the correction is shown, so the operator
    // sees the number that was used.
    int groups = wholeNumber(t.txtAgrup->text());
    if (groups <= 0) {
        t.txtAgrup->setText(QStringLiteral("2"));
        groups = 2;
    }
    const int lanes = wholeNumber(t.txtCursa[1]->text());
    const Groupings g = makeGroupings(t.txtCambioCarril->text(), lanes, session.definition.additionalSeats, groups);
    if (g.verdict != Groupings::Verdict::Ok) {
        app.dialogs().msgBox(groupingsRefusal(g.verdict, app.Idioma));
        return;
    }
    // New groupings count as unsaved values. They replace the items of the combo, and
    // definitionChanged() comes last, when the size is already set.
    t.cmdSaveCarrera->setEnabled(true);
    session.definition.groupingSize = g.positionsPerGroup;
    t.cmbAgrup->clear();
    t.cmbAgrup->addItems(g.items);
    session.definitionChanged();
}

// ---------------------------------------------------------------------------
// Race kind and options

void RacePanel::optCursa_Click(int index)
{
    const KindEffect e = kindRule(index);
    if (e.participants) {
        // A real change already runs optEntre_Click through the group's signal, and the direct
        // call then runs it again. That gives the same result, as the handler only sets the state
        // of two buttons. A kind that fixes no participants leaves the selection as it is.
        t.optEntre[*e.participants]->setChecked(true);
        optEntre_Click(*e.participants);  // also when it was selected already
    }
    t.SSPanel1->setEnabled(e.choiceEnabled);
}

// Index 1 stands for a race by teams, as syncDefinition reads it. Only the two roster buttons
// change here; definition.byTeams is set in syncDefinition.
void RacePanel::optEntre_Click(int index)
{
    const RosterButtons b = participantsRule(index);
    t.cmdCursaPilots->setEnabled(b.pilots);
    t.cmdCursaEquips->setEnabled(b.teams);
}

void RacePanel::chkAgrup_Click()
{
    t.cmdSaveCarrera->setEnabled(true);
    // Switching groupings off drops their size. Switching them on again does not bring it back: it
    // stays 0 until generateGroupings works it out anew.
    if (!t.chkAgrup->isChecked()) {
        session.definition.groupingSize = 0;
    }
    session.definition.groupings = t.chkAgrup->isChecked();
}

void RacePanel::chkCrono_Click()
{
    // Once heats exist the timed heat is no longer saved.
    if (dc::isEmpty(session.Estado)) t.cmdSaveCarrera->setEnabled(true);
}

void RacePanel::ChkRepeticion_Click()
{
    t.cmdSaveCarrera->setEnabled(true);
    int& passes = session.definition.passes;
    // Off sets the count to 1, so the next switch to on reads the box again: "3" gives 3, and a
    // number above 255 is limited to 255. A count above 1 that the definition already holds is
    // kept.
    if (!t.ChkRepeticion->isChecked()) passes = 1;
    else if (passes <= 1) passes = std::clamp(wholeNumber(t.txtRep->text()), 0, 255);
    session.definition.repeatPasses = t.ChkRepeticion->isChecked();
}

void RacePanel::raceRowChanged()
{
    // The plan's model reads this array through a pointer and can't notice that it was emptied, so
    // Rebind() has to follow. Before planModel() has first run there may be no such model, and the
    // cast then gives null.
    session.ArrayMangas.clear();
    if (Table2DModel* m = qobject_cast<Table2DModel*>(t.TDBCursaM->dataSource())) m->Rebind();
    uncheckAll({t.optManga[0], t.optManga[1], t.optMangaC[0], t.optMangaC[1]});
    t.txtMangaAct->clear();
    t.txtCambioCarril->clear();
    t.chkCrono->setChecked(false);
}

// Copies name, lanes, kind, participants, list and heat from the widgets. The additional seats and
// positions that depend on the list are not worked out here; ValidaCambioCarril sets them.
void RacePanel::syncDefinition()
{
    RaceDefinition& d = session.definition;
    d.name = t.txtCursa[0]->text();
    d.lanes = wholeNumber(t.txtCursa[1]->text());
    // checkedId() is -1 when no kind is selected, and fromIndex is given that value as it is.
    d.kind = RaceKind::fromIndex(t.optCursaGroup->checkedId());
    d.byTeams = t.optEntre[1]->isChecked();
    d.laneChangeList = t.txtCambioCarril->text();
    // An empty box counts as 0, the number that TDBGrid4_DblClick also sets for the timed heat.
    d.currentHeat = t.txtMangaAct->text().isEmpty() ? 0 : wholeNumber(t.txtMangaAct->text());
    session.definitionChanged();
}

// ---------------------------------------------------------------------------
// Race values

void RacePanel::cmdSaveCarrera_Click()
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    Dialogs& dialogs = app.dialogs();
    // A list of commas or blanks only is as empty as no list.
    if (normaliseLaneChangeList(t.txtCambioCarril->text()).trimmed().isEmpty())
        dialogs.msgBox(f.mensaje(4), mb::Information);
    // The message about an empty list does not end the save by itself. An Empty verdict from
    // ValidaCambioCarril does, and that method stays silent about it, so the operator is not told
    // twice.
    const int lanes = wholeNumber(t.txtCursa[1]->text());
    // The timed lane is checked only when a timed heat is wanted: it must be filled in, numeric
    // and one of the race's lanes. A failed check ends the save before the database is opened.
    if (t.chkCrono->isChecked()) {
        const QString field = f.aviso(QStringLiteral("Aviso:CampoCarrilCrono"));
        if (!CompruebaVacio(app, t.txtCarrilCrono, field)) return;
        if (!CompruebaNumerico(app, t.txtCarrilCrono, field)) return;
        // A lane of 0 or below is no lane either.
        if (!timedLaneFits(t.txtCarrilCrono->text(), lanes)) {
            dialogs.msgBox(f.mensaje(10), mb::Critical);
            t.txtCarrilCrono->setFocus();
            return;
        }
    }
    if (!ValidaCambioCarril()) return;

    // Filled only after ValidaCambioCarril, which rewrites the list box, so the list that is saved
    // is the normalised one.
    RaceValuesInput in;
    in.lanes = lanes;
    in.list = t.txtCambioCarril->text();
    in.timed = t.chkCrono->isChecked();
    in.timedLane = t.txtCarrilCrono->text();
    in.repeat = t.ChkRepeticion->isChecked();
    in.passes = t.txtRep->text();
    in.groupings = t.chkAgrup->isChecked();
    in.groups = t.txtAgrup->text();

    auto db = session.Config->openDatabase();
    if (!db.ok()) {
        TrataError(app, db.status());
        return;
    }
    // No heats yet means a first save. This is read before the save because Estado is refreshed
    // further down and the answer could then differ.
    const bool first = dc::isEmpty(session.Estado);
    if (first) session.General->release();  // its table is about to change
    auto saved = saveRaceValues(**db, in);
    // The refresh runs after a failed save too, since the control was released in either case. The
    // record source is set again only when the save succeeded.
    if (first) {
        if (saved.ok()) session.General->setRecordSource(QStringLiteral("General"));
        TrataError(app, dc::refresh(session.General));
    }
    if (!saved.ok()) {
        TrataError(app, saved.error());
        return;  // nothing was written; the values stay unsaved
    }
    TrataError(app, dc::refresh(session.Config));
    TrataError(app, dc::refresh(session.Estado));
    f.syncGrids(session.Estado);
    // On a later save the boxes go back to the values that saveRaceValues returned, so what the
    // operator typed for the timed heat doesn't stay on screen as if it had been stored.
    if (!saved->firstSave) {
        t.txtCarrilCrono->setText(saved->carrilCrono.isNull() ? QString() : saved->carrilCrono.toString());
        t.chkCrono->setChecked(saved->crono);
    }
    // Filled after the boxes were put back, because timedHeat and timedLane are read from them.
    // The passes come from the save's result and not from the text of the box.
    RaceDefinition& d = session.definition;
    d.passes = saved->passes;
    d.repeatPasses = in.repeat;
    d.groupings = in.groupings;
    d.timedHeat = t.chkCrono->isChecked();
    d.timedLane = wholeNumber(t.txtCarrilCrono->text());
    d.laneChangeList = in.list;
    session.definitionChanged();
    t.frmMangas->setEnabled(true);
    // This has to stay last: setChecked() above can run chkCrono_Click, which enables the button
    // while there are no heats.
    t.cmdSaveCarrera->setEnabled(false);
}

// ---------------------------------------------------------------------------
// Participants

void RacePanel::TDBCursaPilots_DblClick()
{
    const int row = t.TDBCursaPilots->currentRow();
    if (row < 0) return;
    auto db = session.PilotsCursa->openDatabase();
    if (!db.ok()) {
        TrataError(app, db.status());
        return;
    }
    // Columns 0 to 2 are code, name and surname, the order that TDBCursaPilots_HeadClick also
    // relies on. The code keeps its type; the names are taken as shown.
    const PilotEntry p{cellValue(t.TDBCursaPilots, row, 0), cellText(t.TDBCursaPilots, row, 1),
                       cellText(t.TDBCursaPilots, row, 2)};
    auto added = addRacePilot(**db, p);
    if (!added.ok()) {
        TrataError(app, added.error());
        return;
    }
    // A result of false is not an error: the pilot was not added, message 21 says so, and nothing
    // needs a refresh.
    if (!*added) {
        app.dialogs().msgBox(f.mensaje(21), mb::Information);
        return;
    }
    TrataError(app, dc::refresh(session.PilotsCursa));
    f.syncGrids(session.PilotsCursa);
}

void RacePanel::TDBCursaPilots_HeadClick(int column)
{
    static const char* const fields[] = {"Codi", "Nom", "Cognoms"};
    // The test protects the array access below. The field name comes from that fixed array, so
    // nothing but one of its three names can enter the SQL text.
    if (column < 0 || column > 2) return;
    const QString field = QString::fromLatin1(fields[column]);
    t.TDBCursaPilots->Tag = field;
    TrataError(app, dc::setRecordSource(f.Pilots, QStringLiteral("Select * from pilots order by ") + field));
    f.syncGrids(f.Pilots);
}

void RacePanel::TDBCursaPilots_KeyPress(int16_t& keyAscii)
{
    // The search text is shared by the grids with typed search. ageOut comes first, so that
    // characters from before a long pause are not joined to this key, and Timer4 is restarted with
    // each key. BuscaRegistro searches the control's records, and syncGrids then brings the grids
    // to the record found.
    app.busqueda.ageOut(app.clock().monotonicMs(), frmConfig::kTypeAheadPauseMs);
    f.Timer4->start();
    if (t.TDBCursaPilots->Tag.isEmpty()) t.TDBCursaPilots->Tag = QStringLiteral("Codi");
    BuscaRegistro(app, app.busqueda, *f.Pilots, t.TDBCursaPilots->Tag, keyAscii);
    f.syncGrids(f.Pilots);
}

void RacePanel::TDBGrid1_DblClick()
{
    // deleteCurrent acts on the control's current record and not on the grid's row, so the control
    // is first moved to the row that was double-clicked.
    f.gridMoved(t.TDBGrid1);
    if (app.ask(f.mensaje(22), mb::YesNo | mb::Question) != mb::Yes) return;
    TrataError(app, dc::deleteCurrent(session.PilotsCursa));
    TrataError(app, dc::refresh(session.PilotsCursa));
    f.syncGrids(session.PilotsCursa);
}

void RacePanel::TDBGrid1_HeadClick(int column)
{
    static const char* const fields[] = {"Codi", "Nom", "Cognoms", "Ranking"};
    if (column < 0 || column > 3) return;
    const QString field = QString::fromLatin1(fields[column]);
    t.TDBGrid1->Tag = field;
    TrataError(app, dc::setRecordSource(session.PilotsCursa, QStringLiteral("Select * from pilotscursa order by ") + field));
    f.syncGrids(session.PilotsCursa);
}

void RacePanel::TDBGrid1_KeyPress(int16_t& keyAscii)
{
    app.busqueda.ageOut(app.clock().monotonicMs(), frmConfig::kTypeAheadPauseMs);
    f.Timer4->start();
    if (t.TDBGrid1->Tag.isEmpty()) t.TDBGrid1->Tag = QStringLiteral("Codi");
    BuscaRegistro(app, app.busqueda, *session.PilotsCursa, t.TDBGrid1->Tag, keyAscii);
    f.syncGrids(session.PilotsCursa);
    // The grid's cells take digits only; letters only search. Only the
    // ranking cell takes typing at all.
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    // The search above has already used the key, so it can be dropped here by setting it to 0. An
    // "a" searches and is then dropped; a "5" searches too, and it reaches a cell only when the
    // current column is 3, the ranking.
    if (!digit && keyAscii != kKeyEnter && keyAscii != kKeyBackspace) keyAscii = 0;
    if (t.TDBGrid1->currentIndex().column() != 3) keyAscii = 0;
}

void RacePanel::TDBGrid2_DblClick()
{
    const int row = t.TDBGrid2->currentRow();
    if (row < 0) return;
    auto race = session.EquipsCursa->openDatabase();
    if (!race.ok()) {
        TrataError(app, race.status());
        return;
    }
    // Both databases must open before anything is changed: one holds the race's teams, the other
    // the master data handed to addRaceTeam with it.
    auto master = f.PilotsE->openDatabase();
    if (!master.ok()) {
        TrataError(app, master.status());
        return;
    }
    auto added = addRaceTeam(**race, **master, {cellValue(t.TDBGrid2, row, 0), cellText(t.TDBGrid2, row, 1)});
    if (!added.ok()) {
        TrataError(app, added.error());
        return;
    }
    if (!added->added) {
        app.dialogs().msgBox(f.mensaje(23), mb::Information);
        return;
    }
    TrataError(app, dc::refresh(session.EquipsCursa));
    f.syncGrids(session.EquipsCursa);
    // Adding a team can change the race's pilots as well, so both controls are refreshed.
    TrataError(app, dc::refresh(session.PilotsCursa));
    f.syncGrids(session.PilotsCursa);
}

void RacePanel::TDBGrid3_DblClick()
{
    // Also runs for the Delete key, through eventFilter. The control is moved to the grid's row
    // first, because the code of the team to remove is read from the control's current record.
    f.gridMoved(t.TDBGrid3);
    if (app.ask(f.mensaje(24), mb::YesNo | mb::Question) != mb::Yes) return;
    auto code = dc::field(session.EquipsCursa, QStringLiteral("Codi"));
    if (!code.ok()) {
        TrataError(app, code.error());
        return;
    }
    auto db = session.EquipsCursa->openDatabase();
    if (!db.ok()) {
        TrataError(app, db.status());
        return;
    }
    // The refreshes run even when the removal reports an error, so the grids show what the tables
    // hold.
    TrataError(app, removeRaceTeam(**db, *code));
    TrataError(app, dc::refresh(session.PilotsCursa));
    f.syncGrids(session.PilotsCursa);
    TrataError(app, dc::refresh(session.EquipsCursa));
    f.syncGrids(session.EquipsCursa);
}

QString RacePanel::copyAllQuestion() const { return f.aviso(QStringLiteral("Aviso:CopiarTodos")); }

void RacePanel::Command9_Click()
{
    // With no master pilots to copy the handler stops here; going on would replace the race's
    // pilots with an empty list.
    Recordset* master = f.Pilots->recordset();
    if (!master->isOpen() || master->RecordCount() == 0) return;
    // The race's pilots, rankings and teams go: the operator says so first.
    if (app.ask(copyAllQuestion(), mb::YesNo | mb::Question) != mb::Yes) return;
    const int codi = master->fieldIndex(QStringLiteral("Codi"));
    const int nom = master->fieldIndex(QStringLiteral("Nom"));
    const int cognoms = master->fieldIndex(QStringLiteral("Cognoms"));
    // The whole list is read into memory first, and replaceRacePilots gets it in one call.
    std::vector<PilotEntry> pilots;
    for (int r = 0; r < master->RecordCount(); ++r)
        pilots.push_back({master->valueAt(r, codi), master->valueAt(r, nom).toString(), master->valueAt(r, cognoms).toString()});
    auto db = session.PilotsCursa->openDatabase();
    if (!db.ok()) {
        TrataError(app, db.status());
        return;
    }
    TrataError(app, replaceRacePilots(**db, pilots));
    TrataError(app, dc::refresh(session.PilotsCursa));
    f.syncGrids(session.PilotsCursa);
}

void RacePanel::Command12_Click()
{
    // Its own flag, not whether it is on screen: the panel may be covered.
    t.TDBGrid7->setHidden(!t.TDBGrid7->isHidden());
    // Read after the toggle: text 14 belongs to the hidden grid and text 13 to the visible one.
    t.Command12->setText(f.mensaje(t.TDBGrid7->isHidden() ? 14 : 13));
}

void RacePanel::Command27_Click()
{
    if (!showAddPilot) return reportMissing(QStringLiteral("frmPilots"));
    showAddPilot();
}

void RacePanel::Command28_Click()
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    if (!showAddPilot) return reportMissing(QStringLiteral("frmPilots"));
    showAddPilot();
    // This panel lists the participants still to place, so that control is refreshed once the call
    // returns and a pilot added meanwhile can appear.
    TrataError(app, dc::refresh(session.PilotsCursa1));
    f.syncGrids(session.PilotsCursa1);
}

void RacePanel::Command10_Click()
{
    if (f.mnuEsta) f.mnuEsta->popup(QCursor::pos());
}

// Builds a table with every row of the model, not just those scrolled into view. Hidden columns
// are left out of both heading and rows, which keeps the two aligned; in practice, for example,
// the pilots print without ranking. Texts are escaped, so a name with "<" or "&" prints as it was
// typed.
QString RacePanel::gridHtml(TDBGrid* grid) const
{
    QAbstractItemModel* m = grid->model();
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        html += QStringLiteral("<th>") + m->headerData(c, Qt::Horizontal).toString().toHtmlEscaped() + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    for (int r = 0; r < m->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < m->columnCount(); ++c) {
            if (grid->isColumnHidden(c)) continue;
            html += QStringLiteral("<td>") + m->index(r, c).data().toString().toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void RacePanel::btnPilotsPrint_Click()
{
    if (printGrid) printGrid(t.txtCursa[0]->text(), gridHtml(t.TDBGrid1));
    else TrataError(app, unwiredService(QStringLiteral("RacePanel::printGrid")));
}

void RacePanel::btnEquipsPrint_Click()
{
    // Prints the grid the operator has chosen with Command12: the pilots by team while it is
    // shown, otherwise the teams.
    TDBGrid* grid = t.TDBGrid7->isHidden() ? t.TDBGrid3 : t.TDBGrid7;
    if (printGrid) printGrid(t.txtCursa[0]->text(), gridHtml(grid));
    else TrataError(app, unwiredService(QStringLiteral("RacePanel::printGrid")));
}

void RacePanel::Command11_Click()
{
    // Either save button being enabled means unsaved work. The question has No as its default
    // button, so pressing Enter keeps the panel open. Yes closes it without saving.
    if (t.cmdSaveMangas->isEnabled() || t.cmdSaveCarrera->isEnabled()) {
        if (app.ask(f.mensaje(12), mb::YesNo | mb::Information | mb::DefaultButton2) != mb::Yes) return;
    }
    t.PanCarrera->hide();
    f.markBrowsing(t.index);
    f.setTabEnabled(frmConfig::TRapida, true);
}

void RacePanel::Command4_Click()
{
    t.PanEntre->hide();
    f.markBrowsing(t.index);
    f.setTabEnabled(frmConfig::TRapida, true);
}

// ---------------------------------------------------------------------------
// Current heat

Table2DModel* RacePanel::planModel()
{
    // The model is made at first use, or when the grid shows something other than the session's
    // plan array, and is reused afterwards. It belongs to the grid and reads the array in place,
    // so callers fill the array and then call Rebind().
    auto* m = qobject_cast<Table2DModel*>(t.TDBCursaM->dataSource());
    if (!m || m->table() != &session.ArrayMangas) {
        m = new Table2DModel(&session.ArrayMangas, t.TDBCursaM);
        t.TDBCursaM->setDataSource(m);
    }
    return m;
}

void RacePanel::TDBGrid4_DblClick()
{
    // Shows the double-clicked heat in the plan grid. A heat number above 0 lays out the seats of
    // that heat; a null, 0 or negative one stands for the timed heat, which is shown only while
    // chkCrono is on.
    f.gridMoved(t.TDBGrid4);
    if (dc::isEmpty(session.Estado)) return;
    auto manga = dc::field(session.Estado, QStringLiteral("Manga"));
    if (!manga.ok()) {
        TrataError(app, manga.error());
        return;
    }
    // Hands on the generation mode that is checked, 0 or 1. With neither checked, as
    // raceRowChanged leaves them, nothing is called.
    auto applyMode = [this] {
        for (int i = 0; i < 2; ++i) {
            if (!t.optMangaC[i]->isChecked()) continue;
            if (applyGenerationMode) applyGenerationMode(i);
            else reportMissing(QStringLiteral("optMangaC"));
            return;
        }
    };
    const int heat = manga->isNull() ? 0 : manga->toInt();
    if (heat > 0) {
        // The box and the file always name the same heat.
        const Status written = dc::writeFields(session.Config, {{QStringLiteral("mangaactual"), heat}});
        // The write comes before the box and the definition change, so a failed one leaves both at
        // the earlier heat.
        if (!written.ok()) {
            TrataError(app, written);
            return;
        }
        t.txtMangaAct->setText(QString::number(heat));
        session.definition.currentHeat = heat;
        applyMode();
        Recordset* seats = session.Mangas->recordset();
        if (seats->isOpen() && seats->RecordCount() > 0) {
            const int codi = seats->fieldIndex(QStringLiteral("Codi"));
            const int nom = seats->fieldIndex(QStringLiteral("Nom"));
            const int cognoms = seats->fieldIndex(QStringLiteral("cognoms"));
            std::vector<PlanSeat> rows;
            for (int r = 0; r < seats->RecordCount(); ++r)
                rows.push_back({seats->valueAt(r, codi), seats->valueAt(r, nom), seats->valueAt(r, cognoms)});
            t.TDBCursaM->FetchRowStyle = true;
            buildPlanLayout(session.ArrayMangas, rows, wholeNumber(t.txtCursa[1]->text()),
                            session.definition.additionalSeats);
            planModel()->Rebind();
            if (session.ArrayMangas.rowCount() > 0) t.TDBCursaM->setCurrentRowSilently(0);
        }
    } else {
        if (!t.chkCrono->isChecked()) return;
        t.txtMangaAct->setText(QStringLiteral("0"));
        session.definition.currentHeat = 0;
        applyMode();
        t.TDBCursaM->FetchRowStyle = true;
        session.ArrayMangas.clear();
        Recordset* crono = session.MangaCrono->recordset();
        std::vector<TimedPilot> rows;
        // If the recordset is closed the list of rows stays empty, and the grid is still rebound
        // to the array cleared above.
        if (crono->isOpen()) {
            auto at = [crono](int r, const char* name) { return crono->valueAt(r, crono->fieldIndex(QString::fromLatin1(name))); };
            for (int r = 0; r < crono->RecordCount(); ++r)
                rows.push_back({at(r, "Ordre"), at(r, "Codi"), at(r, "Nom"), at(r, "cognoms"), at(r, "Temps1"),
                                at(r, "Temps2"), at(r, "NVoltes")});
        }
        // The result counts the rows that found no place. They are reported, and the rows that did
        // fit are still shown.
        const int skipped = buildTimedLayout(session.ArrayMangas, rows, t.txtCarrilCrono->text());
        if (skipped > 0)
            TrataError(app, ErrorInfo{err::NoCurrentRecord,
                                      QStringLiteral("%1 timed-heat rows have no place in the list.").arg(skipped)});
        planModel()->Rebind();
        if (session.ArrayMangas.rowCount() > 0) t.TDBCursaM->setCurrentRowSilently(0);
    }
    session.definitionChanged();
}

// ---------------------------------------------------------------------------
// Participants still to place

bool RacePanel::useTeams() const
{
    // Decided from the table the control is reading and not from the definition, so it agrees with
    // what the grid lists. It works because TDBCursaP_HeadClick keeps the table name in each
    // source it builds.
    return session.PilotsCursa1->RecordSource().contains(QStringLiteral("equipscursa"), Qt::CaseInsensitive);
}

void RacePanel::TDBCursaP_HeadClick(int column)
{
    // The two arrays go together by column: the clicked field sorts first and the suffix breaks
    // ties. For pilots, column 1 gives "ORDER BY Nom, cognoms,codi"; for teams, column 3 gives
    // "ORDER BY codi". Both queries list only the participants not yet in a heat.
    static const char* const fields[] = {"Codi", "Nom", "Cognoms", "Ranking"};
    static const char* const suffixes[] = {", nom,cognoms", ", cognoms,codi", ", nom, codi", ",  codi"};
    if (column < 0 || column > 3) return;
    // A race by teams lists its teams, which have no ranking: they sort, and
    // the typed search looks, by code.
    const bool teams = useTeams();
    const QString field = teams && column == 3 ? QStringLiteral("Codi") : QString::fromLatin1(fields[column]);
    t.TDBCursaP->Tag = field;
    const QString source =
        teams ? QStringLiteral("SELECT * FROM equipscursa where Enmanga = false ORDER BY ") +
                    (column == 3 ? QStringLiteral("codi") : field + QString::fromLatin1(suffixes[column]))
              : QStringLiteral("SELECT * FROM pilotscursa where Enmanga = false ORDER BY ") + field +
                    QString::fromLatin1(suffixes[column]);
    TrataError(app, dc::setRecordSource(session.PilotsCursa1, source));
    f.syncGrids(session.PilotsCursa1);
    t.TDBCursaP->Tag = field;
}

void RacePanel::TDBCursaP_KeyPress(int16_t& keyAscii)
{
    app.busqueda.ageOut(app.clock().monotonicMs(), frmConfig::kTypeAheadPauseMs);
    f.Timer4->start();
    if (t.TDBCursaP->Tag.isEmpty()) t.TDBCursaP->Tag = QStringLiteral("Codi");
    BuscaRegistro(app, app.busqueda, *session.PilotsCursa1, t.TDBCursaP->Tag, keyAscii);
    f.syncGrids(session.PilotsCursa1);
}

// Returns true once the gesture has been handled, even when no drag service is set and an error is
// shown. False means that no drag began, because no generation mode is checked or the cell doesn't
// exist.
bool RacePanel::TDBCursaP_StartDrag(int row, int column)
{
    if (!t.optMangaC[0]->isChecked() && !t.optMangaC[1]->isChecked()) return false;
    if (column < 0 || row < 0 || row >= t.TDBCursaP->model()->rowCount()) return false;
    // The pressed row becomes the current one in both grid and control before the drag starts, so
    // they agree with the code that is carried.
    t.TDBCursaP->setCurrentIndex(t.TDBCursaP->model()->index(row, column));
    f.gridMoved(t.TDBCursaP);
    auto* data = new QMimeData;
    // The drop side gets the participant's code from column 0 as plain text, and the name of the
    // source grid under its own format.
    data->setText(cellText(t.TDBCursaP, row, 0));
    data->setData(QStringLiteral("application/x-velkor-source"), QByteArrayLiteral("TDBCursaP"));
    if (startDrag) {
        startDrag(data);
    } else {
        // startDrag takes over the data when it is set; only without it does the data still belong
        // to this method, which must free it.
        delete data;
        TrataError(app, unwiredService(QStringLiteral("RacePanel::startDrag")));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Keys and mouse

bool RacePanel::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == t.txtRep) {
            t.cmdSaveCarrera->setEnabled(true);
            // Typed characters other than digits are swallowed; editing keys
            // and shortcuts (Ctrl+A, Ctrl+C, Ctrl+V, ...) pass.
            if (const int16_t typed = typedCharOf(k); typed != 0 && !(typed >= '0' && typed <= '9')) return true;
        } else if (o == f.tabRapida->txtMangasR) {
            const int16_t ch = keyAsciiOf(k);
            // Decides only whether the tab is marked as modified: digits, Backspace and Delete
            // count, while shortcuts with such a key do not. The test below decides separately
            // whether the character is swallowed.
            const bool accepted = (ch >= '0' && ch <= '9') || ch == kKeyBackspace;
            if (keyCodeOf(k) == kKeyCodeDelete || (accepted && !isShortcut(k))) f.markModified(frmConfig::TRapida);
            if (const int16_t typed = typedCharOf(k); typed != 0 && !(typed >= '0' && typed <= '9')) return true;
        } else if (o == t.TDBGrid3 && k->key() == Qt::Key_Delete) {
            TDBGrid3_DblClick();
            return true;
        }
    } else if (pilotsViewport_ && o == pilotsViewport_) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Remembers where the left button went down. A press of another button clears the
            // flag, so moving with it starts no drag.
            pressed_ = m->button() == Qt::LeftButton;
            pressAt_ = m->position().toPoint();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            pressed_ = false;
        } else if (e->type() == QEvent::MouseMove && pressed_) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The distance is the sum of both directions: with a limit of 10, moving 6 right and 4
            // down is enough. A smaller move still counts as a click.
            if ((m->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag, so that one press starts at most one, even if the drag
                // is refused and the mouse moves on.
                pressed_ = false;
                // The cell is the one under the press and not under the pointer now, which may
                // already be over the next row.
                const QModelIndex at = t.TDBCursaP->indexAt(pressAt_);
                if (at.isValid() && TDBCursaP_StartDrag(at.row(), at.column())) return true;
            }
        }
    }
    return QObject::eventFilter(o, e);
}

}  // namespace vk
