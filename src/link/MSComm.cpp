/*
 * Opens, reads and writes a serial device chosen by port number, and reports failures as error
 * numbers with a text. An open resolves the number to a device path, checks that path, opens it
 * and applies the stored settings; the reader then asks for the bytes waiting and takes them. A
 * read failure stays recorded in the QSerialPort and blocks reading until the port is closed, so
 * recovery goes through reopen. Flags from the last open tell a non-serial device and a device in
 * use from other failures.
 */
#include "MSComm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vk::link {

namespace {

// One guard shared by all ports of the process; while it is empty, no device is refused by it.
MSComm::DeviceGuard& deviceGuard()
{
    static MSComm::DeviceGuard guard;
    return guard;
}

struct ParsedSettings {
    qint32 baud = 0;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits data = QSerialPort::Data8;
    QSerialPort::StopBits stop = QSerialPort::OneStop;
};

// "56000,N,8,1" gives 56000 baud, no parity, 8 data bits and 1 stop bit. Spaces around a part and
// a lower-case parity letter are accepted. On false, out may be partly filled and must not be
// used.
bool parseSettings(const QString& text, ParsedSettings& out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) return false;
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) return false;
    out.baud = baud;
    const QString parity = parts[1].trimmed().toUpper();
    if (parity == QLatin1String("N")) out.parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("E")) out.parity = QSerialPort::EvenParity;
    else if (parity == QLatin1String("O")) out.parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("M")) out.parity = QSerialPort::MarkParity;
    else if (parity == QLatin1String("S")) out.parity = QSerialPort::SpaceParity;
    else return false;
    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8) return false;
    // The enumerators of DataBits have the values 5 to 8, so the range check above is what makes
    // this cast valid.
    out.data = static_cast<QSerialPort::DataBits>(data);
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1")) out.stop = QSerialPort::OneStop;
    else if (stop == QLatin1String("1.5")) out.stop = QSerialPort::OneAndHalfStop;
    else if (stop == QLatin1String("2")) out.stop = QSerialPort::TwoStop;
    else return false;
    return true;
}

// The entry COMn of the working folder (a link to a device, or the device
// itself); it counts only when the folder is set and the entry is there.
QFileInfo comEntry(const QString& workingFolder, int n)
{
    return QFileInfo(QDir(workingFolder).filePath(QStringLiteral("COM%1").arg(n)));
}
bool entryNamed(const QString& workingFolder, const QFileInfo& entry)
{
    // exists() follows links and is false for a dangling one, so isSymLink is asked too. An empty
    // folder is ruled out because COMn would then be looked up in the current directory.
    return !workingFolder.isEmpty() && (entry.isSymLink() || entry.exists());
}

bool isCharacterDevice(const QString& device)
{
    struct stat st{};
    return ::stat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Whether a character device is a terminal, as every serial device is
// (/dev/null and /dev/zero are not). A device that cannot be looked at
// counts as one: its own open failure tells why.
bool isTerminal(const QString& device)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the device from
    // becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    const bool tty = ::isatty(fd) == 1;
    ::close(fd);
    return tty;
}

// Whether this process may open `device` now; `busy` when the device
// refuses a second open (a serial port held in exclusive mode).
bool canOpen(const QString& device, bool* busy)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (busy) *busy = errno == EBUSY;
        return false;
    }
    ::close(fd);
    return true;
}

Status notSerial(int commPort, const QString& device)
{
    return Status::fail(err::PortNotFound, QStringLiteral("COM%1 leads to %2, which is not a serial device").arg(commPort).arg(device));
}

// Missing access rights and a device held elsewhere give the same number here; inUse_ is what
// separates them.
int openErrorNumber(QSerialPort::SerialPortError e)
{
    switch (e) {
    case QSerialPort::DeviceNotFoundError: return err::PortNotFound;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError: return err::PortOpen;
    default: return err::PortGeneral;
    }
}

}  // namespace

MSComm::MSComm(QObject* parent) : QObject(parent) {}

MSComm::~MSComm()
{
    if (port_.isOpen()) port_.close();
}

Status MSComm::setCommPort(int n)
{
    if (n < 1) return Status::fail(err::PortNotFound, QStringLiteral("Invalid port number"));
    if (port_.isOpen()) return Status::fail(err::PortOpen, QStringLiteral("Port already open"));
    // The held device belongs to the old number; keeping it would make reopen refuse the device of
    // the new one.
    if (n != commPort_) heldDevice_.clear();
    commPort_ = n;
    return {};
}

Status MSComm::setSettings(const QString& settings)
{
    ParsedSettings p;
    if (!parseSettings(settings, p)) return Status::fail(commerr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    // Stored before applySettings, which reads settings_. Invalid text has already returned, so
    // the former settings survive it.
    settings_ = settings;
    if (port_.isOpen()) return applySettings();
    return {};
}

Status MSComm::applySettings()
{
    ParsedSettings p;
    // The result needs no check: settings_ starts valid and is replaced only by text that has
    // parsed.
    parseSettings(settings_, p);
    // Modem lines are left alone: on a pseudo-terminal they are not supported.
    const bool ok = port_.setBaudRate(p.baud) && port_.setDataBits(p.data) && port_.setParity(p.parity) &&
                    port_.setStopBits(p.stop) && port_.setFlowControl(QSerialPort::NoFlowControl);
    // A port that refuses a setting is not left open half configured. The error text is taken
    // before the close.
    if (!ok) {
        const QString why = port_.errorString();
        port_.close();
        return Status::fail(err::PortGeneral, why);
    }
    return {};
}

MSComm::DeviceGuard MSComm::setDeviceGuard(DeviceGuard guard) { return std::exchange(deviceGuard(), std::move(guard)); }

QString MSComm::entryPath(const QString& workingFolder, int n)
{
    const QFileInfo entry = comEntry(workingFolder, n);
    return n >= 1 && entryNamed(workingFolder, entry) ? entry.absoluteFilePath() : QString();
}

QString MSComm::resolveDevice(const QString& workingFolder, int n)
{
    if (n < 1) return {};
    if (const QFileInfo entry = comEntry(workingFolder, n); entryNamed(workingFolder, entry)) {
        if (entry.isSymLink()) {
            // The device behind the link; a dangling link names the missing
            // device it points at.
            const QString target = entry.canonicalFilePath();
            // A dangling link has no canonical path. Its target is returned instead, so that the
            // open fails on the missing device rather than falling back to another one.
            return target.isEmpty() ? entry.symLinkTarget() : target;
        }
        return entry.absoluteFilePath();
    }
    // Port numbers start at 1 and device numbers at 0: port 1 tries /dev/ttyUSB0, then takes
    // /dev/ttyS0 without checking that it exists. setPortOpen makes that check.
    const QString usb = QStringLiteral("/dev/ttyUSB%1").arg(n - 1);
    if (QFileInfo::exists(usb)) return usb;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool MSComm::PortOpen() const { return port_.isOpen(); }

Status MSComm::setPortOpen(bool open)
{
    if (!open) {
        if (port_.isOpen()) port_.close();
        // Clears a recorded read failure too, which lost() would otherwise go on reporting after
        // the next open.
        port_.clearError();
        return {};
    }
    if (port_.isOpen()) return Status::fail(err::PortOpen, QStringLiteral("Port already open"));
    notSerial_ = false;
    inUse_ = false;
    const QString device = deviceName();
    // The guard is asked last, so it sees only paths that exist.
    if (device.isEmpty() || !QFileInfo::exists(device) || (deviceGuard() && !deviceGuard()(device)))
        return Status::fail(err::PortNotFound, QStringLiteral("Invalid port number: COM%1").arg(commPort_));
    // A file or a folder is never opened as a port.
    if (!isCharacterDevice(device)) {
        notSerial_ = true;
        return notSerial(commPort_, device);
    }
    ParsedSettings p;
    if (!parseSettings(settings_, p)) return Status::fail(commerr::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    port_.clearError();
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (!isTerminal(device)) {
            port_.clearError();
            notSerial_ = true;
            return notSerial(commPort_, device);
        }
        // Refused although this process may open the device: another
        // program holds it (its serial lock, or the device's exclusive mode).
        bool busy = false;
        // A permission error can also mean that this process lacks the rights. If a plain open
        // works, the serial lock is what refused; if it fails with EBUSY, the device is held
        // exclusively. With missing rights both are false and inUse_ stays false.
        inUse_ = port_.error() == QSerialPort::PermissionError && (canOpen(device, &busy) || busy);
        const int number = openErrorNumber(port_.error());
        const QString why = port_.errorString() + QStringLiteral(": ") + device;
        port_.clearError();
        return Status::fail(number, why);
    }
    openDevice_ = device;
    // Set before the settings are applied, so reopen still knows the device if they are refused
    // and the port closes.
    heldDevice_ = device;
    return applySettings();
}

Status MSComm::reopen()
{
    // What the last open found is told only of this one.
    notSerial_ = false;
    inUse_ = false;
    // With neither an open port nor an earlier open under this number, held is empty and the
    // reopen acts as a plain open.
    const QString held = port_.isOpen() ? openDevice_ : heldDevice_;
    if (Status st = setPortOpen(false); !st.ok()) return st;
    const bool named = entryNamed(workingFolder_, comEntry(workingFolder_, commPort_));
    const QString device = deviceName();
    // Without a COMn entry, a held /dev/ttyUSB0 that has vanished resolves to /dev/ttyS0; the two
    // differ, so the reopen fails. With an entry, a different device is accepted.
    if (!held.isEmpty() && !named && device != held)
        return Status::fail(err::PortNotFound, QStringLiteral("The device %1 of COM%2 has gone").arg(held).arg(commPort_));
    return setPortOpen(true);
}

bool MSComm::lost() const
{
    const auto e = port_.error();
    return e == QSerialPort::ReadError || e == QSerialPort::ResourceError;
}

Result<int> MSComm::InBufferCount()
{
    if (!port_.isOpen()) return ErrorInfo{commerr::PortNotOpen, QStringLiteral("Operation valid only when the port is open")};
    // Checked before counting, so a lost device is reported as a failure and not as zero bytes
    // waiting.
    if (lost()) return ErrorInfo{commerr::ReadFailed, port_.errorString()};
    return static_cast<int>(port_.bytesAvailable());
}

Result<QByteArray> MSComm::Input()
{
    if (!port_.isOpen()) return ErrorInfo{commerr::PortNotOpen, QStringLiteral("Operation valid only when the port is open")};
    if (lost()) return ErrorInfo{commerr::ReadFailed, port_.errorString()};
    return port_.readAll();
}

Status MSComm::discardInput()
{
    if (!port_.isOpen()) return {};
    port_.readAll();
    // readAll takes what Qt has buffered; this also empties the driver's input buffer.
    port_.clear(QSerialPort::Input);
    return {};
}

Status MSComm::Output(const QByteArray& bytes)
{
    if (!port_.isOpen()) return Status::fail(commerr::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    if (port_.write(bytes) != bytes.size()) return Status::fail(commerr::WriteFailed, port_.errorString());
    // The limit of 1000 ms applies to each wait, and the loop goes on until Qt's write buffer is
    // empty.
    while (port_.bytesToWrite() > 0)
        if (!port_.waitForBytesWritten(1000)) return Status::fail(commerr::WriteFailed, port_.errorString());
    return {};
}

}  // namespace vk::link
