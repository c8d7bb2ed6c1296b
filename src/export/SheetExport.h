#pragma once
// The spreadsheet export of the result windows. A window writes its cells by
// row and column (both from 1, as a spreadsheet numbers them), fits columns
// to their contents, and saves the workbook as .xlsx; the workbook is then
// opened for the operator. Values are written, never formulas. A cell whose
// formula text starts with an apostrophe is stored as that text without it,
// as a spreadsheet does with typed text.
#include "ErrorInfo.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>

namespace vk {

class SheetExport {
public:
    // Sets a cell as a spreadsheet takes typed input: an apostrophe first
    // keeps the rest as text; a text that reads as a number becomes that
    // number; anything else is text. Empty input leaves the cell empty.
    void setFormula(int row, int column, const QString& typed);
    // Sets a cell to a value as it is (numbers stay numbers, texts text).
    void setValue(int row, int column, const QVariant& value);
    QVariant value(int row, int column) const { return cells_.value({row, column}); }

    // Fits the widths of columns first..last to the cells written so far.
    void autoFit(int firstColumn, int lastColumn);

    // Writes the workbook to `path` (replaced when it exists, written aside
    // and renamed so that a failed save leaves nothing half-written).
    Status save(const QString& path) const;

    // A free file name for an export called `base` in the folder `dir`
    // (created when missing): dir/base.xlsx, dir/base (2).xlsx, ...
    static QString freePath(const QString& dir, const QString& base);

private:
    QMap<QPair<int, int>, QVariant> cells_;
    QMap<int, double> widths_;
};

// Opens a saved export for the operator (the desktop's spreadsheet program)
// without waiting for it: `done` runs once, on the UI thread, with whether a
// program opened the file, as soon as that is known (at once, or when the
// desktop's opener has ended, however long it takes). Tests replace it.
using ExportOpened = std::function<void(bool opened)>;
using ExportOpener = std::function<void(const QString& path, const ExportOpened& done)>;
// The desktop's opener (`xdg-open`, or the toolkit's when there is none):
// the file counts as opened when the opener ends with success, never
// before it has ended.
ExportOpener defaultExportOpener();

class Arvendo;

// Hands the saved export at `path` to `open` and returns. When no program
// opens it (no opener, or the desktop has none for the file) the operator
// is told where the file was written, in the running language, whenever
// the opener says so.
void openSavedExport(Arvendo& app, const ExportOpener& open, const QString& path);
// The text of that notice in language `idioma`.
QString exportNotOpenedText(uint8_t idioma, const QString& path);

}  // namespace vk
