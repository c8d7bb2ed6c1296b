#pragma once
// The run's life of a race, a quick race, a timed heat and a practice, as
// the workspace starts it: the race panel's start (btnGOC_Click, through
// RaceLaunch), the quick race's (Command17_Click), the practice panel's
// (btnGO), the heat loading (CargaManga), the repeat of a heat, the
// practice's next turn, the race heat's run object and the end of the run.
// It opens no window itself: the run windows (RunScreens) do, the lap's
// fan-out (RaceLapFanOut) redraws them. Each race screen it loads is handed
// the part that does each piece of its work: this life (RaceScreenHost), the
// run windows (its tools' windows, its teardown), the corrections (its
// correction tools), the held laps and the heat link; the heat commands run
// on the screen itself. One instance per workspace, made by Program.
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
class HeatLoader;
class HeldLaps;
struct SeatDriver;
class HistorialWriter;
class LiveClassification;
class RaceHeatLink;
class RaceLapFanOut;
class TeamSummary;

class RaceRunLife : public QObject,
                    public RunLauncher,
                    public HeatLoad,
                    public RunEnding,
                    public LaunchWindows,
                    public QuickLaunchWindows,
                    public RaceScreenHost {
    Q_OBJECT
public:
    // `screens` opens and shows the run's windows; `fanOut` redraws them at
    // each lap and phase of the race heat; `writer` writes the race laps,
    // and `held` keeps those the race file has not taken yet.
    RaceRunLife(frmConfig& workspace, RunScreens& screens, RaceLapFanOut& fanOut, TeamSummary& summary,
                LiveClassification& classification, HistorialWriter& writer, HeldLaps& held);
    ~RaceRunLife() override;

    // ---- RunLauncher: btnGOC_Click, Command17_Click -------------------------
    void startRace() override { btnGOC_Click(); }
    void startQuickRace() override;
    // HeatLoad: CargaManga.
    Status loadHeat(const QString& formulario, int manga) override;
    // RunEnding: the run's screens have closed: what it fixed at its start is
    // let go.
    void endRun() override;
    void btnGOC_Click();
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
    RaceLaunch& launch() { return *launch_; }
    QuickRaceLaunch& quickLaunch() { return *quickLaunch_; }

    // ---- LaunchWindows ---------------------------------------------------
    LaunchPanel panel() const override;
    QString mensaje(int n) const override;
    void setBusy(bool busy) override;
    bool validaCambioCarril() override;
    void setGroupingsText(const QString& text) override;
    void generateGroupings() override;
    void startLink() override;
    void closeEarlierRaceScreen() override;
    Status loadRaceScreen() override;
    Status cargaManga(int manga) override;
    void restoreLaneSegment(int segment) override;
    void laneChangeDue() override;
    bool eraseAbortedRun(int voidRun) override;
    void setHeatGridRowStyle() override;
    void lockRacePanel() override;
    void commonEnd() override;

    // ---- QuickLaunchWindows (the rest is shared with LaunchWindows) ----------
    QuickLaunchPanel quickPanel() const override;
    void hideRunPanels() override;
    bool validaCambioCarrilR() override;
    QString quickLaneChangeList() const override;
    void quickToolbarOff() override;
    void disableRacesTab() override;

    // ---- RaceScreenHost ----------------------------------------------------
    QStringList workspaceMensajes() const override;
    void raceScreenUnloaded(bool quickRace) override;
    Status resetPort(bool readerOn) override;
    // Queued: see startHeatAgain.
    void restartHeat(bool quickRace, int manga) override;
    // The heat `manga` started again by the race panel's (the quick race's)
    // start, the old screens closed.
    void startHeatAgain(bool quickRace, int manga);

    // ---- the race heat's laps and phases ----------------------------------
    // The run object the link hands the race screen's events to, while a
    // race screen is loaded.
    RaceHeatRun* heatRun() const { return heatRun_.get(); }
    // The race heat's run object let go (unregistered from the link).
    void dropHeatRun();

private:
    void report(const Status& s);
    frmCarreraVPT* raceScreen() const { return screens_.raceScreen(); }
    void missing(const QString& what);
    frmConfig& w_;
    Arvendo& app_;
    RaceSession& session_;
    RunScreens& screens_;
    RaceLapFanOut& fanOut_;
    TeamSummary& summary_;
    LiveClassification& classification_;
    HistorialWriter& writer_;
    HeldLaps& held_;
    HeatCorrections* corrections_ = nullptr;
    std::unique_ptr<RaceLaunch> launch_;
    std::unique_ptr<QuickRaceLaunch> quickLaunch_;
    void wireQuickRace();
    std::unique_ptr<HeatLoader> loader_;
    std::unique_ptr<RaceHeatLink> heatLink_;
    std::unique_ptr<RaceHeatRun> heatRun_;
    // The practice `fixed` starts (its lanes read from `lanesText` when
    // `lanesRead`).
    void startPractice(const RunDefinition& fixed, bool lanesRead, const QString& lanesText);
    // The definition of the run that ended last, which a repeat of its heat
    // starts from again.
    RunDefinition endedRun_;
    const QObject* liveScreen_ = nullptr;  // the screen the run object serves
};

}  // namespace vk
