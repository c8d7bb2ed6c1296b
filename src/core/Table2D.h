#pragma once
// The program's in-memory tables (heat plan, race screen tables, coma,
// classifications): rows and columns numbered from 0, each cell empty, a
// number or a text. An empty cell reads as "" for text and 0 for numbers, and
// a numeric text counts as its number. Sorting is stable and takes one or
// more (column, order, comparison) keys.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vk {

class Table2D {
public:
    // How a sort key or a find compares cells.
    enum class Compare : uint8_t {
        Integer = 2,  // also 6: whole numbers
        Long = 7,     // 64-bit whole numbers
        Double = 5,   // decimal numbers
        Text = 9,     // texts, case-insensitive
    };
    enum class Order : uint8_t { Ascending = 0, Descending = 1 };
    struct SortKey {
        int column = 0;
        Order order = Order::Ascending;
        Compare compare = Compare::Long;
    };

    Table2D() = default;
    Table2D(int rows, int columns) { resize(rows, columns); }

    // Rows 0..lastRow and columns 0..lastColumn, every cell empty (the
    // content is dropped). A lastRow of -1 leaves no rows.
    void ReDim(int lastRow, int lastColumn) { resize(lastRow + 1, lastColumn + 1); }
    // `rows` x `columns` empty cells.
    void resize(int rows, int columns);
    // Keeps the cells that fit; new cells are empty.
    void resizeKeeping(int rows, int columns);
    void clear() { resize(0, 0); }

    int rowCount() const { return rows_; }
    int columnCount() const { return columns_; }
    // Highest row index (-1 when there are no rows).
    int lastRow() const { return rows_ - 1; }
    int lastColumn() const { return columns_ - 1; }
    bool isEmpty() const { return rows_ == 0; }
    bool contains(int row, int column) const
    {
        return row >= 0 && row < rows_ && column >= 0 && column < columns_;
    }

    // The cell; an invalid QVariant when empty or outside the table.
    QVariant value(int row, int column) const;
    // Sets a cell; false (nothing changes) outside the table.
    bool set(int row, int column, const QVariant& v);
    bool setEmpty(int row, int column) { return set(row, column, QVariant()); }
    bool isEmptyCell(int row, int column) const { return !value(row, column).isValid(); }

    // The cell as text: "" when empty; numbers in their plain form.
    QString text(int row, int column) const;
    // The cell as a whole number: empty or non-numeric text 0; decimals
    // rounded half away from zero.
    int64_t number(int row, int column) const;
    int32_t integer(int row, int column) const { return static_cast<int32_t>(number(row, column)); }
    double real(int row, int column) const;

    // Inserts `count` empty rows before `row` (row == rowCount() appends).
    bool insertRows(int row, int count = 1);
    // Appends `count` empty rows at the end.
    void appendRows(int count = 1) { insertRows(rows_, count); }
    // Deletes `count` rows from `row`; rows past the end are ignored.
    bool deleteRows(int row, int count = 1);

    // First row from `startRow` whose `column` equals `v` under `compare`
    // (Text: same text ignoring case; numeric: same number). -1 when none.
    int find(int startRow, int column, const QVariant& v, Compare compare = Compare::Text) const;

    // Stable sort of every row by the keys in order.
    void sort(const std::vector<SortKey>& keys);
    void sort(std::initializer_list<SortKey> keys) { sort(std::vector<SortKey>(keys)); }
    // Stable sort of rows [first, last] only.
    void sortRange(int first, int last, const std::vector<SortKey>& keys);

    // Converts a cell value by the table's rules.
    static QString toText(const QVariant& v);
    static int64_t toNumber(const QVariant& v);
    static double toReal(const QVariant& v);
    // -1, 0 or 1 comparing two cells under `compare`.
    static int compareCells(const QVariant& a, const QVariant& b, Compare compare);

    bool operator==(const Table2D& o) const
    {
        return rows_ == o.rows_ && columns_ == o.columns_ && cells_ == o.cells_;
    }

private:
    QVariant& at(int row, int column) { return cells_[static_cast<size_t>(row) * columns_ + column]; }
    const QVariant& at(int row, int column) const { return cells_[static_cast<size_t>(row) * columns_ + column]; }

    int rows_ = 0;
    int columns_ = 0;
    std::vector<QVariant> cells_;
};

}  // namespace vk
