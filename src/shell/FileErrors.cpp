#include "FileErrors.h"

#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace vk {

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
    const int e = errno;  // the failing call's errno, when it set one
    QString desc = f.errorString() + QStringLiteral(": '") + f.fileName() + QLatin1Char('\'');
    switch (f.error()) {
    case QFileDevice::OpenError:
        if (e == ENOENT || e == ENOTDIR || e == EACCES || e == EPERM || e == EROFS)
            return ErrorInfo{errnoError(e, {}).number, desc};
        if (!QFileInfo::exists(f.fileName())) return ErrorInfo{err::FileNotFound, desc};
        return ErrorInfo{err::PermissionDenied, desc};
    case QFileDevice::PermissionsError: return ErrorInfo{err::PermissionDenied, desc};
    case QFileDevice::ResourceError:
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

}  // namespace vk
