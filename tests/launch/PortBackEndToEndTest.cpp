// The lap counter goes away and comes back (here lapsim, ended and started
// again on the same COM1 entry): the three ways the operator gets the port
// back, each followed by a heat whose laps all arrive. Another program holds
// the counter's device: the question to reconnect says so.
#include "LinkTexts.h"
#include "MSComm.h"
#include "PtyKit.h"
#include "RunFixture.h"
#include "SimCounter.h"
#include "TabGeneral.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <gtest/gtest.h>
#include <memory>

// This file's own names, apart from those of the files compiled with it.
namespace port_back_end_to_end_test {

using namespace vk;
using vk::link::test::waitForLine;
using vk::link::test::waitUntil;

namespace {

// lapsim on a pseudo-terminal linked as `entry`, one segment of 4 lanes x 5
// laps sent on a line of its input.
struct Simulator {
    QProcess process;
    QByteArray out;
    bool start(const QString& entry)
    {
        process.start(QStringLiteral(LAPSIM_PATH), {QStringLiteral("--link"), entry, QStringLiteral("--wait"),
                                                    QStringLiteral("--fast"), QStringLiteral("--model"),
                                                    QStringLiteral("3"), QStringLiteral("--lanes"), QStringLiteral("4")});
        return process.waitForStarted(60000) && waitForLine(process, QStringLiteral("ready"), out, 60000);
    }
    void end()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    ~Simulator() { end(); }
};

const QString kLost = QStringLiteral("Se ha perdido la comunicación con el puerto de connexión.\r\nQuiere probar a "
                                     "reconectar el puerto?");

}  // namespace

TEST(PortBackEndToEnd, TheQuestionResetearPuertoOrTheNextRunOpenTheRestartedCounter)
{
    enum Way { QuestionYes, NoThenResetearPuerto, NextRun };
    for (const Way way : {QuestionYes, NoThenResetearPuerto, NextRun}) {
        SCOPED_TRACE(way == QuestionYes ? "Sí to the question" : way == NoThenResetearPuerto ? "No, then Resetear puerto" : "the next run");
        test::RaceRun r;
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
        const QString com1 = r.t.path(QStringLiteral("COM1"));
        QFile::remove(com1);
        auto first = std::make_unique<Simulator>();
        ASSERT_TRUE(first->start(com1)) << first->out.toStdString();
        ASSERT_TRUE(r.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());
        Simulator again;

        if (way == QuestionYes) {
            // Gone during a run: the reader asks; the counter is started
            // again while the question is open, then "Sí".
            r.tab.btnGOC->click();
            ASSERT_TRUE(r.screen());
            r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { EXPECT_TRUE(again.start(com1)); });
            r.t.dialogs->answer(mb::Yes);
            first->end();
            ASSERT_TRUE(waitUntil([&] { return !r.shown().isEmpty(); }, 60000));
            EXPECT_EQ(r.shown(), QStringList{kLost});
        } else if (way == NoThenResetearPuerto) {
            // "No" leaves reception off; the race screen's "Resetear puerto"
            // opens the port once the counter is back.
            r.tab.btnGOC->click();
            ASSERT_TRUE(r.screen());
            r.t.dialogs->answer(mb::No);
            first->end();
            ASSERT_TRUE(waitUntil([&] { return !r.shown().isEmpty(); }, 60000));
            EXPECT_EQ(r.shown(), QStringList{kLost});
            EXPECT_FALSE(r.w->MSComm1().PortOpen());
            EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer1));
            ASSERT_TRUE(again.start(com1));
            r.screen()->mnuReset->trigger();
        } else {
            // Gone between runs: the general parameters tell it; the next
            // run's reader opens the port again by itself.
            first->end();
            r.w->showTab(frmConfig::TGeneral);
            ASSERT_TRUE(waitUntil([&] { return r.w->MSComm1().deviceLost(); }, 60000));
            vk::test::runFor(r.t, 1000);  // the tab looks at the port every second
            EXPECT_TRUE(r.w->tabGeneral->lblEstadoPuerto->text().contains(QStringLiteral("se ha desconectado")))
                << r.w->tabGeneral->lblEstadoPuerto->text().toStdString();
            ASSERT_TRUE(again.start(com1));
            r.w->showTab(frmConfig::TCurses);
            r.tab.btnGOC->click();
            ASSERT_TRUE(r.screen());
        }
        // The port holds the device that COM1 names now, and a heat comes in whole.
        ASSERT_TRUE(waitUntil([&] { return r.w->MSComm1().PortOpen() && !r.w->MSComm1().deviceLost(); }, 60000));
        EXPECT_EQ(r.w->MSComm1().openDevice(), QFileInfo(com1).symLinkTarget());
        EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer1));
        again.process.write("\n");
        EXPECT_TRUE(waitUntil([&] { return r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt() >= 20; }, 30000))
            << r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt();
        EXPECT_EQ(r.shown().size(), way == NextRun ? 0 : 1) << r.shown().join('|').toStdString();
        r.link().stopTimers();
    }
}

// Another program (a terminal program, here a serial port of the test's
// own) holds the lap counter's device: the port does not open at the start,
// which says it is in use, and the reader of a run asks to reconnect. The
// question says that the port is in use by another program, with the port
// and its device, in the operator's language: a "Sí" while that program
// still holds it brings the same word again; once it has let the device go,
// "Sí" opens the port and the heat's laps come in.
TEST(PortBackEndToEnd, AReconnectionToAPortInUseByAnotherProgramSaysSo)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        link::test::SimCounter counter;
        ASSERT_TRUE(counter.pty.ok());
        test::RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
        const QString com1 = r.t.path(QStringLiteral("COM1"));
        QFile::remove(com1);
        ASSERT_TRUE(QFile::link(counter.pty.slaveName(), com1));
        const QString device = QFileInfo(com1).canonicalFilePath();
        auto other = std::make_unique<QSerialPort>(device);
        ASSERT_TRUE(other->open(QIODevice::ReadWrite)) << other->errorString().toStdString();
        r.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(r.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());
        ASSERT_EQ(r.shown().size(), 1);
        EXPECT_TRUE(r.shown().first().contains(idioma == Arvendo::English ? "in use by another program"
                                                                          : "en uso por otro programa"))
            << r.shown().first().toStdString();
        r.t.dialogs->clear();

        // Two questions: "Sí" with the device still held, then "Sí" once the
        // other program has let it go (while the second is open).
        int asked = 0;
        std::function<void(const MessageBoxRequest&)> whileAsked = [&](const MessageBoxRequest&) {
            if (++asked == 2)
                other.reset();
            else
                r.t.dialogs->whileNextOpen(whileAsked);
        };
        r.t.dialogs->whileNextOpen(whileAsked);
        r.t.dialogs->answer(mb::Yes);
        r.t.dialogs->answer(mb::Yes);
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        ASSERT_TRUE(waitUntil([&] { return r.w->MSComm1().PortOpen(); }, 60000)) << r.shown().join('|').toStdString();
        const QString question =
            idioma == Arvendo::English
                ? QStringLiteral("Port COM1 (%1) is in use by another program and cannot be opened: no laps will "
                                 "arrive. Close the program that uses it (another Velkor 2002, or a terminal program) "
                                 "and answer Yes to open it again. With No it stays closed until you open it by saving "
                                 "the general parameters, or with \"Options\", \"Resetear puerto\" on the race screen.\r\n"
                                 "Do you want to try to reconnect the port?")
                : QStringLiteral("El puerto COM1 (%1) está en uso por otro programa y no se puede abrir: no llegarán "
                                 "vueltas. Cierre el programa que lo usa (otro Velkor 2002, o un programa de "
                                 "comunicaciones) y conteste Sí para abrirlo de nuevo. Con No queda cerrado hasta que lo "
                                 "abra guardando los parámetros generales, o con \"Opciones\", \"Resetear puerto\" en la "
                                 "pantalla de carrera.\r\nQuiere probar a reconectar el puerto?");
        EXPECT_EQ(r.shown(), (QStringList{question.arg(device), question.arg(device)}));
        for (const MessageBoxRequest& q : r.t.dialogs->shown()) {
            EXPECT_EQ(q.buttons(), mb::YesNo);
            EXPECT_EQ(q.icon(), mb::Critical);
            EXPECT_EQ(q.title, idioma == Arvendo::English ? QStringLiteral("Attention") : QStringLiteral("Atención"));
        }
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(r.w->MSComm1().openDevice(), device);
        EXPECT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer1));

        // The heat comes in whole.
        ASSERT_TRUE(counter.sendSegment(2));
        EXPECT_TRUE(waitUntil([&] { return r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt() >= 8; }, 30000))
            << r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt();
        EXPECT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
        r.link().stopTimers();
    }
}

}  // namespace port_back_end_to_end_test
