// The program: start-up in the current folder, then the main window, which
// shows the workspace after the splash.
#include "Arvendo.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#ifdef VELKOR_HAVE_WORKSPACE
#include "PanelLibraries.h"
#include "RaceRunWindows.h"
#include "RaceSession.h"
#include "StatisticsCommands.h"
#include "VandrelPanels.h"
#include "frmConfig.h"
#else
#include <QLabel>
#include <QVBoxLayout>
#endif

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor 2002"));

    auto dialogs = std::make_shared<vk::QtDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(QDir::currentPath());

#ifdef VELKOR_HAVE_WORKSPACE
    vk::RaceSession session;
    // The lane panels of the 40-panel screen come from the library Vandrel.
    vk::panels::PanelLibraries panelLibraries;
    vk::iface::VandrelPanels vandrel(app, panelLibraries);
#endif
    vk::frmPrincipal principal(app, [&](vk::frmPrincipal& p) -> QWidget* {
#ifdef VELKOR_HAVE_WORKSPACE
        auto* w = new vk::frmConfig(app, session, &p);
        new vk::StatisticsCommands(app, session, *w);
        // The race panel's and the practice panel's starts and the run windows.
        new vk::RaceRunWindows(*w, vandrel);
        // The load runs once the window shows, so its messages (a port that
        // cannot be opened) appear over the workspace.
        QTimer::singleShot(0, w, &vk::frmConfig::Form_Load);
        return w;
#else
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmConfig"));
        w->setWindowTitle(QStringLiteral("Configuración"));
        auto* lay = new QVBoxLayout(w);
        lay->addWidget(new QLabel(QStringLiteral("Velkor 2002"), w), 0, Qt::AlignCenter);
        return w;
#endif
    });
    dialogs->setParent(&principal);
    principal.Form_Load();
    return qapp.exec();
}
