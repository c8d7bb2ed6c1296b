/*
 * Turns failed file operations into ErrorInfo values with the reporter's numbers, and words the
 * explanations for read-only files and disk faults. errnoError maps a system code, while fileError
 * starts from the state of a QFileDevice and uses errno to refine it, so it must be called
 * straight after the failure, before another call changes errno. The text functions take the
 * language as a number, 2 for English and any other for Spanish; readOnlyFile and diskFaultFile
 * use the English text.
 */
#include "FileErrors.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace vk {

// A code without a case, such as EISDIR, keeps the general PathFileAccess. ENOENT with `what`
// "a.dat" gives number 53 and the system's text followed by ": 'a.dat'"; an empty `what` leaves
// the system's text alone.
ErrorInfo errnoError(int e, const QString& what)
{
    int number = err::PathFileAccess;
    switch (e) {
    case ENOENT: number = err::FileNotFound; break;
    case ENOTDIR: number = err::PathNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS: number = err::PermissionDenied; break;
    case ENOSPC:
    case EDQUOT: number = err::DiskFull; break;
    case EIO: number = err::DeviceIo; break;
    case EEXIST: number = err::FileExists; break;
    case EBUSY:
    case ETXTBSY: number = err::FileAlreadyOpen; break;
    case ENAMETOOLONG: number = err::BadFileName; break;
    default: break;
    }
    return ErrorInfo{number, what.isEmpty() ? QString::fromLocal8Bit(std::strerror(e))
                                            : QString::fromLocal8Bit(std::strerror(e)) + QStringLiteral(": '") + what + QLatin1Char('\'')};
}

ErrorInfo fileError(const QFileDevice& f)
{
    // Saved first, because building the description or looking the file up below may overwrite
    // errno.
    const int e = errno;  // the failing call's errno, when it set one
    QString desc = f.errorString() + QStringLiteral(": '") + f.fileName() + QLatin1Char('\'');
    switch (f.error()) {
    // OpenError does not tell a missing file from a forbidden one. errno decides when it holds one
    // of these five codes, and only the number is taken from errnoError, as the description is
    // already built. With any other errno the disk is asked: a file that exists gives
    // PermissionDenied, one that does not gives FileNotFound.
    case QFileDevice::OpenError:
        if (e == ENOENT || e == ENOTDIR || e == EACCES || e == EPERM || e == EROFS)
            return ErrorInfo{errnoError(e, {}).number, desc};
        if (!QFileInfo::exists(f.fileName())) return ErrorInfo{err::FileNotFound, desc};
        return ErrorInfo{err::PermissionDenied, desc};
    case QFileDevice::PermissionsError: return ErrorInfo{err::PermissionDenied, desc};
    case QFileDevice::ResourceError:
        // Only errno tells a full disk from another fault here; any other value, zero included,
        // gives DeviceIo.
        return ErrorInfo{e == ENOSPC || e == EDQUOT ? err::DiskFull : err::DeviceIo, desc};
    case QFileDevice::WriteError:
        return ErrorInfo{e == ENOSPC || e == EDQUOT ? err::DiskFull : err::DeviceIo, desc};
    case QFileDevice::ReadError: return ErrorInfo{err::DeviceIo, desc};
    case QFileDevice::CopyError:
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError: return ErrorInfo{err::PathFileAccess, desc};
    default: return ErrorInfo{err::PathFileAccess, desc};
    }
}

QString readOnlyFileText(uint8_t idioma, const QString& path)
{
    // A relative path is completed from the current folder, so the message shows the whole
    // location. The file need not exist for this.
    const QFileInfo file(path);
    const QString whole = QDir::toNativeSeparators(file.absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    if (idioma == 2)
        return QStringLiteral("The file '%1' cannot be written: the file or its folder is read-only.\n\nGive the user "
                              "running the program write permission on the file and on its folder %2, where the "
                              "program also makes the files %3-wal and %3-shm.")
            .arg(whole, folder, file.fileName());
    // The three values go in with one call, so a "%2" inside a path is not taken for a
    // placeholder. The name fills both %3 places: "a.db" gives a.db-wal and a.db-shm.
    return QStringLiteral("No se puede escribir en el archivo '%1': el archivo o su carpeta son de solo lectura.\n\n"
                          "Dé al usuario que ejecuta el programa permiso de escritura sobre el archivo y sobre su "
                          "carpeta %2, donde el programa crea también los ficheros %3-wal y %3-shm.")
        .arg(whole, folder, file.fileName());
}

ErrorInfo readOnlyFile(const QString& path) { return ErrorInfo{err::ReadOnlyDb, readOnlyFileText(2, path)}; }

// Matches the database numbers 3026 and 3043 only; DiskFull (61) and DeviceIo (57), which
// errnoError and fileError give, are not disk faults to this test.
bool isDiskFault(int number) { return number == err::DiskFullDb || number == err::DiskIoDb; }

// Does not check `number`: whatever is not DiskFullDb gets the wording for a disk error, so
// isDiskFault should hold before the call.
QString diskFaultText(uint8_t idioma, int number, const QString& path)
{
    const QFileInfo file(path);
    const QString whole = QDir::toNativeSeparators(file.absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    const bool english = idioma == 2;
    if (number == err::DiskFullDb)
        return english ? QStringLiteral("The file '%1' cannot be written: its disk is full.\n\nFree space on the disk "
                                        "that holds its folder %2. What could not be stored is kept and stored as soon "
                                        "as there is room.")
                             .arg(whole, folder)
                       : QStringLiteral("No se puede escribir en el archivo '%1': su disco está lleno.\n\nLibere "
                                        "espacio en el disco de su carpeta %2. Lo que no se ha podido grabar se guarda "
                                        "y se graba en cuanto haya espacio.")
                             .arg(whole, folder);
    return english ? QStringLiteral("The file '%1' cannot be written: its disk reported an error. The drive may not "
                                    "be ready or may be damaged.\n\nCheck the disk that holds its folder %2.")
                         .arg(whole, folder)
                   : QStringLiteral("No se puede escribir en el archivo '%1': se ha producido un error en su disco. "
                                    "Tal vez la unidad no esté preparada o exista un error físico.\n\nCompruebe el "
                                    "disco de su carpeta %2.")
                         .arg(whole, folder);
}

// The number is passed on unchanged, so the caller can still tell a full disk from a failing one.
ErrorInfo diskFaultFile(int number, const QString& path) { return ErrorInfo{number, diskFaultText(2, number, path)}; }

}  // namespace vk
