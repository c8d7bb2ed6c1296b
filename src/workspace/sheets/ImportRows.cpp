#include "ImportRows.h"

#include <cstdint>

namespace vk::sheets {

QString importName(const QString& cell)
{
    if (cell.isEmpty()) return QStringLiteral("General");
    QString s = cell;
    return s.replace(u'\'', u'\u00B4');
}

Result<QList<ImportRow>> readImportRows(const Workbook& wb, bool withTeams)
{
    QList<ImportRow> rows;
    for (int row = 2;; ++row) {
        const QString a = wb.formula(row, 1);
        if (a.isEmpty()) break;
        ImportRow r;
        r.row = row;
        r.nom = a;
        r.cognoms = wb.formula(row, 2);
        r.club = importName(wb.formula(row, 3));
        if (withTeams) r.equip = importName(wb.formula(row, 4));
        rows.append(r);
        if (row == INT16_MAX)
            return ErrorInfo{err::Overflow, QStringLiteral("Overflow: the list goes on past row %1").arg(INT16_MAX)};
    }
    return rows;
}

}  // namespace vk::sheets
