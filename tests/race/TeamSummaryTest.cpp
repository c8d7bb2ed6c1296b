/*
 * Checks the per-team summary kept in the Resum table: how it is started from a seat plan, which
 * teams are marked as being in the current heat, and how lap data is merged into a team's row.
 * Each test builds its own race file, plans the seats, sets the current heat in Config and only
 * then calls ResumInicia, which fills the table from both. Results are read either from the
 * summary's rows in memory or straight from the table, and reload brings the first in line with
 * the second after a change made by SQL.
 */
#include "RaceFileKit.h"
#include "Recordset.h"
#include "TeamSummary.h"

// This file's own names, apart from those of the files compiled with it.
namespace team_summary_test {

using namespace vk;
using vk::test::RaceFile;
using vk::test::Seat;

namespace {

// Reads one field from the table itself, past the rows the summary holds in memory. The column
// name is pasted into the text because SQL cannot bind a name; the code is bound. A failed query
// gives an empty QVariant, which converts to 0, false or "".
QVariant stored(RaceFile& f, const QString& field, int code)
{
    auto v = f.db().scalar(QStringLiteral("SELECT %1 FROM Resum WHERE CodiEquip = ?").arg(field), {code});
    return v.ok() ? *v : QVariant();
}

void setMangaActual(RaceFile& f, int heat)
{
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(f.db().exec(QStringLiteral("UPDATE Config SET mangaactual = ?"), {heat}).ok());
}

}  // namespace

TEST(TeamSummary, StartMarksTheTeamsOfTheCurrentHeatWithinThePassOnceEach)
{
    RaceFile f;
    // 12 seats, 4 per heat; team 7 on two seats, one seat empty.
    f.plan({{1, 1, "A", "Alfa"}, {1, 2, "B", "Beta"}, {1, 3, "C", "Gamma"}, {1, 0, "", ""},
            {2, 5, "E", "Eco"}, {2, 7, "G", "Golf"}, {2, 8, "H", "Hotel"}, {2, 9, "I", "India"},
            {3, 10, "J", "Julieta"}, {3, 11, "K", "Kilo"}, {3, 12, "L", "Lima"}, {3, 7, "G", "Golf"}},
           4);
    setMangaActual(f, 5);  // heat 5 of a plan of 3 heats per pass is heat 2
    TeamSummary summary(f.s);
    ASSERT_TRUE(summary.ResumInicia().ok());

    auto count = f.db().scalar(QStringLiteral("SELECT count(*) FROM Resum"));
    // 12 seats less the empty one and the second seat of team 7 leave 10 rows.
    EXPECT_EQ(count->toInt(), 10);
    EXPECT_EQ(f.db().scalar(QStringLiteral("SELECT count(*) FROM Resum WHERE CodiEquip = 7"))->toInt(), 1);
    for (int code : {5, 7, 8, 9}) EXPECT_TRUE(stored(f, "EnManiga", code).toBool()) << code;
    for (int code : {1, 2, 3, 10, 11, 12}) EXPECT_FALSE(stored(f, "EnManiga", code).toBool()) << code;
    // The team name is the third value of the seat, "J", not the fourth.
    EXPECT_EQ(stored(f, "nomequip", 10).toString(), "J");
    EXPECT_EQ(f.db().scalar(QStringLiteral("SELECT CambioCarrilActual FROM Config"))->toInt(), -1);

    // The next heat: the marks move.
    setMangaActual(f, 6);
    ASSERT_TRUE(summary.ResumEnManiga().ok());
    EXPECT_TRUE(stored(f, "EnManiga", 10).toBool());
    EXPECT_TRUE(stored(f, "EnManiga", 7).toBool());  // its second seat is in heat 3
    EXPECT_FALSE(stored(f, "EnManiga", 5).toBool());
}

TEST(TeamSummary, HeatWithinPassEndsWithoutWholeHeatsPerPass)
{
    struct Case { int manga, rows, seats, expected; };
    // Rows divided by seats, rounded down, gives the heats per pass: 12 / 4 = 3, so heat 5 is 2
    // and heat 6 is 3, not 0. When that gives no whole heat (0 or 1 rows for 4 seats) or seats is
    // 0, the heat number comes back as it is. 10 / 4 counts as 2, which makes heat 7 the first of
    // its pass.
    for (const Case& c : std::vector<Case>{{5, 12, 4, 2}, {3, 12, 4, 3}, {7, 12, 4, 1}, {6, 12, 4, 3},
                                           {4, 0, 4, 4}, {4, 1, 4, 4}, {2, 8, 0, 2}, {7, 10, 4, 1}}) {
        EXPECT_EQ(TeamSummary::heatInPass(c.manga, c.rows, c.seats), c.expected)
            << c.manga << " " << c.rows << " " << c.seats;
    }
    RaceFile f;
    // With an empty plan there are no heats to divide by, and both calls must still succeed.
    f.plan({}, 4);
    setMangaActual(f, 3);
    TeamSummary summary(f.s);
    EXPECT_TRUE(summary.ResumInicia().ok());
    EXPECT_TRUE(summary.ResumEnManiga().ok());
}

TEST(TeamSummary, MergeRulesOfTheLapsTheRecordsAndTheUnchangedMarkers)
{
    RaceFile f;
    f.plan({{1, 4, "Ana", "Roca"}}, 4);
    setMangaActual(f, 1);
    TeamSummary summary(f.s);
    ASSERT_TRUE(summary.ResumInicia().ok());
    ASSERT_TRUE(summary.ResumAfegirPilot(4, "Ana Roca").ok());
    ResumArgs lane2;
    lane2.Codi = 4;
    // Lane 2 is stored first so that the next call, which passes lane 3, shows which of the two
    // lanes each record takes.
    lane2.CarrilActual = 2;
    lane2.VoltesParcials = 7;
    ASSERT_TRUE(summary.ResumAfegirDades(lane2).ok());
    ASSERT_EQ(summary.row(4)->NumMaxVoltes, 7);

    // A first lap time becomes both records; the race record takes the lane
    // stored before the call, the lap maximum the lane passed in it.
    ASSERT_TRUE(summary.ResumAfegirDades(4, 8, 30, 12345, 3, -1, -1, -1, -1, "", -1, -1, "", -1, -1, -1, -1, -1, -1).ok());
    const ResumRow* r = summary.row(4);
    // 8 laps beat the 7 stored above.
    EXPECT_EQ(r->NumMaxVoltes, 8);
    EXPECT_EQ(r->CarrilMaxVoltes, 3);
    EXPECT_EQ(r->PilotMaxVoltes, "Ana Roca");
    EXPECT_EQ(r->TempsRecordCarril, 12345);
    EXPECT_EQ(r->TempsRecordCursa, 12345);
    EXPECT_EQ(r->CarrilRecordCursa, 2);
    EXPECT_EQ(r->PilotRecordCursa, "Ana Roca");
    EXPECT_EQ(r->CarrilActual, 3);
    EXPECT_EQ(r->VoltesTotals, 30);

    // Equal laps change no maximum; a maximum with no lane passed takes the
    // lane the team is on, never -1.
    ResumArgs same;
    same.Codi = 4;
    same.VoltesParcials = 8;
    // The 8 laps only equal the maximum, so its lane stays 3, but the team's current lane becomes
    // 1. The next call relies on that: 9 laps with no lane given are credited to lane 1.
    same.CarrilActual = 1;
    ASSERT_TRUE(summary.ResumAfegirDades(same).ok());
    EXPECT_EQ(summary.row(4)->CarrilMaxVoltes, 3);
    ResumArgs more;
    more.Codi = 4;
    more.VoltesParcials = 9;
    ASSERT_TRUE(summary.ResumAfegirDades(more).ok());
    EXPECT_EQ(summary.row(4)->CarrilMaxVoltes, 1);

    // Times of 0 or below, and "no time", are never records.
    for (qint64 t : {qint64(0), qint64(-5), qint64(9999999)}) {
        ResumArgs a;
        a.Codi = 4;
        a.TempsVolta = t;
        // The time is offered both as a lap and as a race record, so neither way in may accept it.
        a.TempsRecordCursa = t;
        ASSERT_TRUE(summary.ResumAfegirDades(a).ok());
        EXPECT_EQ(summary.row(4)->TempsRecordCarril, 12345) << t;
        EXPECT_EQ(summary.row(4)->TempsRecordCursa, 12345) << t;
        // The last lap is stored even when it is refused as a record. -5 is kept too, so being
        // negative does not by itself mean "unchanged".
        EXPECT_EQ(summary.row(4)->TempsUltimaVolta, t);
    }
    ResumArgs better;
    better.Codi = 4;
    better.TempsRecordCursa = 11000;
    ASSERT_TRUE(summary.ResumAfegirDades(better).ok());
    EXPECT_EQ(summary.row(4)->TempsRecordCursa, 11000);

    // Every argument -1 or "": the row stays as stored.
    const ResumRow before = *summary.row(4);
    ResumArgs nothing;
    nothing.Codi = 4;
    ASSERT_TRUE(summary.ResumAfegirDades(nothing).ok());
    // Rereads the table, so the comparison with the copy taken before covers what was stored and
    // not just what is in memory.
    summary.reload();
    EXPECT_EQ(*summary.row(4), before);
    EXPECT_EQ(stored(f, "TempsRecordCursa", 4).toLongLong(), 11000);
    EXPECT_TRUE(f.t.dialogs->shown().isEmpty());
}

TEST(TeamSummary, ACodeWithoutRowGetsOneInsteadOfABoxPerLap)
{
    RaceFile f;
    f.plan({{1, 4, "Ana", "Roca"}, {1, 6, "Eva", "Sol"}}, 2);
    setMangaActual(f, 1);
    TeamSummary summary(f.s);
    ASSERT_TRUE(summary.ResumInicia().ok());
    // The row is removed behind the summary's back; the reload after it makes the summary forget
    // the row too.
    ASSERT_TRUE(f.db().exec(QStringLiteral("DELETE FROM Resum WHERE CodiEquip = 6")).ok());
    summary.reload();
    // The first lap has to create the row and the next two must find it again, hence a single row
    // holding 3 laps at the end.
    for (int lap = 1; lap <= 3; ++lap) {
        ResumArgs a;
        a.Codi = 6;
        a.VoltesTotals = lap;
        ASSERT_TRUE(summary.ResumAfegirDades(a).ok());
    }
    ASSERT_TRUE(summary.ResumAfegirPilot(6, "Eva Sol").ok());
    EXPECT_TRUE(f.t.dialogs->shown().isEmpty());
    EXPECT_EQ(f.db().scalar(QStringLiteral("SELECT count(*) FROM Resum WHERE CodiEquip = 6"))->toInt(), 1);
    EXPECT_EQ(stored(f, "VoltesTotals", 6).toInt(), 3);
    // The new row's team name comes from the plan, while the name passed with the pilot goes to
    // PilotActual.
    EXPECT_EQ(stored(f, "nomequip", 6).toString(), "Eva");
    EXPECT_EQ(stored(f, "PilotActual", 6).toString(), "Eva Sol");
    // Codes below 1 are passed over.
    ResumArgs none;
    none.Codi = 0;
    none.VoltesTotals = 5;
    EXPECT_TRUE(summary.ResumAfegirDades(none).ok());
    // Teams 4 and 6 only: code 0 added no row.
    EXPECT_EQ(f.db().scalar(QStringLiteral("SELECT count(*) FROM Resum"))->toInt(), 2);
}

TEST(TeamSummary, EmptyStoredValuesCountAsZero)
{
    RaceFile f;
    f.plan({{1, 4, "Ana", "Roca"}}, 2);
    setMangaActual(f, 1);
    TeamSummary summary(f.s);
    ASSERT_TRUE(summary.ResumInicia().ok());
    ASSERT_TRUE(f.db().exec(QStringLiteral("UPDATE Resum SET NumMaxVoltes = NULL, TempsRecordCarril = NULL, "
                                           "TempsRecordCursa = NULL")).ok());
    summary.reload();
    ResumArgs a;
    a.Codi = 4;
    a.VoltesParcials = 3;
    a.TempsVolta = 15000;
    ASSERT_TRUE(summary.ResumAfegirDades(a).ok());
    EXPECT_EQ(stored(f, "NumMaxVoltes", 4).toInt(), 3);
    // A record of zero means there is none yet, so 15000 is taken although it is not below 0.
    EXPECT_EQ(stored(f, "TempsRecordCarril", 4).toInt(), 15000);
    EXPECT_EQ(stored(f, "TempsRecordCursa", 4).toInt(), 15000);
}

TEST(TeamSummary, WritesOnlyTheFieldsItChangesSoNoneIsWrittenBackStale)
{
    RaceFile f;
    f.plan({{1, 4, "Ana", "Roca"}}, 2);
    setMangaActual(f, 1);
    // Two summaries over the same file, each holding its own rows in memory.
    TeamSummary laps(f.s), standings(f.s);
    ASSERT_TRUE(laps.ResumInicia().ok());
    ASSERT_NE(standings.row(4), nullptr);  // read before the lap below
    ResumArgs lap;
    lap.Codi = 4;
    lap.VoltesTotals = 12;
    lap.TempsVolta = 10500;
    ASSERT_TRUE(laps.ResumAfegirDades(lap).ok());
    ResumArgs place;
    place.Codi = 4;
    place.ClasTotal = 2;
    {
        TeamSummary::Batch batch(standings);
        // The rows held by standings date from before the lap. Writing the whole row back would
        // undo the 12 laps and the 10500 record, so only ClasTotal may reach the table.
        ASSERT_TRUE(standings.ResumAfegirDades(place).ok());
        ASSERT_TRUE(batch.finish().ok());
    }
    EXPECT_EQ(stored(f, "VoltesTotals", 4).toInt(), 12);
    EXPECT_EQ(stored(f, "TempsRecordCursa", 4).toInt(), 10500);
    EXPECT_EQ(stored(f, "ClasTotal", 4).toInt(), 2);
    // The summary's writes leave the file waiting for the disk at every
    // commit, as the laps need (2 = FULL).
    EXPECT_EQ(f.db().scalar(QStringLiteral("PRAGMA synchronous"))->toInt(), 2);
}

}  // namespace team_summary_test
