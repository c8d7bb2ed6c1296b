/*
 * Turns the bytes of a comma-separated file into pilots in two passes: the text is decoded and
 * split into rows of fields, then fixed positions of each row are picked out and tidied. The whole
 * file is held in memory while this happens. A file that cannot be opened or read gives an error,
 * whereas a row without a usable name or code quietly ends the list.
 */
#include "TextImport.h"

#include "FileErrors.h"
#include "ImportRows.h"

#include <QFile>
#include <QStringDecoder>

namespace vk::sheets {

namespace {

QString decodeText(const QByteArray& bytes)
{
    QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // Stateless makes a sequence cut off at the end of the bytes count as an error, so such a file
    // also falls through to the single-byte code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) return cp1252.decode(body);
    return QString::fromLatin1(body);
}

}  // namespace

QList<QStringList> parseCsvRecords(const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool anything = false;  // the current line has begun
    auto endRecord = [&] {
        fields << field;
        records << fields;
        fields.clear();
        field.clear();
        anything = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one character: "a ""b""" gives a "b". A
                // lone one closes the quoted part.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            anything = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            anything = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            // A blank line gives no record, but a line holding just "" does, because the quote has
            // set the flag.
            if (anything || !field.isEmpty()) endRecord();
        } else {
            field += c;
            anything = true;
        }
    }
    if (anything || !field.isEmpty()) endRecord();
    if (!records.isEmpty()) records.removeFirst();  // the column names
    return records;
}

Result<QList<TextPilot>> readTextPilots(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fileError(f);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return fileError(f);
    QList<TextPilot> out;
    for (const QStringList& r : parseCsvRecords(bytes)) {
        TextPilot p;
        // value() gives an empty text past the end of a short row, so a row with fewer than eight
        // fields gets code 0 and ends the list.
        p.nom = importText(r.value(0)).trimmed();
        p.cognoms = importText(r.value(1)).trimmed();
        p.club = importText(r.value(3)).trimmed();
        if (p.club.isEmpty()) p.club = QStringLiteral("General");
        bool ok = false;
        p.codi = r.value(7).trimmed().toLongLong(&ok);
        if (!ok) p.codi = 0;
        if (p.nom.isEmpty() || p.codi == 0) break;
        out << p;
    }
    return out;
}

}  // namespace vk::sheets
