#pragma once
// The heat's phase and the commands that move a heat, without widgets: the
// run owns one HeatStage (the phase of its heat, what the last segment left
// pending) and moves it through its own operations only; the race screen
// binds its tools and hidden buttons to it and sends the lap counter's
// phases and the operator's commands to the run.
#include <algorithm>
#include <set>
#include <utility>

namespace vk {

// The phase of the heat. The race screen's tools and the heat commands
// follow it, never the state of a button.
enum class HeatPhase {
    Loaded,        // as the screen opens: every tool as designed, no heat has run on it
    Waiting,       // between lane segments: waiting for the next start
    Running,       // from the first start phase of a segment
    SegmentEnded,  // the lap counter ended the segment: the lane change follows
    Aborted,       // the heat was aborted: the question follows
    ComaOpen,      // the heat is finished and its coma is being entered
    Finished,      // the coma was closed: the next heat may be loaded
};
// Between segments or heats: the heat may be moved, repeated or finished.
inline bool betweenSegments(HeatPhase phase)
{
    return phase == HeatPhase::Loaded || phase == HeatPhase::Waiting || phase == HeatPhase::Finished;
}

// The operations of a heat the screen runs from its tools and timers.
enum class HeatCommand {
    RepeatHeat,          // "Repetir manga"
    NextHeat,            // "Siguiente manga"
    LaneChange,          // "Cambio de carril"
    RepeatLane,          // "Repetir carril"
    PreviousHeat,        // "Manga anterior"
    FinishHeat,          // "Terminar manga": the coma panel
    PreviousLaneChange,  // "Cambio de carril anterior"
};

// Whether `phase` allows `command`: every command between segments and
// heats only, none while a segment runs, ends or is aborted, none over the
// coma panel.
inline bool heatCommandAllowed(HeatCommand, HeatPhase phase) { return betweenSegments(phase); }

// The heat's phase, owned by the run. Only this class changes it.
class HeatStage {
public:
    HeatPhase phase() const { return phase_; }
    bool allows(HeatCommand command) const { return heatCommandAllowed(command, phase_); }
    // A close request is taken between segments and heats and over the coma
    // panel; while a segment runs or waits for its follow-up, only when the
    // race is being closed (`closing`).
    bool mayClose(bool closing) const { return closing || betweenSegments(phase_) || phase_ == HeatPhase::ComaOpen; }

    // The phase the operator's or the heat's flow sets (a heat loaded, the
    // coma panel, a command run), as it is: tests set a stage up with it.
    void set(HeatPhase phase) { phase_ = phase; }
    // The heat's own flow reaches `phase`: true when the phase it is in
    // allows it (else nothing changes). A heat is loaded from any phase;
    // the heat waits for a start from any phase but a running segment and
    // the coma panel; the coma panel opens between segments and heats and
    // closes into Finished. A segment runs, ends or is aborted only by the
    // lap counter's phases and laps below.
    bool reach(HeatPhase phase)
    {
        bool allowed = false;
        switch (phase) {
        case HeatPhase::Loaded: allowed = true; break;
        case HeatPhase::Waiting: allowed = phase_ != HeatPhase::Running && phase_ != HeatPhase::ComaOpen; break;
        case HeatPhase::ComaOpen: allowed = betweenSegments(phase_); break;
        case HeatPhase::Finished: allowed = phase_ == HeatPhase::ComaOpen; break;
        case HeatPhase::Running:
        case HeatPhase::SegmentEnded:
        case HeatPhase::Aborted: allowed = false; break;
        }
        if (allowed) {
            phase_ = phase;
            // A heat loaded anew has nothing of an earlier one pending.
            if (phase == HeatPhase::Loaded) interruptedRun_ = 0;
        }
        return allowed;
    }

    // The lap counter's phases. A segment starts when the counter starts
    // it, whatever timer or box the follow-up of the last one waits for.
    struct Start {
        bool taken = true;               // the start moved the stage
        bool laneChangeFirst = false;    // the pending lane change is made now, before any lap
        bool questionWithdrawn = false;  // the segment is run again: the seats stay
        bool abortedRunErased = false;   // and the laps of its aborted run go
        int voidRun = 0;                 // the run whose laps go (abortedRunErased)
    };
    // The start phase of a segment: the segment runs as a new run (its
    // number one above the last); what was pending of the segment before is
    // settled. Also over the coma panel (its frames are decoded once its
    // answer comes): the lap counter runs the heat on, and the panel's
    // answer no longer applies.
    Start segmentStarted()
    {
        // A run the program was stopped in, which the counter now starts
        // again, is void like an aborted one.
        if (voidRun_ == 0 && interruptedRun_ != 0) voidRun_ = interruptedRun_;
        const Start s{true, laneChangePending_, questionPending_, voidRun_ != 0, voidRun_};
        // The void run's laps go now.
        if (voidRun_ != 0) erased_.insert(voidRun_);
        laneChangePending_ = questionPending_ = false;
        voidRun_ = 0;
        interruptedRun_ = 0;
        ++run_;
        phase_ = HeatPhase::Running;
        return s;
    }
    // A lap came with no start of its segment seen. On a heat resumed in a
    // running segment the lap is that run's, which goes on; else, between
    // segments and heats and over the coma panel, the lap starts the segment
    // as a start would have (a new run, what the segment before left pending
    // settled). While a segment runs, ends or is aborted the lap changes
    // nothing here (`taken` false).
    Start lapWithoutStart()
    {
        if (phase_ != HeatPhase::Loaded && phase_ != HeatPhase::Waiting && phase_ != HeatPhase::Finished &&
            phase_ != HeatPhase::ComaOpen)
            return Start{false};
        if (interruptedRun_ == 0) return segmentStarted();
        run_ = std::max(run_, interruptedRun_);
        interruptedRun_ = 0;
        phase_ = HeatPhase::Running;
        return Start{};
    }
    // The end of a segment: the lane change follows (at its time, or at the
    // next start if that comes first). Only a running segment ends (a heat
    // resumed in one included): a stray end changes nothing (false).
    bool segmentEnded()
    {
        if (phase_ == HeatPhase::SegmentEnded) return true;
        if (phase_ != HeatPhase::Running && !(phase_ == HeatPhase::Loaded && interruptedRun_ != 0)) return false;
        interruptedRun_ = 0;
        phase_ = HeatPhase::SegmentEnded;
        laneChangePending_ = true;
        return true;
    }
    // An abort, from the lap counter or the menu: the question follows.
    // Over the coma panel the heat stays as it is (false).
    bool aborted()
    {
        if (phase_ == HeatPhase::ComaOpen) return false;
        // Only an abort of a running segment voids laps, those of its run:
        // one after the end of a segment leaves that segment's laps as they
        // are, and its lane change stays due at the counter's next start
        // (the question, answered, settles it first). A run void already
        // stays void until it is erased or a command settles it; a run the
        // program was stopped in is the one aborted.
        if (voidRun_ == 0) {
            if (phase_ == HeatPhase::Running)
                voidRun_ = run_;
            else if (interruptedRun_ != 0)
                voidRun_ = interruptedRun_;
        }
        interruptedRun_ = 0;
        if (phase_ != HeatPhase::SegmentEnded) laneChangePending_ = false;
        phase_ = HeatPhase::Aborted;
        questionPending_ = true;
        return true;
    }
    // A heat left between two segments and resumed on the ended one: its
    // lane change is still to come.
    void laneChangeDue() { laneChangePending_ = true; }
    // A heat left with its running segment aborted, resumed on that
    // segment's seats: run `voidRun`'s laps stay void until the counter runs
    // the segment again or the lane is repeated.
    void abortedRunDue(int voidRun)
    {
        voidRun_ = voidRun;
        laneChangePending_ = false;
    }
    // A heat left while its segment ran (the program stopped, or the race
    // was left), resumed on that segment's seats: the laps that come on
    // belong to run `run`; a start of the counter runs the segment again,
    // and run `run`'s laps are then void like an aborted run's.
    void runInterruptedDue(int run)
    {
        interruptedRun_ = run;
        run_ = std::max(run_, run);
    }
    int interruptedRun() const { return interruptedRun_; }

    bool laneChangePending() const { return laneChangePending_; }
    bool questionPending() const { return questionPending_; }
    // The lane change's time has come: true when it is still pending (then
    // it is no longer).
    bool takeLaneChange() { return std::exchange(laneChangePending_, false); }
    // The same for the question after an abort.
    bool takeQuestion() { return std::exchange(questionPending_, false); }
    // A heat command was run: whatever was pending is settled by it. The
    // lane's repeat asks first: until its erase is done the aborted run
    // stays void, and a start of the counter that runs the segment again
    // (the repeat declined, the seats where they were) erases it then.
    void commandRun(HeatCommand command)
    {
        laneChangePending_ = questionPending_ = false;
        // A command between segments keeps the laps of a run the program
        // was stopped in: they are the segment's.
        interruptedRun_ = 0;
        if (command != HeatCommand::RepeatLane) voidRun_ = 0;
    }
    // The repeated lane's laps have left the file.
    void laneRepeated()
    {
        if (voidRun_ != 0) erased_.insert(voidRun_);
        voidRun_ = 0;
    }
    // Whether the laps of run `run` were erased (its segment run again or
    // its lane repeated after an abort): nothing more belongs to it.
    bool runErased(int run) const { return run != 0 && erased_.count(run) != 0; }

    // The heat's abort: the run whose laps are void (0 when none), and the
    // gate the menu's abort closes: while it is closed the link drops every
    // frame of the race screen but a start (CarreraAbortada).
    int voidRun() const { return voidRun_; }
    bool CarreraAbortada() const { return gate_; }
    void setCarreraAbortada(bool closed) { gate_ = closed; }

    // The run in progress or last run: each start of the counter numbers
    // its segment's run one above the last, and each lap row carries it.
    int run() const { return run_; }
    // The last run the race file knows of, at the heat's load.
    void setRun(int run) { run_ = run; }

private:
    HeatPhase phase_ = HeatPhase::Loaded;
    bool laneChangePending_ = false;
    bool questionPending_ = false;
    int voidRun_ = 0;
    int interruptedRun_ = 0;
    int run_ = 0;
    bool gate_ = false;
    std::set<int> erased_;
};

}  // namespace vk
