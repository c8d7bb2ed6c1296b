/*
 * Keeps the table as one flat, row-major vector of QVariants: cell (r, c) sits at r * columns_ +
 * c, and the vector's length stays rows_ * columns_. Adding or deleting rows is therefore a splice
 * of whole-row blocks. Single-cell reads go through the bounds check in value() and then the
 * converters toText, toNumber and toReal; find and the sorts use those same converters through
 * compareCells, so a cell matches and sorts by the value it reads as.
 */
#include "Table2D.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vk {

void Table2D::resize(int rows, int columns)
{
    // Negative sizes count as 0. The column count survives even with 0 rows, so rows inserted
    // later have their width.
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.assign(static_cast<size_t>(rows_) * columns_, QVariant());
}

void Table2D::resizeKeeping(int rows, int columns)
{
    // A new column count moves the flat offsets, so the overlap is copied cell by cell into a
    // fresh table: going from 2 to 3 columns, cell (1, 0) moves from offset 2 to 3.
    Table2D next(rows, columns);
    const int r = std::min(rows_, next.rows_);
    const int c = std::min(columns_, next.columns_);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            next.at(i, j) = at(i, j);
    *this = std::move(next);
}

QVariant Table2D::value(int row, int column) const
{
    if (!contains(row, column))
        return {};
    return at(row, column);
}

bool Table2D::set(int row, int column, const QVariant& v)
{
    if (!contains(row, column))
        return false;
    at(row, column) = v;
    return true;
}

QString Table2D::text(int row, int column) const { return toText(value(row, column)); }
int64_t Table2D::number(int row, int column) const { return toNumber(value(row, column)); }
double Table2D::real(int row, int column) const { return toReal(value(row, column)); }

bool Table2D::insertRows(int row, int count)
{
    if (row < 0 || row > rows_ || count < 0)
        return false;
    if (count == 0)
        return true;
    // With 4 columns, 2 rows inserted before row 3 are 8 empty cells at offset 12; row == rows_
    // gives end(), which appends.
    const auto pos = cells_.begin() + static_cast<ptrdiff_t>(row) * columns_;
    cells_.insert(pos, static_cast<size_t>(count) * columns_, QVariant());
    rows_ += count;
    return true;
}

bool Table2D::deleteRows(int row, int count)
{
    if (row < 0 || row >= rows_ || count < 0)
        return false;
    // With 10 rows, deleting 5 from row 8 removes 2. Comparing with rows_ - row also avoids the
    // sum row + count, which could overflow.
    count = std::min(count, rows_ - row);
    const auto first = cells_.begin() + static_cast<ptrdiff_t>(row) * columns_;
    cells_.erase(first, first + static_cast<ptrdiff_t>(count) * columns_);
    rows_ -= count;
    return true;
}

int Table2D::find(int startRow, int column, const QVariant& v, Compare compare) const
{
    if (column < 0 || column >= columns_)
        return -1;
    for (int r = std::max(startRow, 0); r < rows_; ++r) {
        // An empty cell converts like any other, so it matches 0 in a numeric search and "" in a
        // text search.
        if (compareCells(at(r, column), v, compare) == 0)
            return r;
    }
    return -1;
}

void Table2D::sort(const std::vector<SortKey>& keys) { sortRange(0, rows_ - 1, keys); }

void Table2D::sortRange(int first, int last, const std::vector<SortKey>& keys)
{
    first = std::max(first, 0);
    last = std::min(last, rows_ - 1);
    if (last <= first || keys.empty() || columns_ == 0)
        return;
    // Row numbers are sorted first, while the cells stay in place for the comparator to read.
    std::vector<int> order(static_cast<size_t>(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (const SortKey& k : keys) {
            // A key outside the table is skipped, and the remaining keys decide.
            if (k.column < 0 || k.column >= columns_)
                continue;
            int c = compareCells(at(a, k.column), at(b, k.column), k.compare);
            // Only the sign flips, so ties stay 0, pass to the next key and keep their order when
            // descending too.
            if (k.order == Order::Descending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    // The rows go through a buffer because writing them straight back would overwrite rows not yet
    // read. Each row number occurs once in order, so no cell is read after it was moved from.
    std::vector<QVariant> sorted;
    sorted.reserve(order.size() * columns_);
    for (int r : order)
        for (int c = 0; c < columns_; ++c)
            sorted.push_back(std::move(at(r, c)));
    std::move(sorted.begin(), sorted.end(), cells_.begin() + static_cast<ptrdiff_t>(first) * columns_);
}

QString Table2D::toText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // 3.0 reads "3" and 2.5 reads "2.5". The 1e15 limit keeps the cast within int64_t, and
        // isfinite keeps infinities and NaN away from it.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<int64_t>(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

double Table2D::toReal(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // True is -1, also in toNumber, which reaches this through its default branch; numeric
        // sorts thus put True before False.
        return v.toBool() ? -1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : 0;
    }
    }
}

int64_t Table2D::toNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    // Integer types skip toReal, since a double holds whole numbers exactly only up to 2^53.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return v.toLongLong();
    case QMetaType::ULongLong:
        return static_cast<int64_t>(v.toULongLong());
    default: {
        const QString s = v.typeId() == QMetaType::QString ? v.toString().trimmed() : QString();
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            // Whole-number text is parsed as an integer first, to keep digits a double would lose;
            // "2.5" fails here and becomes 3 through toReal and llround.
            const qlonglong n = s.toLongLong(&ok);
            if (ok)
                return n;
        }
        const double d = toReal(v);
        if (!std::isfinite(d))
            return 0;
        return static_cast<int64_t>(std::llround(d));
    }
    }
}

int Table2D::compareCells(const QVariant& a, const QVariant& b, Compare compare)
{
    switch (compare) {
    case Compare::Text: {
        const int c = QString::compare(toText(a), toText(b), Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Compare::Double: {
        const double x = toReal(a), y = toReal(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Compare::Integer:
    case Compare::Long:
    // Values without an enumerator land here too. Both sides are rounded first, so 2.4 and 2
    // compare equal.
    default: {
        const int64_t x = toNumber(a), y = toNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

}  // namespace vk
