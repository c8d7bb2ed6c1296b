/*
 * Turns the sheet of an import workbook into cleaned rows and checks them against the field
 * lengths in the master file's definition. readImportRows passes each cell it reads through
 * importText, and the club and team cells on through importName; firstTooLongCell then takes the
 * finished list. No function here keeps state or writes to a database.
 */
#include "ImportRows.h"

#include "Schema.h"

#include <cstdint>

namespace vk::sheets {

QString importText(const QString& cell)
{
    QString out;
    out.reserve(cell.size());
    bool inBreak = false;  // the blank of a run of tabs and line breaks is out
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        const bool breaks = u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' ||
                            u == 0x2028 || u == 0x2029 || u == 0x85;
        if (breaks) {
            if (!inBreak) out.append(u' ');
            inBreak = true;
            continue;
        }
        // Tested after the breaks, because tab, line feed and U+0085 are control characters too
        // and would be dropped here instead of leaving a blank. inBreak stays as it is, so tab,
        // NUL, tab still gives one blank.
        if (c.category() == QChar::Other_Control) continue;
        out.append(c);
        inBreak = false;
    }
    return out;
}

QString importName(const QString& cell)
{
    if (cell.isEmpty()) return QStringLiteral("General");
    QString s = cell;
    return s.replace(u'\'', u'\u00B4');
}

TooLongCell firstTooLongCell(const QList<ImportRow>& rows, bool withTeams)
{
    // The limits of the fields the cells go to, as the master file's
    // definition gives them.
    const auto limit = [](const char* table, const char* field) {
        const schema::Table* t = schema::master().table(QString::fromLatin1(table));
        const schema::Field* f = t ? t->field(QString::fromLatin1(field)) : nullptr;
        // 0 means no limit: a field the definition lacks is not checked.
        return f ? f->maxLength : 0;
    };
    struct Column {
        int column;
        QString ImportRow::*cell;
        int limit;
    };
    const Column columns[] = {{1, &ImportRow::nom, limit("Pilots", "Nom")},
                              {2, &ImportRow::cognoms, limit("Pilots", "Cognoms")},
                              {4, &ImportRow::equip, withTeams ? limit("Equips", "NomEquip") : 0}};
    for (const ImportRow& row : rows) {
        for (const Column& c : columns) {
            if (c.limit <= 0) continue;
            // Counted as the database counts a text: by characters.
            const int length = int((row.*c.cell).toUcs4().size());
            // A character outside the basic plane takes two QChars but counts once.
            if (length > c.limit) return {row.row, c.column, length, c.limit};
        }
    }
    return {};
}

Result<QList<ImportRow>> readImportRows(const Workbook& wb, bool withTeams)
{
    QList<ImportRow> rows;
    for (int row = 2;; ++row) {
        const QString a = importText(wb.formula(row, 1));
        if (a.isEmpty()) break;
        ImportRow r;
        r.row = row;
        r.nom = a;
        r.cognoms = importText(wb.formula(row, 2));
        r.club = importName(importText(wb.formula(row, 3)));
        if (withTeams) r.equip = importName(importText(wb.formula(row, 4)));
        rows.append(r);
        // Row 32766 is the last that can hold a pilot: a filled row 32767 fails the whole read,
        // even if row 32768 is empty.
        if (row == INT16_MAX)
            return ErrorInfo{err::Overflow, QStringLiteral("Overflow: the list goes on past row %1").arg(INT16_MAX)};
    }
    return rows;
}

}  // namespace vk::sheets
