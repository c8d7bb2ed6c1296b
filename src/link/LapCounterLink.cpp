/*
 * Carries bytes from the port to the run object and the observers in two ticks that share one
 * buffer. The reader appends after escritura_, the decoder goes on from lectura_, and the nested
 * Host turns what the decoder finds into calls on the active run, the registered run object and
 * the observers. Each reset() also advances resets_, which is how a decoder pass in progress
 * learns that its positions no longer hold. Failures and boxes that come up during a pass are
 * queued, and tellPending() shows them once it has ended.
 */
#include "LapCounterLink.h"

#include "Arvendo.h"
#include "CaptureFile.h"
#include "RaceSession.h"
#include "TrataError.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>
#include <utility>

namespace vk::link {

namespace {
// StepName keeps only a reference to its step, so these texts must outlive every StepName made
// from them.
const QString kStepPhase = QStringLiteral("phase");
const QString kStepLap = QStringLiteral("lap");
const QString kStepObserver = QStringLiteral("observer");
}  // namespace

QString LapCounterLink::StepName::text() const
{
    // The prefix also keeps the kinds of run apart in reportedSteps_: a failed "race lap" does not
    // silence a failed "practice lap".
    if (!run) return step;
    switch (*run) {
    case RunKind::RaceHeat: return QStringLiteral("race ") + step;
    case RunKind::TimedHeat: return QStringLiteral("timed heat ") + step;
    case RunKind::Practice: return QStringLiteral("practice ") + step;
    }
    return step;
}

// The step's name is built only when it failed: a lap that goes through
// allocates nothing here.
template <class F>
void LapCounterLink::guarded(const StepName& step, F&& f)
{
    try {
        // Only a callable that returns Status by value has its result looked at; with any other
        // return type the result is dropped and just an exception counts as a failure.
        if constexpr (std::is_same_v<std::invoke_result_t<F>, Status>) {
            const Status st = f();
            if (!st.ok()) fault(step.text(), st.error());
        } else {
            f();
        }
    } catch (const std::exception& e) {
        fault(step.text(), ErrorInfo{err::InvalidProcedure, QString::fromLocal8Bit(e.what())});
    } catch (...) {
        fault(step.text(), ErrorInfo{err::InvalidProcedure, QStringLiteral("unknown failure")});
    }
}

template <class F>
void LapCounterLink::tellObservers(F&& f)
{
    // Each observer has its own guard, so one that throws does not keep the event from those after
    // it. They share one step name, and so one report per run.
    observers_.forEach([&](LinkObserver* o) { guarded(StepName{std::nullopt, kStepObserver}, [&] { f(o); }); });
}

// What the decoding stages see of the run, and where their events go.
class LapCounterLink::Host : public DecoderHost {
public:
    // `resets` is the count taken before the pass; stopRequested() compares the live count with
    // it.
    Host(LapCounterLink& link, uint64_t resets) : link_(link), run_(link.app_.run), resets_(resets) {}

    bool modelIdentified() const override { return run_.ModeloIdentificado; }
    void setModelIdentified(bool identified) override { run_.ModeloIdentificado = identified; }
    QString configuredModel() const override { return link_.configuredModel(); }
    // Only leaves a mark, because a box opened here would hold up the decoder in the middle of a
    // pass.
    void modelMismatch(uint8_t) override { link_.mismatchPending_ = true; }

    bool abortGateClosed() const override
    {
        const ActiveRun* r = link_.activeRun();
        // Only a race heat can close the gate: the abort mark of a timed heat or a practice is
        // ignored here.
        return r && r->stage().CarreraAbortada() && link_.runningKind() == RunKind::RaceHeat;
    }

    void phase(const PhaseEvent& e) override
    {
        // The run's clock moves first, so the run object and the observers find it already reset,
        // started or paused. The tick count is that of the decoding, not of the byte's arrival.
        Clock& clock = link_.app_.clock();
        ActiveRun* r = link_.activeRun();
        if (r) {
            switch (e.phase) {
            case Phase::Fase1: r->clockReset(); break;
            case Phase::Fase2: r->clockStarted(clock.tickCount()); break;
            case Phase::FaseInicioPausa: r->clockPaused(clock.tickCount()); break;
            default: break;
            }
        }
        const std::optional<RunKind> kind = link_.runningKind();
        if (!kind) return;
        // The gate is opened again before the run object hears of Fase1, so its onPhase() already
        // sees a heat that takes laps.
        if (*kind == RunKind::RaceHeat && e.phase == Phase::Fase1 && r) r->openAbortGate();
        // What a phase writes to the race file (the heat's start row, the
        // record of where the heat is and the Config fields that follow it)
        // is the run object's one step of the journal.
        if (RunObject* o = link_.run(*kind))
            link_.guarded(StepName{kind, kStepPhase}, [&] { return o->onPhase(e); });
        // Reached also when the run object failed, since guarded() has turned that failure into a
        // fault.
        link_.tellObservers([&](LinkObserver* o) { o->linkPhase(e); });
    }

    std::optional<double> laneCount() const override
    {
        // The count fixed at the run's start wins over both texts; without it, a text that is not
        // a number gives nullopt.
        if (link_.fixedLanes_) return double(*link_.fixedLanes_);
        const ActiveRun* r = link_.activeRun();
        return r && r->quick() ? link_.quickLanes_.value : link_.raceLanes_.value;
    }

    void lap(const LapEvent& e) override
    {
        const std::optional<RunKind> kind = link_.runningKind();
        if (!kind) {
            // A lap with no run is stored nowhere, and told.
            link_.fault(kStepLap, ErrorInfo{err::InvalidProcedure,
                                            QStringLiteral("No run takes the lap on lane %1").arg(e.laneNumber())});
            return;
        }
        if (RunObject* r = link_.run(*kind))
            link_.guarded(StepName{kind, kStepLap}, [&] { return r->onLap(e); });
        link_.tellObservers([&](LinkObserver* o) { o->linkLap(e); });
    }

    void lapDropped(const LapEvent& e, LapDrop why) override
    {
        link_.tellObservers([&](LinkObserver* o) { o->linkLapDropped(e, why); });
    }

    // True once a run object or observer has called reset() during this pass, directly or through
    // startRun() and the like.
    bool stopRequested() const override { return link_.resets_ != resets_; }

private:
    LapCounterLink& link_;
    RunState& run_;
    uint64_t resets_;
};

LapCounterLink::LapCounterLink(Arvendo& app, LinkPort* port) : app_(app), port_(port) {}

LapCounterLink::~LapCounterLink() = default;

void LapCounterLink::setConfiguredModelIndex(int index)
{
    configuredModel_ = CounterModel::fromIndex(index).text();
}

void LapCounterLink::registerRun(RunKind kind, RunObject* run)
{
    if (run)
        runs_.insert(kind, run);
    else
        runs_.remove(kind);
}

void LapCounterLink::unregisterRun(RunKind kind, RunObject* run)
{
    // With an object given, the entry goes only if it is still that object's: one that unregisters
    // late does not remove the successor registered for the same kind. Null removes whatever is
    // there.
    if (!run || runs_.value(kind, nullptr) == run) runs_.remove(kind);
}

std::optional<RunKind> LapCounterLink::runningKind() const
{
    const ActiveRun* run = activeRun();
    if (!run) return std::nullopt;
    if (run->definition().raceHeat()) return RunKind::RaceHeat;
    if (run->definition().practice()) return RunKind::Practice;
    if (run->definition().kind == RunDefinition::Kind::TimedHeat) return RunKind::TimedHeat;
    return std::nullopt;
}

void LapCounterLink::addObserver(LinkObserver* observer) { observers_.add(observer); }

void LapCounterLink::removeObserver(LinkObserver* observer) { observers_.remove(observer); }

void LapCounterLink::LaneCountText::set(const QString& t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    value = ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

void LapCounterLink::fault(const QString& step, const ErrorInfo& error)
{
    // Counted before the filters: three failed laps in one tick add 3 here but queue one entry,
    // which keeps the first error.
    ++faults_;
    if (reportedSteps_.contains(step)) return;
    for (const Fault& f : pendingFaults_)
        if (f.step == step) return;
    pendingFaults_.push_back(Fault{step, error});
}

void LapCounterLink::tellAfterTick(std::function<void()> tell)
{
    if (!tell) return;
    if (inDecoder_ || telling_) {
        pendingTells_.push_back(std::move(tell));
        return;
    }
    // Set while the box shows, so that a call made meanwhile is queued; tellPending() then shows
    // what has gathered.
    telling_ = true;
    tell();
    telling_ = false;
    tellPending();
}

void LapCounterLink::tellPending()
{
    // A box that comes while another is open waits for it: a tick that runs
    // meanwhile (the decoder keeps running, its timer is on) opens none.
    if (telling_) return;
    telling_ = true;
    // The queues are looked at afresh after each box, because ticks that ran while it was open may
    // have added to them. The mismatch goes first, then faults, then the other parts' boxes.
    for (;;) {
        if (mismatchPending_) {
            app_.dialogs().msgBox(modelMismatchText(app_.Idioma), mb::OKOnly | mb::Critical);
            // A mismatch found again while the box was open is the same news.
            mismatchPending_ = false;
        } else if (!pendingFaults_.empty()) {
            // Copied and taken off the queue before it is shown: a tick during the box may push to
            // the vector and move its elements. The step is marked as reported first for the same
            // reason, or its next failure would queue a second box.
            const Fault f = pendingFaults_.front();
            pendingFaults_.erase(pendingFaults_.begin());
            reportedSteps_ << f.step;
            if (faultReporter_)
                faultReporter_(f);
            else
                TrataErrorOnce(app_, f.error);
        } else if (!pendingTells_.empty()) {
            const std::function<void()> tell = std::move(pendingTells_.front());
            pendingTells_.erase(pendingTells_.begin());
            tell();
        } else {
            break;
        }
    }
    telling_ = false;
}

void LapCounterLink::setTimerEnabled(LinkTimer t, bool on)
{
    // The flag changes before the listener is told, so timerEnabled() already answers with the new
    // state there.
    bool& flag = t == LinkTimer::Timer1 ? timer1_ : timer2_;
    flag = on;
    if (timerListener_) timerListener_(t, on);
}

QString LapCounterLink::captureFilePath() const
{
    return link::captureFilePath(app_.DirInicial, fixedLanes_ ? fixedRaceName_ : raceName_);
}

void LapCounterLink::fixRun(int lanes, const QString& raceName, CounterModel model)
{
    fixedLanes_ = lanes;
    fixedRaceName_ = raceName;
    // Cleared first, so a run without a model does not keep the one of an earlier fixRun().
    fixedModel_.reset();
    if (model != CounterModel::NoModel) fixedModel_ = model.text();
}

void LapCounterLink::releaseRun()
{
    fixedLanes_.reset();
    fixedRaceName_.clear();
    fixedModel_.reset();
}

void LapCounterLink::storeBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    // escritura_ is the position of the last byte stored, -1 when there is none: three bytes after
    // a reset take positions 0 to 2 and leave it at 2.
    buffer_.store(escritura_ + 1, bytes);
    escritura_ += bytes.size();
}

void LapCounterLink::Timer1_Timer()
{
    if (inReader_) return;
    if (!port_) {
        readerFailed();
        return;
    }
    const Result<int> waiting = port_->InBufferCount();
    if (!waiting.ok()) {
        readerFailed();
        return;
    }
    if (waiting.value() == 0) return;

    inReader_ = true;
    setTimerEnabled(LinkTimer::Timer1, false);
    // No value means the port could not be read; a failed Status means the bytes are in the buffer
    // but the capture file did not take them. Only the first leads to the reconnect question.
    const std::optional<Status> captured = readPort();
    inReader_ = false;
    if (!captured) {
        readerFailed();
        return;
    }
    // On again before the capture failure is shown, so reception goes on behind that box.
    setTimerEnabled(LinkTimer::Timer1, true);
    if (!captured->ok()) reportCaptureFailure(captured->error());
}

std::optional<Status> LapCounterLink::readPort()
{
    const Result<QByteArray> chunk = port_->Input();
    if (!chunk.ok()) return std::nullopt;
    // The bytes go to the buffer first: a capture file that cannot be
    // written must not cost the race a lap.
    storeBytes(chunk.value());
    return chunk.value().isEmpty() ? Status() : appendCapture(captureFilePath(), chunk.value().constData(), chunk.value().size());
}

void LapCounterLink::readerFailed() { testPort(); }

void LapCounterLink::reportCaptureFailure(const ErrorInfo& e)
{
    if (captureReported_) return;
    // Set before the report opens, so ticks that fail meanwhile add no second box; reset() allows
    // a new report.
    captureReported_ = true;
    TrataError(app_, e);
}

bool LapCounterLink::decodeStored()
{
    // After a reset the buffer may still hold old bytes while escritura_ is -1; the smaller bound
    // then leaves nothing to read.
    const int64_t bound = std::min<int64_t>(escritura_, buffer_.size() - 1);
    const uint64_t resetsBefore = resets_;
    // The pass advances a copy: if a reset() during it has put lectura_ back to 0, the old
    // position must not be written over that.
    int64_t read = lectura_;
    Host host(*this, resetsBefore);
    const bool whole = decoder_.tick(buffer_, read, bound, host);
    if (resets_ != resetsBefore) return true;
    lectura_ = read;
    return whole;
}

void LapCounterLink::Timer2_Timer()
{
    if (inDecoder_) return;
    inDecoder_ = true;
    setTimerEnabled(LinkTimer::Timer2, false);

    // The result is not needed here: after an early exit the next tick goes on from lectura_.
    decodeStored();

    inDecoder_ = false;
    setTimerEnabled(LinkTimer::Timer2, true);
    // Shown once the tick's frames are through; the decoder keeps running
    // while a box is open.
    tellPending();
}

void LapCounterLink::readPending()
{
    // Keeps Timer1_Timer() out while the port is read here. Unlike that tick, a port that cannot
    // be read is passed over without a question.
    inReader_ = true;
    std::optional<Status> captured;
    if (port_ && port_->PortOpen()) {
        const Result<int> waiting = port_->InBufferCount();
        if (waiting.ok() && waiting.value() > 0) captured = readPort();
    }
    inReader_ = false;
    if (captured && !captured->ok()) reportCaptureFailure(captured->error());
}

void LapCounterLink::drain()
{
    if (inDecoder_ || inReader_) return;
    readPending();
    // Makes Timer2_Timer() return at once and tellAfterTick() queue its boxes until the passes are
    // over.
    inDecoder_ = true;
    // An early exit (a frame that ends the tick) leaves the rest for the
    // next pass; passes go on while they make progress.
    for (int pass = 0; pass < 100000; ++pass) {
        const int64_t before = lectura_;
        const uint64_t resetsBefore = resets_;
        if (decodeStored() || resets_ != resetsBefore || lectura_ == before) break;
    }
    inDecoder_ = false;
    tellPending();
}

void LapCounterLink::drainThenReset()
{
    // Inside a tick drain() returns at once, yet the reset still takes place and the running pass
    // sees it through stopRequested().
    drain();
    reset();
}

void LapCounterLink::captureThenDiscard()
{
    if (inDecoder_ || inReader_) return;
    readPending();
    reset();
}

void LapCounterLink::reset()
{
    // Only the positions go back; the buffer's content is left and gets overwritten from position
    // 0.
    escritura_ = -1;
    lectura_ = 0;
    ++resets_;
    captureReported_ = false;
    if (port_ && port_->PortOpen()) port_->discardInput();
}

void LapCounterLink::startRun()
{
    reset();
    // Lets a step that was reported in the last run be reported again in this one.
    reportedSteps_.clear();
    app_.run.ModeloIdentificado = false;
    setTimerEnabled(LinkTimer::Timer1, true);
    setTimerEnabled(LinkTimer::Timer2, true);
}

void LapCounterLink::resumeRun()
{
    // reportedSteps_ stays, as the same run goes on: a step already reported remains quiet.
    reset();
    setTimerEnabled(LinkTimer::Timer1, true);
    setTimerEnabled(LinkTimer::Timer2, true);
}

void LapCounterLink::stopTimers()
{
    setTimerEnabled(LinkTimer::Timer1, false);
    setTimerEnabled(LinkTimer::Timer2, false);
}

Status LapCounterLink::reopenPort()
{
    const Status st = reconnect();
    // The reader goes on even when the port did not open: its next tick
    // finds the port closed and asks whether to reconnect, so reception is
    // never left off without a word.
    setTimerEnabled(LinkTimer::Timer1, true);
    return st;
}

Status LapCounterLink::reconnect()
{
    // Off first, so no reader tick meets the port while it is closed; it stays off if the port
    // does not open.
    setTimerEnabled(LinkTimer::Timer1, false);
    if (!port_) return Status::fail(err::PortNotFound, QStringLiteral("Invalid port number"));
    const Status st = port_->reopen();
    if (st.ok()) setTimerEnabled(LinkTimer::Timer1, true);
    return st;
}

void LapCounterLink::testPort()
{
    for (;;) {
        if (reconnect().ok()) return;
        // A device another program holds stays closed however often it is
        // tried: the question says so, and what to do before answering Yes.
        const bool inUse = port_ && port_->deviceInUse();
        const QString question =
            inUse ? portInUseQuestion(app_.Idioma, port_->CommPort(), port_->deviceName()) : reconnectQuestion();
        const QString title = inUse ? portInUseTitle(app_.Idioma) : kReconnectTitle;
        // Any answer but Yes leaves Timer1 off, as reconnect() left it, until something switches
        // it on again.
        if (app_.ask(question, mb::YesNo | mb::Critical, title) != mb::Yes) return;
    }
}

ActiveRun* LapCounterLink::activeRun() const { return session_ ? session_->activeRun() : nullptr; }

}  // namespace vk::link
