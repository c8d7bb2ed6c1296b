#include "RaceRunWindows.h"

#include "Arvendo.h"
#include "HeatLoading.h"
#include "RaceHeatLink.h"
#include "HistorialWriter.h"
#include "RaceLapSteps.h"
#include "RaceScreenRules.h"
#include "RaceScreenTexts.h"
#include "DataControl.h"
#include "Inter32LanePanels.h"
#include "Inter32SeatPanels.h"
#include "LapCounterLink.h"
#include "LiveClassification.h"
#include "RacePanel.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "TeamSummary.h"
#include "TrataError.h"
#include "WindowFit.h"
#include "WindowRegistry.h"
#include "frmCarreraGen.h"
#include "frmCarreraVPT.h"
#include "frmCrono.h"
#include "frmDebug.h"
#include "frmGeneral.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "LaneDisplays.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>

namespace vk {

using iface::frmInterface;

namespace {
const QString kRaceScreen = QStringLiteral("frmCarreraVPT");
// A run window's property: its owner deletes it once it has closed.
const char* const kDeletedOnClose = "vkDeletedOnClose";

}  // namespace

RaceRunWindows::RaceRunWindows(frmConfig& workspace, iface::InterfacePanelSource& panels)
    : QObject(nullptr),
      w_(workspace),
      app_(workspace.app()),
      session_(workspace.session()),
      panelSource_(panels),
      summary_(std::make_unique<TeamSummary>(workspace.session())),
      classification_(std::make_unique<LiveClassification>(workspace.app(), workspace.session(), *summary_)),
      interfaces_(std::make_unique<iface::InterfaceScreens>(workspace.app())),
      writer_(std::make_unique<HistorialWriter>(workspace.session().Carrera))
{
    launch_ = std::make_unique<RaceLaunch>(app_, session_, *summary_, *this);
    wireQuickRace();
    interfaces_->setRaceScreen(this);
    interfaces_->setSession(&session_);
    interfaces_->setRunWindows(this);
    RaceServices& services = app_.services();
    services.setLauncher(this);
    services.setHeatLoad(this);
    services.setRunWindows(this);
    connect(w_.tabCurses->btnGO, &QPushButton::clicked, this, &RaceRunWindows::btnGO_Click);
    heatLink_ = std::make_unique<RaceHeatLink>(w_, *this);
    heatOperation = [](frmCarreraVPT& screen, HeatCommand command) { screen.heatCommand(command); };
    heldLapsTimer_ = new QTimer(this);
    heldLapsTimer_->setObjectName(QStringLiteral("heldLapsTimer"));
    heldLapsTimer_->setInterval(kHeldLapsRetryMs);
    connect(heldLapsTimer_, &QTimer::timeout, this, &RaceRunWindows::retryHeldLaps);
    // The language switched on the workspace during a run reaches the race screen.
    connect(&w_, &frmConfig::languageApplied, this, [this] {
        if (raceScreen_) raceScreen_->followLanguage(app_.Idioma);
        // The words the run writes from now on: the seats' total-laps line
        // and the next heat's caption.
        if (heatRun_) heatRun_->totalVueltas = w_.mensaje(93);
        if (loader_) loader_->setWords(HeatLoader::Words{w_.mensaje(1), w_.mensaje(93)});
    });
}

RaceRunWindows::~RaceRunWindows()
{
    // The services go with the workspace, unless someone else holds them now.
    RaceServices& services = app_.services();
    if (&services.launcher() == static_cast<RunLauncher*>(this)) services.setLauncher(nullptr);
    if (&services.heatLoad() == static_cast<HeatLoad*>(this)) services.setHeatLoad(nullptr);
    if (&services.runWindows() == static_cast<vk::RunWindows*>(this)) services.setRunWindows(nullptr);
    // The windows go before the tables and the classification they show.
    dropHeatRun();
    // The run windows still standing go with their owner.
    const QList<QPointer<QWidget>> owned = owned_;
    owned_.clear();
    for (const QPointer<QWidget>& p : owned)
        delete p.data();
    loader_.reset();
}

void RaceRunWindows::dropHeatRun()
{
    if (!heatRun_) return;
    w_.Link().unregisterRun(kRaceScreen, heatRun_.get());
    heatRun_.reset();
    lapSummary_.reset();
    trace_.reset();
}

frmCarreraVPT* RaceRunWindows::raceScreen() const { return raceScreen_; }
iface::frmInter32* RaceRunWindows::inter32() const { return inter32_; }
frmCarreraGen* RaceRunWindows::standings() const { return standings_; }

void RaceRunWindows::report(const Status& s)
{
    if (!s.ok()) app_.GravedadError = TrataError(app_, s);
}

void RaceRunWindows::missing(const QString& what)
{
    report(Status::fail(err::InvalidProcedure, what + QStringLiteral(" is not available in this version")));
}

QWidget* RaceRunWindows::parentForWindow() const { return windowParent_ ? windowParent_() : nullptr; }

void RaceRunWindows::own(QWidget* w)
{
    if (!w || owned_.contains(w)) return;
    owned_.removeAll(nullptr);
    owned_ << w;
    // Deleted here only: once it has accepted a close (later, by the event
    // loop) when it was made to go at its close, or at the teardown or the
    // end of the workspace (a box kept to be shown again).
    w->setProperty(kDeletedOnClose, w->testAttribute(Qt::WA_DeleteOnClose));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->installEventFilter(this);
}

bool RaceRunWindows::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::Close) return QObject::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !owned_.contains(w)) return false;
    // The window's own close rule decides; a close it accepts hands it back to
    // its owner, which has it deleted once the handler that closed it (the
    // window's own, perhaps) has returned.
    const QPointer<QWidget> p(w);
    static_cast<QObject*>(w)->event(e);
    if (p && e->isAccepted() && w->property(kDeletedOnClose).toBool()) w->deleteLater();
    return true;
}

frmInterface* RaceRunWindows::interfaceScreen(int port)
{
    frmInterface* s = interfaces_->PantallasInterface(port);
    own(s);
    return s;
}

// ---------------------------------------------------------------------------
// The workspace's procedures

void RaceRunWindows::btnGOC_Click() { launch_->btnGOC_Click(); }

void RaceRunWindows::startQuickRace()
{
    // A run already on keeps its files: it is closed first.
    if (w_.refuseWhileRunning(w_.tabRapida->raceName())) return;
    quickLaunch_->Command17_Click();
}

Status RaceRunWindows::loadHeat(const QString& formulario, int manga)
{
    if (formulario == kRaceScreen) return cargaManga(manga);
    ActiveRun* run = session_.activeRun();
    if (!run) return Status::fail(err::InvalidProcedure, QStringLiteral("no run to load heat %1 into").arg(manga));
    run->MangaEnCurso = manga;
    return {};
}

void RaceRunWindows::CerrarCarrera()
{
    // No event runs in here: this is called from inside a window's close
    // (the race screen's, an 8-lane screen's), and whatever closes is deleted
    // by the event loop once that close has returned. The link's reader and
    // decoder are off already (raceScreenUnloaded).
    // Every window open now is visited once, whatever closing them does to
    // the list; a window already closing (the caller, or one whose close
    // started this teardown) is left to finish. A window that accepts its
    // close is unloaded, also one that would only hide.
    WindowRegistry& registry = app_.windows();
    QList<QPointer<QObject>> windows;
    for (QObject* o : registry.windows())
        windows << o;
    for (const QPointer<QObject>& p : windows) {
        QObject* o = p.data();
        if (!o || !registry.contains(o) || closing_.contains(o)) continue;
        const QString name = o->objectName();
        if (name == QLatin1String("frmConfig") || name == QLatin1String("frmPrincipal") || o == &w_) continue;
        if (auto* race = qobject_cast<frmCarreraVPT*>(o); race && race->unloading()) continue;
        // Known before the close: Qt clears WA_DeleteOnClose as it closes.
        auto* w = qobject_cast<QWidget*>(o);
        const bool deletedOnClose =
            w && (w->testAttribute(Qt::WA_DeleteOnClose) || (owned_.contains(w) && w->property(kDeletedOnClose).toBool()));
        closing_.insert(o);
        const bool closed = registry.close(o);
        closing_.remove(o);
        if (closed && p && w && !deletedOnClose) w->deleteLater();
    }
    endRun();
}

void RaceRunWindows::endRun()
{
    // The run is over: what it fixed is kept for a repeat of its heat,
    // which starts it again from there.
    if (const ActiveRun* run = session_.activeRun()) endedRun_ = run->definition;
    session_.endRun();
    w_.Link().releaseRun();
}

bool RaceRunWindows::mayCloseWorkspace()
{
    if (writer_->held() > 0) (void)writer_->flush();
    showHeldLaps();
    const QString question = raceScreenTexts().mensajes(app_.Idioma, kRaceScreenMessages).value(22);
    return goOnWithHeldLaps(app_, writer_->held(), question);
}

// ---------------------------------------------------------------------------
// Laps the race file has not taken yet

void RaceRunWindows::retryHeldLaps()
{
    // The lap whose write failed first has said why; the tries go on without
    // a word, and the race screen shows how many laps wait.
    if (writer_->held() > 0) (void)writer_->flush();
    showHeldLaps();
}

void RaceRunWindows::showHeldLaps()
{
    if (writer_->lost() > lostTold_ && !tellingLost_) {
        // Laps given up (their race file cannot be opened any more, or more
        // wait than are kept) are told however the screens stand: once while
        // laps keep waiting, again only after the waiting laps were written.
        tellingLost_ = true;
        const uint64_t lost = writer_->lost() - lostTold_;
        const QString text = raceScreenTexts().mensajes(app_.Idioma, kRaceScreenMessages).value(23);
        app_.dialogs().msgBox(QString(text).replace(QStringLiteral("%1"), QString::number(lost)), mb::Critical);
    }
    if (tellingLost_ && writer_->held() == 0) {
        tellingLost_ = false;
        lostTold_ = writer_->lost();
    }
    const size_t held = writer_->held();
    if (raceScreen_ && !raceScreen_->unloading()) raceScreen_->setHeldLaps(held);
    if (held == 0)
        heldLapsTimer_->stop();
    else if (!heldLapsTimer_->isActive())
        heldLapsTimer_->start();
}

size_t RaceRunWindows::writeHeldLaps(int erasedHeat)
{
    // The workspace's close has tried them and asked about them already.
    if (closingWithWorkspace_) return 0;
    if (writer_->held() > 0) (void)writer_->flush();
    showHeldLaps();
    const QString file = session_.Carrera ? session_.Carrera->DatabaseName() : QString();
    const size_t erased = erasedHeat > 0 ? writer_->heldOf(file, erasedHeat) : 0;
    return writer_->held() - erased;
}

void RaceRunWindows::heatErased(int manga)
{
    const QString file = session_.Carrera ? session_.Carrera->DatabaseName() : QString();
    writer_->forget(file, manga);
    showHeldLaps();
}

// ---------------------------------------------------------------------------
// LaunchWindows

LaunchPanel RaceRunWindows::panel() const { return w_.tabCurses->launchPanel(w_.modelIndex()); }

QString RaceRunWindows::mensaje(int n) const { return w_.mensaje(n); }

void RaceRunWindows::setBusy(bool busy)
{
    static bool shown = false;
    if (busy && !shown) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && shown) QApplication::restoreOverrideCursor();
    shown = busy;
}

bool RaceRunWindows::validaCambioCarril() { return w_.tabCurses->racePanel->ValidaCambioCarril(); }

void RaceRunWindows::setGroupingsText(const QString& text) { w_.tabCurses->setGroupingsText(text); }

void RaceRunWindows::generateGroupings() { w_.tabCurses->racePanel->generateGroupings(); }

void RaceRunWindows::startLink()
{
    // The link counts the lanes and captures for the race the run fixed.
    if (const ActiveRun* run = session_.activeRun())
        w_.Link().fixRun(run->definition.lanes, run->definition.raceName, run->definition.modelIndex);
    w_.Link().startRun();
}

Status RaceRunWindows::loadRaceScreen()
{
    if (raceScreen_ && !raceScreen_->unloading()) {
        // A screen left from an earlier run goes first. Its unload ends the
        // run it showed; the run now starting was fixed before and stays.
        const ActiveRun* run = session_.activeRun();
        const RunDefinition starting = run ? run->definition : RunDefinition{};
        app_.run.CerrandoCarrera = true;
        raceScreen_->close();
        if (starting.active() && !session_.runActive()) session_.beginRun(starting);
    }
    // A screen that closed and waits for its deletion keeps nothing of the
    // new heat's: its model lets the 40-panel seats go before they are replaced.
    if (raceScreen_) raceScreen_->model().setLanePanels(nullptr);
    auto* screen = new frmCarreraVPT(app_, session_, parentForWindow());
    raceScreen_ = screen;
    liveScreen_ = screen;
    own(screen);
    screen->setHost(this);
    screen->setHeatServices(heatLink_.get());
    screen->setClassification(classification_.get());
    const ActiveRun* run = session_.activeRun();
    screen->setInterfaceModel(run && run->definition.modelIndex == 2);
    // The heat's seats go to the 40-panel screen's panels, which is loaded
    // hidden for them.
    iface::frmInter32* inter = loadInter32();
    seatPanels_ = std::make_unique<Inter32SeatPanels>(inter);
    seatPanels_->driverOf = [this](int64_t team) { return teamDriver(team); };
    screen->model().setLanePanels(seatPanels_.get());
    loader_ = std::make_unique<HeatLoader>(app_, session_, screen->model(),
                                           HeatLoader::Words{w_.mensaje(1), w_.mensaje(93)});
    loader_->setClassification([this](int segment) { classification_->CarregaGen(segment); });
    // The laps of the heat: the run object applies them to the screen's
    // tables and writes Historial; the steps after it, then the windows.
    dropHeatRun();
    RaceTables& tables = screen->model().tables;
    heatRun_ = std::make_unique<RaceHeatRun>(app_, session_, tables, *writer_);
    heatRun_->driverOfTeam = [this](int64_t team) -> int64_t {
        // The team's driver as the run holds it: the open stint's pilot
        // when the run started, then each driver change's; 0 until one is
        // known.
        const ActiveRun* run = session_.activeRun();
        return run ? run->teamDrivers.driverOf(team) : 0;
    };
    heatRun_->totalVueltas = w_.mensaje(93);
    lapSummary_ = std::make_unique<RaceLapSummary>(app_, session_, tables, *summary_, [this](const ErrorInfo& e) {
        w_.Link().fault(QStringLiteral("team summary"), e);
    });
    heatRun_->addObserver(lapSummary_.get());
    heatRun_->addObserver(this);
    // The diagnostics window's trace of the laps, while it is open.
    trace_ = std::make_unique<RaceTrace>(app_, [this](const QString& line) {
        if (debug_) debug_->appendTrace(line);
    });
    heatRun_->addObserver(trace_.get());
    w_.Link().registerRun(kRaceScreen, heatRun_.get());
    // Laps of an earlier heat that the race file has not taken yet.
    showHeldLaps();
    // The coma panel keeps in sight: the standings give way to it.
    connect(screen, &frmCarreraVPT::comaPanelShown, this, [this] {
        if (standings_ && standings_->isVisible()) placeStandings();
    });
    connect(screen, &QObject::destroyed, this, [this, screen] {
        // A screen replaced by a new one goes later than the new one came:
        // the run object and the loader are the new screen's by then.
        // (Compared as plain objects: the screen is no longer one by now.)
        if (liveScreen_ != screen) return;
        liveScreen_ = nullptr;
        dropHeatRun();
        loader_.reset();
    });
    return {};
}

Status RaceRunWindows::cargaManga(int manga)
{
    if (!loader_) return Status::fail(err::InvalidProcedure, QStringLiteral("CargaManga: the race screen is not loaded"));
    return loader_->CargaManga(kRaceScreen, manga);
}

void RaceRunWindows::showRaceScreen()
{
    if (!raceScreen_) return;
    raceScreen_->show();
    raceScreen_->raise();
    raceScreen_->activateWindow();
}

void RaceRunWindows::setHeatGridRowStyle() { w_.tabCurses->styleHeatRows(); }

void RaceRunWindows::lockRacePanel() { w_.tabCurses->enableRaceControls(false); }

void RaceRunWindows::commonEnd()
{
    w_.tabCurses->clearChosenHeat();
    w_.setTabEnabled(frmConfig::TRapida, false);
}

// ---------------------------------------------------------------------------
// RaceScreenHost

QStringList RaceRunWindows::workspaceMensajes() const { return w_.Mensajes; }

void RaceRunWindows::raceScreenUnloaded(bool quickRace)
{
    dropHeatRun();
    w_.tabCurses->enableRaceControls(true);
    w_.Link().stopTimers();
    w_.setTabEnabled(frmConfig::TCurses, true);
    if (quickRace) {
        w_.applyEstado(frmConfig::TRapida, QStringLiteral("332323"));
    }
}

Status RaceRunWindows::resetPort(bool readerOn)
{
    const Status s = w_.Link().reopenPort();
    if (!readerOn) w_.Link().setTimerEnabled(link::LinkTimer::Timer1, false);
    return w_.explainPortFailure(s);
}

void RaceRunWindows::showDiagnostics()
{
    if (!debug_) {
        debug_ = new link::frmDebug(app_, w_.Link(), session_, parentForWindow());
        debug_->setAttribute(Qt::WA_DeleteOnClose);
        own(debug_);
    }
    debug_->show();
    debug_->raise();
}

frmCarreraGen* RaceRunWindows::loadStandings()
{
    if (!standings_ || !app_.windows().contains(standings_.data())) {
        standings_ = new frmCarreraGen(app_, *classification_, parentForWindow());
        own(standings_);
        // Its "+" and "-" open the lap correction box.
        standings_->openLapCorrection = [this](const QString& prompt, const QString& caption) {
            showLapCorrection(prompt, caption, QStringLiteral("  "));
        };
    }
    return standings_;
}

void RaceRunWindows::toggleStandings()
{
    if (standings_ && app_.windows().contains(standings_.data()) && standings_->isVisible()) {
        // Closed as by the operator: the next use loads a fresh window.
        standings_->close();
        return;
    }
    frmCarreraGen* s = loadStandings();
    placeStandings();
    s->show();
    s->raise();
}

void RaceRunWindows::placeStandings()
{
    if (!standings_ || !raceScreen_ || !raceScreen_->isVisible()) return;
    // A few rows of both grids at the least.
    placeBeside(standings_, raceScreen_->sightsOnScreen(), QSize(480, 160));
}

void RaceRunWindows::showGeneral(const GeneralPrintArgs& a)
{
    if (!general_) {
        general_ = new frmGeneral(app_, session_, parentForWindow());
        general_->setAttribute(Qt::WA_DeleteOnClose);
        own(general_);
    }
    general_->quickRaceName = a.quickRaceName;
    general_->PreparaTrue(a.Mirec, a.Miorder, a.Mibase, a.Numcarrils, a.Pasada);
    general_->show();
    general_->raise();
}

void RaceRunWindows::restartHeat(bool quickRace, int manga)
{
    // Asked from inside the race screen's own click ("Repetir manga"): the
    // start runs once that click has returned, and the event loop deletes
    // the screen that asked.
    QTimer::singleShot(0, this, [this, quickRace, manga] { startHeatAgain(quickRace, manga); });
}

void RaceRunWindows::startHeatAgain(bool quickRace, int manga)
{
    // The run starts again from what it fixed at its start, whatever the
    // workspace shows now.
    endRun();
    const RunDefinition fixed = endedRun_;
    if (quickRace) {
        // The quick race's tab shows the heat that runs again.
        w_.tabRapida->showStartHeat(manga);
        quickLaunch_->relaunch(fixed, manga);
    } else {
        // The heat just cleared runs again, also one chosen by hand that the
        // file's current heat does not name.
        launch_->relaunch(fixed, manga);
    }
}

void RaceRunWindows::heatCommand(HeatCommand command)
{
    if (heatOperation && raceScreen_)
        heatOperation(*raceScreen_, command);
    else
        missing(heatCommandButton(command) + QStringLiteral("_Click"));
}

void RaceRunWindows::raceLap(const RaceLap& lap)
{
    // A lap on a seat without an entrant shows on no screen.
    if (lap.pilotCode.isEmpty()) return;
    const Table2D& entre = session_.ArrayEntre;
    const int r0 = RaceTables::seatRow(lap.seat);
    const int c = lap.laneColumn;
    // 13. The 8-lane screen of the frame's port, for the four-port models.
    const uint8_t model = lap.event.model;
    const ActiveRun* run = session_.activeRun();
    const int lanes = run ? run->NumCarriles : 0;
    if ((model == 4 || model == 64) && lanes <= 8) {
        if (iface::frmInterface* s = interfaceScreen(lap.event.port)) {
            // A pilot's first pass on the lane has no time yet.
            const int lastRow = r0 + entre::race::LastRow;
            const QString tiempo = entre.isEmptyCell(lastRow, c) ? iface::kNoPassTime : entre.text(lastRow, c);
            s->TiempoInterface(tiempo, entre.text(r0 + entre::race::LapsRow, c), entre.text(r0 + entre::race::BestRow, c),
                               lap.event.lane);
        }
    }
    // 15. The 40-panel screen, whenever it is loaded.
    if (app_.run.Inter32Abierto && inter32Loaded()) {
        const Inter32Pass p = inter32Pass(lap, entre, session_.ArrayGeneral, lanes);
        inter32_->showPass({p.tiempo, p.vuelta, p.record, p.vueltasActual}, lap.seat);
    }
    if (raceScreen_) {
        raceScreen_->lapCame();
        raceScreen_->showSeat(lap.seat);
    }
    showHeldLaps();
}

void RaceRunWindows::racePhase(const link::PhaseEvent& e)
{
    const uint8_t fase = static_cast<uint8_t>(e.phase);
    // (B) The standings back to the current lane change, before the screen
    // enters heat-running mode.
    if (e.phase == link::Phase::Fase1) {
        frmCarreraGen* s = loadStandings();
        if (s->toggleTag() == QLatin1String("Actual")) s->Command2_Click();
    }
    // The lamps of the 8-lane screen of the tick's port.
    if (e.lamps())
        if (iface::frmInterface* s = interfaceScreen(e.port)) {
            s->phaseLamps(fase);
        }
    if (raceScreen_) raceScreen_->phase(fase);
    // (D) The end of the heat darkens the pilots' names of the 40 panels.
    if (e.phase == link::Phase::FaseFinCarrera && inter32Loaded()) inter32_->CanviColorPilot();
    showHeldLaps();
}

bool RaceRunWindows::raceScreenLoaded() const { return raceScreen_ != nullptr; }

void RaceRunWindows::setRaceClockText(const QString& text)
{
    if (raceScreen_) raceScreen_->setClockText(text);
}

}  // namespace vk
