/*
 * Checks how the rows of a workbook become import records, before any database is involved.
 * Reading starts at row 2 and stops at the first row whose first column is empty, whatever follows
 * it. The cases use fixture files in both workbook formats and workbooks built in memory, and
 * cover name clean-up, cells that hold numbers or formulas, and the highest row that can be read.
 */
#include "ImportRows.h"
#include "WorkbookReaders.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace import_rows_test {

using namespace vk::sheets;

namespace {

QString fixture(const char* name) { return QStringLiteral(VK_SHEETS_FIXTURES "/") + QString::fromUtf8(name); }

}  // namespace

TEST(ImportRows, NamesOfClubsAndTeams)
{
    EXPECT_EQ(importName(QString()), QStringLiteral("General"));
    EXPECT_EQ(importName(QStringLiteral("Club d'Osona")), QStringLiteral("Club d´Osona"));
    EXPECT_EQ(importName(QStringLiteral("''")), QStringLiteral("´´"));
    EXPECT_EQ(importName(QStringLiteral(" ")), QStringLiteral(" "));  // a blank is not empty
}

// The flag asks for teams as well: with false, the team stays empty instead of becoming "General".
TEST(ImportRows, ListEndsAtTheFirstEmptyFirstName)
{
    for (const char* name : {"pilots.xlsx", "pilots.xls"}) {
        SCOPED_TRACE(name);
        auto wb = Workbook::open(fixture(name));
        ASSERT_TRUE(wb.ok());
        auto rows = readImportRows(*wb, true);
        ASSERT_TRUE(rows.ok());
        ASSERT_EQ(rows->size(), 5);  // row 7 is empty: row 8 is not read
        // Records count from 0 and rows from 1, with row 1 skipped, so record 1 comes from row 3.
        const ImportRow& nuria = rows->at(1);
        EXPECT_EQ(nuria.row, 3);
        EXPECT_EQ(nuria.cognoms, QStringLiteral("O'Connor"));  // surnames keep the apostrophe
        EXPECT_EQ(nuria.club, QStringLiteral("General"));
        EXPECT_EQ(rows->at(2).club, QStringLiteral("Club d´Osona"));
        EXPECT_EQ(rows->at(2).equip, QStringLiteral("L´Equip d´Or"));
        // Cells holding numbers arrive as text, even in a name or club column.
        EXPECT_EQ(rows->at(3).cognoms, QStringLiteral("2002"));
        EXPECT_EQ(rows->at(3).club, QStringLiteral("12.5"));
        EXPECT_EQ(rows->at(3).equip, QStringLiteral("General"));
        auto pilotsOnly = readImportRows(*wb, false);
        ASSERT_TRUE(pilotsOnly.ok());
        EXPECT_EQ(pilotsOnly->at(0).equip, QString());
    }
}

TEST(ImportRows, FormulasAreReadAsTheirText)
{
    Workbook wb;
    Workbook::Builder b{wb};
    b.setCell(2, 1, QStringLiteral("Ana"));
    b.setCell(2, 2, QStringLiteral("Vidal"), QStringLiteral("=PROPER(\"vidal\")"));
    auto rows = readImportRows(wb, false);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 1);
    // The formula wins over its result "Vidal".
    EXPECT_EQ(rows->at(0).cognoms, QStringLiteral("=PROPER(\"vidal\")"));
}

TEST(ImportRows, EmptyFirstRowAndRowCounterLimit)
{
    Workbook wb;
    Workbook::Builder b{wb};
    b.setCell(3, 1, QStringLiteral("Nobody reads me"));
    auto none = readImportRows(wb, true);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());

    Workbook full;
    Workbook::Builder fb{full};
    // Rows 2 to 32766 give 32765 records, and the counter stops on the empty row 32767, the
    // largest signed 16-bit value.
    for (int r = 2; r <= 32766; ++r) fb.setCell(r, 1, QStringLiteral("P"));
    auto rows = readImportRows(full, false);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 32765);
    fb.setCell(32767, 1, QStringLiteral("P"));  // the row counter would pass 32767
    // One more row makes the whole read fail instead of returning a shortened list.
    auto over = readImportRows(full, false);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().number, vk::err::Overflow);
}

}  // namespace import_rows_test
