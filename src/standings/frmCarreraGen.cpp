/*
 * Shows the provisional and the overall classification of a running race in two grids fed by the
 * models of LiveClassification. The constructor builds the widgets, sets the language and then
 * applies a size preset; that order counts, because the preset measures the translated headings.
 * applyPreset sets fonts and widths and ends in layoutGrids, which also runs on each resize and
 * works from the widths and left edges the preset stored. Keys typed in the grids or buttons pass
 * through eventFilter to handleKey. Both print buttons collect the visible cells in print and hand
 * them to printGrid.
 */
#include "frmCarreraGen.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "GridPrint.h"
#include "LiveClassification.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "WindowFit.h"
#include "Zelq.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace vk {

namespace {

// Converts twips to pixels at 15 to the pixel, the ratio of a 96 dpi screen: 315 becomes 21.
int px(double twips) { return qRound(twips / 15.0); }

const QColor kLightBlue(128, 128, 255);
const QColor kLightYellow(255, 255, 128);
const QColor kRed(255, 0, 0);

const QString kHeadingActual = QStringLiteral("CLASIFICACIÓN GENERAL PROVISIONAL HASTA EL CAMBIO DE CARRIL ACTUAL");
const QString kHeadingAnterior = QStringLiteral("CLASIFICACIÓN GENERAL PROVISIONAL HASTA EL CAMBIO DE CARRIL ANTERIOR");

// Columns of each group of TDBGen (the model shows ArrayGeneral's first
// columns, so its columns are the table's).
const std::array<std::vector<int>, 3> kSplitColumns{
    std::vector<int>{gen::Pos, gen::Name, gen::Ahead, gen::Laps, gen::Leader},
    std::vector<int>{gen::Lane, gen::SegmentLaps}, std::vector<int>{gen::LastLap, gen::BestLap, gen::Passed}};

// One size of the window. The two font sizes are in points and all other measures in twips,
// converted by px when the preset is applied. The width arrays are indexed by the column constants
// of gen and tot, so a change in column order must be made here too.
struct Preset {
    int fontSize;
    double general[gen::Shown];
    // TDBTotal starts at 60 twips, so this must exceed 60 plus totalWidth or the grids overlap:
    // 3660 against 3700 in the small preset, 4275 against 4320 in the large.
    double genLeft;
    double total[tot::Shown];
    double rowHeight;
    double totalWidth;
    double panel2Width;
    double panel1Left;
    int headingSize;
    bool headingBold;
    // How far the left edge of Command5 lies back from the right edge of SSPanel2.
    double command5Offset;
};
const Preset kSmall{8,
                    {285.1654, 2700.284, 390.0473, 840.189, 420.0945, 299.9055, 870.2363, 1005.165, 1154.835, 269.8583},
                    3700,
                    {315.2126, 2550.047, 510.2362},
                    225.0709,
                    3600,
                    3400,
                    3800,
                    10,
                    false,
                    140};
const Preset kLarge{10,
                    {390.0473, 3630.047, 569.7638, 1094.74, 434.8347, 434.8347, 884.9764, 1100, 1100, 269.8583},
                    4320,
                    {404.7874, 2849.953, 510.2362},
                    269.8583,
                    4215,
                    4065,
                    4380,
                    12,
                    true,
                    180};

// The picture of the print buttons: a small printer.
QIcon printerIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::white);
    g.drawRect(4, 1, 7, 5);
    g.setBrush(QColor(160, 160, 160));
    g.drawRect(1, 6, 13, 6);
    g.setBrush(Qt::white);
    g.drawRect(4, 10, 7, 4);
    return QIcon(p);
}

void colourLabel(QLabel* l, const QColor& background, const QColor& text)
{
    // A label does not paint its own background by default, so without this the Window colour
    // below would not show.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    l->setPalette(pal);
}

QTableView* makeGrid(QWidget* parent, const QString& name)
{
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setAccessibleName(name);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->verticalHeader()->hide();
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->horizontalHeader()->setHighlightSections(false);
    // Some columns are very narrow, 269.8583 twips being 18 pixels; a larger minimum from the
    // style would widen them and upset the layout.
    v->horizontalHeader()->setMinimumSectionSize(4);
    // The design widths are narrow: headings wrap onto two lines.
    v->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    v->setWordWrap(false);
    return v;
}

}  // namespace

// Texts by widget name and language, built on the first call and shared afterwards. The Mensajes
// entries are grid headings in column order: first those of TDBGen, then those of TDBTotal.
// applyLanguage splits them by position, so an entry added or moved here shifts the headings after
// it.
const LanguageTable& frmCarreraGen::texts()
{
    static const LanguageTable table{
        {QStringLiteral("frmCarreraGen"), QStringLiteral("General de Carrera"), QStringLiteral("General of Race")},
        {QStringLiteral("SSPanel1"), kHeadingActual,
         QStringLiteral("PROVISIONAL GENERAL CLASSIFICATION UNTIL THE CHANGE OF CURRENT LANE")},
        {QStringLiteral("SSPanel2"), QStringLiteral("CLASIFICACIÓN GENERAL"), QStringLiteral("GENERAL CLASSIFICATION")},
        {QStringLiteral("Command1"), QString(), QString()},
        {QStringLiteral("Command5#tip"), QStringLiteral("Cambia la grid a tamaño pequeño"),
         QStringLiteral("Change to small grid")},
        {QStringLiteral("Command6#tip"), QStringLiteral("Cambia la grid a tamaño grande"),
         QStringLiteral("Change to large grid")},
        {QStringLiteral("TDBGenSplit0"), QStringLiteral("Velkor 2002  -  General Provisional"),
         QStringLiteral("Velkor 2002  -  Provisional General")},
        {QStringLiteral("TDBGenSplit1"), QStringLiteral("Carril Actual"), QStringLiteral("Actual Lane")},
        {QStringLiteral("TDBGenSplit2"), QStringLiteral("Estadísticas"), QStringLiteral("Statistics")},
        {QStringLiteral("TDBTotalSplit0"), QStringLiteral("General"), QStringLiteral("General")},
        {QStringLiteral("Mensajes:0"), QStringLiteral("Pos"), QStringLiteral("Pos")},
        {QStringLiteral("Mensajes:1"), QStringLiteral("Piloto / Equipo"), QStringLiteral("Driver / Team")},
        {QStringLiteral("Mensajes:2"), QStringLiteral("Ant."), QStringLiteral("Ant.")},
        {QStringLiteral("Mensajes:3"), QStringLiteral("Nº Vueltas"), QStringLiteral("Laps Num.")},
        {QStringLiteral("Mensajes:4"), QStringLiteral("Lider"), QStringLiteral("Lider")},
        {QStringLiteral("Mensajes:5"), QStringLiteral("C."), QStringLiteral("L.")},
        {QStringLiteral("Mensajes:6"), QStringLiteral("Nº Vueltas"), QStringLiteral("Laps Num.")},
        {QStringLiteral("Mensajes:7"), QStringLiteral("Ultima V."), QStringLiteral("Last Lap")},
        {QStringLiteral("Mensajes:8"), QStringLiteral("V. Rápida"), QStringLiteral("Fast Lap")},
        {QStringLiteral("Mensajes:9"), QString(), QString()},
        {QStringLiteral("Mensajes:10"), QStringLiteral("Pos"), QStringLiteral("Pos")},
        {QStringLiteral("Mensajes:11"), QStringLiteral("Piloto"), QStringLiteral("Driver")},
        {QStringLiteral("Mensajes:12"), QStringLiteral("T. vueltas"), QStringLiteral("T. Laps")},
    };
    return table;
}

frmCarreraGen::frmCarreraGen(Arvendo& app, LiveClassification& classification, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), classification_(classification)
{
    setObjectName(QStringLiteral("frmCarreraGen"));
    registerWindow(app_.windows(), this);
    // Closing destroys the form, so a plain pointer to it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("General de Carrera"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kLightBlue);
    setPalette(pal);

    SSPanel2 = new QLabel(QStringLiteral("CLASIFICACIÓN GENERAL"), this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setAlignment(Qt::AlignCenter);
    colourLabel(SSPanel2, kLightBlue, kLightYellow);
    SSPanel1 = new QLabel(kHeadingActual, this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setAlignment(Qt::AlignCenter);
    colourLabel(SSPanel1, kLightBlue, kLightYellow);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // A click does not move the focus to a button, so the grid in use keeps it; Tab still
        // reaches the buttons.
        b->setFocusPolicy(Qt::TabFocus);
        b->resize(px(315), px(315));
        return b;
    };
    Command5 = button("Command5", QStringLiteral("1"));
    Command6 = button("Command6", QStringLiteral("2"));
    Command3 = button("Command3", QString());
    Command3->setIcon(printerIcon());
    Command3->setAccessibleName(QStringLiteral("Imprimir TDBTotal"));
    Command1 = button("Command1", QString());
    Command1->setIcon(printerIcon());
    Command1->setAccessibleName(QStringLiteral("Imprimir TDBGen"));
    Command2 = button("Command2", QString());
    Command2->setVisible(false);
    Command2->move(px(4680), px(360));
    Command3->move(px(60), px(360));
    printGrid = gridprint::tablePrinter(app_.dialogs(), gridprint::landscape(600));
    connect(Command1, &QPushButton::clicked, this, &frmCarreraGen::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &frmCarreraGen::Command3_Click);
    connect(Command5, &QPushButton::clicked, this, &frmCarreraGen::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &frmCarreraGen::Command6_Click);

    // TDBTotal with its caption bar.
    TDBTotalCaption = new QLabel(QStringLiteral("General"), this);
    TDBTotalCaption->setObjectName(QStringLiteral("TDBTotalSplit0"));
    TDBTotalCaption->setAlignment(Qt::AlignCenter);
    colourLabel(TDBTotalCaption, QColor(212, 208, 200), Qt::black);
    TDBTotal = makeGrid(this, QStringLiteral("TDBTotal"));
    TDBTotal->setModel(classification_.totalModel());

    // TDBGen: three groups over the same model, scrolled together.
    TDBGen = new QWidget(this);
    TDBGen->setObjectName(QStringLiteral("TDBGen"));
    for (int s = 0; s < 3; ++s) {
        TDBGenCaptions[size_t(s)] = new QLabel(TDBGen);
        TDBGenCaptions[size_t(s)]->setObjectName(QStringLiteral("TDBGenSplit%1").arg(s));
        TDBGenCaptions[size_t(s)]->setAlignment(Qt::AlignCenter);
        colourLabel(TDBGenCaptions[size_t(s)], QColor(212, 208, 200), Qt::black);
        QTableView* v = makeGrid(TDBGen, QStringLiteral("TDBGen"));
        v->setAccessibleName(QStringLiteral("TDBGen %1").arg(s));
        // The model must be set before columns are hidden, since header sections exist only once a
        // model supplies them. The three views share the rows, but each has its own selection.
        v->setModel(classification_.generalModel());
        for (int c = 0; c < gen::Shown; ++c)
            v->setColumnHidden(c, std::find(kSplitColumns[size_t(s)].begin(), kSplitColumns[size_t(s)].end(), c) ==
                                      kSplitColumns[size_t(s)].end());
        // Only the last group shows a vertical scroll bar. The hidden bars of the other two still
        // hold a position, which the connections below keep equal.
        if (s < 2) v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        TDBGenSplits[size_t(s)] = v;
    }
    // Each bar drives the other two. This does not loop for ever, because setValue emits
    // valueChanged only when the value really changes.
    for (QTableView* a : TDBGenSplits)
        for (QTableView* b : TDBGenSplits)
            if (a != b) connect(a->verticalScrollBar(), &QScrollBar::valueChanged, b->verticalScrollBar(), &QScrollBar::setValue);
    // The form sees every key first.
    for (QTableView* v : TDBGenSplits) v->installEventFilter(this);
    TDBTotal->installEventFilter(this);
    for (QPushButton* b : {Command1, Command3, Command5, Command6}) b->installEventFilter(this);

    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    else
        applyLanguage(Arvendo::Castellano);  // the design texts
    // Must follow the language: the laps column of TDBTotal is sized from the words of its
    // heading.
    applyPreset(false);
    // The design size within the screen, centred.
    fitWindow(this, 15300, 10400);
}

frmCarreraGen::~frmCarreraGen() = default;

void frmCarreraGen::IdiomaCast() { applyLanguage(Arvendo::Castellano); }
void frmCarreraGen::IdiomaEng() { applyLanguage(Arvendo::English); }

// Switches the open window to another language. A value other than the two known ones is ignored
// here, whereas the constructor falls back to Castellano. applyLanguage puts the heading of the
// current lane change back into SSPanel1, so the heading of the previous one has to be restored
// while that view is on screen; tag_ is then "Actual", as it names the view that the next switch
// will bring.
void frmCarreraGen::followLanguage(uint8_t idioma)
{
    if (idioma != Arvendo::Castellano && idioma != Arvendo::English) return;
    applyLanguage(idioma);
    // The heading of the previous lane change has one text in both languages.
    if (tag_ == QLatin1String("Actual")) SSPanel1->setText(kHeadingAnterior);
    // The columns fit the new headings.
    applyPreset(large_);
}

void frmCarreraGen::applyLanguage(uint8_t idioma)
{
    texts().apply(this, idioma);
    // The count of 13 covers Mensajes:0 to Mensajes:12. The first gen::Shown go to the general
    // model and the tot::Shown after them to the total model.
    const QStringList m = texts().mensajes(idioma, 13);
    classification_.generalModel()->setHeaders(m.mid(0, gen::Shown));
    classification_.totalModel()->setHeaders(m.mid(gen::Shown, tot::Shown));
}

// Applies the small or large preset to fonts, row heights, columns and headings. It can be called
// again at any time, since it starts from the preset's figures and not from the current widths.
// large_ remembers the choice, so that a change of language can repeat it.
void frmCarreraGen::applyPreset(bool large)
{
    large_ = large;
    const Preset& p = large ? kLarge : kSmall;
    QFont f = font();
    f.setPointSize(p.fontSize);
    QFont hf = f;
    hf.setPointSize(p.fontSize - 1);
    // Room for two lines of the heading font, because headings wrap, plus 6 pixels.
    const int headerHeight = 2 * QFontMetrics(hf).height() + 6;
    for (QTableView* v : TDBGenSplits) {
        v->setFont(f);
        v->horizontalHeader()->setFont(hf);
        v->horizontalHeader()->setFixedHeight(headerHeight);
        v->verticalHeader()->setDefaultSectionSize(px(p.rowHeight));
        // Rows are only 15 pixels high in the small preset and 18 in the large; the header's
        // minimum is lowered to match, as its own can be greater.
        v->verticalHeader()->setMinimumSectionSize(px(p.rowHeight));
        // Every view receives all the widths. Hidden columns stay hidden and take no room, so only
        // the view's own group counts in layoutGrids.
        for (int c = 0; c < gen::Shown; ++c) v->setColumnWidth(c, px(p.general[c]));
    }
    TDBTotal->setFont(f);
    TDBTotal->horizontalHeader()->setFont(hf);
    TDBTotal->horizontalHeader()->setFixedHeight(headerHeight);
    TDBTotal->verticalHeader()->setDefaultSectionSize(px(p.rowHeight));
    TDBTotal->verticalHeader()->setMinimumSectionSize(px(p.rowHeight));
    // Resetting the widths first keeps the correction below from adding up: otherwise each call
    // would take more from the name column.
    for (int c = 0; c < tot::Shown; ++c) TDBTotal->setColumnWidth(c, px(p.total[c]));
    // The laps column shows each word of its caption whole ("T. vueltas" over
    // two lines); what it needs beyond its width comes from the name column,
    // so the grid keeps its width.
    const QFontMetrics hm(hf);
    int need = 0;
    for (const QString& word :
         classification_.totalModel()->headerData(tot::RaceLaps, Qt::Horizontal).toString().split(
             QLatin1Char(' '), Qt::SkipEmptyParts))
        need = std::max(need, hm.horizontalAdvance(word));
    // The heading text has a style margin on both sides; 2 more pixels keep it from being cut.
    need += 2 * TDBTotal->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, TDBTotal->horizontalHeader()) + 2;
    if (const int extra = need - TDBTotal->columnWidth(tot::RaceLaps); extra > 0) {
        TDBTotal->setColumnWidth(tot::RaceLaps, need);
        // In the small preset the laps column has 34 pixels and the name 170. If a word needs 40,
        // the name gives up 6 and keeps 164. It never drops below 100 pixels, and past that point
        // the columns together do become wider.
        TDBTotal->setColumnWidth(tot::Name, std::max(px(1500), TDBTotal->columnWidth(tot::Name) - extra));
    }
    // Kept in members because layoutGrids needs these edges again on later resizes, when no preset
    // is at hand.
    genLeft_ = px(p.genLeft);
    panel1Left_ = px(p.panel1Left);
    QFont h = font();
    h.setPointSize(p.headingSize);
    h.setBold(p.headingBold);
    SSPanel1->setFont(h);
    SSPanel2->setFont(h);
    SSPanel2->setGeometry(px(120), 0, px(p.panel2Width), px(315));
    // Only the width is decided here; the height depends on the window and comes from layoutGrids.
    TDBTotal->resize(px(p.totalWidth), TDBTotal->height());
    // In the small preset SSPanel2 spans 8 to 235 pixels, so Command5 lands at 226 and Command6,
    // 21 pixels further, at 247.
    Command5->move(SSPanel2->x() + SSPanel2->width() - px(p.command5Offset), 0);
    Command6->move(Command5->x() + Command5->width(), 0);
    Command1->move(Command6->x(), px(360));
    // Comes last, as it reads the column widths, the grid width and the stored edges set above.
    layoutGrids();
}

void frmCarreraGen::Command5_Click() { applyPreset(false); }
void frmCarreraGen::Command6_Click() { applyPreset(true); }

// Finds the group that shows the column and asks that view, because the other two have it hidden
// and would report 0. A column in no group gives 0.
int frmCarreraGen::generalColumnWidth(int column) const
{
    for (int s = 0; s < 3; ++s)
        for (int c : kSplitColumns[size_t(s)])
            if (c == column) return TDBGenSplits[size_t(s)]->columnWidth(c);
    return 0;
}

void frmCarreraGen::layoutGrids()
{
    const int top = px(480);
    // Space below the headings and above the bottom edge: at the full design height of 693 pixels
    // the grids get 630. The lower limits here and below keep sizes positive in a tiny window.
    const int gridHeight = std::max(40, height() - px(950));
    const int caption = TDBGenCaptions[0]->fontMetrics().height() + 4;
    // SSPanel1 to the right edge; TDBTotal and TDBGen as tall as the window allows.
    SSPanel1->setGeometry(panel1Left_, 0, std::max(40, width() - panel1Left_), px(315));
    TDBTotalCaption->setGeometry(px(60), top, TDBTotal->width(), caption);
    TDBTotal->setGeometry(px(60), top + caption, TDBTotal->width(), std::max(20, gridHeight - caption));
    TDBGen->setGeometry(genLeft_, top, std::max(60, width() - px(220) - genLeft_), gridHeight);
    int x = 0;
    for (int s = 0; s < 3; ++s) {
        QTableView* v = TDBGenSplits[size_t(s)];
        // The frame takes space on both sides; leaving it out would make the columns too wide for
        // the view.
        int w = 2 * v->frameWidth();
        for (int c : kSplitColumns[size_t(s)]) w += v->columnWidth(c);
        // The last group fills what remains of TDBGen. In a narrow window it keeps its column
        // width instead and is cut off at the right edge.
        if (s == 2) w = std::max(w, TDBGen->width() - x);
        TDBGenCaptions[size_t(s)]->setGeometry(x, 0, w, caption);
        v->setGeometry(x, caption, w, std::max(20, TDBGen->height() - caption));
        x += w;
    }
    // The print buttons reach down to 45 pixels while the grids begin at 32. The grids were
    // created later and would cover them, so the buttons are raised.
    Command1->raise();
    Command3->raise();
}

void frmCarreraGen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A minimized window has no size worth laying out; the grids keep their places until it is
    // restored.
    if (isMinimized()) return;
    layoutGrids();
}

bool frmCarreraGen::eventFilter(QObject* watched, QEvent* e)
{
    // The form sees the keys of its grids and buttons first. "+", "-" and
    // Esc mean nothing to those read-only controls, so they stop here; every
    // other key goes on to its control.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Comparing the text and not the key code accepts the signs from both the main keyboard
        // and the keypad.
        if (k->text() == QLatin1String("+") || k->text() == QLatin1String("-") ||
            (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier)) {
            handleKey(k);
            // Stopping the event also prevents a second run: a key that the control ignored would
            // climb to the form and reach handleKey again through keyPressEvent.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmCarreraGen::keyPressEvent(QKeyEvent* e)
{
    handleKey(e);
    // The form still exists here even after Esc, because WA_DeleteOnClose defers the deletion to
    // the event loop.
    QWidget::keyPressEvent(e);
}

void frmCarreraGen::handleKey(QKeyEvent* e)
{
    // Esc closes the window, as its close box does.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    const QString key = e->text();
    if (key != QLatin1String("+") && key != QLatin1String("-")) return;
    // The box is supplied from outside through this callback; until it is set, "+" and "-" only
    // report an error.
    if (!openLapCorrection) {
        TrataError(app_, Status::fail(91, QStringLiteral("The lap correction box is not connected to the standings.")));
        return;
    }
    // The callback gets no other sign of the direction: these two texts alone tell adding a lap
    // from removing one.
    if (key == QLatin1String("+"))
        openLapCorrection(QStringLiteral("Entre el carril en el que sumar una vuelta."), QStringLiteral("++++++++++"));
    else
        openLapCorrection(QStringLiteral("Entre el carril en el que restar una vuelta."), QStringLiteral("----------"));
}

void frmCarreraGen::setHeading(const QString& text, const QColor& background)
{
    SSPanel1->setText(text);
    colourLabel(SSPanel1, background, kLightYellow);
}

// Switches the general grid between the current lane change and the one before it. tag_ says which
// view comes next: in segment 3, "Anterior" loads segment 2 under a red heading and sets "Actual";
// the next call loads segment 3 under a blue one and sets "Anterior". Any other value of tag_
// loads the current segment.
void frmCarreraGen::Command2_Click()
{
    if (!repeatHeatEnabled) {
        TrataError(app_, Status::fail(91, QStringLiteral("The race screen is not connected to the standings.")));
        return;
    }
    const std::optional<int> running = classification_.runningSegment();
    const int segment = running.value_or(0);
    // Without a running segment above 0, or when repeating is not enabled, nothing changes, tag_
    // included.
    if (!running || !repeatHeatEnabled() || segment <= 0) return;
    if (tag_ == QLatin1String("Anterior")) {
        classification_.CarregaGen(segment - 1);
        setHeading(kHeadingAnterior, kRed);
        tag_ = QStringLiteral("Actual");
    } else {
        classification_.CarregaGen(segment);
        setHeading(kHeadingActual, kLightBlue);
        tag_ = QStringLiteral("Anterior");
    }
}

Status frmCarreraGen::printTable(QPrinter& printer, const QString& title, const Table2D& table,
                                 const QStringList& headers)
{
    return gridprint::printTable(printer, title, table, headers, gridprint::landscape(600));
}

// Gathers the visible columns of one or more views into a single table and sends it to printGrid.
// The cells are copied as display text before printing starts. A failure is returned, and the
// click handlers report it.
Status frmCarreraGen::print(QTableView* const* views, int count, const QString& title)
{
    if (!printGrid) return Status::fail(482, QStringLiteral("No printer is connected to the standings."));
    // The grid as shown: its visible columns, in the model's row order.
    std::vector<std::pair<QTableView*, int>> columns;
    QStringList headers;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < views[i]->model()->columnCount(); ++c)
            if (!views[i]->isColumnHidden(c)) {
                // Each TDBGen column is visible in just one of its three views, so it is taken
                // once, and the groups follow one another from left to right.
                columns.emplace_back(views[i], c);
                headers << views[i]->model()->headerData(c, Qt::Horizontal).toString();
            }
    // Rows and cells are read from the first view's model for all columns, so views printed
    // together must share one model.
    QAbstractItemModel* m = views[0]->model();
    Table2D shown(m->rowCount(), int(columns.size()));
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < int(columns.size()); ++c)
            shown.set(r, c, m->index(r, columns[size_t(c)].second).data().toString());
    return printGrid(title, shown, headers);
}

void frmCarreraGen::Command1_Click()
{
    // The title is the heading on screen, so the printout tells whether it shows the current or
    // the previous lane change.
    if (Status s = print(TDBGenSplits.data(), 3, SSPanel1->text()); !s.ok()) TrataError(app_, s);
}

void frmCarreraGen::Command3_Click()
{
    // print expects an array of views; the address of this local pointer serves as an array of
    // one.
    QTableView* v = TDBTotal;
    if (Status s = print(&v, 1, SSPanel2->text()); !s.ok()) TrataError(app_, s);
}

}  // namespace vk
