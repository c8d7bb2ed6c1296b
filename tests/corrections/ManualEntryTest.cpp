// A lane's result typed by hand: the time normalisation, the rows by case,
// and the replacement of the lane's rows over a real race file.
#include "DataControl.h"
#include "Database.h"
#include "HeatTally.h"
#include "HistorialWriter.h"
#include "ManualEntry.h"
#include "RaceFiles.h"
#include "SharedTables.h"
#include "Table2D.h"
#include "TestKit.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace manual_entry_test {

using namespace vk;
using namespace vk::corrections;

TEST(ManualEntryRules, TimeNormalisation)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.2", "1.200"},       {"12.34", "12.340"},   {"1.23.4", "1.23.400"}, {"1.23.456", "1.23.456"},
        {"83456", "83.456"},    {"12", "12"},          {"", ""},               {"123456789", "34.56.789"},
        {"1.", "1"},            {"12.3", "12.300"},    {"1234", "1.234"},
    };
    for (const auto& [typed, shown] : cases)
        EXPECT_EQ(normaliseManualTime(QString::fromLatin1(typed)), QString::fromLatin1(shown)) << typed;
}

TEST(ManualEntryRules, RowsByCase)
{
    using Rows = std::vector<ManualRow>;
    struct Case {
        ManualLane entry;
        std::optional<Rows> rows;
    } cases[] = {
        {{"1", "0", "12.340", "3"}, Rows{}},                               // 1: delete only
        {{"1", "10", "12.340", ""}, Rows{{10, 12340}}},                    // 2
        {{"1", "10", "12.340", "10"}, Rows{{10, 12340}}},                  // 3
        {{"1", "10", "12.340", "9"}, Rows{{9, 12340}, {10, 9999999}}},     // 4
        {{"1", "10", "", "4"}, Rows{{10, 9999999}}},                       // 5
        {{"1", "10", "12.340", "11"}, std::nullopt},                       // 6: refused
        {{"1", ".", "", ""}, std::nullopt},
        {{"1", "..", "", ""}, std::nullopt},
        {{"1", "1.5", "", ""}, std::nullopt},
        {{"1", "10", "", "1.5"}, std::nullopt},
        {{"1", "10", ".", ""}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(manualRows(c.entry), c.rows) << c.entry.total.toStdString() << "/" << c.entry.fastLap.toStdString();
}

TEST(ManualEntryRules, TheSegmentTheLanesShow)
{
    const struct {
        int index, segments;
        ShownSegment shown;
    } cases[] = {
        {1, 4, {1, std::nullopt}},   // a segment of the rotation: itself
        {3, 4, {3, std::nullopt}},
        {-1, 4, {3, -1}},            // after the last lane change: the last segment
        {4, 4, {0, 4}},              // back before the first: the first
        {-1, 0, {-1, std::nullopt}}, // no rotation known: the index as it is
    };
    for (const auto& c : cases) EXPECT_EQ(shownSegment(c.index, c.segments), c.shown) << c.index << "/" << c.segments;
}

namespace {

class ManualEntryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::newRaceFile(t, QStringLiteral("Open"), RaceTemplate::CarreraVPT, &path);
        ASSERT_TRUE(db);
        carrera.setDatabaseName(path);
        // Lanes 1..3: seats 1, 0, 2 (after a lane change); the plan's second
        // heat has codes 21, 22 and an empty seat.
        clas.resize(3, clas::Columns);
        clas.set(0, clas::Seat, 1);
        clas.set(1, clas::Seat, 0);
        clas.set(2, clas::Seat, 2);
        plan.resize(6, mangas::race::Columns);
        const char* codes[6] = {"11", "12", "13", "21", "22", ""};
        for (int i = 0; i < 6; ++i) plan.set(i, mangas::race::Codi, QString::fromLatin1(codes[i]));
        // Seat 0 (code 21) on lane 2: laps 1..4 in segment 1 of heat 2, one in segment 0, one in heat 1.
        for (const char* row : {"21, 2, 1, 9999999, 2, 1", "21, 2, 2, 5100, 2, 1", "21, 2, 3, 5000, 2, 1",
                                "21, 2, 4, 5200, 2, 1", "21, 2, 5, 5300, 2, 0", "21, 2, 2, 5400, 1, 1",
                                "22, 1, 3, 5000, 2, 1"})
            ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Vuelta, Tiempo, Manga, CambioCarril) "
                                                "VALUES (%1)").arg(QString::fromLatin1(row))).ok());
        ctx.rows = &rowWriter;
        ctx.arrayMangas = &plan;
        ctx.arrayClas = &clas;
        ctx.seatsPerHeat = 3;
        ctx.heat = 2;
        ctx.segment = 1;
    }
    QStringList rows()
    {
        return test::queryRows(*db, "SELECT CodiPilot, Carril, Vuelta, Tiempo, Manga, CambioCarril FROM Historial "
                                    "ORDER BY rowid");
    }

    test::TestApp t;
    std::shared_ptr<Database> db;
    Table2D clas, plan;
    // The lap rows' one writer, over the race file's journal, and the
    // race's tally it folds into.
    HeatTally tally;
    QString path;
    DataControl carrera;
    HistorialWriter journal{&carrera};
    LapRowWriter rowWriter{journal, tally};
    ManualEntryContext ctx;
};

}  // namespace

TEST_F(ManualEntryFile, ReplacesOnlyTheLanesRowsOfTheHeatAndSegment)
{
    const ManualEntryResult r =
        applyManualEntry({{"1", "", "", ""}, {"2", "10", "12.340", "9"}, {"3", "7", "", ""}}, ctx);
    ASSERT_TRUE(r.applied) << r.status.error().description.toStdString();
    EXPECT_EQ(r.lanesChanged, 1);  // lane 1 has no total, lane 3's seat is empty
    EXPECT_EQ(rows(), (QStringList{"21|2|5|5300|2|0", "21|2|2|5400|1|1", "22|1|3|5000|2|1", "21|2|9|12340|2|1",
                                   "21|2|10|9999999|2|1"}));
    // Total 0 deletes and writes none.
    ASSERT_TRUE(applyManualEntry({{"2", "0", "", ""}}, ctx).applied);
    EXPECT_EQ(rows(), (QStringList{"21|2|5|5300|2|0", "21|2|2|5400|1|1", "22|1|3|5000|2|1"}));
}

TEST_F(ManualEntryFile, OneInvalidLaneChangesNothingAndAFailureRollsBack)
{
    const QStringList before = rows();
    // Lane 1 is fine, lane 2's fastest lap lies after its total: nothing is deleted.
    ManualEntryResult r = applyManualEntry({{"1", "4", "", ""}, {"2", "10", "12.340", "11"}}, ctx);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.invalidLane, 2);
    EXPECT_EQ(rows(), before);
    r = applyManualEntry({{"1", "1.5", "", ""}}, ctx);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(rows(), before);
    // The insert fails after the delete: the delete is undone.
    ASSERT_TRUE(db->exec("CREATE TRIGGER nomanual BEFORE INSERT ON Historial BEGIN SELECT RAISE(ABORT, 'no'); END").ok());
    r = applyManualEntry({{"2", "10", "", ""}}, ctx);
    EXPECT_FALSE(r.applied);
    EXPECT_FALSE(r.status.ok());
    EXPECT_EQ(rows(), before);
}

// After the rotation's last lane change (index -1) the lanes show the last
// segment: the typed total replaces its rows, and the rows stamped -1 since
// (a lap added by hand), under the last segment's index.
TEST_F(ManualEntryFile, AfterTheLastLaneChangeTheLastSegmentIsReplaced)
{
    ASSERT_TRUE(db->exec("INSERT INTO Historial (CodiPilot, Carril, Vuelta, Tiempo, Manga, CambioCarril) "
                         "VALUES (21, 2, 0, 9999999, 2, -1)").ok());
    ctx.segment = -1;
    ctx.segments = 2;
    const ManualEntryResult r = applyManualEntry({{"2", "10", "", ""}}, ctx);
    ASSERT_TRUE(r.applied) << r.status.error().description.toStdString();
    EXPECT_EQ(rows(), (QStringList{"21|2|5|5300|2|0", "21|2|2|5400|1|1", "22|1|3|5000|2|1", "21|2|10|9999999|2|1"}));
}

}  // namespace manual_entry_test
