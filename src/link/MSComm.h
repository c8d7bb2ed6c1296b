#pragma once
// The workspace's serial port MSComm1: a QSerialPort behind the properties
// the program uses (CommPort, Settings, InBufferSize, InputMode, PortOpen,
// InBufferCount, Input, Output).
//
// Port n ("COMn") opens the device that an entry named COMn in the working
// folder links to, when that entry exists (a link the operator or a test
// makes, e.g. to /dev/ttyUSB0 or a pseudo-terminal); else /dev/ttyUSB(n-1)
// when it exists; else /dev/ttyS(n-1).
#include "LinkPort.h"

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>

namespace vk::link {

// Serial port error numbers beyond those of ErrorInfo.h.
namespace commerr {
constexpr int InvalidPropertyValue = 380;
constexpr int PortNotOpen = 8018;   // operation valid only when the port is open
constexpr int ReadFailed = 8020;    // error reading the device
constexpr int WriteFailed = 8015;
}  // namespace commerr

class MSComm : public QObject, public LinkPort {
    Q_OBJECT
public:
    enum InputModes { comInputModeText = 0, comInputModeBinary = 1 };

    explicit MSComm(QObject* parent = nullptr);
    ~MSComm() override;

    // The folder where COMn entries are looked up (the working folder).
    void setWorkingFolder(const QString& folder) { workingFolder_ = folder; }
    QString workingFolder() const { return workingFolder_; }

    int CommPort() const override { return commPort_; }
    // Fails with 8002 for a number below 1 and with 8005 while the port is open.
    Status setCommPort(int n);

    QString Settings() const { return settings_; }
    // "speed,parity,data bits,stop bits", e.g. "56000,N,8,1"; applied at
    // once when the port is open. Fails with 380 when the text is not valid.
    Status setSettings(const QString& settings);

    // Kept as the program sets it; the port's own buffer is not limited to
    // it, so a late reader tick never loses a byte.
    int InBufferSize() const { return inBufferSize_; }
    void setInBufferSize(int size) { inBufferSize_ = size; }
    int InputMode() const { return inputMode_; }
    void setInputMode(int mode) { inputMode_ = mode; }

    bool PortOpen() const override;
    // Opening a missing port fails with 8002; a port in use with 8005;
    // settings the device refuses with 8015. Closing a closed port does
    // nothing. A port whose device is no serial device (a regular file, a
    // folder, /dev/null: anything but a terminal) is not a port either: it
    // fails with 8002 too, and notSerialDevice() tells it apart.
    Status setPortOpen(bool open) override;
    // The last open failed because its device exists but is no serial
    // device.
    bool notSerialDevice() const { return notSerial_; }
    // The last open failed (8005) because another program holds the device:
    // its serial lock is taken, or the device refuses a second open.
    bool deviceInUse() const override { return inUse_; }
    // The reconnection after the device failed: the port opens the device it
    // held again, or the one its COMn entry in the working folder now names.
    // It never falls back to another of the machine's own devices: a lap
    // counter unplugged from /dev/ttyUSB0 is not replaced by /dev/ttyS0,
    // which would read nothing and look like success. Such a reopen fails
    // as for a missing device (8002).
    Status reopen() override;

    // Bytes waiting; fails with 8018 when the port is closed and with 8020
    // when the device has been lost.
    Result<int> InBufferCount() override;
    // All waiting bytes.
    Result<QByteArray> Input() override;
    Status discardInput() override;
    // Writes the bytes and waits (at most a second) until they are sent.
    Status Output(const QByteArray& bytes);

    // The device that port n opens, or an empty text when no entry and no
    // device exists for it.
    static QString resolveDevice(const QString& workingFolder, int n);
    // The entry COMn of the working folder, when there is one; empty
    // otherwise.
    static QString entryPath(const QString& workingFolder, int n);
    QString deviceName() const override { return resolveDevice(workingFolder_, commPort_); }
    // The device the open port holds (it stays the same when the COMn entry
    // changes afterwards); empty while the port is closed.
    QString openDevice() const { return port_.isOpen() ? openDevice_ : QString(); }
    // The open port's device has gone: reading it failed (a lap counter
    // unplugged, the far end of a pseudo-terminal closed).
    bool deviceLost() const { return port_.isOpen() && lost(); }

    // Asked before any port opens its device: false keeps the port closed,
    // its open failing as for a missing device. None by default; the tests
    // set one that refuses the machine's own serial devices.
    using DeviceGuard = std::function<bool(const QString& device)>;
    // Returns the guard it replaces.
    static DeviceGuard setDeviceGuard(DeviceGuard guard);

    QSerialPort& serialPort() { return port_; }

private:
    Status applySettings();
    bool lost() const;

    QSerialPort port_;
    QString workingFolder_;
    QString openDevice_;
    QString heldDevice_;  // the device of the last open, kept after the close
    int commPort_ = 1;
    bool notSerial_ = false;
    bool inUse_ = false;
    QString settings_ = QStringLiteral("9600,N,8,1");
    int inBufferSize_ = 1024;
    int inputMode_ = comInputModeText;
};

}  // namespace vk::link
