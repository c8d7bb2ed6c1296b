// The serial port object over a pseudo-terminal.
#include "MSComm.h"
#include "PtyKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// This file's own names, apart from those of the files compiled with it.
namespace m_s_comm_test {

using namespace vk;
using namespace vk::link;
using vk::link::test::Pty;
using vk::link::test::waitUntil;

namespace {

class MSCommTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        ASSERT_TRUE(QFile::link(pty.slaveName(), dir.filePath(QStringLiteral("COM3"))));
        comm.setWorkingFolder(dir.path());
        ASSERT_TRUE(comm.setCommPort(3).ok());
        ASSERT_TRUE(comm.setSettings(QStringLiteral("56000,N,8,1")).ok());
        comm.setInBufferSize(2048);
        comm.setInputMode(MSComm::comInputModeBinary);
    }

    QTemporaryDir dir;
    Pty pty;
    MSComm comm;
};

}  // namespace

TEST_F(MSCommTest, OpensTheDeviceBehindTheWorkingFoldersLink)
{
    EXPECT_EQ(comm.deviceName(), QFileInfo(pty.slaveName()).canonicalFilePath());
    ASSERT_TRUE(link::test::succeeded(comm.setPortOpen(true)));
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(comm.serialPort().baudRate(), 56000);

    QByteArray frameBytes;
    for (int i = 0; i < 256; ++i) frameBytes.append(static_cast<char>(i));  // every byte value unchanged
    ASSERT_TRUE(pty.write(frameBytes));
    ASSERT_TRUE(waitUntil([&] { return comm.InBufferCount().ok() && comm.InBufferCount().value() == 256; }, 60000));
    const auto in = comm.Input();
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(in.value(), frameBytes);
    EXPECT_EQ(comm.InBufferCount().value(), 0);

    ASSERT_TRUE(comm.Output(QByteArray::fromHex("e0010203eb")).ok());
    QByteArray echoed;
    ASSERT_TRUE(waitUntil([&] { echoed += pty.read(); return echoed.size() >= 5; }, 60000));
    EXPECT_EQ(echoed, QByteArray::fromHex("e0010203eb"));

    EXPECT_EQ(comm.setPortOpen(true).error().number, err::PortOpen) << "already open";
    EXPECT_EQ(comm.setCommPort(4).error().number, err::PortOpen) << "no port change while open";
    ASSERT_TRUE(comm.setSettings(QStringLiteral("4800,N,8,1")).ok());
    EXPECT_EQ(comm.serialPort().baudRate(), 4800);
    ASSERT_TRUE(comm.setPortOpen(false).ok());
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_TRUE(comm.setPortOpen(false).ok()) << "closing a closed port does nothing";
    EXPECT_EQ(comm.InBufferCount().error().number, commerr::PortNotOpen);
    EXPECT_EQ(comm.Input().error().number, commerr::PortNotOpen);
}

TEST_F(MSCommTest, DiscardDropsWaitingInput)
{
    ASSERT_TRUE(link::test::succeeded(comm.setPortOpen(true)));
    ASSERT_TRUE(pty.write(QByteArray(100, '\x11')));
    ASSERT_TRUE(waitUntil([&] { return comm.InBufferCount().value() == 100; }, 60000));
    ASSERT_TRUE(comm.discardInput().ok());
    EXPECT_EQ(comm.InBufferCount().value(), 0);
    ASSERT_TRUE(pty.write(QByteArray::fromHex("22")));
    ASSERT_TRUE(waitUntil([&] { return comm.InBufferCount().value() > 0; }, 60000));
    EXPECT_EQ(comm.Input().value(), QByteArray::fromHex("22"));
}

TEST_F(MSCommTest, MissingPortsAndBadSettings)
{
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing-here")), dir.filePath(QStringLiteral("COM5"))));
    ASSERT_TRUE(comm.setCommPort(5).ok());
    EXPECT_EQ(comm.setPortOpen(true).error().number, err::PortNotFound);
    EXPECT_FALSE(comm.PortOpen());
    EXPECT_EQ(comm.setCommPort(0).error().number, err::PortNotFound);

    for (const char* bad : {"56000,N,8", "fast,N,8,1", "56000,X,8,1", "56000,N,9,1", "56000,N,8,3", ""})
        EXPECT_EQ(comm.setSettings(QString::fromLatin1(bad)).error().number, commerr::InvalidPropertyValue) << bad;
    EXPECT_EQ(comm.Settings(), QStringLiteral("56000,N,8,1"));
    EXPECT_TRUE(comm.setSettings(QStringLiteral("9600,e,7,2")).ok());
}

TEST_F(MSCommTest, PortNumbersWithoutAnEntryUseTheSystemDevices)
{
    EXPECT_EQ(MSComm::resolveDevice(dir.path(), 3), QFileInfo(pty.slaveName()).canonicalFilePath());
    const QString eight = MSComm::resolveDevice(dir.path(), 8);
    EXPECT_TRUE(eight == QStringLiteral("/dev/ttyUSB7") || eight == QStringLiteral("/dev/ttyS7")) << eight.toStdString();
    EXPECT_TRUE(MSComm::resolveDevice(dir.path(), 0).isEmpty());
}

TEST_F(MSCommTest, ALostDeviceFailsTheRead)
{
    ASSERT_TRUE(link::test::succeeded(comm.setPortOpen(true)));
    pty.unplug();  // the device goes away
    EXPECT_TRUE(waitUntil([&] { return !comm.InBufferCount().ok(); }, 60000));
    EXPECT_EQ(comm.InBufferCount().error().number, commerr::ReadFailed);
    ASSERT_TRUE(comm.setPortOpen(false).ok());
    EXPECT_FALSE(comm.setPortOpen(true).ok()) << "the device is gone";
}

// The reader's reconnection opens the device the port held again, or the one
// its COMn entry names now; never the machine's own port that the number
// would fall back to, which would read nothing and look like success.
TEST_F(MSCommTest, AReopenNeverFallsBackToAnotherDevice)
{
    ASSERT_TRUE(link::test::succeeded(comm.setPortOpen(true)));
    const QString held = comm.openDevice();
    EXPECT_TRUE(comm.reopen().ok()) << "the same device, still there";
    EXPECT_EQ(comm.openDevice(), held);

    // The device goes, and its entry with it, as the simulator leaves.
    pty.unplug();
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("COM3"))));
    ASSERT_TRUE(waitUntil([&] { return !comm.InBufferCount().ok(); }, 60000));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Status gone = comm.reopen();
        ASSERT_FALSE(gone.ok());
        EXPECT_EQ(gone.error().number, err::PortNotFound);
        EXPECT_TRUE(gone.error().description.contains(held)) << gone.error().description.toStdString();
        EXPECT_FALSE(comm.PortOpen());
    }

    // The operator plugs a counter in again behind the entry.
    Pty again;
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(QFile::link(again.slaveName(), dir.filePath(QStringLiteral("COM3"))));
    ASSERT_TRUE(comm.reopen().ok());
    EXPECT_EQ(comm.openDevice(), QFileInfo(again.slaveName()).canonicalFilePath());
    ASSERT_TRUE(again.write(QByteArray::fromHex("E5")));
    ASSERT_TRUE(waitUntil([&] { return comm.InBufferCount().value() > 0; }, 60000));
    EXPECT_EQ(comm.Input().value(), QByteArray::fromHex("E5"));
}

// A simulated counter's pseudo-terminal passes over a number whose serial
// lock a running program still holds, but not one left by a program that has
// ended (a crash leaves its lock behind): such locks would use up every
// number in the end.
TEST(FreePty, OnlyALockOfARunningProgramKeepsANumber)
{
    const QString device = QStringLiteral("/dev/pts/vktest%1").arg(::getpid());
    QFile lock(QStringLiteral("/tmp/LCK..pts_vktest%1").arg(::getpid()));
    auto writeLock = [&](const QByteArray& content) {
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(content);
        lock.close();
    };
    EXPECT_FALSE(sim::serialLockNames(device));

    writeLock(QByteArray::number(qint64(::getpid())) + "\nvelkor2002\nhost\n");
    EXPECT_TRUE(sim::serialLockNames(device));

    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    writeLock(QByteArray::number(qint64(ended)) + "\nvelkor2002\nhost\n");
    EXPECT_FALSE(sim::serialLockNames(device));

    writeLock("not a process\n");
    EXPECT_TRUE(sim::serialLockNames(device));
    lock.remove();
}

}  // namespace m_s_comm_test
