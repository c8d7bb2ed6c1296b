#pragma once
// The run's life of a race, a quick race, a timed heat and a practice, as
// the workspace starts it: the race panel's start (btnGOC_Click, through
// RaceLaunch), the quick race's (Command17_Click), the practice panel's
// (btnGO), the heat loading (CargaManga), the repeat of a heat, the heat
// moves, the practice's next turn, the corrections of a running heat, the
// laps the race file has not taken yet and the end of the run. It opens no
// window itself: the run windows (RunScreens) do, and the lap's fan-out
// (RaceLapFanOut) redraws them. One instance per workspace, made by Program.
#include "ErrorInfo.h"
#include "QuickRaceLaunch.h"
#include "RaceHeatRun.h"
#include "RaceLaunch.h"
#include "RaceScreenHost.h"
#include "RaceSeams.h"
#include "RaceServices.h"
#include "RaceSession.h"
#include "RunRoles.h"
#include "Table2D.h"
#include "frmConfig.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmPilotsEquips.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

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
                    public RaceScreenHost,
                    public iface::CorrectionWindows {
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
    // The correction dialogs (frmMasMenos, frmModMan), built with the
    // corrections; until then their tools report them missing.
    std::function<void(const QString& prompt, const QString& caption, const QString& laneBox)> lapCorrection;
    std::function<void()> manualEntry;
    // The heat operations of the lane rotation, the heat moves and the coma.
    std::function<void(frmCarreraVPT& screen, HeatCommand command)> heatOperation;
    // What those operations ask of the link, the heat loader and the
    // 40-panel screen.
    RaceHeatLink& heatLink() { return *heatLink_; }
    // The teams of the running heat's seats (their codes in the plan the
    // run started with): the teams on the track.
    std::vector<int64_t> teamsOnTrack() const;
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
    Status loadRaceScreen() override;
    Status cargaManga(int manga) override;
    void restoreLaneSegment(int segment) override;
    void laneChangeDue() override;
    void showRaceScreen() override { screens_.showRaceScreen(); }
    Status showTimedHeatScreen(int lanes) override { return screens_.showTimedHeatScreen(lanes); }
    void showInter32() override { screens_.showInter32(); }
    void showInterface() override { screens_.showInterface(); }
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
    void CerrarCarrera() override { screens_.CerrarCarrera(); }
    Status resetPort(bool readerOn) override;
    void showDiagnostics() override { screens_.showDiagnostics(); }
    void toggleStandings() override { screens_.toggleStandings(); }
    void showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox) override;
    void showManualEntry() override;
    void showGeneral(const GeneralPrintArgs& args) override { screens_.showGeneral(args); }
    void setInter32Caption(const QString& text) override { screens_.setInter32Caption(text); }
    // Queued: see startHeatAgain.
    void restartHeat(bool quickRace, int manga) override;
    // The heat `manga` started again by the race panel's (the quick race's)
    // start, the old screens closed.
    void startHeatAgain(bool quickRace, int manga);
    void heatCommand(HeatCommand command) override;
    size_t writeHeldLaps(int erasedHeat) override;
    void heatErased(int manga) override;

    // ---- the correction boxes ------------------------------------------------
    // iface::CorrectionWindows: "Cambio Piloto" of the 40-panel screen shows
    // the team roster window frmPilotsEquips, made at its first opening and
    // unloaded with the run windows.
    void showPilotChange() override;
    frmPilotsEquips* pilotsEquips() const { return pilotsEquips_; }
    // frmMasMenos, the lap correction box of the race screen's "+" / "-",
    // of the standings window's and of the 40-panel screen's keys.
    frmMasMenos* masMenos() const { return masMenos_; }
    // frmModMan, the manual entry window of the race screen's tool ModMan.
    frmModMan* modMan() const { return modMan_; }
    // Shows a correction window modally (by default its exec()).
    std::function<void(QDialog* dialog)> showModal;
    // showModal, with the race screen's lane changes held while it shows.
    void execCorrection(QDialog* dialog);

    // ---- the race heat's laps and phases ----------------------------------
    // The run object the link hands the race screen's events to, while a
    // race screen is loaded.
    RaceHeatRun* heatRun() const { return heatRun_.get(); }
    // The race heat's run object let go (unregistered from the link).
    void dropHeatRun();

private:
    // The race file for a correction, once a heat runs and the held laps are in.
    Result<std::shared_ptr<Database>> correctionDatabase();
    void report(const Status& s);
    // GravaOK(False): the chosen driver now drives his team.
    Status changeDriver(const std::optional<corrections::ChosenDriver>& driver, bool reattribute);
    // The run's driver of `team` with his name, as the lane panels show him.
    SeatDriver teamDriver(int64_t team);
    // The manual entry: the rows, the heat reloaded, the segment restored.
    corrections::ManualEntryResult applyManualEntry(const std::vector<corrections::ManualLane>& entries);
    // The seats back on the lanes of lane segment `segment` after a reload.
    void restoreSegment(int segment);
    corrections::LapCorrectionResult correctLaps(const QString& lane, const QString& count, bool add, const QString& totalWord);
    QWidget* parentForWindow() const { return screens_.parentForWindow(); }
    void own(QWidget* w) { screens_.own(w); }
    iface::frmInter32* inter32() const { return screens_.inter32(); }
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
    QPointer<frmPilotsEquips> pilotsEquips_;
    QPointer<frmMasMenos> masMenos_;
    QPointer<frmModMan> modMan_;
    // The lane segment and the seats on its lanes (ArrayClas in lane order)
    // as the open correction box was opened: its correction lands there,
    // also after a lane change the lap counter's start made meanwhile.
    struct TypedSegment {
        int segment = 0;
        Table2D clas;
    };
    std::optional<TypedSegment> typedFor_;
    // The reload of the heat from the race file after rows were written for
    // an earlier segment than the running one, back at the running one.
    Status reloadHeatAtSegment();
};

}  // namespace vk
