/*
 * Takes an exclusive flock on one file in a working folder and words the messages for when that
 * fails. The constructor does the work in one pass: it opens the file, with up to two fallback
 * attempts, locks it without waiting, then writes the process number. Each early return leaves
 * state_ and why_ or holder_ telling what happened. The descriptor stays open for the object's
 * life, because closing it is what ends the lock.
 */
#include "FolderLock.h"

#include "Texts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vk {

namespace {

// Makes a relative folder absolute against the current directory and drops "." and ".." steps, so
// that the lock path and the messages name it whole. Symbolic links are not resolved.
QString fullFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

qint64 pidIn(const QByteArray& content)
{
    // Only the first line counts: "4312\n" gives 4312, while an empty file, "abc" or "-5" gives 0,
    // the value for "not known".
    bool ok = false;
    const qint64 pid = content.split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

}  // namespace

FolderLock::FolderLock(const QString& folder) : path_(QDir(fullFolder(folder)).filePath(kFileName))
{
    const QByteArray name = QFile::encodeName(path_);
    bool writable = true;
    // Not handed on to the programs this one starts (xdg-open): the lock
    // must end with this process. A file is made only in the folder itself,
    // never through a symbolic link, wherever it leads.
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    // O_NOFOLLOW makes the open of a link fail with ELOOP. The second attempt leaves out O_CREAT,
    // so a link to a missing file fails with ENOENT and no file is made at its far end.
    if (fd_ < 0 && errno == ELOOP) {
        // A link to a file that is there locks that file, as every copy
        // started here does.
        fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        // Setting why_ here also skips the read-only attempt below.
        if (fd_ < 0 && errno == ENOENT) why_ = Why::DanglingLink;
    }
    if (fd_ < 0 && why_ == Why::None) {
        // A folder that takes no new files may still hold the file.
        writable = false;
        // A read-only descriptor can still carry an exclusive flock on a local file system;
        // writable remembers that the process number cannot be written through it.
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd_ < 0) {
        // state_ is still Unavailable from its initializer, and a DanglingLink found above is kept
        // as the more exact reason.
        if (why_ == Why::None) why_ = Why::CannotOpen;
        return;
    }
    int rc;
    do {
        // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK; only a call interrupted by a
        // signal is tried again.
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved before close, which may change errno.
        const int e = errno;
        ::close(fd_);
        // Keeps the destructor from closing a descriptor number that may by then belong to another
        // file.
        fd_ = -1;
        if (e == EWOULDBLOCK) {
            state_ = State::HeldByAnother;
            // The holder may have the lock and not yet have written its number; this then gives 0
            // and the message goes without a process.
            holder_ = writtenPid(folder);
        } else {
            why_ = Why::CannotLock;
        }
        return;
    }
    state_ = State::Held;
    if (writable) {
        // Written only once the lock is held, so a program that is turned away never overwrites
        // the holder's number. A failed write is ignored: the number only informs, and the lock
        // holds without it.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd_, 0) == 0) {
            [[maybe_unused]] const ssize_t n = ::pwrite(fd_, pid.constData(), size_t(pid.size()), 0);
        }
    }
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

qint64 FolderLock::writtenPid(const QString& folder)
{
    // Opens and closes a descriptor of its own. That does not disturb a lock held through fd_,
    // since flock belongs to the open file; an fcntl lock would be lost at such a close.
    QFile f(QDir(fullFolder(folder)).filePath(kFileName));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return pidIn(f.read(64));
}

// Each row is key, Castilian, English. The table is built on the first call and kept, so the
// reference stays valid. The placeholders of both languages must match the arg calls in heldText
// and unavailableText.
const LanguageTable& FolderLock::texts()
{
    // %1 the working folder, %2 the process of the program that runs there.
    static const LanguageTable t{
        {QStringLiteral("Carpeta:EnUso"),
         QStringLiteral("Velkor 2002 ya se está ejecutando en esta carpeta de trabajo:\n%1\n\nEste programa no la abrirá "
                        "otra vez: los dos escribirían a la vez en slot.mdb y en los ficheros de las carreras. Use el "
                        "programa que ya está abierto, o ciérrelo antes de volver a iniciarlo."),
         QStringLiteral("Velkor 2002 is already running in this working folder:\n%1\n\nThis copy will not open it "
                        "again: both would write to slot.mdb and to the race files at the same time. Use the program "
                        "that is already open, or close it before starting it again.")},
        {QStringLiteral("Carpeta:EnUsoProceso"),
         QStringLiteral("Velkor 2002 ya se está ejecutando en esta carpeta de trabajo (proceso %2):\n%1\n\nEste programa "
                        "no la abrirá otra vez: los dos escribirían a la vez en slot.mdb y en los ficheros de las "
                        "carreras. Use el programa que ya está abierto, o ciérrelo antes de volver a iniciarlo."),
         QStringLiteral("Velkor 2002 is already running in this working folder (process %2):\n%1\n\nThis copy will not "
                        "open it again: both would write to slot.mdb and to the race files at the same time. Use the "
                        "program that is already open, or close it before starting it again.")},
        // %1 the lock file, %2 why it cannot be taken.
        {QStringLiteral("Carpeta:SinBloqueo"),
         QStringLiteral("Velkor 2002 no puede reservar esta carpeta de trabajo para él solo: no puede tomar el fichero "
                        "de bloqueo\n%1\n%2\n\nSin él, otro programa abierto en la misma carpeta escribiría a la vez en "
                        "slot.mdb y en los ficheros de las carreras. Corrija o borre ese fichero y vuelva a iniciar el "
                        "programa."),
         QStringLiteral("Velkor 2002 cannot keep this working folder to itself: it cannot take the lock file\n%1\n%2\n\n"
                        "Without it, another copy opened in the same folder would write to slot.mdb and to the race "
                        "files at the same time. Mend or remove that file and start the program again.")},
        {QStringLiteral("Carpeta:EnlaceRoto"),
         QStringLiteral("Es un enlace simbólico que no lleva a ningún fichero."),
         QStringLiteral("It is a symbolic link that leads to no file.")},
        {QStringLiteral("Carpeta:NoSeAbre"),
         QStringLiteral("No se puede abrir ni crear."),
         QStringLiteral("It cannot be opened nor made.")},
        {QStringLiteral("Carpeta:NoSeBloquea"),
         QStringLiteral("El sistema de ficheros no permite bloquearlo."),
         QStringLiteral("The file system does not let it be locked.")},
    };
    return t;
}

QString FolderLock::unavailableText(uint8_t idioma) const
{
    const uint8_t lang = idioma == 2 ? 2 : 1;
    const QString why = why_ == Why::DanglingLink ? QStringLiteral("Carpeta:EnlaceRoto")
                        : why_ == Why::CannotLock ? QStringLiteral("Carpeta:NoSeBloquea")
                                                  : QStringLiteral("Carpeta:NoSeAbre");
    // The two-argument arg fills both places in one pass, so a "%2" inside the path is not taken
    // for a placeholder.
    return texts().text(QStringLiteral("Carpeta:SinBloqueo"), lang)
        .arg(QDir::toNativeSeparators(path_), texts().text(why, lang));
}

QString FolderLock::heldText(uint8_t idioma, const QString& folder, qint64 pid)
{
    const uint8_t lang = idioma == 2 ? 2 : 1;
    const QString shown = QDir::toNativeSeparators(fullFolder(folder));
    // Filled by number, not by position: %1 is the folder although %2 comes first in the sentence.
    if (pid > 0) return texts().text(QStringLiteral("Carpeta:EnUsoProceso"), lang).arg(shown, QString::number(pid));
    return texts().text(QStringLiteral("Carpeta:EnUso"), lang).arg(shown);
}

}  // namespace vk
