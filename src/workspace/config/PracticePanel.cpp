/*
 * Connects the controls of the practice panel to the practice rules, which work on the session's
 * ArrayMangas. CargaEntrenos binds the race file's pilots and shows the panel; after that, clicks,
 * drags, drops and Delete change the lane table and call Rebind so that the grid shows the result.
 * Mouse and key events arrive through eventFilter, which turns them into the StartDrag, DragDrop
 * and KeyDown handlers. FilaOrigen carries the dragged lane row from the start of a drag to its
 * drop, and bands_ holds the team colours by row of the pilot list.
 */
#include "PracticePanel.h"
#include "RaceServices.h"

#include "Arvendo.h"
#include "ConfigWidgets.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "TDBGrid.h"
#include "TabRaces.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "Zelq.h"
#include "frmConfig.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <iterator>

namespace vk {

using namespace practice;

// A drag carries the name of its source grid under this format; the lane grid takes up only drags
// where that name is not empty.
const char* const PracticePanel::kSourceFormat = "application/x-velkor-practice-source";

namespace {

constexpr int kKeyDelete = 46;

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor fromBgr(uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

// Empty for null data and for a drag that lacks the format, so callers need only one test for
// foreign drags.
QString sourceOf(const QMimeData* d)
{
    return d ? QString::fromLatin1(d->data(QString::fromLatin1(PracticePanel::kSourceFormat))) : QString();
}

// The team column of the pilot list asks the panel for its bands.
class TeamBandDelegate : public QStyledItemDelegate {
public:
    TeamBandDelegate(PracticePanel& panel, QObject* parent) : QStyledItemDelegate(parent), panel_(panel) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the model first; run after the band, it could
        // overwrite the brush.
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant bg = panel_.teamBackground(index.row());
        if (bg.isValid()) option->backgroundBrush = bg.value<QColor>();
    }

private:
    PracticePanel& panel_;
};

// Column widths in twips, by pilots and by teams: the pilot list's and the
// lane grid's (over ArrayMangas in its practice layout), five columns each.
constexpr double kPilotWidths[2][5] = {{574.98, 1484.88, 2204.88, 540.28, 0}, {524.98, 1134.88, 1804.88, 540.28, 1665.07}};
// Each row needs one width per practice column, since CargaEntrenos indexes both tables with the
// same column counter.
constexpr double kLaneWidths[2][mangas::practice::Columns] = {{464.88, 624.98, 1684.88, 2200, 1544.88},
                                                              {464.88, 524.98, 1184.88, 1800, 1544.88}};

}  // namespace

PracticePanel::PracticePanel(frmConfig& form, TabRaces& tab)
    : QObject(&tab), f(form), t(tab), app(form.app()), session(form.session())
{
    // The model works on the session's own table through a pointer, so a change to ArrayMangas
    // shows only after Rebind.
    model_ = new Table2DModel(&session.ArrayMangas, t.TDBCursaA);
    model_->setObjectName(QStringLiteral("ArrayMangasPractice"));
    model_->setStyle([this](int row, int, int role) -> QVariant {
        return role == Qt::BackgroundRole ? laneRowBackground(row) : QVariant();
    });
    t.TDBCursaA->setDataSource(model_);
    t.TDBCursaA->setAccessibleName(QStringLiteral("TDBCursaA"));
    t.TDBEntreP->setAccessibleName(QStringLiteral("TDBEntreP"));
    t.TDBEntreP->setItemDelegateForColumn(4, new TeamBandDelegate(*this, t.TDBEntreP));

    // The clicked signal does not fire when code calls setChecked, so selecting a mode from code
    // assigns nothing by itself.
    for (int i = 0; i < 2; ++i)
        connect(t.optManga[i], &QRadioButton::clicked, this, [this, i] { optManga_Click(i); });
    connect(t.SSCommand1, &QPushButton::clicked, this, &PracticePanel::SSCommand1_Click);
    connect(t.TDBEntreP, &TDBGrid::HeadClick, this, &PracticePanel::TDBEntreP_HeadClick);
    t.TDBEntreP->KeyPress = [this](int16_t& k) { TDBEntreP_KeyPress(k); };
    // The bands are stored by row number, so every change to the rows or their data has to rebuild
    // them, or colours would stay on the wrong rows.
    QAbstractItemModel* list = t.TDBEntreP->model();
    connect(list, &QAbstractItemModel::modelReset, this, &PracticePanel::recomputeBands);
    connect(list, &QAbstractItemModel::layoutChanged, this, &PracticePanel::recomputeBands);
    connect(list, &QAbstractItemModel::rowsInserted, this, &PracticePanel::recomputeBands);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &PracticePanel::recomputeBands);
    connect(list, &QAbstractItemModel::dataChanged, this, &PracticePanel::recomputeBands);

    for (TDBGrid* g : {t.TDBEntreP, t.TDBCursaA}) {
        // Mouse and drop events of an item view go to its viewport, not to the view. The view's
        // own dragging is off because eventFilter starts the drags.
        g->viewport()->installEventFilter(this);
        g->setDragEnabled(false);
    }
    // The viewports are told apart by these: the filter is still asked while
    // the tab's grids are deleted one after the other, when a grid may be
    // gone already.
    listViewport_ = t.TDBEntreP->viewport();
    lanesViewport_ = t.TDBCursaA->viewport();
    // Key presses reach the grid itself, so Delete needs this second filter besides the one on the
    // viewport.
    t.TDBCursaA->installEventFilter(this);
    t.TDBCursaA->viewport()->setAcceptDrops(true);

    // The QDrag takes ownership of the data, and exec returns only when the drag is over. A
    // replacement for this function has to take over the data as well.
    startDrag = [](TDBGrid* grid, QMimeData* data) {
        auto* drag = new QDrag(grid);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    };
}

// Text that gives no valid count becomes 0, which is then handed on to the practice rules as the
// lane count.
int PracticePanel::lanes() const { return laneCount(t.txtCursa[1]->text()).value_or(0); }

// Any state other than the first option being checked counts as teams, including none checked.
bool PracticePanel::teams() const { return !t.optEntre[0]->isChecked(); }

void PracticePanel::Rebind() { model_->Rebind(); }

// ---------------------------------------------------------------------------
// Opening

Status PracticePanel::CargaEntrenos()
{
    // Read once, so that the source, the definition and the column layout of one opening agree.
    const bool byTeams = teams();
    auto path = RaceFiles(app.DirInicial).raceDatabasePath(t.txtCursa[0]->text());
    if (!path.ok()) return path.status();
    // The file as it is, before any connection may write to it.
    if (Status sound = RaceFiles::checkRaceFile(*path); !sound.ok()) return sound;
    if (byTeams) {
        // Nothing of the practice reads the teams: a practice without any
        // still opens.
        if (Status st = dc::bind(session.EquipsCursa, *path, QStringLiteral("Select * from equipscursa")); !st.ok())
            return st;
    }
    // The last step that can fail. It comes before the toolbar state, the definition and the panel
    // are touched, though EquipsCursa may by then already be bound to the new file.
    if (Status st = dc::bind(session.PilotsCursa, *path, pilotSource(byTeams)); !st.ok()) return st;
    if (!dc::isEmpty(session.PilotsCursa)) {
        (void)dc::moveLast(session.PilotsCursa);
        (void)dc::moveFirst(session.PilotsCursa);
    }

    // The practice is open: from here on nothing fails.
    f.setEstado(frmConfig::TCurses, QStringLiteral("333333"));
    RaceDefinition& def = session.definition;
    def.name = t.txtCursa[0]->text();
    def.kind = RaceKind::Practice;
    def.quickRace = false;
    def.byTeams = byTeams;
    def.lanes = lanes();

    const int k = byTeams ? 1 : 0;
    t.TDBEntreP->setColumnHidden(4, !byTeams);
    t.TDBCursaA->setColumnHidden(mangas::practice::NomEquip, !byTeams);
    t.lblTitoEntre->setText(f.mensaje(byTeams ? 17 : 16));
    static_assert(std::size(kPilotWidths[0]) == mangas::practice::Columns);
    for (int c = 0; c < mangas::practice::Columns; ++c) {
        // Twips become pixels at 15 to 1, cut to whole pixels: 1484.88 gives 98. The 0 belongs to
        // the team column, which is hidden for pilots, and leaves its width alone.
        if (kPilotWidths[k][c] > 0) t.TDBEntreP->setColumnWidth(c, int(kPilotWidths[k][c] / 15));
        t.TDBCursaA->setColumnWidth(c, int(kLaneWidths[k][c] / 15));
    }
    // The type-ahead searches the code until a header is clicked.
    t.TDBEntreP->Tag = QStringLiteral("Codi");
    f.syncGrids(session.PilotsCursa);
    // Done explicitly as well, so the bands fit the new pilots whatever signals the list's model
    // sent during the binding.
    recomputeBands();

    t.PanEntre->show();
    t.PanEntre->raise();
    f.BarChk(f.estado(frmConfig::TCurses));
    model_->setTable(&session.ArrayMangas);
    Rebind();
    return {};
}

// ---------------------------------------------------------------------------
// Assignment and rotation

void PracticePanel::optManga_Click(int index)
{
    // Index 1 is the custom mode, which needs no pilot list; the other button fills the lanes from
    // the pilots below.
    if (index == 1) {
        assignCustom(session.ArrayMangas);
        Rebind();
        return;
    }
    std::vector<PracticePilot> list;
    QAbstractItemModel* m = dc::model(session.PilotsCursa);
    if (m) {
        // Fields are found by header name, ignoring case, so the column order of the pilot source
        // does not matter. A missing field gives -1, and the lambda at then yields an invalid
        // QVariant for it.
        auto column = [m](const QString& field) {
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0) return c;
            return -1;
        };
        const int cCodi = column(QStringLiteral("Codi")), cNom = column(QStringLiteral("Nom")),
                  cCognoms = column(QStringLiteral("Cognoms")), cEquip = column(QStringLiteral("NomEquip"));
        auto at = [m](int r, int c) { return c >= 0 ? m->index(r, c).data(Qt::EditRole) : QVariant(); };
        for (int r = 0; r < m->rowCount(); ++r)
            list.push_back({at(r, cCodi), at(r, cNom), at(r, cCognoms), at(r, cEquip)});
    }
    // Rebinds only when the assignment reports success; otherwise the grid stays as it was.
    if (assignAutomatic(session.ArrayMangas, list, lanes(), teams())) Rebind();
}

void PracticePanel::SSCommand1_Click() { (void)rotateTurn(lanes(), teams()); }

bool PracticePanel::rotateTurn(int lanes, bool teams)
{
    switch (rotate(session.ArrayMangas, lanes, teams)) {
    case Rotation::Empty:
        app.dialogs().msgBox(f.mensaje(18), mb::Information);
        return false;
    case Rotation::Unchanged:
    // A turn that changes nothing still counts as success; only an empty table returns false.
    case Rotation::Rotated:
        Rebind();
        return true;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Drag and drop, Delete

bool PracticePanel::TDBEntreP_StartDrag(int row, int column)
{
    // Pilots can be dragged in the custom mode only.
    if (!t.optManga[1]->isChecked() || column < 0 || row < 0) return false;
    // The drop reads the pilot from the list's current row, so the dragged row must become current
    // before the drag begins.
    t.TDBEntreP->setCurrentIndex(t.TDBEntreP->model()->index(row, column));
    f.gridMoved(t.TDBEntreP);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kSourceFormat), QByteArrayLiteral("TDBEntreP"));
    if (startDrag) {
        startDrag(t.TDBEntreP, data);
    } else {
        // With no startDrag to take over the data, it has to be deleted here.
        delete data;
        TrataError(app, unwiredService(QStringLiteral("PracticePanel::startDrag")));
    }
    return true;
}

bool PracticePanel::TDBCursaA_StartDrag(int row, int column)
{
    if (row < 0 || row >= session.ArrayMangas.rowCount()) return false;
    t.TDBCursaA->setCurrentIndex(t.TDBCursaA->model()->index(row, std::max(column, 0)));
    // The drag data names only the grid; the drop learns the row to exchange from this field.
    FilaOrigen = row;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kSourceFormat), QByteArrayLiteral("TDBCursaA"));
    if (startDrag) {
        startDrag(t.TDBCursaA, data);
    } else {
        delete data;
        TrataError(app, unwiredService(QStringLiteral("PracticePanel::startDrag")));
    }
    return true;
}

void PracticePanel::TDBCursaA_DragDrop(const QString& source, int row)
{
    Table2D& table = session.ArrayMangas;
    if (source == QLatin1String("TDBEntreP")) {
        // A pilot from the list is added to the table wherever it is dropped, so row is not used
        // here and may be -1. Column 3 of the list is not passed on.
        const int from = t.TDBEntreP->currentRow();
        if (from < 0) return;
        QAbstractItemModel* list = t.TDBEntreP->model();
        auto cell = [&](int c) { return list->index(from, c).data(Qt::EditRole); };
        addPilot(table, {cell(0), cell(1), cell(2), cell(4)}, lanes(), teams());
        Rebind();
        t.TDBCursaA->setCurrentRowSilently(0);
        return;
    }
    // Exchanging needs a target row, so a lane row dropped outside the rows does nothing.
    if (source != QLatin1String("TDBCursaA") || row < 0) return;
    FilaDestino = row;
    if (!exchangeRows(table, FilaOrigen, FilaDestino, teams())) return;
    Rebind();
    t.TDBCursaA->setCurrentRowSilently(row);
}

void PracticePanel::TDBCursaA_KeyDown(int keyCode)
{
    if (keyCode != kKeyDelete) return;
    const int row = t.TDBCursaA->currentRow();
    if (!deleteRow(session.ArrayMangas, row, lanes())) return;
    Rebind();
    const int rows = session.ArrayMangas.rowCount();
    // Keeps the selection at the same place or on the new last row: when the last of 5 rows goes
    // and 4 remain, row 4 becomes row 3.
    if (rows > 0) t.TDBCursaA->setCurrentRowSilently(std::min(row, rows - 1));
}

// ---------------------------------------------------------------------------
// Styles, sorting and type-ahead

QVariant PracticePanel::laneRowBackground(int row) const
{
    const std::optional<uint32_t> c = laneRowColour(session.ArrayMangas, row);
    // An invalid QVariant tells the model that the row has no colour of its own.
    return c ? QVariant(fromBgr(*c)) : QVariant();
}

QVariant PracticePanel::teamBackground(int row) const
{
    // The list may be asked for a row the bands do not cover, and a row may have no band; both
    // give no background.
    if (row < 0 || row >= int(bands_.size()) || !bands_[size_t(row)]) return {};
    return fromBgr(*bands_[size_t(row)]);
}

void PracticePanel::recomputeBands()
{
    QAbstractItemModel* m = t.TDBEntreP->model();
    std::vector<QString> teamsOfRows;
    for (int r = 0; r < m->rowCount(); ++r) teamsOfRows.push_back(m->index(r, 4).data().toString());
    bands_ = teamBands(teamsOfRows);
}

void PracticePanel::TDBEntreP_HeadClick(int column)
{
    // A column without a sort source leaves the order as it is, yet it still becomes the field
    // that the type-ahead searches.
    if (const std::optional<QString> source = sortSource(column)) {
        TrataError(app, dc::setRecordSource(session.PilotsCursa, *source));
        f.syncGrids(session.PilotsCursa);
    }
    t.TDBEntreP->Tag = columnField(column);
}

void PracticePanel::TDBEntreP_KeyPress(int16_t& keyAscii)
{
    // Old search text is aged out before the new key is added, so typing after a pause begins a
    // new search.
    app.busqueda.ageOut(app.clock().monotonicMs(), frmConfig::kTypeAheadPauseMs);
    f.Timer3->start();
    if (t.TDBEntreP->Tag.isEmpty()) t.TDBEntreP->Tag = QStringLiteral("Codi");
    BuscaRegistro(app, app.busqueda, *session.PilotsCursa, t.TDBEntreP->Tag, keyAscii);
    f.syncGrids(session.PilotsCursa);
    // Zero marks the key as used up, since the search has already dealt with it.
    keyAscii = 0;
}

bool PracticePanel::eventFilter(QObject* o, QEvent* e)
{
    if (o == t.TDBCursaA && e->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
            TDBCursaA_KeyDown(kKeyDelete);
            return true;
        }
        return QObject::eventFilter(o, e);
    }
    const bool list = listViewport_ && o == listViewport_;
    const bool lanesGrid = lanesViewport_ && o == lanesViewport_;
    if (!list && !lanesGrid) return QObject::eventFilter(o, e);
    TDBGrid* grid = list ? t.TDBEntreP : t.TDBCursaA;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Only a left press arms a drag, and it remembers which viewport was pressed; another
        // button disarms it.
        pressedOn_ = m->button() == Qt::LeftButton ? o : nullptr;
        pressAt_ = m->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease:
        pressedOn_ = nullptr;
        break;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (pressedOn_ == o &&
            (m->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
            // Disarmed before the drag starts, so that further mouse moves cannot start a second
            // one.
            pressedOn_ = nullptr;
            // The row is taken from where the button went down, not from where the pointer has
            // moved to by now.
            const QModelIndex at = grid->indexAt(pressAt_);
            if (at.isValid() && (list ? TDBEntreP_StartDrag(at.row(), at.column())
                                      : TDBCursaA_StartDrag(at.row(), at.column())))
                return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // DragEnter needs the same acceptance as DragMove, or Qt sends no further drag events.
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
        if (lanesGrid && !sourceOf(static_cast<QDragMoveEvent*>(e)->mimeData()).isEmpty()) {
            static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
            return true;
        }
        break;
    case QEvent::Drop:
        if (lanesGrid) {
            auto* d = static_cast<QDropEvent*>(e);
            const QString source = sourceOf(d->mimeData());
            if (source.isEmpty()) break;
            const QModelIndex at = t.TDBCursaA->indexAt(d->position().toPoint());
            d->acceptProposedAction();
            // A drop below the last row passes -1, which still adds a pilot from the list but
            // exchanges no lane rows.
            TDBCursaA_DragDrop(source, at.isValid() ? at.row() : -1);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(o, e);
}

}  // namespace vk
