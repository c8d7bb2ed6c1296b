// The lane change and its undo without a window: the index's rotation, the
// seats' moves, carried laps, the paint of the lane grid, the team stints,
// the race kind without lane changes and the warning of the undo.
#include "AnswersApply.h"
#include "Arvendo.h"
#include "HeatFlow.h"
#include "LaneChange.h"
#include "RaceHeatServices.h"
#include "RaceScreenRules.h"
#include "RaceScreenModel.h"
#include "RaceSession.h"
#include "TestKit.h"
#include "TestRun.h"

#include <gtest/gtest.h>
#include <map>

// This file's own names, apart from those of the files compiled with it.
namespace lane_change_test {

using namespace vk;

namespace {

struct NoPanels : LanePanels {
    void showSeat(int, const LanePanelSeat&) override {}
    void hidePanel(int) override {}
};

// A heat of `lanes` real lanes and `additional` additional seats, every
// seat with a pilot, laid out by the screen's preparation.
struct Heat {
    test::TestApp t;
    RaceSession session;
    RaceScreenModel model{t.app, session};
    NoPanels panels;
    test::AnswersApply answers{session};
    LaneChangeFlow flow{t.app, session, model, answers};
    std::vector<int> drains;          // CambioCarrilEnCurso at each drain, negative when not emptied
    int stints = 0;
    std::vector<int> classified;
    std::map<int, int> panelLane;     // panel -> Carril

    Heat(int lanes, int additional, const QString& list)
    {
        t.app.Idioma = Arvendo::Castellano;
        model.setLanguage(t.app.Idioma);
        model.setLanePanels(&panels);
        Table2D& plan = session.ArrayMangas;
        plan.resize(lanes + additional, mangas::race::Columns);
        for (int r = 0; r < lanes + additional; ++r) {
            plan.set(r, mangas::race::Heat, 1);
            plan.set(r, mangas::race::Codi, QString::number(101 + r));
            plan.set(r, mangas::race::Nom, QStringLiteral("P%1").arg(r));
            plan.set(r, mangas::race::Cognoms, QStringLiteral("S%1").arg(r));
        }
        session.definition.lanes = lanes;
        vk::test::refixRun(session, [&](RunDefinition& d) { d.lanes = lanes; });
        session.definition.additionalSeats = additional;
        vk::test::refixRun(session, [&](RunDefinition& d) { d.additionalSeats = additional; });
        session.definition.kind = RaceKind::TimePilots;
        vk::test::refixRun(session, [&](RunDefinition& d) { d.raceKind = RaceKind::TimePilots; });
        vk::test::liveFacts(session).NumCarriles = lanes;
        vk::test::liveFacts(session).AdicionalsManga = additional;
        vk::test::liveFacts(session).OrdenCambioCarril = list;
        model.txtCambioCarril = list;
        EXPECT_TRUE(model.PreparaTrue(lanes, additional, 1).ok());
        vk::test::liveFacts(session).CambioCarrilEnCurso = 0;
        for (int i = 0; i < lanes + additional; ++i) panelLane[i] = i + 1;
        flow.hooks.drainReceiveBuffer = [this](bool empty) {
            drains.push_back(empty ? vk::test::liveRun(session).CambioCarrilEnCurso() : -100 - vk::test::liveRun(session).CambioCarrilEnCurso());
        };
        flow.hooks.closeTeamStints = [this] { ++stints; };
        flow.hooks.classification = [this](int c) { classified.push_back(c); };
        flow.hooks.movePanels = [this](int seats, const std::vector<uint8_t>& table) {
            for (int i = 0; i < seats; ++i) panelLane[i] = table[size_t(panelLane[i])];
        };
    }
    // Seat `seat` (pilot 101 + seat) drives `laps` laps on the lane it is on.
    void laps(int seat, int laps)
    {
        const int lane = laneOf(seat);
        for (int v = 1; v <= laps; ++v)
            model.tally.add(TallyRow{101 + seat, 1, index(), lane, 1, v, v == 1 ? 9999999 : 5000, 1000 * v});
    }
    int laneOf(int seat) const
    {
        return int(session.ArrayEntre.number(entre::race::lastRowOf(seat), entre::race::CurrentLane));
    }
    int index() const { return session.activeRun() ? session.activeRun()->CambioCarrilEnCurso() : -999; }
    // ArrayClas row L - 1 holds the seat on lane L, for every real lane.
    void expectLaneOrder() const
    {
        for (int s = 0; s < session.ArrayClas.rowCount(); ++s) {
            const int lane = int(session.ArrayClas.number(s, clas::Lane));
            const int seat = int(session.ArrayClas.number(s, clas::Seat));
            EXPECT_EQ(lane, s + 1);
            EXPECT_EQ(laneOf(seat), lane);
        }
    }
    std::vector<int> lanes() const
    {
        std::vector<int> out;
        for (int s = 0; s < session.ArrayEntre.rowCount() / 3; ++s) out.push_back(laneOf(s));
        return out;
    }
};

const QString kEight = QStringLiteral("1,3,5,7,2,4,6,8,");

}  // namespace

TEST(LaneRotationIndex, StepsStayWithinTheRotationAndTheRestsMeet)
{
    struct Case {
        int from;
        bool forward;
        LaneRotationIndex::Step want;
    };
    const int limit = 8;
    const Case cases[] = {
        {0, true, {1, true, false}},
        {6, true, {7, true, false}},
        {7, true, {-1, false, true}},   // the last segment is over
        {-1, true, {0, true, false}},   // round to the starting lanes
        {8, true, {0, false, false}},   // parked before the first segment: back onto it
        {5, false, {4, true, false}},
        {1, false, {0, true, false}},
        {0, false, {8, false, true}},   // nothing before the first segment
        {8, false, {7, true, false}},   // round back to the last segment's lanes
        {-1, false, {7, false, false}}, // after the last segment: back onto it
    };
    for (const Case& c : cases) {
        const auto got = c.forward ? LaneRotationIndex::advance(c.from, limit) : LaneRotationIndex::retreat(c.from, limit);
        EXPECT_EQ(got, c.want) << "from " << c.from << (c.forward ? " forward" : " back");
    }
    // Any walk keeps the index within [-1, limit].
    int i = 0;
    for (int n = 0; n < 40; ++n) {
        i = (n % 3 == 2 ? LaneRotationIndex::retreat(i, limit) : LaneRotationIndex::advance(i, limit)).index;
        EXPECT_GE(i, -1);
        EXPECT_LE(i, limit);
    }
    EXPECT_EQ(LaneRotationIndex::limitFor(true, 4, 8), 4);
    EXPECT_EQ(LaneRotationIndex::limitFor(false, 4, 8), 8);
}

TEST(LaneChange, EightSeatsForwardToTheEndAndOn)
{
    Heat h(8, 0, kEight);
    const std::vector<int> start = h.lanes();
    EXPECT_EQ(start, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::vector<int> seat0;
    for (int n = 1; n <= 7; ++n) {
        ASSERT_TRUE(h.flow.Command3_Click());
        EXPECT_EQ(h.index(), n);
        h.expectLaneOrder();
        seat0.push_back(h.laneOf(0));
    }
    EXPECT_EQ(seat0, (std::vector<int>{3, 5, 7, 2, 4, 6, 8}));
    const std::vector<int> last = h.lanes();
    // The eighth change ends the rotation: nobody moves, nothing is emptied.
    EXPECT_FALSE(h.flow.Command3_Click());
    EXPECT_EQ(h.index(), -1);
    EXPECT_EQ(h.lanes(), last);
    EXPECT_EQ(h.classified.size(), 7u);
    // The ninth brings every seat back to its starting lane.
    ASSERT_TRUE(h.flow.Command3_Click());
    EXPECT_EQ(h.index(), 0);
    EXPECT_EQ(h.lanes(), start);
    h.expectLaneOrder();
    // Each change emptied the buffer under the segment that was ending (what
    // waited there was decoded as the heat's rule was asked); the end of the
    // rotation empties nothing.
    EXPECT_EQ(h.drains, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1}));
    EXPECT_EQ(h.stints, 0) << "no team race";
    // Panels follow the seats.
    for (int s = 0; s < 8; ++s) EXPECT_EQ(h.panelLane[s], h.laneOf(s));
    EXPECT_TRUE(h.t.dialogs->shown().isEmpty());
}

// "Cambio de carril anterior" in the heat's first lane segment has no lane
// change to take back: it is refused and the operator told, in his
// language; the index and the seats stay, so the next laps land in segment
// 0 and not in one the heat does not have. After the rotation's end the
// take-back returns to the last segment without moving, and an index a
// record of an earlier version parked at the limit goes forward to 0.
TEST(LaneChange, NoTakeBackInTheFirstSegmentAndTheRestsLeadBackIntoTheRotation)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        Heat h(6, 0, QStringLiteral("1,3,5,2,4,6,"));
        h.t.app.Idioma = idioma;
        vk::test::liveRun(h.session).goToHeat(2);
        const std::vector<int> start = h.lanes();
        h.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(h.flow.Command17_Click());
        EXPECT_EQ(h.index(), 0);
        EXPECT_EQ(h.lanes(), start);
        EXPECT_TRUE(h.drains.empty());
        ASSERT_EQ(h.t.dialogs->shown().size(), 1);
        EXPECT_EQ(h.t.dialogs->shown()[0].text,
                  idioma == Arvendo::English
                      ? "Heat 2 is in its first lane change: there is no previous lane change to go back to, and the "
                        "drivers stay on their lanes."
                      : "La manga 2 está en su primer cambio de carril: no hay un cambio de carril anterior al que "
                        "volver, y los pilotos siguen en sus carriles.");
        EXPECT_EQ(h.answers.asked, 0) << "refused before anything is asked";
    }
    Heat h(6, 0, QStringLiteral("1,3,5,2,4,6,"));
    for (int n = 1; n <= 5; ++n) ASSERT_TRUE(h.flow.Command3_Click());
    // Forward from 5 ends the rotation at -1, back from -1 returns to 5
    // without moving, and forward from the parked limit returns to 0.
    const std::vector<int> last = h.lanes();
    EXPECT_FALSE(h.flow.Command3_Click());
    EXPECT_EQ(h.index(), -1);
    EXPECT_FALSE(h.flow.Command17_Click());
    EXPECT_EQ(h.index(), 5);
    EXPECT_EQ(h.lanes(), last);
    vk::test::liveFacts(h.session).CambioCarrilEnCurso = 6;
    EXPECT_FALSE(h.flow.Command3_Click());
    EXPECT_EQ(h.index(), 0);
    EXPECT_TRUE(h.t.dialogs->shown().isEmpty());
}

TEST(LaneChange, UndoReturnsSeatsAndPanelsAndWarnsOnce)
{
    Heat h(4, 0, QStringLiteral("1,2,3,4,"));
    // Every seat has laps on its starting lane.
    for (int s = 0; s < 4; ++s) h.laps(s, 5 + s);
    ASSERT_TRUE(h.flow.Command3_Click());
    EXPECT_EQ(h.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::Carried), 5) << "carried laps";
    h.t.dialogs->answer(mb::OK);
    ASSERT_TRUE(h.flow.Command17_Click());
    EXPECT_EQ(h.index(), 0);
    EXPECT_EQ(h.lanes(), (std::vector<int>{1, 2, 3, 4}));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(h.panelLane[s], s + 1);
    ASSERT_EQ(h.t.dialogs->shown().size(), 1);
    EXPECT_EQ(h.t.dialogs->shown()[0].text, "Ya hay tiempos en el próximo carril!!!");
    EXPECT_EQ(h.t.dialogs->shown()[0].icon(), mb::Information);
}

// Message 7 decides from the run's tally, not from what the lane grid
// shows: laps the grid has not shown yet still warn, and a grid's stale
// count of laps the tally no longer has (erased meanwhile) does not.
TEST(LaneChange, MessageSevenCountsTheTallyNotTheGrid)
{
    const QString seven = QStringLiteral("Ya hay tiempos en el próximo carril!!!");
    {
        Heat h(4, 0, QStringLiteral("1,2,3,4,"));
        ASSERT_TRUE(h.flow.Command3_Click());
        // Seat 0 had laps on lane 1 the grid never showed.
        h.model.tally.add(TallyRow{101, 1, 0, 1, 1, 3, 5000, 3000});
        ASSERT_TRUE(h.session.ArrayEntre.isEmptyCell(entre::race::lapsRowOf(0), entre::race::laneColumn(1)));
        h.t.dialogs->answer(mb::OK);
        ASSERT_TRUE(h.flow.Command17_Click());
        ASSERT_EQ(h.t.dialogs->texts(), QStringList{seven});
    }
    {
        Heat h(4, 0, QStringLiteral("1,2,3,4,"));
        ASSERT_TRUE(h.flow.Command3_Click());
        // The grid says seat 0 has laps on lane 1; the tally has none.
        h.session.ArrayEntre.set(entre::race::lapsRowOf(0), entre::race::laneColumn(1), 5);
        ASSERT_TRUE(h.flow.Command17_Click());
        EXPECT_TRUE(h.t.dialogs->shown().isEmpty());
        EXPECT_EQ(h.index(), 0);
    }
}

TEST(LaneChange, GroupingsEndTheRotationAtTheGroupSize)
{
    Heat h(8, 0, kEight);
    h.session.definition.groupings = true;
    vk::test::refixRun(h.session, [&](RunDefinition& d) { d.groupings = true; });
    vk::test::liveFacts(h.session).PosicionesGrupo = 4;
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(h.flow.Command3_Click());
    EXPECT_FALSE(h.flow.Command3_Click());
    EXPECT_EQ(h.index(), -1);
}

TEST(LaneChange, AdditionalSeatsWaitGreyAndKeepTheirLaps)
{
    // 2 lanes and 2 additional seats numbered 3 and 4: 1 -> 3 -> 2 -> 4 -> 1.
    Heat h(2, 2, QStringLiteral("1,3,2,4,"));
    h.laps(0, 7);  // seat 0: 7 laps on lane 1
    ASSERT_TRUE(h.flow.Command3_Click());
    EXPECT_EQ(h.lanes(), (std::vector<int>{3, 4, 2, 1}));
    const LaneGrid& g = h.model.tables.GEntre;
    const int lastCol = g.columns() - 1;
    // Seat 0's rows, now on an additional seat.
    const int firstRow = RaceTables::gridRow(entre::race::lapsRowOf(0));
    for (int r = firstRow; r <= RaceTables::gridRow(entre::race::lastRowOf(0)); ++r)
        for (int c = entre::race::Carried; c <= lastCol; ++c)
            EXPECT_EQ(g.cell(r, c).back, rgb::LightGrey) << r << "," << c;
    EXPECT_EQ(h.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::Carried), 7);
    // Seat 3 came back from an additional seat onto lane 1: yellow row, its
    // lane column highlighted.
    const int lapsRow = RaceTables::gridRow(entre::race::lapsRowOf(3)),
              bestRow = RaceTables::gridRow(entre::race::bestRowOf(3)),
              lastRow = RaceTables::gridRow(entre::race::lastRowOf(3));
    EXPECT_EQ(g.cell(lapsRow, entre::race::Carried).back, rgb::Yellow);
    EXPECT_TRUE(g.cell(lapsRow, entre::race::laneColumn(1)).bold);
    EXPECT_EQ(g.cell(bestRow, entre::race::laneColumn(1)).back, rgb::Blue);
    EXPECT_EQ(g.cell(bestRow, entre::race::laneColumn(1)).fore, rgb::White);
    EXPECT_EQ(g.cell(lastRow, entre::race::laneColumn(1)).back, rgb::Green);
    EXPECT_EQ(g.cell(lastRow, entre::race::laneColumn(2)).back, rgb::White) << "the other lane columns are reset";
    // Only the real lanes are in lane order: rows 0 and 1 hold lanes 1 and 2.
    EXPECT_EQ(h.session.ArrayClas.number(0, clas::Lane), 1);
    EXPECT_EQ(h.session.ArrayClas.number(0, clas::Seat), 3);
    EXPECT_EQ(h.session.ArrayClas.number(1, clas::Seat), 2);
}

TEST(LaneChange, PaintPlanOfASeat)
{
    // Four lanes: the grid's last column is lane 4's.
    const int last = entre::race::laneColumn(4);
    const PaintPlan real = seatPaint(1, 2, 4, last);
    ASSERT_EQ(real.size(), 4u);
    const int lapsRow = RaceTables::gridRow(entre::race::lapsRowOf(1)),
              bestRow = RaceTables::gridRow(entre::race::bestRowOf(1));
    EXPECT_EQ(real[0], (GridPaint{lapsRow, entre::race::Carried, lapsRow, last, rgb::Yellow, {}, {}}));
    const int lane2 = entre::race::laneColumn(2);
    EXPECT_EQ(real[2], (GridPaint{bestRow, lane2, bestRow, lane2, rgb::Blue, rgb::White, true}));
    // Seat 0 on an additional seat: its three rows grey from the carried laps on.
    const int first = RaceTables::gridRow(entre::race::lapsRowOf(0));
    const int third = RaceTables::gridRow(entre::race::lastRowOf(0));
    EXPECT_EQ(seatPaint(0, 5, 4, last),
              (PaintPlan{GridPaint{first, entre::race::Carried, third, last, rgb::LightGrey, {}, {}}}));
    EXPECT_TRUE(seatPaint(0, 0, 4, last).empty()) << "a seat without a lane is not painted";
}

TEST(LaneChange, KindSevenHasNoLaneChangeAndTeamsCloseTheirStintsAtTheEnd)
{
    Heat h(4, 0, QStringLiteral("1,2,3,4,"));
    h.session.definition.kind = RaceKind::DigitalPilots;
    vk::test::refixRun(h.session, [&](RunDefinition& d) { d.raceKind = RaceKind::DigitalPilots; });
    h.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(h.flow.Command3_Click());
    h.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(h.flow.Command17_Click());
    EXPECT_EQ(h.index(), 0);
    EXPECT_TRUE(h.drains.empty());
    ASSERT_EQ(h.t.dialogs->shown().size(), 2);
    EXPECT_EQ(h.t.dialogs->shown()[0].text, "En el sistema Korvat - Loventis por pilotos No hay cambio de carril.");

    h.session.definition.kind = RaceKind::TimeTeams;

    vk::test::refixRun(h.session, [&](RunDefinition& d) { d.raceKind = RaceKind::TimeTeams; });
    for (int n = 0; n < 3; ++n) h.flow.Command3_Click();
    EXPECT_EQ(h.stints, 0);
    h.flow.Command3_Click();
    EXPECT_EQ(h.stints, 1) << "the end of the rotation closes the stints";
    h.flow.Command3_Click();
    EXPECT_EQ(h.stints, 1);
    // Back in the first segment: no lane change to take back, the stints
    // stay as they are.
    h.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(h.flow.Command17_Click());
    EXPECT_EQ(h.index(), 0);
    EXPECT_EQ(h.stints, 1);
}

TEST(RaceClock, TextsOfTheRunningTime)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00"},    {59, "00:59"},    {60, "01:00"},          {90, "01:30"},
        {3599, "59:59"}, {3600, "60:00"},  {3601, "01:00:01"},     {3661, "01:01:01"},
        {36000, "10:00:00"}, {360000, "100:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(raceClockText(seconds), text) << seconds << " s";
}

}  // namespace lane_change_test

namespace lane_change_test {

namespace {

// The link as the heat's flow asks it: what waits in it happens (once) as
// it is decoded.
struct WaitingLink : RaceHeatServices {
    std::function<void()> waiting;
    QStringList calls;
    void drainLink(bool empty) override
    {
        calls << QStringLiteral("drainLink %1").arg(empty);
        if (const std::function<void()> w = std::exchange(waiting, nullptr)) w();
    }
    void stopLink() override {}
    void resumeLink() override {}
    Status loadHeat(int) override { return {}; }
    void ordena() override {}
    void moveLanePanels(int, const std::vector<uint8_t>&) override {}
    void closeTeamStints() override {}
    void tellAfterTick(std::function<void()> tell) override { tell(); }
};

// Heat 1 of 4 lanes, list 1,2,3,4, run by the heat's own flow (no screen).
struct FlowHeat {
    test::TestApp t;
    RaceSession session;
    NoPanels panels;
    WaitingLink link;
    std::unique_ptr<HeatFlow> flow;

    explicit FlowHeat(uint8_t idioma)
    {
        t.app.Idioma = idioma;
        Table2D& plan = session.ArrayMangas;
        plan.resize(4, mangas::race::Columns);
        for (int r = 0; r < 4; ++r) {
            plan.set(r, mangas::race::Heat, 1);
            plan.set(r, mangas::race::Codi, QString::number(101 + r));
        }
        session.definition.lanes = 4;
        session.definition.kind = RaceKind::TimePilots;
        vk::test::refixRun(session, [](RunDefinition& d) {
            d.lanes = 4;
            d.raceKind = RaceKind::TimePilots;
        });
        vk::test::liveFacts(session).NumCarriles = 4;
        vk::test::liveFacts(session).OrdenCambioCarril = QStringLiteral("1,2,3,4,");
        vk::test::liveRun(session).loadHeat(1, 0);
        flow = std::make_unique<HeatFlow>(t.app, session);
        flow->model().setLanePanels(&panels);
        flow->model().txtCambioCarril = QStringLiteral("1,2,3,4,");
        EXPECT_TRUE(flow->model().PreparaTrue(4, 0, 1).ok());
        vk::test::liveRun(session).heatRunBegun();
        flow->setServices(HeatFlowServices{&link, nullptr, nullptr, {}});
    }
    ActiveRun& run() { return vk::test::runNow(session); }
    int laneOfSeat0() const { return int(session.ArrayEntre.number(entre::race::lastRowOf(0), entre::race::CurrentLane)); }
};

}  // namespace

// A start of the counter still waiting in the link as a step of the heat
// goes ahead is decoded first, then the rule is asked, once: a lane change
// or a lane's repeat the operator asked for is refused and told (the new
// run started on the old lanes, whose seats stay); the automatic lane
// change finds the start has made the change itself, before the new run's
// first lap. Nothing moves the seats under a run that started on others.
TEST(HeatSteps, AStartWaitingInTheLinkIsDecodedBeforeTheRuleIsAsked)
{
    enum class Step { LaneChange, RepeatLane, LaneChangeTime };
    struct Row {
        Step step;
        uint8_t idioma;
        const char* told;  // none: nothing is told
        int segment;       // where the new run drives, and the seats are
        QStringList calls;
    } rows[] = {
        {Step::LaneChange, Arvendo::Castellano,
         "El cuenta vueltas ha dado la salida en la manga 1 (cambio de carril 1) mientras se esperaba la respuesta: no "
         "se ha hecho nada, y la manga sigue como la lleva el cuenta vueltas.",
         0, {"drainLink 0"}},
        {Step::LaneChange, Arvendo::English,
         "The lap counter started heat 1 (lane change 1) while the answer was awaited: nothing was done, and the heat "
         "goes on as the lap counter runs it.",
         0, {"drainLink 0"}},
        {Step::RepeatLane, Arvendo::English,
         "The lap counter started heat 1 (lane change 1) while the answer was awaited: nothing was done, and the heat "
         "goes on as the lap counter runs it.",
         0, {"drainLink 0"}},
        {Step::LaneChangeTime, Arvendo::Castellano, nullptr, 1, {"drainLink 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.step));
        SCOPED_TRACE(int(row.idioma));
        FlowHeat h(row.idioma);
        const auto start = [&h] { h.flow->counterPhase(0xA1); };
        if (row.step == Step::LaneChangeTime) {
            h.flow->counterPhase(0xA1);
            h.flow->counterPhase(0xA4);  // the end: the lane change at its time
            h.link.waiting = start;
            ASSERT_TRUE(vk::test::runToTimeout(h.t, *h.flow->Timer2));
        } else {
            h.link.waiting = start;
            if (row.step == Step::RepeatLane) h.t.dialogs->answer(mb::Yes);  // "Seguro que quiere eliminar ..."
            h.t.dialogs->answer(mb::OK);  // what the counter did
            EXPECT_TRUE(h.flow->command(row.step == Step::LaneChange ? HeatCommand::LaneChange : HeatCommand::RepeatLane));
        }
        const ActiveRun& run = h.run();
        const int newRun = row.step == Step::LaneChangeTime ? 2 : 1;
        EXPECT_EQ(run.stage().run(), newRun);
        EXPECT_EQ(run.stage().phase(), HeatPhase::Running);
        EXPECT_EQ(run.CambioCarrilEnCurso(), row.segment);
        EXPECT_EQ(run.segmentOfRun(newRun), (std::optional<std::pair<int, int>>{{1, row.segment}}));
        EXPECT_EQ(h.laneOfSeat0(), row.segment + 1) << "seat 0 on the lane of the segment its run drives";
        EXPECT_EQ(h.link.calls, row.calls) << h.link.calls.join('|').toStdString();
        QStringList shown = h.t.dialogs->texts();
        if (row.step == Step::RepeatLane) shown.removeFirst();
        EXPECT_EQ(shown, row.told ? QStringList{QString::fromUtf8(row.told)} : QStringList{});
    }
}

}  // namespace lane_change_test
