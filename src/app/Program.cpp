#include "Program.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "FolderLock.h"
#include "MSCommPort.h"
#include "PanelLibraries.h"
#include "HeatPlanPanel.h"
#include "PracticePanel.h"
#include "PracticeScreens.h"
#include "QuickRaceLaunch.h"
#include "RaceLaunch.h"
#include "RacePanel.h"
#include "RaceServices.h"
#include "HeldLaps.h"
#include "HistorialWriter.h"
#include "LapCounterLink.h"
#include "LiveClassification.h"
#include "RaceHeatLink.h"
#include "RaceLapFanOut.h"
#include "RaceRunLife.h"
#include "RaceRunWindows.h"
#include "RunCorrections.h"
#include "RaceSession.h"
#include "TeamSummary.h"
#include "StatisticsCommands.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "TrataError.h"
#include "VandrelPanels.h"
#include "WorkspaceLaunch.h"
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
      vandrel_(std::make_unique<iface::VandrelPanels>(app, *libraries_))
{
}

Program::~Program()
{
    // The main window and the workspace in it go first, while the panel
    // libraries that made their panels are still loaded.
    principal_.reset();
    releaseWorkspace();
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
            if (!w) return nullptr;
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
    joinWorkspace(w);

    // Every service joined, or the start stops here with the missing one's name.
    for (const Wire& wire : wires())
        if (wire.name == leftOut_) wire.cut();
    if (const QString missing = missingWire(); !missing.isEmpty()) {
        // Told by its name: the error table's text for this number names none.
        app_.dialogs().msgBox(unwiredService(missing).description, mb::Exclamation);
        delete w;  // its joined objects go first (releaseWorkspace)
        Q_EMIT startStopped(missing);
        return nullptr;
    }
    return w;
}

void Program::joinWorkspace(frmConfig* w)
{
    // Every screen that sends command frames writes them to the workspace's
    // serial port MSComm1.
    port_ = std::make_unique<iface::MSCommPort>(w->MSComm1());

    statistics_ = new StatisticsCommands(app_, session_, *w);
    // The run, in four parts: the run windows (and the interface screens),
    // the lap's fan-out to them, the run's life (the race panel's and the
    // practice panel's starts, the heat loading, the repeat, the end of the
    // run), with the laps the race file has not taken yet, and the
    // corrections of a running heat.
    summary_ = std::make_unique<TeamSummary>(session_);
    classification_ = std::make_unique<LiveClassification>(app_, session_, *summary_);
    // A recomputation that fails is told after the lap counter's tick when
    // it ran inside one, once per race file that cannot be written.
    classification_->setReporter([app = &app_, w](const ErrorInfo& e) {
        w->Link().tellAfterTick([app, e] { app->GravedadError = TrataErrorOnce(*app, e); });
    });
    runs_ = std::make_unique<RaceRunWindows>(*w, *vandrel_, *classification_);
    held_ = std::make_unique<HeldLaps>(app_, session_, session_.journal(), *runs_, w->Link());
    fanOut_ = std::make_unique<RaceLapFanOut>(app_, session_, *summary_, *runs_, *held_, [w](const ErrorInfo& e) {
        w->Link().fault(QStringLiteral("team summary"), e);
    });
    life_ = std::make_unique<RaceRunLife>(*w, *runs_, *fanOut_, *classification_, session_.journal(), *held_);
    // The starts: the workspace answers for its own tabs, the life for the
    // run's windows and link, the run windows show the screens. The
    // workspace's buttons start them; a repeated heat starts again through
    // them.
    raceLaunch_ = std::make_unique<RaceLaunch>(app_, session_, *summary_, w->launchSide(), *life_, *runs_);
    quickLaunch_ = std::make_unique<QuickRaceLaunch>(app_, session_, w->launchSide(), *life_, *runs_);
    life_->setLaunches(raceLaunch_.get(), quickLaunch_.get());
    // The corrections reload the heat through the life's heat link; their
    // boxes are the run windows'. The life's race screen asks them for its
    // correction tools, the 40-panel screen and the standings for their keys.
    corrections_ = std::make_unique<RunCorrections>(app_, session_, *runs_, life_->heatLink(), *life_, *summary_,
                                                    *classification_, session_.journal());
    life_->setCorrections(corrections_.get());
    runs_->setRunEnding(life_.get());
    runs_->setCorrections(corrections_.get());
    runs_->setCommandPort(port_.get());
    w->setRunServices({raceLaunch_.get(), quickLaunch_.get(), life_.get(), runs_.get(), held_.get()});
    // The practice screen (shown by the practice start) and the practice
    // statistics.
    practice_ = new PracticeScreens(*w, *libraries_, *runs_, session_.journal());
    RaceRunWindows* runs = runs_.get();
    RaceRunLife* life = life_.get();
    PracticeScreens* practice = practice_;
    life->showPracticeScreen = [practice](int lanes) { return practice->showPracticeScreen(lanes); };
    practice->showDebug = [runs] { runs->showDiagnostics(); };
    practice->nextTurn = [life] { life->practiceNextTurn(); };
    // The practice's laps wait and are tried again with the race's.
    HeldLaps* held = held_.get();
    practice->lapsHeld = [held] { held->showHeldLaps(); };
    // The practice's 8-lane screens are the run windows' too: they go, with
    // the command port they write to, no later than the run windows.
    practice->interfaceScreen = [runs](int port) { return runs->interfaceScreen(port); };
    statistics_->openPracticeStatistics = [practice](const QString& file) { practice->openStatistics(file); };
    w->tabCurses->racePanel->showAddPilot = [this] { showAddPilot(); };
    // The quick race's classification, printed by the run windows' general.
    w->tabRapida->openGeneral = [runs](const TabQuickRace::GeneralArgs& a) {
        runs->showGeneral(GeneralPrintArgs{a.Mirec, a.Miorder, a.Mibase, a.Numcarrils, a.Pasada, a.raceName});
    };
}

QStringList Program::wireNames() const
{
    QStringList names;
    for (const Wire& wire : wires()) names << wire.name;
    return names;
}

QString Program::missingWire() const
{
    if (!workspace_) return {};
    for (const Wire& wire : wires())
        if (!wire.wired()) return wire.name;
    return {};
}

std::vector<Program::Wire> Program::wires() const
{
    std::vector<Wire> list;
    frmConfig* w = workspace_;
    if (!w || !life_ || !runs_ || !practice_ || !statistics_) return list;
    RaceRunLife* life = life_.get();
    RaceRunWindows* runs = runs_.get();
    PracticeScreens* practice = practice_;
    StatisticsCommands* statistics = statistics_;
    RacePanel* racePanel = w->tabCurses->racePanel;
    auto add = [&](const char* name, std::function<bool()> wired, std::function<void()> cut) {
        list.push_back(Wire{QString::fromLatin1(name), std::move(wired), std::move(cut)});
    };
    // A service the workspace was handed (setRunServices).
    auto service = [&](const char* name, auto field) {
        add(name, [w, field] { return w->runServices().*field != nullptr; }, [w, field] {
            frmConfig::RunServices s = w->runServices();
            s.*field = nullptr;
            w->setRunServices(s);
        });
    };
    // A std::function member set by the composition.
    auto member = [&](const char* name, auto* object, auto field) {
        add(name, [object, field] { return bool(object->*field); }, [object, field] { object->*field = nullptr; });
    };
    service("RaceStart", &frmConfig::RunServices::raceStart);
    service("QuickRaceStart", &frmConfig::RunServices::quickStart);
    service("HeatLoad", &frmConfig::RunServices::heatLoad);
    service("RunWindows", &frmConfig::RunServices::runWindows);
    service("WorkspaceCloseGuard", &frmConfig::RunServices::closeGuard);
    // The run's parts, to each other.
    add("RaceRunLife::setCorrections", [life] { return life->corrections() != nullptr; },
        [life] { life->setCorrections(nullptr); });
    add("RaceRunLife::setLaunches", [life] { return life->raceLaunch() && life->quickRaceLaunch(); },
        [life] { life->setLaunches(nullptr, nullptr); });
    add("RaceRunWindows::setRunEnding", [runs] { return runs->runEnding() != nullptr; },
        [runs] { runs->setRunEnding(nullptr); });
    add("RaceRunWindows::setCorrections", [runs] { return runs->corrections() != nullptr; },
        [runs] { runs->setCorrections(nullptr); });
    add("RaceRunWindows::setCommandPort", [runs] { return runs->commandPort() != nullptr; },
        [runs] { runs->setCommandPort(nullptr); });
    member("RaceRunLife::showPracticeScreen", life, &RaceRunLife::showPracticeScreen);
    // The practice and the statistics.
    member("PracticeScreens::showDebug", practice, &PracticeScreens::showDebug);
    member("PracticeScreens::nextTurn", practice, &PracticeScreens::nextTurn);
    member("PracticeScreens::lapsHeld", practice, &PracticeScreens::lapsHeld);
    member("PracticeScreens::interfaceScreen", practice, &PracticeScreens::interfaceScreen);
    member("StatisticsCommands::openPracticeStatistics", statistics, &StatisticsCommands::openPracticeStatistics);
    // The race panel's windows, its heat plan, its prints and its drags.
    member("RacePanel::showAddPilot", racePanel, &RacePanel::showAddPilot);
    member("RacePanel::applyGenerationMode", racePanel, &RacePanel::applyGenerationMode);
    member("RacePanel::printGrid", racePanel, &RacePanel::printGrid);
    member("RacePanel::startDrag", racePanel, &RacePanel::startDrag);
    member("HeatPlanPanel::startDrag", w->tabCurses->heatPlan, &HeatPlanPanel::startDrag);
    member("HeatPlanPanel::choosePrinter", w->tabCurses->heatPlan, &HeatPlanPanel::choosePrinter);
    member("PracticePanel::startDrag", w->tabCurses->practice, &PracticePanel::startDrag);
    member("TabQuickRace::openGeneral", w->tabRapida, &TabQuickRace::openGeneral);
    return list;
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
    if (runs_) runs_->runClosing().closeForGood();
    // Practice and statistics refer to the run windows' link steps and the
    // workspace's link; the run windows own the screens and their panels.
    if (!workspace_) return;
    disconnect(workspace_, nullptr, this, nullptr);
    delete practice_;
    practice_ = nullptr;
    delete statistics_;
    statistics_ = nullptr;
    // The workspace calls no run service any more.
    workspace_->setRunServices({});
    // Nor do the starts, nor a repeat of a heat.
    life_->setLaunches(nullptr, nullptr);
    raceLaunch_.reset();
    quickLaunch_.reset();
    // The race heat's run object leaves the link; then the run windows go,
    // while the run's life they call at their unload and the corrections
    // their boxes call still stand; then the corrections, before the life
    // whose heat link they use; then what they showed.
    life_->dropHeatRun();
    runs_.reset();
    life_->setCorrections(nullptr);
    corrections_.reset();
    life_.reset();
    fanOut_.reset();
    held_.reset();
    classification_.reset();
    summary_.reset();
    port_.reset();
    workspace_ = nullptr;
}

}  // namespace vk
