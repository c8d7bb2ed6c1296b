/*
 * Shows a race's classification, either one heat or the overall result, with one column per lane
 * after four fixed ones. PreparaTrue and PreparaTrueGen size the columns, set the query on
 * general_, check that the race file stores the needed columns and let fillFrom copy the records
 * into ArrayPasada, which model_ presents. The heat buttons replay PreparaTrue with the arguments
 * it stored, so it has to run before they are of use. PasadaActual tells the two views apart:
 * above zero it is the heat shown, zero is the overall result. Titles, headings and button widths
 * are rebuilt whenever the language is applied.
 */
#include "frmGeneral.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "Classification.h"
#include "DataControl.h"
#include "GridPrint.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "WindowFit.h"
#include "Zelq.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace vk {

namespace {
// Integer division drops the fraction: a lane of 1300 twips becomes 86 pixels.
int px(int twips) { return twips / 15; }
constexpr int kLaneWidthTwips = 1300;
}  // namespace

const LanguageTable& frmGeneral::texts()
{
    static const LanguageTable table{
        {QStringLiteral("frmGeneral"), QStringLiteral("Velkor 2002  -  Clasificación General  "),
         QStringLiteral("Velkor 2002  -  General Results  ")},
        {QStringLiteral("Command1"), QStringLiteral("Imprimir"), QStringLiteral("Print")},
        {QStringLiteral("Command2"), QStringLiteral("Manga Anterior"), QStringLiteral("Previous Heat")},
        {QStringLiteral("Command3"), QStringLiteral("Manga Siguiente"), QStringLiteral("Next Heat")},
        {QStringLiteral("Command4"), QStringLiteral("General"), QStringLiteral("General")},
        {QStringLiteral("Command5"), QStringLiteral("Exportar"), QStringLiteral("Export")},
        {QStringLiteral("TDBEntreG#col:0"), QStringLiteral("Pos."), QStringLiteral("Pos.")},
        {QStringLiteral("TDBEntreG#col:1"), QStringLiteral("Piloto"), QStringLiteral("Driver")},
        {QStringLiteral("TDBEntreG#col:2"), QStringLiteral("Total V."), QStringLiteral("Total Laps")},
        {QStringLiteral("TDBEntreG#col:3"), QStringLiteral("Coma"), QStringLiteral("Section")},
        {QStringLiteral("Mensajes:1"), QStringLiteral("Carril "), QStringLiteral("Lane ")},
        {QStringLiteral("Mensajes:2"), QStringLiteral("Manga"), QStringLiteral("Heat ")},
        {QStringLiteral("Mensajes:3"), QStringLiteral("General Total"), QStringLiteral("Overall")},
        // The title of a heat's print and export, %1 the heat.
        {QStringLiteral("Mensajes:4"), QStringLiteral("Velkor 2002  -  Clasificación Manga %1  "),
         QStringLiteral("Velkor 2002  -  Heat %1 Results  ")},
    };
    return table;
}

frmGeneral::frmGeneral(Arvendo& app, RaceSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), session_(session), general_(std::make_unique<DataControl>(QStringLiteral("General")))
{
    setObjectName(QStringLiteral("frmGeneral"));
    registerWindow(app_.windows(), this);
    setAttribute(Qt::WA_DeleteOnClose);
    closeOnEscape(this);
    setWindowTitle(QStringLiteral("Clasificación General"));
    general_->setRecordSource(QStringLiteral("General"));

    auto button = [this](const char* name, const QString& text, int l, int t, int w, int h) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // The design size, widened when the caption needs more.
        b->setGeometry(px(l), px(t), px(w), px(h) + 4);
        // Kept apart from the current width so that layoutButtons can shrink a button again when a
        // later language has a shorter caption.
        b->setProperty("designWidth", px(w));
        return b;
    };
    Command2 = button("Command2", QStringLiteral("Manga anterior"), 45, 45, 1395, 315);
    Command3 = button("Command3", QStringLiteral("Manga siguiente"), 1500, 45, 1395, 315);
    Command4 = button("Command4", QStringLiteral("General"), 2940, 45, 1395, 315);
    Command1 = button("Command1", QStringLiteral("Imprimir"), 60, 405, 1035, 255);
    Command5 = button("Command5", QStringLiteral("Exportar"), 1140, 405, 1095, 255);
    Command1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Command1->setIconSize(QSize(12, 12));
    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(13.5);
    Label1->setFont(big);
    Label1->move(px(4680), px(30));
    Label1->adjustSize();

    caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("TDBEntreGCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    caption->setFrameShape(QFrame::StyledPanel);
    TDBEntreG = new QTableView(this);
    TDBEntreG->setObjectName(QStringLiteral("TDBEntreG"));
    TDBEntreG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBEntreG->verticalHeader()->setDefaultSectionSize(20);
    TDBEntreG->verticalHeader()->hide();
    // The model works on ArrayPasada itself, so a resize or refill of the array must be followed
    // by Rebind().
    model_ = new Table2DModel(&ArrayPasada, this);
    model_->setStyle([](int, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole && column >= 4) return int(Qt::AlignCenter);
        return {};
    });
    TDBEntreG->setModel(model_);

    connect(Command1, &QPushButton::clicked, this, &frmGeneral::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmGeneral::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmGeneral::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmGeneral::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmGeneral::Command5_Click);

    exportFolder = app_.path(QStringLiteral("export"));
    openExport = defaultExportOpener();
    choosePrinter = gridprint::printDialog(app_.dialogs(), QString());

    Mensajes = QStringList(4);
    // The language comes after the controls and the model, all of which applyLanguage touches, and
    // before setLaneColumns, which measures the translated headings. With any other language value
    // the design texts stay.
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    setLaneColumns(0);
    // The design size within the screen, centred.
    fitWindow(this, 11925, 8235);
}

frmGeneral::~frmGeneral() = default;

// Places the buttons from left to right, each at its design width or wider. right() is the last
// pixel inside a button, so adding 4 leaves a gap of 3: a first button at 3 and 93 wide ends at
// 95, and the next starts at 99. With all three at 93, x ends at 291 and Label1 keeps its design
// place at 312, since 291 + 16 is only 307; wider captions push it to the right.
void frmGeneral::layoutButtons()
{
    // Buttons keep their design places, widened for their captions, in
    // two rows.
    int x = px(45);
    const auto fit = [](QPushButton* b) {
        b->resize(std::max(b->property("designWidth").toInt(), b->sizeHint().width()), b->height());
    };
    for (QPushButton* b : {Command2, Command3, Command4}) {
        fit(b);
        b->move(x, b->y());
        x = b->geometry().right() + 4;
    }
    Label1->move(std::max(px(4680), x + 16), px(30));
    x = px(60);
    for (QPushButton* b : {Command1, Command5}) {
        fit(b);
        b->move(x, b->y());
        x = b->geometry().right() + 4;
    }
}

void frmGeneral::IdiomaCast() { applyLanguage(Arvendo::Castellano); }

void frmGeneral::IdiomaEng() { applyLanguage(Arvendo::English); }

void frmGeneral::followLanguage(uint8_t idioma)
{
    // Any other language value leaves the window as it is.
    if (idioma != Arvendo::Castellano && idioma != Arvendo::English) return;
    applyLanguage(idioma);
    fitColumns();
}

// The order matters. Mensajes must be refilled before headers() and showLabel1() read it, the
// window title must be translated before the caption is composed from it, and the buttons are laid
// out last because their widths depend on the new captions. captionTail_ holds the race's part of
// the caption, so it survives the switch.
void frmGeneral::applyLanguage(uint8_t idioma)
{
    idioma_ = idioma;
    texts().apply(this, idioma);
    Mensajes = texts().mensajes(idioma, 5);
    caption->setText(windowTitle() + captionTail_);
    TDBEntreG->setAccessibleName(windowTitle().simplified());  // the window's one grid
    model_->setHeaders(headers());
    showLabel1();
    layoutButtons();
}

void frmGeneral::showLabel1()
{
    // Until a classification has been asked for, the label has no heat or overall text to
    // translate.
    if (shows_ == Shows::Nothing) return;
    Label1->setText(shows_ == Shows::Heat ? Mensajes.value(2) + heatShown_ : Mensajes.value(3));
    Label1->adjustSize();
}

QString frmGeneral::windowCaption() const { return windowTitle(); }

// Gives the title for print and export. For heat 3, a caption ending in "Clasificación General
// Copa" becomes one ending in "Clasificación Manga 3  Copa". If the caption does not begin with
// the window title, the race's part is left out.
QString frmGeneral::documentTitle() const
{
    const QString shown = caption->text();
    if (PasadaActual <= 0) return shown;  // the overall classification
    // The heat in place of the overall words, then the race as shown.
    const uint8_t lang = idioma_ == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    const QString tail = shown.startsWith(windowCaption()) ? shown.mid(windowCaption().size()) : QString();
    // The heat number goes in before the tail is added, so a percent sign in a race name is not
    // taken for a placeholder.
    return texts().text(QStringLiteral("Mensajes:4"), lang).arg(PasadaActual) + tail;
}

QStringList frmGeneral::headers() const
{
    // The language applied at load; design texts (Castilian) without one.
    const uint8_t lang = idioma_ == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    QStringList h;
    for (int c = 0; c < 4; ++c) h << texts().text(QStringLiteral("TDBEntreG#col:%1").arg(c), lang);
    // The lane headings follow the array's column count, so the array has to be sized before this
    // is called. They are numbered from 1; with only the four fixed columns the loop adds none.
    for (int k = 1; k <= ArrayPasada.columnCount() - 4; ++k) h << Mensajes.value(1) + QString::number(k);
    return h;
}

// Asks the stored source afresh at each call, so the result may change between calls. Text that is
// not a positive number gives 0 and large values stop at 255: " 6 " gives 6, an empty text 0 and
// "300" 255.
int frmGeneral::lanes() const
{
    if (!numcarrils_) return 0;
    bool ok = false;
    const int n = numcarrils_().trimmed().toInt(&ok);
    return ok && n > 0 ? std::min(n, 255) : 0;
}

// Drops all rows and leaves the four fixed columns plus one for each lane. With six lanes the
// design widths are 40 + 220 + 70 + 70 + 6 * 86 = 916 pixels, before the frame, the scroll bar and
// the side margins, which is more than the design window's 795, so a window not yet shown is
// widened. Once it is visible its size is left alone.
void frmGeneral::setLaneColumns(int lanes)
{
    // Exactly the race's lanes, every time.
    ArrayPasada.resize(0, lanes + 4);
    model_->Rebind();
    fitColumns();
    // Before it shows, the window widens for every lane where the screen has
    // the room.
    if (isVisible()) return;
    int grid = 2 * TDBEntreG->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TDBEntreG);
    for (int c = 0; c < model_->columnCount(); ++c) grid += TDBEntreG->columnWidth(c);
    const int wanted = grid + px(200);
    if (wanted <= width()) return;
    // The screen's room limits the width; columns beyond it are reached by scrolling.
    resize(std::min(wanted, roomForClient(this).width()), height());
    clampToRoom(this);
}

// The headings are set first because the widths are measured from the model's own header texts. It
// has to run again whenever the lane count or the language changes.
void frmGeneral::fitColumns()
{
    model_->setHeaders(headers());
    // Lane columns 1300 twips wide, the others as designed; each at least as
    // wide as its caption.
    const QFontMetrics fm(TDBEntreG->horizontalHeader()->font());
    const int pad = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, TDBEntreG->horizontalHeader()) + 4;
    static const int kDesign[4] = {px(600), px(3300), px(1050), px(1050)};
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int design = c < 4 ? kDesign[c] : px(kLaneWidthTwips);
        const QString caption = model_->headerData(c, Qt::Horizontal).toString();
        TDBEntreG->setColumnWidth(c, std::max(design, fm.horizontalAdvance(caption) + pad));
    }
}

// Keeps the columns, so the headings stay in place over the empty grid.
void frmGeneral::showEmpty()
{
    ArrayPasada.resize(0, ArrayPasada.columnCount());
    model_->Rebind();
}

void frmGeneral::PreparaTrue(const QString& Mirec, const QString& Miorder, const QString& Mibase, const QString& Numcarrils,
                             const QVariant& Pasada)
{
    // The text is captured by value, so the stored function goes on answering with it after the
    // caller's string is gone.
    PreparaTrue(Mirec, Miorder, Mibase, [Numcarrils] { return Numcarrils; }, Pasada);
}

// Shows one heat. The arguments are stored first because the heat buttons call this again with
// them, and numcarrils_ must be in place before lanes() reads it. The function is taken by value,
// so passing the member numcarrils_ itself hands over a copy and the move back is harmless.
void frmGeneral::PreparaTrue(const QString& Mirec, const QString& Miorder, const QString& Mibase, LaneCount Numcarrils,
                             const QVariant& Pasada)
{
    mirec_ = Mirec;
    miorder_ = Miorder;
    mibase_ = Mibase;
    numcarrils_ = std::move(Numcarrils);
    PasadaActual = static_cast<int16_t>(Table2D::toNumber(Pasada));
    const int n = lanes();
    setLaneColumns(n);
    general_->setDatabaseName(Mibase);
    const QString filter = standings::heatFilter(quickRace(), Pasada);
    general_->setRecordSource(standings::heatQuery(Mirec, filter, Miorder));
    shows_ = Shows::Heat;
    heatShown_ = Table2D::toText(Pasada);
    showLabel1();
    // A race file without these columns gets an empty grid under its own name, and the query is
    // not run.
    if (!resultColumnsStored(standings::resultColumns(!filter.isEmpty(), false, n))) {
        showRaceInCaption();
        showEmpty();
        return;
    }
    if (Status st = general_->Refresh(); !st.ok()) {
        // A rejected query shows nothing rather than an earlier heat.
        TrataError(app_, st);
        showEmpty();
        return;
    }
    fillFrom(n);
}

// Compares names without regard to case; a single missing column is enough for false.
bool frmGeneral::resultColumnsStored(const QStringList& columns)
{
    // A race file that cannot be read is left to the query, which says why.
    auto db = general_->openDatabase();
    if (!db.ok()) return true;
    auto fields = (*db)->fieldNames(QStringLiteral("General"));
    if (!fields.ok()) return true;
    for (const QString& c : columns)
        if (!fields->contains(c, Qt::CaseInsensitive)) return false;
    return true;
}

// A run in progress decides; the stored definition counts only when there is none.
bool frmGeneral::quickRace() const
{
    const ActiveRun* run = session_.activeRun();
    return run ? run->quick() : session_.definition.quickRace;
}

// A name set in quickRaceName wins over the session. Otherwise a normal race shows its name and
// date, and a quick race its name alone.
void frmGeneral::showRaceInCaption()
{
    if (quickRaceName)
        captionTail_ = *quickRaceName;
    else if (!quickRace())
        captionTail_ = session_.definition.name + QStringLiteral("    ") + session_.definition.date;
    else
        captionTail_ = session_.definition.name;
    caption->setText(windowCaption() + captionTail_);
}

void frmGeneral::fillFrom(int n)
{
    Recordset* rs = general_->recordset();
    // An empty classification names its race too, on the screen and printed.
    showRaceInCaption();
    if (rs->RecordCount() == 0) {
        showEmpty();
        return;
    }
    // The lane count is the one the columns were sized with, passed along instead of asking
    // lanes() again, so the fill and the grid agree.
    if (Status st = standings::fillClassification(*rs, n, ArrayPasada); !st.ok()) {
        TrataError(app_, st);
        showEmpty();
        return;
    }
    model_->Rebind();
    model_->setHeaders(headers());
}

// Shows the overall result. It stores neither the record query nor the order, so the heat buttons
// can still return to the heats, and it reads mirec_ from the last PreparaTrue, which must
// therefore have run before.
void frmGeneral::PreparaTrueGen(const QString& Mibase, LaneCount Numcarrils, const QVariant& Pasada)
{
    PasadaActual = static_cast<int16_t>(Table2D::toNumber(Pasada));
    numcarrils_ = std::move(Numcarrils);
    const int n = lanes();
    setLaneColumns(n);
    general_->setDatabaseName(Mibase);
    // The competitors are those of the heat view that opened the window.
    general_->setRecordSource(standings::overallQuery(standings::joinsTeams(mirec_), n));
    shows_ = Shows::Overall;
    showLabel1();
    if (!resultColumnsStored(standings::resultColumns(false, true, n))) {
        showRaceInCaption();
        showEmpty();
        return;
    }
    if (Status st = general_->Refresh(); !st.ok()) {
        TrataError(app_, st);
        showEmpty();
        return;
    }
    fillFrom(n);
}

void frmGeneral::Command2_Click()
{
    // From the overall result, 0 is raised to 2 so that the call below shows heat 1. At heat 1
    // there is nothing earlier and the view stays.
    if (PasadaActual == 0) PasadaActual = 2;
    if (PasadaActual <= 1) return;
    PreparaTrue(mirec_, miorder_, mibase_, numcarrils_, static_cast<int>(PasadaActual - 1));
}

void frmGeneral::Command3_Click()
{
    // The number is raised first and taken back if there is no such heat: after heat 3 it tries 4,
    // and on failure returns to 3, so the title and the next click still match the grid. From the
    // overall result it leads to heat 1.
    ++PasadaActual;
    const bool quick = quickRace();
    const int planRows = session_.ArrayMangas.rowCount();
    // The passes of the run in progress, or of the race as stored.
    const ActiveRun* run = session_.activeRun();
    // At least one pass is assumed, even when the stored value is zero.
    const int passes = std::max(run ? run->NumRepeticiones() : session_.definition.passes, 1);
    if (standings::heatExists(quick, lanes(), session_.definition.additionalSeats, PasadaActual, planRows, passes)) {
        PreparaTrue(mirec_, miorder_, mibase_, numcarrils_, static_cast<int>(PasadaActual));
        return;
    }
    --PasadaActual;
    app_.dialogs().msgBox(QStringLiteral("No hay mas mangas!"), mb::Information);
}

// Passing 0 marks the view as overall, which documentTitle and the heat buttons rely on.
void frmGeneral::Command4_Click() { PreparaTrueGen(mibase_, numcarrils_, 0); }

void frmGeneral::Command1_Click()
{
    // Landscape, margins of 600 twips, the grid as it is shown.
    if (Status st = gridprint::chooseAndPrintTable(choosePrinter, documentTitle(), ArrayPasada, headers(),
                                                   gridprint::landscape(600));
        !st.ok())
        TrataError(app_, st);
}

void frmGeneral::Command5_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SheetExport sheet;
    const QString title = documentTitle();
    // Exports the rows held in the array, so the database is not read again.
    standings::exportClassification(ArrayPasada, lanes(), title, sheet);
    // The titles in the language table end in spaces, which must not get into the file name.
    const QString path = SheetExport::freePath(exportFolder, title.trimmed());
    const Status st = sheet.save(path);
    QApplication::restoreOverrideCursor();
    if (!st.ok()) {
        TrataError(app_, st);
        return;
    }
    // Reached only after a successful save, so a failed export leaves the earlier path in place.
    lastExport_ = path;
    openSavedExport(app_, openExport, path);
}

void frmGeneral::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Below the buttons; never a negative size (a minimised window).
    const int top = px(405) + px(255) + 8;
    const int w = std::max(0, width() - px(200));
    const int h = std::max(0, height() - top - 10);
    caption->setGeometry(px(60), top, w, 22);
    TDBEntreG->setGeometry(px(60), top + 22, w, std::max(0, h - 22));
}

}  // namespace vk
