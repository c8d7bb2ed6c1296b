#pragma once
// A pseudo-terminal for port tests: the slave stays open for the test's
// life, the master is non-blocking and plays the device.
#include "ErrorInfo.h"
#include "FreePty.h"
#include "TestKit.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vk::link::test {

class Pty {
public:
    Pty()
    {
        const sim::PtyEnds pty = sim::openFreePty();
        if (!pty.ok()) return;
        master_ = pty.master;
        slave_ = pty.slave;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        name_ = pty.name;
    }
    ~Pty() { closeAll(); }
    bool ok() const { return master_ >= 0; }
    QString slaveName() const { return name_; }
    bool write(const QByteArray& b) { return ::write(master_, b.constData(), static_cast<size_t>(b.size())) == b.size(); }
    QByteArray read()
    {
        QByteArray out;
        char buf[512];
        ssize_t n;
        while ((n = ::read(master_, buf, sizeof buf)) > 0) out.append(buf, n);
        return out;
    }
    // The device goes away: its end closes and its /dev/pts entry with it.
    // The slave stays open, so the kernel does not hand the same number to
    // another test's device while this test still looks at the old path.
    void unplug()
    {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    void closeAll()
    {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
        master_ = slave_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString name_;
};

// A step that must succeed, with its error's number and text when it fails.
inline ::testing::AssertionResult succeeded(const vk::Status& s)
{
    if (s.ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error " << s.error().number << ": "
                                         << s.error().description.toStdString();
}

// Runs the event loop until `cond` holds or `ms` pass; the result says which.
// The test's clock follows the real time spent, so the program's timers run.
template <class Cond>
bool waitUntil(Cond&& cond, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired()) return false;
        vk::test::passRealTime(5);
    }
    return true;
}

// Reads the output of `p` (the simulator) into `seen` until a line equals
// `line`; false when `ms` pass or the process ends first.
inline bool waitForLine(QProcess& p, const QString& line, QByteArray& seen, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!seen.split('\n').contains(line.toUtf8())) {
        if (deadline.hasExpired() || p.state() == QProcess::NotRunning) return false;
        p.waitForReadyRead(50);
        seen += p.readAllStandardOutput();
    }
    return true;
}

}  // namespace vk::link::test
