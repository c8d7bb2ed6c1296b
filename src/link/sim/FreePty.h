#pragma once
// A pseudo-terminal for a simulated lap counter. The kernel hands out the
// lowest free number, and a number freed a moment ago can still be named by
// the serial lock file of the program that held it (the port's descriptor is
// closed before its lock is removed): a program opening the new device then
// meets the old lock and is refused. Such numbers are passed over.
#include <QString>

namespace vk::link::sim {

struct PtyEnds {
    int master = -1;
    int slave = -1;
    QString name;  // the slave's path, /dev/pts/N
    bool ok() const { return master >= 0; }
};

// Opens a pseudo-terminal no serial lock names, its slave in raw mode; on
// failure `master` is -1 and `error` (when given) says why.
PtyEnds openFreePty(QString* error = nullptr);

// True while a serial lock file names the device at `path`.
bool serialLockNames(const QString& path);

}  // namespace vk::link::sim
