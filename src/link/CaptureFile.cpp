#include "CaptureFile.h"

#include "FileErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vk::link {

namespace {
bool safeChar(QChar c)
{
    if (c.isLetter()) return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('.');
}
}  // namespace

QString captureSafeName(const QString& raceName)
{
    QString out;
    out.reserve(raceName.size());
    for (QChar c : raceName) out += safeChar(c) ? c : QLatin1Char('-');
    int lead = 0;
    while (lead < out.size() && (out[lead] == QLatin1Char('.') || out[lead] == QLatin1Char(' '))) ++lead;
    out.remove(0, lead);
    if (out.size() > 100) out.truncate(100);
    return out;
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
