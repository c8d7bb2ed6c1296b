// The simulator following the program on its pseudo-terminal: nothing is
// sent before the program holds the device open, a heat starts on Enter,
// and each further lane segment goes out when the program's reader discards
// its input at the lane change.
#include "PtyKit.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// This file's own names, apart from those of the files compiled with it.
namespace lapsim_follow_test {

using vk::link::test::waitForLine;
using vk::link::test::waitUntil;

namespace {

const QString kLapsim = QStringLiteral(LAPSIM_PATH);
const QStringList kHeat{QStringLiteral("--model"), QStringLiteral("2"), QStringLiteral("--lanes"), QStringLiteral("2"),
                        QStringLiteral("--laps"), QStringLiteral("2"), QStringLiteral("--no-pause"),
                        QStringLiteral("--fast"), QStringLiteral("--segments"), QStringLiteral("2")};

// The program's end of the line: the device opened through the link.
struct ProgramSide {
    explicit ProgramSide(const QString& link)
    {
        fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return;
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    ~ProgramSide()
    {
        if (fd >= 0) ::close(fd);
    }
    // Fills the line towards the simulator until it takes no more, then
    // waits until the simulator has read it: it has looked at its side of
    // the line since. False when it has not within `ms`.
    bool simulatorLooked(int ms)
    {
        const QByteArray block(256, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd out{fd, POLLOUT, 0};
        return ::poll(&out, 1, ms) == 1 && (out.revents & POLLOUT);
    }
    QByteArray read()
    {
        char buf[512];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, n);
        return got;
    }
    int fd = -1;
    QByteArray got;
};

}  // namespace

TEST(LapsimFollows, WaitsForTheProgramThenSendsEachSegmentAtItsLaneChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The bytes of the whole heat, as the simulator writes them to a file:
    // two segments of equal length.
    QProcess file;
    file.start(kLapsim, kHeat + QStringList{QStringLiteral("--out"), dir.filePath(QStringLiteral("heat.bin"))});
    ASSERT_TRUE(file.waitForFinished(10000));
    QFile bin(dir.filePath(QStringLiteral("heat.bin")));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray heat = bin.readAll();
    ASSERT_FALSE(heat.isEmpty());
    ASSERT_EQ(heat.size() % 2, 0);
    const QByteArray first = heat.left(heat.size() / 2), second = heat.mid(heat.size() / 2);

    const QString link = dir.filePath(QStringLiteral("COM1"));
    QProcess sim;
    sim.start(kLapsim, kHeat + QStringList{QStringLiteral("--link"), link});
    ASSERT_TRUE(sim.waitForStarted(60000));
    QByteArray out;
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("heat 1: press Enter to start it"), out, 60000)) << out.toStdString();
    ASSERT_TRUE(QFileInfo(link).isSymLink());

    // Enter before the program holds the port: it waits for the program.
    sim.write("\n");
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("waiting for the program to open ") + link, out, 60000))
        << out.toStdString();

    ProgramSide program(link);
    ASSERT_GE(program.fd, 0);
    ASSERT_TRUE(waitUntil([&] { return program.read().size() >= first.size(); }, 60000));
    EXPECT_EQ(program.got, first) << "the first segment, whole, and nothing sent before the port was open";
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("segment 2: waiting for the lane change"), out, 60000))
        << out.toStdString();
    // The next segment waits for the lane change: the simulator looks at the
    // line twice and sends nothing.
    ASSERT_TRUE(program.simulatorLooked(60000));
    ASSERT_TRUE(program.simulatorLooked(60000));
    EXPECT_EQ(program.read(), first);

    // The program changes lanes: its reader discards its input.
    program.got.clear();
    ASSERT_EQ(::tcflush(program.fd, TCIFLUSH), 0);
    ASSERT_TRUE(waitUntil([&] { return program.read().size() >= second.size(); }, 60000));
    EXPECT_EQ(program.got, second);
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("sent %1").arg(heat.size()), out, 60000)) << out.toStdString();

    // It keeps the device until the end of its input, then removes its link.
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("press Enter to end (the program loses its lap counter)"), out, 60000));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// Stopped while it waits, it takes its link with it.
TEST(LapsimFollows, StoppedWhileWaitingItRemovesItsLink)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("COM1"));
    QProcess sim;
    sim.start(kLapsim, kHeat + QStringList{QStringLiteral("--link"), link});
    QByteArray out;
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("heat 1: press Enter to start it"), out, 60000)) << out.toStdString();
    ASSERT_TRUE(QFileInfo(link).isSymLink());
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

}  // namespace lapsim_follow_test
