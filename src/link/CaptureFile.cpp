#include "CaptureFile.h"

#include "FileErrors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace vk::link {

namespace {

bool safeChar(QChar c)
{
    if (c.isLetter()) return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

constexpr int kMaxChars = 100;
constexpr int kMaxBytes = 200;
// What a cut name keeps of its escaped form, before "%%" and the hash.
constexpr int kCutChars = kMaxChars - 2 - 16;
constexpr int kCutBytes = kMaxBytes - 2 - 16;

// The name in units: a character that stays, or the escape of one that does
// not (a surrogate pair is one character).
QStringList escapedUnits(const QString& raceName)
{
    QStringList units;
    for (int i = 0; i < raceName.size(); ++i) {
        const QChar c = raceName[i];
        const bool leading = units.isEmpty() && (c == QLatin1Char('.') || c == QLatin1Char(' '));
        if (safeChar(c) && !leading) {
            units << QString(c);
            continue;
        }
        QString whole(c);
        if (c.isHighSurrogate() && i + 1 < raceName.size() && raceName[i + 1].isLowSurrogate()) {
            whole += raceName[++i];
        } else if (c.isSurrogate()) {
            // Half a pair has no UTF-8 form of its own: its code, after "%u".
            units << QStringLiteral("%u") + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
            continue;
        }
        QString unit;
        for (const char byte : whole.toUtf8())
            unit += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
        units << unit;
    }
    return units;
}

}  // namespace

QString captureSafeName(const QString& raceName)
{
    const QStringList units = escapedUnits(raceName);
    const QString whole = units.join(QString());
    if (whole.size() <= kMaxChars && whole.toUtf8().size() <= kMaxBytes) return whole;
    QString cut;
    int bytes = 0;
    for (const QString& u : units) {
        const int b = static_cast<int>(u.toUtf8().size());
        if (cut.size() + u.size() > kCutChars || bytes + b > kCutBytes) break;
        cut += u;
        bytes += b;
    }
    // The hash of the name's own code units: two names differ in it however
    // they differ.
    const QByteArray units16(reinterpret_cast<const char*>(raceName.utf16()), raceName.size() * 2);
    const QByteArray hash = QCryptographicHash::hash(units16, QCryptographicHash::Sha256).toHex().left(16);
    return cut + QStringLiteral("%%") + QString::fromLatin1(hash);
}

QString captureFileName(const QString& raceName) { return captureSafeName(raceName) + QStringLiteral(".dat"); }

QString captureFilePath(const QString& workingFolder, const QString& raceName)
{
    return QDir(workingFolder).filePath(kCaptureFolder + QLatin1Char('/') + captureFileName(raceName));
}

Status appendCapture(const QString& path, const char* data, qint64 size)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return Status::fail(err::PathNotFound, QStringLiteral("Path not found: '%1'.").arg(folder));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return Status(fileError(f));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = f.write(data + done, size - done);
        if (n <= 0) return Status(fileError(f));
        done += n;
    }
    if (!f.flush()) return Status(fileError(f));
    f.close();
    if (f.error() != QFileDevice::NoError) return Status(fileError(f));
    return {};
}

}  // namespace vk::link
