/*
 * Builds the widgets of the race screen and brings them up to date from the rules and the lane
 * grid. buildRaceScreenWidgets creates everything once and hands back a struct of pointers, while
 * the widgets themselves belong to the screen. The other functions take that struct, or the grid
 * widget, and keep no state of their own: they copy the heat's phase, the lights or the cells onto
 * the widgets. The lane grid is drawn whole by drawLaneGrid first; after that drawSeatRows can
 * redraw one seat as long as the grid keeps its shape.
 */
#include "RaceScreenView.h"

#include "RaceScreenTexts.h"
#include "RaceTables.h"
#include "Table2DModel.h"
#include "WindowFit.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace vk {

namespace {
// At 96 pixels to the inch and 1440 twips to the inch a pixel is 15 twips, so a width of 1500
// becomes 100 pixels. The division is between integers and drops the remainder.
constexpr int kTwipsPerPixel = 15;
// Takes the colour as 0xRRGGBB: 0xFF0000 gives 255, 0, 0, which is red. Bits above the lowest 24
// are ignored.
QColor colourOf(uint32_t rgbValue) { return QColor::fromRgb((rgbValue >> 16) & 0xFF, (rgbValue >> 8) & 0xFF, rgbValue & 0xFF); }
}  // namespace

// Draws one start light as a circle from a stored StartLight. It stands outside the unnamed
// namespaces because the Sem elements of RaceScreenWidgets point to it.
class StartLightView : public QWidget {
public:
    StartLightView(const QString& name, QWidget* parent) : QWidget(parent)
    {
        setObjectName(name);
        setFixedSize(20, 20);
    }
    void setLight(const StartLight& l)
    {
        light_ = l;
        // update() only asks for a repaint, so several changes in a row end in one painting of the
        // last state.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        // A dark light gets no fill whatever its colour says, so the backing shows inside the
        // white ring.
        p.setBrush(light_.lit ? QBrush(colourOf(light_.colour)) : QBrush(Qt::NoBrush));
        // The inset leaves room for the pen. In 20 pixels the circle runs from 1.5 to 18.5 and
        // half the 1.5 pen lies outside it, reaching 0.75 and 19.25, so the ring is not cut off.
        p.drawEllipse(QRectF(1.5, 1.5, width() - 3, height() - 3));
    }

private:
    StartLight light_;
};

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The race screen's heat buttons, laid out hidden; the toolbar reaches them.
const char* const kButtons[][2] = {
    {"Command1", "Repetir manga"},  {"Command2", "Siguiente manga"}, {"Command3", "Cambio de carril"},
    {"Command4", "Repetir carril"}, {"Command5", "Manga anterior"},  {"Command6", "Terminar manga"},
    {"Command7", ""},               {"Command10", "Imp General"},    {"Command16", "Modificar manga manual"},
    {"Command17", "Cambio de carril anterior"},
};

// The band is laid out in two rows, so that every tool and the lane-change
// list stay in sight at 1024 pixels wide.
void buildToolbar(QWidget& screen, RaceScreenWidgets& w)
{
    w.ActiveBar1 = new QToolBar(&screen);
    w.ActiveBar1->setObjectName(QStringLiteral("ActiveBar1"));
    w.ActiveBar1->setWindowTitle(QStringLiteral("Basic"));
    w.ActiveBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    w.ActiveBar1Row2 = new QToolBar(&screen);
    w.ActiveBar1Row2->setObjectName(QStringLiteral("ActiveBar1Row2"));
    w.ActiveBar1Row2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Counts each entry of kRaceTools, the separator and the text field included, so adding an
    // entry before the break pushes a later tool into the second row.
    int position = 0;
    for (const RaceTool& t : kRaceTools) {
        QToolBar* bar = position++ < RaceScreenWidgets::kFirstToolOfRow2 ? w.ActiveBar1 : w.ActiveBar1Row2;
        const QString id = QString::fromLatin1(t.id);
        // The text field and the separator go into bandTools as the actions the bar returns, but
        // not into the map `tools`. Those actions carry no object name, so showHeatPhase asks
        // toolEnabled about an empty name for them.
        if (id == QLatin1String("txtcambio")) {
            w.txtcambio = new QLineEdit(bar);
            w.txtcambio->setObjectName(QStringLiteral("txtcambio"));
            w.txtcambio->setMinimumWidth(180);
            w.bandTools << bar->addWidget(w.txtcambio);
            continue;
        }
        if (id.isEmpty()) {
            w.bandTools << bar->addSeparator();
            continue;
        }
        auto* a = new QAction(QString::fromUtf8(t.caption), &screen);
        a->setObjectName(id);
        // QAction answers with its own text while the tip is empty, so "exit" shows "Exit" as its
        // tip until another one is set.
        a->setToolTip(QString::fromUtf8(t.tip));
        bar->addAction(a);
        // The hidden tool stays in the band's collection.
        if (id == QLatin1String("contcarrera")) a->setVisible(false);
        w.tools.insert(id, a);
        w.bandTools << a;
    }
}

// The lights on their backing, the heat caption and the clock.
QHBoxLayout* buildHead(QWidget& screen, RaceScreenWidgets& w)
{
    // Made without a parent: the layout and what it arranges get their place when
    // buildRaceScreenWidgets adds it to the screen's layout.
    auto* head = new QHBoxLayout;
    auto* shape1 = new QFrame(&screen);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setStyleSheet(QStringLiteral("#Shape1 { background: #404040; border-radius: 8px; }"));
    auto* lights = new QHBoxLayout(shape1);
    lights->setContentsMargins(6, 3, 6, 3);
    for (int i = 0; i < 3; ++i) {
        auto* sem = new StartLightView(QStringLiteral("Sem(%1)").arg(i), shape1);
        w.Sem[size_t(i)] = sem;
        lights->addWidget(sem);
    }
    head->addWidget(shape1);
    w.lblManga = makeLabel(&screen, QStringLiteral("lblManga"), QStringLiteral("Carrera"));
    QFont big = w.lblManga->font();
    big.setPointSizeF(9.75 + 4);
    big.setBold(true);
    w.lblManga->setFont(big);
    auto* label1 = makeLabel(&screen, QStringLiteral("Label1"), QStringLiteral("Tiempo:"));
    label1->hide();
    w.lblTemps = makeLabel(&screen, QStringLiteral("lblTemps"), QStringLiteral("00:00"));
    QFont clock = w.lblTemps->font();
    clock.setPointSize(12);
    clock.setBold(true);
    w.lblTemps->setFont(clock);
    w.lblTemps->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.lblTemps->setStyleSheet(QStringLiteral("color: #ff0000;"));
    w.lblTemps->setMinimumWidth(90);
    label1->setBuddy(w.lblTemps);
    head->addWidget(w.lblManga, 1);
    head->addWidget(label1);
    head->addWidget(w.lblTemps);
    return head;
}

// The status and, beside it, the laps the race file has not taken yet.
QHBoxLayout* buildStatus(QWidget& screen, RaceScreenWidgets& w)
{
    w.lblPan = makeLabel(&screen, QStringLiteral("lblPan"), QStringLiteral("Esperando principio de carrera"));
    QFont pan = w.lblPan->font();
    pan.setPointSizeF(9.75);
    pan.setBold(true);
    w.lblPan->setFont(pan);
    w.lblPan->setStyleSheet(QStringLiteral("color: #c00000;"));
    w.lblPendientes = makeLabel(&screen, QStringLiteral("lblPendientes"), QString());
    w.lblPendientes->setFont(pan);
    w.lblPendientes->setStyleSheet(QStringLiteral("color: #c00000; background: #ffff00; padding: 0px 4px;"));
    w.lblPendientes->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A hidden label takes no room in the layout, so lblPan has the whole line until there is
    // something to show here.
    w.lblPendientes->hide();
    auto* status = new QHBoxLayout;
    status->addWidget(w.lblPan, 1);
    status->addWidget(w.lblPendientes);
    return status;
}

// GEntre holds items of its own that drawCell fills, whereas TDBEntre reads straight from `entre`.
// A view does not take ownership of its model, so `entre` has to be kept alive by its owner.
void buildGrids(QWidget& screen, RaceScreenWidgets& w, Table2DModel* entre)
{
    w.GEntre = new QTableWidget(&screen);
    w.GEntre->setObjectName(QStringLiteral("GEntre"));
    // Row 0 of the lane grid carries the captions as ordinary cells, so the table's own headers
    // are not wanted.
    w.GEntre->horizontalHeader()->hide();
    w.GEntre->verticalHeader()->hide();
    w.GEntre->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.GEntre->setSelectionMode(QAbstractItemView::NoSelection);
    w.GEntre->setFocusPolicy(Qt::NoFocus);
    w.GEntre->setWordWrap(true);
    // Rows one line high, so that a heat of many seats fits on the screen.
    w.GEntre->verticalHeader()->setMinimumSectionSize(screen.fontMetrics().height() + 4);
    w.GEntre->verticalHeader()->setDefaultSectionSize(screen.fontMetrics().height() + 6);
    // The printable race table, hidden.
    w.TDBEntre = new QTableView(&screen);
    w.TDBEntre->setObjectName(QStringLiteral("TDBEntre"));
    w.TDBEntre->setModel(entre);
    w.TDBEntre->hide();
}

void buildHiddenControls(QWidget& screen, RaceScreenWidgets& w)
{
    w.txtCambioCarril = new QLineEdit(&screen);
    w.txtCambioCarril->setObjectName(QStringLiteral("txtCambioCarril"));
    w.txtCambioCarril->setReadOnly(true);
    w.txtCambioCarril->hide();
    w.txtCambioCarrilOculto = new QLineEdit(&screen);
    w.txtCambioCarrilOculto->setObjectName(QStringLiteral("txtCambioCarrilOculto"));
    w.txtCambioCarrilOculto->hide();
    // The toolbar's text tool shows the heat's list whatever is typed there.
    QObject::connect(w.txtCambioCarrilOculto, &QLineEdit::textChanged, w.txtcambio, &QLineEdit::setText);
    // Typed text is replaced by the hidden field's list when editing ends. setText does not emit
    // editingFinished, so this cannot call itself again. The two pointers are captured by value
    // because `w` is a local of buildRaceScreenWidgets.
    QObject::connect(w.txtcambio, &QLineEdit::editingFinished, &screen,
                     [txtcambio = w.txtcambio, oculto = w.txtCambioCarrilOculto] { txtcambio->setText(oculto->text()); });
    // The heat buttons stay hidden: the toolbar reaches them.
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b[1]), &screen);
        button->setObjectName(QString::fromLatin1(b[0]));
        button->hide();
        w.buttons.insert(button->objectName(), button);
    }
    // The options menu, shown by the tool "exit"; its captions stay Castilian.
    w.mnuOpciones = new QMenu(QStringLiteral("Opciones"), &screen);
    w.mnuOpciones->setObjectName(QStringLiteral("mnuOpciones"));
    w.mnuAbort = w.mnuOpciones->addAction(QStringLiteral("Abortar carrera"));
    w.mnuAbort->setObjectName(QStringLiteral("mnuAbort"));
    w.mnuReset = w.mnuOpciones->addAction(QStringLiteral("Resetear puerto"));
    w.mnuReset->setObjectName(QStringLiteral("mnuReset"));
    w.mnuSalir = w.mnuOpciones->addAction(QStringLiteral("Salir carrera"));
    w.mnuSalir->setObjectName(QStringLiteral("mnuSalir"));
}

// Paints one cell, reusing its item if there is one; a new item passes to the grid through
// setItem. The row and column must already exist in the widget, which is why drawLaneGrid sets the
// counts first. Row 0 is grey, black and bold whatever colours its cell holds.
void drawCell(QTableWidget& grid, const LaneGrid& g, int r, int c)
{
    const GridCell& cell = g.cell(r, c);
    auto* item = grid.item(r, c);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(r, c, item);
    }
    item->setText(cell.text);
    if (r == 0) {
        item->setBackground(colourOf(rgb::LightGrey));
        item->setForeground(colourOf(rgb::Black));
    } else {
        item->setBackground(colourOf(cell.back));
        item->setForeground(colourOf(cell.fore));
    }
    // Starting from the grid's font each time lets a cell that was bold become plain again.
    QFont f = grid.font();
    f.setBold(cell.bold || r == 0);
    item->setFont(f);
    Qt::Alignment al = cell.hAlign == GridCell::HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    al |= cell.vAlign == GridCell::VAlign::Center ? Qt::AlignVCenter : Qt::AlignTop;
    item->setTextAlignment(al);
}

}  // namespace

// The order of the calls is the order from top to bottom on the screen. buildToolbar has to come
// before buildHiddenControls, which connects to the text field made there.
RaceScreenWidgets buildRaceScreenWidgets(QWidget& screen, Table2DModel* entre)
{
    RaceScreenWidgets w;
    auto* v = new QVBoxLayout(&screen);
    v->setContentsMargins(4, 4, 4, 4);
    buildToolbar(screen, w);
    v->addWidget(w.ActiveBar1);
    v->addWidget(w.ActiveBar1Row2);
    v->addLayout(buildHead(screen, w));
    v->addLayout(buildStatus(screen, w));
    w.Label3 = makeLabel(&screen, QStringLiteral("Label3"), QStringLiteral("CARGANDO DATOS DE LA MANGA"));
    QFont loading = w.Label3->font();
    loading.setPointSize(24);
    loading.setBold(true);
    w.Label3->setFont(loading);
    w.Label3->hide();
    v->addWidget(w.Label3);
    buildGrids(screen, w, entre);
    v->addWidget(w.GEntre, 1);
    buildHiddenControls(screen, w);
    return w;
}

// Goes through bandTools, not `tools`, so that the separator and the text field follow the phase
// as well. The hidden buttons are set from the stage's own rules, command by command. Each button
// name in kHeatCommands must also be in kButtons, since the looked-up pointer is used as it is.
void showHeatPhase(const RaceScreenWidgets& w, const HeatStage& stage)
{
    for (QAction* a : w.bandTools)
        a->setEnabled(toolEnabled(a->objectName(), stage.phase()));
    for (const HeatCommandControls& c : kHeatCommands)
        w.buttons.value(QString::fromLatin1(c.button))->setEnabled(stage.allows(c.command));
}

// Copies the tip of "carreragen", whose design caption is "btnGen", to its button as the
// accessible name. It has to run again after a change of language. Both bars are asked because
// widgetForAction gives null on the one without the tool.
void nameStandingsTool(const RaceScreenWidgets& w)
{
    if (QAction* a = w.tools.value(QStringLiteral("carreragen")))
        for (QToolBar* bar : {w.ActiveBar1, w.ActiveBar1Row2})
            if (QWidget* b = bar->widgetForAction(a)) b->setAccessibleName(a->toolTip());
}

// The wider row decides: hints of 700 and 820 with margins of 4 on each side give a least width of
// 828. Longer captions change the hints, so this belongs after the texts are set.
void fitToolBand(QWidget& screen, const RaceScreenWidgets& w)
{
    const QMargins m = screen.layout()->contentsMargins();
    screen.setMinimumWidth(std::max(w.ActiveBar1->sizeHint().width(), w.ActiveBar1Row2->sizeHint().width()) + m.left() +
                           m.right());
}

void widenForLaneGrid(QWidget& screen, const RaceScreenWidgets& w)
{
    // A race of many lanes: the lanes in sight where the screen has room.
    const QTableWidget* g = w.GEntre;
    // Adds up what the grid needs to show its columns without scrolling: a frame of 1, a scroll
    // bar of 16 and columns of 1000 make 1018. The widths must be final, so drawLaneGrid comes
    // first.
    int grid = 2 * g->frameWidth() + screen.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g);
    for (int c = 0; c < g->columnCount(); ++c) grid += g->columnWidth(c);
    const QMargins m = screen.layout()->contentsMargins();
    const int wanted = grid + m.left() + m.right();
    // The screen is only ever widened here, never narrowed.
    if (wanted <= screen.width()) return;
    screen.resize(std::min(wanted, roomForClient(&screen).width()), screen.height());
    clampToRoom(&screen);
}

QVector<QRect> sightsOnScreen(const QWidget& screen, const RaceScreenWidgets& w, const QWidget* coma)
{
    const QPoint origin = screen.mapToGlobal(QPoint(0, 0));
    // A window's frame (its title bar) counts with it.
    const QRect outer = screen.isWindow() ? screen.frameGeometry() : QRect(origin, screen.size());
    // The last pixel line of the status label, hence height - 1: a QRect made from two corners
    // includes both. A label at 100 that is 16 high ends at 115.
    const int statusBottom = w.lblPan->mapToGlobal(QPoint(0, w.lblPan->height() - 1)).y();
    // Covers the screen from its top edge down to the status line, in global coordinates; the coma
    // panel adds its own rectangle when one is passed.
    QVector<QRect> sights{QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), statusBottom))};
    if (coma) sights << QRect(coma->mapToGlobal(QPoint(0, 0)), coma->size());
    return sights;
}

void showLights(const RaceScreenWidgets& w, const StartLights& lights)
{
    for (size_t i = 0; i < w.Sem.size(); ++i) w.Sem[i]->setLight(lights[i]);
}

void drawLaneGrid(QTableWidget& grid, const LaneGrid& g, const QString& totalWord)
{
    grid.setRowCount(g.rows());
    grid.setColumnCount(g.columns());
    // Widths in twips, but never narrower than a visible column's header.
    const QFontMetrics bold(QFont(grid.font().family(), grid.font().pointSize(), QFont::Bold));
    for (int c = 0; c < g.columns(); ++c) {
        // Widths under 30 twips come out as 0 or 1 pixel and count as hidden: the measuring below
        // leaves them alone, so a caption cannot bring such a column back into sight.
        int px = std::max(0, g.columnWidths[size_t(c)] / kTwipsPerPixel);
        if (px > 1 && g.rows() > 0)
            for (const QString& line : g.text(0, c).split(QStringLiteral("\r\n")))
                px = std::max(px, bold.horizontalAdvance(line) + 8);
        if (c == entre::race::Name && px > 1) {
            // The seat's total line, the word and its 18 blanks, holds the
            // largest total of a 24-hour race (five digits) whole.
            QFont cellFont = grid.font();
            // Measured in bold, the wider case, so that the line fits whether or not the cell is
            // bold.
            cellFont.setBold(true);
            const QString word = totalWord.isEmpty() ? QStringLiteral("Total vueltas:") : totalWord;
            // Room for the item's inner margin on both sides, plus 2 to spare: a focus margin of 2
            // gives 2 * (2 + 1) + 2 = 8.
            const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 2;
            px = std::max(px, QFontMetrics(cellFont).horizontalAdvance(word + QString(18, QLatin1Char(' ')) +
                                                                         QStringLiteral("99999")) + margins);
        }
        grid.setColumnWidth(c, px);
    }
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            drawCell(grid, g, r, c);
    const QWidget* screen = grid.parentWidget() ? grid.parentWidget() : &grid;
    // The heading row has at least three lines of text: a headerHeight of 600 is 40 pixels, but a
    // font 16 high asks for 3 * 16 + 4 = 52, and the larger wins.
    if (g.rows() > 0)
        grid.setRowHeight(0, std::max(g.headerHeight / kTwipsPerPixel, 3 * screen->fontMetrics().height() + 4));
}

// Redraws a single seat without touching widths or heights. False means that the widget and the
// grid differ in rows or columns and nothing was drawn; the caller then needs drawLaneGrid.
bool drawSeatRows(QTableWidget& grid, const LaneGrid& g, int seat)
{
    if (grid.rowCount() != g.rows() || grid.columnCount() != g.columns()) return false;
    // Two steps: from the seat to its row in the race table, then to the matching row of the grid.
    // The loop's second limit stops it at the grid's last row.
    const int first = RaceTables::gridRow(RaceTables::seatRow(seat));
    for (int r = first; r < first + entre::race::RowsPerSeat && r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            drawCell(grid, g, r, c);
    return true;
}

}  // namespace vk
