#pragma once
// The run windows of a race and what joins them to the workspace: the race
// panel's start (btnGOC_Click, through RaceLaunch), the practice panel's
// start (btnGO), the heat loading (CargaManga), the teardown of the run
// windows (CerrarCarrera), and everything the race screen and the interface
// screens ask of the workspace. One instance per workspace, created with it
// (main, tests); it owns the team summary, the live classification and the
// race screen's heat loader, and opens the run windows on demand.
#include "ErrorInfo.h"
#include "RaceHeatRun.h"
#include "QuickRaceLaunch.h"
#include "RaceLaunch.h"
#include "RaceScreenHost.h"
#include "RaceSession.h"
#include "RaceSeams.h"
#include "RaceServices.h"
#include "frmConfig.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "Table2D.h"
#include "frmPilotsEquips.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vk::iface {
class CommandPort;
class InterfacePanelSource;
class InterfaceScreens;
class frmInter32;
class frmInterface;
}  // namespace vk::iface
namespace vk::link {
class frmDebug;
}

namespace vk {

class frmCarreraGen;
class frmCrono;
class TimedHeatHost;
class frmCarreraVPT;
class frmGeneral;
class HeatLoader;
class HistorialWriter;
class RaceLapSummary;
class Inter32LanePanels;
class Inter32SeatPanels;
struct SeatDriver;
class LiveClassification;
class RaceHeatLink;
class TeamSummary;

class RaceRunWindows : public QObject,
                       public RunLauncher,
                       public HeatLoad,
                       public vk::RunWindows,
                       public LaunchWindows,
                       public QuickLaunchWindows,
                       public RaceScreenHost,
                       public iface::RaceScreenClock,
                       public iface::CorrectionWindows,
                       public RaceHeatObserver {
    Q_OBJECT
public:
    // `panels` makes the 40-panel screen's lane panels.
    RaceRunWindows(frmConfig& workspace, iface::InterfacePanelSource& panels);
    ~RaceRunWindows() override;

    // ---- the typed services (wired on the application context) ------------
    // RunLauncher: btnGOC_Click, Command17_Click.
    void startRace() override { btnGOC_Click(); }
    void startQuickRace() override;
    // HeatLoad: CargaManga.
    Status loadHeat(const QString& formulario, int manga) override;
    // RunWindows (the application's and the interface screens'): CerrarCarrera.
    void CerrarCarrera() override;
    // The run's screens have closed: what it fixed at its start is let go.
    void endRun();
    // The workspace closes: laps the race file has not taken yet are tried
    // once more, and the operator is asked (message 22 of the race screen)
    // while some still wait.
    bool mayCloseWorkspace() override;
    void setClosingWithWorkspace(bool on) override { closingWithWorkspace_ = on; }
    void btnGOC_Click();
    // The practice panel's start.
    void btnGO_Click();
    // "Siguiente turno" of the practice screen: the practice that runs moves
    // its pilots one lane on and starts again, from what it fixed.
    void practiceNextTurn();
    // The practice screen: shown and laid out for `lanes` lanes. Built with
    // the practice screens; until then a practice start reports it missing.
    std::function<Status(int lanes)> showPracticeScreen;
    // The timed-heat screen frmCrono: shown and prepared for `lanes` lanes.
    // Unset: the program's own (openCronoScreen).
    std::function<Status(int lanes)> showCronoScreen;
    // Opens frmCrono on the workspace's link and race panel; the timed lane's
    // laps reach the 8-lane screen of their port on the four-port models.
    Status openCronoScreen(int lanes);
    frmCrono* cronoScreen() const;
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

    // ---- the windows ------------------------------------------------------
    frmCarreraVPT* raceScreen() const;
    iface::frmInter32* inter32() const;
    iface::InterfaceScreens& interfaceScreens() { return *interfaces_; }
    // The 8-lane screen of port `port` (0 to 3), loaded when missing and
    // owned from then on by these run windows, whoever asked for it (the
    // race, the timed heat, the practice).
    iface::frmInterface* interfaceScreen(int port);
    frmCarreraGen* standings() const;
    TeamSummary& summary() { return *summary_; }
    LiveClassification& classification() { return *classification_; }
    RaceLaunch& launch() { return *launch_; }
    // The port the interface screens send their command frames to (the
    // workspace's MSComm1 in the program); null: none, each send fails.
    void setCommandPort(iface::CommandPort* port);
    // Where new windows go (the main window's area); null: top-level.
    void setWindowParent(std::function<QWidget*()> parent) { windowParent_ = std::move(parent); }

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
    void showRaceScreen() override;
    Status showTimedHeatScreen(int lanes) override;
    void showInter32() override;
    void showInterface() override;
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
    QuickRaceLaunch& quickLaunch() { return *quickLaunch_; }

    // ---- RaceScreenHost ----------------------------------------------------
    QStringList workspaceMensajes() const override;
    void raceScreenUnloaded(bool quickRace) override;
    Status resetPort(bool readerOn) override;
    void showDiagnostics() override;
    void toggleStandings() override;
    void showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox) override;
    void showManualEntry() override;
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
    void showGeneral(const GeneralPrintArgs& args) override;
    void setInter32Caption(const QString& text) override;
    // Queued: see startHeatAgain.
    void restartHeat(bool quickRace, int manga) override;
    // The heat `manga` started again by the race panel's (the quick race's)
    // start, the old screens closed.
    void startHeatAgain(bool quickRace, int manga);
    void heatCommand(HeatCommand command) override;
    size_t writeHeldLaps(int erasedHeat) override;
    void heatErased(int manga) override;

    // ---- laps the race file has not taken yet ------------------------------
    // While laps are held (a full disk), this timer writes them again every
    // kHeldLapsRetryMs, in the order they came, also after the race screen
    // has gone; the race screen shows how many wait.
    static constexpr int kHeldLapsRetryMs = 1000;
    QTimer* heldLapsTimer() const { return heldLapsTimer_; }
    // Its tick.
    void retryHeldLaps();

    // ---- the race heat's laps and phases ----------------------------------
    // The run object the link hands the race screen's events to, while a
    // race screen is loaded.
    RaceHeatRun* heatRun() const { return heatRun_.get(); }
    HistorialWriter& historial() { return *writer_; }
    // The window steps of a lap: the interface screens' TiempoInterface and
    // the race screen's redraw of the seat.
    void raceLap(const RaceLap& lap) override;
    // The window steps of a phase: the standings back to the current lane
    // change, the interface lamps, the race screen, the panels' colour.
    void racePhase(const link::PhaseEvent& e) override;

    // ---- iface::RaceScreenClock ------------------------------------------
    bool raceScreenLoaded() const override;
    void setRaceClockText(const QString& text) override;

private:
    // The race file for a correction, once a heat runs and the held laps are in.
    Result<std::shared_ptr<Database>> correctionDatabase();
    void report(const Status& s);
    // GravaOK(False): the chosen driver now drives his team.
    Status changeDriver(const std::optional<corrections::ChosenDriver>& driver, bool reattribute);
    // The run's driver of `team` with his name, as the lane panels show him.
    SeatDriver teamDriver(int64_t team);
    // The correction of the box: the running heat's tables, the race file,
    // the plan and the team summary.
    // The manual entry: the rows, the heat reloaded, the segment restored.
    corrections::ManualEntryResult applyManualEntry(const std::vector<corrections::ManualLane>& entries);
    // The seats back on the lanes of lane segment `segment` after a reload.
    void restoreSegment(int segment);
    corrections::LapCorrectionResult correctLaps(const QString& lane, const QString& count, bool add, const QString& totalWord);
    QWidget* parentForWindow() const;
    // The held laps' count to the race screen; the retry timer on while
    // laps are held.
    void showHeldLaps();
    QTimer* heldLapsTimer_ = nullptr;
    bool closingWithWorkspace_ = false;
    uint64_t lostTold_ = 0;     // laps given up before the loss being told
    bool tellingLost_ = false;  // a loss told while laps still wait
    // The 40-panel screen, loaded when it is not; only the race screen's
    // load and the "Inter" tool load it.
    iface::frmInter32* loadInter32();
    // The 40-panel screen this run loaded is still open (not closed by a
    // teardown and waiting for its deletion).
    bool inter32Loaded() const;
    frmCarreraGen* loadStandings();
    // The standings shown beside the race screen's tools, clock and coma
    // panel, covering none of them.
    void placeStandings();
    // The one owner of every run window made here: the window closes by its
    // own rules; once it has accepted its close it is deleted later, by the
    // event loop (a box at the teardown), and what stands at the end of the
    // workspace goes with this object. Qt's delete-on-close is off for it, and
    // a parent the window may have only places it.
    void own(QWidget* w);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void missing(const QString& what);

    frmConfig& w_;
    Arvendo& app_;
    RaceSession& session_;
    iface::InterfacePanelSource& panelSource_;
    std::unique_ptr<TeamSummary> summary_;
    std::unique_ptr<LiveClassification> classification_;
    std::unique_ptr<RaceLaunch> launch_;
    std::unique_ptr<QuickRaceLaunch> quickLaunch_;
    void wireQuickRace();
    std::unique_ptr<iface::InterfaceScreens> interfaces_;
    std::unique_ptr<HeatLoader> loader_;
    std::unique_ptr<RaceHeatLink> heatLink_;
    std::unique_ptr<HistorialWriter> writer_;
    std::unique_ptr<RaceHeatRun> heatRun_;
    std::unique_ptr<RaceLapSummary> lapSummary_;
    std::unique_ptr<RaceTrace> trace_;
    void dropHeatRun();
    // The practice `fixed` starts (its lanes read from `lanesText` when
    // `lanesRead`).
    void startPractice(const RunDefinition& fixed, bool lanesRead, const QString& lanesText);
    std::unique_ptr<Inter32SeatPanels> seatPanels_;
    std::unique_ptr<Inter32LanePanels> lanePanels_;
    // The definition of the run that ended last, which a repeat of its heat
    // starts from again.
    RunDefinition endedRun_;
    QPointer<frmCarreraVPT> raceScreen_;
    const QObject* liveScreen_ = nullptr;  // the screen the run object serves
    QPointer<frmCrono> crono_;
    std::unique_ptr<TimedHeatHost> cronoHost_;
    QPointer<iface::frmInter32> inter32_;
    QPointer<frmCarreraGen> standings_;
    QPointer<frmGeneral> general_;
    QPointer<link::frmDebug> debug_;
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
    QList<QPointer<QWidget>> owned_;
    QSet<QObject*> closing_;
    std::function<QWidget*()> windowParent_;
    iface::CommandPort* commandPort_ = nullptr;
};

}  // namespace vk
