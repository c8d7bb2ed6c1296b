#pragma once
// Internal: the two format readers behind Workbook::open.
#include "Workbook.h"

namespace vk::sheets {

// Largest sheet the readers accept (the limits of current spreadsheets).
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

struct Workbook::Builder {
    Workbook& wb;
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

// The error for a file that is not a readable workbook.
inline Status badWorkbook(const QString& path, const QString& why)
{
    return Status::fail(err::Corrupt, QStringLiteral("The workbook %1 cannot be read: %2").arg(path, why));
}

}  // namespace vk::sheets
