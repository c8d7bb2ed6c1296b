// The steps of a race lap over the working tables: the seat and its pilot,
// hand corrections, the best-lap rule, blank times, plan folding, empty
// seats, the seat's texts and the team summary.
#include "DataControl.h"
#include "Database.h"
#include "FrameBuilder.h"
#include "HistorialWriter.h"
#include "LapValues.h"
#include "HeatTally.h"
#include "RaceHeatRun.h"
#include "RaceLapSteps.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "Schema.h"
#include "TeamSummary.h"
#include "TestKit.h"
#include "TestRun.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace race_lap_steps_test {

using namespace vk;
using namespace vk::link;

namespace {

struct Laps : ::testing::Test {
    test::TestApp t;
    QString file;
    RaceSession session;
    RaceTables tables{session.ArrayEntre, session.ArrayClas};
    HistorialWriter writer{session.Carrera};
    HeatTally tally;
    RaceHeatRun run{t.app, session, tables, tally, writer};
    TeamSummary summary{session};
    QList<ErrorInfo> summaryFailures;
    RaceLapSummary team{t.app, session, tables, summary, [this](const ErrorInfo& e) { summaryFailures << e; }};

    // Two lanes, heat `manga` of a plan of two heats of two seats (codes 1
    // to 4); seat k on lane k + 1; seat 1 of heat 2 is empty.
    void SetUp() override
    {
        file = t.path(QStringLiteral("Copa.mdb"));
        ASSERT_TRUE(schema::createFile(schema::carreraVPT(), file).ok());
        ASSERT_TRUE(session.bindRaceFile(file).ok());
        vk::test::liveFacts(session).NumCarriles = 2;
        vk::test::liveFacts(session).MangaEnCurso = 1;
        session.definition.lanes = 2;
        vk::test::refixRun(session, [&](RunDefinition& d) { d.lanes = 2; });
        session.ArrayMangas.resize(4, mangas::race::Columns);
        for (int r = 0; r < 4; ++r) {
            session.ArrayMangas.set(r, mangas::race::Heat, r / 2 + 1);
            if (r != 3) session.ArrayMangas.set(r, mangas::race::Codi, QString::number(r + 1));
        }
        session.ArrayGeneral.resize(3, gen::Columns);
        for (int i = 0; i < 3; ++i)
            session.ArrayGeneral.set(i, gen::Code, i + 1);
        seatHeat(1);
        run.addObserver(&team);
        ASSERT_TRUE(summary.ResumInicia().ok());
    }
    void seatHeat(int manga)
    {
        vk::test::liveFacts(session).MangaEnCurso = manga;
        tables.reset(2, 0);
        tables.GEntre.resize(RaceTables::gridRow(entre::race::seatRow(2)), entre::race::columns(2));
        for (int k = 0; k < 2; ++k) {
            session.ArrayClas.set(k, clas::Seat, k);
            tables.setEntre(entre::race::lastRowOf(k), entre::race::CurrentLane, k + 1);
            const QString code = session.ArrayMangas.text((manga - 1) % 2 * 2 + k, mangas::race::Codi);
            if (!code.isEmpty())
                tables.setEntre(entre::race::lapsRowOf(k), entre::race::Name, QStringLiteral("Piloto ") + code);
        }
    }
    static LapEvent lap(int lane, int number, int32_t ms, bool blank = false)
    {
        sim::FrameFields f;
        f.tipo = 0x1B;
        sim::setLane(f, 3, lane);
        sim::setLapNumber(f, number);
        sim::setLapTime(f, ms);
        if (blank) {
            f.horas = 0;
            f.minutos = kBlankMinutes;
            f.segundos = kBlankSeconds;
            f.centesimas = kBlankHundredths;
            f.milesimas = 0;
        }
        LapEvent e;
        e.frame = sim::rawFrame(f);
        e.lane = uint8_t(lane - 1);
        e.model = 3;
        return e;
    }
    QString timeText(int32_t ms) const { return lapTimeText(lap(1, 2, ms).frame); }
    std::vector<std::array<qlonglong, 5>> rows()  // CodiPilot, Vuelta, Carril, Tiempo, Manga
    {
        std::vector<std::array<qlonglong, 5>> out;
        auto db = Database::open(file);
        auto q = (*db)->query(QStringLiteral("SELECT CodiPilot, Vuelta, Carril, Tiempo, Manga FROM Historial ORDER BY rowid"));
        while (q.ok() && q->next())
            out.push_back({q->value(0).toLongLong(), q->value(1).toLongLong(), q->value(2).toLongLong(),
                           q->value(3).toLongLong(), q->value(4).toLongLong()});
        return out;
    }
    Table2D& entre() { return session.ArrayEntre; }
};

}  // namespace

TEST_F(Laps, TheFirstPassStoresNoTimeAndTheFirstTimedLapIsTheBest)
{
    ASSERT_TRUE(run.onLap(lap(1, 1, 4100)).ok());
    EXPECT_EQ(entre().number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 1);
    EXPECT_TRUE(entre().isEmptyCell(entre::race::lastRowOf(0), entre::race::laneColumn(1)));
    EXPECT_TRUE(t.app.run.ClasificacionCambiada);
    ASSERT_TRUE(run.onLap(lap(1, 2, 4200)).ok());
    EXPECT_EQ(entre().text(entre::race::lastRowOf(0), entre::race::laneColumn(1)), timeText(4200));
    EXPECT_EQ(entre().text(entre::race::bestRowOf(0), entre::race::laneColumn(1)), timeText(4200));
    // The best one row lower in the grid.
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::laneColumn(1)),
              timeText(4200));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest),
              QStringLiteral("(01) ") + timeText(4200));
    EXPECT_EQ(entre().text(entre::race::bestRowOf(0), entre::race::TotalText),
              QStringLiteral("Total vueltas:") + QString(18, QLatin1Char(' ')) + "2");
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (std::array<qlonglong, 5>{1, 1, 1, laptime::NoTime, 1}));
    EXPECT_EQ(r[1], (std::array<qlonglong, 5>{1, 2, 1, lapTime(lap(1, 2, 4200).frame).value, 1}));
    // The team summary follows the pilot.
    const ResumRow* row = summary.row(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->VoltesTotals, 2);
    EXPECT_TRUE(summaryFailures.isEmpty());
}

TEST_F(Laps, ARestoredFasterBestStaysTheBestAtDeviceLapTwo)
{
    // Laps of an earlier run of the heat restored: best 3.900 on lane 1.
    tally.add(TallyRow{1, 1, 0, 1, 1, 1, laptime::NoTime, 100});
    tally.add(TallyRow{1, 1, 0, 1, 1, 2, lapTime(lap(1, 2, 3900).frame).value, 200});
    ASSERT_TRUE(run.onLap(lap(1, 1, 4000)).ok());
    EXPECT_EQ(rows().back()[3], laptime::NoTime) << "a run's first pass has no time, whatever ran before";
    ASSERT_TRUE(run.onLap(lap(1, 2, 4500)).ok());
    EXPECT_FALSE(run.lastLap().newBest);
    EXPECT_EQ(entre().text(entre::race::bestRowOf(0), entre::race::laneColumn(1)), timeText(3900));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest),
              QStringLiteral("(01) ") + timeText(3900));
    // An equal time is no new best; a lower one is.
    ASSERT_TRUE(run.onLap(lap(1, 3, 3900)).ok());
    EXPECT_FALSE(run.lastLap().newBest);
    ASSERT_TRUE(run.onLap(lap(1, 4, 3800)).ok());
    EXPECT_TRUE(run.lastLap().newBest);
    EXPECT_EQ(entre().text(entre::race::bestRowOf(0), entre::race::laneColumn(1)), timeText(3800));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest),
              QStringLiteral("(01) ") + timeText(3800));
}

// The standings' fast lap is the pilot's fastest of the race: a slower best
// on the lane he drives now leaves it; only a lap below it takes its place.
TEST_F(Laps, TheStandingsFastLapIsTheFastestOfTheRaceNotOfTheLane)
{
    Table2D& g = session.ArrayGeneral;
    // 3.022 on another lane before.
    tally.add(TallyRow{1, 1, 0, 2, 1, 2, lapTime(lap(2, 2, 3022).frame).value, 100});
    ASSERT_TRUE(run.onLap(lap(1, 1, 3300)).ok());
    ASSERT_TRUE(run.onLap(lap(1, 2, 3170)).ok());
    EXPECT_TRUE(run.lastLap().newBest);  // the lane's best
    EXPECT_EQ(g.text(0, gen::BestLap), QStringLiteral("03.022"));
    EXPECT_EQ(g.number(0, gen::RaceBest), 3022);
    ASSERT_TRUE(run.onLap(lap(1, 3, 3010)).ok());
    EXPECT_EQ(g.text(0, gen::BestLap), timeText(3010));
    EXPECT_EQ(g.number(0, gen::RaceBest), lapTime(lap(1, 3, 3010).frame).value);
    // A lap without a time never stands as the fast lap.
    ASSERT_TRUE(run.onLap(lap(1, 4, 0, true)).ok());
    EXPECT_EQ(g.text(0, gen::BestLap), timeText(3010));
    // Nothing known before: the first timed lap is the fast lap.
    ASSERT_TRUE(run.onLap(lap(2, 1, 4000)).ok());
    EXPECT_EQ(g.text(1, gen::BestLap), QString());
    ASSERT_TRUE(run.onLap(lap(2, 2, 4100)).ok());
    EXPECT_EQ(g.text(1, gen::BestLap), timeText(4100));
}

TEST_F(Laps, ABlankTimeStoresNoTimeAndKeepsTheLastLap)
{
    ASSERT_TRUE(run.onLap(lap(2, 1, 4000)).ok());
    ASSERT_TRUE(run.onLap(lap(2, 2, 4300)).ok());
    ASSERT_TRUE(run.onLap(lap(2, 3, 0, true)).ok());
    EXPECT_EQ(entre().text(entre::race::lastRowOf(1), entre::race::laneColumn(2)), timeText(4300));
    EXPECT_EQ(entre().number(entre::race::lapsRowOf(1), entre::race::laneColumn(2)), 3);
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2][1], 3);
    EXPECT_EQ(r[2][3], laptime::NoTime) << "no 0 and no earlier lap's time";
}

TEST_F(Laps, HandCorrectionsCountOnTheLaneButNotInTheRow)
{
    tally.add(TallyRow{1, 1, 0, 1, 1, 0, laptime::NoTime, -1});  // one lap added by hand on lane 1
    ASSERT_TRUE(run.onLap(lap(1, 1, 4400)).ok());
    EXPECT_EQ(entre().number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 2);
    EXPECT_EQ(entre().number(entre::race::bestRowOf(0), entre::race::Added), 1);
    EXPECT_TRUE(entre().isEmptyCell(entre::race::lastRowOf(0), entre::race::Removed));
    // Lane laps 2: the time shows.
    EXPECT_EQ(entre().text(entre::race::lastRowOf(0), entre::race::laneColumn(1)), timeText(4400));
    EXPECT_TRUE(run.lastLap().newBest);             // the lane's first time is its best
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][1], 1);                          // the device's lap number
    EXPECT_EQ(r[0][3], lapTime(lap(1, 1, 4400).frame).value);
    // One removed on lane 2: the lane shows one less, and its second lap,
    // a lane's first pass no more, keeps its time.
    tally.add(TallyRow{2, 1, 0, 2, 1, -1, laptime::NoTime, -1});
    ASSERT_TRUE(run.onLap(lap(2, 1, 4000)).ok());
    ASSERT_TRUE(run.onLap(lap(2, 2, 4100)).ok());
    EXPECT_EQ(entre().number(entre::race::lapsRowOf(1), entre::race::laneColumn(2)), 1);
    EXPECT_EQ(entre().number(entre::race::lastRowOf(1), entre::race::Removed), -1);
    EXPECT_EQ(rows().back()[3], lapTime(lap(2, 2, 4100).frame).value);
}

TEST_F(Laps, LaterPassesFoldOntoThePlanAndAnEmptySeatWritesNoRow)
{
    // Heat 4 of a two-heat plan runs heat 2's seats: code 3, then the empty seat.
    seatHeat(4);
    session.definition.lanes = 9;  // the race panel's box plays no part
    ASSERT_TRUE(run.onLap(lap(1, 1, 4000)).ok());
    t.app.run.ClasificacionCambiada = false;
    ASSERT_TRUE(run.onLap(lap(2, 1, 4000)).ok());
    EXPECT_TRUE(t.app.run.ClasificacionCambiada);
    // The empty seat is no competitor: its block counts nothing.
    EXPECT_TRUE(entre().isEmptyCell(entre::race::lapsRowOf(1), entre::race::laneColumn(2)));
    EXPECT_TRUE(entre().isEmptyCell(entre::race::bestRowOf(1), entre::race::TotalText));
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], 3);
    EXPECT_EQ(r[0][4], 4);
}

// Laps held while the race file's disk is full: those of a heat erased
// meanwhile are let go (written later they would count in its new run), the
// others are written once the disk has room, in the order they came.
TEST_F(Laps, HeldLapsOfAnErasedHeatAreLetGoAndTheOthersKeepTheirOrder)
{
    Database::failWritesTo(file, Database::diskFull());
    const Status first = run.onLap(lap(1, 1, 4100));
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().number, err::DiskFullDb);
    (void)run.onLap(lap(2, 1, 4200));
    seatHeat(2);
    (void)run.onLap(lap(1, 1, 4300));
    (void)run.onLap(lap(1, 2, 4400));
    seatHeat(1);
    (void)run.onLap(lap(1, 2, 4500));
    const QString race = session.Carrera->DatabaseName();
    EXPECT_EQ(writer.held(), 5u);
    EXPECT_EQ(writer.heldOf(race, 2), 2u);
    EXPECT_EQ(writer.heldOf(race, 1), 3u);
    EXPECT_EQ(writer.heldOf(t.path(QStringLiteral("Otra.mdb")), 1), 0u) << "another race's file";
    EXPECT_EQ(writer.forget(race, 2), 2u);
    EXPECT_EQ(writer.forget(race, 2), 0u);
    EXPECT_EQ(writer.held(), 3u);
    EXPECT_TRUE(rows().empty());

    Database::failWritesTo(file, std::nullopt);
    ASSERT_TRUE(writer.flush().ok());
    EXPECT_EQ(writer.held(), 0u);
    EXPECT_EQ(writer.lost(), 0u) << "let go, not lost";
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (std::array<qlonglong, 5>{1, 1, 1, laptime::NoTime, 1}));
    EXPECT_EQ(r[1], (std::array<qlonglong, 5>{2, 1, 2, laptime::NoTime, 1}));
    EXPECT_EQ(r[2], (std::array<qlonglong, 5>{1, 2, 1, lapTime(lap(1, 2, 4500).frame).value, 1}));
}

// The end of a heat writes what the disk held back before the observers hear
// of it, so that they see what still waits.
TEST_F(Laps, TheEndOfTheHeatWritesTheHeldLapsBeforeItIsTold)
{
    struct Waiting : RaceHeatObserver {
        HistorialWriter* writer = nullptr;
        std::vector<size_t> heldAtPhase;
        void raceLap(const RaceLap&) override {}
        void racePhase(const PhaseEvent&) override { heldAtPhase.push_back(writer->held()); }
    } waiting;
    waiting.writer = &writer;
    run.addObserver(&waiting);
    Database::failWritesTo(file, Database::diskFull());
    (void)run.onLap(lap(1, 1, 4100));
    (void)run.onLap(lap(2, 1, 4200));
    PhaseEvent end;
    end.phase = Phase::FaseFinCarrera;
    EXPECT_FALSE(run.onPhase(end).ok()) << "the disk is still full";
    Database::failWritesTo(file, std::nullopt);
    EXPECT_TRUE(run.onPhase(end).ok());
    EXPECT_EQ(waiting.heldAtPhase, (std::vector<size_t>{2, 0}));
    EXPECT_EQ(rows().size(), 2u);
    run.removeObserver(&waiting);
}

}  // namespace race_lap_steps_test

namespace race_lap_steps_test {

namespace {

// A step of the journal: a marker row beside the laps and the Config field
// it sets, then, when `broken`, a statement that fails for a reason other
// than the disk (a table the file lacks).
JournalStep markerStep(int marker, bool broken)
{
    JournalStep step;
    step.what = QStringLiteral("marker");
    step.manga = 1;
    step.write = [marker, broken](Database& db) -> Status {
        if (Status s = db.exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Manga) "
                                              "VALUES (?, 0, 0, 0, 1)"),
                               {marker});
            !s.ok())
            return s;
        if (Status s = db.exec(QStringLiteral("UPDATE Config SET CambioCarrilActual = ?"), {marker}); !s.ok()) return s;
        if (broken) return db.exec(QStringLiteral("INSERT INTO NoSuchTable (a) VALUES (1)"));
        return {};
    };
    return step;
}

}  // namespace

// A step met by a full disk waits behind the laps held before it, and the
// laps after it wait behind it; once the disk has room they are written in
// the order the run made them, the step whole.
TEST_F(Laps, AStepWaitsInOrderBetweenTheLapsAndIsWrittenWhole)
{
    Database::failWritesTo(file, Database::diskFull());
    (void)run.onLap(lap(1, 1, 4100));
    const Status step = writer.writeStep(markerStep(99, false));
    ASSERT_FALSE(step.ok());
    EXPECT_EQ(step.error().number, err::DiskFullDb);
    (void)run.onLap(lap(2, 1, 4200));
    EXPECT_EQ(writer.held(), 2u) << "the laps waiting, the step apart";
    EXPECT_EQ(writer.heldSteps(), 1u);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(writer.flush().ok()) << "the disk is still full";

    Database::failWritesTo(file, std::nullopt);
    ASSERT_TRUE(writer.flush().ok());
    EXPECT_FALSE(writer.waiting());
    EXPECT_EQ(writer.stepsWritten(), 1u);
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ((std::vector<qlonglong>{r[0][0], r[1][0], r[2][0]}), (std::vector<qlonglong>{1, 99, 2}));
    EXPECT_EQ(test::queryRows(file, QStringLiteral("SELECT CambioCarrilActual FROM Config")), QStringList{"99"});
}

// A derived step (the team summary) keeps its place among the entries that
// wait, but is not counted among the writes that wait and alone makes
// nothing wait for a start; it is written in its order with the rest.
TEST_F(Laps, ADerivedStepKeepsItsPlaceButIsNotCountedAmongTheWritesThatWait)
{
    Database::failWritesTo(file, Database::diskFull());
    (void)run.onLap(lap(1, 1, 4100));
    JournalStep derived = markerStep(77, false);
    derived.derived = true;
    StepFate fate = StepFate::GivenUp;
    EXPECT_TRUE(writer.writeStep(std::move(derived), fate).ok()) << "held behind the lap, without a new try";
    EXPECT_EQ(fate, StepFate::Held);
    (void)run.onLap(lap(2, 1, 4200));
    EXPECT_EQ(writer.held(), 2u);
    EXPECT_EQ(writer.heldSteps(), 0u);
    EXPECT_TRUE(writer.waitingBeyondDerived());

    Database::failWritesTo(file, std::nullopt);
    ASSERT_TRUE(writer.flush().ok());
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ((std::vector<qlonglong>{r[0][0], r[1][0], r[2][0]}), (std::vector<qlonglong>{1, 77, 2}));

    // Alone, it waits without making a start wait.
    Database::failWritesTo(file, Database::diskFull());
    JournalStep alone = markerStep(78, false);
    alone.derived = true;
    EXPECT_FALSE(writer.writeStep(std::move(alone), fate).ok());
    EXPECT_EQ(fate, StepFate::Held);
    EXPECT_TRUE(writer.waiting());
    EXPECT_FALSE(writer.waitingBeyondDerived());
    EXPECT_EQ(writer.heldSteps(), 0u);
    Database::failWritesTo(file, std::nullopt);
    ASSERT_TRUE(writer.flush().ok());
    EXPECT_FALSE(writer.waiting());
    EXPECT_EQ(rows().size(), 4u);
}

// A step that fails for a reason other than the file or its disk is given
// up whole (nothing of it stays in the file) and told; it never holds back
// the laps behind it, whether it failed at once or once the disk had room.
TEST_F(Laps, AStepThatFailsForAnotherReasonIsGivenUpWholeAndHoldsNoLapBack)
{
    for (const bool diskFullFirst : {false, true}) {
        SCOPED_TRACE(diskFullFirst);
        auto db = Database::open(file);
        ASSERT_TRUE((*db)->exec(QStringLiteral("DELETE FROM Historial")).ok());
        ASSERT_TRUE((*db)->exec(QStringLiteral("UPDATE Config SET CambioCarrilActual = 0")).ok());
        const uint64_t lostBefore = writer.stepsLost();
        if (diskFullFirst) Database::failWritesTo(file, Database::diskFull());
        (void)run.onLap(lap(1, 1, 4100));
        const Status step = writer.writeStep(markerStep(99, true));
        ASSERT_FALSE(step.ok());
        (void)run.onLap(lap(2, 1, 4200));
        Database::failWritesTo(file, std::nullopt);
        const Status flushed = writer.flush();
        const Status told = diskFullFirst ? flushed : step;
        ASSERT_FALSE(told.ok());
        EXPECT_EQ(told.error().number, dberr::InputTableNotFound);
        EXPECT_FALSE(writer.waiting());
        EXPECT_EQ(writer.stepsLost(), lostBefore + 1);
        const auto r = rows();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ((std::vector<qlonglong>{r[0][0], r[1][0]}), (std::vector<qlonglong>{1, 2}));
        EXPECT_EQ(test::queryRows(file, QStringLiteral("SELECT CambioCarrilActual FROM Config")), QStringList{"0"});
    }
}

}  // namespace race_lap_steps_test
