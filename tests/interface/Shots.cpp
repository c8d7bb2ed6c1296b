// Pictures of the interface screens for looking at the layout (not a test).
// Usage: interface_shots OUTDIR
#include "InterfaceTestKit.h"
#include "PanelLibraries.h"
#include "VandrelPanels.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "TestRun.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

using namespace vk;
using namespace vk::iface;

// Each language and seat count gets a fresh application, port and screen, so no edit or race state
// carries over into the next picture. Race time passes through runFor on the test clock.
int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed. A value already set in the environment is kept, so the screens can also be
    // drawn on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QDir().mkpath(out);

    for (uint8_t idioma : {1, 2}) {
        vk::test::TestApp t;
        t.app.Idioma = idioma;
        // Declared before the screen that gets its address, so it is destroyed after it.
        iface::test::RecordingPort port;
        frmInterface w(t.app);
        w.setPort(&port);
        w.Form_Load();
        w.show();
        const QString lang = idioma == 1 ? QStringLiteral("cast") : QStringLiteral("eng");
        w.grab().save(out + QStringLiteral("/interface_idle_%1.png").arg(lang));
        // The second press moves the selection from the last digit to the minutes' units, so the
        // picture shows a digit selected inside the text.
        w.Cmd0000_Click();
        w.Cmd0000_Click();
        w.grab().save(out + QStringLiteral("/interface_edit_%1.png").arg(lang));
        w.CmdGo_Click();
        vk::test::runFor(t, 3000 + 83000);  // the start delay and 83 s of race
        const char* times[] = {"4.512", "99.99.999", "5.003", "4.987", "12.345", "6.100", "5.555", "4.321"};
        // The lap counts run from 10 on lane 0 to 17 on lane 7, so a value shown on the wrong lane
        // stands out.
        for (int k = 0; k < 8; ++k)
            w.TiempoInterface(QString::fromLatin1(times[k]), QString::number(10 + k), QStringLiteral("4.321"), k);
        vk::test::runFor(t, 2000);  // the lanes' passes switch to their lap counts
        // Only lanes 0 to 3 pass again, so the race picture has four lanes showing times beside
        // four showing lap counts.
        for (int k = 0; k < 4; ++k)
            w.TiempoInterface(QString::fromLatin1(times[k]), QString::number(10 + k), QStringLiteral("4.321"), k);
        w.setLamp(1, true);
        w.grab().save(out + QStringLiteral("/interface_race_%1.png").arg(lang));
    }
    // 12 seats give the picture with an open edit, and 40 reach the branch that scrolls to the far
    // columns.
    for (int seats : {12, 40}) {
        for (uint8_t idioma : {1, 2}) {
            vk::test::TestApp t;
            t.app.Idioma = idioma;
            RaceSession session;
            vk::test::liveFacts(session).NumCarriles = seats;
            iface::test::RecordingPort port;
            panels::PanelLibraries libraries(QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
            VandrelPanels factory(t.app, libraries);
            frmInter32 w(t.app, factory);
            w.setSession(&session);
            w.setPort(&port);
            w.setContext(Inter32Context{CounterModel::Interface, RaceKind::DigitalTeams});
            w.Form_Load();
            for (int i = 0; i < seats; ++i) {
                InterfacePanel* p = w.ZelqiInterface1(i);
                p->setCarril(i + 1);
                p->setVueltas(0);
                p->setVueltasPasada(0);
                p->setTiempo(0);
                p->setFast(0);
                p->setPiloto(QString());
                p->setNombre(QStringLiteral("Equipo %1").arg(i + 1));
                // Every fourth seat, starting with the second, also gets a pilot, so panels with
                // and without one appear side by side.
                if (i % 4 == 1) p->setPiloto(QStringLiteral("Piloto %1").arg(i + 1));
                p->setDorsal(100 + i);
                // Positions run against the seat order: with 12 seats the first gets 12 and the
                // last gets 1, so Ordena has to turn the whole order round.
                p->setPosicion(seats - i);
                p->setVisible(true);
            }
            w.Ordena();
            for (int i = 0; i < seats; i += 3)
                w.showPass({4000 + 37 * i, 20 - i / 3, 0, 2}, i);
            w.show();
            // Lets pending layout and paint events run before the picture is grabbed; the same is
            // done after each later change.
            QApplication::processEvents();
            const QString lang = idioma == 1 ? QStringLiteral("cast") : QStringLiteral("eng");
            w.grab().save(out + QStringLiteral("/inter32_%1_%2.png").arg(seats).arg(lang));
            if (seats == 12) {
                // The race-time box open on its minutes' units.
                w.Cmd0000_Click();
                w.Cmd0000_Click();
                QApplication::processEvents();
                w.grab().save(out + QStringLiteral("/inter32_edit_%1.png").arg(lang));
                w.CmdMode_Click();
                w.CmdMode_Click();
                w.CmdMode_Click();
            }
            if (seats > 24) {
                // The far columns, scrolled into view.
                w.scroll->horizontalScrollBar()->setValue(w.scroll->horizontalScrollBar()->maximum());
                QApplication::processEvents();
                w.grab().save(out + QStringLiteral("/inter32_%1_%2_right.png").arg(seats).arg(lang));
            }
        }
    }
    return 0;
}
