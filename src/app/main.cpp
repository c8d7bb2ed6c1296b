// The program: start-up in the current folder, then the main window, which
// shows the workspace after the splash.
#include "Arvendo.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#ifdef VELKOR_HAVE_WORKSPACE
#include "RaceSession.h"
#include "StatisticsCommands.h"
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
#endif
    vk::frmPrincipal principal(app, [&](vk::frmPrincipal& p) -> QWidget* {
#ifdef VELKOR_HAVE_WORKSPACE
        auto* w = new vk::frmConfig(app, session, &p);
        new vk::StatisticsCommands(app, session, *w);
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
