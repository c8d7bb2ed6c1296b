#pragma once
// The raw capture of received bytes: one file per race name in the folder
// capture/ of the working folder, every received byte appended in order,
// never truncated.
#include "ErrorInfo.h"

#include <QString>

namespace vk::link {

inline const QString kCaptureFolder = QStringLiteral("capture");

// The race name as a file name, one of its own for every race name:
// letters (also accented), digits, blank, comma, hyphen and period stay;
// every other character, and a period or blank that would start the name,
// is written as "%" and the two hexadecimal digits of each of its UTF-8
// bytes ("#" is "%23", "%" itself "%25"; half a surrogate pair, which has
// no UTF-8 form, is "%u" and its four digits). A name whose escaped form is
// longer than 100 characters (or 200 bytes) is its first whole characters
// followed by "%%" and 16 hexadecimal digits of its SHA-256: "%%" appears in
// no escaped name, so a cut name never meets a whole one. A name made of the
// characters that stay, up to 100 of them, keeps its own text. An empty name
// stays empty (the file is ".dat").
QString captureSafeName(const QString& raceName);
// The file name: the safe name followed by ".dat".
QString captureFileName(const QString& raceName);
// Full path below `workingFolder`.
QString captureFilePath(const QString& workingFolder, const QString& raceName);

// Appends `size` bytes to the file at `path`, creating its folder and the
// file when missing; the file is closed again before returning.
Status appendCapture(const QString& path, const char* data, qint64 size);

}  // namespace vk::link
