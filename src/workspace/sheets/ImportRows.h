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
    QString nom;      // A, as read (control characters aside)
    QString cognoms;  // B, as read (control characters aside)
    QString club;     // C, cleaned by importName
    QString equip;    // D, cleaned by importName; empty in the pilots import
};

// An imported text as a typed one can be: no control characters. A tab or
// a line break (a run of them) becomes one blank, any other control
// character (NUL, escape, ...) is dropped. A cell that holds nothing else is
// empty, as a spreadsheet shows it.
QString importText(const QString& cell);

// A club or team name as stored by the import: "General" when the cell is
// empty, otherwise the text with every "'" replaced by "´".
QString importName(const QString& cell);

// The first cell of the list longer than its field of slot.mdb takes (A the
// pilot's first name, B his surnames, D the team's name; C, the club, has no
// limit), in characters; none found when every cell fits.
struct TooLongCell {
    int row = 0;     // the sheet row
    int column = 0;  // 1 for A, 2 for B, 4 for D
    int length = 0;
    int limit = 0;
    bool found() const { return row > 0; }
};
TooLongCell firstTooLongCell(const QList<ImportRow>& rows, bool withTeams);

// Reads the list. Each cell is taken as the text of its formula, cleaned by
// importText (so a first name of control characters alone ends it). The row
// counter is a 16-bit number: a list that still goes on at row 32767 fails
// with the overflow error (6) before anything is written.
Result<QList<ImportRow>> readImportRows(const Workbook& wb, bool withTeams);

}  // namespace vk::sheets
