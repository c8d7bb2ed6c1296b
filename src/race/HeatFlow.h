#pragma once
// The flow of the running race heat, without widgets: the lap counter's
// phases (a start, the end, an abort) and the laps that come without a
// start; the lane change after the end and its time (Timer2), the question
// after an abort and its time (Timer3), on the program's clock; the
// operator's abort and heat commands (lane change and its undo, repeat the
// lane, repeat the heat, next and previous heat, finish the heat and its
// coma). The run's life makes it at the heat's start, with the heat's
// model, and lets it go at the run's end; a race screen attaches to it
// while it shows the heat, draws its model and stage and hands it the
// operator's clicks, and decides nothing.
//
// It is the one that moves the run's heat, lane segment, stage, run number
// and void run while the heat runs (through the run's operations), and
// keeps them in the race file after each move.
//
// Every box it opens records where the heat was (a ticket) and its answer
// applies only there: when the lap counter has moved the heat meanwhile, the
// command the answer would run is refused and the operator told what
// changed.
#include "ClockTimer.h"
#include "ComaEntry.h"
#include "HeatMoves.h"
#include "HeatStage.h"
#include "HeatTicket.h"
#include "LaneChange.h"
#include "RaceScreenModel.h"
#include "RaceSession.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace vk {

class Arvendo;
class HeatHeldLaps;
class RaceHeatServices;
class RaceScreenHost;

// What the flow asks of the run around it: the link, the heat loader and
// the 40-panel screen (heat), the laps the race file has not taken yet
// (heldLaps), the restart of a repeated heat (host) and the live
// classification (CarregaGen with a lane segment). A missing one is
// reported once, by its name.
struct HeatFlowServices {
    RaceHeatServices* heat = nullptr;
    HeatHeldLaps* heldLaps = nullptr;
    RaceScreenHost* host = nullptr;
    std::function<void(int cambioCarril)> classification;
};

class HeatFlow : public QObject, public HeatAnswers {
    Q_OBJECT
public:
    // `model` is the heat as a screen draws it (the run's life makes it with
    // the flow); none: the flow makes its own.
    HeatFlow(Arvendo& app, RaceSession& session, std::shared_ptr<RaceScreenModel> model = nullptr);
    ~HeatFlow() override;

    // The heat as a screen draws it: the run's working tables, lane grid,
    // lane rotation and the texts, which the heat's load lays out.
    RaceScreenModel& model() { return *model_; }
    void setServices(const HeatFlowServices& services) { services_ = services; }
    const HeatFlowServices& services() const { return services_; }
    // While it is set, the boxes the flow opens belong to the window it
    // gives (the race screen): a guard that stands while a box is open.
    std::function<std::shared_ptr<void>()> boxOwner;

    // The run's stage; once the flow is retired, the stage it left.
    const HeatStage& stage() const;
    // The flow no longer moves anything (the screen that showed its heat
    // unloaded, or another flow took the run): its timers stop, its
    // entries do nothing, its stage stays as it was.
    void retire();
    bool retired() const { return retired_; }

    // ---- the lap counter --------------------------------------------------
    // A phase of the lap counter, before any window hears of it.
    void counterPhase(uint8_t fase);
    // A lap is about to be counted: with no start seen, the segment runs.
    void lapComing();

    // ---- the operator -----------------------------------------------------
    // "Abortar carrera": the gate closes until the counter's next start, the
    // question follows.
    void menuAbort();
    // A heat command: run when the phase allows it (false: refused, nothing
    // changed). Its boxes' answers apply where the heat was when it began.
    bool command(HeatCommand command);
    // The coma panel's buttons: accept (saves and closes) and close. The
    // frames the lap counter sent while the panel showed are decoded first:
    // a run the counter began meanwhile refuses the accept (the heat goes
    // on as the counter runs it) and closes the panel.
    void acceptComa();
    void closeComa();
    ComaEntry& coma() { return coma_; }
    // The heat's run starts: its first segment, the abort gate open, the
    // phase of a heat just loaded.
    void heatStarted();

    // ---- the heat resumed -------------------------------------------------
    // The void run's laps of a heat resumed on an aborted segment leave the
    // race file and the tables: true when they did.
    bool eraseAbortedRun(int voidRun);

    // ---- time -------------------------------------------------------------
    // The lane change after the end (one-shot, armed with the run's
    // lane-change time; 1 ms: ask the operator first) and the question after
    // an abort (6000 ms, one-shot).
    ClockTimer* Timer2 = nullptr;
    ClockTimer* Timer3 = nullptr;
    void Timer2_Timer();
    void Timer3_Timer();
    // The lane-change time from now on (seconds; 0 asks the operator first,
    // -1 no number), kept in the run: a lane change already armed is armed
    // again with it, as a timer whose interval is set while it runs.
    void takeLaneChangeTime(int seconds);

    // ---- the boxes --------------------------------------------------------
    // Where the heat is as a box opens now (its run, heat, segment, phase,
    // seats); none without a run.
    std::optional<BoxTicket> openBox();
    // The one rule every box of the running heat answers through: the run,
    // when the answer of the box opened at `asked` still applies as `what`
    // (BoxAnswer); null when it does not, and the operator has been told
    // what changed (nothing is said once the run is over). A box that stays
    // open gives the caption of its button (`again`): the operator is told
    // to press it again for the heat as it is now.
    ActiveRun* answerApplies(const BoxTicket& asked, BoxAnswer what, const QString& again = QString());
    // HeatAnswers: the heat command under way goes ahead where it began.
    ActiveRun* commandGoesAhead() override;

    // Before the heat is left (another heat, its repeat, the screen's
    // close): the laps the race file has not taken yet are written again;
    // when some still are not, the operator says whether to go on. The laps
    // of heat `erasedHeat` (0: none) are not counted: they go with it.
    bool mayLeaveHeat(int erasedHeat);

    // The messages of the race screen's table in the running language.
    QString mensaje(int i) const { return model_->mensaje(i); }

Q_SIGNALS:
    // The stage moved: the tools and the heat buttons follow it.
    void stageChanged();
    // A lap came before the segment's start was seen: the heat is under way.
    void runningWithoutStart();
    // A heat command the phase allowed begins (before its boxes).
    void heatCommandRun(vk::HeatCommand command);
    // The coma panel opens (true) or closes.
    void comaPanelShown(bool shown);
    // The hourglass while the seats move.
    void busy(bool on);
    // "Repetir manga" is carried out: the screen that shows the heat goes,
    // and the heat starts again on a new one.
    void heatRestarting();

private:
    ActiveRun* run();
    // The frames the lap counter sent that wait in the link are decoded now,
    // under the heat as it stands (not over the coma panel, whose answer
    // decodes them itself).
    void decodeWaiting();
    // A notice of the flow, owned by the window boxOwner gives.
    void tell(const QString& text, int flags);
    // A failed step is told once, after the lap counter's tick when it came
    // in one (the link goes on decoding meanwhile); the same failure of the
    // heat's stored state is not told again until a save has worked.
    void reportOnce(const Status& s);
    void runCommand(HeatCommand command);
    // The coma panel's answer: the frames sent meanwhile decoded, then true
    // when the heat is still where the panel opened; else the operator is
    // told (when `tellRefusal`) and the panel closes without a result.
    bool comaStillApplies(bool tellRefusal);
    // The lap counter ran the heat on over the coma panel: it closes
    // without a result, the link on again.
    void comaOverrun();
    // What a start (or a lap without one) settles of the segment before.
    void settleStart(const HeatStage::Start& start);
    // The timers' work, once each tick is let through.
    void laneChangeTick();
    void questionTick();
    void repeatHeat();
    // A heat is loaded (or moved to) and waits for its start.
    void heatLoaded();
    void aborted();
    void store();
    void report(const Status& s);
    void reportMissing(const char* name);
    RaceHeatServices* heatServices();
    void joinOperations();

    Arvendo& app_;
    RaceSession& session_;
    std::shared_ptr<RaceScreenModel> model_;
    HeatFlowServices services_;
    LaneChangeFlow lane_;
    HeatMoves moves_;
    ComaEntry coma_;
    bool retired_ = false;
    HeatStage lastStage_;
    // The ticket of the command under way (its boxes' answers apply there).
    std::optional<BoxTicket> commandTicket_;
    std::optional<HeatCommand> commandRunning_;
    // Where the heat was as the coma panel opened, and its answer under way
    // (the frames sent meanwhile being decoded).
    std::optional<BoxTicket> comaTicket_;
    bool answeringComa_ = false;
    // A timer's tick waits for the operator at its box (asking); another
    // tick of it came meanwhile (again) and is looked at once the box has
    // closed.
    struct FollowUp {
        bool asking = false;
        bool again = false;
    };
    FollowUp laneChange_;
    FollowUp question_;
    void tickOnce(FollowUp& followUp, void (HeatFlow::*work)());
    bool missingShown_ = false;
    // The last failure of the heat's stored state that was told.
    ErrorInfo storeFailure_;
};

}  // namespace vk
