/*
 * Puts an eight-lane race panel on screen and steers when it may close. The widgets hold no state
 * of their own: the settings editor, the race clock and the lane displays share panel_, and sync()
 * copies that onto the controls. A key click or timer tick goes to one of those parts and then
 * through sync(). Closing passes through closeEvent(), which weighs the running clock, an answer
 * given ahead and the run's other windows before it stops the timers and closes the run. At the
 * end, InterfaceScreens creates up to four such windows on demand and wires each before
 * Form_Load().
 */
#include "frmInterface.h"

#include "OpenWindows.h"
#include "Arvendo.h"
#include "InterfaceTexts.h"
#include "PanelElements.h"
#include "PanelWidgets.h"
#include "WindowFit.h"
#include "TrataError.h"
#include "Zelq.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

namespace vk::iface {

namespace {

// Lefts are indexed by column and tops by row. Lane index 5 is row 5 / 2 = 2, column 5 % 2 = 1, so
// its display sits at 3645, 4725.
constexpr int kDisplayLeft[2] = {360, 3645};
constexpr int kDisplayTop[4] = {900, 2835, 4725, 6615};
constexpr int kImageTop[4] = {510, 2430, 4350, 6240};
constexpr int kDisplayWidth = 2460;
constexpr int kDisplayHeight = 870;

// Tab reaches a key but a click does not focus it, so clicking one leaves the focus where it was,
// for instance in an open value box.
QPushButton* key(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setGeometry(px(left), px(top), px(width), px(height));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The largest bold font of `family` that shows `sample` within `width` x `height`.
QFont fittedFont(const QString& family, double points, const QString& sample, int width, int height)
{
    QFont f(family);
    f.setBold(true);
    // Tries sizes downwards in steps of 0.75 and stops at the first that fits, keeping 4 pixels of
    // width spare. When none fits, the last size tried stays: from 33.75 that is 6.75.
    for (double p = points; p > 6; p -= 0.75) {
        f.setPointSizeF(p);
        const QFontMetrics m(f);
        if (m.horizontalAdvance(sample) <= width - 4 && m.height() <= height) break;
    }
    return f;
}

}  // namespace

// The parts keep to the header's declaration order, which is the order C++ initialises them in:
// panel_ comes before the parts that take it, and editor_ before clock_, which takes both.
frmInterface::frmInterface(Arvendo& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      panel_(ScreenKind::EightLane),
      editor_(app, panel_),
      clock_(app, panel_, editor_),
      displays_(app, panel_),
      timers_(new PanelTimers(panel_, app_.clock(), this))
{
    setObjectName(QStringLiteral("frmInterface"));
    registerWindow(app_.windows(), this);
    // An accepted close also deletes the window, which empties the QPointer that InterfaceScreens
    // holds, so the next request for that element builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(6570), px(8145));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // Creation order is stacking order among sibling widgets: the backgrounds come first to lie
    // beneath the displays, and the value boxes come after the displays to cover one. The keys
    // must exist before connectKeys() uses them.
    drawRowBackgrounds();
    buildKeys();
    const QFont displayFont = fittedFont(panels::fontFamilyFor(QStringLiteral("Arial Narrow")), 33.75,
                                         QStringLiteral("00.00.0"), px(kDisplayWidth), px(kDisplayHeight));
    buildLaneDisplays(displayFont);
    buildLamps();
    buildValueBoxes(displayFont);
    connectKeys();
    defineTimers();

    Mensajes = QStringList(QString());
    sync();
}

void frmInterface::drawRowBackgrounds()
{
    // The background picture behind each row of two displays.
    for (int r = 0; r < 4; ++r) {
        auto* image = new QFrame(this);
        image->setObjectName(QStringLiteral("Image1(%1)").arg(r));
        image->setGeometry(0, px(kImageTop[r]), px(6510), px(1890));
        image->setStyleSheet(QStringLiteral(
            "QFrame { border: 2px solid #3a3a3a; border-radius: 6px;"
            " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #262626, stop:1 #0c0c0c); }"));
    }
}

// The keys along the top edge.
void frmInterface::buildKeys()
{
    CmdGo = key(this, QStringLiteral("CmdGo"), 60, 30, 795, 465);
    QFont goFont = CmdGo->font();
    goFont.setPointSize(12);
    goFont.setBold(true);
    CmdGo->setFont(goFont);
    CmdMode = key(this, QStringLiteral("CmdMode"), 990, 30, 705, 375);
    Cmd0000 = key(this, QStringLiteral("Cmd0000"), 1740, 30, 705, 375);
    Cmd09 = key(this, QStringLiteral("Cmd09"), 2490, 30, 705, 375);
    CmdPause = key(this, QStringLiteral("CmdPause"), 3420, 30, 705, 375);
    CmdLapsTime = key(this, QStringLiteral("CmdLapsTime"), 5640, 30, 915, 375);
}

// The eight lane displays and their lane numbers.
void frmInterface::buildLaneDisplays(const QFont& displayFont)
{
    QFont laneFont(QStringLiteral("MS Sans Serif"));
    laneFont.setPointSize(24);
    laneFont.setBold(true);
    for (int k = 0; k < 8; ++k) {
        const int row = k / 2, col = k % 2;
        auto* d = new QLabel(this);
        d->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        d->setAccessibleName(QStringLiteral("Lane %1").arg(k + 1));
        // Both lookups use the zero-based index, while the accessible name and the visible number
        // count from 1: index 5 is lane 6.
        d->setGeometry(px(kDisplayLeft[col]), px(kDisplayTop[row]), px(kDisplayWidth), px(kDisplayHeight));
        d->setFont(displayFont);
        d->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
        d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label1[static_cast<size_t>(k)] = d;

        auto* n = new QLabel(QString::number(k + 1), this);
        n->setObjectName(QStringLiteral("lbl(%1)").arg(k));
        n->setFont(laneFont);
        n->setStyleSheet(QStringLiteral("color: #d0d0d0; background: transparent;"));
        n->setAlignment(Qt::AlignCenter);
        // The number stands beside its display: for index 5 the base point is 4860, 1860 + 1920 *
        // 2 = 5700. The pixel offsets then shift the 40 by 40 label up and to the left.
        n->setGeometry(px(col == 0 ? 1590 : 4860) - 10, px(1860 + 1920 * row) - 6, 40, 40);
        lbl[static_cast<size_t>(k)] = n;
    }
}

// The two lamps between the displays, hidden until lit.
void frmInterface::buildLamps()
{
    for (int i = 0; i < 2; ++i) {
        auto* s = new QLabel(this);
        s->setObjectName(QStringLiteral("Sh(%1)").arg(i));
        s->setGeometry(px(3210), px(i == 0 ? 1080 : 1470), px(195) + 2, px(255));
        s->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(i == 0 ? "red" : "#00ff00"));
        // A child not hidden explicitly would appear together with the window. From then on sync()
        // sets the visibility from panel_.
        s->hide();
        Sh[static_cast<size_t>(i)] = s;
    }
}

// The boxes that edit a setting, over the second display of the first row.
void frmInterface::buildValueBoxes(const QFont& displayFont)
{
    // The same rectangle as Label1[1], so the second lane's display doubles as the place where a
    // setting is shown and typed. The three boxes lie on top of one another there.
    const QRect valueRect(px(kDisplayLeft[1]), px(kDisplayTop[0]), px(kDisplayWidth), px(kDisplayHeight));
    mskTime = makeBox(this, QStringLiteral("mskTime"));
    mskVueltas = makeBox(this, QStringLiteral("mskVueltas"));
    mskMinimo = makeBox(this, QStringLiteral("mskMinimo"));
    for (QLineEdit* b : {mskTime, mskVueltas, mskMinimo}) {
        b->setGeometry(valueRect);
        b->setFont(displayFont);
        b->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: red; border: 1px solid #600000;"
                                        " selection-background-color: red; selection-color: black; }"));
    }
}

void frmInterface::connectKeys()
{
    connect(CmdGo, &QPushButton::clicked, this, &frmInterface::CmdGo_Click);
    connect(CmdPause, &QPushButton::clicked, this, &frmInterface::CmdPause_Click);
    connect(CmdMode, &QPushButton::clicked, this, &frmInterface::CmdMode_Click);
    connect(Cmd0000, &QPushButton::clicked, this, &frmInterface::Cmd0000_Click);
    connect(Cmd09, &QPushButton::clicked, this, &frmInterface::Cmd09_Click);
    connect(CmdLapsTime, &QPushButton::clicked, this, &frmInterface::CmdLapsTime_Click);
}

void frmInterface::defineTimers()
{
    timers_->define(EditTimer, kEditTimeoutMs, [this] { Timer1_Timer(); });
    timers_->define(ClockTimer, InterfaceClock::kClockMs, [this] { Timer3_Timer(); });
    // The delay is read once, while the window is being built.
    timers_->define(StartDelay, clock_.startDelayMs(), [this] { Timer6_Timer(); });
    // Each lane has its own timer number, LaneSwitch + k, and k is captured by value so that the
    // tick knows its lane. closeEvent() switches off the same eight numbers.
    for (int k = 0; k < 8; ++k) timers_->define(LaneSwitch + k, kLaneSwitchMs, [this, k] { Timer2_Timer(k); });
}

frmInterface::~frmInterface()
{
    // Cleared before the members are destroyed, so nothing can call through it during the rest of
    // the teardown.
    panel_.timerSwitch = nullptr;
}

void frmInterface::Form_Load()
{
    // Centred within the screen's available area.
    clampToRoom(this);
    // The race time goes on the second display, the one that also shows settings. It is written to
    // panel_ only, and the sync() at the end brings it to the label.
    panel_.Label1[1] = app_.run.TiempoCarrera;
    if (app_.Idioma == 1)
        IdiomaCast();
    else if (app_.Idioma == 2)
        IdiomaEng();
    editor_.load();
    sync();
}

// Both replace the whole list. Entry 0 is the question asked before closing.
void frmInterface::IdiomaCast() { Mensajes = interfaceTexts().mensajes(1, 1); }
void frmInterface::IdiomaEng() { Mensajes = interfaceTexts().mensajes(2, 1); }

// Copies one way only, from panel_ to the widgets, so a change made directly on a control covered
// here is overwritten by the next call. Code that changes panel_ from outside has to call it
// afterwards.
void frmInterface::sync()
{
    setWindowTitle(panel_.caption);
    showButton(CmdGo, panel_.CmdGo);
    showButton(CmdMode, panel_.CmdMode);
    showButton(Cmd0000, panel_.Cmd0000);
    showButton(Cmd09, panel_.Cmd09);
    showButton(CmdPause, panel_.CmdPause);
    showButton(CmdLapsTime, panel_.CmdLapsTime);
    for (size_t k = 0; k < 8; ++k) {
        Label1[k]->setText(panel_.Label1[k]);
        Label1[k]->setVisible(panel_.Label1Visible[k]);
    }
    // Only the second display changes its alignment, because it also shows settings. The other
    // seven keep the right alignment given when they were built.
    const Qt::Alignment a = panel_.valueAlign == Align::Left    ? Qt::AlignLeft
                            : panel_.valueAlign == Align::Right ? Qt::AlignRight
                                                                : Qt::AlignHCenter;
    Label1[1]->setAlignment(a | Qt::AlignVCenter);
    Sh[0]->setVisible(panel_.Sh0);
    Sh[1]->setVisible(panel_.Sh1);
    showBox(mskTime, panel_.mskTime);
    showBox(mskMinimo, panel_.mskMinimo);
    showBox(mskVueltas, panel_.mskVueltas);
}

void frmInterface::TiempoInterface(const QString& tiempo, const QString& Vuelta, const QString& Record, int Activar)
{
    displays_.TiempoInterface(tiempo, Vuelta, Record, Activar);
    sync();
}

void frmInterface::setLamp(int index, bool visible)
{
    (index == 0 ? panel_.Sh0 : panel_.Sh1) = visible;
    sync();
}

void frmInterface::phaseLamps(uint8_t fase)
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    iface::phaseLamps(panel_, fase);
    sync();
}

void frmInterface::CmdGo_Click() { clock_.CmdGo_Click(); sync(); }
void frmInterface::CmdPause_Click() { clock_.CmdPause_Click(); sync(); }
void frmInterface::CmdMode_Click() { editor_.CmdMode_Click(); sync(); }
void frmInterface::Cmd0000_Click() { editor_.Cmd0000_Click(); sync(); }
void frmInterface::Cmd09_Click() { editor_.Cmd09_Click(); sync(); }
void frmInterface::CmdLapsTime_Click() { editor_.CmdLapsTime_Click(); sync(); }
void frmInterface::Timer1_Timer() { editor_.Timer1_Timer(); sync(); }
void frmInterface::Timer2_Timer(int lane) { displays_.Timer2_Timer(lane); sync(); }
void frmInterface::Timer3_Timer() { clock_.Timer3_Timer(); sync(); }
void frmInterface::Timer6_Timer() { clock_.StartDelay_Timer(); sync(); }

// Read from the Pause key's state, so whatever enables or disables that key also decides whether
// the window may close.
bool frmInterface::clockRunning() const { return panel_.CmdPause.enabled; }

bool frmInterface::askCloseAhead()
{
    if (unloading_) return true;
    if (clockRunning()) return false;
    // The window may be destroyed while the question is open, so the member is written only if it
    // still exists. The result comes from the local copy either way.
    const QPointer<frmInterface> self(this);
    const int answer = app_.ask(Mensajes.value(0), mb::YesNo);
    if (self) closeAnswer_ = answer;
    return answer == mb::Yes;
}

void frmInterface::closeUnasked()
{
    // An answer already given stands, even a No, which then refuses the next close.
    if (!closeAnswer_) closeAnswer_ = mb::Yes;
}

void frmInterface::closeEvent(QCloseEvent* e)
{
    // Reached when a close comes in again after this one was decided, for instance from within
    // CerrarCarrera().
    if (unloading_) {
        e->accept();
        return;
    }
    // Taken out before the clock is checked, so an answer serves one close only, even one refused
    // because the clock runs.
    const std::optional<int> answer = std::exchange(closeAnswer_, std::nullopt);
    // The race clock runs (between go! and stop): no close.
    if (clockRunning()) {
        e->ignore();
        return;
    }
    // A close asked ahead belongs to a teardown: the others were asked with it.
    if (answer) {
        if (*answer != mb::Yes) {
            e->ignore();
            return;
        }
    } else {
        // The run's windows close together or not at all: the others' own
        // rules first, without a word, then this screen's question, then
        // the others' questions, while nothing closes yet.
        if (runWindows_ && !runWindows_->mayCloseRun(this)) {
            e->ignore();
            return;
        }
        // A screen the operator does not see (closed by the program) asks
        // nothing.
        const QPointer<frmInterface> self(this);
        const int asked = isVisible() ? app_.ask(Mensajes.value(0), mb::YesNo) : mb::Yes;
        // The window was deleted while its question was open, so no member may be touched any
        // more.
        if (!self) return;
        // A No here ends the matter before the other windows ask their own questions.
        if (asked != mb::Yes || (runWindows_ && !runWindows_->askBeforeClosing(this))) {
            e->ignore();
            return;
        }
    }
    // Set before CerrarCarrera(), so that a close arriving from there is accepted at once and asks
    // nothing.
    unloading_ = true;
    clock_.stopAll();
    for (int k = 0; k < 8; ++k) panel_.setTimer(LaneSwitch + k, false);
    e->accept();
    // Without a run to close, the window still closes and the error is reported.
    if (!runWindows_) {
        TrataError(app_, unwiredService(QStringLiteral("CerrarCarrera")));
        return;
    }
    runWindows_->CerrarCarrera();
}

frmInterface* InterfaceScreens::PantallasInterface(int p)
{
    if (p < 0 || p > 3) return nullptr;
    // A reference into the array, so the assignment below fills the element itself. It is null
    // both before the first use and after the window was closed and deleted.
    QPointer<frmInterface>& s = screens_[static_cast<size_t>(p)];
    if (!s) {
        s = new frmInterface(app_);
        // The wiring comes before Form_Load(). A window already loaded keeps what it was given
        // here: later calls to the setters of InterfaceScreens reach only windows created
        // afterwards.
        s->setPort(port_);
        s->setRaceScreen(race_);
        s->setSession(session_);
        s->setRunWindows(windows_);
        s->Form_Load();
    }
    return s;
}

frmInterface* InterfaceScreens::loaded(int p) const
{
    return p >= 0 && p <= 3 ? screens_[static_cast<size_t>(p)].data() : nullptr;
}

}  // namespace vk::iface
