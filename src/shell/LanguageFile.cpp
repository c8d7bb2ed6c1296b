/*
 * Keeps one small number as counted text in the first 100 bytes of a file. write pads it through
 * encodeRecord; read undoes that through decodeRecord and languageFromText, and a failure at any
 * step gives nullopt.
 */
#include "LanguageFile.h"

#include "FileErrors.h"

#include <QFile>

namespace vk::LanguageFile {

QByteArray encodeRecord(const QByteArray& text)
{
    QByteArray rec(kRecordLength, '\0');
    // Longer text is cut to 98 bytes. Language 2 becomes the bytes 1, 0, '2' and 97 zeros.
    const int len = std::min<int>(text.size(), kRecordLength - 2);
    rec[0] = char(len & 0xFF);
    rec[1] = char((len >> 8) & 0xFF);
    for (int i = 0; i < len; ++i) rec[2 + i] = text[i];
    return rec;
}

std::optional<QByteArray> decodeRecord(const QByteArray& record)
{
    if (record.size() < 2) return std::nullopt;
    const int len = uint8_t(record[0]) | (uint8_t(record[1]) << 8);
    if (len > record.size() - 2 || len > kRecordLength - 2) return std::nullopt;
    return record.mid(2, len);
}

std::optional<uint8_t> languageFromText(const QByteArray& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 0 || v > 255) return std::nullopt;
    return uint8_t(v);
}

Status write(const QString& path, uint8_t idioma)
{
    QFile f(path);
    // ReadWrite makes a missing file but does not truncate an existing one, so later records
    // survive.
    if (!f.open(QIODevice::ReadWrite)) return fileError(f);
    const QByteArray rec = encodeRecord(QByteArray::number(idioma));
    if (f.write(rec) != rec.size()) return fileError(f);
    // Buffered data may meet a full disk only here.
    if (!f.flush()) return fileError(f);
    return {};
}

std::optional<uint8_t> read(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto text = decodeRecord(f.read(kRecordLength));
    if (!text) return std::nullopt;
    return languageFromText(*text);
}

}  // namespace vk::LanguageFile
