// The run's durable state goes to the race file and comes back from it, and
// the race heat the run keeps is the one its race screen shows.
#include "Database.h"
#include "HeatRunStore.h"
#include "RaceFileKit.h"
#include "RaceHeat.h"
#include "RaceScreenModel.h"

#include <gtest/gtest.h>

#include <functional>

// This file's own names, apart from those of the files compiled with it.
namespace active_run_test {

using namespace vk;

namespace {

struct NoPanels : LanePanels {
    void showSeat(int, const LanePanelSeat&) override {}
    void hidePanel(int) override {}
};

ActiveRun raceRun()
{
    RunDefinition d;
    d.kind = RunDefinition::Kind::Race;
    d.lanes = 4;
    return ActiveRun(d);
}

}  // namespace

TEST(ActiveRun, SavesWhereTheNextLapGoesAndNumbersRunsOnFromTheFile)
{
    test::RaceFile f;
    Database& db = f.db();
    ActiveRun run = raceRun();
    run.goToHeat(2);
    run.toSegment(1);
    (void)run.segmentStarted();
    (void)run.segmentStarted();
    run.aborted();
    ASSERT_TRUE(ensureHeatRunSchema(db).ok());
    ASSERT_TRUE(run.save(db).ok());
    Result<std::optional<StoredHeatRun>> stored = loadHeatRun(db);
    ASSERT_TRUE(stored.ok() && stored.value());
    EXPECT_EQ(*stored.value(), (StoredHeatRun{2, 1, 2, 2, true, false}));

    // A run that starts on the file numbers its runs after the file's last,
    // the laps' own included; one already further on keeps its number.
    struct Case {
        int lapRun;  // a lap row's run, 0: none
        int before;
        int after;
    };
    for (const Case c : {Case{0, 0, 2}, Case{5, 0, 5}, Case{5, 9, 9}}) {
        if (c.lapRun)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Run) "
                                               "VALUES (1, 1, 2, 1, 1, ?)"),
                                {c.lapRun})
                            .ok());
        ActiveRun next = raceRun();
        test::facts(next).stage.setRun(c.before);
        ASSERT_TRUE(next.continueRunNumbers(db).ok());
        EXPECT_EQ(next.stage().run(), c.after) << c.lapRun << " " << c.before;
    }
}

// A lap row's run is read by its number whatever type the file keeps it in;
// a value that is no whole number is no run (like NULL), and is counted for
// the operator.
TEST(ActiveRun, ALapsRunIsReadByItsNumberWhateverItsType)
{
    test::RaceFile f;
    Database& db = f.db();
    ASSERT_TRUE(ensureHeatRunSchema(db).ok());
    struct Case {
        const char* stored;  // as SQL
        int run;             // as read, 0: none
    } cases[] = {{"7", 7}, {"NULL", 0}, {"CAST('8' AS BLOB)", 8}, {"' 9 '", 9}, {"'r9'", 0}, {"'9a'", 0}, {"2.5", 0},
                 {"''", 0}, {"'99999999999999999999'", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM Historial")).ok());
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Run) "
                                           "VALUES (1, 1, 1, 0, 1, %1)")
                                .arg(QString::fromLatin1(c.stored)))
                        .ok());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 FROM Historial").arg(lapRunSql()))->toInt(), c.run) << c.stored;
        EXPECT_EQ(*lastLapRun(db), c.run) << c.stored;
        const Result<OddLapRuns> odd = oddLapRuns(db);
        ASSERT_TRUE(odd.ok());
        const bool none = c.run == 0 && QLatin1String(c.stored) != QLatin1String("NULL");
        EXPECT_EQ(odd->count, none ? 1 : 0) << c.stored;
    }
    // The next run is numbered past the laps' runs read so.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Run) "
                                       "VALUES (1, 1, 1, 0, 2, 'x'), (1, 1, 1, 0, 3, CAST('4' AS BLOB))"))
                    .ok());
    EXPECT_EQ(*lastStoredRun(db), 4);
}

// A heat command goes through the run: a phase that does not allow it
// refuses it and leaves the stage as it was, what the last segment left
// pending included; between segments it runs and settles that (the lane's
// repeat keeps the void run until its erase is done).
TEST(ActiveRun, AHeatCommandTheStageRefusesChangesNothing)
{
    const auto started = [](ActiveRun& r) { (void)r.segmentStarted(); };
    const auto ended = [](ActiveRun& r) {
        (void)r.segmentStarted();
        r.segmentEnded();
    };
    const auto abortedThenWaiting = [](ActiveRun& r) {
        (void)r.segmentStarted();
        r.aborted();
        r.phaseReached(HeatPhase::Waiting);
    };
    const struct {
        const char* what;
        std::function<void(ActiveRun&)> setUp;
        HeatCommand command;
        bool run;
        HeatPhase phase;
        bool laneChange;
        bool question;
        int voidRun;
    } table[] = {
        {"a segment running", started, HeatCommand::NextHeat, false, HeatPhase::Running, false, false, 0},
        {"a segment ended", ended, HeatCommand::LaneChange, false, HeatPhase::SegmentEnded, true, false, 0},
        {"a running segment aborted",
         [](ActiveRun& r) {
             (void)r.segmentStarted();
             r.aborted();
         },
         HeatCommand::RepeatLane, false, HeatPhase::Aborted, false, true, 1},
        {"the coma panel over an ended segment",
         [](ActiveRun& r) {
             r.phaseReached(HeatPhase::ComaOpen);
             r.laneChangeDue();
         },
         HeatCommand::FinishHeat, false, HeatPhase::ComaOpen, true, false, 0},
        {"between segments, the lane changed", abortedThenWaiting, HeatCommand::LaneChange, true, HeatPhase::Waiting,
         false, false, 0},
        {"between segments, the lane repeated", abortedThenWaiting, HeatCommand::RepeatLane, true, HeatPhase::Waiting,
         false, false, 1},
    };
    for (const auto& row : table) {
        ActiveRun run = raceRun();
        row.setUp(run);
        EXPECT_EQ(run.commandRun(row.command), row.run) << row.what;
        const HeatStage& s = run.stage();
        EXPECT_EQ(s.phase(), row.phase) << row.what;
        EXPECT_EQ(s.laneChangePending(), row.laneChange) << row.what;
        EXPECT_EQ(s.questionPending(), row.question) << row.what;
        EXPECT_EQ(s.voidRun(), row.voidRun) << row.what;
    }
}

TEST(ActiveRun, TheRaceScreenShowsTheRunsHeat)
{
    test::TestApp t;
    NoPanels panels;
    {
        // A screen made on a run shows the heat the run keeps.
        RaceSession session;
        vk::test::liveRun(session);
        RaceScreenModel model(t.app, session);
        const std::shared_ptr<RaceHeat> heat = raceHeatOf(session);
        ASSERT_TRUE(heat);
        EXPECT_EQ(&model.tables, &heat->tables);
        EXPECT_EQ(&model.rotation, &heat->rotation);
        EXPECT_EQ(&model.txtCambioCarril, &heat->txtCambioCarril);
    }
    {
        // A screen made before its run hands its heat to the run when it
        // lays a heat out: the run's readers then see what the screen shows.
        RaceSession session;
        RaceScreenModel model(t.app, session);
        model.setLanePanels(&panels);
        ActiveRun& run = vk::test::refixRun(session, [](RunDefinition& d) { d.lanes = 2; });
        vk::test::facts(run).NumCarriles = 2;
        vk::test::facts(run).OrdenCambioCarril = QStringLiteral("1,2,");
        model.txtCambioCarril = QStringLiteral("1,2,");
        ASSERT_TRUE(model.PreparaTrue(2, 0, 1).ok());
        const std::shared_ptr<RaceHeat> heat = raceHeatOf(session);
        ASSERT_TRUE(heat);
        EXPECT_EQ(&heat->tables, &model.tables);
        EXPECT_EQ(heat->rotation.CarrilSiguiente, (std::vector<uint8_t>{0, 2, 1}));
        // A run begun again with its facts kept keeps the heat.
        vk::test::refixRun(session, [](RunDefinition& d) { d.laneChangeSeconds = 2; });
        EXPECT_EQ(raceHeatOf(session), heat);
    }
}

}  // namespace active_run_test
