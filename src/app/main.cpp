// The program: start-up in the current folder, then the main window, which
// shows the workspace after the splash.
#include "Arvendo.h"
#include "Program.h"
#include "RaceSession.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor 2002"));

    auto dialogs = std::make_shared<vk::QtDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(QDir::currentPath());
    // A print to file goes where the exports go.
    dialogs->setPrintFolder(app.path(QStringLiteral("export")));

    vk::RaceSession session;
    vk::Program program(app, session);
    // One program at a time in a working folder: a second one says so and
    // ends before it opens anything there.
    if (!program.claimFolder()) return 1;
    // A service the composition left unwired ends the program once told.
    QObject::connect(&program, &vk::Program::startStopped, &qapp, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    dialogs->setParent(&program.principal());
    program.principal().Form_Load();
    const int code = qapp.exec();
    dialogs->setParent(nullptr);
    return code;
}
