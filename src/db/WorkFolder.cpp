/*
 * Creates what a working folder lacks and opens its master database in stages, from a plain look
 * at the disk to a trial write. setup() makes folders before the files that go into them and
 * collects the outcome in one Report that passes through every step. openMaster() turns the first
 * stage that fails into a MasterProblem, and masterProblemText() turns that into the operator's
 * message. Both sides take their paths from masterPath() and its siblings, so they agree on which
 * file is meant. Nothing is kept between calls here except two constant tables, built on first
 * use.
 */
#include "WorkFolder.h"

#include "Database.h"
#include "FileErrors.h"
#include "Schema.h"
#include "Texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vk {

namespace {

// Flushes the folder itself, because syncing a file does not by itself make its new directory
// entry survive a power cut. It is a best effort: a folder that cannot be opened or synced is
// passed over and the caller is not told.
void syncDir(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Accepts a link to a folder as a folder, since isDir() follows links. Missing parents are made
// too, but the report names only `path`: with /a present, asking for /a/b/c makes b and c and
// lists /a/b/c alone.
Status ensureDir(const QString& path, WorkFolder::Report& report)
{
    const QFileInfo fi(path);
    if (fi.isDir()) {
        report.kept << path;
        return {};
    }
    // Reached only when `path` is no folder, so whatever exists here is a file or the like, and
    // mkpath() could not put a folder in its place.
    if (fi.exists()) return Status::fail(err::PathFileAccess, QStringLiteral("'%1' exists and is not a folder.").arg(path));
    if (!QDir().mkpath(path)) return errnoError(errno, path);
    report.created << path;
    return {};
}

// Builds `file` aside and links it under `path`, which must still be free;
// an existing `path` is left alone.
Status ensureFile(const schema::File& file, const QString& path, WorkFolder::Report& report)
{
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well: a dangling link counts as taken and is kept.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        report.kept << path;
        return {};
    }
    const QString dir = QFileInfo(path).absolutePath();
    // The temporary file lies in the target's own folder because a hard link cannot cross file
    // systems. The process id keeps two setups running at once apart: process 4711 builds slot.mdb
    // as .slot.mdb.4711.tmp.
    const QString tmp = QDir(dir).filePath(QStringLiteral(".%1.%2.tmp").arg(file.fileName).arg(QCoreApplication::applicationPid()));
    // createFile() needs a free path, so a leftover from an earlier process with the same id has
    // to go first.
    QFile::remove(tmp);
    Status s = schema::createFile(file, tmp);
    if (!s.ok()) {
        QFile::remove(tmp);
        return s;
    }
    // link() fails with EEXIST when the name is taken, where a plain rename would replace the
    // file. A database that appeared after the check above therefore survives and is reported as
    // kept.
    const int rc = ::link(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData());
    // Saved at once, because removing the temporary file may change errno. After a successful link
    // that removal drops only the second name; the data stays under `path`.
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
        // Builds directly under the final name. createFile() refuses a path that exists, so a file
        // that turns up in between gives err::FileExists, which is returned as a failure without
        // deleting that file.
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

// Room a disk must still have for the database's log and index files; less
// than this, after a failed open, is taken for a full disk.
constexpr qint64 kLowDiskBytes = 1024 * 1024;

// Reads the database file at `path` as it is, on a read-only connection, and
// tells whether it is a sound master database. `immutable` reads the file
// alone, without its log and index files (for a folder where they cannot be
// made).
Status inspectMaster(const QString& path, bool immutable)
{
    // Combines the database's own check with a look for the master tables. A missing table gets
    // the same err::Corrupt number as a broken file, so damaged() treats both alike; the loop ends
    // at the first one missing and the message names only that one.
    QStringList tables;
    Status result = Database::inspectOnce(path, immutable, false, &tables);
    for (const QString& table : WorkFolder::masterTables()) {
        if (!result.ok()) break;
        if (!tables.contains(table, Qt::CaseInsensitive))
            result = Status::fail(err::Corrupt, QStringLiteral("'%1' is not the master database: it has no table %2.").arg(path, table));
    }
    return result;
}

bool damaged(const ErrorInfo& e) { return e.number == err::Corrupt; }

// Why a sound file could not be opened or written.
MasterProblem writeProblem(const QString& dir, const ErrorInfo& e)
{
    // Errors that plainly say "full" or "no permission" are believed as they are. Any other error
    // is ambiguous, so the free space decides: with 500,000 bytes left it becomes DiskFull, with
    // 2,000,000 left Unwritable, the limit being 1,048,576.
    if (e.number == err::DiskFullDb || e.number == err::DiskFull) return MasterProblem::DiskFull;
    if (e.number != err::ReadOnlyDb && e.number != err::NoPermission && e.number != err::PermissionDenied) {
        const QStorageInfo disk(dir);
        if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kLowDiskBytes)
            return MasterProblem::DiskFull;
    }
    return MasterProblem::Unwritable;
}

}  // namespace

// A name added here makes inspectMaster() report every existing file without that table as
// Damaged. Configuracio has to stay a master table, because openMaster() aims its trial write at
// it.
const QStringList& WorkFolder::masterTables()
{
    static const QStringList t{QStringLiteral("Campeonats"), QStringLiteral("Curses"),      QStringLiteral("Pistes"),
                               QStringLiteral("Clubs"),      QStringLiteral("Equips"),      QStringLiteral("PilotsEquip"),
                               QStringLiteral("Pilots"),     QStringLiteral("Cotxes"),      QStringLiteral("Configuracio"),
                               QStringLiteral("PilotsCampeonat")};
    return t;
}

WorkFolder::MasterOpen WorkFolder::openMaster(const QString& dir)
{
    MasterOpen out;
    const QString path = masterPath(dir);
    // Every failure leaves through here, so that `db` is dropped even when the connection had
    // already been opened and stored in `out`.
    const auto fail = [&](MasterProblem p, const ErrorInfo& e) {
        out.db.reset();
        out.problem = p;
        out.error = e;
        return out;
    };
    if (Status s = checkMasterDatabase(dir); !s.ok()) return fail(MasterProblem::Missing, s.error());
    {
        // A plain read comes before the database layer, so that a refused permission is reported
        // with the file's own error. The block closes the file again before the inspection.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return fail(MasterProblem::Unreadable, fileError(f));
    }

    // The file as it is, before anything may write to it.
    Status sound = inspectMaster(path, false);
    // Set when the file proves sound on its own but could not be read the normal way, which puts
    // the obstacle in the folder. `sound` then keeps the first error, to be reported further down.
    // A damaged verdict is final and is not tried again.
    bool folderRefused = false;
    if (!sound.ok() && !damaged(sound.error())) {
        // A read-only connection still needs the log's index file beside a
        // file kept in write-ahead mode: read the file alone.
        const Status alone = inspectMaster(path, true);
        if (alone.ok()) folderRefused = true;
        else sound = alone;
    }
    if (!sound.ok() && !folderRefused)
        return fail(damaged(sound.error()) ? MasterProblem::Damaged : MasterProblem::Unreadable, sound.error());

    // Tried even when the folder has already refused, because the error of this open can tell a
    // full disk from a missing permission. If it succeeds all the same, the answer is still
    // Unwritable, with the inspection's error.
    auto db = Database::shared(path);
    if (!db.ok()) return fail(writeProblem(dir, db.error()), db.error());
    out.db = *db;
    if (folderRefused) return fail(MasterProblem::Unwritable, sound.error());
    // A write begun and given up: a file that takes no writes (or a disk
    // that takes none) refuses it here, and nothing reaches the file.
    if (out.db->inTransaction()) return out;
    // Reached only when the shared connection has no transaction open: one already running belongs
    // to other work, which the rollback below would throw away.
    Status w = out.db->begin();
    if (w.ok()) {
        // WHERE 0 matches no row, yet the statement is still a write to the database. The rollback
        // follows whether it succeeds or not, so the connection is handed over without an open
        // transaction.
        w = out.db->exec(QStringLiteral("DELETE FROM Configuracio WHERE 0"));
        out.db->rollback();
    }
    // A file another program is writing is not the folder's fault.
    if (!w.ok() && w.error().number != err::FileInUse) return fail(writeProblem(dir, w.error()), w.error());
    return out;
}

const LanguageTable& WorkFolder::texts()
{
    // %1 the full path of slot.mdb, %2 the working folder.
    static const LanguageTable t{
        {QStringLiteral("Maestra:Falta"),
         QStringLiteral("No se encuentra la base de datos principal:\n%1\n\nLa carpeta de trabajo debe contener "
                        "slot.mdb y las carpetas bases y data. Puede crearlas con:\nvelkor-setup \"%2\""),
         QStringLiteral("The master database was not found:\n%1\n\nThe working folder must hold slot.mdb and the "
                        "folders bases and data. Create them with:\nvelkor-setup \"%2\"")},
        {QStringLiteral("Maestra:Ilegible"),
         QStringLiteral("No se puede leer la base de datos principal:\n%1\n\nEl usuario que ejecuta el programa no tiene "
                        "permiso para leerla, o el disco no responde. Compruebe los permisos del fichero y de la carpeta "
                        "%2."),
         QStringLiteral("The master database cannot be read:\n%1\n\nThe user running the program may not read it, or "
                        "the disk does not answer. Check the permissions of the file and of the folder %2.")},
        {QStringLiteral("Maestra:Danada"),
         QStringLiteral("La base de datos principal está dañada o no es una base de datos de este programa:\n%1\n\n"
                        "No se ha escrito nada en ella. Sustitúyala por una copia de seguridad, o cámbiele el nombre "
                        "y cree una nueva, vacía, con:\nvelkor-setup \"%2\""),
         QStringLiteral("The master database is damaged or is not a database of this program:\n%1\n\nNothing has been "
                        "written to it. Replace it with a backup copy, or rename it and create a new, empty one "
                        "with:\nvelkor-setup \"%2\"")},
        {QStringLiteral("Maestra:SoloLectura"),
         QStringLiteral("No se puede escribir en la base de datos principal:\n%1\n\nEl programa guarda cada cambio en "
                        "ella y crea a su lado los ficheros slot.mdb-wal y slot.mdb-shm. Dé al usuario que ejecuta el "
                        "programa permiso de escritura sobre el fichero y la carpeta %2, o copie la carpeta de trabajo "
                        "a un disco donde se pueda escribir."),
         QStringLiteral("The master database cannot be written:\n%1\n\nThe program stores every change in it and "
                        "makes the files slot.mdb-wal and slot.mdb-shm beside it. Give the user running the program "
                        "write permission on the file and the folder %2, or copy the working folder to a disk that "
                        "can be written.")},
        {QStringLiteral("Maestra:DiscoLleno"),
         QStringLiteral("No se puede abrir la base de datos principal porque el disco está lleno:\n%1\n\nLibere espacio "
                        "en el disco de la carpeta %2 y vuelva a iniciar el programa."),
         QStringLiteral("The master database cannot be opened because the disk is full:\n%1\n\nFree some space on "
                        "the disk of the folder %2 and start the program again.")},
    };
    return t;
}

// None gives an empty text. An `idioma` other than 2, such as 0 or 7, falls back to 1, Castilian.
QString WorkFolder::masterProblemText(uint8_t idioma, const QString& dir, MasterProblem problem)
{
    const char* key = nullptr;
    switch (problem) {
    case MasterProblem::None: return {};
    case MasterProblem::Missing: key = "Maestra:Falta"; break;
    case MasterProblem::Unreadable: key = "Maestra:Ilegible"; break;
    case MasterProblem::Damaged: key = "Maestra:Danada"; break;
    case MasterProblem::Unwritable: key = "Maestra:SoloLectura"; break;
    case MasterProblem::DiskFull: key = "Maestra:DiscoLleno"; break;
    }
    const QString path = QDir::toNativeSeparators(masterPath(dir));
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(QDir(dir).absolutePath()));
    // Both values go into one arg() call, which replaces the markers in a single pass: a folder
    // whose name contains "%2" is shown as it is.
    return texts().text(QString::fromLatin1(key), idioma == 2 ? 2 : 1).arg(path, folder);
}

// Absolute and cleaned without touching the disk, so the file need not exist: "/srv/a/../club"
// gives "/srv/club/slot.mdb". A relative `dir` is taken from the current directory.
QString WorkFolder::masterPath(const QString& dir) { return QDir::cleanPath(QDir(dir).absoluteFilePath(QStringLiteral("slot.mdb"))); }
QString WorkFolder::basesPath(const QString& dir) { return QDir::cleanPath(QDir(dir).absoluteFilePath(QStringLiteral("bases"))); }
QString WorkFolder::dataPath(const QString& dir) { return QDir::cleanPath(QDir(dir).absoluteFilePath(QStringLiteral("data"))); }

// Each step runs only if the ones before it succeeded. A failure returns the error without the
// report and undoes nothing; a later call keeps what was already made and goes on from there.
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

// isFile() rather than exists(): a folder that happens to be named slot.mdb counts as missing.
Status WorkFolder::checkMasterDatabase(const QString& dir)
{
    const QString path = masterPath(dir);
    if (QFileInfo(path).isFile()) return {};
    return Status::fail(err::FileNotFoundDb, QStringLiteral("Couldn't find file '%1'.").arg(path));
}

QString WorkFolder::missingMasterText(uint8_t idioma, const QString& dir)
{
    return masterProblemText(idioma, dir, MasterProblem::Missing);
}

}  // namespace vk
