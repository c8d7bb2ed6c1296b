/*
 * Shows the ranked results of the open race's timed heat in a read-only grid and prints or exports
 * them. Activating the window runs Form_Activate, which refills ArrayCronoR from the MangaCrono
 * recordset and rebinds the model behind the grid. Printing goes through shownGrid, which copies
 * just the visible columns with the times already turned into text, while the export works from
 * ArrayCronoR itself. The recordset has to be open and hold rows before an activation can change
 * what the grid shows.
 */
#include "frmCronoR.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "DataControl.h"
#include "GridPrint.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "Table2DModel.h"
#include "TimedHeat.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QPrinter>
#include <QTableView>

namespace vk {

namespace {
// A team race leaves the orientation to the printer.
gridprint::Page resultsPage(bool portrait)
{
    return {portrait ? std::optional(QPageLayout::Portrait) : std::nullopt, 600};
}

// Sizes are written in twips, taken at 15 to the pixel (1440 to the inch at 96 dpi). The cast
// drops the fraction, so 3500 twips become 233 pixels.
int px(double twips) { return static_cast<int>(twips / 15); }
}  // namespace

const LanguageTable& frmCronoR::texts()
{
    // Built once, on first use. The caption texts end in a space because IdiomaCast and IdiomaEng
    // append the definition's name directly to them, and headers() composes the "#col:" keys from
    // the column number.
    static const LanguageTable table{
        {QStringLiteral("frmCronoR"), QStringLiteral("Resultados manga cronometrada"), QStringLiteral("Timing heat results")},
        {QStringLiteral("Command1"), QStringLiteral("Imprimir"), QStringLiteral("Print")},
        {QStringLiteral("Command5"), QStringLiteral("Exportar"), QStringLiteral("Export")},
        {QStringLiteral("TDBEntre#col:0"), QStringLiteral("Clas."), QStringLiteral("Clas.")},
        {QStringLiteral("TDBEntre#col:1"), QStringLiteral("Dorsal"), QStringLiteral("Number")},
        {QStringLiteral("TDBEntre#col:2"), QStringLiteral("Nombre"), QStringLiteral("Name")},
        {QStringLiteral("TDBEntre#col:3"), QStringLiteral("Apellidos"), QStringLiteral("Surname")},
        {QStringLiteral("TDBEntre#col:4"), QStringLiteral("Vuelta rápida 1"), QStringLiteral("Fast Lap 1")},
        {QStringLiteral("TDBEntre#col:5"), QStringLiteral("Vuelta rápida 2"), QStringLiteral("Fast Lap 2")},
        {QStringLiteral("TDBEntre#col:6"), QStringLiteral("Nº vueltas"), QStringLiteral("Total Laps")},
        {QStringLiteral("caption"), QStringLiteral("Resultados manga cronometrada "), QStringLiteral("Timing heat results ")},
    };
    return table;
}

frmCronoR::frmCronoR(Arvendo& app, RaceSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), session_(session), mangaCrono_(std::make_unique<DataControl>(QStringLiteral("MangaCrono")))
{
    setObjectName(QStringLiteral("frmCronoR"));
    registerWindow(app_.windows(), this);
    // Closing the window deletes it, so it must be created with new, and a pointer to it is no
    // longer valid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("Resultados manga cronometrada"));
    // resizeEvent uses the buttons, the caption and the grid unchecked, and none of them exists
    // yet. Qt holds back a hidden widget's resize event until it is shown, so the window must not
    // be shown before they are made.
    resize(px(11910), px(7635));
    mangaCrono_->setRecordSource(QStringLiteral("MangaCrono"));

    Command1 = new QPushButton(QStringLiteral("Imprimir"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command5 = new QPushButton(QStringLiteral("Exportar"), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("TDBEntreCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::StyledPanel);
    TDBEntre = new QTableView(this);
    TDBEntre->setObjectName(QStringLiteral("TDBEntre"));
    TDBEntre->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBEntre->verticalHeader()->hide();
    TDBEntre->verticalHeader()->setDefaultSectionSize(20);
    ArrayCronoR.resize(0, 7);
    // The model is given the address of ArrayCronoR, not its contents, so the table is refilled in
    // place and followed by Rebind.
    model_ = new Table2DModel(&ArrayCronoR, this);
    // The time columns show their digits as times; the stored text stays.
    model_->setStyle([this](int row, int column, int role) -> QVariant {
        if (role == Qt::DisplayRole && (column == 4 || column == 5))
            return timed::resultsTimeText(ArrayCronoR.text(row, column));
        return {};
    });
    TDBEntre->setModel(model_);
    connect(Command1, &QPushButton::clicked, this, &frmCronoR::Command1_Click);
    connect(Command5, &QPushButton::clicked, this, &frmCronoR::Command5_Click);
    exportFolder = app_.path(QStringLiteral("export"));
    openExport = defaultExportOpener();
    printGrid = [this](const QString& title, const Table2D& table, const QStringList& heads, bool portrait) -> Status {
        QPrinter printer(QPrinter::HighResolution);
        (void)gridprint::setUp(printer, resultsPage(portrait));
        // Declining the dialog returns a default Status, which counts as success, so
        // Command1_Click reports no error.
        if (!gridprint::printDialog(app_.dialogs(), title)(printer)) return {};
        return printResults(printer, title, table, heads, portrait);
    };

    // Both language methods use caption and model_, so this has to follow their creation. Any
    // other language sets just the headings here.
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    else
        model_->setHeaders(headers());
    TDBEntre->setAccessibleName(windowTitle());  // the window's one grid
    CentraForm(this, 0);
    // Team races have no surname: the name column is wider.
    teamLayout_ = session_.definition.kind.teamRace();
    for (int c = 0; c < 7; ++c) TDBEntre->setColumnWidth(c, c == 0 ? 50 : (c == 1 ? 70 : 125));
    // Has to follow the loop, which gives this column the common 125 pixels: a team race then gets
    // 233, other races 133.
    TDBEntre->setColumnWidth(2, teamLayout_ ? px(3500) : px(1995.024));
    TDBEntre->setColumnHidden(3, teamLayout_);
}

// Defaulted here rather than in the header, which only forward-declares DataControl: unique_ptr
// needs the complete type to delete it.
frmCronoR::~frmCronoR() = default;

QStringList frmCronoR::headers() const
{
    // Every value but English reads the Spanish texts, so an unset idioma_ needs no case of its
    // own.
    const uint8_t lang = idioma_ == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    QStringList h;
    for (int c = 0; c < 7; ++c) h << texts().text(QStringLiteral("TDBEntre#col:%1").arg(c), lang);
    return h;
}

void frmCronoR::IdiomaCast()
{
    idioma_ = Arvendo::Castellano;
    texts().apply(this, Arvendo::Castellano);
    caption->setText(texts().text(QStringLiteral("caption"), idioma_) + session_.definition.name);
    model_->setHeaders(headers());
}

void frmCronoR::IdiomaEng()
{
    idioma_ = Arvendo::English;
    texts().apply(this, Arvendo::English);
    caption->setText(texts().text(QStringLiteral("caption"), idioma_) + session_.definition.name);
    model_->setHeaders(headers());
}

bool frmCronoR::event(QEvent* e)
{
    // Qt sends this whenever the window becomes active again, for instance on returning from
    // another window, so the rows are reread then too.
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

// With a closed or empty recordset it returns early and the rows already in the grid stay. After a
// failed fill the error is reported and the model is still rebound, so that the grid matches
// whatever the table now holds.
void frmCronoR::Form_Activate()
{
    Recordset* rs = mangaCrono_->recordset();
    if (!rs->isOpen() || rs->RecordCount() == 0) return;
    if (Status st = timed::fillResults(*rs, ArrayCronoR); !st.ok()) TrataError(app_, st);
    model_->Rebind();
}

void frmCronoR::shownGrid(Table2D& table, QStringList& heads) const
{
    // The grid as shown: its visible columns, the times as time texts.
    std::vector<int> columns;
    const QStringList all = headers();
    heads.clear();
    for (int c = 0; c < 7; ++c)
        if (!TDBEntre->isColumnHidden(c)) {
            columns.push_back(c);
            heads << all.value(c);
        }
    // Output columns are numbered without gaps. In a team race column 3 is hidden, so the copy has
    // six columns and its column 3 holds source column 4; the time test below must therefore look
    // at the source number c, not at i.
    table.resize(ArrayCronoR.rowCount(), int(columns.size()));
    for (int r = 0; r < ArrayCronoR.rowCount(); ++r)
        for (int i = 0; i < int(columns.size()); ++i) {
            const int c = columns[i];
            table.set(r, i, c == 4 || c == 5 ? QVariant(timed::resultsTimeText(ArrayCronoR.text(r, c))) : ArrayCronoR.value(r, c));
        }
}

Status frmCronoR::printResults(QPrinter& printer, const QString& title, const Table2D& table, const QStringList& headers,
                               bool portrait)
{
    return gridprint::printTable(printer, title, table, headers, resultsPage(portrait));
}

void frmCronoR::Command1_Click()
{
    Table2D shown;
    QStringList heads;
    shownGrid(shown, heads);
    // printGrid is public and can be replaced or emptied; calling an empty std::function would
    // throw.
    if (!printGrid) {
        TrataError(app_, Status::fail(err::InvalidProcedure, QStringLiteral("No hay impresora configurada")));
        return;
    }
    if (Status st = printGrid(caption->text(), shown, heads, printPortrait()); !st.ok()) TrataError(app_, st);
}

void frmCronoR::Command5_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SheetExport sheet;
    // Passes the stored table, not the shownGrid copy, so a column hidden in the grid is still
    // handed to the export.
    timed::exportResults(ArrayCronoR, caption->text(), sheet);
    const QString path = SheetExport::freePath(exportFolder, caption->text().trimmed());
    const Status st = sheet.save(path);
    // Restored before the result is looked at, so that both the error report and the opening of
    // the file run with the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!st.ok()) {
        TrataError(app_, st);
        return;
    }
    // Set only after a successful save; a failed one leaves the previous path in place.
    lastExport_ = path;
    openSavedExport(app_, openExport, path);
}

void frmCronoR::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // At the initial 794 pixels w is 788: Command5 spans 708 to 788 and Command1 622 to 702,
    // leaving 6 between them. The lower bounds of 0 keep a very small window from producing
    // negative positions or sizes.
    const int w = std::max(0, width() - 6);
    Command5->setGeometry(std::max(0, w - 80), 3, 80, 22);
    Command1->setGeometry(std::max(0, w - 166), 3, 80, 22);
    caption->setGeometry(3, 28, w, 22);
    TDBEntre->setGeometry(3, 50, w, std::max(0, height() - 54));
}

}  // namespace vk
