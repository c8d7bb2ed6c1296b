/*
 * Shows a practice session in its own window: a panel per lane, a lap grid, the best laps, a clock
 * and a status line. The constructor builds the controls and joins the run's observers;
 * PreparaTrue then sizes the tables, lays the window out for a lane count and replays the laps of
 * a resumed turn. From there the run's lap and phase events update the panels and the status,
 * while one timer moves the clock and another refreshes the best laps. The grids show tables held
 * outside their models, so a change to a table must be followed by Rebind or cellsChanged.
 */
#include "frmEntrena.h"
#include "RaceServices.h"

#include "Arvendo.h"
#include "LapTime.h"
#include "OpenWindows.h"
#include "PanelLibraries.h"
#include "PracticeLanes.h"
#include "PracticeTables.h"
#include "RaceSession.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "WindowFit.h"
#include "Zelq.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace vk {

using namespace practice;

namespace {

// Converts at 15 twips to a pixel and drops the fraction: 15420 gives 1028, and 100 gives 6.
int px(double twips) { return int(twips / 15); }

// The grid is for display only: it takes no edits, selection or focus, so the keyboard stays with
// the other controls. The fixed 18-pixel rows keep two grids placed side by side level. The parent
// owns it.
QTableView* makeGrid(QWidget* parent, const QString& name)
{
    auto* v = new QTableView(parent);
    v->setObjectName(name);
    v->setAccessibleName(name);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(18);
    v->setFocusPolicy(Qt::NoFocus);
    QFont f = v->font();
    f.setPointSizeF(8);
    v->setFont(f);
    v->horizontalHeader()->setFont(f);
    return v;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, double points, bool bold, QColor colour)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

}  // namespace

const LanguageTable& frmEntrena::texts()
{
    // applyLanguage builds the "TDBEntre#col:" keys from the column number, so these must run from
    // 0 without a gap up to the model's column count. Column 0 has an empty heading in both
    // languages.
    static const LanguageTable table{
        {QStringLiteral("frmEntrena"), QStringLiteral("Entrenamientos"), QStringLiteral("Trainning")},
        {QStringLiteral("TDBEntre#col:0"), QString(), QString()},
        {QStringLiteral("TDBEntre#col:1"), QStringLiteral("Dorsal"), QStringLiteral("Number")},
        {QStringLiteral("TDBEntre#col:2"), QStringLiteral("Piloto"), QStringLiteral("Driver")},
        {QStringLiteral("TDBEntre#col:3"), QStringLiteral("Nº vueltas"), QStringLiteral("Total Laps")},
        {QStringLiteral("TDBEntre#col:4"), QStringLiteral("Vuelta anterior"), QStringLiteral("Lap previous")},
        {QStringLiteral("TDBEntre#col:5"), QStringLiteral("Vuelta rápida"), QStringLiteral("Fast lap")},
        {QStringLiteral("Label1"), QStringLiteral("Tiempo"), QStringLiteral("Time")},
        {QStringLiteral("Command1"), QStringLiteral("Siguiente turno"), QStringLiteral("Next turn")},
        {QStringLiteral("lblPan"), QStringLiteral("Esperando principio de entrenamientos"), QStringLiteral("Standing by")},
        {QStringLiteral("TDBTotal#col:0"), QStringLiteral("Carril"), QStringLiteral("Lane")},
        {QStringLiteral("TDBTotal#col:1"), QStringLiteral("Mejor tiempo"), QStringLiteral("Best time")},
        {QStringLiteral("TDBTotalSplit0"), QStringLiteral("General"), QStringLiteral("Pole Position")},
        // Lane counts the screen cannot show.
        {QStringLiteral("Lanes"), QStringLiteral("El entrenamiento ha de tener de 1 a 32 carriles."),
         QStringLiteral("A practice must have 1 to 32 lanes.")},
    };
    return table;
}

frmEntrena::frmEntrena(Arvendo& app, RaceSession& session, PracticeRun& run, const panels::PanelClass* panelClass,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), session_(session), run_(run), panelClass_(panelClass)
{
    setObjectName(QStringLiteral("frmEntrena"));
    registerWindow(app_.windows(), this);
    // Qt deletes the window once a close is accepted, so a pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Entrenamientos"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    resize(px(15420), px(10890));

    for (int k = 0; k < 32; ++k) {
        // Without a panel class, or when create gives nothing, the slot stays null. Each use of
        // ZelqiE therefore tests the pointer, and the lap grid takes over the display.
        panels::LanePanel* p = panelClass_ ? panelClass_->create(this) : nullptr;
        if (p) {
            p->setObjectName(QStringLiteral("ZelqiE(%1)").arg(k));
            p->move(designPlace(k));
            p->hide();
        }
        ZelqiE[size_t(k)] = p;
    }

    TDBEntre = makeGrid(this, QStringLiteral("TDBEntre"));
    TDBEntre->setGeometry(px(14100), px(2040), px(11835), px(7515));
    TDBEntre->hide();
    // The model works on the session's own table through a pointer, so the session must outlive
    // this window.
    entreModel_ = new Table2DModel(&session_.ArrayEntre, this);
    entreModel_->setHeaders({QString(), QStringLiteral("Dorsal"), QStringLiteral("Piloto"), QStringLiteral("Nº vueltas"),
                             QStringLiteral("Vuelta anterior"), QStringLiteral("Vuelta rápida")});
    // The previous lap of a lane whose last lap is its best: red on yellow.
    entreModel_->setStyle([this](int row, int column, int role) -> QVariant {
        if (column != entre::practice::Anterior) return {};
        const Table2D& t = session_.ArrayEntre;
        const QString best = t.text(row, entre::practice::Rapida);
        // Without this test a lane with no lap would have two empty cells that compare equal, and
        // would be coloured.
        if (best.isEmpty()) return {};
        const bool same = t.text(row, entre::practice::Anterior) == best;
        if (role == Qt::BackgroundRole && same) return QColor(255, 255, 0);
        if (role == Qt::ForegroundRole && same) return QColor(255, 0, 0);
        return {};
    });
    TDBEntre->setModel(entreModel_);

    TDBPos = makeGrid(this, QStringLiteral("TDBPos"));
    TDBPos->setGeometry(px(13200), px(1800), px(375), px(8955));
    posModel_ = new Table2DModel(&ArrayPos, this);
    posModel_->setHeaders({QStringLiteral("Pos")});
    TDBPos->setModel(posModel_);
    TDBPos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TDBPos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    TDBTotalCaption = makeLabel(this, QStringLiteral("TDBTotalSplit0"), QStringLiteral("General"), 9, true, Qt::black);
    TDBTotalCaption->setAlignment(Qt::AlignCenter);
    TDBTotalCaption->setAutoFillBackground(true);
    QPalette cp = TDBTotalCaption->palette();
    cp.setColor(QPalette::Window, QColor(212, 208, 200));
    TDBTotalCaption->setPalette(cp);
    TDBTotal = makeGrid(this, QStringLiteral("TDBTotal"));
    TDBTotal->setGeometry(px(13620), px(1800), px(1755), px(8955));
    totalModel_ = new Table2DModel(&ArrayTiempos, this);
    // ArrayTiempos is given three columns in PreparaTrue; only these two are shown.
    totalModel_->setColumns({tiempos::Carril, tiempos::Texto});
    totalModel_->setHeaders({QStringLiteral("Carril"), QStringLiteral("Mejor tiempo")});
    totalModel_->setStyle([](int, int column, int role) -> QVariant {
        if (role == Qt::TextAlignmentRole) return int((column == 0 ? Qt::AlignCenter : Qt::AlignRight) | Qt::AlignVCenter);
        // A fixed-width face keeps the digits of the right-aligned times under one another.
        if (role == Qt::FontRole && column == 1) {
            QFont f(QStringLiteral("Courier New"));
            f.setStyleHint(QFont::Monospace);
            f.setPointSizeF(8);
            return f;
        }
        return {};
    });
    TDBTotal->setModel(totalModel_);
    TDBTotal->setColumnWidth(0, 36);
    TDBTotal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TDBTotal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Header sections have a minimum width of their own, which could be more than these narrow
    // columns have; TDBPos is only 25 pixels wide by design.
    TDBTotal->horizontalHeader()->setMinimumSectionSize(10);
    TDBTotal->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TDBPos->horizontalHeader()->setMinimumSectionSize(10);
    TDBPos->horizontalHeader()->setStretchLastSection(true);

    Command1 = new QPushButton(QStringLiteral("Siguiente turno"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    QFont big(QStringLiteral("MS Sans Serif"));
    big.setPointSizeF(13.5);
    big.setPointSizeF(11);  // the design's 13.5 points of a narrower face
    Command1->setFont(big);
    Command1->setGeometry(px(13185), px(225), px(2055), px(375));
    lblPan = makeLabel(this, QStringLiteral("lblPan"), QStringLiteral("Esperando principio de entrenamientos"), 9.75, true,
                       QColor(0xC0, 0, 0));
    lblPan->setAlignment(Qt::AlignCenter);
    lblPan->setWordWrap(true);
    lblPan->setGeometry(px(13185), px(675), px(2085), px(720));
    // Keeps the full-size font. setStatus starts from it each time, so a long message that needed
    // smaller letters does not shrink the ones after it.
    statusFont_ = lblPan->font();
    Label1 = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Tiempo"), 13.5, false, Qt::white);
    Label1->move(px(13140), px(1440));
    Label1->adjustSize();
    lblTemps = makeLabel(this, QStringLiteral("lblTemps"), QStringLiteral("00"), 13.5, false, Qt::white);
    lblTemps->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTemps->move(px(15030), px(1440));
    lblTemps->adjustSize();

    // Created but not started: the clock begins to run with Fase2 in practicePhase. Timer2 below
    // starts at once.
    Timer1 = new ClockTimer(app_.clock(), this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &ClockTimer::timeout, this, &frmEntrena::Timer1_Timer);
    Timer2 = new ClockTimer(app_.clock(), this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1500);
    connect(Timer2, &ClockTimer::timeout, this, &frmEntrena::Timer2_Timer);
    Timer2->start();
    connect(Command1, &QPushButton::clicked, this, &frmEntrena::Command1_Click);

    // The layout takes its width from this callable, which can be replaced to lay the window out
    // for another width. With no screen at all it gives 1024.
    screenWidth = [this]() -> double {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        return s ? s->geometry().width() : 1024.0;
    };
    // Joining the run and loading come last, because Form_Load writes to the labels, the models
    // and the grids made above.
    run_.addObserver(this);
    Form_Load();
}

// The run holds a plain pointer to this observer, so it must be withdrawn before the window goes;
// the run has to outlive the window.
frmEntrena::~frmEntrena() { run_.removeObserver(this); }

// Puts every heading and caption in the given language and sets the status line back to its
// waiting text. The fitting comes last because the new texts have other widths.
void frmEntrena::applyLanguage(uint8_t idioma)
{
    const LanguageTable& t = texts();
    auto tx = [&](const char* key) { return t.text(QString::fromLatin1(key), idioma); };
    setWindowTitle(tx("frmEntrena"));
    QStringList heads;
    for (int c = 0; c < entre::practice::Columns; ++c) heads << t.text(QStringLiteral("TDBEntre#col:%1").arg(c), idioma);
    entreModel_->setHeaders(heads);
    Label1->setText(tx("Label1"));
    Label1->adjustSize();
    Command1->setText(tx("Command1"));
    setStatus(tx("lblPan"));
    totalModel_->setHeaders({tx("TDBTotal#col:0"), tx("TDBTotal#col:1")});
    TDBTotalCaption->setText(tx("TDBTotalSplit0"));
    fitSideTexts();
}

void frmEntrena::IdiomaCast() { applyLanguage(Arvendo::Castellano); }
void frmEntrena::IdiomaEng() { applyLanguage(Arvendo::English); }

void frmEntrena::Form_Load()
{
    // Any other language value keeps the Castilian texts set in the constructor.
    if (app_.Idioma == Arvendo::Castellano) IdiomaCast();
    else if (app_.Idioma == Arvendo::English) IdiomaEng();
    lblTemps->setText(QStringLiteral("00"));
    lblTemps->adjustSize();
    // Centred within the screen's available area, clamped to it.
    clampToRoom(this);
}

// An index outside 0 to 31 or an empty slot is ignored, so callers need not check for a panel
// first. A failed write is reported, and what TrataError returns is kept in GravedadError.
void frmEntrena::setPanel(int i, const QString& name, const QVariant& v)
{
    panels::LanePanel* p = i >= 0 && i < 32 ? ZelqiE[size_t(i)] : nullptr;
    if (!p) return;
    if (Status st = p->write(name, v); !st.ok()) app_.GravedadError = TrataError(app_, st);
}

// No panel and a failed read both give an invalid QVariant, which the callers' conversions turn
// into an empty text or 0.
QVariant frmEntrena::panelValue(int lane, const QString& name) const
{
    panels::LanePanel* p = lane >= 0 && lane < 32 ? ZelqiE[size_t(lane)] : nullptr;
    if (!p) return {};
    auto v = p->read(name);
    return v.ok() ? *v : QVariant();
}

// Each field of the place is optional, and one that is not set leaves that side, size or
// visibility as it was. Values from an earlier layout therefore remain unless they are reset
// first.
void frmEntrena::place(QWidget* w, const SidePlace& p)
{
    QRect g = w->geometry();
    if (p.left) g.moveLeft(*p.left);
    if (p.top) g.moveTop(*p.top);
    if (p.width) g.setWidth(*p.width);
    if (p.height) g.setHeight(*p.height);
    w->setGeometry(g);
    if (p.visible) w->setVisible(*p.visible);
}

// Prepares the window for a turn of `n` lanes. A refused count returns false before anything is
// changed; failures after that are reported and the preparation goes on.
bool frmEntrena::PreparaTrue(int n)
{
    if (n < 1 || n > kMaxLanes) {
        app_.dialogs().msgBox(texts().text(QStringLiteral("Lanes"), app_.Idioma == Arvendo::English ? 2 : 1),
                              mb::Exclamation);
        return false;
    }
    lanes_ = n;
    if (ActiveRun* run = session_.activeRun()) run->setLanes(n);
    // 1. Tables.
    std::vector<QString> names;
    if (Status st = run_.prepare(n, &names); !st.ok()) app_.GravedadError = TrataError(app_, st);
    fillPositions(ArrayPos, n);
    ArrayTiempos.resize(n, 3);
    totalModel_->Rebind();

    // 2. to 5. The layout for the screen's class and the lane count.
    layout_ = layoutPractice(n, screenWidth ? screenWidth() : 1024.0, [this](int ample, int alt) {
        // The layout measures candidate sizes on the first panel itself: it writes Ample and Alt,
        // then reads the size the panel took. Without panels a fixed 109 by 172 pixels stands in.
        // The first panel gets its final values in the loop further down.
        panels::LanePanel* probe = ZelqiE[0];
        if (!probe) return QSize(px(1635), px(2580));
        probe->write(QStringLiteral("Ample"), ample);
        probe->write(QStringLiteral("Alt"), alt);
        return probe->size();
    });
    // The window takes the screen's width up to the clock's right edge.
    const double sw = screenWidth ? screenWidth() : 1024.0;
    // Never wider or taller than the room the screen has for it.
    QSize size(px(15420), px(10890));
    // Small takes the whole screen width by 600. Large follows the screen between 1028 and 1100,
    // so a 1920-pixel screen gives 1100. Any other class keeps 1028 by 726.
    if (layout_.cls == ScreenClass::Small) size = QSize(int(sw), 600);
    else if (layout_.cls == ScreenClass::Large) size = QSize(int(std::clamp(sw, double(px(15420)), 1100.0)), px(10890));
    resize(size.boundedTo(roomForClient(this)));
    // Both grids return to their design places first, since place() changes only the fields it is
    // given and the title bar below cuts 20 pixels off their top. Without the reset a second call
    // could push them down again.
    TDBPos->setGeometry(px(13200), px(1800), px(375), px(8955));
    TDBTotal->setGeometry(px(13620), px(1800), px(1755), px(8955));
    place(TDBPos, layout_.TDBPos);
    place(TDBTotal, layout_.TDBTotal);
    place(Command1, layout_.Command1);
    place(lblPan, layout_.lblPan);
    place(Label1, layout_.Label1);
    place(lblTemps, layout_.lblTemps);
    // Has to come after the placing, whose positions it corrects, and before the title bar, which
    // takes its right edge from TDBTotal.
    keepSideColumnInside();
    // The best-lap table's title bar takes the top of the table's place,
    // over the positions and the table.
    constexpr int kBar = 20;
    // The 1 is added because QRect::right() is the last pixel inside: at the design places the bar
    // runs from 880 to 1024, which is 145 pixels.
    TDBTotalCaption->setGeometry(TDBPos->x(), TDBTotal->y(), TDBTotal->geometry().right() - TDBPos->x() + 1, kBar);
    // TDBPos must be first in the list. Both take their top from TDBTotal, and if that one had
    // moved already, TDBPos would end up 20 pixels too low.
    for (QTableView* v : {TDBPos, TDBTotal}) v->setGeometry(v->x(), TDBTotal->y() + kBar, v->width(), v->height() - kBar);
    for (int k = 0; k < 32; ++k) {
        panels::LanePanel* p = ZelqiE[size_t(k)];
        if (!p) continue;
        const PanelPlace& pl = layout_.panels[size_t(k)];
        if (pl.placed) {
            p->write(QStringLiteral("Ample"), pl.Ample);
            p->write(QStringLiteral("Alt"), pl.Alt);
            p->move(pl.at);
        } else {
            p->move(designPlace(k));
        }
        // Panels are only hidden here. Showing them waits for step 6, when their lane number,
        // zeros and name have been written.
        if (!pl.visible) p->hide();
    }
    if (layout_.gridFormat) {
        // The notice appears only while the window is not yet on screen, so preparing a visible
        // window again does not repeat it.
        if (!isVisible())
            app_.dialogs().msgBox(
                QStringLiteral("No caben en la pantalla tantos pilotos, se cambiará al formato de cuadrícula."), mb::OKOnly);
        // The table starts 50 pixels down and leaves 4 free below: a window 500 high gives 446,
        // and a tall one stops at 501.
        TDBEntre->setGeometry(4, 50, px(11835), std::min(px(7515), height() - 54));
        TDBTotalCaption->hide();
    } else {
        TDBEntre->hide();
        TDBTotalCaption->setVisible(true);
    }
    // Comes after the branch above, so whatever the layout sets for the table overrides the
    // geometry given there.
    place(TDBEntre, layout_.TDBEntre);
    // Without the panels' library the grid shows the lanes in the panels' place.
    if (!ZelqiE[0] && !layout_.gridFormat) {
        TDBEntre->setGeometry(4, 4, std::max(200, TDBPos->x() - 12), height() - 8);
        TDBEntre->show();
    }

    // 6. The lanes.
    for (int i = 0; i < n; ++i) {
        // Clearing and zeroing must precede the replay of the resumed laps below, or they would
        // wipe what it shows. The best-lap table comes after both because it reads Fast back from
        // the panels.
        if (ZelqiE[size_t(i)]) {
            if (Status st = ZelqiE[size_t(i)]->Clear(); !st.ok()) TrataError(app_, st);
        }
        setPanel(i, QStringLiteral("Carril"), QString::number(i + 1));
        for (const char* name : {"Posicion", "Vueltas", "Fast", "Tiempo"}) setPanel(i, QString::fromLatin1(name), 0);
        if (!names[size_t(i)].isEmpty()) setPanel(i, QStringLiteral("Nombre"), names[size_t(i)]);
        if (!layout_.gridFormat && ZelqiE[size_t(i)]) ZelqiE[size_t(i)]->show();
    }
    // A turn that goes on shows on its panels what it had driven, lap by lap
    // as it came; a new one shows no lap.
    for (const PracticeLap& lap : run_.resumedLaps()) showOnPanel(lap);
    // The table shows the lanes' best laps: no time until the first.
    fillBestLapTable();

    // 7. Rebind.
    entreModel_->Rebind();
    posModel_->Rebind();
    totalModel_->Rebind();
    TDBTotal->setColumnWidth(0, 36);
    // The times take what the lane column and the frame leave: a grid 117 wide with a 1-pixel
    // frame gives 117 - 36 - 2 = 79.
    TDBTotal->setColumnWidth(1, std::max(10, TDBTotal->width() - 36 - 2 * TDBTotal->frameWidth()));
    // Measures the column widths, so it has to follow the two lines that set them.
    fitSideTexts();
    TDBEntre->setColumnWidth(entre::practice::Carril, 70);
    TDBEntre->setColumnWidth(entre::practice::Piloto, 220);
    for (int c : {entre::practice::Vueltas, entre::practice::Anterior, entre::practice::Rapida})
        TDBEntre->setColumnWidth(c, 120);
    return true;
}

// ---------------------------------------------------------------------------
// Running

void frmEntrena::Command1_Click()
{
    // The button only passes the click on to the nextTurn callback; with none set, the click is
    // reported as an error.
    if (nextTurn) nextTurn();
    else TrataError(app_, Status::fail(err::InvalidProcedure, QStringLiteral("SSCommand1_Click, btnGO_Click")));
}

void frmEntrena::Timer1_Timer()
{
    // Whole seconds since HoraInicio (a tick count) plus those before the pause.
    const ActiveRun* run = session_.activeRun();
    // With no active run the clock keeps the time it last showed.
    if (!run) return;
    // The unsigned 32-bit difference stays right when the tick count wraps: a start at 4294967000
    // and a tick of 704 give 1000 ms.
    const uint32_t ms = app_.clock().tickCount() - run->HoraInicio();
    // Part seconds are dropped: 2999 ms after 60 accumulated seconds shows 62.
    const int64_t t = int64_t(ms / 1000u) + int64_t(run->SegundosAcumulados());
    lblTemps->setText(clockText(t));
    lblTemps->adjustSize();
    // Right-aligned on its design right edge.
    lblTemps->move(std::max(0, clockRight() - lblTemps->width()), lblTemps->y());
}

// The layout's left edge, or 1002 if it sets none, plus 20 gives the clock's right edge, kept at
// least 4 pixels inside the window. A 1028-pixel window gives 1022 and a 1000-pixel one 996.
int frmEntrena::clockRight() const
{
    return std::min(layout_.lblTemps.left.value_or(px(15030)) + px(300), width() - 4);
}

// Only the width of a control changes, never its left edge, and not below 20 pixels. In a
// 1000-pixel window the button at its design place (x 879, width 137) is cut to 117.
void frmEntrena::keepSideColumnInside()
{
    // A window clamped to a screen narrower than the layout's (1024 less the
    // window's frame) narrows the side column's controls to its right edge,
    // and the clock keeps its digits whole against that edge.
    for (QWidget* w : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(lblPan), static_cast<QWidget*>(TDBTotal)})
        if (w->geometry().right() > width() - 4) w->resize(std::max(20, width() - 4 - w->x()), w->height());
    lblTemps->move(std::max(0, clockRight() - lblTemps->width()), lblTemps->y());
}

namespace {

// `font` at the largest pixel size, down to 6, at which every word of
// `text` (the whole text, when it is not wrapped) is at most `room` pixels
// wide.
QFont fittingWords(QFont font, const QString& text, int room, bool wrapped = true)
{
    const QStringList words = wrapped ? text.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{text};
    const auto widest = [&](const QFont& f) {
        const QFontMetrics m(f);
        int w = 0;
        for (const QString& word : words) w = std::max(w, m.horizontalAdvance(word));
        return w;
    };
    // The real pixel size comes from QFontInfo, because a font set in points reports -1 for its
    // own pixelSize(). When `room` is 0 or less the loop does not run, so a control without a
    // width keeps its font.
    int size = QFontInfo(font).pixelSize();
    while (size > 6 && room > 0 && widest(font) > room) font.setPixelSize(--size);
    return font;
}

}  // namespace

// The label wraps between words, so only the widest single word has to fit; the text as a whole
// may take several lines.
void frmEntrena::setStatus(const QString& text)
{
    lblPan->setText(text);
    lblPan->setFont(fittingWords(statusFont_, text, lblPan->contentsRect().width() - 2));
}

void frmEntrena::fitSideTexts()
{
    // Setting the same text again refits it to the label's present width.
    setStatus(lblPan->text());
    // The table's headers share one font: the size every one of them fits.
    QHeaderView* header = TDBTotal->horizontalHeader();
    // Starts from the grid's font, not the header's, so the headings can grow again after a
    // shorter text. Each column then starts from the size the one before it needed and can only
    // reduce it.
    QFont f = TDBTotal->font();
    constexpr int kMargin = 8;  // the section's padding and its border
    for (int c = 0; c < totalModel_->columnCount(); ++c)
        f = fittingWords(f, totalModel_->headerData(c, Qt::Horizontal).toString(), header->sectionSize(c) - kMargin,
                         false);
    header->setFont(f);
    // The positions beside it keep their rows level with the table's.
    TDBPos->horizontalHeader()->setFont(f);
}

void frmEntrena::Timer2_Timer()
{
    // The table is rebuilt only when the flag is up, so many changes between two ticks cost one
    // refresh, shown within about 1.5 seconds.
    if (!app_.run.ClasificacionCambiada) return;
    fillBestLapTable();
    app_.run.ClasificacionCambiada = false;
}

void frmEntrena::fillBestLapTable()
{
    std::vector<LaneBest> lanes;
    for (int i = 0; i < lanes_; ++i) {
        LaneBest b;
        if (ZelqiE[size_t(i)]) {
            b.carril = panelValue(i, QStringLiteral("Carril")).toString();
            b.fast = panelValue(i, QStringLiteral("Fast")).toLongLong();
        } else {
            // Without panels the grid's best lap stands in for the panel's.
            b.carril = QString::number(i + 1);
            const QString best = session_.ArrayEntre.text(i, entre::practice::Rapida);
            // The no-time text is not a time, so such a lane keeps the default `fast` of LaneBest.
            if (best != kNoTimeText) b.fast = laptime::cellValue(best);
        }
        lanes.push_back(b);
    }
    fillBestLaps(ArrayTiempos, lanes);
    // The rows were rewritten behind the model, and without this the grid would go on showing the
    // old ones.
    totalModel_->Rebind();
}

// Serves both live and resumed laps. A lap without a panel time raises only the lap count. With a
// time, the slot is indexed directly, so the lane must be within 0 to 31.
void frmEntrena::showOnPanel(const PracticeLap& lap)
{
    const int L = lap.lane;
    setPanel(L, QStringLiteral("Vueltas"), lap.laps);
    if (lap.panelTime) {
        setPanel(L, QStringLiteral("Tiempo"), *lap.panelTime);
        if (panels::LanePanel* p = ZelqiE[size_t(L)]) {
            int32_t elemento = *lap.panelTime;
            if (Status st = p->Add(elemento); !st.ok()) TrataError(app_, st);
        }
    }
}

void frmEntrena::practiceLap(const PracticeLap& lap)
{
    const int L = lap.lane;
    // A lap without a pilot, or on a lane beyond the prepared ones, leaves the panels alone.
    // Activado is set only here, so replayed laps do not switch it on.
    if (lap.pilot && L < lanes_) {
        showOnPanel(lap);
        setPanel(L, QStringLiteral("Activado"), true);
    }
    // Refreshes the run of cells from the lap count to the best lap. The previous lap lies between
    // them, so these columns must stay next to one another.
    entreModel_->cellsChanged(L, entre::practice::Vueltas, L, entre::practice::Rapida);
}

// Without the callback the text is empty, and the phases that use it blank the status line.
QString frmEntrena::workspaceMessage(int n) const { return workspaceMensaje ? workspaceMensaje(n) : QString(); }

// Moves the status, the clock and the button with the phases. The button is off from Fase1 until
// the turn ends or is aborted, and stays off through a pause. The end of a pause changes only the
// text: the clock timer starts nowhere but in Fase2.
void frmEntrena::practicePhase(const link::PhaseEvent& e)
{
    switch (e.phase) {
    case link::Phase::Fase1:
        setStatus(QStringLiteral("Start en 2"));
        Command1->setEnabled(false);
        break;
    case link::Phase::Fase2:
        setStatus(QStringLiteral("Start en 1"));
        Timer1->start();
        break;
    case link::Phase::Fase3:
        setStatus(workspaceMessage(28));
        break;
    case link::Phase::FaseFinCarrera:
        setStatus(workspaceMessage(31));
        Timer1->stop();
        Command1->setEnabled(true);
        break;
    case link::Phase::FaseInicioPausa:
        setStatus(workspaceMessage(32));
        Timer1->stop();
        break;
    case link::Phase::FaseFinPausa:
        setStatus(workspaceMessage(33));
        break;
    case link::Phase::FaseAbortada:
        setStatus(workspaceMessage(36));
        Timer1->stop();
        Command1->setEnabled(true);
        break;
    default:
        break;
    }
}

void frmEntrena::keyPressEvent(QKeyEvent* e)
{
    // Other modifiers, such as the keypad's, are masked out so they do not matter, while Shift is
    // kept in the comparison: Ctrl+Alt+D matches, Ctrl+Alt+Shift+D does not.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_D && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        if (showDebug) showDebug();
        else TrataError(app_, unwiredService(QStringLiteral("frmEntrena::showDebug")));
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmEntrena::closeEvent(QCloseEvent* e)
{
    // A refusal keeps the window open with both timers still running. After the first accepted
    // close the question is not asked again.
    if (!unloadedOnce_ && mayUnload && !mayUnload()) {
        e->ignore();
        return;
    }
    Timer1->stop();
    Timer2->stop();
    if (!unloadedOnce_) {
        // Raised before the callback runs, so that a close made from inside unloaded() neither
        // asks nor reports a second time.
        unloadedOnce_ = true;
        if (unloaded) unloaded();
        else TrataError(app_, unwiredService(QStringLiteral("frmEntrena::unloaded")));
    }
    QWidget::closeEvent(e);
}

}  // namespace vk
