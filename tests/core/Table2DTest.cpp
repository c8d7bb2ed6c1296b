/*
 * Exercises the in-memory table that holds loosely typed cells, first by itself and then through
 * the item model that shows it. The table tests cover reading cells as text or number, moving
 * rows, searching and sorting. The model test works on a table it only points to, so edits made
 * through the model are read back from the table.
 */
#include "Table2D.h"
#include "Table2DModel.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace table2_d_test {

using vk::Table2D;
using C = Table2D::Compare;
using O = Table2D::Order;

TEST(Table2D, CellsReadEmptyAsBlankAndZeroAndNumericTextAsNumber)
{
    Table2D t;
    // ReDim takes the last row and column, not counts: (2, 3) makes 3 rows by 4 columns. The
    // constructor used in the other tests takes counts.
    t.ReDim(2, 3);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.columnCount(), 4);
    EXPECT_EQ(t.text(0, 0), "");
    EXPECT_EQ(t.number(0, 0), 0);
    t.set(1, 1, QStringLiteral(" 42 "));
    t.set(1, 2, 12.5);
    t.set(1, 3, QStringLiteral("Pérez"));
    EXPECT_EQ(t.number(1, 1), 42);
    EXPECT_DOUBLE_EQ(t.real(1, 2), 12.5);
    EXPECT_EQ(t.number(1, 3), 0);
    EXPECT_EQ(t.text(1, 2), "12.5");
    t.set(0, 0, 3.0);
    EXPECT_EQ(t.text(0, 0), "3");
    // The last row is 2, so row 3 is refused and the table does not grow to take it.
    EXPECT_FALSE(t.set(3, 0, 1));
    EXPECT_FALSE(t.value(-1, 0).isValid());
    // A last row of -1 is how an empty table is asked for, and lastRow() answers the same.
    t.ReDim(-1, 3);
    EXPECT_EQ(t.rowCount(), 0);
    EXPECT_EQ(t.lastRow(), -1);
}

TEST(Table2D, InsertDeleteAppendAndFind)
{
    Table2D t(3, 2);
    for (int r = 0; r < 3; ++r)
        t.set(r, 0, r + 10);
    // The rows become 10, blank, blank, 11, 12; the append adds a blank sixth, and deleting two
    // from row 1 leaves 10, 11, 12, blank.
    ASSERT_TRUE(t.insertRows(1, 2));
    EXPECT_EQ(t.rowCount(), 5);
    EXPECT_EQ(t.number(0, 0), 10);
    EXPECT_TRUE(t.isEmptyCell(1, 0));
    EXPECT_EQ(t.number(3, 0), 11);
    t.appendRows();
    EXPECT_EQ(t.rowCount(), 6);
    ASSERT_TRUE(t.deleteRows(1, 2));
    EXPECT_EQ(t.number(1, 0), 11);
    EXPECT_TRUE(t.deleteRows(3, 99));  // past the end: the rest
    EXPECT_EQ(t.rowCount(), 3);
    // Row 3 is now just past the end: a count may run over, a start may not.
    EXPECT_FALSE(t.deleteRows(3, 1));
    t.set(2, 1, QStringLiteral("García"));
    EXPECT_EQ(t.find(0, 0, QStringLiteral("11"), C::Long), 1);
    // The first argument is the row to start from; 11 stands in row 1, so a search from row 2
    // misses it.
    EXPECT_EQ(t.find(2, 0, 11, C::Long), -1);
    EXPECT_EQ(t.find(0, 1, QStringLiteral("garcía"), C::Text), 2);
    EXPECT_EQ(t.find(0, 7, 1, C::Long), -1);
}

TEST(Table2D, StableMultiKeySortAsTheClassificationUsesIt)
{
    // code, laps, last pass tick, entry order
    Table2D t(5, 4);
    const int rows[5][4] = {{1, 10, 500, 1}, {2, 12, 900, 2}, {3, 10, 400, 3}, {4, 12, 900, 4}, {5, 0, 0, 5}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            t.set(r, c, QString::number(rows[r][c]));
    // Laps come first, then the earlier tick: 2 and 4 tie on 12 laps and 900, 3 passes 1 with 400
    // against 500, and 5 is last with no laps.
    t.sort({{1, O::Descending, C::Long}, {2, O::Ascending, C::Long}});
    std::vector<int64_t> codes;
    for (int r = 0; r < 5; ++r)
        codes.push_back(t.number(r, 0));
    EXPECT_EQ(codes, (std::vector<int64_t>{2, 4, 3, 1, 5}));  // ties keep entry order

    Table2D names(3, 1);
    names.set(0, 0, QStringLiteral("b"));
    names.set(1, 0, QStringLiteral("A"));
    names.set(2, 0, QVariant());
    names.sort({{0, O::Ascending, C::Text}});
    EXPECT_EQ(names.text(0, 0), "");
    EXPECT_EQ(names.text(1, 0), "A");
    Table2D part(4, 1);
    for (int r = 0; r < 4; ++r)
        part.set(r, 0, 4 - r);
    // Both ends are included: of 4, 3, 2, 1 only rows 1 and 2 change places.
    part.sortRange(1, 2, {{0, O::Ascending, C::Integer}});
    EXPECT_EQ(part.number(0, 0), 4);
    EXPECT_EQ(part.number(1, 0), 2);
    EXPECT_EQ(part.number(2, 0), 3);
    EXPECT_EQ(part.number(3, 0), 1);
}

TEST(Table2DModel, ShowsTheTableThroughChosenColumnsAndEditsOnlyAllowedCells)
{
    Table2D t(2, 3);
    t.set(0, 2, QStringLiteral("x"));
    vk::Table2DModel m(&t);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.columnCount(), 3);
    m.setColumns({2, 0});
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "x");
    // The rule is given the table's column, not the shown one: shown column 0 is table column 2
    // and is refused, shown column 1 is table column 0 and is accepted.
    m.setEditable([](int, int column) { return column == 0; });
    EXPECT_FALSE(m.setData(m.index(0, 0), QStringLiteral("y")));
    EXPECT_TRUE(m.setData(m.index(1, 1), QStringLiteral("7")));
    EXPECT_EQ(t.number(1, 0), 7);
    m.setStyle([](int row, int, int role) { return role == Qt::UserRole && row == 1 ? QVariant(true) : QVariant(); });
    EXPECT_TRUE(m.data(m.index(1, 0), Qt::UserRole).toBool());
    // These rows go straight into the table, behind the model's back; the count of 5 is read after
    // Rebind.
    t.appendRows(3);
    m.Rebind();
    EXPECT_EQ(m.rowCount(), 5);
}

}  // namespace table2_d_test
