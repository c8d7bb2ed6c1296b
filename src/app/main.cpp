// The program: start-up in the current folder, then the main window, which
// shows the workspace after the splash.
#include "Arvendo.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTimer>
#include "PanelLibraries.h"
#include "PracticeScreens.h"
#include "RaceRunWindows.h"
#include "frmInterface.h"
#include "RaceSession.h"
#include "RunWindowsCloser.h"
#include "StatisticsCommands.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "RacePanel.h"
#include "TabRaces.h"
#include "TrataError.h"
#include "frmPilots.h"
#include "VandrelPanels.h"
#include "frmConfig.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor 2002"));

    auto dialogs = std::make_shared<vk::QtDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(QDir::currentPath());

    vk::RaceSession session;
    // The lane panels of the 40-panel screen come from the library Vandrel.
    vk::panels::PanelLibraries panelLibraries;
    vk::iface::VandrelPanels vandrel(app, panelLibraries);
    // The typed services between the subsystems. The run windows close
    // through the registry of open windows until the race's run windows,
    // made with the workspace, take the launch, the heat loading and the
    // teardown over.
    vk::RunWindowsCloser runWindows(app.windows());
    app.services().setRunWindows(&runWindows);

    vk::frmPrincipal principal(app, [&](vk::frmPrincipal& p) -> QWidget* {
        auto* w = new vk::frmConfig(app, session, &p);
        auto* statistics = new vk::StatisticsCommands(app, session, *w);
        // The race panel's and the practice panel's starts, the heat loading
        // and the run windows.
        auto* runs = new vk::RaceRunWindows(*w, vandrel);
        // The practice screen (shown by the practice start) and the practice
        // statistics.
        auto* practice = new vk::PracticeScreens(*w, panelLibraries);
        runs->showPracticeScreen = [practice](int lanes) { return practice->showPracticeScreen(lanes); };
        practice->showDebug = [runs] { runs->showDiagnostics(); };
        practice->interfaceScreen = [runs](int port) { return runs->interfaceScreens().PantallasInterface(port); };
        statistics->openPracticeStatistics = [practice](const QString& file) { practice->openStatistics(file); };
        // "Añadir piloto manual" of the race's pilots panel and of the race panel.
        w->tabCurses->racePanel->showAddPilot = [&app, &session, w] {
            int kind = -1;
            for (int k = 0; k < 9 && kind < 0; ++k)
                if (w->tabCurses->optCursa[k] && w->tabCurses->optCursa[k]->isChecked()) kind = k;
            vk::frmPilots dialog(app, session.PilotsCursa->DatabaseName(), kind, w->currentTab() == vk::frmConfig::TRapida, w);
            dialog.pilotAdded = [&app, &session, w] {
                vk::TrataError(app, vk::dc::refresh(session.PilotsCursa));
                w->syncGrids(session.PilotsCursa);
            };
            if (dialog.usable()) dialog.exec();
        };
        // The load runs once the window shows, so its messages (a port that
        // cannot be opened) appear over the workspace.
        QTimer::singleShot(0, w, &vk::frmConfig::Form_Load);
        return w;
    });
    dialogs->setParent(&principal);
    principal.Form_Load();
    return qapp.exec();
}
