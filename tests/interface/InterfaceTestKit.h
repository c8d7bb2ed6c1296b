#pragma once
// A port that records the command frames written to it and can be told to
// fail, and the context of the interface screens' rules.
#include "CommandFrames.h"
#include "FrontPanel.h"
#include "TestKit.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace vk::iface::test {

class RecordingPort : public CommandPort {
public:
    Status Output(const QByteArray& bytes) override
    {
        ++attempts;
        if (failFrom >= 0 && attempts > failFrom) return Status::fail(8018, QStringLiteral("Operation valid only when the port is open"));
        writes.append(bytes);
        return {};
    }
    // The frames written, as upper-case hexadecimal.
    QStringList hex() const
    {
        QStringList out;
        for (const QByteArray& w : writes) out << QString::fromLatin1(w.toHex(' ').toUpper());
        return out;
    }
    // The command byte (offset 8) of every frame written.
    QList<int> codes() const
    {
        QList<int> out;
        for (const QByteArray& w : writes) out << static_cast<uint8_t>(w.at(8));
        return out;
    }
    void clear() { writes.clear(); attempts = 0; }

    QList<QByteArray> writes;
    int attempts = 0;
    int failFrom = -1;  // writes after this many fail; -1 never
};

// The frame of a command as the table gives it, repeated `times` times.
inline QStringList repeated(const QString& hex, int times = 3)
{
    QStringList out;
    for (int i = 0; i < times; ++i) out << hex;
    return out;
}

}  // namespace vk::iface::test
