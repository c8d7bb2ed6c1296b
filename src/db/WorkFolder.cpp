#include "WorkFolder.h"

#include "FileErrors.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vk {

namespace {

void syncDir(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

Status ensureDir(const QString& path, WorkFolder::Report& report)
{
    const QFileInfo fi(path);
    if (fi.isDir()) {
        report.kept << path;
        return {};
    }
    if (fi.exists()) return Status::fail(err::PathFileAccess, QStringLiteral("'%1' exists and is not a folder.").arg(path));
    if (!QDir().mkpath(path)) return errnoError(errno, path);
    report.created << path;
    return {};
}

// Builds `file` aside and links it under `path`, which must still be free;
// an existing `path` is left alone.
Status ensureFile(const schema::File& file, const QString& path, WorkFolder::Report& report)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        report.kept << path;
        return {};
    }
    const QString dir = QFileInfo(path).absolutePath();
    const QString tmp = QDir(dir).filePath(QStringLiteral(".%1.%2.tmp").arg(file.fileName).arg(QCoreApplication::applicationPid()));
    QFile::remove(tmp);
    Status s = schema::createFile(file, tmp);
    if (!s.ok()) {
        QFile::remove(tmp);
        return s;
    }
    const int rc = ::link(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData());
    const int e = errno;
    QFile::remove(tmp);
    if (rc != 0) {
        if (e == EEXIST) {
            report.kept << path;
            return {};
        }
        // Where hard links are not possible, a rename that does not replace.
        if (QFileInfo::exists(path)) {
            report.kept << path;
            return {};
        }
        Status again = schema::createFile(file, path);
        if (!again.ok()) {
            // Only a file this call made is removed.
            if (again.error().number != err::FileExists) QFile::remove(path);
            return again;
        }
    }
    syncDir(dir);
    report.created << path;
    return {};
}

}  // namespace

QString WorkFolder::masterPath(const QString& dir) { return QDir::cleanPath(QDir(dir).absoluteFilePath(QStringLiteral("slot.mdb"))); }
QString WorkFolder::basesPath(const QString& dir) { return QDir::cleanPath(QDir(dir).absoluteFilePath(QStringLiteral("bases"))); }
QString WorkFolder::dataPath(const QString& dir) { return QDir::cleanPath(QDir(dir).absoluteFilePath(QStringLiteral("data"))); }

Result<WorkFolder::Report> WorkFolder::setup(const QString& dir)
{
    Report report;
    const QString root = QDir::cleanPath(QDir(dir).absolutePath());
    Status s = ensureDir(root, report);
    if (s.ok()) s = ensureDir(basesPath(root), report);
    if (s.ok()) s = ensureDir(dataPath(root), report);
    if (s.ok()) s = ensureFile(schema::master(), masterPath(root), report);
    for (const schema::File* t : schema::templates()) {
        if (!s.ok()) break;
        s = ensureFile(*t, QDir(basesPath(root)).filePath(t->fileName), report);
    }
    if (!s.ok()) return s.error();
    return report;
}

Status WorkFolder::checkMasterDatabase(const QString& dir)
{
    const QString path = masterPath(dir);
    if (QFileInfo(path).isFile()) return {};
    return Status::fail(err::FileNotFoundDb, QStringLiteral("Couldn't find file '%1'.").arg(path));
}

QString WorkFolder::missingMasterText(uint8_t idioma, const QString& dir)
{
    const QString path = QDir::toNativeSeparators(masterPath(dir));
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(QDir(dir).absolutePath()));
    if (idioma == 2)
        return QStringLiteral("The master database was not found:\n%1\n\nThe working folder must hold slot.mdb and the "
                              "folders bases and data. Create them with:\nvelkor-setup \"%2\"")
            .arg(path, folder);
    return QStringLiteral("No se encuentra la base de datos principal:\n%1\n\nLa carpeta de trabajo debe contener "
                          "slot.mdb y las carpetas bases y data. Puede crearlas con:\nvelkor-setup \"%2\"")
        .arg(path, folder);
}

}  // namespace vk
