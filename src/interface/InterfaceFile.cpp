/*
 * Reads and writes the settings records as one fixed block of bytes held in memory. Reading loads
 * the whole file and cuts each record out of it; writing builds the block, adds whatever an
 * existing file holds beyond it, and swaps the result in through a temporary file. The byte layout
 * is known only to recordText and recordBytes, so the two must change together.
 */
#include "InterfaceFile.h"

#include "FileErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace vk::iface {

QString recordText(const QByteArray& bytes, int n)
{
    // Record 2 starts at byte 100 and needs at least 102 bytes for its length to be readable. For
    // n below 1 the offset is negative, but the next test returns before it is used.
    const qsizetype at = static_cast<qsizetype>(kRecordSize) * (n - 1);
    if (n < 1 || at + 2 > bytes.size()) return {};
    const auto lo = static_cast<uint8_t>(bytes[at]);
    const auto hi = static_cast<uint8_t>(bytes[at + 1]);
    // The low byte comes first: bytes 07 and 00 give 7, bytes 00 and 01 give 256, which is above
    // the 98 allowed.
    const int length = lo | hi << 8;
    if (length > kMaxRecordText || at + 2 + length > bytes.size()) return {};
    return QString::fromLatin1(bytes.constData() + at + 2, length);
}

QByteArray recordBytes(const InterfaceRecords& records, const QByteArray& tail)
{
    QByteArray out(kRecordSize * kRecordCount, '\0');
    for (int n = 0; n < kRecordCount; ++n) {
        // Cutting to 98 characters keeps the text inside its own record; a longer one would run
        // into the next.
        const QByteArray text = records[static_cast<size_t>(n)].left(kMaxRecordText).toLatin1();
        const int at = kRecordSize * n;
        out[at] = static_cast<char>(text.size() & 0xFF);
        out[at + 1] = static_cast<char>(text.size() >> 8);
        std::copy(text.begin(), text.end(), out.begin() + at + 2);
    }
    return out + tail;
}

InterfaceRead readInterfaceFile(const QString& path)
{
    InterfaceRead r;
    QFile f(path);
    // Opening for reading and writing creates a missing file empty.
    if (!f.open(QIODevice::ReadWrite) && !f.open(QIODevice::ReadOnly)) {
        r.error = fileError(f);
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.error = fileError(f);
        return r;
    }
    for (int n = 1; n <= kRecordCount; ++n) r.records[static_cast<size_t>(n - 1)] = recordText(bytes, n);
    return r;
}

Status writeInterfaceFile(const QString& path, const InterfaceRecords& records)
{
    QByteArray tail;
    {
        QFile old(path);
        // mid gives nothing for a file of 400 bytes or less; one of 450 bytes keeps its last 50.
        if (old.open(QIODevice::ReadOnly)) tail = old.readAll().mid(kRecordSize * kRecordCount);
    }
    const QByteArray bytes = recordBytes(records, tail);
    // The new file is written beside the old one and replaces it only when
    // every byte is on disk.
    const QString temp = path + QStringLiteral(".new");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return fileError(f);
    const qint64 written = f.write(bytes);
    const int writeErrno = errno;
    // The order matters: flush and fsync run only after a full write, and all of it comes before
    // the rename.
    const bool whole = written == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    f.close();
    if (!whole || QFileInfo(temp).size() != bytes.size()) {
        ErrorInfo e = fileError(f);
        if (e.ok() || f.error() == QFileDevice::NoError) e = errnoError(writeErrno ? writeErrno : EIO, temp);
        QFile::remove(temp);
        return e;
    }
    // The temporary file lies in the same directory, so rename swaps it in as one step and a
    // reader finds either the old file or the new one.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        const ErrorInfo e = errnoError(errno, path);
        QFile::remove(temp);
        return e;
    }
    return {};
}

}  // namespace vk::iface
