/*
 * Keeps the grid row by row in one vector and lets callers read and write outside its edges
 * without a bounds check of their own.
 */
#include "LaneGrid.h"

#include <algorithm>

namespace vk {

void LaneGrid::resize(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    std::vector<GridCell> next(static_cast<size_t>(rows) * columns);
    // A cell's index is r * columns + c, so a new column count shifts every later row and cells
    // are copied singly.
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(columns, columns_); ++c)
            next[static_cast<size_t>(r) * columns + c] = cells_[static_cast<size_t>(r) * columns_ + c];
    cells_ = std::move(next);
    rows_ = rows;
    columns_ = columns;
    columnWidths.resize(columns, 0);
}

GridCell& LaneGrid::cell(int r, int c)
{
    if (!contains(r, c)) {
        // Reset on each miss, so text from an earlier lost write does not show here.
        scratch_ = GridCell{};
        return scratch_;
    }
    return cells_[static_cast<size_t>(r) * columns_ + c];
}

const GridCell& LaneGrid::cell(int r, int c) const
{
    static const GridCell empty;
    if (!contains(r, c))
        return empty;
    return cells_[static_cast<size_t>(r) * columns_ + c];
}

void LaneGrid::blankBelowHeader()
{
    for (int r = 1; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            cell(r, c).text.clear();
}

}  // namespace vk
