#pragma once
// Internal: the two format readers behind Workbook::open.
#include "Workbook.h"

namespace vk::sheets {

// Largest sheet the readers accept (the limits of current spreadsheets).
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Largest area of an .xls sheet walked cell by cell (a list of pilots has a
// few hundred cells; a season's results some tens of thousands).
constexpr qint64 kMaxCells = 2000000;

struct Workbook::Builder {
    Workbook& wb;
    WorkbookProblem* problem = nullptr;  // receives why the workbook cannot be read
    // Records why the workbook at `path` cannot be read (an entry of
    // Workbook::texts() and its values) and gives the error, 3049 unless
    // `number` says otherwise.
    Status fail(const QString& path, const QString& key, const QStringList& args = {}, int number = err::Corrupt)
    {
        const WorkbookProblem p{key, args};
        if (problem) *problem = p;
        return Status::fail(number, QStringLiteral("The workbook %1 cannot be read: %2").arg(path, p.text(2)));
    }
    void setSheet(const QString& name, int index, int count)
    {
        wb.sheetName_ = name;
        wb.sheetIndex_ = index;
        wb.sheetCount_ = count;
    }
    // Stores a cell; empty values are not stored. Cells outside the limits
    // are ignored.
    void setCell(int row, int column, const QString& value, const QString& formula = {})
    {
        if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return;
        const quint64 k = key(row, column);
        if (!value.isEmpty()) wb.values_.insert(k, value);
        if (!formula.isEmpty() && formula != value) wb.formulas_.insert(k, formula);
        if ((!value.isEmpty() || !formula.isEmpty()) && row > wb.lastRow_) wb.lastRow_ = row;
    }
};

// Each reader fills `wb` from the file at `path` (already known to exist and
// to start with the format's signature) and returns an error on failure.
Status readXlsx(const QString& path, Workbook::Builder& out);
Status readXls(const QString& path, Workbook::Builder& out);


}  // namespace vk::sheets
