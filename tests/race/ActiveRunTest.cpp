// The run's durable state goes to the race file and comes back from it, and
// the race heat the run keeps is the one its race screen shows.
#include "Database.h"
#include "HeatRunStore.h"
#include "RaceFileKit.h"
#include "RaceHeat.h"
#include "RaceScreenModel.h"

#include <gtest/gtest.h>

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
    (void)run.stage().segmentStarted();
    (void)run.stage().segmentStarted();
    run.stage().aborted();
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
        next.stage().setRun(c.before);
        ASSERT_TRUE(next.continueRunNumbers(db).ok());
        EXPECT_EQ(next.stage().run(), c.after) << c.lapRun << " " << c.before;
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
