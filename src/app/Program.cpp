#include "Program.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "FolderLock.h"
#include "MSCommPort.h"
#include "PanelLibraries.h"
#include "PracticeScreens.h"
#include "RacePanel.h"
#include "RaceRunWindows.h"
#include "RaceSession.h"
#include "RunWindowsCloser.h"
#include "StatisticsCommands.h"
#include "TabRaces.h"
#include "TrataError.h"
#include "VandrelPanels.h"
#include "frmConfig.h"
#include "frmPilots.h"
#include "frmInterface.h"
#include "frmPrincipal.h"

#include <QTimer>

namespace vk {

Program::Program(Arvendo& app, RaceSession& session, const QString& pluginFolder)
    : app_(app),
      session_(session),
      libraries_(pluginFolder.isEmpty() ? std::make_unique<panels::PanelLibraries>()
                                        : std::make_unique<panels::PanelLibraries>(pluginFolder)),
      // The lane panels of the 40-panel screen come from the library Vandrel.
      vandrel_(std::make_unique<iface::VandrelPanels>(app, *libraries_)),
      closer_(std::make_unique<RunWindowsCloser>(app.windows()))
{
    // Until a workspace's run windows take it over, the run windows close
    // through the registry of open windows.
    app_.services().setRunWindows(closer_.get());
}

Program::~Program()
{
    // The main window and the workspace in it go first, while the panel
    // libraries that made their panels are still loaded.
    principal_.reset();
    releaseWorkspace();
    if (app_.services().hasRunWindows() && &app_.services().runWindows() == closer_.get())
        app_.services().setRunWindows(nullptr);
}

bool Program::claimFolder()
{
    if (folderLock_ && folderLock_->held()) return true;
    folderLock_ = std::make_unique<FolderLock>(app_.DirInicial);
    if (folderLock_->held()) return true;
    // Without the lock a second copy could open the folder beside this one.
    const QString text = folderLock_->state() == FolderLock::State::HeldByAnother
                             ? FolderLock::heldText(app_.Idioma, app_.DirInicial, folderLock_->holderPid())
                             : folderLock_->unavailableText(app_.Idioma);
    app_.dialogs().msgBox(text, mb::Exclamation);
    folderLock_.reset();
    return false;
}

frmPrincipal& Program::principal()
{
    if (!principal_) {
        principal_ = std::make_unique<frmPrincipal>(app_, [this](frmPrincipal& p) -> QWidget* {
            frmConfig* w = makeWorkspace(&p);
            // The load runs once the window shows, so its messages (a port
            // that cannot be opened) appear over the workspace.
            QTimer::singleShot(0, w, &frmConfig::Form_Load);
            return w;
        });
    }
    return *principal_;
}

frmConfig* Program::makeWorkspace(frmPrincipal* principal)
{
    if (workspace_) return workspace_;
    auto* w = new frmConfig(app_, session_, principal);
    workspace_ = w;
    connect(w, &frmConfig::aboutToBeDestroyed, this, &Program::releaseWorkspace);

    // Every screen that sends command frames writes them to the workspace's
    // serial port MSComm1.
    port_ = std::make_unique<iface::MSCommPort>(w->MSComm1());

    statistics_ = new StatisticsCommands(app_, session_, *w);
    // The race panel's and the practice panel's starts, the heat loading,
    // the run windows and the interface screens.
    runs_ = std::make_unique<RaceRunWindows>(*w, *vandrel_);
    runs_->setCommandPort(port_.get());
    // The practice screen (shown by the practice start) and the practice
    // statistics.
    practice_ = new PracticeScreens(*w, *libraries_);
    RaceRunWindows* runs = runs_.get();
    PracticeScreens* practice = practice_;
    runs->showPracticeScreen = [practice](int lanes) { return practice->showPracticeScreen(lanes); };
    practice->showDebug = [runs] { runs->showDiagnostics(); };
    practice->nextTurn = [runs] { runs->practiceNextTurn(); };
    // The practice's 8-lane screens are the run windows' too: they go, with
    // the command port they write to, no later than the run windows.
    practice->interfaceScreen = [runs](int port) { return runs->interfaceScreen(port); };
    statistics_->openPracticeStatistics = [practice](const QString& file) { practice->openStatistics(file); };
    w->tabCurses->racePanel->showAddPilot = [this] { showAddPilot(); };
    return w;
}

void Program::showAddPilot()
{
    frmConfig* w = workspace_;
    if (!w) return;
    frmPilots dialog(app_, session_.PilotsCursa->DatabaseName(), w->tabCurses->raceKind(),
                     w->currentTab() == frmConfig::TRapida, w);
    dialog.pilotAdded = [this, w] {
        TrataError(app_, dc::refresh(session_.PilotsCursa));
        w->syncGrids(session_.PilotsCursa);
    };
    if (dialog.usable()) dialog.exec();
}

void Program::releaseWorkspace()
{
    // The run windows unload as at the end of a race: the 40-panel screen
    // goes instead of hiding.
    app_.run.CerrandoCarrera = true;
    // Practice and statistics refer to the run windows' link steps and the
    // workspace's link; the run windows own the screens and their panels.
    if (!workspace_) return;
    disconnect(workspace_, nullptr, this, nullptr);
    delete practice_;
    practice_ = nullptr;
    delete statistics_;
    statistics_ = nullptr;
    runs_.reset();
    port_.reset();
    workspace_ = nullptr;
}

}  // namespace vk
