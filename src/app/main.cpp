// The program: start-up in the current folder, then the main window, which
// shows the workspace after the splash.
#include "Arvendo.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "PanelLibraries.h"
#include "PracticeScreens.h"
#include "RaceSession.h"
#include "RunWindowsCloser.h"
#include "StatisticsCommands.h"
#include "frmConfig.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor 2002"));

    auto dialogs = std::make_shared<vk::QtDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(QDir::currentPath());

    vk::RaceSession session;
    // The typed services between the subsystems. The run windows close
    // through the registry of open windows; the race launch and the heat
    // loading come with the run screens and are reported as missing until
    // they are wired here.
    vk::RunWindowsCloser runWindows(app.windows());
    app.services().setRunWindows(&runWindows);
    // The lane panel libraries beside the program.
    vk::panels::PanelLibraries panelLibraries;

    vk::frmPrincipal principal(app, [&](vk::frmPrincipal& p) -> QWidget* {
        auto* w = new vk::frmConfig(app, session, &p);
        auto* statistics = new vk::StatisticsCommands(app, session, *w);
        // The practice screen and the practice statistics.
        auto* practice = new vk::PracticeScreens(*w, panelLibraries);
        statistics->openPracticeStatistics = [practice](const QString& file) { practice->openStatistics(file); };
        // The load runs once the window shows, so its messages (a port that
        // cannot be opened) appear over the workspace.
        QTimer::singleShot(0, w, &vk::frmConfig::Form_Load);
        return w;
    });
    dialogs->setParent(&principal);
    principal.Form_Load();
    return qapp.exec();
}
