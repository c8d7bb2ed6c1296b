#pragma once
// What the link's reader needs of the serial port: the bytes waiting,
// reading all of them at once, and closing and opening with the settings
// already applied. MSComm implements it over QSerialPort; tests may fake it.
#include "ErrorInfo.h"

#include <QByteArray>
#include <QString>

namespace vk::link {

class LinkPort {
public:
    virtual ~LinkPort() = default;
    virtual bool PortOpen() const = 0;
    virtual Status setPortOpen(bool open) = 0;
    // Closes the port if open and opens it again: the reconnection of the
    // reader after its device failed.
    virtual Status reopen()
    {
        if (PortOpen())
            if (Status st = setPortOpen(false); !st.ok()) return st;
        return setPortOpen(true);
    }
    // The last open failed because another program holds the device (its
    // serial lock, or the device's exclusive mode); the port's number n of
    // "COMn" and the device it opens, for telling it.
    virtual bool deviceInUse() const { return false; }
    virtual int CommPort() const { return 0; }
    virtual QString deviceName() const { return {}; }
    virtual Result<int> InBufferCount() = 0;
    virtual Result<QByteArray> Input() = 0;
    // Reads and drops every waiting byte.
    virtual Status discardInput() = 0;
};

}  // namespace vk::link
