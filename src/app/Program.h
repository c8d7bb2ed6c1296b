#pragma once
// The whole program, built in one place: the main window, the workspace and
// everything joined to it (the race's run windows, the interface screens
// with the workspace's serial port as their command port, the practice
// screens, the statistics, the lane panel libraries, the "Añadir piloto
// manual" window). `main` creates one and shows its main window; the
// end-to-end tests build the program through it too, so what they drive is
// what ships.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace vk::panels {
class PanelLibraries;
}
namespace vk::iface {
class MSCommPort;
class VandrelPanels;
}  // namespace vk::iface

namespace vk {

class Arvendo;
class FolderLock;
class HeldLaps;
class HistorialWriter;
class LiveClassification;
class QuickRaceLaunch;
class RaceLaunch;
class RaceLapFanOut;
class RaceRunLife;
class RunCorrections;
class RaceSession;
class frmConfig;
class frmPrincipal;
class PracticeScreens;
class RaceRunWindows;
class StatisticsCommands;
class TeamSummary;

class Program : public QObject {
    Q_OBJECT
public:
    // `pluginFolder`: where the lane panel libraries are; empty: the folder
    // "plugins" beside the program.
    Program(Arvendo& app, RaceSession& session, const QString& pluginFolder = {});
    ~Program() override;

    // Claims the working folder (Arvendo::DirInicial) for this program,
    // before anything of it is opened: while another program runs there,
    // the operator is told so (FolderLock::heldText) and false is returned;
    // the caller then ends without opening slot.mdb or a race file. The
    // folder stays claimed until the program is destroyed. A folder where no
    // lock can be taken is not refused.
    bool claimFolder();

    // The main window, made at the first call. Its load shows the splash
    // and then the workspace, which it makes through makeWorkspace and loads
    // once shown.
    frmPrincipal& principal();

    // The workspace of the main window `principal` (null: a workspace on
    // its own), with every window and service joined to it: the run's life,
    // the corrections, the run windows and the lap's fan-out made here and
    // handed, each through its narrow interface, to whoever calls it. One workspace at a
    // time: while one stands, it is returned.
    frmConfig* makeWorkspace(frmPrincipal* principal);

    // The pieces, while the workspace stands (null otherwise).
    frmConfig* workspace() const { return workspace_; }
    RaceRunWindows* runWindows() const { return runs_.get(); }
    RaceRunLife* runLife() const { return life_.get(); }
    RaceLaunch* raceLaunch() const { return raceLaunch_.get(); }
    QuickRaceLaunch* quickRaceLaunch() const { return quickLaunch_.get(); }
    RunCorrections* runCorrections() const { return corrections_.get(); }
    HeldLaps* heldLaps() const { return held_.get(); }
    PracticeScreens* practice() const { return practice_; }
    StatisticsCommands* statistics() const { return statistics_; }
    panels::PanelLibraries& panelLibraries() { return *libraries_; }

    // "Añadir piloto manual" of the race's pilots panel and of the race panel.
    void showAddPilot();

    // ---- the composition check ---------------------------------------------
    // Every service Program joins one piece to another with has a name, the
    // one a missing service is reported with (unwiredService). makeWorkspace checks
    // them all once the workspace is composed: a service left unwired stops
    // the start there, told by its name, instead of being found missing by
    // the operator's first click that needs it.
    // The services of the workspace standing now, by name (none without one).
    QStringList wireNames() const;
    // The first service of wireNames() not wired now; empty when all are.
    QString missingWire() const;
    // For the composition check's own test: the service named here is taken
    // out once the workspace is composed, before the check, as a composition
    // that forgot it would leave it.
    void leaveUnwired(const QString& wire) { leftOut_ = wire; }

Q_SIGNALS:
    // The composition check found service `wire` unwired: the workspace was
    // not opened, and the program ends (main).
    void startStopped(const QString& wire);

private:
    struct Wire {
        QString name;
        std::function<bool()> wired;
        std::function<void()> cut;
    };
    // The services of the workspace standing now (none without one).
    std::vector<Wire> wires() const;
    // The joining of makeWorkspace, for workspace `w`.
    void joinWorkspace(frmConfig* w);
    // The workspace is going: its joined objects go first, while its link
    // and tabs still stand.
    void releaseWorkspace();

    Arvendo& app_;
    RaceSession& session_;
    std::unique_ptr<FolderLock> folderLock_;
    std::unique_ptr<panels::PanelLibraries> libraries_;
    std::unique_ptr<iface::VandrelPanels> vandrel_;
    std::unique_ptr<iface::MSCommPort> port_;
    // Made with the workspace and let go before it (releaseWorkspace).
    frmConfig* workspace_ = nullptr;
    // The run's pieces: what its screens show (the team summary, the live
    // classification) and the race laps' writer, shared by the parts.
    std::unique_ptr<TeamSummary> summary_;
    std::unique_ptr<LiveClassification> classification_;
    // The run windows' owner (and through it, every run window's).
    std::unique_ptr<RaceRunWindows> runs_;
    std::unique_ptr<HeldLaps> held_;
    // The lap's fan-out to the windows.
    std::unique_ptr<RaceLapFanOut> fanOut_;
    // The run's life.
    std::unique_ptr<RaceRunLife> life_;
    // The race panel's start and the quick race's.
    std::unique_ptr<RaceLaunch> raceLaunch_;
    std::unique_ptr<QuickRaceLaunch> quickLaunch_;
    // The corrections of a running heat.
    std::unique_ptr<RunCorrections> corrections_;
    PracticeScreens* practice_ = nullptr;
    StatisticsCommands* statistics_ = nullptr;
    std::unique_ptr<frmPrincipal> principal_;
    QString leftOut_;
};

}  // namespace vk
