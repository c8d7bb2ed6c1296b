#pragma once
// The run's life of a race, a quick race, a timed heat and a practice, as
// the workspace starts it: what the race panel's start (RaceLaunch) and the
// quick race's (QuickRaceLaunch) do to the run's windows and link
// (LaunchWindows), the practice panel's start (btnGO), the heat loading
// (CargaManga), the repeat of a heat, the practice's next turn, the race
// heat's run object and the end of the run. The workspace starts the
// launches itself and answers for its own tabs (WorkspaceLaunch). The life
// opens no window itself: the run windows (RunScreens) do, the lap's
// fan-out (RaceLapFanOut) redraws them. Each race screen it loads is handed
// the part that does each piece of its work: the workspace (its message
// table), this life (RaceScreenHost), the run windows (its tools' windows,
// its teardown), the corrections (its correction tools), the held laps and
// the heat link; the heat commands run on the screen itself. One instance
// per workspace, made by Program.
#include "ErrorInfo.h"
#include "QuickRaceLaunch.h"
#include "RaceHeatRun.h"
#include "RaceLaunch.h"
#include "RaceScreenHost.h"
#include "RaceServices.h"
#include "RaceSession.h"
#include "RunRoles.h"
#include "frmConfig.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vk {

class frmCarreraVPT;
class HeatFlow;
class HeatLoader;
class HeldLaps;
struct SeatDriver;
class HistorialWriter;
class LiveClassification;
class RaceHeatLink;
class RaceLapFanOut;

class RaceRunLife : public QObject,
                    public HeatLoad,
                    public RunEnding,
                    public LaunchWindows,
                    public RaceScreenHost,
                    public HeatFlowOwner {
    Q_OBJECT
public:
    // `screens` opens and shows the run's windows; `fanOut` redraws them at
    // each lap and phase of the race heat; `writer` writes the race laps,
    // and `held` keeps those the race file has not taken yet.
    RaceRunLife(frmConfig& workspace, RunScreens& screens, RaceLapFanOut& fanOut,
                LiveClassification& classification, HistorialWriter& writer, HeldLaps& held);
    ~RaceRunLife() override;

    // HeatLoad: CargaManga.
    Status loadHeat(const QString& formulario, int manga) override;
    // RunEnding: the run's screens have closed: what it fixed at its start is
    // let go.
    void endRun() override;
    // The practice panel's start.
    void btnGO_Click();
    // "Siguiente turno" of the practice screen: the practice that runs moves
    // its pilots one lane on and starts again, from what it fixed.
    void practiceNextTurn();
    // The practice screen: shown and laid out for `lanes` lanes. Built with
    // the practice screens; until then a practice start reports it missing.
    std::function<Status(int lanes)> showPracticeScreen;
    // The corrections of a running heat: the race screen's correction tools,
    // the drivers its 40-panel seats show and the seats put back on a
    // stored lane segment. Unset, the tools report them missing.
    void setCorrections(HeatCorrections* corrections) { corrections_ = corrections; }
    HeatCorrections* corrections() const { return corrections_; }
    // What the race screen's heat operations ask of the link, the heat
    // loader and the 40-panel screen.
    RaceHeatLink& heatLink() { return *heatLink_; }
    // The starts a repeated heat runs again: the race panel's and the quick
    // race's. Unset, a repeat reports them missing.
    void setLaunches(RaceLaunch* race, QuickRaceLaunch* quick)
    {
        raceLaunch_ = race;
        quickLaunch_ = quick;
    }
    RaceLaunch* raceLaunch() const { return raceLaunch_; }
    QuickRaceLaunch* quickRaceLaunch() const { return quickLaunch_; }

    // ---- LaunchWindows: the run's windows and link at a start -------------
    void setBusy(bool busy) override;
    void startLink() override;
    void closeEarlierRaceScreen() override;
    void beginHeatRun() override;
    Status loadRaceScreen() override;
    Status cargaManga(int manga) override;
    void restoreLaneSegment(int segment) override;
    // The race screen the start loaded erases the void run's laps itself;
    // the launch, which has no widgets, reaches it here.
    bool eraseAbortedRun(int voidRun) override;
    std::function<bool()> openHeatBox() override;

    // ---- RaceScreenHost ----------------------------------------------------
    void raceScreenUnloaded(bool quickRace) override;
    Status resetPort(bool readerOn) override;
    // Queued: see startHeatAgain.
    void restartHeat(bool quickRace, int manga) override;
    // The heat `manga` started again by the race panel's (the quick race's)
    // start, the old screens closed.
    void startHeatAgain(bool quickRace, int manga);

    // ---- the race heat's laps and phases ----------------------------------
    // The run object the link hands a race heat's events to, from the heat
    // run's beginning to the run's end.
    RaceHeatRun* heatRun() const { return heatRun_.get(); }
    // The running heat's flow, for as long.
    HeatFlow* heatFlow() const override { return flow_.get(); }
    // The race heat's flow retired and its run object let go (unregistered
    // from the link): the run ends.
    void dropHeatRun();

private:
    void report(const Status& s);
    void missing(const QString& what);
    frmConfig& w_;
    Arvendo& app_;
    RaceSession& session_;
    RunScreens& screens_;
    RaceLapFanOut& fanOut_;
    LiveClassification& classification_;
    HistorialWriter& writer_;
    HeldLaps& held_;
    HeatCorrections* corrections_ = nullptr;
    RaceLaunch* raceLaunch_ = nullptr;
    QuickRaceLaunch* quickLaunch_ = nullptr;
    std::unique_ptr<HeatLoader> loader_;
    std::unique_ptr<RaceHeatLink> heatLink_;
    std::unique_ptr<RaceHeatRun> heatRun_;
    // The running heat's flow: made at the heat run's beginning, shared with
    // the race screens that show it (a screen may go later than the run
    // lets the flow go).
    std::shared_ptr<HeatFlow> flow_;
    // The practice `fixed` starts (its lanes read from `lanesText` when
    // `lanesRead`).
    void startPractice(const RunDefinition& fixed, bool lanesRead, const QString& lanesText);
    // The definition of the run that ended last, which a repeat of its heat
    // starts from again.
    RunDefinition endedRun_;
};

}  // namespace vk
