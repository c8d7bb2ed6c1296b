#pragma once
// The list of an import workbook: headings in row 1, then one pilot per row
// from row 2 until the first row whose column A is empty. Columns: A first
// name, B surnames, C club, D team (teams import only).
#include "ErrorInfo.h"
#include "Workbook.h"

#include <QList>
#include <QString>

namespace vk::sheets {

struct ImportRow {
    int row = 0;      // the sheet row it came from
    QString nom;      // A, as read
    QString cognoms;  // B, as read
    QString club;     // C, cleaned by importName
    QString equip;    // D, cleaned by importName; empty in the pilots import
};

// A club or team name as stored by the import: "General" when the cell is
// empty, otherwise the text with every "'" replaced by "´".
QString importName(const QString& cell);

// Reads the list. Each cell is taken as the text of its formula. The row
// counter is a 16-bit number: a list that still goes on at row 32767 fails
// with the overflow error (6) before anything is written.
Result<QList<ImportRow>> readImportRows(const Workbook& wb, bool withTeams);

}  // namespace vk::sheets
