#pragma once
// The windows' lifetimes of a race's run: which run window is open, opening
// it, and closing them all (CerrarCarrera). It owns every run window: the
// race screen, the 40-panel and 8-lane screens (also those the practice asks
// for), the timed heat, the standings, the classification, the diagnostics
// and the correction boxes. A window closes by its own rules; once it has
// accepted its close, the event loop deletes it: none is deleted inside its
// own event handler. One instance per workspace, made by Program; what a
// run does lives in RaceRunLife, its corrections in RunCorrections, what a
// lap shows in RaceLapFanOut.
#include "ErrorInfo.h"
#include "RaceServices.h"
#include "RaceSeams.h"
#include "RunClosing.h"
#include "RunRoles.h"
#include "frmConfig.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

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
class Inter32LanePanels;
class Inter32SeatPanels;
class LiveClassification;

class RaceRunWindows : public QObject, public vk::RunWindows, public RunScreens, public iface::RaceScreenClock {
    Q_OBJECT
public:
    // `panels` makes the 40-panel screen's lane panels; `classification` is
    // what the standings, the race screen and the 40 panels show.
    RaceRunWindows(frmConfig& workspace, iface::InterfacePanelSource& panels, LiveClassification& classification);
    ~RaceRunWindows() override;

    // ---- what Program hands over -------------------------------------------
    // The run's end once its windows have closed (CerrarCarrera, the timed
    // heat's close).
    void setRunEnding(RunEnding* ending) { ending_ = ending; }
    RunEnding* runEnding() const { return ending_; }
    // The correction boxes the 40-panel screen's and the standings' keys open.
    void setCorrections(iface::CorrectionWindows* corrections) { corrections_ = corrections; }
    iface::CorrectionWindows* corrections() const { return corrections_; }
    // The port the interface screens send their command frames to (the
    // workspace's MSComm1 in the program); null: none, each send fails.
    void setCommandPort(iface::CommandPort* port);
    iface::CommandPort* commandPort() const { return commandPort_; }
    // Where new windows go (the main window's area); null: top-level.
    void setWindowParent(std::function<QWidget*()> parent) { windowParent_ = std::move(parent); }

    // ---- RunWindows: CerrarCarrera -------------------------------------------
    // The run's windows close together or not at all. Whether the open run
    // windows other than `asker` let go by their own rules, asking nothing:
    // an 8-lane screen whose clock runs, the race screen during a heat (not
    // closing for good), the timed heat during a pilot's run keep them all.
    bool mayCloseRun(const QObject* asker) override;
    // Those rules, then the questions, before the teardown, while nothing
    // closes yet: the 8-lane screens' question once, of a screen the
    // operator sees (unless an 8-lane screen is the asker), then the race
    // screen's own when another window asks. All agreed: the teardown then
    // closes every window without a question, for good. None is asked inside
    // a teardown.
    bool askBeforeClosing(const QObject* asker) override;
    // Closes every run window, asking nothing: an 8-lane screen closes as
    // its answer asked before says, or without a question.
    void CerrarCarrera() override;
    // Whether the run's windows close for good: cleared as each race screen
    // is made, read by the race screen and the 40-panel screen.
    RunClosing& runClosing() { return runClosing_; }

    // ---- the windows ------------------------------------------------------
    frmCarreraVPT* raceScreen() const override;
    iface::frmInter32* inter32() const override;
    iface::InterfaceScreens& interfaceScreens() { return *interfaces_; }
    // The 8-lane screen of port `port` (0 to 3), loaded when missing and
    // owned from then on by these run windows, whoever asked for it (the
    // race, the timed heat, the practice).
    iface::frmInterface* interfaceScreen(int port) override;
    frmCarreraGen* standings() const;
    iface::frmInter32* loadedInter32() const override;
    frmCarreraGen* loadStandings() override;
    void appendTrace(const QString& line) override;

    // ---- RunScreens --------------------------------------------------------
    frmCarreraVPT* newRaceScreen(const RaceScreenServices& services,
                                 std::function<SeatDriver(int64_t team)> driverOf) override;
    void showRaceScreen() override;
    // The 40-panel screen, loaded when it is not; only the race screen's
    // load and the "Inter" tool load it.
    iface::frmInter32* loadInter32() override;
    void showInter32() override;
    void setInter32Caption(const QString& text) override;
    void showInterface() override;
    Status showTimedHeatScreen(int lanes) override;
    void showDiagnostics() override;
    void toggleStandings() override;
    void showGeneral(const GeneralPrintArgs& args) override;
    void own(QWidget* w) override;
    QWidget* parentForWindow() const override;

    // The timed-heat screen frmCrono: shown and prepared for `lanes` lanes.
    // Unset: the program's own (openCronoScreen).
    std::function<Status(int lanes)> showCronoScreen;
    // Opens frmCrono on the workspace's link and race panel; the timed lane's
    // laps reach the 8-lane screen of their port on the four-port models.
    Status openCronoScreen(int lanes);
    frmCrono* cronoScreen() const;

    // ---- iface::RaceScreenClock ------------------------------------------
    bool raceScreenLoaded() const override;
    void setRaceClockText(const QString& text) override;

private:
    void report(const Status& s);
    void missing(const QString& what);
    void endRun();
    // The 8-lane screens loaded and not yet closed.
    QList<iface::frmInterface*> eightLaneScreens() const;
    // The race screen while it is open and not unloading.
    frmCarreraVPT* openRaceScreen() const;
    // The 40-panel screen this run loaded is still open (not closed by a
    // teardown and waiting for its deletion).
    bool inter32Loaded() const;
    // The standings shown beside the race screen's tools, clock and coma
    // panel, covering none of them.
    void placeStandings();
    // The one owner of every run window made here: the window closes by its
    // own rules; once it has accepted its close it is deleted later, by the
    // event loop (a box at the teardown), and what stands at the end of the
    // workspace goes with this object. Qt's delete-on-close is off for it, and
    // a parent the window may have only places it.
    bool eventFilter(QObject* watched, QEvent* e) override;

    frmConfig& w_;
    Arvendo& app_;
    RaceSession& session_;
    iface::InterfacePanelSource& panelSource_;
    LiveClassification& classification_;
    RunEnding* ending_ = nullptr;
    iface::CorrectionWindows* corrections_ = nullptr;
    std::unique_ptr<iface::InterfaceScreens> interfaces_;
    std::unique_ptr<Inter32SeatPanels> seatPanels_;
    std::unique_ptr<Inter32LanePanels> lanePanels_;
    QPointer<frmCarreraVPT> raceScreen_;
    RunClosing runClosing_;
    QPointer<frmCrono> crono_;
    std::unique_ptr<TimedHeatHost> cronoHost_;
    QPointer<iface::frmInter32> inter32_;
    QPointer<frmCarreraGen> standings_;
    QPointer<frmGeneral> general_;
    QPointer<link::frmDebug> debug_;
    QList<QPointer<QWidget>> owned_;
    QSet<QObject*> closing_;
    std::function<QWidget*()> windowParent_;
    iface::CommandPort* commandPort_ = nullptr;
};

}  // namespace vk
