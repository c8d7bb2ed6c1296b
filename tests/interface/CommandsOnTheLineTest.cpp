// The command frames as the simulator reads them from the line: the program
// writes through MSComm1 on a pseudo-terminal, lapsim records every frame.
#include "InterfaceClock.h"
#include "InterfaceTestKit.h"
#include "MSComm.h"
#include "MSCommPort.h"
#include "SettingsEditor.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace commands_on_the_line_test {

using namespace vk;
using namespace vk::iface;
using namespace vk::iface::test;

namespace {

// LAPSIM_PATH has to be defined as a quoted literal, because QStringLiteral takes nothing else.
const QString kLapsim = QStringLiteral(LAPSIM_PATH);

// Adds the output to `seen` and looks through all of it again on each turn, so a line that arrives
// in pieces is still found. Gives false when the time is up or the process has ended. What was
// read stays in `seen` for the caller, including lines after the one waited for.
bool waitForLine(QProcess& p, const QByteArray& line, QByteArray& seen, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!seen.split('\n').contains(line)) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning) return false;
        // Returns early when output arrives; the 50 ms only limit how long the deadline and the
        // process state go unchecked.
        p.waitForReadyRead(50);
        seen += p.readAllStandardOutput();
    }
    return true;
}

// The simulator listening on COM1 of the test's working folder.
struct Line {
    // The port is opened only once the simulator has printed "ready", as COM1 is the link the
    // simulator is told to make. The && chains stop at the first failure, so `opened` implies
    // `started`. Results are kept as flags because a constructor can't use gtest's ASSERT macros;
    // the tests check them.
    explicit Line(vk::test::TestApp& t)
    {
        sim.start(kLapsim, {QStringLiteral("--listen"), QStringLiteral("--link"), t.path(QStringLiteral("COM1"))});
        started = sim.waitForStarted(60000) && waitForLine(sim, "ready", out, 60000);
        comm.setWorkingFolder(t.app.DirInicial);
        opened = started && comm.setCommPort(1).ok() && comm.setSettings(QStringLiteral("56000,N,8,1")).ok() &&
                 comm.setPortOpen(true).ok();
    }
    // Closes the port and ends the simulator; the frames it printed.
    QStringList frames()
    {
        comm.setPortOpen(false);
        sim.write("bye\n");
        sim.closeWriteChannel();
        // A simulator that doesn't end within ten seconds is killed, so the test fails on its
        // frames and doesn't hang.
        if (!sim.waitForFinished(10000)) sim.kill();
        out += sim.readAllStandardOutput();
        // Both prefixes are six characters long, hence mid(6). Bytes outside a frame come back
        // marked "stray", so they break a comparison with the expected frames and don't go
        // unnoticed.
        QStringList result;
        for (const QByteArray& l : out.split('\n')) {
            if (l.startsWith("frame ")) result << QString::fromLatin1(l.mid(6));
            if (l.startsWith("bytes ")) result << QStringLiteral("stray ") + QString::fromLatin1(l.mid(6));
        }
        return result;
    }
    // Members go in reverse order, so the port object is destroyed before the simulator's process,
    // also when an ASSERT ends a test early.
    QProcess sim;
    QByteArray out;
    link::MSComm comm;
    bool started = false;
    bool opened = false;
};

}  // namespace

TEST(CommandsOnTheLine, EveryCommandArrivesThreeTimesByteForByte)
{
    vk::test::TestApp t;
    Line line(t);
    ASSERT_TRUE(line.started) << line.out.toStdString();
    ASSERT_TRUE(line.opened);
    MSCommPort port(line.comm);
    // The time is passed with all seven commands, but only the frame of Pt carries it: 02 50 shows
    // up in no other expected frame.
    for (Command c : {Command::Start, Command::Fin, Command::Abort, Command::InicioPausa, Command::FinPausa,
                      Command::Reset, Command::Pt})
        ASSERT_TRUE(sendCommand(&port, c, QStringLiteral("02.50")).ok());
    ASSERT_TRUE(sendCommand(&port, Command::Pt, QStringLiteral("00.17")).ok());

    // Eight sends of three frames make 24 entries. The lists are compared whole, so a lost, extra,
    // stray or misplaced frame fails the test.
    QStringList expected;
    expected << repeated(QStringLiteral("E0 01 15 04 00 00 00 00 A0 00 00 00 00 00 00 00 00 00 BA 00 EB"))
             << repeated(QStringLiteral("E0 02 15 04 00 00 00 00 A4 00 00 00 00 00 00 00 00 00 BF 00 EB"))
             << repeated(QStringLiteral("E0 02 15 04 00 00 00 00 A7 00 00 00 00 00 00 00 00 00 C2 00 EB"))
             << repeated(QStringLiteral("E0 03 15 04 00 00 00 00 A5 00 00 00 00 00 00 00 00 00 C1 00 EB"))
             << repeated(QStringLiteral("E0 04 15 04 00 00 00 00 A6 00 00 00 00 00 00 00 00 00 C3 00 EB"))
             << repeated(QStringLiteral("E0 01 15 04 00 00 00 CA 01 00 00 00 00 00 00 00 00 00 E5 00 EB"))
             << repeated(QStringLiteral("E0 06 15 04 00 00 00 00 AA 02 50 00 00 00 00 00 00 00 1B 00 EB"))
             << repeated(QStringLiteral("E0 06 15 04 00 00 00 00 AA 00 17 00 00 00 00 00 00 00 E1 01 EB"));
    EXPECT_EQ(line.frames(), expected);
}

TEST(CommandsOnTheLine, AClockedRaceSendsStartAndEndAndAClosedPortStopsGo)
{
    vk::test::TestApp t;
    Line line(t);
    ASSERT_TRUE(line.opened) << line.out.toStdString();
    MSCommPort port(line.comm);
    FrontPanel panel(ScreenKind::FortyPanel);
    SettingsEditor editor(t.app, panel);
    InterfaceClock clock(t.app, panel, editor);
    const auto timers = ruleTimers(t.app, panel, &editor, &clock);
    editor.load();
    // Set after load(), so that nothing load() fills in can replace the race time wanted here.
    t.app.run.TiempoCarrera = QStringLiteral("00.00.1");
    clock.setPort(&port);

    // Go!, its 2 s start delay, the race's ten seconds; the end is repeated
    // every half second until it has gone thirteen times.
    clock.CmdGo_Click();
    vk::test::runFor(t, 2000);
    EXPECT_TRUE(clock.running());
    vk::test::runFor(t, 10000);
    EXPECT_FALSE(clock.running());
    // The limit of 20 turns, ten seconds of half-second steps, ends the loop even if the repeat
    // timer never stops.
    for (int i = 0; i < 20 && panel.timer(FinRepeat); ++i) vk::test::runFor(t, 500);
    const QStringList frames = line.frames();
    // Three frames of Pt, three of Start, and thirteen sends of Fin at three frames each, 39. Pt
    // comes ahead of Start, so the minimum time is on the line before the race begins.
    ASSERT_EQ(frames.size(), 3 + 3 + 39);
    EXPECT_EQ(frames.mid(0, 3), repeated(QStringLiteral("E0 06 15 04 00 00 00 00 AA 01 00 00 00 00 00 00 00 00 CA 00 EB")));
    EXPECT_EQ(frames.mid(3, 3), repeated(QStringLiteral("E0 01 15 04 00 00 00 00 A0 00 00 00 00 00 00 00 00 00 BA 00 EB")));
    EXPECT_EQ(frames.mid(6), repeated(QStringLiteral("E0 02 15 04 00 00 00 00 A4 00 00 00 00 00 00 00 00 00 BF 00 EB"), 39));

    // The port is closed now: go! reports once and stays idle.
    t.dialogs->answer(mb::OK);
    // frames() has closed the port above, which is why this part comes last. The answer is queued
    // before the click, because the box comes up during it.
    clock.CmdGo_Click();
    EXPECT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_FALSE(clock.running());
}

}  // namespace commands_on_the_line_test
