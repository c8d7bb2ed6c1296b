#pragma once
// The raw capture of received bytes: one file per race name in the folder
// capture/ of the working folder, every received byte appended in order,
// never truncated.
#include "ErrorInfo.h"

#include <QString>

namespace vk::link {

inline const QString kCaptureFolder = QStringLiteral("capture");

// The race name reduced to a safe file name: letters (also accented),
// digits, blank, comma, hyphen and period stay, every other character
// becomes a hyphen, leading periods and blanks are dropped and the name is
// cut at 100 characters. An empty name stays empty (the file is ".dat").
QString captureSafeName(const QString& raceName);
// The file name: the safe name followed by ".dat".
QString captureFileName(const QString& raceName);
// Full path below `workingFolder`.
QString captureFilePath(const QString& workingFolder, const QString& raceName);

// Appends `size` bytes to the file at `path`, creating its folder and the
// file when missing; the file is closed again before returning.
Status appendCapture(const QString& path, const char* data, qint64 size);

}  // namespace vk::link
