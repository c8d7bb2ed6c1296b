/*
 * Runs the timed heat's window: it turns link phases, button clicks and three timers into calls on
 * the timed-heat rules, and shows the tables those rules change. A phase reaches the rules first
 * and then phase(), which sets the status text, buttons, clock and the delay before the next
 * pilot. The queue grid reads the session's own table, while the ranking is rebuilt on a timer
 * when the shared ClasificacionCambiada flag is set. Finishing stores the list, builds the heat
 * plan and then closes; closing stores a last run if needed and tells the host at the end.
 */
#include "frmCrono.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "LapCounterLink.h"
#include "LinkTexts.h"
#include "OpenWindows.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "Table2DModel.h"
#include "TimedHeatRun.h"
#include "TrataError.h"
#include "WindowFit.h"
#include "Zelq.h"

#include <QBrush>
#include <QCloseEvent>
#include <QColor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <utility>

namespace vk {

namespace {
// Converts twips to pixels at 15 twips each, rounding to nearest: 4995 gives 333, and 2900
// (193.33) gives 193.
int px(double twips) { return static_cast<int>(twips / 15 + 0.5); }
// The ranking grid's width, and the margin around the grids, in pixels.
constexpr int kTotalWidthTwips = 4995;
constexpr int kMargin = 4;

}  // namespace

// Each row holds a key, the Castilian text and the English text. The keys match the object names
// set on the widgets, "#col:n" marks a grid column and "Mensajes:n" a numbered message, so
// renaming a widget means changing its key here too.
const LanguageTable& frmCrono::texts()
{
    static const LanguageTable table{
        {QStringLiteral("frmCrono"), QStringLiteral("Manga Cronometrada"), QStringLiteral("Timing heat")},
        {QStringLiteral("Command1"), QStringLiteral("Siguiente piloto"), QStringLiteral("Next driver")},
        {QStringLiteral("Command2"), QStringLiteral("Acabar cronometrada"), QStringLiteral("Finish Chrono ")},
        {QStringLiteral("Command3"), QStringLiteral("Repetir piloto"), QStringLiteral("Repeat driver")},
        {QStringLiteral("Label1"), QStringLiteral("Tiempo"), QStringLiteral("Time")},
        {QStringLiteral("lblPan"), QStringLiteral("Esperando inicio manga cronometrada"), QStringLiteral("Standing by")},
        {QStringLiteral("TDBEntre#col:0"), QString(), QString()},
        {QStringLiteral("TDBEntre#col:1"), QStringLiteral("Dor."), QStringLiteral("Num.")},
        {QStringLiteral("TDBEntre#col:2"), QStringLiteral("Piloto"), QStringLiteral("Driver")},
        {QStringLiteral("TDBEntre#col:3"), QStringLiteral("Nº V."), QStringLiteral("T. Laps")},
        {QStringLiteral("TDBEntre#col:4"), QStringLiteral("V. anterior"), QStringLiteral("Lap prev.")},
        {QStringLiteral("TDBEntre#col:5"), QStringLiteral("Rápida 1"), QStringLiteral("Fast lap 1")},
        {QStringLiteral("TDBEntre#col:6"), QStringLiteral("Rápida 2"), QStringLiteral("Fast lap 2")},
        {QStringLiteral("TDBTotal#col:0"), QStringLiteral("Pos"), QStringLiteral("Pos")},
        {QStringLiteral("TDBTotal#col:1"), QStringLiteral("Piloto"), QStringLiteral("Driver")},
        {QStringLiteral("TDBTotal#col:2"), QStringLiteral("V. Rápida"), QStringLiteral("Fast Lap")},
        {QStringLiteral("TDBTotalCaption"), QStringLiteral("General"), QStringLiteral("Pole position")},
        {QStringLiteral("Mensajes:1"), QStringLiteral("Carril "), QStringLiteral("Lane ")},
        {QStringLiteral("Mensajes:2"),
         QStringLiteral("Seguro que quiere dar por terminada la manga cronometrada?\r\nSe procederá a calcular el "
                        "orden de las mangas y se cerrará la ventana."),
         QStringLiteral("Are you sure you want to finish the timing heat?\r\nThe heats order will be calculated and "
                        "the window closed.")},
    };
    return table;
}

// The order of the steps matters: the language step fills buttons, labels and both models'
// headers, so these must exist first, and applyScreenWidth measures the captions in the language
// just chosen. fitToRoom comes after it because applyScreenWidth sets the column widths anew and
// would undo any narrowing.
frmCrono::frmCrono(Arvendo& app, RaceSession& session, link::LapCounterLink* link, TimedHeatHost* host,
                   QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), session_(session), link_(link), host_(host)
{
    setObjectName(QStringLiteral("frmCrono"));
    registerWindow(app_.windows(), this);
    // An accepted close also deletes the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Manga Cronometrada"));
    resize(px(12060), px(8055));
    totalWidths_ = {px(500), px(2900), px(1200)};
    totalWidth_ = px(kTotalWidthTwips);

    buildButtonsAndLabels();
    buildGrids();
    connectTimersAndButtons();
    createTimedRun();

    // Load.
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    else
        applyLanguage(0);
    // With no screen to ask, 800 pixels is assumed, which selects the wide layout in
    // applyScreenWidth.
    const QScreen* screen = QGuiApplication::primaryScreen();
    applyScreenWidth(screen ? screen->geometry().width() : 800);
    fitToRoom();
    lblTemps->setText(QStringLiteral("00"));
    clampToRoom(this);
    // The ranking timer runs from here on; the clock and next-pilot timers wait for a phase to
    // start them.
    Timer3->start();
}

void frmCrono::buildButtonsAndLabels()
{
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Command1 = button("Command1", "Siguiente piloto");
    Command2 = button("Command2", "Acabar cronometrada");
    Command3 = button("Command3", "Repetir piloto");
    Command3->setVisible(false);

    QFont labelFont = font();
    labelFont.setPointSizeF(9.75);
    lblPan = new QLabel(QStringLiteral("Esperando principio manga cronometrada"), this);
    lblPan->setObjectName(QStringLiteral("lblPan"));
    lblPan->setFont(labelFont);
    lblPan->setStyleSheet(QStringLiteral("color: #C00000;"));
    lblPan->move(px(5820), px(60));
    Label1 = new QLabel(QStringLiteral("Tiempo:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(labelFont);
    Label1->move(px(10440), px(60));
    lblTemps = new QLabel(QStringLiteral("00"), this);
    lblTemps->setObjectName(QStringLiteral("lblTemps"));
    lblTemps->setFont(labelFont);
    lblTemps->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblTemps->setFixedWidth(80);
    Label1->setBuddy(lblTemps);
}

// The heat grid and the general grid over the session's tables.
void frmCrono::buildGrids()
{
    TDBEntre = new QTableView(this);
    TDBEntre->setObjectName(QStringLiteral("TDBEntre"));
    TDBEntre->setAccessibleName(QStringLiteral("TDBEntre"));
    TDBTotal = new QTableView(this);
    TDBTotal->setObjectName(QStringLiteral("TDBTotal"));
    TDBTotal->setAccessibleName(QStringLiteral("TDBTotal"));
    totalCaption = new QLabel(QStringLiteral("General"), this);
    totalCaption->setObjectName(QStringLiteral("TDBTotalCaption"));
    totalCaption->setAlignment(Qt::AlignCenter);
    totalCaption->setFrameShape(QFrame::StyledPanel);
    for (QTableView* g : {TDBEntre, TDBTotal}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->verticalHeader()->hide();
    }
    // The model is given the address of the session's table, so the session must outlive this
    // window, and a change to the table shows only after cellsChanged or Rebind is called.
    entreModel_ = new Table2DModel(&session_.ArrayEntre, this);
    // The last lap that is the pilot's fastest: red on yellow.
    entreModel_->setStyle([this](int row, int column, int role) -> QVariant {
        if (column != entre::timed::Anterior && column != entre::timed::Rapida) return {};
        const Table2D& q = session_.ArrayEntre;
        const bool best = !q.text(row, entre::timed::Anterior).isEmpty() &&
                          q.text(row, entre::timed::Anterior) == q.text(row, entre::timed::Rapida);
        if (!best) return {};
        if (role == Qt::ForegroundRole) return QBrush(QColor(0xFF, 0, 0));
        if (role == Qt::BackgroundRole) return QBrush(QColor(0xFF, 0xFF, 0));
        return {};
    });
    TDBEntre->setModel(entreModel_);
    ArrayClasCrono.resize(0, 4);
    totalModel_ = new Table2DModel(&ArrayClasCrono, this);
    // The ranking table has four columns but the grid shows only the first three; the fourth stays
    // out of sight.
    totalModel_->setColumns({0, 1, 2});
    TDBTotal->setModel(totalModel_);
    // A rebound grid keeps the layout's column widths.
    connect(entreModel_, &QAbstractItemModel::modelReset, this, &frmCrono::applyColumnWidths);
    connect(totalModel_, &QAbstractItemModel::modelReset, this, &frmCrono::applyColumnWidths);
}

void frmCrono::connectTimersAndButtons()
{
    Timer1 = new ClockTimer(app_.clock(), this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new ClockTimer(app_.clock(), this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(4000);
    // One shot per run end: each expiry brings at most one pilot to the lane.
    Timer2->setSingleShot(true);
    Timer3 = new ClockTimer(app_.clock(), this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1500);
    connect(Timer1, &ClockTimer::timeout, this, &frmCrono::Timer1_Timer);
    connect(Timer2, &ClockTimer::timeout, this, &frmCrono::Timer2_Timer);
    connect(Timer3, &ClockTimer::timeout, this, &frmCrono::Timer3_Timer);
    connect(Command1, &QPushButton::clicked, this, &frmCrono::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmCrono::Command2_Click);
}

void frmCrono::createTimedRun()
{
    // The rules and the run object the link hands the timed lane to.
    laps_ = std::make_unique<timed::TimedHeatLaps>(app_, session_);
    // A lap touches only the row of the pilot on the lane, so just that row is repainted, from the
    // lane column to the last one, without the full reset that Rebind makes.
    laps_->refreshGrid = [this] {
        entreModel_->cellsChanged(entre::timed::OnLaneRow, entre::timed::Carril, entre::timed::OnLaneRow,
                                  entre::timed::Columns - 1);
    };
    // The label is worked out at each call, so it follows the current language and the timed lane
    // of the active run.
    laps_->laneLabel = [this] { return laneLabel(); };
    // The start of a run brought the next pilot: the grids follow, and the
    // end's timer has nothing left to do.
    laps_->pilotChanged = [this] {
        Timer2->stop();
        if (host_) host_->refreshHeatGrid();
        entreModel_->Rebind();
    };
    // The run object keeps a reference to the rules, so they are created before it. In the class
    // laps_ is declared before run_, which makes run_ the first of the two to be destroyed.
    run_ = std::make_unique<TimedHeatRun>(*laps_);
    run_->phaseShown = [this](const link::PhaseEvent& e) { phase(e); };
    // Registration comes last, once the callbacks are in place, because the link may deliver
    // phases from then on.
    if (link_) link_->registerRun(link::RunKind::TimedHeat, run_.get());
}

frmCrono::~frmCrono()
{
    // The destructor's body runs before the members are destroyed, so run_ is still valid here.
    // This also covers a window that is deleted without passing through closeEvent.
    if (link_) link_->unregisterRun(link::RunKind::TimedHeat, run_.get());
}

QStringList frmCrono::entreHeaders() const
{
    QStringList h;
    for (int c = 0; c < entre::timed::Columns; ++c)
        h << texts().text(QStringLiteral("TDBEntre#col:%1").arg(c), idioma_);
    return h;
}

QStringList frmCrono::totalHeaders() const
{
    QStringList h;
    for (int c = 0; c < 3; ++c) h << texts().text(QStringLiteral("TDBTotal#col:%1").arg(c), idioma_);
    return h;
}

// Sets texts, messages, headers and the top row of controls for a language. Any value other than
// the two known languages leaves the widgets' texts alone but still loads Castilian messages and
// headers, so Mensajes and idioma_ are usable after any call.
void frmCrono::applyLanguage(uint8_t idioma)
{
    // Any other language keeps the design texts, which are Castilian.
    if (idioma == Arvendo::Castellano || idioma == Arvendo::English) texts().apply(this, idioma);
    idioma_ = idioma == Arvendo::English ? Arvendo::English : Arvendo::Castellano;
    Mensajes = texts().mensajes(idioma_, 7);
    entreModel_->setHeaders(entreHeaders());
    totalModel_->setHeaders(totalHeaders());
    // The design places, each button at least as wide as its caption.
    int x = px(60);
    for (auto [b, w] : {std::pair{Command1, 1275}, std::pair{Command2, 1695}, std::pair{Command3, 1275}}) {
        b->setGeometry(x, px(60), std::max(px(w), b->sizeHint().width()), std::max(px(315), b->sizeHint().height()));
        // In Qt right() is x + width - 1, so adding 7 leaves a gap of 6 pixels: a button at 4 that
        // is 85 wide has its right edge at 88, and the next starts at 95.
        x = b->geometry().right() + 7;
    }
    // The status text keeps its design place at 388 pixels unless wide button captions reach that
    // far; then it moves right with them.
    lblPan->move(std::max(px(5820), x + 20), px(60));
    lblPan->adjustSize();
    Label1->adjustSize();
}

void frmCrono::IdiomaCast() { applyLanguage(Arvendo::Castellano); }
void frmCrono::IdiomaEng() { applyLanguage(Arvendo::English); }

void frmCrono::applyColumnWidths()
{
    // The queue's widths are empty until applyScreenWidth has run, and then this loop does
    // nothing.
    for (int c = 0; c < int(entreWidths_.size()); ++c) TDBEntre->setColumnWidth(c, entreWidths_[c]);
    for (int c = 0; c < int(totalWidths_.size()); ++c) TDBTotal->setColumnWidth(c, totalWidths_[c]);
}

// Room a header needs beyond its caption: the style's margin on both sides and 4 pixels more.
int frmCrono::headerPad() const { return 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, TDBEntre) + 4; }

// Adds the queue's columns, frame and scroll bar, the ranking's width and four margins.
// resizeEvent uses only three of those margins, so at this width the queue grid has 4 pixels to
// spare.
int frmCrono::widthWanted() const
{
    int queue = TDBEntre->frameWidth() * 2 + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TDBEntre);
    for (int w : entreWidths_) queue += w;
    return kMargin + queue + 2 * kMargin + totalWidth_ + kMargin;
}

// Works on the widths applyScreenWidth left and takes from the two pilot columns only what is
// missing. With 100 pixels missing, a queue column of 269 with a least width of 200 gives 69, and
// the ranking's column of 193 gives the other 31 if its least width allows.
void frmCrono::fitToRoom()
{
    const int room = roomFor(this).width() - (isWindow() ? kFrameAllowance.width() : 0);
    int excess = widthWanted() - room;
    if (excess > 0 && int(entreWidths_.size()) > entre::timed::Piloto && totalWidths_.size() > 1) {
        // A short name ("Castellanos, Jordi") stays readable, and so does
        // the column's caption.
        const auto give = [&excess, this](int& width, const QFont& font, const QString& caption) {
            const QFontMetrics fm(font);
            const int least = std::max(fm.horizontalAdvance(caption) + headerPad(), fm.averageCharWidth() * 16);
            // Never more than is still missing, and nothing from a column already at or below its
            // least width.
            const int given = std::min(excess, std::max(0, width - least));
            width -= given;
            excess -= given;
            return given;
        };
        give(entreWidths_[size_t(entre::timed::Piloto)], TDBEntre->font(), entreHeaders().value(entre::timed::Piloto));
        // The ranking as a whole shrinks by what its pilot column gave, so its other columns keep
        // their place within the grid.
        totalWidth_ -= give(totalWidths_[1], TDBTotal->font(), totalHeaders().value(1));
        applyColumnWidths();
    }
    // The widths may have shrunk above, so the wanted width is worked out again. The window asks
    // for no more than the room, but never for less than its design width of 804 pixels.
    resize(std::max(px(12060), std::min(widthWanted(), room)), height());
}

// Picks one of three layouts: up to 600 pixels narrow columns with an 8 point font, from 768 wide
// columns with 12 points, and between them the design widths with the window's own font. The pilot
// column becomes 165, 269 or 180 pixels. Mensajes and idioma_ must be set before, as captions are
// measured here.
void frmCrono::applyScreenWidth(int pixels)
{
    // Widths of columns 1 to 6 in twips; column 0 keeps its width.
    constexpr int kSized = entre::timed::Columns - entre::timed::Codi;
    static const double narrow[kSized] = {569.7638, 2475.213, 629.8583, 1019.906, 1019.906, 1019.906};
    static const double wide[kSized] = {659.9055, 4034.835, 854.9292, 1349.858, 1349.858, 1349.858};
    static const double design[kSized] = {540, 2700, 600, 1000, 1000, 1000};
    const double* widths = design;
    QFont f = font();
    if (pixels <= 600) {
        widths = narrow;
        f.setPointSize(8);
    } else if (pixels >= 768) {
        widths = wide;
        f.setPointSize(12);
    }
    TDBEntre->setFont(f);
    TDBEntre->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    // Column 0 holds the lane label, "Carril 12" at most; every column is at
    // least as wide as its caption in the grid's font.
    const QFontMetrics fm(f);
    // The captions depend on the language, so a longer caption can make a column wider than its
    // table value.
    const QStringList captions = entreHeaders();
    const int pad = headerPad();
    // The assignment replaces the whole vector, so a second call starts from one column again
    // instead of adding to the old widths.
    entreWidths_ = {std::max(px(900), fm.horizontalAdvance(Mensajes.value(1) + QStringLiteral("88")) + 12)};
    for (int c = entre::timed::Codi; c < entre::timed::Columns; ++c)
        entreWidths_.push_back(
            std::max(px(widths[c - entre::timed::Codi]), fm.horizontalAdvance(captions.value(c)) + pad));
    totalWidths_ = {px(500), px(2900), px(1200)};
    totalWidth_ = px(kTotalWidthTwips);
    applyColumnWidths();
    // Wide enough for the whole queue and the ranking beside it, within the
    // screen's available area.
    const int room = roomFor(this).width() - (isWindow() ? kFrameAllowance.width() : 0);
    resize(std::max(px(12060), std::min(widthWanted(), room)), height());
}

// Empty while no run is active, so the lane label is then only its prefix; with timed lane 3 it
// reads "Carril 3".
QString frmCrono::timedLaneText() const
{
    const ActiveRun* run = session_.activeRun();
    return run ? QString::number(run->definition().timedLane) : QString();
}

QString frmCrono::laneLabel() const { return Mensajes.value(1) + timedLaneText(); }

void frmCrono::report(const Status& st)
{
    // A status that is ok passes silently, so callers can hand over any result without testing it
    // first.
    if (!st.ok()) TrataError(app_, st);
}

// Fills the queue at once but leaves the ranking to Timer3: the flag set at the end makes its next
// tick, at most about 1.5 seconds later, build it. The ranking table gets one row per row of the
// timed list beforehand.
void frmCrono::PreparaTrue(int /*Numcarrils*/)
{
    timed::buildQueue(session_.ArrayMangas, session_.ArrayEntre, laneLabel());
    ArrayClasCrono.resize(session_.ArrayMangas.rowCount(), 4);
    totalModel_->Rebind();
    entreModel_->Rebind();
    app_.run.ClasificacionCambiada = true;
}

// Also tells the rules whether a pilot is running, the opposite of `on`. closeEvent asks the rules
// for that state, so disabling the buttons keeps the window from closing and enabling them allows
// it again.
void frmCrono::setButtons(bool on)
{
    if (laps_) laps_->setPilotRunning(!on);
    Command1->setEnabled(on);
    Command2->setEnabled(on);
    Command3->setEnabled(on);
}

// Called through the run object after the rules have handled the phase, so the tables already hold
// the new state. A phase without a status text leaves the previous one standing.
void frmCrono::phase(const link::PhaseEvent& e)
{
    const QString text = link::phaseStatusText(e.phase, link::ScreenKind::Crono, idioma_);
    if (!text.isEmpty()) {
        lblPan->setText(text);
        lblPan->adjustSize();
    }
    // The start of a run can change more than the lane row, so the whole grid is read again.
    if (e.phase == link::Phase::Fase1) entreModel_->Rebind();
    const timed::PhaseEffect fx = timed::phaseEffect(e.phase);
    // Keep means the phase has no say over the buttons; the running state set by an earlier phase
    // then stays too.
    if (fx.buttons != timed::PhaseEffect::Buttons::Keep) setButtons(fx.buttons == timed::PhaseEffect::Buttons::Enable);
    if (fx.clock == timed::PhaseEffect::Clock::Start) Timer1->start();
    if (fx.clock == timed::PhaseEffect::Clock::Stop) Timer1->stop();
    // Starts the 4 second wait after which Timer2_Timer brings the next pilot.
    if (fx.nextPilotTimer) Timer2->start();
}

// Shared by the button, Timer2, the finish and the close. When the rules make no move, nothing is
// redrawn or reported; otherwise the grids are refreshed before a failed store is reported, so the
// screen shows the new pilot behind any message.
void frmCrono::Command1_Click()
{
    const timed::TimedHeatLaps::NextPilot next = laps_->nextPilot();
    if (next.move == timed::NextMove::None) return;
    if (host_) host_->refreshHeatGrid();
    entreModel_->Rebind();
    report(next.stored);
}

void frmCrono::storeList()
{
    // Every pilot's row is stored, and the pilot now on the lane becomes the
    // current record, where his passes are written.
    Recordset* rs = session_.MangaCrono->recordset();
    // A closed recordset cannot take the rows, so this is reported and nothing is written.
    if (!rs->isOpen()) {
        report(Status::fail(err::InvalidProcedure, QStringLiteral("MangaCrono no está abierta")));
        return;
    }
    report(timed::storeTimedList(*rs, session_.ArrayMangas));
}

// Asks first, then stores the list, builds the heat plan, refreshes the session's tables and
// closes. Up to the transaction, a missing database or active run ends the method with the window
// still open and CronoAcabada still false.
void frmCrono::Command2_Click()
{
    if (app_.ask(Mensajes.value(2), mb::YesNo | mb::Critical) != mb::Yes) return;
    // The list keeps the order in which the pilots ran, which ranks equal
    // times: a pilot back on the lane who has not run again keeps his place.
    if (timed::finishMovesLanePilot(session_.ArrayEntre, laps_->runBegun()))
        Command1_Click();
    else
        storeList();
    auto db = session_.MangaCrono->openDatabase();
    if (!db.ok()) {
        report(db.status());
        return;
    }
    // The state, the missing times and the new heat plan in one
    // transaction: a failure leaves the timed heat pending and the window
    // open, so the operator can finish again.
    // The seats per heat of the plan the run started with.
    const ActiveRun* run = session_.activeRun();
    if (!run) {
        report(Status::fail(err::InvalidProcedure, QStringLiteral("no timed heat is running")));
        return;
    }
    const Status st = timed::finishTimedHeat(**db, run->definition().seatsPerHeat());
    if (!st.ok()) {
        report(st);
        return;
    }
    // Set before close(), because closeEvent would otherwise move the lane pilot on and store him
    // again after the heat has been finished.
    CronoAcabada = true;
    // From here the recordset follows the ranking query instead of the timed list, which is why
    // the list has to be stored earlier.
    session_.MangaCrono->setRecordSource(timed::kRankingQuery);
    report(session_.MangaCrono->Refresh());
    report(session_.Estado->Refresh());
    report(session_.Mangas->Refresh());
    // The host rebuilds its grid only after Mangas has been refreshed with the new plan.
    if (host_) host_->rebuildHeatGrid();
    // Goes through closeEvent like any other close, so the host is still asked and may keep the
    // window open.
    close();
}

void frmCrono::Timer1_Timer()
{
    const ActiveRun* run = session_.activeRun();
    if (!run) return;
    const uint32_t now = app_.clock().tickCount();
    // Whole seconds since the start plus those gathered before it: a start at 10000, a tick count
    // of 73500 and 5 seconds gathered give 63 + 5 = 68.
    const int64_t t = static_cast<int64_t>((now - run->HoraInicio()) / 1000u) + static_cast<int64_t>(run->SegundosAcumulados());
    lblTemps->setText(timed::clockText(t));
}

void frmCrono::Timer2_Timer()
{
    Timer2->stop();
    // The next run's start may have brought the next pilot already.
    if (!laps_->nextPilotDue()) return;
    // Done before the move, so the buttons come back and the running state ends even when there is
    // no further pilot to bring.
    setButtons(true);
    Command1_Click();
}

// The flag gathers changes: however many laps arrive between two ticks, the ranking is rebuilt
// once, and a tick without changes costs nothing.
void frmCrono::Timer3_Timer()
{
    if (!app_.run.ClasificacionCambiada) return;
    timed::buildRanking(session_.ArrayEntre, ArrayClasCrono);
    totalModel_->Rebind();
    // Rebind comes first, so the row index fits the new ranking. The pilot on the lane is looked
    // up by name in column 1; if he is not listed, find gives a negative row and no row is made
    // current.
    const int row =
        ArrayClasCrono.find(0, 1, session_.ArrayEntre.value(entre::timed::OnLaneRow, entre::timed::Piloto));
    if (row >= 0) TDBTotal->setCurrentIndex(totalModel_->index(row, 0));
    app_.run.ClasificacionCambiada = false;
}

// The refusals come first, before anything is changed: a pilot still running, then the host. A
// refused close therefore leaves timers, registration and data as they were, and the host is not
// asked while a pilot runs.
void frmCrono::closeEvent(QCloseEvent* e)
{
    // Set once a close has been accepted, so a further close event that arrives during the
    // teardown passes at once, without storing or notifying a second time.
    if (unloading_) {
        e->accept();
        return;
    }
    // A pilot's run is in progress: the window stays.
    if (laps_ && laps_->pilotRunning()) {
        e->ignore();
        return;
    }
    // The run's windows close together or not at all.
    if (host_ && !host_->mayCloseTimedHeat(this)) {
        e->ignore();
        return;
    }
    unloading_ = true;
    // The timers stop before the last store, so neither the clock nor a pending change of pilot
    // acts on a window that is going.
    if (link_) link_->stopTimers();
    Timer1->stop();
    Timer2->stop();
    // The last pilot's run is stored while the run still stands: it reads
    // the timed lane the run fixed.
    if (!CronoAcabada && session_.ArrayEntre.number(entre::timed::OnLaneRow, entre::timed::Vueltas) > 0)
        Command1_Click();
    // No phase should reach the run object once the host starts its teardown. The destructor makes
    // the same call again later.
    if (link_) link_->unregisterRun(link::RunKind::TimedHeat, run_.get());
    // The run ends last.
    if (host_) host_->timedHeatClosed();
    e->accept();
}

void frmCrono::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A minimized window has no useful size, so the last layout is kept.
    if (isMinimized()) return;
    // The grids fill the height; the ranking keeps its width at the right
    // edge and the queue takes the rest. (The design's margins counted the
    // window's frame, which Qt leaves out of the client area.)
    const int margin = kMargin;
    const int top = px(420);
    const int totalWidth = totalWidth_;
    const int h = std::max(0, height() - top - margin);
    const int caption = 20;
    // At a width of 804 and a ranking of 333, the ranking starts at 467 and the queue gets 459
    // pixels from 4 to 463, a gap of one margin. The floors at zero keep a very small window from
    // giving negative sizes.
    const int left = std::max(0, width() - totalWidth - margin);
    totalCaption->setGeometry(left, top, totalWidth, caption);
    // The caption is a separate label, so the ranking grid starts 20 pixels lower and is that much
    // shorter; both grids end at the same height.
    TDBTotal->setGeometry(left, top + caption, totalWidth, std::max(0, h - caption));
    TDBEntre->setGeometry(margin, top, std::max(0, left - 2 * margin), h);
    // The clock at the right edge, its caption before it, both clear of the
    // status text.
    lblTemps->move(std::max(0, width() - lblTemps->width() - 8), px(60));
    // The caption normally ends 6 pixels before the clock; a long status text pushes it right, so
    // that it starts 12 pixels after that text.
    Label1->move(std::max(lblPan->geometry().right() + 12, lblTemps->x() - Label1->width() - 6), px(60));
}

}  // namespace vk
