/*
 * Runs the heat plan of the race tab: it lays out, edits, colours, saves and prints the rows of
 * session.ArrayMangas, which the grid TDBCursaM shows through a Table2DModel. The handlers change
 * that table with the heatplan functions and then call Rebind, whose model reset marks the done
 * rows and hides the placed participants in TDBCursaP. Where participants may have lost their
 * seats, releaseUnplaced follows and works on the database. Changes enable the save button and a
 * stored plan disables it. Keys, mouse and drops arrive through one event filter.
 */
#include "HeatPlanPanel.h"
#include "RaceServices.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "GridPrint.h"
#include "Database.h"
#include "LaneList.h"
#include "PlanSave.h"
#include "RacePanel.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "TDBGrid.h"
#include "TabRaces.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "frmConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QHeaderView>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>

namespace vk {

using namespace heatplan;

// The MIME type under which a drag carries the name of the grid it started in. The drop side reads
// it back with sourceOf to tell a moved seat from a new participant.
const char* const HeatPlanPanel::kSourceFormat = "application/x-velkor-source";

namespace {

constexpr int kKeyDelete = 46;

// The scroll buttons: the grid they move, the direction and the pause.
struct ScrollButton {
    bool heatGrid;  // TDBCursaM, else the practice grid TDBCursaA
    bool up;
    int pauseMs;
};
// The index is the button's place in SSCommand2: 4 to 7 move the heat grid, 0 to 3 the practice
// grid. Each grid has a 100 ms and a 400 ms button in both directions; index 5, for example, moves
// TDBCursaM up one row every 100 ms.
ScrollButton scrollButton(int index)
{
    switch (index) {
    case 5: return {true, true, 100};
    case 7: return {true, true, 400};
    case 6: return {true, false, 400};
    case 4: return {true, false, 100};
    case 2: return {false, true, 100};
    case 0: return {false, true, 400};
    case 1: return {false, false, 400};
    default: return {false, false, 100};  // 3
    }
}

QColor colourOf(uint32_t c)
{
    const Rgb rgb = rgbOf(c);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString sourceOf(const QMimeData* m)
{
    // Empty when the drag does not carry this format, as with one from another program.
    return m ? QString::fromLatin1(m->data(QString::fromLatin1(HeatPlanPanel::kSourceFormat))) : QString();
}

}  // namespace

HeatPlanPanel::HeatPlanPanel(frmConfig& form, TabRaces& tab)
    : QObject(&tab),
      colours([] { return QRandomGenerator::global()->generateDouble(); }),
      f(form),
      t(tab),
      app(form.app()),
      session(form.session())
{
    // Called for its effect: the grid gets its model, its style and the reset handler before
    // anything below uses them.
    model();
    scrollTimer_ = new ClockTimer(app.clock(), this);
    scrollTimer_->setObjectName(QStringLiteral("SSCommand2Timer"));
    connect(scrollTimer_, &ClockTimer::timeout, this, &HeatPlanPanel::scrollStep);

    for (int i = 0; i < 2; ++i)
        connect(t.optMangaC[i], &QRadioButton::clicked, this, [this, i] {
            // A run owns the race: its plan stays as it started it (the
            // timed heat's end still shows the plan it stored).
            if (!t.runOwnsPanel()) optMangaC_Click(i);
        });
    // The heat choice reloads the saved plan right after: nobody is released then.
    t.racePanel->applyGenerationMode = [this](int index) {
        // The flag is read at the end of optMangaC_Click, where it skips releaseUnplaced. Unlike
        // the clicks on the options, this path does not ask runOwnsPanel.
        reloading_ = true;
        optMangaC_Click(index);
        reloading_ = false;
    };
    connect(t.cmdTodosPilotos, &QPushButton::clicked, this, &HeatPlanPanel::cmdTodosPilotos_Click);
    connect(t.Command15, &QPushButton::clicked, this, &HeatPlanPanel::Command15_Click);
    connect(t.Command20, &QPushButton::clicked, this, &HeatPlanPanel::Command20_Click);
    connect(t.cmdSaveMangas, &QPushButton::clicked, this, &HeatPlanPanel::cmdSaveMangas_Click);
    connect(t.cmdPrintMangasC[8], &QPushButton::clicked, this, [this] { cmdPrintMangasC_Click(8); });
    // Both stay off until optMangaC_Click lays out a plan.
    t.cmdTodosPilotos->setEnabled(false);
    t.cmdSaveMangas->setEnabled(false);

    // Choosing a heat or opening a race reloads the plan: new colours.
    connect(t.TDBGrid4, &TDBGrid::DblClick, this, [this] { colours.reset(); });
    connect(t.cmdCursaTot, &QPushButton::clicked, this, [this] { colours.reset(); });
    // Whoever rebinds the plan, the unplaced list follows it.
    connect(t.TDBCursaP->model(), &QAbstractItemModel::modelReset, this, &HeatPlanPanel::refreshUnplaced);
    connect(t.TDBCursaP->model(), &QAbstractItemModel::rowsInserted, this, &HeatPlanPanel::refreshUnplaced);
    connect(t.TDBCursaP->model(), &QAbstractItemModel::layoutChanged, this, &HeatPlanPanel::refreshUnplaced);

    t.TDBCursaM->setAccessibleName(QStringLiteral("TDBCursaM"));
    // Key presses reach the grid itself, while mouse and drag events go to its viewport, so both
    // are filtered.
    t.TDBCursaM->installEventFilter(this);
    t.TDBCursaM->viewport()->installEventFilter(this);
    // Told apart by the pointers viewport_ and header_: the filter is still
    // asked while the tab's widgets are deleted, when the grid may be gone
    // already.
    viewport_ = t.TDBCursaM->viewport();
    t.TDBCursaM->viewport()->setAcceptDrops(true);
    // The column header takes drops too: a participant dropped there is a drop
    // on no record, a seat dragged there goes nowhere.
    t.TDBCursaM->horizontalHeader()->installEventFilter(this);
    header_ = t.TDBCursaM->horizontalHeader();
    t.TDBCursaM->horizontalHeader()->setAcceptDrops(true);
    for (QPushButton* b : t.SSCommand2) {
        // The array may hold empty places.
        if (!b) continue;
        b->setAcceptDrops(true);
        b->installEventFilter(this);
    }

    // QDrag takes ownership of the data, and TDBCursaM_StartDrag does not delete it after this
    // call, so a replacement must take it over as well. exec returns when the drag is over.
    startDrag = [this](QMimeData* data) {
        auto* drag = new QDrag(t.TDBCursaM);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    };
    choosePrinter = gridprint::printDialog(app.dialogs(), QString());
}

Table2DModel* HeatPlanPanel::model()
{
    // The model is set up once and then kept in model_, so the reset handler is not connected
    // twice. A model the grid already has is reused if it reads ArrayMangas; otherwise a new one,
    // owned by the grid, takes its place.
    if (model_) return model_;
    auto* m = qobject_cast<Table2DModel*>(t.TDBCursaM->dataSource());
    if (!m || m->table() != &session.ArrayMangas) {
        m = new Table2DModel(&session.ArrayMangas, t.TDBCursaM);
        m->setObjectName(QStringLiteral("ArrayMangasModel"));
        t.TDBCursaM->setDataSource(m);
    }
    m->setStyle([this](int row, int column, int role) -> QVariant {
        if (role != Qt::BackgroundRole) return {};
        return planBackground(row, column);
    });
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
        // Runs on a reset by whoever shares this model, not just on one from Rebind.
        markDoneRows(session.ArrayMangas);
        refreshUnplaced();
    });
    model_ = m;
    return m;
}

void HeatPlanPanel::reportError(const QString& what)
{
    TrataError(app, ErrorInfo{err::InvalidProcedure, what});
}

QString HeatPlanPanel::firstEstado() const
{
    // Reads the first row by index, so the current record does not matter. A closed or empty
    // recordset gives an empty text.
    Recordset* rs = session.Estado->recordset();
    if (!rs->isOpen() || rs->RecordCount() == 0) return {};
    return rs->valueAt(0, rs->fieldIndex(QStringLiteral("Estado"))).toString();
}

bool HeatPlanPanel::timedListShown() const
{
    // Worked out afresh from the tab's boxes and the first Estado on each call. The answer decides
    // how the rows of ArrayMangas are read, as a timed list or as a race plan, since the two have
    // different columns.
    return heatplan::timedListShown(t.txtMangaAct->text(), t.chkCrono->isChecked(), firstEstado());
}

PlanShape HeatPlanPanel::shape() const
{
    // The lane count comes from the box as it stands now, saved or not, and may be unusable;
    // callers that lay out heats test seats() first.
    return {wholeNumber(t.txtCursa[1]->text()), session.definition.additionalSeats};
}

bool HeatPlanPanel::teamRace() const
{
    // The kind of race is told from the table named in the record source; one of the two controls
    // naming it is enough.
    return session.PilotsCursa1->RecordSource().contains(QStringLiteral("equipscursa"), Qt::CaseInsensitive) ||
           session.PilotsCursa->RecordSource().contains(QStringLiteral("equipscursa"), Qt::CaseInsensitive);
}

std::vector<Participant> HeatPlanPanel::participants(DataControl* c) const
{
    std::vector<Participant> out;
    Recordset* rs = c->recordset();
    if (!rs->isOpen()) return out;
    const int codi = rs->fieldIndex(QStringLiteral("Codi"));
    const int nom = rs->fieldIndex(QStringLiteral("Nom"));
    // A source may lack this column; the third value is then left empty.
    const int cognoms = rs->fieldIndex(QStringLiteral("Cognoms"));
    for (int r = 0; r < rs->RecordCount(); ++r)
        out.push_back({rs->valueAt(r, codi), rs->valueAt(r, nom).toString(),
                       cognoms < 0 ? QString() : rs->valueAt(r, cognoms).toString()});
    return out;
}

void HeatPlanPanel::refreshUnplaced()
{
    // Column 0 of the list holds the code, compared as text with the codes in the plan. Rows are
    // hidden, not removed, and the loop sets the flag on all of them, so a participant taken out
    // of the plan shows up again.
    const QSet<QString> placed = placedCodes(session.ArrayMangas);
    QAbstractItemModel* m = t.TDBCursaP->model();
    for (int r = 0; r < m->rowCount(); ++r)
        t.TDBCursaP->setRowHidden(r, placed.contains(m->index(r, 0).data().toString()));
}

void HeatPlanPanel::releaseUnplaced()
{
    auto db = session.PilotsCursa1->openDatabase();
    if (!db.ok()) {
        TrataError(app, db.status());
        return;
    }
    // The placed codes are read from the plan as it stands now, so callers change the plan before
    // they call this.
    auto released = heatplan::releaseUnplaced(**db, teamRace() ? ParticipantTable::Teams : ParticipantTable::Pilots,
                                              placedCodes(session.ArrayMangas));
    if (!released.ok()) {
        TrataError(app, released.error());
        return;
    }
    // With nobody released the tables are unchanged, and the lists are spared a refresh.
    if (*released == 0) return;
    for (DataControl* c : {session.PilotsCursa, session.PilotsCursa1}) {
        TrataError(app, dc::refresh(c));
        f.syncGrids(c);
    }
    // The refresh brought the lists' rows in anew, so the placed ones have to be hidden again.
    refreshUnplaced();
}

void HeatPlanPanel::Rebind()
{
    // Marked before the reset because the grid may read the rows before this panel's own reset
    // handler runs.
    markDoneRows(session.ArrayMangas);
    model()->Rebind();  // the unplaced list follows through the reset
}

void HeatPlanPanel::deselect(int index)
{
    // A checked radio button refuses to be unchecked while it is auto-exclusive, so that is
    // switched off for the moment and then put back as it was.
    QRadioButton* b = t.optMangaC[index];
    const bool exclusive = b->autoExclusive();
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(exclusive);
}

// ---------------------------------------------------------------------------
// Generation and the heat buttons

void HeatPlanPanel::showStoredAutomaticPlan()
{
    // Neither option, then "Automático", whose click builds the grid from
    // the Manga rows.
    for (QRadioButton* b : t.optMangaC) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    t.optMangaC[0]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly. It enables the save
    // button, which is why the next line has to come after it.
    optMangaC_Click(0);
    t.cmdSaveMangas->setEnabled(false);  // the grid shows the plan just stored
}

void HeatPlanPanel::optMangaC_Click(int index)
{
    // Index 0 builds the plan automatically and 1 leaves it to be filled by hand. While the timed
    // heat is pending, 0 lists the participants for it and 1 empties the list. Otherwise 0
    // generates the heats from the participants, or loads them from the Mangas rows when the race
    // has a timed heat, and 1 lays out heats without naming anybody. If an automatic case lacks
    // its list or its rows, the table stays as it was.
    if (index != 0 && index != 1) return;
    const PlanShape s = shape();
    if (dc::isEmpty(session.Estado) || s.lanes <= 0 || s.seats() <= 0) {
        reportError(QStringLiteral("The heats need the race values saved and a lane count."));
        return;
    }
    t.cmdSaveMangas->setEnabled(true);
    Table2D& plan = session.ArrayMangas;
    const bool pending = pendingTimedHeat(t.chkCrono->isChecked(), firstEstado());
    const bool listShown = !t.TDBCursaP->isHidden();
    if (pending && index == 0) {
        const auto ps = participants(session.PilotsCursa);
        if (listShown && !ps.empty()) {
            // With FetchRowStyle off planBackground gives the timed list no colour.
            t.TDBCursaM->FetchRowStyle = false;
            buildTimedList(plan, ps, t.txtCarrilCrono->text());
            Rebind();
        }
    } else if (pending) {
        plan.clear();
        Rebind();
        colours.reset();
    } else if (index == 0) {
        t.cmdTodosPilotos->setEnabled(false);
        if (listShown) {
            const auto ps = participants(session.PilotsCursa);
            Recordset* computed = session.Mangas->recordset();
            // Without a timed heat the participants' own order is the starting point; with one,
            // the seats come from the stored Mangas rows in record order.
            if (!t.chkCrono->isChecked() && !ps.empty()) {
                t.TDBCursaM->FetchRowStyle = true;
                colours.reset();
                const int heats = generateRacePlan(plan, ps, s);
                t.txtNumMangas->setText(QString::number(heats));
                // The number was computed from the participants, so it is not open to typing here;
                // the hand layout below unlocks it.
                t.txtNumMangas->setReadOnly(true);
                Rebind();
            } else if (t.chkCrono->isChecked() && computed->isOpen() && computed->RecordCount() > 0) {
                t.TDBCursaM->FetchRowStyle = true;
                colours.reset();
                const int codi = computed->fieldIndex(QStringLiteral("Codi"));
                const int nom = computed->fieldIndex(QStringLiteral("Nom"));
                const int cognoms = computed->fieldIndex(QStringLiteral("cognoms"));
                std::vector<PlanSeat> seats;
                for (int r = 0; r < computed->RecordCount(); ++r)
                    seats.push_back({computed->valueAt(r, codi), computed->valueAt(r, nom), computed->valueAt(r, cognoms)});
                loadComputedHeats(plan, seats, s);
                Rebind();
            }
        }
    } else {
        t.cmdTodosPilotos->setEnabled(true);
        // Just the number of participants goes in. Who sits where is decided later by drops or by
        // cmdTodosPilotos_Click.
        const int heats = layoutHandHeats(plan, int(participants(session.PilotsCursa).size()), s);
        t.txtNumMangas->setText(QString::number(heats));
        t.txtNumMangas->setReadOnly(false);
        Rebind();
        colours.reset();
    }
    if (!reloading_) releaseUnplaced();
    // The reset dropped the grid's current row, so the first becomes current again; an empty plan
    // has none to choose.
    if (plan.rowCount() > 0) t.TDBCursaM->setCurrentRowSilently(0);
}

void HeatPlanPanel::cmdTodosPilotos_Click()
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    const auto unplaced = participants(session.PilotsCursa1);
    if (unplaced.empty()) return;
    // If fillEmptySeats returns nothing the save button keeps its state, while the rebind runs
    // either way.
    if (!fillEmptySeats(session.ArrayMangas, unplaced).empty()) t.cmdSaveMangas->setEnabled(true);
    Rebind();
}

void HeatPlanPanel::Command15_Click()
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    if (timedListShown()) {
        app.dialogs().msgBox(f.aviso(QStringLiteral("Aviso:SoloMangasCarrera")), mb::Information);
        return;
    }
    const PlanShape s = shape();
    if (s.seats() <= 0) return reportError(QStringLiteral("The race has no seats per heat."));
    // The new count goes into txtNumMangas, which is also where cmdSaveMangas_Click takes the
    // number it hands to savePlan.
    const int heats = addHeat(session.ArrayMangas, s);
    t.txtNumMangas->setText(QString::number(heats));
    t.cmdSaveMangas->setEnabled(true);
    Rebind();
    colours.reset();
}

void HeatPlanPanel::Command20_Click()
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    if (timedListShown()) {
        app.dialogs().msgBox(f.aviso(QStringLiteral("Aviso:SoloMangasCarrera")), mb::Information);
        return;
    }
    const int heats = removeLastHeat(session.ArrayMangas, shape());
    // A negative result means that no heat was removed, so nothing is marked for saving.
    if (heats < 0) return;
    t.txtNumMangas->setText(QString::number(heats));
    t.cmdSaveMangas->setEnabled(true);
    Rebind();
    // Whoever sat in the removed heat has lost that seat. This needs the shortened plan, so it
    // comes after the removal.
    releaseUnplaced();
    if (session.ArrayMangas.rowCount() > 0) t.TDBCursaM->setCurrentRowSilently(0);
    colours.reset();
}

// ---------------------------------------------------------------------------
// Save and print

void HeatPlanPanel::cmdSaveMangas_Click()
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    PlanSaveInput in;
    in.mode = t.optMangaC[0]->isChecked() ? PlanMode::Automatic
              : t.optMangaC[1]->isChecked() ? PlanMode::Hand
                                            : PlanMode::None;
    // Taken before saving and used again for the refresh below, so the control that is refreshed
    // matches the list that was written, even if the save changes what timedListShown would
    // answer.
    in.timedList = timedListShown();
    in.numMangas = t.txtNumMangas->text();
    in.participants = teamRace() ? ParticipantTable::Teams : ParticipantTable::Pilots;
    auto db = session.Mangas->openDatabase();
    if (!db.ok()) {
        TrataError(app, db.status());
        return;
    }
    auto saved = savePlan(**db, session.ArrayMangas, in);
    if (!saved.ok()) {
        TrataError(app, saved.error());  // nothing was written; the plan stays unsaved
        return;
    }
    // With an empty plan the automatic option is unchecked and the operator is told; the save
    // button stays enabled.
    if (*saved == PlanSaveVerdict::Empty) {
        deselect(0);
        app.dialogs().msgBox(f.mensaje(11), mb::Information);
        return;
    }
    // The timed list and the race plan have separate controls; the others are refreshed in both
    // cases. An error in one does not keep the rest from being refreshed.
    for (DataControl* c : {in.timedList ? session.MangaCrono : session.Mangas, session.Config, session.PilotsCursa,
                           session.PilotsCursa1}) {
        TrataError(app, dc::refresh(c));
        f.syncGrids(c);
    }
    Rebind();
    t.cmdSaveMangas->setEnabled(false);
}

void HeatPlanPanel::printPlan(QPrinter& printer)
{
    // Prints the columns the grid shows, in its order. A view column is mapped to its source
    // column and then to the table's column. Hidden and unmapped ones are skipped before either
    // list grows, so captions and columns stay the same length and match by position.
    QAbstractItemModel* shown = t.TDBCursaM->model();
    QStringList captions;
    std::vector<int> columns;
    for (int c = 0; c < shown->columnCount(); ++c) {
        if (t.TDBCursaM->isColumnHidden(c)) continue;
        const int source = t.TDBCursaM->columnsModel()->sourceColumnOf(c);
        if (source < 0) continue;
        captions << shown->headerData(c, Qt::Horizontal).toString();
        columns.push_back(model()->tableColumn(source));
    }
    (void)gridprint::printHtml(printer, t.txtCursa[0]->text(),
                               planHtml(session.ArrayMangas, t.txtCursa[0]->text(), captions, columns),
                               gridprint::portrait(kPrintMarginTwips));
}

void HeatPlanPanel::cmdPrintMangasC_Click(int)
{
    // Row styles are off while the print is prepared. No path returns early, so they come back on
    // after a cancelled dialog too.
    t.TDBCursaM->FetchRowStyle = false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(t.txtCursa[0]->text());  // the name a print to file is offered
    (void)gridprint::setUp(printer, gridprint::portrait(kPrintMarginTwips));
    if (!choosePrinter) TrataError(app, unwiredService(QStringLiteral("HeatPlanPanel::choosePrinter")));
    else if (choosePrinter(printer)) printPlan(printer);
    t.TDBCursaM->FetchRowStyle = true;
    t.TDBCursaM->viewport()->update();
}

// ---------------------------------------------------------------------------
// Styles and keys

QVariant HeatPlanPanel::planBackground(int row, int column)
{
    const Table2D& plan = session.ArrayMangas;
    if (timedListShown()) {
        if (!t.TDBCursaM->FetchRowStyle) return {};
        // In the timed list a row with a lap count above zero is painted yellow.
        return plan.real(row, mangas::timed::Laps) > 0 ? QVariant(colourOf(kYellow)) : QVariant();
    }
    const QString heat = plan.text(row, mangas::race::Heat);
    std::optional<uint32_t> c;
    if (t.TDBCursaM->FetchRowStyle) c = colours.rowColour(heat);
    // In the heat column the cell's own colour takes the place of the row's, and it is asked for
    // even when row styles are off.
    if (column == mangas::race::Heat) c = colours.cellColour(heat);
    // Zero counts as no colour, so the cell keeps the grid's background.
    if (!c || *c == 0) return {};
    return colourOf(*c);
}

void HeatPlanPanel::TDBCursaM_KeyDown(int keyCode)
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    if (keyCode != kKeyDelete) return;
    const int row = t.TDBCursaM->currentRow();
    if (row < 0 || row >= session.ArrayMangas.rowCount()) return;
    // Decided before the question is put, so the removal treats the rows as they were shown when
    // the key was pressed.
    const bool timed = timedListShown();
    if (app.ask(f.mensaje(20), mb::YesNo | mb::Critical) != mb::Yes) return;
    t.cmdSaveMangas->setEnabled(true);
    const Removal r = removeSeat(session.ArrayMangas, row, timed, t.txtCarrilCrono->text());
    Rebind();
    // The database is touched just when the removal left somebody without a seat.
    if (!r.released.isEmpty()) releaseUnplaced();
    // The reset lost the current row; removeSeat says which one should follow the removed seat.
    t.TDBCursaM->setCurrentRowSilently(r.currentRow);
}

// ---------------------------------------------------------------------------
// Drag and drop

bool HeatPlanPanel::TDBCursaM_StartDrag(int row, int column)
{
    if (!canStartDrag(session.ArrayMangas, row, column)) return false;
    t.TDBCursaM->setCurrentIndex(t.TDBCursaM->model()->index(row, column));
    // Has to be set before startDrag: the drag runs its own event loop, and the drop that reads
    // FilaOrigen arrives before that call returns.
    FilaOrigen = row;
    auto* data = new QMimeData;
    data->setText(session.ArrayMangas.text(row, mangas::seat::Codi));
    data->setData(QString::fromLatin1(kSourceFormat), QByteArrayLiteral("TDBCursaM"));
    if (startDrag) {
        startDrag(data);
    } else {
        // Nobody has taken over the data on this path, so it is freed here.
        delete data;
        TrataError(app, unwiredService(QStringLiteral("HeatPlanPanel::startDrag")));
    }
    return true;
}

bool HeatPlanPanel::TDBCursaM_DragOver(const QString& source, int row) const
{
    // Drags from other grids or programs are refused. A row of -1 stands for a place with no
    // record, and dropAllowed also learns whether a seat is being moved within the plan.
    if (source != QLatin1String("TDBCursaM") && source != QLatin1String("TDBCursaP")) return false;
    return dropAllowed(session.ArrayMangas, row, source == QLatin1String("TDBCursaM"));
}

void HeatPlanPanel::TDBCursaM_DragDrop(const QString& source, int row)
{
    // A run owns the race: its plan and values stay as it started them.
    if (t.runOwnsPanel()) return;
    Table2D& plan = session.ArrayMangas;
    Drop d;
    const bool timed = timedListShown();
    if (source == QLatin1String("TDBCursaM")) {
        // The row at the top of the view, or -1 with no rows. The reset would lose the scroll
        // position, so if row 12 was at the top before the exchange it is put back there.
        const int firstVisible = t.TDBCursaM->rowAt(0);
        d = exchangeSeats(plan, FilaOrigen, row, timed);
        if (d.verdict != DropVerdict::Changed) return;
        Rebind();
        if (firstVisible >= 0) {
            t.TDBCursaM->setCurrentRowSilently(firstVisible);
            t.TDBCursaM->scrollTo(t.TDBCursaM->model()->index(firstVisible, mangas::race::Heat),
                                  QAbstractItemView::PositionAtTop);
        }
        t.cmdSaveMangas->setEnabled(true);
        return;
    }
    if (source != QLatin1String("TDBCursaP")) return;
    // The drop names the source grid but its participant is not read from the data: it is the
    // list's current row, so the dragged row has to be the current one.
    const int from = t.TDBCursaP->currentRow();
    if (from < 0) return;
    QAbstractItemModel* list = t.TDBCursaP->model();
    const Participant p{list->index(from, 0).data(), list->index(from, 1).data().toString(),
                        list->index(from, 2).data().toString()};
    d = timed ? placeInTimedList(plan, p, row, t.txtCarrilCrono->text()) : placeInRacePlan(plan, p, row, shape());
    if (d.verdict == DropVerdict::AlreadyPlaced) {
        app.dialogs().msgBox(f.mensaje(19), mb::Information);
        return;
    }
    if (d.verdict != DropVerdict::Changed) return;
    Rebind();
    // The newcomer may have pushed somebody out of a seat.
    if (!d.released.isEmpty()) releaseUnplaced();
    if (d.currentRow >= 0) t.TDBCursaM->setCurrentRowSilently(d.currentRow);
    t.cmdSaveMangas->setEnabled(true);
}

void HeatPlanPanel::SSCommand2_DragOver(int index, int state)
{
    // State 0 is entering the button, 1 leaving it, and 2 moving over it, which changes nothing.
    if (state == 0) {
        Desplazando = true;
        scrollButton_ = index;
        scrollTimer_->stop();
        // The first step comes at once and the timer brings the rest. scrollStep clears
        // Desplazando on reaching an end, and then the timer is not started. Index 7, for example,
        // moves one row on entering and another after each 400 ms.
        scrollStep();
        if (Desplazando) scrollTimer_->start(scrollButton(index).pauseMs);
    } else if (state == 1) {
        Desplazando = false;
        scrollTimer_->stop();
    }
}

void HeatPlanPanel::scrollStep()
{
    if (!Desplazando || scrollButton_ < 0) {
        scrollTimer_->stop();
        return;
    }
    const ScrollButton b = scrollButton(scrollButton_);
    TDBGrid* grid = b.heatGrid ? t.TDBCursaM : t.TDBCursaA;
    const int rows = grid->model()->rowCount();
    const int row = grid->currentRow();
    if (rows == 0) {
        scrollTimer_->stop();
        return;
    }
    // With no current row the first is taken in either direction. With 10 rows and row 9 current,
    // a step down gives 10, which is brought back to 9 and ends the scroll.
    int next = row < 0 ? 0 : b.up ? row - 1 : row + 1;
    bool ends = false;
    if (next < 0 || next >= rows) {
        next = b.up ? 0 : rows - 1;  // before the first or after the last: the first or the last
        ends = true;
    }
    // The column is kept while the row moves; without a current cell it would be -1, so column 0
    // is used.
    const int column = std::max(0, grid->currentIndex().column());
    const QModelIndex at = grid->model()->index(next, column);
    grid->setCurrentIndex(at);
    grid->scrollTo(at);
    if (ends) {
        Desplazando = false;
        scrollTimer_->stop();
    }
}

bool HeatPlanPanel::eventFilter(QObject* o, QEvent* e)
{
    QWidget* viewport = viewport_;
    if (o == t.TDBCursaM && e->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
            // The key is consumed even when the handler declines it, so the grid does not act on
            // it as well.
            TDBCursaM_KeyDown(kKeyDelete);
            return true;
        }
    } else if (o == viewport) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            pressed_ = m->button() == Qt::LeftButton;
            pressAt_ = m->position().toPoint();
            break;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            break;
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (pressed_ && (m->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag starts, so one press starts at most one drag.
                pressed_ = false;
                // Takes the cell where the button went down, not the one now under the pointer,
                // which may have moved on to another row.
                const QModelIndex at = t.TDBCursaM->indexAt(pressAt_);
                if (at.isValid() && TDBCursaM_StartDrag(at.row(), at.column())) return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            const QString source = sourceOf(d->mimeData());
            // A foreign drag is left to the grid's own handling.
            if (source.isEmpty()) return false;
            const QModelIndex at = t.TDBCursaM->indexAt(d->position().toPoint());
            if (e->type() == QEvent::DragEnter) d->acceptProposedAction();  // later moves decide
            if (TDBCursaM_DragOver(source, at.isValid() ? at.row() : -1)) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QModelIndex at = t.TDBCursaM->indexAt(d->position().toPoint());
            const QString source = sourceOf(d->mimeData());
            d->acceptProposedAction();
            // Below the last row there is no index, and -1 tells the handler so.
            TDBCursaM_DragDrop(source, at.isValid() ? at.row() : -1);
            return true;
        }
        default:
            break;
        }
    } else if (header_ && o == header_) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            const QString source = sourceOf(d->mimeData());
            if (source.isEmpty()) return false;
            if (TDBCursaM_DragOver(source, -1)) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QString source = sourceOf(d->mimeData());
            if (source.isEmpty()) return false;
            d->acceptProposedAction();
            TDBCursaM_DragDrop(source, -1);
            return true;
        }
        default:
            break;
        }
    } else {
        for (int i = 0; i < int(t.SSCommand2.size()); ++i) {
            // The position found here is the index scrollButton expects, so the order of
            // SSCommand2 must match its cases.
            if (o != t.SSCommand2[i]) continue;
            if (e->type() == QEvent::DragEnter) {
                static_cast<QDragEnterEvent*>(e)->acceptProposedAction();
                SSCommand2_DragOver(i, 0);
                return true;
            }
            if (e->type() == QEvent::DragLeave) {
                SSCommand2_DragOver(i, 1);
                return true;
            }
            if (e->type() == QEvent::DragMove) {
                static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
                SSCommand2_DragOver(i, 2);
                return true;
            }
            if (e->type() == QEvent::Drop) {
                // No leave follows a release here: the scroll runs on to the end.
                static_cast<QDropEvent*>(e)->acceptProposedAction();
                return true;
            }
        }
    }
    return QObject::eventFilter(o, e);
}

}  // namespace vk
