/*
 * Builds and runs the window that shows a race as 40 lane panels, plus an optional front panel
 * with keys, a clock and a settings editor. Control goes one way: a key or timer calls the clock
 * or the editor, these change the shared state in panel_, and sync then copies that state into the
 * widgets. The lane panels go through Host wrappers, which the board fills and places. The
 * session, context and correction windows are set from outside, and Form_Load and refit size the
 * window from them.
 */
#include "frmInter32.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "InterfaceTexts.h"
#include "PanelElements.h"
#include "PanelWidgets.h"
#include "RaceSession.h"
#include "WindowFit.h"
#include "Zelq.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <QKeyEvent>

namespace vk::iface {

namespace {

// Twips, like the other layout lengths here; px converts them before they reach a widget.
constexpr int kDesignWidth = 11595;
constexpr int kDesignHeight = 8115;
// The panel grid with all five columns and its frame lines.
constexpr int kCanvasWidth = 19290;
constexpr int kCanvasHeight = 10740;

QPushButton* key(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* b = new WrapButton(parent);
    b->setObjectName(name);
    b->setGeometry(px(left), px(top), px(width), px(height));
    // Tab can reach the key, but a mouse click does not move the focus to it.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Takes pixels, unlike key, which converts for itself. Callers wrap their coordinates in px and
// can so ask for a line exactly 1 pixel thick.
QFrame* line(QWidget* parent, int index, int left, int top, int width, int height, const char* colour)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QStringLiteral("Line1(%1)").arg(index));
    l->setGeometry(left, top, width, height);
    l->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
    return l;
}

}  // namespace

// A panel of the library, placed and shown by the screen.
class frmInter32::Host : public InterfacePanel {
public:
    // widget_ is only borrowed, as the panel area is its parent and deletes it. Either part may be
    // null: without members, reads give 0 or an empty string and writes do nothing, so users of a
    // Host need not check for a missing library.
    explicit Host(CreatedPanel p) : widget_(p.widget), m_(std::move(p.members)) {}
    QWidget* widget() const { return widget_; }

    int32_t Carril() const override { return m_ ? m_->Carril() : 0; }
    void setCarril(int32_t v) override { if (m_) m_->setCarril(v); }
    QString Nombre() const override { return m_ ? m_->Nombre() : QString(); }
    void setNombre(const QString& v) override { if (m_) m_->setNombre(v); }
    void setPiloto(const QString& v) override { if (m_) m_->setPiloto(v); }
    int32_t Dorsal() const override { return m_ ? m_->Dorsal() : 0; }
    void setDorsal(int32_t v) override { if (m_) m_->setDorsal(v); }
    int32_t CodigoPiloto() const override { return m_ ? m_->CodigoPiloto() : 0; }
    void setCodigoPiloto(int32_t v) override { if (m_) m_->setCodigoPiloto(v); }
    void setPosicion(int32_t v) override { if (m_) m_->setPosicion(v); }
    void Clear() override { if (m_) m_->Clear(); }
    int32_t Vueltas() const override { return m_ ? m_->Vueltas() : 0; }
    void setVueltas(int32_t v) override { if (m_) m_->setVueltas(v); }
    int32_t Tiempo() const override { return m_ ? m_->Tiempo() : 0; }
    void setTiempo(int32_t v) override { if (m_) m_->setTiempo(v); }
    int32_t VueltasPasada() const override { return m_ ? m_->VueltasPasada() : 0; }
    void setVueltasPasada(int32_t v) override { if (m_) m_->setVueltasPasada(v); }
    void setFast(int32_t v) override { if (m_) m_->setFast(v); }
    void Add(int32_t e) override { if (m_) m_->Add(e); }
    void setActivado(bool on) override { if (m_) m_->setActivado(on); }
    int32_t Posicion() const override { return m_ ? m_->Posicion() : 0; }
    void setColorFondoPiloto(uint32_t c) override { if (m_) m_->setColorFondoPiloto(c); }
    void moveTo(int left, int top) override
    {
        // The library wrapper's own moveTo and setVisible are empty, so moving and showing happen
        // here, on the widget itself.
        if (widget_) widget_->move(px(left), px(top));
    }
    void setVisible(bool on) override
    {
        if (widget_) widget_->setVisible(on);
    }

private:
    QWidget* widget_;
    std::unique_ptr<InterfacePanel> m_;
};

// The order of the steps matters. The panel area comes first because the panels, keys and mode
// panel are its children; connectKeys follows the builders because it walks the finished widgets;
// sync comes last because it writes to nearly all of them.
frmInter32::frmInter32(Arvendo& app, InterfacePanelSource& factory, QWidget* parent)
    : QWidget(parent),
      app_(app),
      panel_(ScreenKind::FortyPanel),
      editor_(app, panel_),
      clock_(app, panel_, editor_),
      timers_(new PanelTimers(panel_, app_.clock(), this))
{
    setObjectName(QStringLiteral("frmInter32"));
    registerWindow(app_.windows(), this);
    // Applies only to an accepted close, so the object survives each close that closeEvent
    // ignores.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    buildPanelArea(pal);
    createPanels(factory);
    buildKeys();
    buildModePanel();
    connectKeys();
    defineTimers();

    // These stay empty until a language is applied, and an Idioma other than 1 or 2 applies none.
    Mensajes = QStringList{QString(), QString(), QString()};
    resize(px(kDesignWidth), px(kDesignHeight));
    sync();
}

// The scrolled black area the panels sit on, with the frame lines of the
// panel grid.
void frmInter32::buildPanelArea(const QPalette& pal)
{
    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size fitToSeats gives it, and scroll bars appear when the window is
    // smaller. With true here the area would try to resize the canvas to the window.
    scroll->setWidgetResizable(false);
    scroll->setPalette(pal);
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("panelArea"));
    canvas_->setFixedSize(px(kCanvasWidth), px(kCanvasHeight));
    canvas_->setPalette(pal);
    canvas_->setAutoFillBackground(true);
    // The scroll area now owns the canvas, so deleting scroll in the destructor also deletes the
    // panels, keys and labels on it.
    scroll->setWidget(canvas_);

    // Frame lines of the panel grid.
    int n = 0;
    // The column dividers take the indexes 0 to 3, one every 3840 twips; the right, top, left and
    // bottom lines follow as 4 to 7. Only the right and bottom lines are kept in fields, because
    // fitToSeats moves them.
    for (int x : {3840, 7680, 11520, 15360}) line(canvas_, n++, px(x), px(540), 1, px(10680 - 540), "white");
    rightLine_ = line(canvas_, n++, px(kCanvasWidth) - 2, px(540), 1, px(10680 - 540), "white");
    line(canvas_, n++, 0, px(540), px(kCanvasWidth), 1, "white");
    line(canvas_, n++, 0, px(540), 1, px(10680 - 540), "grey");
    bottomLine_ = line(canvas_, n++, 0, px(10680), px(kCanvasWidth), 1, "grey");
}

void frmInter32::createPanels(InterfacePanelSource& factory)
{
    // The panels, hidden until a heat fills them.
    std::array<InterfacePanel*, kPanelCount> views{};
    for (int i = 0; i < kPanelCount; ++i) {
        CreatedPanel made = factory.createPanel(canvas_);
        if (made.widget) {
            made.widget->setObjectName(QStringLiteral("ZelqiInterface1(%1)").arg(i));
            // Geometry and name are set before made is moved into its Host below.
            const Slot s = designSlot(i);
            made.widget->setGeometry(px(s.left), px(s.top), px(kPanelWidth), px(kPanelHeight));
            made.widget->hide();
        }
        // A Host is made even when the source returned nothing, so each of the 40 indexes has a
        // non-null entry for the board.
        hosts_[static_cast<size_t>(i)] = std::make_unique<Host>(std::move(made));
        views[static_cast<size_t>(i)] = hosts_[static_cast<size_t>(i)].get();
    }
    // The board is given raw pointers to the hosts, so hosts_ must be filled before it and must
    // outlive it.
    board_ = std::make_unique<Inter32Board>(app_, views);
}

// The keys along the top edge.
void frmInter32::buildKeys()
{
    // The keys sit on the canvas rather than on the window, so they scroll together with the
    // panels.
    Command1 = key(canvas_, QStringLiteral("Command1"), 0, 0, 735, 495);
    CmdGo = key(canvas_, QStringLiteral("CmdGo"), 780, 0, 675, 495);
    QFont goFont = CmdGo->font();
    goFont.setPointSize(12);
    goFont.setBold(true);
    CmdGo->setFont(goFont);
    CmdMode = key(canvas_, QStringLiteral("CmdMode"), 1440, 0, 615, 495);
    Cmd0000 = key(canvas_, QStringLiteral("Cmd0000"), 2040, 0, 615, 495);
    Cmd09 = key(canvas_, QStringLiteral("Cmd09"), 2640, 0, 615, 495);
    CmdPause = key(canvas_, QStringLiteral("CmdPause"), 3240, 0, 585, 495);
    CmdLapsTime = key(canvas_, QStringLiteral("CmdLapsTime"), 3960, 0, 615, 495);
    Command1->setText(QStringLiteral("Cambio Piloto"));
    QFont small = Command1->font();
    small.setPointSize(7);
    // CmdGo is left out to keep its 12 point bold font.
    for (QPushButton* b : {Command1, CmdMode, Cmd0000, Cmd09, CmdPause, CmdLapsTime}) b->setFont(small);
}

// The mode panel: its caption, its value and the boxes that edit the value.
void frmInter32::buildModePanel()
{
    // Created after the lane panels and therefore stacked above them where they overlap: it covers
    // the top of the first column, from 480 down to 2535 twips.
    frmPan = new QFrame(canvas_);
    frmPan->setObjectName(QStringLiteral("frmPan"));
    frmPan->setGeometry(0, px(480), px(3735), px(2055));
    // The rule names frmPan because a QLabel is itself a QFrame; a plain QFrame rule would draw
    // the border round the labels inside as well.
    frmPan->setStyleSheet(QStringLiteral("QFrame#frmPan { background: black; border: 1px solid #404040; }"));
    Label1[0] = new QLabel(frmPan);
    Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
    Label1[0]->setGeometry(px(60), px(60), px(3615), px(450));
    QFont modeFont(panels::fontFamilyFor(QStringLiteral("Arial")));
    modeFont.setPointSize(16);
    modeFont.setBold(true);
    Label1[0]->setFont(modeFont);
    Label1[0]->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    Label1[0]->setAlignment(Qt::AlignCenter);
    Label1[1] = new QLabel(frmPan);
    Label1[1]->setObjectName(QStringLiteral("Label1(1)"));
    // The value label and the three edit boxes share this rectangle, so a box that is shown takes
    // the place of the value.
    const QRect valueRect(px(60), px(540), px(3615), px(1380));
    Label1[1]->setGeometry(valueRect);
    QFont valueFont(panels::fontFamilyFor(QStringLiteral("Arial")));
    valueFont.setPointSizeF(38.25);
    valueFont.setBold(true);
    Label1[1]->setFont(valueFont);
    Label1[1]->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    Label1[1]->setAlignment(Qt::AlignCenter);
    mskTime = makeBox(frmPan, QStringLiteral("mskTime"));
    mskVueltas = makeBox(frmPan, QStringLiteral("mskVueltas"));
    mskMinimo = makeBox(frmPan, QStringLiteral("mskMinimo"));
    for (QLineEdit* b : {mskTime, mskVueltas, mskMinimo}) {
        b->setGeometry(valueRect);
        b->setFont(valueFont);
        b->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: red; border: 1px solid #600000;"
                                        " selection-background-color: red; selection-color: black; }"));
    }
    // sync keeps the text of Label4 and Label5 up to date but leaves them hidden.
    Label4 = new QLabel(canvas_);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(px(6420), 0, px(1700), px(400));
    Label4->hide();
    Label5 = new QLabel(canvas_);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(px(8220), 0, px(1700), px(400));
    Label5->hide();
}

void frmInter32::connectKeys()
{
    connect(Command1, &QPushButton::clicked, this, &frmInter32::Command1_Click);
    connect(CmdGo, &QPushButton::clicked, this, &frmInter32::CmdGo_Click);
    connect(CmdPause, &QPushButton::clicked, this, &frmInter32::CmdPause_Click);
    connect(CmdMode, &QPushButton::clicked, this, &frmInter32::CmdMode_Click);
    connect(Cmd0000, &QPushButton::clicked, this, &frmInter32::Cmd0000_Click);
    connect(Cmd09, &QPushButton::clicked, this, &frmInter32::Cmd09_Click);
    // The screen sees typed keys before its controls.
    installEventFilter(this);
    // findChildren goes through all levels but sees only widgets that exist now. A widget added
    // later needs its own filter, or "+" and "-" typed in it may not reach keyTyped.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmInter32::defineTimers()
{
    // The callbacks go through the screen's own Timer methods, not straight to the editor or
    // clock, so that a sync follows each tick. The start delay is read from the clock once, here.
    timers_->define(EditTimer, kEditTimeoutMs, [this] { Timer1_Timer(); });
    timers_->define(PauseRepeat, InterfaceClock::kRepeatMs, [this] { Timer2_Timer(); });
    timers_->define(ClockTimer, InterfaceClock::kClockMs, [this] { Timer3_Timer(); });
    timers_->define(FinRepeat, InterfaceClock::kRepeatMs, [this] { Timer4_Timer(); });
    timers_->define(StartDelay, clock_.startDelayMs(), [this] { Timer5_Timer(); });
}

frmInter32::~frmInter32()
{
    // Cleared before timers_ is deleted below, so that panel_ keeps no way to it.
    panel_.timerSwitch = nullptr;
    // The panels go while the screen is still whole. Deleting a widget sends
    // events (focus, hide, accessibility) that can reach the classification
    // or a seat's panel through the screen; from here on it has no panels to
    // hand out, instead of hosts already destroyed.
    board_.reset();
    // This frees the wrappers only; their widgets go with scroll below. From here ZelqiInterface1
    // and panelWidget return null for every index.
    for (auto& h : hosts_) h.reset();
    delete timers_;
    timers_ = nullptr;
    delete scroll;
    scroll = nullptr;
    canvas_ = nullptr;
}

// Without a session a null run is passed on, and inter32Seats settles the count for it.
int frmInter32::seats() const { return inter32Seats(session_ ? session_->activeRun() : nullptr); }

// An index outside 0 to 39 gives null rather than an error.
InterfacePanel* frmInter32::ZelqiInterface1(int i) const
{
    return i >= 0 && i < kPanelCount ? hosts_[static_cast<size_t>(i)].get() : nullptr;
}

QWidget* frmInter32::panelWidget(int i) const
{
    return i >= 0 && i < kPanelCount && hosts_[static_cast<size_t>(i)] ? hosts_[static_cast<size_t>(i)]->widget() : nullptr;
}

// setContext and setSession belong before this call: the pilot change key depends on the race
// kind, and the size on the model and the run's seats.
void frmInter32::Form_Load()
{
    panel_.Label1[1] = app_.run.TiempoCarrera;
    Command1->setVisible(pilotChangeShown(context_.raceKind));
    // Sizing comes before clampToRoom, which has to work on the final size.
    fitToSeats();
    // Within the room the screen has, centred; what does not fit scrolls.
    clampToRoom(this);

    board_->storeDesignPlaces();
    // The seven-segment face installed with the program.
    QFont quartz(panels::fontFamilyFor(QStringLiteral("Quartz")));
    // Keeps the 38.25 points that buildModePanel gave the box and changes only the face. The other
    // two boxes stay in the Arial font.
    quartz.setPointSizeF(mskTime->font().pointSizeF());
    quartz.setBold(true);
    mskTime->setFont(quartz);
    // Seven-segment digits reach past the box the selection paints, so the
    // selected digit keeps its red on a dark red box and reads whole.
    mskTime->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: red; border: 1px solid #600000;"
                                          " selection-background-color: #800000; selection-color: red; }"));
    if (app_.Idioma == 1)
        IdiomaCast();
    else if (app_.Idioma == 2)
        IdiomaEng();
    // The editor works on panel_, not on the widgets, so the loaded settings become visible only
    // with the sync that follows.
    editor_.load();
    sync();
}

void frmInter32::refit()
{
    const QSize before = size();
    fitToSeats();
    // An unchanged size leaves the window where the user put it. A window that clampToRoom had
    // shrunk counts as changed, since fitToSeats asks for the full size again.
    if (size() != before) clampToRoom(this);
    sync();
}

void frmInter32::fitToSeats()
{
    const ActiveRun* run = session_ ? session_->activeRun() : nullptr;
    // With no session or no active run the lane count is 0.
    const bool front = frontPanelShown(context_.model, run ? run->NumCarriles() : 0);
    // Only the flags in panel_ change here; the buttons follow at the next sync, which both
    // callers run.
    for (PanelButton* b : {&panel_.CmdGo, &panel_.CmdMode, &panel_.Cmd0000, &panel_.Cmd09, &panel_.CmdPause})
        b->visible = front;

    // Width by the seats for the interface model; the height shows every
    // row the seats fill. A screen too small for it scrolls.
    const int s = seats();
    area_ = QSize(inter32Width(s, context_.model.interfaceUnit(), kDesignWidth), inter32Height(s, kDesignHeight));
    // Rounds up to whole columns. With 8 rows, 8 seats give (8 + 7) / 8 = 1 and 9 seats give 16 /
    // 8 = 2; 0 seats give 0, which is raised to 1.
    const int columns = std::clamp((s + kPanelRows - 1) / kPanelRows, 1, 5);
    // Slots are numbered down each column, so kPanelRows * (columns - 1) is the top panel of the
    // last column used. Its left edge plus one panel width and 45 twips is where the grid ends.
    const int gridWidth = designSlot(kPanelRows * (columns - 1)).left + kPanelWidth + 45;
    // The canvas may be wider than the window but not narrower than the grid, so no used column is
    // cut off; the excess scrolls.
    canvas_->setFixedSize(px(std::max(area_.width(), gridWidth)), px(area_.height()));
    rightLine_->move(canvas_->width() - 2, rightLine_->y());
    bottomLine_->move(0, std::min(bottomLine_->y(), canvas_->height() - 2));
    QSize size(px(area_.width()), px(area_.height()));
    resize(size);
}

// Texts go straight to the widgets, while Mensajes is kept for keyTyped, which takes its prompts
// from it.
void frmInter32::IdiomaCast()
{
    inter32Texts().apply(this, 1);
    Mensajes = inter32Texts().mensajes(1, 3);
}

void frmInter32::IdiomaEng()
{
    inter32Texts().apply(this, 2);
    Mensajes = inter32Texts().mensajes(2, 3);
}

// Any value other than 1 or 2 keeps the current texts.
void frmInter32::followLanguage(uint8_t idioma)
{
    if (idioma == 1)
        IdiomaCast();
    else if (idioma == 2)
        IdiomaEng();
}

void frmInter32::resizeEvent(QResizeEvent*)
{
    // scroll is null once the destructor has deleted it.
    if (scroll) scroll->setGeometry(rect());
}

void frmInter32::sync()
{
    setWindowTitle(panel_.caption);
    showButton(CmdGo, panel_.CmdGo);
    showButton(CmdMode, panel_.CmdMode);
    showButton(Cmd0000, panel_.Cmd0000);
    showButton(Cmd09, panel_.Cmd09);
    showButton(CmdPause, panel_.CmdPause);
    showButton(CmdLapsTime, panel_.CmdLapsTime);
    // The mode panel needs its own flag and a visible CmdMode. fitToSeats clears the latter when
    // the race has no front panel, which hides the mode panel too.
    frmPan->setVisible(panel_.frmPanVisible && panel_.CmdMode.visible);
    Label1[0]->setText(panel_.Label1[0]);
    Label1[1]->setText(panel_.Label1[1]);
    Label4->setText(panel_.Label4);
    Label5->setText(panel_.Label5);
    showBox(mskTime, panel_.mskTime);
    showBox(mskMinimo, panel_.mskMinimo);
    showBox(mskVueltas, panel_.mskVueltas);
}

void frmInter32::showPass(const PanelPass& pass, int Activar)
{
    // The board is gone once the destructor has begun, and a late call then does nothing.
    if (board_) board_->showPass(pass, Activar);
}

void frmInter32::CanviColorPilot()
{
    if (board_) board_->CanviColorPilot();
}

void frmInter32::setClockCaption(const QString& text)
{
    // The text is stored as well as shown, because each sync sets the title from panel_.caption
    // and would otherwise bring back the old one.
    panel_.caption = text;
    setWindowTitle(text);
}

void frmInter32::Ordena()
{
    if (board_) board_->Ordena(seats());
}

void frmInter32::keyTyped(QChar key)
{
    const std::optional<LapCorrection> c = lapCorrectionFor(key, Mensajes);
    // Other characters yield no correction, and without correction windows the key has no effect.
    if (c && corrections_) corrections_->showLapCorrection(c->prompt, c->caption, c->laneBox);
}

bool frmInter32::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // Comparing the typed text instead of the key code treats the main keyboard and the number
        // pad alike.
        const QString text = static_cast<QKeyEvent*>(e)->text();
        if (text == QLatin1String("+") || text == QLatin1String("-")) {
            keyTyped(text.at(0));
            // Returning true stops the event here, so an edit box that has the focus does not
            // receive the sign.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmInter32::Command1_Click()
{
    if (corrections_) corrections_->showPilotChange();
}

// Each of these handlers lets the clock or editor change panel_ and then syncs; without the sync
// the widgets would keep showing the old state.
void frmInter32::CmdGo_Click() { clock_.CmdGo_Click(); sync(); }
void frmInter32::CmdPause_Click() { clock_.CmdPause_Click(); sync(); }
void frmInter32::CmdMode_Click() { editor_.CmdMode_Click(); sync(); }
void frmInter32::Cmd0000_Click() { editor_.Cmd0000_Click(); sync(); }
void frmInter32::Cmd09_Click() { editor_.Cmd09_Click(); sync(); }
void frmInter32::Timer1_Timer() { editor_.Timer1_Timer(); sync(); }
void frmInter32::Timer2_Timer() { clock_.PauseRepeat_Timer(); sync(); }
void frmInter32::Timer3_Timer() { clock_.Timer3_Timer(); sync(); }
void frmInter32::Timer4_Timer() { clock_.FinRepeat_Timer(); sync(); }
void frmInter32::Timer5_Timer() { clock_.StartDelay_Timer(); sync(); }

void frmInter32::closeEvent(QCloseEvent* e)
{
    // Until the race screen closes, closing only hides the screen.
    if (!closing_->forGood()) {
        // Ignoring the event also prevents the deletion set by WA_DeleteOnClose. The clock is not
        // stopped on this path, so it goes on while the screen is hidden.
        e->ignore();
        hide();
        return;
    }
    // Reached only on the final close; accepting the event afterwards lets Qt delete the window.
    clock_.stopAll();
    e->accept();
}

}  // namespace vk::iface
