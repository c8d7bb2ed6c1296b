// The stint log of a team race over a real team race file: driver changes,
// the end of a rotation, and the laps credited to the new driver.
#include "Database.h"
#include "RaceFiles.h"
#include "TeamStints.h"
#include "TestKit.h"

#include <QSqlQuery>
#include <map>
#include <QSqlRecord>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace team_stints_test {

using namespace vk;
using namespace vk::corrections;

namespace {

class TeamStints : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::newRaceFile(t, QStringLiteral("24 Horas"), RaceTemplate::CarreraVET);
        ASSERT_TRUE(db);
        // Team 10's laps: heat 1 segments 0 (run 1) and 1 (run 2), heat 2
        // segment 0 (run 3); team 20's laps in heat 2 segment 0 (run 3).
        const int laps[][5] = {{10, 1, 0, 1, 1}, {10, 1, 0, 2, 1}, {10, 1, 1, 3, 2},
                               {10, 2, 0, 1, 3}, {10, 2, 0, 2, 3}, {20, 2, 0, 1, 3}};
        for (const auto& l : laps)
            run(QStringLiteral("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, Tiempo, Run) "
                               "VALUES (%1, 1, 1, %2, %3, %4, 5000, %5)")
                    .arg(l[0]).arg(l[1]).arg(l[2]).arg(l[3]).arg(l[4]));
    }
    void run(const QString& s) { ASSERT_TRUE(db->exec(s).ok()) << s.toStdString(); }
    QStringList rows(const QString& sql) { return test::queryRows(*db, sql); }
    QStringList stints() { return rows("SELECT CodiEquip, codipilots, horaentrada, horasortida, CodiPilotE FROM HistorialEquips ORDER BY Conta"); }
    QStringList drivers() { return rows("SELECT CodiPilot, Manga, CambioCarril, Pilot FROM Historial ORDER BY rowid"); }
    static QDateTime at(int minute) { return QDateTime(QDate(2026, 6, 13), QTime(16, minute)); }

    test::TestApp t;
    std::shared_ptr<Database> db;
};

}  // namespace

TEST_F(TeamStints, FirstAndSecondChangeOfATeam)
{
    // The first change opens a stint and closes nothing.
    ASSERT_TRUE(recordDriverChange(*db, {10, 2, true, 2, 3, false}, at(0)).ok());
    EXPECT_EQ(stints(), (QStringList{"10|2|2026-06-13 16:00:00||"}));
    // Another team's change leaves team 10's stint open.
    ASSERT_TRUE(recordDriverChange(*db, {20, 7, true, 2, 3, false}, at(5)).ok());
    // The second change of team 10 closes its stint with its successor.
    ASSERT_TRUE(recordDriverChange(*db, {10, 3, true, 2, 3, false}, at(30)).ok());
    EXPECT_EQ(stints(), (QStringList{"10|2|2026-06-13 16:00:00|2026-06-13 16:30:00|3",
                                     "20|7|2026-06-13 16:05:00||",
                                     "10|3|2026-06-13 16:30:00||"}));
    // Without the re-attribution no lap changed driver.
    EXPECT_EQ(drivers(), (QStringList{"10|1|0|1", "10|1|0|1", "10|1|1|1", "10|2|0|1", "10|2|0|1", "20|2|0|1"}));
}

TEST_F(TeamStints, LapsOfTheRunTheNewDriverTookTheCarAtGoToHim)
{
    const QStringList unchanged{"10|1|0|1", "10|1|0|1", "10|1|1|1", "10|2|0|1", "10|2|0|1", "20|2|0|1"};
    struct Case {
        DriverChange change;
        QStringList drivers;
        int stints;
    } cases[] = {
        // Run 3 running in heat 2: only team 10's laps of that run; heat 1's
        // runs keep their driver.
        {{10, 4, true, 2, 3, true}, {"10|1|0|1", "10|1|0|1", "10|1|1|1", "10|2|0|4", "10|2|0|4", "20|2|0|1"}, 1},
        // Unticked: no lap changes.
        {{10, 4, true, 2, 3, false}, unchanged, 1},
        // Between segments no run is running: the laps of the runs that
        // ended stay with who drove them.
        {{10, 4, true, 2, std::nullopt, true}, unchanged, 1},
        // A run just started, before its first lap: nothing to credit yet.
        {{10, 4, true, 2, 4, true}, unchanged, 1},
        // A team not on the track gets no stint; its laps of the run are
        // still credited.
        {{20, 8, false, 2, 3, true}, {"10|1|0|1", "10|1|0|1", "10|1|1|1", "10|2|0|1", "10|2|0|1", "20|2|0|8"}, 0},
    };
    for (const Case& c : cases) {
        run("UPDATE Historial SET Pilot = 1");
        run("DELETE FROM HistorialEquips");
        ASSERT_TRUE(recordDriverChange(*db, c.change, at(10)).ok());
        EXPECT_EQ(drivers(), c.drivers) << c.change.team << "/" << c.change.reattribute;
        EXPECT_EQ(stints().size(), c.stints);
    }
}

TEST_F(TeamStints, WithoutADriverOrOnAFailureNothingIsWritten)
{
    EXPECT_FALSE(recordDriverChange(*db, {10, 0, true, 2, 3, true}, at(0)).ok());
    EXPECT_FALSE(recordDriverChange(*db, {0, 4, true, 2, 3, true}, at(0)).ok());
    EXPECT_TRUE(stints().isEmpty());
    // The laps' update fails: the stint rows go too.
    ASSERT_TRUE(recordDriverChange(*db, {10, 2, true, 2, 3, false}, at(0)).ok());
    run("ALTER TABLE Historial RENAME TO HistorialGone");
    EXPECT_FALSE(recordDriverChange(*db, {10, 3, true, 2, 3, true}, at(20)).ok());
    EXPECT_EQ(stints(), (QStringList{"10|2|2026-06-13 16:00:00||"}));
}

TEST_F(TeamStints, EndOfRotationClosesOnlyOpenStints)
{
    ASSERT_TRUE(recordDriverChange(*db, {10, 2, true, 1, 0, false}, at(0)).ok());
    ASSERT_TRUE(recordDriverChange(*db, {20, 7, true, 1, 0, false}, at(1)).ok());
    // The end of a rotation closes both teams' stints, 30 (no stints) and 0 are passed over.
    ASSERT_TRUE(closeOpenStints(*db, {0, 10, 20, 30}, at(40)).ok());
    const QStringList closed{"10|2|2026-06-13 16:00:00|2026-06-13 16:40:00|",
                             "20|7|2026-06-13 16:01:00|2026-06-13 16:40:00|"};
    EXPECT_EQ(stints(), closed);
    // Again at the next rotation's end: closed stints keep their times.
    ASSERT_TRUE(closeOpenStints(*db, {10, 20}, at(50)).ok());
    EXPECT_EQ(stints(), closed);
    // A change after that opens a new stint and leaves the closed one as it was.
    ASSERT_TRUE(recordDriverChange(*db, {10, 3, true, 2, 0, false}, at(55)).ok());
    EXPECT_EQ(stints().at(0), closed.at(0));
    EXPECT_EQ(stints().at(2), QStringLiteral("10|3|2026-06-13 16:55:00||"));
    // No teams, nothing changes; no lap changed driver.
    ASSERT_TRUE(closeOpenStints(*db, {}, at(59)).ok());
    EXPECT_EQ(rows("SELECT count(*) FROM Historial WHERE Pilot <> 1"), QStringList{"0"});
}

// A driver stays at the wheel across heats: the end of a heat's rotation
// closes no stint until the race's last heat, which closes every open one,
// on the track or not. The drivers taken up again at a start are those of
// each team's last stint, also where a heat's end closed it (as files of
// earlier versions have it) or the race's end did.
TEST_F(TeamStints, StintsStayOpenUntilTheRacesEnd)
{
    run("UPDATE Config SET totalmangas = 3");
    ASSERT_TRUE(recordDriverChange(*db, {10, 2, true, 1, 0, false}, at(0)).ok());
    ASSERT_TRUE(recordDriverChange(*db, {20, 7, true, 1, 0, false}, at(1)).ok());
    for (int heat : {1, 2}) {
        ASSERT_TRUE(closeStintsAtRotationEnd(*db, {10, 20}, heat, at(10 * heat)).ok());
        EXPECT_EQ(stints(), (QStringList{"10|2|2026-06-13 16:00:00||", "20|7|2026-06-13 16:01:00||"})) << heat;
    }
    auto drivers = currentDrivers(*db);
    ASSERT_TRUE(drivers.ok());
    EXPECT_EQ(*drivers, (std::map<int64_t, int64_t>{{10, 2}, {20, 7}}));
    // Team 20 is not on the track in the last heat: its stint ends too.
    ASSERT_TRUE(closeStintsAtRotationEnd(*db, {10}, 3, at(40)).ok());
    EXPECT_EQ(stints(), (QStringList{"10|2|2026-06-13 16:00:00|2026-06-13 16:40:00|",
                                     "20|7|2026-06-13 16:01:00|2026-06-13 16:40:00|"}));
    // Closed, the last stints still name who drove last; a later change counts.
    ASSERT_TRUE(recordDriverChange(*db, {10, 3, true, 3, 0, false}, at(45)).ok());
    drivers = currentDrivers(*db);
    ASSERT_TRUE(drivers.ok());
    EXPECT_EQ(*drivers, (std::map<int64_t, int64_t>{{10, 3}, {20, 7}}));
    // A race whose number of heats is not stored never ends here.
    run("UPDATE Config SET totalmangas = NULL");
    ASSERT_TRUE(closeStintsAtRotationEnd(*db, {10}, 9, at(50)).ok());
    EXPECT_EQ(stints().at(2), QStringLiteral("10|3|2026-06-13 16:45:00||"));
}

}  // namespace team_stints_test
