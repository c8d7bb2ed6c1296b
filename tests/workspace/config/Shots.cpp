// Pictures of the workspace, one per tab and language, for looking at the
// layout: workspace_shots OUTDIR [WORKDIR] [WIDTHxHEIGHT]. Runs offscreen.
#include "Arvendo.h"
#include "frmConfig.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "TabGeneral.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: workspace_shots OUTDIR [WORKDIR] [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir tmp;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    QSize size(1024, 768);
    if (argc > 3) {
        const auto parts = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
    }

    auto dialogs = std::make_shared<vk::ScriptedDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(work);
    vk::frmConfig* ws = nullptr;
    vk::frmPrincipal principal(app, [&](vk::frmPrincipal& p) -> QWidget* {
        ws = new vk::frmConfig(app, &p);
        ws->Form_Load();
        return ws;
    });
    principal.setMinimumSize(size);
    principal.setMaximumSize(size);
    QSignalSpy shown(&principal, &vk::frmPrincipal::workspaceShown);
    principal.Form_Load(1);
    if (!shown.wait(5000) || !ws) return 1;
    for (const auto& m : dialogs->shown()) std::fprintf(stderr, "box: %s\n", qPrintable(m.text));
    for (int lang : {0, 1}) {
        ws->tabGeneral->Combo1->setCurrentIndex(lang == 0 ? 1 : 0);
        for (int t = 0; t < vk::frmConfig::NumTabs; ++t) {
            ws->SSTab1->setCurrentIndex(t);
            QApplication::processEvents();
            principal.grab().save(QStringLiteral("%1/tab%2-%3.png").arg(out).arg(t).arg(lang == 0 ? "es" : "en"));
        }
    }
    return 0;
}
