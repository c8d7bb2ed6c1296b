#include "FreePty.h"

#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <pty.h>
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
    for (const QString& dir : dirs)
        if (QFileInfo::exists(dir + QStringLiteral("/LCK..") + name)) return true;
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
