#include "frmCarreraVPT.h"

#include "AskingWindow.h"
#include "OpenWindows.h"
#include "Arvendo.h"
#include "ComaPanelView.h"
#include "DataControl.h"
#include "GridPrint.h"
#include "LiveClassification.h"
#include "RaceScreenHost.h"
#include "RaceScreenLanguage.h"
#include "RaceScreenTexts.h"
#include "Frame.h"
#include "RaceSession.h"
#include "Table2DModel.h"
#include "TrataError.h"
#include "WindowFit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <utility>

namespace vk {

namespace {
constexpr int kDesignWidthTwips = 13050;
constexpr int kDesignHeightTwips = 9570;

// A host that is not wired: every call is reported, none is silent.
ErrorInfo unwired(const QString& what)
{
    return ErrorInfo{err::InvalidProcedure, QStringLiteral("The race screen is not connected to the workspace: ") + what};
}
}  // namespace

frmCarreraVPT::frmCarreraVPT(Arvendo& app, RaceSession& session, QWidget* parent, std::shared_ptr<HeatFlow> flow)
    : QWidget(parent), app_(app), session_(session), flow_(std::move(flow))
{
    if (!flow_) {
        flow_ = std::make_shared<HeatFlow>(app_, session_);
        ownsFlow_ = true;
    }
    setObjectName(QStringLiteral("frmCarreraVPT"));
    registerWindow(app_.windows(), this);
    setWindowTitle(QStringLiteral("Carrera"));
    setAttribute(Qt::WA_DeleteOnClose);
    entreModel_ = new Table2DModel(&session_.ArrayEntre, this);
    ui_ = buildRaceScreenWidgets(*this, entreModel_);
    mnuAbort = ui_.mnuAbort;
    mnuReset = ui_.mnuReset;
    mnuSalir = ui_.mnuSalir;
    bindFlow();
    bindControls();

    Timer1 = new ClockTimer(app_.clock(), this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &ClockTimer::timeout, this, &frmCarreraVPT::Timer1_Timer);

    load();

    Timer4 = new ClockTimer(app_.clock(), this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(1500);
    connect(Timer4, &ClockTimer::timeout, this, &frmCarreraVPT::Timer4_Timer);
    Timer4->start();
    refresh();
}

// The tools, the hidden heat buttons and the options menu run the screen's
// commands.
void frmCarreraVPT::bindControls()
{
    // A click on a tool runs the command of its name; a disabled tool
    // cannot be clicked.
    for (auto t = ui_.tools.cbegin(); t != ui_.tools.cend(); ++t)
        connect(t.value(), &QAction::triggered, this, [this, id = t.key()] { ActiveBar1_ToolClick(id); });
    connect(ui_.buttons.value(QStringLiteral("Command7")), &QPushButton::clicked, this, &frmCarreraVPT::Command7_Click);
    connect(ui_.buttons.value(QStringLiteral("Command10")), &QPushButton::clicked, this, &frmCarreraVPT::Command10_Click);
    connect(ui_.buttons.value(QStringLiteral("Command16")), &QPushButton::clicked, this, &frmCarreraVPT::Command16_Click);
    for (const HeatCommandControls& c : kHeatCommands) {
        const HeatCommand command = c.command;
        connect(ui_.buttons.value(QString::fromLatin1(c.button)), &QPushButton::clicked, this,
                [this, command] { runHeatCommand(command); });
    }
    connect(mnuAbort, &QAction::triggered, this, &frmCarreraVPT::mnuAbort_Click);
    connect(mnuReset, &QAction::triggered, this, &frmCarreraVPT::mnuReset_Click);
    connect(mnuSalir, &QAction::triggered, this, &frmCarreraVPT::mnuSalir_Click);
}

// Load: the language, the clock, the place, the run flags, ArrayComa.
void frmCarreraVPT::load()
{
    choosePrinter = gridprint::printDialog(app_.dialogs(), QString());
    if (app_.Idioma == Arvendo::Castellano)
        IdiomaCast();
    else if (app_.Idioma == Arvendo::English)
        IdiomaEng();
    status_.lblTemps = QStringLiteral("00");
    connect(&model(), &RaceScreenModel::changed, this, &frmCarreraVPT::refresh);
    // The design size, widened for every tool of the band's two rows, within
    // the screen, centred.
    fitToolBand(*this, ui_);
    fitWindow(this, kDesignWidthTwips, kDesignHeightTwips);
    if (const ActiveRun* run = session_.activeRun()) quickRace_ = run->quick();
    session_.ArrayComa.clear();
    // A screen shown alone starts its own heat: its first segment, the abort
    // gate open. The run's heat started with its run.
    if (ownsFlow_) flow_->heatStarted();
    showHeatPhase();
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

frmCarreraVPT::~frmCarreraVPT()
{
    qApp->removeEventFilter(this);
    // The coma grid's bindings go before the flow they call.
    delete comaPanel_;
    // The flow may outlive the screen: its boxes are no longer this screen's.
    flow_->boxOwner = nullptr;
    disconnect(flow_.get(), nullptr, this, nullptr);
    disconnect(&flow_->model(), nullptr, this, nullptr);
    if (ownsFlow_) flow_->retire();
}

void frmCarreraVPT::missingService(const char* name)
{
    if (hostMissingShown_) return;
    hostMissingShown_ = true;
    app_.GravedadError = TrataError(app_, unwired(QString::fromLatin1(name)));
}

void frmCarreraVPT::setClassification(LiveClassification* classification)
{
    if (classification_) disconnect(classification_, nullptr, this, nullptr);
    classification_ = classification;
    if (classification_)
        connect(classification_, &LiveClassification::heatPositionsChanged, this, &frmCarreraVPT::showHeatPositions);
    // A screen shown alone runs its own flow, which reclassifies through it.
    if (ownsFlow_) {
        HeatFlowServices forFlow = flow_->services();
        forFlow.classification = [this](int segment) {
            if (classification_) classification_->CarregaGen(segment);
        };
        flow_->setServices(forFlow);
    }
}

void frmCarreraVPT::Timer4_Timer()
{
    if (classification_) {
        classification_->Timer4_Timer();
        return;
    }
    // Laps are waiting for a classification that is not there: said once.
    const ActiveRun* run = session_.activeRun();
    if (!app_.run.ClasificacionCambiada || (run && run->definition().practice()) || classificationMissingShown_) return;
    classificationMissingShown_ = true;
    TrataError(app_, Status::fail(91, QStringLiteral("The race screen has no live classification.")));
}

void frmCarreraVPT::showHeatPositions()
{
    markHeatPositions(model().tables);
    refresh();
}

void frmCarreraVPT::applyLanguage(uint8_t idioma)
{
    raceScreenTexts().apply(this, idioma);
    nameStandingsTool(ui_);
    model().setLanguage(idioma);
    status_.lblPan = raceScreenTexts().text(QStringLiteral("lblPan"), idioma);
}

void frmCarreraVPT::followLanguage(uint8_t idioma)
{
    const ShownTexts shown = shownTexts(model(), status_);
    applyLanguage(idioma);
    // The status the lap counter's last phase set is that phase's text in
    // the new language; the waiting text too.
    vk::followLanguage(model(), status_, shown, idioma, statusPhase_, session_.activeRun(), workspaceMessages());
    refresh();
    // Longer captions widen the band: the window follows, within the
    // screen, so that no tool goes out of sight.
    const int before = width();
    fitToolBand(*this, ui_);
    if (width() != before) clampToRoom(this);
}

void frmCarreraVPT::IdiomaCast() { applyLanguage(Arvendo::Castellano); }
void frmCarreraVPT::IdiomaEng() { applyLanguage(Arvendo::English); }

void frmCarreraVPT::refresh()
{
    const RaceScreenModel& shown = flow_->model();
    drawLaneGrid(*ui_.GEntre, shown.tables.GEntre, shown.mensaje(16));
    ui_.lblManga->setText(shown.lblManga);
    ui_.lblPan->setText(status_.lblPan);
    ui_.lblTemps->setText(status_.lblTemps);
    showLights(ui_, status_.Sem);
    ui_.txtCambioCarril->setText(shown.txtCambioCarril);
    ui_.txtCambioCarrilOculto->setText(shown.txtCambioCarrilOculto);
    ui_.txtcambio->setText(shown.txtCambioCarrilOculto);
    entreModel_->setHeaders(shown.TDBEntreColumns);
    entreModel_->Rebind();
}

void frmCarreraVPT::setHeldLaps(size_t held)
{
    heldLaps_ = held;
    ui_.lblPendientes->setText(heldLapsCaption(model().mensaje(20), held));
    ui_.lblPendientes->setVisible(held > 0);
}

bool frmCarreraVPT::mayLeaveHeat(int erasedHeat) { return flow_->mayLeaveHeat(erasedHeat); }

void frmCarreraVPT::showSeat(int seat)
{
    if (!drawSeatRows(*ui_.GEntre, model().tables.GEntre, seat)) refresh();
}

// ---------------------------------------------------------------------------
// Modes and toolbar

QVector<QRect> frmCarreraVPT::sightsOnScreen() const
{
    return vk::sightsOnScreen(*this, ui_, comaVisible() ? PanComa() : nullptr);
}

void frmCarreraVPT::showHeatPhase() { vk::showHeatPhase(ui_, stage()); }

void frmCarreraVPT::ActiveBar1_ToolClick(const QString& name)
{
    // A tool the phase has off runs nothing, however it is reached.
    if (!toolEnabled(name, stage().phase())) return;
    // A click on a tool makes this the window the operator works in, even
    // when another window of the program (the 40-panel screen) still had
    // the focus as the click came: this window comes in front, active, and
    // every box the tool opens is this window's, over it. Taken from the
    // active window instead, the box would open behind this window, for
    // the one that had the focus, and block every click until found.
    if (isVisible() && !isActiveWindow()) {
        raise();
        activateWindow();
    }
    const AskingFor asking(this);
    if (const std::optional<HeatCommand> command = heatCommandOfTool(name)) {
        runHeatCommand(*command);
    } else if (name == QLatin1String("print")) {
        Command7_Click();
    } else if (name == QLatin1String("exit")) {
        ui_.mnuOpciones->popup(QCursor::pos());
    } else if (name == QLatin1String("general")) {
        Command10_Click();
    } else if (name == QLatin1String("carreragen")) {
        if (RaceScreenWindows* windows = screenWindows()) windows->toggleStandings();
    } else if (name == QLatin1String("mas") || name == QLatin1String("menos")) {
        const bool add = name == QLatin1String("mas");
        if (RaceScreenCorrections* corrections = screenCorrections())
            corrections->showLapCorrection(model().mensaje(add ? 18 : 19), add ? QStringLiteral("++++++++++") : QStringLiteral("----------"),
                                 QStringLiteral("  "));
    } else if (name == QLatin1String("Inter")) {
        if (RaceScreenWindows* windows = screenWindows()) windows->showInter32();
    } else if (name == QLatin1String("ModMan")) {
        Command16_Click();
    }
}

void frmCarreraVPT::keyTyped(const QString& text)
{
    // "+" and "-" act as the tools "mas" and "menos", and only while those
    // tools are enabled: no correction between heats or over the coma panel.
    const QString name = text == QLatin1String("+") ? QStringLiteral("mas")
                         : text == QLatin1String("-") ? QStringLiteral("menos")
                                                      : QString();
    if (name.isEmpty()) return;
    ActiveBar1_ToolClick(name);
}

bool frmCarreraVPT::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && !unloading_) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_D && k->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
                if (RaceScreenWindows* windows = screenWindows()) windows->showDiagnostics();
                return true;
            }
            keyTyped(k->text());
            // The key goes on to the control that has the focus.
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Commands

void frmCarreraVPT::Command7_Click()
{
    entreModel_->Rebind();
    QPrinter printer(QPrinter::HighResolution);
    (void)gridprint::setUp(printer, gridprint::landscape(600));
    if (!choosePrinter || !choosePrinter(printer)) return;
    const RaceScreenModel& shown = model();
    QStringList captions = shown.TDBEntreColumns;
    (void)gridprint::printHtml(printer, shown.lblManga,
                               raceTableHtml(shown.lblManga, captions, session_.ArrayEntre, session_.ArrayClas),
                               gridprint::landscape(600));
}

void frmCarreraVPT::Command10_Click()
{
    RaceScreenWindows* windows = screenWindows();
    const ActiveRun* run = session_.activeRun();
    if (!windows || !run) return;
    const QString base = session_.General ? session_.General->DatabaseName() : QString();
    if (const std::optional<GeneralPrintArgs> args = generalPrintOfRun(*run, base)) windows->showGeneral(*args);
}

void frmCarreraVPT::Command16_Click()
{
    if (RaceScreenCorrections* corrections = screenCorrections()) corrections->showManualEntry();
}

void frmCarreraVPT::mnuAbort_Click()
{
    abortLights(status_.Sem);
    status_.lblPan = QStringLiteral("Carrera abortada");
    statusPhase_ = 0;
    Timer1->stop();
    // The run's abort: the gate, the question.
    flow_->menuAbort();
    refresh();
}

void frmCarreraVPT::mnuReset_Click()
{
    RaceScreenHost* h = host();
    if (!h) return;
    // A port that does not open is told by the host; the reader stays off
    // while the coma panel has switched it off.
    (void)h->resetPort(!comaVisible());
}

void frmCarreraVPT::mnuSalir_Click()
{
    if (app_.ask(QStringLiteral("Seguro que quiere cerrar la carrera?"), mb::YesNo | mb::Critical,
                 QStringLiteral("Atención")) != mb::Yes)
        return;
    closeForGood();
}

bool frmCarreraVPT::closeForGood()
{
    closing_->closeForGood();
    if (close()) return true;
    // Kept (a question answered No): the close box keeps its rule.
    if (!unloading_) closing_->reopen();
    return false;
}

bool frmCarreraVPT::giveWay()
{
    runGoesOn_ = true;
    if (closeForGood()) return true;
    runGoesOn_ = false;
    return false;
}

// ---------------------------------------------------------------------------
// Phases and clock

void frmCarreraVPT::phase(uint8_t fase)
{
    const RacePhaseEffect e = racePhase(fase, status_.Sem, workspaceMessages());
    if (!e.known) return;
    if (e.setStatus) {
        status_.lblPan = e.status;
        statusPhase_ = fase;
    }
    if (e.clockOff) Timer1->stop();
    if (e.clockOn) {
        Timer1->start();
        Timer1_Timer();
    }
    showHeatPhase();
    refresh();
}

void frmCarreraVPT::setClockText(const QString& text)
{
    status_.lblTemps = text;
    ui_.lblTemps->setText(text);
}

void frmCarreraVPT::Timer1_Timer()
{
    if (interfaceModel_) return;
    const ActiveRun* run = session_.activeRun();
    if (!run) return;
    const int64_t seconds =
        int64_t(uint32_t(app_.clock().tickCount() - run->HoraInicio())) / 1000 + int64_t(run->SegundosAcumulados());
    setClockText(raceClockText(seconds));
    // The 40-panel screen shows the same time in its caption. A screen
    // without a workspace keeps its clock to itself.
    if (services_.windows) services_.windows->setInter32Caption(status_.lblTemps);
}

// ---------------------------------------------------------------------------
// Lifecycle

void frmCarreraVPT::Form_Activate()
{
    // The lane-change time the workspace holds now: changed on the general
    // parameters during the race, it takes effect from here, in the run.
    const ActiveRun* run = session_.activeRun();
    if (run && run->definition().raceHeat()) flow_->takeLaneChangeTime(session_.definition.laneChangeSeconds);
}

void frmCarreraVPT::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!widenedForLaneGrid_) {
        widenedForLaneGrid_ = true;
        widenForLaneGrid(*this, ui_);
    }
    Form_Activate();
}

void frmCarreraVPT::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
    QWidget::changeEvent(e);
}

bool frmCarreraVPT::Form_QueryUnload() const
{
    return stage().mayClose(closing_->forGood());
}

bool frmCarreraVPT::askOwnQuestions()
{
    // The comas typed over the coma panel are kept or dropped as the
    // operator says, or the screen stays.
    if (!mayCloseComa()) return false;
    // Laps the race file has not taken yet: the operator may stay.
    return heldLapsLeft_ || mayLeaveHeat(0);
}

bool frmCarreraVPT::askCloseAhead()
{
    if (unloading_) return true;
    if (!Form_QueryUnload() || !askOwnQuestions()) return false;
    closeAnsweredAhead_ = true;
    return true;
}

void frmCarreraVPT::closeEvent(QCloseEvent* e)
{
    if (unloading_) {
        // A teardown that reaches the window being unloaded leaves it alone.
        e->accept();
        return;
    }
    // A teardown started by another run window: this screen's rule and
    // questions were put with the others', before anything closed.
    if (std::exchange(closeAnsweredAhead_, false)) {
        e->accept();
        Form_Unload();
        return;
    }
    if (!Form_QueryUnload()) {
        e->ignore();
        return;
    }
    // The run's windows close together or not at all: the others' rules
    // first, without a word; then this screen's questions and theirs, while
    // nothing closes yet. A screen that gives way to a new one of the same
    // run (a repeated heat, a new launch) asks nothing of the windows the
    // run keeps.
    RaceScreenWindows* windows = services_.windows;
    if (!runGoesOn_ && windows && !windows->mayCloseRun(this)) {
        e->ignore();
        return;
    }
    if (!askOwnQuestions()) {
        e->ignore();
        return;
    }
    if (!runGoesOn_ && windows && !windows->askBeforeClosing(this)) {
        e->ignore();
        return;
    }
    e->accept();
    Form_Unload();
}

void frmCarreraVPT::Form_Unload()
{
    unloading_ = true;
    // The flow of a screen shown alone stops with it; the run's flow is
    // retired by the run's life at the hand-back below.
    if (ownsFlow_) flow_->retire();
    Timer1->stop();
    Timer4->stop();
    if (RaceScreenHost* h = host()) h->raceScreenUnloaded(quickRace_);
    session_.ArrayComa.clear();
    closing_->closeForGood();
    Q_EMIT unloaded();
    if (RaceScreenWindows* windows = screenWindows()) windows->CerrarCarrera();
}

}  // namespace vk
