#include "HeatFlow.h"

#include "Arvendo.h"
#include "Frame.h"
#include "HeatRepeat.h"
#include "HeatRunStore.h"
#include "HeatTicket.h"
#include "RaceHeat.h"
#include "RaceHeatServices.h"
#include "RaceScreenHost.h"
#include "RaceScreenRules.h"
#include "TrataError.h"

#include <QScopedValueRollback>

namespace vk {

namespace {
constexpr int kQuestionMs = 6000;
}  // namespace

HeatFlow::HeatFlow(Arvendo& app, RaceSession& session, std::shared_ptr<RaceScreenModel> model)
    : QObject(nullptr),
      app_(app),
      session_(session),
      model_(model ? std::move(model) : std::make_shared<RaceScreenModel>(app, session)),
      lane_(app, session, *model_, *this),
      moves_(app, session, *this),
      coma_(app, session, *this)
{
    model_->setLanguage(app_.Idioma);
    Timer2 = new ClockTimer(app_.clock(), this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(6000);
    Timer2->setSingleShot(true);
    connect(Timer2, &ClockTimer::timeout, this, &HeatFlow::Timer2_Timer);
    Timer3 = new ClockTimer(app_.clock(), this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(kQuestionMs);
    Timer3->setSingleShot(true);
    connect(Timer3, &ClockTimer::timeout, this, &HeatFlow::Timer3_Timer);
    joinOperations();
}

HeatFlow::~HeatFlow() = default;

ActiveRun* HeatFlow::run() { return retired_ ? nullptr : session_.activeRun(); }

const HeatStage& HeatFlow::stage() const
{
    const ActiveRun* r = retired_ ? nullptr : session_.activeRun();
    return r ? r->stage() : lastStage_;
}

void HeatFlow::retire()
{
    if (retired_) return;
    lastStage_ = stage();
    retired_ = true;
    Timer2->stop();
    Timer3->stop();
    boxOwner = nullptr;
}

void HeatFlow::report(const Status& s)
{
    if (s.ok()) return;
    // Told after the lap counter's tick when it came in one: the decoder
    // goes on meanwhile. A race file that cannot be written is told once.
    if (RaceHeatServices* heat = services_.heat) {
        heat->tellAfterTick([app = &app_, e = s.error()] { app->GravedadError = TrataErrorOnce(*app, e); });
        return;
    }
    app_.GravedadError = TrataErrorOnce(app_, s);
}

void HeatFlow::reportOnce(const Status& s)
{
    if (s.ok()) {
        storeFailure_ = {};
        return;
    }
    const ErrorInfo& e = s.error();
    if (e.number == storeFailure_.number && e.description == storeFailure_.description) return;
    storeFailure_ = e;
    report(s);
}

void HeatFlow::reportMissing(const char* name)
{
    if (missingShown_) return;
    missingShown_ = true;
    report(Status::fail(err::InvalidProcedure,
                        QStringLiteral("The race heat is not connected to the run: ") + QString::fromLatin1(name)));
}

RaceHeatServices* HeatFlow::heatServices()
{
    if (!services_.heat) reportMissing("RaceHeatServices");
    return services_.heat;
}

void HeatFlow::tell(const QString& text, int flags)
{
    const std::shared_ptr<void> owner = boxOwner ? boxOwner() : nullptr;
    app_.dialogs().msgBox(text, flags);
}

void HeatFlow::store()
{
    if (run()) reportOnce(storeHeatRun(session_));
}

// ---------------------------------------------------------------------------
// The operations joined to the run around them

void HeatFlow::joinOperations()
{
    const auto classification = [this](int segment) {
        if (services_.classification) services_.classification(segment);
    };
    const auto busy = [this](bool on) { Q_EMIT this->busy(on); };
    const auto reportError = [this](const ErrorInfo& e) { report(Status(e)); };

    lane_.hooks.drainReceiveBuffer = [this](bool empty) {
        if (RaceHeatServices* s = heatServices()) s->drainLink(empty);
    };
    lane_.hooks.closeTeamStints = [this] {
        if (RaceHeatServices* s = heatServices()) s->closeTeamStints();
    };
    lane_.hooks.movePanels = [this](int seats, const std::vector<uint8_t>& table) {
        if (RaceHeatServices* s = heatServices()) s->moveLanePanels(seats, table);
    };
    lane_.hooks.classification = classification;
    lane_.hooks.busy = busy;
    lane_.report = reportError;

    moves_.mensaje = [this](int i) { return model_->mensaje(i); };
    moves_.hooks.mayLeaveHeat = [this] {
        // A question about laps still held is asked without the hourglass.
        Q_EMIT this->busy(false);
        const bool leave = mayLeaveHeat(0);
        Q_EMIT this->busy(true);
        return leave;
    };
    moves_.hooks.loadHeat = [this](int manga) -> Status {
        if (RaceHeatServices* s = heatServices()) return s->loadHeat(manga);
        return Status::fail(err::InvalidProcedure, QStringLiteral("The heat loader is not connected."));
    };
    moves_.hooks.ordena = [this] {
        if (RaceHeatServices* s = heatServices()) s->ordena();
    };
    moves_.hooks.classification = classification;
    moves_.hooks.busy = busy;
    moves_.hooks.report = reportError;

    coma_.mensaje = moves_.mensaje;
    coma_.hooks.stopLink = [this] {
        if (RaceHeatServices* s = heatServices()) s->stopLink();
    };
    coma_.hooks.resumeLink = [this] {
        if (RaceHeatServices* s = heatServices()) s->resumeLink();
    };
    coma_.hooks.activa = [this] {
        if (ActiveRun* r = run()) r->phaseReached(HeatPhase::Finished);
    };
    coma_.hooks.showPanel = [this](bool on) {
        // Nothing moves the heat, its lanes or its laps over the coma panel;
        // its answer applies to the heat as the panel opened.
        if (ActiveRun* r = run(); r && on) {
            r->phaseReached(HeatPhase::ComaOpen);
            comaTicket_ = openBox();
        }
        if (!on) comaTicket_.reset();
        Q_EMIT comaPanelShown(on);
        Q_EMIT stageChanged();
    };
    coma_.hooks.busy = busy;
    coma_.hooks.report = reportError;
}

// ---------------------------------------------------------------------------
// Tickets

std::optional<BoxTicket> HeatFlow::openBox()
{
    const ActiveRun* r = run();
    if (!r) return std::nullopt;
    const std::shared_ptr<RaceHeat> heat = raceHeatOf(session_);
    return boxTicketOf(*r, heat ? heat->tables.ArrayClas() : model_->tables.ArrayClas());
}

void HeatFlow::decodeWaiting()
{
    // Over the coma panel the link is off: its answer decodes what came
    // meanwhile itself (comaStillApplies), and its close discards it.
    if (!run() || coma_.visible()) return;
    if (RaceHeatServices* s = services_.heat) s->drainLink(false);
}

ActiveRun* HeatFlow::answerApplies(const BoxTicket& asked, BoxAnswer what, const QString& again)
{
    // What the counter sent while the box waited is decoded first, where it
    // was driven; then the rule is asked, once, and the caller acts on what
    // it says: no frame is decoded between the rule and the act.
    decodeWaiting();
    ActiveRun* r = run();
    const HeatMove move = answerMovedSince(asked, what, r);
    if (move == HeatMove::None) return r;
    if (r) {
        // A box that writes laps names the segment it was opened for.
        const bool laps = what == BoxAnswer::Laps || what == BoxAnswer::Result;
        const std::optional<int> segment = laps ? std::optional<int>(asked.heat.segment) : std::nullopt;
        const QString text = heatMovedText(move, *r, app_.Idioma, segment, again);
        if (!text.isEmpty()) tell(text, mb::OKOnly | mb::Information);
    }
    return nullptr;
}

ActiveRun* HeatFlow::commandGoesAhead()
{
    // Only a command under way goes ahead, and only where it began.
    if (!commandTicket_ || !commandRunning_) return nullptr;
    ActiveRun* r = answerApplies(*commandTicket_, BoxAnswer::Move);
    if (!r) return nullptr;
    // Carried out, the command settles what the last segment left pending:
    // the lane change and the question's timers have nothing left to do.
    if (!r->commandRun(*commandRunning_)) return nullptr;
    Timer2->stop();
    Timer3->stop();
    return r;
}

// ---------------------------------------------------------------------------
// The lap counter

void HeatFlow::counterPhase(uint8_t fase)
{
    ActiveRun* r = run();
    if (!r) return;
    switch (static_cast<link::Phase>(fase)) {
    case link::Phase::Fase1: {
        // The lap counter starts the segment: a lane change still pending
        // (its time not come, or its box still open) is made now, so that
        // every lap of the segment is stored under its index and its seats;
        // a question still pending after an abort is withdrawn, and the
        // void run's laps go, since the segment is run again on the same
        // seats. Frames before the start are decoded already: nothing is
        // drained or discarded here.
        const HeatPhase before = r->stage().phase();
        const HeatStage::Start start = r->segmentStarted();
        if (!start.taken) return;
        settleStart(start);
        // Over the coma panel (its frames decoded as its answer came) the
        // counter runs the heat on: the panel's answer no longer applies.
        if (before == HeatPhase::ComaOpen && !answeringComa_) comaOverrun();
        break;
    }
    case link::Phase::FaseFinCarrera:
        // The lane change follows at its time (the run's, as the race
        // screen's last activation found it), or at the next start.
        if (r->segmentEnded() && r->stage().laneChangePending()) {
            Timer2->setInterval(laneChangeInterval(r->laneChangeSeconds()));
            Timer2->start();
        }
        break;
    case link::Phase::FaseAbortada: aborted(); break;
    default: return;
    }
    store();
    Q_EMIT stageChanged();
}

void HeatFlow::settleStart(const HeatStage::Start& start)
{
    Timer2->stop();
    Timer3->stop();
    if (start.laneChangeFirst) lane_.changeAtStart();
    // The counter runs the aborted (or interrupted) segment again from its
    // first lap: that run's laps are void, in the file as on the screen.
    if (start.abortedRunErased) lane_.repeatAtStart(start.voidRun);
    // The new run drives the segment the seats are on now.
    if (ActiveRun* r = run()) r->segmentRunning();
}

void HeatFlow::lapComing()
{
    ActiveRun* r = run();
    if (!r) return;
    const HeatPhase before = r->stage().phase();
    const HeatStage::Start start = r->lapWithoutStart();
    if (!start.taken) return;
    settleStart(start);
    if (before == HeatPhase::ComaOpen && !answeringComa_) comaOverrun();
    store();
    Q_EMIT stageChanged();
    Q_EMIT runningWithoutStart();
}

void HeatFlow::aborted()
{
    // A lane change still pending from the segment's end is withdrawn: the
    // question that follows decides the lane, so the pilots never move twice.
    Timer2->stop();
    ActiveRun* r = run();
    if (r && r->aborted() && r->stage().questionPending()) Timer3->start();
}

// ---------------------------------------------------------------------------
// The operator

void HeatFlow::menuAbort()
{
    ActiveRun* r = run();
    if (!r) return;
    r->closeAbortGate();
    aborted();
    store();
    Q_EMIT stageChanged();
}

bool HeatFlow::command(HeatCommand command)
{
    ActiveRun* r = run();
    // The run refuses a command its phase does not allow.
    if (!r || !r->stage().allows(command)) return false;
    Q_EMIT heatCommandRun(command);
    const std::shared_ptr<void> owner = boxOwner ? boxOwner() : nullptr;
    // Commands run inside another's box (a timer's lane change under a
    // question) keep their own ticket; the outer one's comes back after.
    const QScopedValueRollback<std::optional<BoxTicket>> ticket(commandTicket_, openBox());
    const QScopedValueRollback<std::optional<HeatCommand>> running(commandRunning_, command);
    runCommand(command);
    store();
    Q_EMIT stageChanged();
    return true;
}

void HeatFlow::runCommand(HeatCommand command)
{
    switch (command) {
    case HeatCommand::RepeatHeat: repeatHeat(); break;
    case HeatCommand::NextHeat:
        if (moves_.Command2_Click()) heatLoaded();
        break;
    case HeatCommand::PreviousHeat:
        if (moves_.Command5_Click()) heatLoaded();
        break;
    case HeatCommand::LaneChange: lane_.Command3_Click(); break;
    case HeatCommand::RepeatLane:
        if (lane_.Command4_Click())
            if (ActiveRun* r = run()) r->laneRepeated();
        break;
    case HeatCommand::FinishHeat: coma_.Command6_Click(); break;
    case HeatCommand::PreviousLaneChange: lane_.Command17_Click(); break;
    }
}

void HeatFlow::heatLoaded()
{
    // Another heat on the screen waits for its start.
    if (ActiveRun* r = run()) r->phaseReached(HeatPhase::Waiting);
}

void HeatFlow::heatStarted()
{
    ActiveRun* r = run();
    if (!r) return;
    r->heatRunBegun();
    r->phaseReached(HeatPhase::Loaded);
    Q_EMIT stageChanged();
}

bool HeatFlow::mayLeaveHeat(int erasedHeat)
{
    HeatHeldLaps* held = services_.heldLaps;
    if (!held) {
        reportMissing("HeatHeldLaps");
        return true;
    }
    return goOnWithHeldWrites(app_, held->writeHeldLaps(erasedHeat), model_->mensaje(21), model_->mensaje(25));
}

void HeatFlow::repeatHeat()
{
    ActiveRun* r = run();
    if (!r) return;
    const int manga = r->MangaEnCurso();
    const auto reload = [this] {
        if (const ActiveRun* now = run(); now && services_.classification)
            services_.classification(now->CambioCarrilEnCurso());
    };
    app_.ask(model_->mensaje(5), mb::YesNo | mb::Critical, QStringLiteral("Atención!!"));
    // Laps of other heats that the race file has not taken yet: the operator
    // may stay until they are in.
    if (app_.Respuesta != mb::Yes || !mayLeaveHeat(manga)) return reload();
    r = commandGoesAhead();
    if (!r) return;
    RaceScreenHost* host = services_.host;
    if (!host) return reportMissing("RaceScreenHost");
    // What the run fixed: the restart below ends this run first.
    const bool quick = r->definition().quick();
    const HandWrite erased = eraseHeatRecords(app_, session_, *r, manga);
    if (!erased.kept()) {
        report(erased.status);
        return reload();
    }
    // Held behind what waits (the disk full): told once, and written in
    // order once the file takes it; the heat's start waits for it.
    report(erased.status);
    // The heat's laps still held went with its records.
    if (services_.heldLaps) services_.heldLaps->heatErased(manga);
    rereadRaceControls(session_);
    // The heat starts again on a new screen, which loads its classification:
    // the screen that shows it now goes first. The host starts the heat once
    // the click that asked has returned.
    Q_EMIT heatRestarting();
    host->restartHeat(quick, manga);
}

bool HeatFlow::comaStillApplies(bool tellRefusal)
{
    if (!comaTicket_) return false;
    // What the lap counter sent while the panel showed is decoded now, where
    // it was driven: a start or a lap runs the heat on.
    if (RaceHeatServices* s = heatServices()) {
        const QScopedValueRollback<bool> answering(answeringComa_, true);
        s->drainLink(false);
    }
    if (!coma_.visible()) return false;
    const HeatMove move = answerMovedSince(*comaTicket_, BoxAnswer::Move, run());
    if (move == HeatMove::None) return true;
    if (tellRefusal) answerApplies(*comaTicket_, BoxAnswer::Move);
    comaOverrun();
    return false;
}

void HeatFlow::comaOverrun()
{
    // The panel closes without a result; the link goes on.
    if (coma_.visible()) coma_.withdraw();
}

void HeatFlow::acceptComa()
{
    if (!run()) return;
    if (comaStillApplies(true)) coma_.Command9_Click();
    store();
    Q_EMIT stageChanged();
}

void HeatFlow::closeComa()
{
    if (!run()) return;
    // Comas typed and not stored are refused with the panel's close.
    if (comaStillApplies(coma_.ComaModificada)) coma_.Command14_Click();
    store();
    Q_EMIT stageChanged();
}

bool HeatFlow::eraseAbortedRun(int voidRun)
{
    if (!run()) return false;
    const bool erased = lane_.repeatAtStart(voidRun);
    Q_EMIT stageChanged();
    return erased;
}

// ---------------------------------------------------------------------------
// Time

void HeatFlow::takeLaneChangeTime(int seconds)
{
    ActiveRun* r = run();
    if (!r) return;
    r->setLaneChangeSeconds(seconds);
    const int interval = laneChangeInterval(seconds);
    if (Timer2->isActive() && Timer2->interval() != interval) {
        Timer2->setInterval(interval);
        Timer2->start();
    }
}

void HeatFlow::Timer2_Timer()
{
    Timer2->stop();
    tickOnce(laneChange_, &HeatFlow::laneChangeTick);
}

void HeatFlow::tickOnce(FollowUp& followUp, void (HeatFlow::*work)())
{
    // While the tick waits for the operator at its box, another tick of the
    // same timer does nothing then; it is looked at again once the box has
    // closed (the counter may have ended another segment meanwhile).
    if (followUp.asking) {
        followUp.again = true;
        return;
    }
    followUp.again = false;
    (this->*work)();
    if (std::exchange(followUp.again, false)) tickOnce(followUp, work);
}

void HeatFlow::laneChangeTick()
{
    ActiveRun* r = run();
    if (!r) return;
    // A finished heat's lanes stay as they were over its coma panel; after
    // an abort the question decides, or the counter's next start; a lane
    // change the counter's start has made already is not made again.
    const HeatPhase phase = r->stage().phase();
    if (phase == HeatPhase::ComaOpen || phase == HeatPhase::Aborted || !r->stage().laneChangePending()) return;
    const std::shared_ptr<void> owner = boxOwner ? boxOwner() : nullptr;
    r->phaseReached(HeatPhase::Waiting);
    Q_EMIT stageChanged();
    const std::optional<BoxTicket> asked = openBox();
    if (Timer2->interval() == 1) {
        {
            const QScopedValueRollback<bool> asking(laneChange_.asking, true);
            tell(QStringLiteral("Haga click en Aceptar para continuar con el cambio de carril"),
                 mb::OKOnly | mb::Information);
        }
        // The box waited for the operator: the counter's start may have made
        // the change meanwhile.
        if (!asked || !answerApplies(*asked, BoxAnswer::Move)) return;
    } else {
        // A start still waiting to be decoded makes the change itself, on
        // the new run's first frame: it is decoded before the change is
        // taken here.
        decodeWaiting();
    }
    r = run();
    if (!r || !r->takeLaneChange()) return;
    command(HeatCommand::LaneChange);
}

void HeatFlow::Timer3_Timer()
{
    Timer3->stop();
    tickOnce(question_, &HeatFlow::questionTick);
}

void HeatFlow::questionTick()
{
    ActiveRun* r = run();
    if (!r || r->stage().phase() == HeatPhase::ComaOpen || !r->stage().questionPending()) return;
    const std::shared_ptr<void> owner = boxOwner ? boxOwner() : nullptr;
    r->phaseReached(HeatPhase::Waiting);
    Q_EMIT stageChanged();
    const std::optional<BoxTicket> asked = openBox();
    {
        const QScopedValueRollback<bool> asking(question_.asking, true);
        app_.ask(model_->mensaje(12), mb::YesNo | mb::Information | mb::DefaultButton2);
    }
    const bool repeat = app_.Respuesta == mb::Yes;
    // A start of the counter while the question was open runs the segment
    // again on the same seats: the answer comes too late to move them.
    if (!asked || !answerApplies(*asked, BoxAnswer::Move)) return;
    r = run();
    if (!r || !r->takeQuestion()) return;
    command(repeat ? HeatCommand::RepeatLane : HeatCommand::LaneChange);
}

}  // namespace vk
