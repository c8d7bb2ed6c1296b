#include "FreePty.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace vk::link::sim {

bool serialLockNames(const QString& path)
{
    QString name = path;
    if (name.startsWith(QLatin1String("/dev/"))) name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    static const QStringList dirs = {
        QStringLiteral("/var/lock"),  QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
    for (const QString& dir : dirs) {
        QFile lock(dir + QStringLiteral("/LCK..") + name);
        if (!lock.exists()) continue;
        // A lock whose process has ended is stale: the port's next open
        // removes it, so it keeps no number from being used.
        bool number = false;
        const qint64 pid = lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong(&number) : 0;
        if (!number || pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno == EPERM) return true;
    }
    return false;
}

PtyEnds openFreePty(QString* error)
{
    std::vector<PtyEnds> passed;  // held open so the kernel hands out the next number
    PtyEnds got;
    for (int tries = 0; tries < 64; ++tries) {
        PtyEnds p;
        char name[256] = {0};
        if (::openpty(&p.master, &p.slave, name, nullptr, nullptr) != 0) {
            if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        p.name = QString::fromLocal8Bit(name);
        if (!serialLockNames(p.name)) {
            // Bytes pass as they are: no echo, no line editing, no translation.
            termios tio{};
            ::tcgetattr(p.slave, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(p.slave, TCSANOW, &tio);
            got = p;
            break;
        }
        passed.push_back(p);
    }
    for (const PtyEnds& p : passed) {
        ::close(p.master);
        ::close(p.slave);
    }
    if (!got.ok() && error && error->isEmpty()) *error = QStringLiteral("every pseudo-terminal tried is locked");
    return got;
}

}  // namespace vk::link::sim
