#pragma once
// The lap-counter link of the workspace: the reader tick (Timer1) moves
// received bytes into BufferCom and the raw capture file, the decoder tick
// (Timer2) turns them into phases and laps and hands them to the run object
// of the kind of run that is on (the session's run), then to every observer. No widgets and no timers
// here: the workspace's timers call the ticks (see LinkTimers), and the link
// switches them on and off through the timer listener.
//
// A step that fails inside the decoder tick (a run object's lap or phase, a
// race file write, an observer that throws) never stops the tick and is
// never dropped in silence: it is counted, and reported once per run and
// step through the fault reporter after the tick, with the timers on again.
#include "EventDecoder.h"
#include "LinkPort.h"
#include "LinkTexts.h"
#include "ObserverList.h"
#include "ReceiveBuffer.h"
#include "RunObject.h"

#include <QHash>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vk {
class ActiveRun;
class Arvendo;
class RaceSession;
}

namespace vk::link {

enum class LinkTimer { Timer1, Timer2 };

class LapCounterLink {
public:
    explicit LapCounterLink(Arvendo& app, LinkPort* port = nullptr);
    ~LapCounterLink();
    LapCounterLink(const LapCounterLink&) = delete;
    LapCounterLink& operator=(const LapCounterLink&) = delete;

    // --- what the workspace sets --------------------------------------------
    void setPort(LinkPort* port) { port_ = port; }
    // The session whose run in progress the link's steps move: its abort
    // mark, its heat clock, its heat and lane segment. With no run (or no
    // session) those steps do nothing.
    void setSession(RaceSession* session) { session_ = session; }
    LinkPort* port() const { return port_; }
    // Selected index of cmbContaV(0): 0 "Korvat 200", 1 "Korvat 300",
    // 2 "Korvat INTERFACE"; any other index selects no text.
    void setConfiguredModelIndex(int index);
    void setConfiguredModelText(const QString& text) { configuredModel_ = text; }
    QString configuredModel() const { return fixedModel_ ? *fixedModel_ : configuredModel_; }
    // Text of the race-name box txtCursa(0): names the capture file.
    void setRaceName(const QString& name) { raceName_ = name; }
    QString raceName() const { return raceName_; }
    // Lane count texts: txtCursa(1) of a race, txtCarrilesR of a quick race
    // (a quick race's run chooses), read while no run has fixed its own.
    void setRaceLaneCountText(const QString& text) { raceLanes_.set(text); }
    void setQuickRaceLaneCountText(const QString& text) { quickLanes_.set(text); }
    // A run fixes, when it starts, its lane count (a lap on a lane above it
    // is dropped) and the race whose capture file takes the bytes: nothing
    // the workspace shows afterwards changes them, until the run is over.
    // The lap counter's model the run started with is fixed with it; no
    // model keeps the box's.
    void fixRun(int lanes, const QString& raceName, CounterModel model = {});
    void releaseRun();
    bool runFixed() const { return fixedLanes_.has_value(); }
    // Run objects by the kind of run they take: the session's run, when one
    // is on, names the kind that receives the events (see runningKind). A
    // run object unregisters itself before it goes.
    void registerRun(RunKind kind, RunObject* run);
    void unregisterRun(RunKind kind, RunObject* run = nullptr);
    RunObject* run(RunKind kind) const { return runs_.value(kind, nullptr); }
    // The kind of the run that is on: a race's or a quick race's heat, a
    // timed heat, a practice; none with no run.
    std::optional<RunKind> runningKind() const;
    // Observers of every phase and lap, told after the run object, in the
    // order they were added (see ObserverList for changes during an event).
    // An observer removes itself before it goes.
    void addObserver(LinkObserver* observer);
    void removeObserver(LinkObserver* observer);

    // --- faults -------------------------------------------------------------
    // A failed step of the tick, as the reporter receives it.
    struct Fault {
        QString step;  // "race lap", "heat start", ...
        ErrorInfo error;
    };
    // Shows a fault; by default the common error reporter. Called after the
    // tick, never inside it.
    void setFaultReporter(std::function<void(const Fault&)> reporter) { faultReporter_ = std::move(reporter); }
    // Failed steps since the link was made, reported or not.
    uint64_t faultCount() const { return faults_; }
    // Records a failed step; reported after the tick, once per run and step.
    void fault(const QString& step, const ErrorInfo& error);
    // A box of another part about the tick's work (the laps the race file
    // gave up): inside the decoder's tick, or while the link shows a box of
    // its own, it waits and is shown after the tick's own reports, one box
    // at a time, the decoder running meanwhile; otherwise it is shown now.
    void tellAfterTick(std::function<void()> tell);

    // --- timers -------------------------------------------------------------
    bool timerEnabled(LinkTimer t) const { return t == LinkTimer::Timer1 ? timer1_ : timer2_; }
    void setTimerEnabled(LinkTimer t, bool on);
    // Told every time the link switches a timer (LinkTimers follows it).
    void setTimerListener(std::function<void(LinkTimer, bool)> listener) { timerListener_ = std::move(listener); }

    // --- events -------------------------------------------------------------
    // Reader tick (Timer1, 20 ms).
    void Timer1_Timer();
    // Decoder tick (Timer2, 50 ms).
    void Timer2_Timer();
    // Reset of the link: PunteroEscritura -1, PunteroLectura 0 and every byte
    // waiting in the port dropped. The timers are not touched.
    void reset();
    // What every run start does: reset, ModeloIdentificado False, both timers on.
    void startRun();
    // Closing the race screen's coma panel: reset and both timers on; the
    // model identification stays as it was.
    void resumeRun();
    // Both timers off (end-of-heat coma entry, unload of the run screens).
    void stopTimers();
    // Reads what the port holds into BufferCom (and the capture file) and
    // decodes every complete frame pending, as the ticks would, under the
    // run state as it stands; the timers are left as they are. An
    // incomplete frame stays in the buffer. Does nothing inside a tick.
    void drain();
    // drain(), then reset(): what a lane change and a repeated lane do
    // before they empty the buffer, so that no lap already received is lost.
    void drainThenReset();
    // What the port holds goes to the capture file only, never decoded, and
    // the buffer is emptied: the coma panel's close, as the bytes the device
    // sent while it showed belong to no heat.
    void captureThenDiscard();
    // Closes and reopens the port and switches the reader on; while that
    // fails, asks whether to try again.
    void testPort();
    // The race screen's "Resetear puerto": closes and reopens the port
    // without the question and switches the reader on, also when the port
    // did not open (the reader's next tick then runs testPort).
    Status reopenPort();
    // Stores bytes in BufferCom as the reader does, without the port and
    // without the capture file (the diagnostics window's replay).
    void storeBytes(const QByteArray& bytes);

    // --- state --------------------------------------------------------------
    // The receive buffer; its size is PunteroEscritura + 1 once a byte has
    // been stored since the last reset.
    const ReceiveBuffer& BufferCom() const { return buffer_; }
    int64_t PunteroEscritura() const { return escritura_; }
    int64_t PunteroLectura() const { return lectura_; }
    uint8_t ModeloContaVoltes() const { return decoder_.ModeloContaVoltes; }
    const EventDecoder& decoder() const { return decoder_; }
    EventDecoder& decoder() { return decoder_; }
    // The capture file of the running race (the race name in the box while
    // no run is on).
    QString captureFilePath() const;

private:
    class Host;
    friend class Host;

    // Timer1 off, the port closed and opened again, Timer1 on when it opened.
    Status reconnect();
    void readerFailed();
    // The port's pending bytes into the buffer and the capture file: the
    // capture's write, nothing when the port could not be read.
    std::optional<Status> readPort();
    // What the port holds, into the buffer and the capture file; a failed
    // capture is reported.
    void readPending();
    // One pass of the decoder over the stored bytes; true when it read to
    // the end of them.
    bool decodeStored();
    void reportCaptureFailure(const ErrorInfo& e);
    // A step's name: "<screen> <step>" (the screen's name as it stands when
    // the step fails) or the step alone; made into a text only for a fault.
    struct StepName {
        std::optional<RunKind> run;
        const QString& step;
        QString text() const;
    };
    // Runs a run object's or observer's call: a failure it returns or throws
    // becomes a fault of `step`.
    template <class F>
    void guarded(const StepName& step, F&& f);
    // Calls f(observer) for every observer, each call guarded.
    template <class F>
    void tellObservers(F&& f);
    // The number a lane count text reads (nullopt: not a number).
    struct LaneCountText {
        std::optional<double> value;
        void set(const QString& t);
    };
    // The boxes the tick left waiting: the model mismatch, the faults, the
    // other parts' boxes; one at a time, never inside the tick.
    void tellPending();

    // The run in progress, null when there is none.
    ActiveRun* activeRun() const;

    Arvendo& app_;
    RaceSession* session_ = nullptr;
    LinkPort* port_;
    QString configuredModel_;
    std::optional<QString> fixedModel_;  // the run's model while a run is fixed
    QString raceName_;
    LaneCountText raceLanes_;
    LaneCountText quickLanes_;
    std::optional<int> fixedLanes_;
    QString fixedRaceName_;
    QHash<RunKind, RunObject*> runs_;
    ObserverList<LinkObserver> observers_;
    std::function<void(const Fault&)> faultReporter_;
    std::vector<Fault> pendingFaults_;
    std::vector<std::function<void()>> pendingTells_;
    QStringList reportedSteps_;  // steps reported in this run
    uint64_t faults_ = 0;
    bool telling_ = false;  // a box of the link is open

    ReceiveBuffer buffer_;
    int64_t escritura_ = -1;
    int64_t lectura_ = 0;
    EventDecoder decoder_;

    bool timer1_ = false;
    bool timer2_ = false;
    std::function<void(LinkTimer, bool)> timerListener_;
    bool inReader_ = false;
    bool inDecoder_ = false;
    bool mismatchPending_ = false;
    bool captureReported_ = false;
    uint64_t resets_ = 0;
};

}  // namespace vk::link
