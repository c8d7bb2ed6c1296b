/*
 * Shows the stints of one race file in a read-only grid and sends them to a printer or a
 * spreadsheet. The constructor builds the controls, the model and the print and export hooks, then
 * loads the first race. showRace runs the statistics query through data1_, fills ArrayEsPilots and
 * rebinds model_, through which the view reads that array. Printing takes the grid as displayed,
 * while the export goes back to the query's records. Failures of the query, the print or the save
 * are reported through TrataError.
 */
#include "frmEsPilots.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "DataControl.h"
#include "GridPrint.h"
#include "LapTime.h"
#include "PilotStatistics.h"
#include "Recordset.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace vk {

QStringList frmEsPilots::headers()
{
    return {QStringLiteral("NomEquip"), QStringLiteral("Nombre"), QStringLiteral("Apellidos"), QStringLiteral("Manga"),
            QStringLiteral("Carril"), QStringLiteral("Vueltas"), QStringLiteral("Mejor tiempo")};
}

frmEsPilots::frmEsPilots(Arvendo& app, const QString& raceFile, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint), app_(app),
      data1_(std::make_unique<DataControl>(QStringLiteral("Data1")))
{
    setObjectName(QStringLiteral("frmEsPilots"));
    registerWindow(app_.windows(), this);
    // Closing deletes the window, so it must live on the heap and no pointer to it may be used
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("Estadísticas Pilotos"));
    // The design size is in twips, 15 to the pixel: 11370 by 7275 gives 758 by 485 pixels.
    setFixedSize(11370 / 15, 7275 / 15);
    auto* lay = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("Imprimir"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Exportar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addStretch(1);
    lay->addLayout(buttons);
    TDBGEsPilots = new QTableView(this);
    TDBGEsPilots->setObjectName(QStringLiteral("TDBGEsPilots"));
    TDBGEsPilots->setAccessibleName(windowTitle());  // the window's one grid
    // The statistics are read, not edited.
    TDBGEsPilots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGEsPilots->verticalHeader()->hide();
    TDBGEsPilots->verticalHeader()->setDefaultSectionSize(20);
    lay->addWidget(TDBGEsPilots, 1);
    ArrayEsPilots.resize(0, 7);
    // The model is given the array's address, so code that resizes or fills the array has to call
    // Rebind() afterwards for the view to follow.
    model_ = new Table2DModel(&ArrayEsPilots, this);
    model_->setHeaders(headers());
    // The best lap reads as a lap time.
    model_->setStyle([this](int row, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole && column == 6) return laptime::formatOrEmpty(ArrayEsPilots.value(row, 6));
        if (role == Qt::TextAlignmentRole && column >= 3) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    });
    TDBGEsPilots->setModel(model_);
    TDBGEsPilots->setColumnWidth(0, 160);
    TDBGEsPilots->setColumnWidth(1, 120);
    TDBGEsPilots->setColumnWidth(2, 160);
    connect(Command1, &QPushButton::clicked, this, &frmEsPilots::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmEsPilots::Command2_Click);
    exportFolder = app_.path(QStringLiteral("export"));
    openExport = defaultExportOpener();
    printGrid = [this](const QString& title, const Table2D& table, const QStringList& heads, bool portrait) {
        const gridprint::Page page{portrait ? std::optional(QPageLayout::Portrait) : std::nullopt, 600};
        return gridprint::tablePrinter(app_.dialogs(), page)(title, table, heads);
    };
    // The load comes last because showRace already uses model_ and data1_.
    Form_Load(raceFile);
}

// Defined here, where DataControl is complete: the header only declares it, and the unique_ptr
// needs the full type to delete it.
frmEsPilots::~frmEsPilots() = default;

void frmEsPilots::Form_Load(const QString& raceFile)
{
    CentraForm(this, 0);
    showRace(raceFile);
}

QString frmEsPilots::raceFile() const { return data1_->DatabaseName(); }

void frmEsPilots::showRace(const QString& raceFile)
{
    // Nothing of another race stays behind, also when this one cannot be read.
    ArrayEsPilots.resize(0, 7);
    model_->Rebind();
    // Set before the query runs, so raceFile() names this file even when the refresh fails.
    data1_->setDatabaseName(raceFile);
    data1_->setRecordSource(standings::kPilotStatisticsQuery, standings::pilotStatisticsParameters(laptime::NoTime));
    if (Status st = data1_->Refresh(); !st.ok()) {
        TrataError(app_, st);
        return;
    }
    if (data1_->recordset()->RecordCount() == 0) return;
    // Rebind follows even a failed fill, so the view matches whatever rows the array then holds.
    if (Status st = standings::fillPilotStatistics(*data1_->recordset(), ArrayEsPilots); !st.ok()) TrataError(app_, st);
    model_->Rebind();
}

void frmEsPilots::Command1_Click()
{
    // printGrid can be replaced from outside; calling an empty std::function would throw, so that
    // case becomes an ordinary error message.
    if (!printGrid) {
        TrataError(app_, Status::fail(err::InvalidProcedure, QStringLiteral("No hay impresora configurada")));
        return;
    }
    // As shown: the best lap as its time text.
    QStringList heads;
    const Table2D shown = gridprint::shownTable(*model_, &heads);
    if (Status st = printGrid(windowTitle(), shown, heads, true); !st.ok()) TrataError(app_, st);
}

void frmEsPilots::Command2_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SheetExport sheet;
    Status st;
    if (data1_->recordset()->isOpen()) st = standings::exportPilotStatistics(*data1_->recordset(), sheet);
    const QString path = SheetExport::freePath(exportFolder, windowTitle());
    if (st.ok()) st = sheet.save(path);
    // Restored before any message, so that the error box does not come up under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!st.ok()) {
        TrataError(app_, st);
        return;
    }
    lastExport_ = path;
    openSavedExport(app_, openExport, path);
}

}  // namespace vk
