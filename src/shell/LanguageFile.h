#pragma once
// Velkor2002.dat: a random-access file of 100-byte records; record 1 holds
// the language number as a text behind its 16-bit little-endian length.
#include "ErrorInfo.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace vk::LanguageFile {

constexpr int kRecordLength = 100;
inline const QString kFileName = QStringLiteral("Velkor2002.dat");

// The 100 bytes of record 1 holding `text`.
QByteArray encodeRecord(const QByteArray& text);
// The text of record 1; nullopt when the record is too short to hold it.
std::optional<QByteArray> decodeRecord(const QByteArray& record);
// The language byte a text stands for: nullopt when it is not a whole
// number from 0 to 255.
std::optional<uint8_t> languageFromText(const QByteArray& text);

// Writes record 1 of `path` with the decimal text of `idioma`, keeping any
// other bytes of the file.
Status write(const QString& path, uint8_t idioma);
// Reads record 1 of `path`: nullopt when the file cannot be read or the text
// does not convert.
std::optional<uint8_t> read(const QString& path);

}  // namespace vk::LanguageFile
