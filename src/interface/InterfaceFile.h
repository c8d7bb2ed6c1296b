#pragma once
// Interface.dat, the settings file of the interface screens: random access
// records of 100 bytes, record n at byte 100 * (n - 1); each record holds a
// text as a 16-bit little-endian length followed by one byte per character.
// Records: 1 TiempoMinimo, 2 TiempoCarrera, 3 VueltasCarrera, 4 VueltasF1.
#include "ErrorInfo.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace vk::iface {

constexpr int kRecordSize = 100;
constexpr int kRecordCount = 4;
constexpr int kMaxRecordText = kRecordSize - 2;
inline const QString kInterfaceFileName = QStringLiteral("Interface.dat");

using InterfaceRecords = std::array<QString, kRecordCount>;

// The text of record `n` (1-based) in `bytes`: empty when the record lies
// beyond the end, is cut short, or gives a length above the record's room.
QString recordText(const QByteArray& bytes, int n);
// The four records as written: length, text, filler of zeros. `tail` (the
// bytes of an older file beyond record 4) is kept after them.
QByteArray recordBytes(const InterfaceRecords& records, const QByteArray& tail = {});

struct InterfaceRead {
    InterfaceRecords records;  // empty where nothing could be read
    ErrorInfo error;           // the first failure, if any
};

// Reads the four records; a missing file is created empty. A failure leaves
// the records not read empty and is returned with them, so the caller can
// apply its fallbacks to every record.
InterfaceRead readInterfaceFile(const QString& path);

// Writes the four records at once: the new file replaces the old one only
// when it has been written whole, so a failure leaves the old records.
Status writeInterfaceFile(const QString& path, const InterfaceRecords& records);

}  // namespace vk::iface
