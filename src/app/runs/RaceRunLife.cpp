#include "RaceRunLife.h"

#include "Arvendo.h"
#include "HeatFlow.h"
#include "HeatLoading.h"
#include "RaceHeat.h"
#include "RaceHeatLink.h"
#include "HeldLaps.h"
#include "HistorialWriter.h"
#include "RaceLapFanOut.h"
#include "RaceScreenModel.h"
#include "RaceScreenRules.h"
#include "DataControl.h"
#include "LapCounterLink.h"
#include "LiveClassification.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "TrataError.h"
#include "WorkspaceLaunch.h"
#include "Inter32SeatPanels.h"
#include "frmCarreraVPT.h"

#include <QApplication>
#include <QTimer>
#include <QPushButton>

namespace vk {

namespace {
const QString kRaceScreen = QStringLiteral("frmCarreraVPT");

}  // namespace

RaceRunLife::RaceRunLife(frmConfig& workspace, RunScreens& screens, RaceLapFanOut& fanOut,
                         LiveClassification& classification, HistorialWriter& writer, HeldLaps& held)
    : QObject(nullptr),
      w_(workspace),
      app_(workspace.app()),
      session_(workspace.session()),
      screens_(screens),
      fanOut_(fanOut),
      classification_(classification),
      writer_(writer),
      held_(held)
{
    connect(w_.tabCurses->btnGO, &QPushButton::clicked, this, &RaceRunLife::btnGO_Click);
    heatLink_ = std::make_unique<RaceHeatLink>(w_, *this, screens_);
    // The words the run writes from now on, after a language switch on the
    // workspace (the race screen follows through the run windows, first):
    // the seats' total-laps line and the next heat's caption.
    connect(&w_, &frmConfig::languageApplied, this, [this] {
        if (heatRun_) heatRun_->totalVueltas = w_.mensaje(93);
        if (loader_) loader_->setWords(HeatLoader::Words{w_.mensaje(1), w_.mensaje(93)});
    });
}

RaceRunLife::~RaceRunLife()
{
    dropHeatRun();
    loader_.reset();
}

void RaceRunLife::dropHeatRun()
{
    // The flow moves nothing from now on; its screen may still show what it
    // left until the screen goes.
    if (flow_) {
        flow_->retire();
        flow_.reset();
    }
    if (!heatRun_) return;
    w_.Link().unregisterRun(link::RunKind::RaceHeat, heatRun_.get());
    heatRun_.reset();
    fanOut_.detach();
}

void RaceRunLife::report(const Status& s)
{
    if (!s.ok()) app_.GravedadError = TrataError(app_, s);
}

void RaceRunLife::missing(const QString& what)
{
    report(Status::fail(err::InvalidProcedure, what + QStringLiteral(" is not available in this version")));
}

// ---------------------------------------------------------------------------
// The workspace's procedures

Status RaceRunLife::loadHeat(const QString& formulario, int manga)
{
    if (formulario == kRaceScreen) return cargaManga(manga);
    ActiveRun* run = session_.activeRun();
    if (!run) return Status::fail(err::InvalidProcedure, QStringLiteral("no run to load heat %1 into").arg(manga));
    run->goToHeat(manga);
    return {};
}

void RaceRunLife::endRun()
{
    // The run is over: what it fixed is kept for a repeat of its heat,
    // which starts it again from there. Its heat's flow moves nothing more.
    if (const ActiveRun* run = session_.activeRun()) endedRun_ = run->definition();
    dropHeatRun();
    loader_.reset();
    session_.endRun();
    w_.Link().releaseRun();
}

// ---------------------------------------------------------------------------
// LaunchWindows

void RaceRunLife::setBusy(bool busy)
{
    static bool shown = false;
    if (busy && !shown) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && shown) QApplication::restoreOverrideCursor();
    shown = busy;
}

void RaceRunLife::startLink()
{
    // The link counts the lanes and captures for the race the run fixed.
    if (const ActiveRun* run = session_.activeRun())
        w_.Link().fixRun(run->definition().lanes, run->definition().raceName, run->definition().model);
    w_.Link().startRun();
}

void RaceRunLife::closeEarlierRaceScreen()
{
    // A screen left from an earlier run goes before the new run begins: its
    // unload ends the run it showed, never the one starting.
    frmCarreraVPT* old = screens_.raceScreen();
    if (old && !old->unloading()) old->giveWay();
}

void RaceRunLife::beginHeatRun()
{
    // A flow and a run object of an earlier run let go first.
    dropHeatRun();
    if (!session_.activeRun()) return;
    // The heat as the screens draw it, and its flow: the run's phases,
    // follow-ups and commands, whatever screen shows the heat.
    flow_ = std::make_shared<HeatFlow>(app_, session_, std::make_shared<RaceScreenModel>(app_, session_));
    HeatFlowServices flowServices;
    flowServices.heat = heatLink_.get();
    flowServices.heldLaps = &held_;
    flowServices.host = this;
    flowServices.classification = [this](int segment) { classification_.CarregaGen(segment); };
    flow_->setServices(flowServices);
    loader_ = std::make_unique<HeatLoader>(app_, session_, flow_->model(),
                                           HeatLoader::Words{w_.mensaje(1), w_.mensaje(93)});
    loader_->setClassification([this](int segment) { classification_.CarregaGen(segment); });
    // The laps of the heat: the run object applies them to the run's tables
    // (those the flow's model shows) and writes Historial; the steps after
    // it, then the windows.
    RaceTables& tables = flow_->model().tables;
    heatRun_ = std::make_unique<RaceHeatRun>(app_, session_, tables, flow_->model().tally, writer_);
    heatRun_->setFlow(flow_.get());
    heatRun_->driverOfTeam = [this](int64_t team) -> int64_t {
        // The team's driver as the run holds it: the open stint's pilot
        // when the run started, then each driver change's; 0 until one is
        // known.
        const ActiveRun* run = session_.activeRun();
        return run ? run->teamDrivers().driverOf(team) : 0;
    };
    heatRun_->totalVueltas = w_.mensaje(93);
    fanOut_.attach(*heatRun_, tables, flow_->model().tally, classification_);
    w_.Link().registerRun(link::RunKind::RaceHeat, heatRun_.get());
    flow_->heatStarted();
}

Status RaceRunLife::loadRaceScreen()
{
    if (!flow_)
        return Status::fail(err::InvalidProcedure, QStringLiteral("The race screen has no heat run to show"));
    // The screen asks each part of the run for its own work; its windows
    // are the run windows'.
    RaceScreenServices services;
    services.flow = flow_;
    services.messages = &w_.launchSide();
    services.host = this;
    services.corrections = corrections_;
    services.heldLaps = &held_;
    services.heat = heatLink_.get();
    screens_.newRaceScreen(services, [this](int64_t team) {
        return corrections_ ? corrections_->teamDriver(team) : SeatDriver{};
    });
    // Laps of an earlier heat that the race file has not taken yet.
    held_.showHeldLaps();
    return {};
}

Status RaceRunLife::cargaManga(int manga)
{
    if (!loader_) return Status::fail(err::InvalidProcedure, QStringLiteral("CargaManga: the race screen is not loaded"));
    return loader_->CargaManga(kRaceScreen, manga);
}

void RaceRunLife::restoreLaneSegment(int segment)
{
    if (corrections_) corrections_->restoreSegment(segment);
    if (const ActiveRun* run = session_.activeRun()) classification_.CarregaGen(run->CambioCarrilEnCurso());
}

bool RaceRunLife::eraseAbortedRun(int voidRun) { return flow_ && flow_->eraseAbortedRun(voidRun); }

std::function<bool()> RaceRunLife::openHeatBox()
{
    if (!flow_) return {};
    // The flow the box was opened over answers, even if the run moved on.
    const std::weak_ptr<HeatFlow> flow = flow_;
    const std::optional<BoxTicket> ticket = flow_->openBox();
    return [flow, ticket] {
        const std::shared_ptr<HeatFlow> f = flow.lock();
        return f && ticket && f->answerApplies(*ticket, BoxAnswer::Move) != nullptr;
    };
}

// ---------------------------------------------------------------------------
// RaceScreenHost

void RaceRunLife::raceScreenUnloaded(bool quickRace)
{
    // The run ends with the teardown that follows (CerrarCarrera), and its
    // heat's flow with it.
    w_.tabCurses->enableRaceControls(true);
    w_.Link().stopTimers();
    w_.setTabEnabled(frmConfig::TCurses, true);
    if (quickRace) {
        w_.applyEstado(frmConfig::TRapida, QStringLiteral("332323"));
    }
}

Status RaceRunLife::resetPort(bool readerOn)
{
    const Status s = w_.Link().reopenPort();
    if (!readerOn) w_.Link().setTimerEnabled(link::LinkTimer::Timer1, false);
    return s.ok() ? s : w_.reportPortFailure(s);
}

void RaceRunLife::restartHeat(bool quickRace, int manga)
{
    // Asked from inside the race screen's own click ("Repetir manga"): the
    // start runs once that click has returned, and the event loop deletes
    // the screen that asked.
    QTimer::singleShot(0, this, [this, quickRace, manga] { startHeatAgain(quickRace, manga); });
}

void RaceRunLife::startHeatAgain(bool quickRace, int manga)
{
    if (quickRace ? !quickLaunch_ : !raceLaunch_)
        return missing(quickRace ? QStringLiteral("QuickRaceLaunch") : QStringLiteral("RaceLaunch"));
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
        raceLaunch_->relaunch(fixed, manga);
    }
}

}  // namespace vk
