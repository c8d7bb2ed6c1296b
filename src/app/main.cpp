// The program: start-up in the current folder, then the main window.
#include "Arvendo.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor 2002"));

    auto dialogs = std::make_shared<vk::QtDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(QDir::currentPath());

    vk::frmPrincipal principal(app, [](vk::frmPrincipal&) -> QWidget* {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmConfig"));
        w->setWindowTitle(QStringLiteral("Configuración"));
        auto* lay = new QVBoxLayout(w);
        lay->addWidget(new QLabel(QStringLiteral("Velkor 2002"), w), 0, Qt::AlignCenter);
        return w;
    });
    dialogs->setParent(&principal);
    principal.Form_Load();
    return qapp.exec();
}
