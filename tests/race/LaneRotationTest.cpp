#include "LaneList.h"
#include "LaneRotation.h"
#include "RaceTables.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace lane_rotation_test {

using namespace vk;

namespace {
LaneRotation rotate(const QString& list, int lanes, int additional, bool groupings = false, const QString& agrup = {},
                    const QString& orden = QStringLiteral("x"))
{
    auto r = PreparaCambioCarril({list, orden, lanes, additional, groupings, agrup});
    EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
    return r.ok() ? r.value() : LaneRotation{};
}
}  // namespace

// The rotation reads a list as the race panel's check reads it: blanks
// anywhere ignored, a number rounded half to even, no number a 0 (an
// additional seat).
TEST(LaneRotation, ReadsEntriesLikeTheListCheck)
{
    EXPECT_EQ(readLaneOrder(QString()), std::vector<int>{});
    EXPECT_EQ(readLaneOrder(QStringLiteral(" , ")), (std::vector<int>{0, 0}));  // blank entries: extra seats, as checked
    EXPECT_EQ(readLaneOrder(QStringLiteral("1,3,2,")), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(readLaneOrder(QStringLiteral(" 03,x,4a,")), (std::vector<int>{3, 0, 4}));
    EXPECT_EQ(readLaneOrder(QStringLiteral("1,2")), (std::vector<int>{1, 2}));
    EXPECT_EQ(readLaneOrder(QStringLiteral("1, 2, 3, 4, 0")), (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(readLaneOrder(QStringLiteral("1 0,3.5,2.5,, 0 ,")), (std::vector<int>{10, 4, 2, 0}));
    // Its rotation: the extra seat typed " 0" takes part like "0" numbered 5.
    const LaneRotation r = rotate(QStringLiteral("1, 2, 3, 4, 5"), 4, 1);
    EXPECT_EQ(r.CarrilSiguiente, (std::vector<uint8_t>{0, 2, 3, 4, 5, 1}));
}

TEST(LaneRotation, DesignListOfSixteenLanesIsOneCycle)
{
    const LaneRotation r = rotate(QStringLiteral("1,3,5,7,9,11,13,15,2,4,6,8,10,12,14,16,"), 16, 0);
    ASSERT_EQ(r.CarrilSiguiente.size(), 17u);
    EXPECT_EQ(r.CarrilSiguiente[1], 3);
    EXPECT_EQ(r.CarrilSiguiente[15], 2);
    EXPECT_EQ(r.CarrilSiguiente[16], 1);
    EXPECT_EQ(r.CarrilAnterior[1], 16);
    EXPECT_EQ(r.CarrilAnterior[2], 15);
    EXPECT_EQ(r.CarrilSiguiente[0], 0);
    // Every lane is reached once going forward.
    int lane = 1;
    for (int i = 0; i < 16; ++i)
        lane = r.CarrilSiguiente[size_t(lane)];
    EXPECT_EQ(lane, 1);
}

TEST(LaneRotation, AdditionalSeatsAlternateWithRealLanes)
{
    const LaneRotation r = rotate(QStringLiteral("1,3,2,4,"), 2, 2);
    EXPECT_EQ(r.CarrilSiguiente, (std::vector<uint8_t>{0, 3, 4, 2, 1}));
    EXPECT_EQ(r.CarrilAnterior, (std::vector<uint8_t>{0, 4, 3, 1, 2}));
}

TEST(LaneRotation, GroupingsRotateInsideEachGroup)
{
    const LaneRotation r = rotate(QStringLiteral("1,3,5,7,2,4,6,8,"), 8, 0, true, QStringLiteral("2"));
    EXPECT_EQ(r.cmbAgrup, (QStringList{QStringLiteral("1,3,5,7,"), QStringLiteral("2,4,6,8,")}));
    EXPECT_EQ(r.CarrilSiguiente[7], 1);
    EXPECT_EQ(r.CarrilSiguiente[8], 2);
    EXPECT_EQ(r.CarrilAnterior[2], 8);

    // Three groups of 8 seats round to groups of 3: the last two entries form no group.
    const LaneRotation odd = rotate(QStringLiteral("1,2,3,4,5,6,7,8,"), 8, 0, true, QStringLiteral("3"));
    EXPECT_EQ(odd.cmbAgrup.size(), 2);
    EXPECT_EQ(odd.CarrilSiguiente[7], 0);
    EXPECT_EQ(odd.CarrilSiguiente[8], 0);
    EXPECT_EQ(odd.CarrilSiguiente[3], 1);
}

TEST(LaneRotation, ZeroEntriesAndEmptyRaceListTakeNoPart)
{
    const LaneRotation r = rotate(QStringLiteral("1,0,2,"), 2, 0);
    EXPECT_EQ(r.CarrilSiguiente, (std::vector<uint8_t>{0, 2, 1}));
    const LaneRotation none = rotate(QStringLiteral("1,2,"), 2, 0, false, {}, QString());
    EXPECT_EQ(none.CarrilSiguiente, (std::vector<uint8_t>{0, 0, 0}));
    // Entries beyond the heat's lanes are left out instead of overrunning the tables.
    const LaneRotation big = rotate(QStringLiteral("1,300,2,"), 2, 0);
    EXPECT_EQ(big.CarrilSiguiente, (std::vector<uint8_t>{0, 2, 1}));
}

TEST(LaneRotation, GroupingCountThatIsNoNumberIsRefused)
{
    for (const char* agrup : {"0", "", "dos"}) {
        auto r = PreparaCambioCarril({QStringLiteral("1,2,3,4,"), QStringLiteral("1,2,3,4,"), 4, 0, true, QString::fromLatin1(agrup)});
        EXPECT_FALSE(r.ok()) << agrup;
    }
    auto big = PreparaCambioCarril({QString(), QString(), 250, 10, false, {}});
    EXPECT_FALSE(big.ok());
}

TEST(LaneRotation, StartingLanesAndColours)
{
    Table2D entre, clas;
    RaceTables t(entre, clas);
    t.reset(2, 2);
    t.GEntre.resize(RaceTables::gridRow(entre::race::seatRow(4)), entre::race::columns(2));
    for (int k = 0; k < 4; ++k)
        clas.set(k, clas::Seat, 3 - k);  // rows out of order before the sort
    AsignaCarriles(t, 2, 2, 2);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(entre.number(entre::race::lastRowOf(k), entre::race::CurrentLane), k + 1);
        EXPECT_EQ(clas.number(k, clas::Lane), k + 1) << "row " << k << " in lane order";
    }
    const LaneGrid& g = t.GEntre;
    const int lane1 = entre::race::laneColumn(1), lane2 = entre::race::laneColumn(2);
    // Seat 0 races on lane 1: yellow name row, bold laps, blue best, green last.
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::lapsRowOf(0)), entre::race::Name).back, rgb::Yellow);
    EXPECT_TRUE(g.cell(RaceTables::gridRow(entre::race::lapsRowOf(0)), lane1).bold);
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::bestRowOf(0)), lane1).back, rgb::Blue);
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::bestRowOf(0)), lane1).fore, rgb::White);
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::lastRowOf(0)), lane1).back, rgb::Green);
    // Lane 2 is not seat 0's.
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::bestRowOf(0)), lane2).back, rgb::White);
    // Seats 2 and 3 wait: grey blocks with a yellow name cell.
    const int firstWaiting = RaceTables::gridRow(entre::race::lapsRowOf(2));
    for (int r = firstWaiting; r <= RaceTables::gridRow(entre::race::lastRowOf(3)); ++r)
        EXPECT_EQ(g.cell(r, lane1).back, rgb::LightGrey) << r;
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::lapsRowOf(2)), entre::race::Position).back, rgb::Yellow);
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::lapsRowOf(3)), entre::race::Name).back, rgb::Yellow);
    EXPECT_EQ(g.cell(RaceTables::gridRow(entre::race::lapsRowOf(3)), lane1).vAlign, GridCell::VAlign::Top);
}

}  // namespace lane_rotation_test
