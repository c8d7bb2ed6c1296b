// The lap's road without widgets: frames of the simulator through the link
// into the race heat run object, which applies the lap to the session's
// tables and writes Historial through the prepared insert; a failing write
// is reported once and costs no lap.
#include "AnswersApply.h"
#include "Database.h"
#include "DataControl.h"
#include "HeatScript.h"
#include "DiskSync.h"
#include "HistorialWriter.h"
#include "LaneChange.h"
#include "LinkTestKit.h"
#include "LinkTimers.h"
#include "RaceScreenModel.h"
#include "HeatTally.h"
#include "RaceHeatRun.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "Recordset.h"
#include "Schema.h"
#include "TestKit.h"
#include "TestRun.h"
#include "TimedHeatRun.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace lap_road_test {

using namespace vk;
using namespace vk::link;
using namespace vk::link::test;

namespace {

// Every race lap the run object tells.
struct LapLog : RaceHeatObserver {
    std::vector<RaceLap> laps;
    int phases = 0;
    void raceLap(const RaceLap& lap) override { laps.push_back(lap); }
    void racePhase(const PhaseEvent&) override { ++phases; }
};

class LapRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = t.path(QStringLiteral("Copa.mdb"));
        ASSERT_TRUE(schema::createFile(schema::carreraVPT(), file).ok());
        ASSERT_TRUE(session.bindRaceFile(file).ok());

        // Heat 1 of a 4-lane race: seats 0 to 2 hold pilots 11 to 13, seat
        // 3 is empty. Seat k drives lane k + 1.
        vk::test::liveFacts(session).NumCarriles = 4;
        vk::test::liveFacts(session).MangaEnCurso = 1;
        vk::test::liveFacts(session).CambioCarrilEnCurso = 0;
        session.definition.lanes = 4;
        vk::test::refixRun(session, [](RunDefinition& d) { d.lanes = 4; });
        link.setSession(&session);
        tables.reset(4, 0);
        tables.GEntre.resize(RaceTables::gridRow(entre::race::seatRow(4)), entre::race::columns(4));
        session.ArrayMangas.resize(4, mangas::race::Columns);
        session.ArrayGeneral.resize(3, gen::Columns);
        for (int k = 0; k < 4; ++k) {
            session.ArrayClas.set(k, clas::Seat, k);
            tables.setEntre(entre::race::lastRowOf(k), entre::race::CurrentLane, k + 1);
            session.ArrayMangas.set(k, mangas::race::Heat, 1);
            session.ArrayMangas.set(k, mangas::race::Lane, k + 1);
            if (k == 3) continue;
            session.ArrayMangas.set(k, mangas::race::Codi, QString::number(11 + k));
            tables.setEntre(entre::race::lapsRowOf(k), entre::race::Name, QStringLiteral("Piloto %1").arg(11 + k));
            session.ArrayGeneral.set(k, gen::Code, QString::number(11 + k));
        }

        run.addObserver(&log);
        link.registerRun(RunKind::RaceHeat, &run);
        link.setConfiguredModelIndex(1);
        link.setRaceLaneCountText(QStringLiteral("4"));
        link.setFaultReporter([this](const LapCounterLink::Fault& f) { reported.push_back(f); });
        link.startRun();
    }

    // The stream stored piece by piece, a decoder tick's time after each (no
    // port: the reader is off).
    void feed(const std::vector<QByteArray>& pieces)
    {
        link.setTimerEnabled(LinkTimer::Timer1, false);
        for (const QByteArray& p : pieces) {
            link.storeBytes(p);
            vk::test::runFor(t, vk::test::kDecoderTickMs);
        }
    }

    struct Row {
        qlonglong codiPilot, vuelta, carril, tiempo, tiempototal, manga, cambioCarril;
        QVariant pilot;
    };
    std::vector<Row> historial()
    {
        std::vector<Row> rows;
        auto db = Database::open(file);
        EXPECT_TRUE(db.ok());
        if (!db.ok()) return rows;
        auto q = (*db)->query(QStringLiteral("SELECT CodiPilot, Vuelta, Carril, Tiempo, tiempototal, Manga, "
                                             "CambioCarril, Pilot FROM Historial ORDER BY rowid"));
        EXPECT_TRUE(q.ok());
        if (!q.ok()) return rows;
        while (q->next())
            rows.push_back({q->value(0).toLongLong(), q->value(1).toLongLong(), q->value(2).toLongLong(),
                            q->value(3).toLongLong(), q->value(4).toLongLong(), q->value(5).toLongLong(),
                            q->value(6).toLongLong(), q->value(7)});
        return rows;
    }

    vk::test::TestApp t;
    QString file;
    RaceSession session;
    RaceTables tables{session.ArrayEntre, session.ArrayClas};
    HistorialWriter writer{session.Carrera};
    HeatTally tally;
    RaceHeatRun run{t.app, session, tables, tally, writer};
    LapLog log;
    LapCounterLink link{t.app};
    LinkTimers timers{link, t.app.clock()};
    std::vector<LapCounterLink::Fault> reported;
};

}  // namespace

TEST_F(LapRoadTest, ALapWithNoRunIsReportedAndStoredNowhere)
{
    session.endRun();
    feed({frame(lapFields(1, 1, 5000, 1)), frame(lapFields(2, 1, 5100, 2))});
    EXPECT_TRUE(historial().empty());
    ASSERT_EQ(reported.size(), 1u) << "told once";
    EXPECT_TRUE(reported[0].error.description.contains(QStringLiteral("No run"))) << reported[0].error.description.toStdString();
    EXPECT_FALSE(session.runActive());
}

TEST_F(LapRoadTest, EveryLapOfAHeatReachesTheTablesAndHistorial)
{
    sim::HeatOptions o;
    o.model = 3;
    o.lanes = 4;
    o.laps = 6;
    const auto items = sim::buildHeat(o);
    feed(sim::heatPieces(items, {3, 5, false}));

    // Every lap reached the run object; the empty seat's laps too.
    ASSERT_EQ(log.laps.size(), 24u);
    EXPECT_EQ(log.phases, 6);  // A1 A2 A3 A5 A6 A4
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(link.faultCount(), 0u);
    EXPECT_TRUE(t.app.run.ClasificacionCambiada);

    // One Historial row per lap of a seat with a pilot, in the order of the
    // laps, with the fields of the lap.
    const std::vector<Row> rows = historial();
    std::vector<const RaceLap*> due;
    for (const RaceLap& l : log.laps)
        if (l.historialRow) due.push_back(&l);
    ASSERT_EQ(due.size(), 18u);
    ASSERT_EQ(rows.size(), due.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const RaceLap& l = *due[i];
        const int lane = l.event.laneNumber();
        const int lap = l.event.lapNumber();
        SCOPED_TRACE(QStringLiteral("lane %1 lap %2").arg(lane).arg(lap).toStdString());
        EXPECT_EQ(rows[i].codiPilot, 10 + lane);
        EXPECT_EQ(rows[i].vuelta, lap);
        EXPECT_EQ(rows[i].carril, lane);
        // The lane's first pass carries no last lap yet: no time.
        EXPECT_EQ(rows[i].tiempo, lap == 1 ? laptime::NoTime : sim::scriptedLapMs(o, lane, lap));
        EXPECT_EQ(rows[i].tiempototal, l.tick);
        EXPECT_EQ(rows[i].manga, 1);
        EXPECT_EQ(rows[i].cambioCarril, 0);
        EXPECT_TRUE(rows[i].pilot.isNull());
    }
    EXPECT_EQ(writer.written(), 18u);

    // The tables: laps on the lane, totals, last and best lap, the pass.
    const Table2D& entre = session.ArrayEntre;
    const Table2D& clas = session.ArrayClas;
    const Table2D& general = session.ArrayGeneral;
    for (int k = 0; k < 4; ++k) {
        // The empty seat (k 3) is no competitor: its laps count nowhere.
        const bool empty = k == 3;
        const int lane = entre::race::laneColumn(k + 1);
        EXPECT_EQ(entre.number(entre::race::lapsRowOf(k), lane), empty ? 0 : 6) << k;
        EXPECT_EQ(clas.number(k, clas::Laps), empty ? 0 : 6) << k;
        EXPECT_EQ(clas.number(k, clas::SegmentLaps), empty ? 0 : 6) << k;
        EXPECT_EQ(entre.text(entre::race::lastRowOf(k), lane).isEmpty(), empty) << k;
        EXPECT_EQ(entre.text(entre::race::bestRowOf(k), lane).isEmpty(), empty) << k;
        EXPECT_EQ(entre.text(entre::race::bestRowOf(k), entre::race::TotalText).isEmpty(), empty) << k;
    }
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(general.text(r, gen::Passed), QStringLiteral("x"));
        EXPECT_EQ(general.number(r, gen::Laps), 6);
        EXPECT_EQ(general.number(r, gen::RaceLaps), 6);
        EXPECT_EQ(general.number(r, gen::Lane), r + 1);
        EXPECT_EQ(general.value(r, gen::LastPass), clas.value(r, clas::TimeKey));
    }
    EXPECT_EQ(log.laps.back().generalRow == -1, log.laps.back().event.laneNumber() == 4);
    // The lane grid shows the table, the totals' text and the seat's best.
    EXPECT_EQ(entre.text(entre::race::bestRowOf(2), entre::race::TotalText),
              QStringLiteral("Total vueltas:                  6"));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::bestRowOf(2)), entre::race::TotalText),
              entre.text(entre::race::bestRowOf(2), entre::race::TotalText));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lapsRowOf(2)), entre::race::laneColumn(3)),
              QStringLiteral("6"));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(2)), entre::race::SeatBest),
              QStringLiteral("(03) ") + entre.text(entre::race::bestRowOf(2), entre::race::laneColumn(3)));

    // The lap road holds no lap row in memory: the data control's recordset
    // over Historial was not used to write.
    EXPECT_EQ(session.Carrera->recordset()->RecordCount(), 0);
}

TEST_F(LapRoadTest, AFailingWriteIsReportedOnceAndNoLapIsLost)
{
    auto db = session.Carrera->openDatabase();
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE((*db)->exec(QStringLiteral("CREATE TRIGGER vk_full BEFORE INSERT ON Historial "
                                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"))
                    .ok());
    uint8_t counter = 1;
    auto lapBytes = [&](int lane, int n) {
        const QByteArray b = frame(lapFields(lane, n, 5000 + 10 * n, counter));
        counter = sim::nextCounter(counter);
        return b;
    };
    // Three laps of each of two lanes, one tick each: every write fails.
    for (int n = 1; n <= 3; ++n) feed({lapBytes(1, n), lapBytes(2, n)});
    ASSERT_EQ(log.laps.size(), 6u) << "the decoder goes on";
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(link.faultCount(), 6u);
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer2));
    EXPECT_EQ(writer.held(), 6u);
    EXPECT_EQ(session.ArrayClas.number(1, clas::Laps), 3) << "the tables follow every lap";
    EXPECT_TRUE(historial().empty());

    // The fault clears: the next lap writes the held rows first, in order.
    ASSERT_TRUE((*db)->exec(QStringLiteral("DROP TRIGGER vk_full")).ok());
    feed({lapBytes(1, 4)});
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(writer.held(), 0u);
    const auto rows = historial();
    ASSERT_EQ(rows.size(), 7u);
    const std::vector<std::pair<int, int>> order = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].carril, order[i].first) << i;
        EXPECT_EQ(rows[i].vuelta, order[i].second) << i;
    }

    // A fault at the end of the heat: the end phase writes what was held.
    ASSERT_TRUE((*db)->exec(QStringLiteral("CREATE TRIGGER vk_full BEFORE INSERT ON Historial "
                                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"))
                    .ok());
    feed({lapBytes(2, 4)});
    EXPECT_EQ(writer.held(), 1u);
    ASSERT_TRUE((*db)->exec(QStringLiteral("DROP TRIGGER vk_full")).ok());
    sim::FrameFields end = phaseFields(Phase::FaseFinCarrera, counter);
    feed({frame(end)});
    EXPECT_EQ(writer.held(), 0u);
    EXPECT_EQ(historial().size(), 8u);
    EXPECT_EQ(reported.size(), 1u) << "one report for the run";
}

TEST_F(LapRoadTest, LapsTheDiskCouldNotKeepAreReportedOnce)
{
    uint8_t counter = 1;
    auto lapBytes = [&](int lane, int n) {
        const QByteArray b = frame(lapFields(lane, n, 5000 + 10 * n, counter));
        counter = sim::nextCounter(counter);
        return b;
    };
    auto db = session.Carrera->openDatabase();
    ASSERT_TRUE(db.ok());
    feed({lapBytes(1, 1)});
    ASSERT_NE((*db)->diskSync(), nullptr) << "a lap is put on the disk by the file's own thread";
    ASSERT_TRUE((*db)->waitSynced(60000));
    EXPECT_TRUE(reported.empty());

    // The disk fails while lap 2 is being put on it: the lap is in the file,
    // and lap 2's own write (when the disk thread was that quick) or the next
    // lap's says what happened.
    (*db)->diskSync()->failNextFlush();
    feed({lapBytes(1, 2)});
    ASSERT_TRUE((*db)->waitSynced(60000));
    feed({lapBytes(1, 3), lapBytes(1, 4)});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].error.number, err::DiskIoDb);
    EXPECT_EQ(writer.held(), 0u);
    EXPECT_EQ(historial().size(), 4u) << "no lap written twice, none left out";
    // From then on the race file's connection waits for the disk and makes
    // its own checkpoints again.
    EXPECT_EQ((*db)->scalar(QStringLiteral("PRAGMA wal_autocheckpoint"))->toInt(), 1000);
    EXPECT_EQ(log.laps.size(), 4u);
}

TEST_F(LapRoadTest, TeamEnduranceRowsCarryTheDriverAndAnUnknownSeatIsReported)
{
    session.definition.kind = RaceKind::TimeTeams;
    vk::test::refixRun(session, [](RunDefinition& d) { d.raceKind = RaceKind::TimeTeams; });
    run.driverOfTeam = [](int64_t team) { return team == 12 ? int64_t(501) : int64_t(0); };  // team 12 on lane 2
    feed({frame(lapFields(2, 1, 5000, 1))});
    auto rows = historial();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].pilot.toLongLong(), 501);

    // Without the drivers connected the row is still written, and the lap
    // reports the missing seam.
    run.driverOfTeam = nullptr;
    feed({frame(lapFields(2, 2, 5000, 2))});
    EXPECT_EQ(historial().size(), 2u);
    ASSERT_EQ(reported.size(), 1u);

    // A seat whose lane is not set, and a lane without a seat in the heat's
    // tables: reported, nothing written, the seat's carried laps untouched.
    tables.setEntre(entre::race::lastRowOf(2), entre::race::CurrentLane, QVariant());
    tables.setEntre(entre::race::lapsRowOf(2), entre::race::Carried, 7);
    link.startRun();
    reported.clear();
    feed({frame(lapFields(3, 1, 5000, 3))});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(session.ArrayEntre.number(entre::race::lapsRowOf(2), entre::race::Carried), 7);
    session.ArrayClas.resize(2, clas::Columns);
    link.startRun();
    reported.clear();
    feed({frame(lapFields(4, 1, 5000, 4))});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(historial().size(), 2u);
}

// Every team race's lap row carries the team's driver: the digital race
// system by teams as much as the endurance by teams; a race by pilots none,
// nor a quick race of a team kind.
TEST_F(LapRoadTest, EveryTeamRaceKindStoresTheLapsDriver)
{
    const struct {
        RaceKind kind;
        bool quick;
        qlonglong pilot;  // 0: the field is left empty
    } cases[] = {
        {RaceKind::TimeTeams, false, 501},   {RaceKind::DigitalTeams, false, 501},
        {RaceKind::TimePilots, false, 0},    {RaceKind::DigitalPilots, false, 0},
        {RaceKind::DigitalTeams, true, 0},
    };
    link.setQuickRaceLaneCountText(QStringLiteral("4"));
    int lap = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.index());
        session.definition.kind = c.kind;
        vk::test::refixRun(session, [&](RunDefinition& d) {
            d.raceKind = c.kind;
            d.kind = c.quick ? RunDefinition::Kind::QuickRace : RunDefinition::Kind::Race;
        });
        run.driverOfTeam = [](int64_t team) { return team == 12 ? int64_t(501) : int64_t(0); };  // team 12 on lane 2
        ++lap;
        feed({frame(lapFields(2, lap, 5000, uint8_t(lap)))});
        const auto rows = historial();
        ASSERT_EQ(rows.size(), size_t(lap));
        EXPECT_EQ(rows.back().pilot.toLongLong(), c.pilot);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(LapRoadTest, TheTimedHeatIsARunObjectToo)
{
    timed::TimedHeatLaps laps(t.app, session);
    TimedHeatRun timedRun(laps);
    link.registerRun(RunKind::TimedHeat, &timedRun);
    session.definition.timedLane = 2;
    vk::test::refixRun(session, [](RunDefinition& d) {
        d.kind = RunDefinition::Kind::TimedHeat;
        d.timedLane = 2;
    });
    session.ArrayEntre.resize(3, entre::timed::Columns);
    feed({frame(phaseFields(Phase::Fase1, 1)), frame(lapFields(2, 1, 5000, 2)), frame(lapFields(2, 2, 5120, 3)),
          frame(lapFields(3, 2, 4000, 4))});
    EXPECT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Vueltas), QStringLiteral("02"));
    EXPECT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Anterior), QStringLiteral("05.120"));
    EXPECT_TRUE(log.laps.empty()) << "the race run is not the active one";
}

TEST_F(LapRoadTest, LapsStillPendingAtALaneChangeAreRecordedUnderTheOldSegment)
{
    // The race screen's rotation over the same tables: lane 1 -> 2 -> 3 -> 4 -> 1.
    RaceScreenModel screen{t.app, session};
    screen.rotation.CarrilSiguiente = {0, 2, 3, 4, 1};
    screen.rotation.CarrilAnterior = {0, 4, 1, 2, 3};
    for (int k = 0; k < 4; ++k) session.ArrayClas.set(k, clas::Lane, k + 1);
    FakePort port;
    link.setPort(&port);
    vk::test::AnswersApply answers{session};
    LaneChangeFlow flow{t.app, session, screen, answers};
    std::vector<int> drainedAt;
    flow.hooks.drainReceiveBuffer = [&](bool empty) {
        drainedAt.push_back(vk::test::liveRun(session).CambioCarrilEnCurso());
        empty ? link.drainThenReset() : link.drain();
    };

    // A whole segment arrives: part of it already in the receive buffer,
    // the rest still in the port, and half of a frame at the very end.
    sim::HeatOptions o;
    o.model = 3;
    o.lanes = 4;
    o.laps = 4;
    o.pause = false;
    const QByteArray stream = sim::heatStream(sim::buildHeat(o), {});
    const qsizetype half = stream.size() / 2;
    link.storeBytes(stream.left(half));
    port.pending = stream.mid(half) + stream.left(10);
    EXPECT_EQ(log.laps.size(), 0u) << "no decoder tick yet";

    ASSERT_TRUE(flow.Command3_Click());
    EXPECT_EQ(drainedAt, std::vector<int>{0});
    EXPECT_EQ(vk::test::liveRun(session).CambioCarrilEnCurso(), 1);
    EXPECT_EQ(link.PunteroEscritura(), -1);
    EXPECT_TRUE(port.pending.isEmpty());

    // Every lap of the three pilots is in Historial once, under segment 0 and
    // the lane it was driven on.
    std::vector<Row> rows = historial();
    ASSERT_EQ(rows.size(), 12u);
    for (const Row& r : rows) {
        EXPECT_EQ(r.cambioCarril, 0);
        EXPECT_EQ(r.carril, r.codiPilot - 10);
    }

    // The next segment's laps land on the new lanes under segment 1: seat 0
    // (pilot 11) now drives lane 2.
    EXPECT_EQ(session.ArrayClas.number(1, clas::Seat), 0);
    o.firstCounter = 100;
    feed(sim::heatPieces(sim::buildHeat(o), {}));
    rows = historial();
    ASSERT_EQ(rows.size(), 24u);
    for (size_t i = 12; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].cambioCarril, 1);
        EXPECT_EQ(rows[i].carril, (rows[i].codiPilot - 10) % 4 + 1);
    }
}

TEST_F(LapRoadTest, TheDiagnosticsTraceFollowsTheRaceLapsWhileItsWindowIsOpen)
{
    QString text;
    RaceTrace trace(t.app, [&](const QString& s) { text += s; });
    run.addObserver(&trace);
    feed({frame(lapFields(1, 1, 5000, 1))});
    EXPECT_TRUE(text.isEmpty()) << "the window is closed";
    t.app.run.ModoDepuracion = true;
    feed({frame(lapFields(1, 2, 5120, 2)), frame(lapFields(1, 3, 5200, 3)), frame(lapFields(1, 4, 5010, 4))});
    EXPECT_EQ(text, QString::fromUtf8("\r\n\r\nNº Carril 1 Nº Volta 2 Temps V. Actual 05.120 -  Temps V. Rapida "
                                      "\r\nNº Carril 1 Ha pasado por el bucle de vuelta rapida"
                                      "\r\n\r\nNº Carril 1 Nº Volta 3 Temps V. Actual 05.200 -  Temps V. Rapida 05.120"
                                      "\r\n\r\nNº Carril 1 Nº Volta 4 Temps V. Actual 05.010 -  Temps V. Rapida 05.120"
                                      "\r\nNº Carril 1 Ha pasado por el bucle de vuelta rapida"));
    EXPECT_EQ(session.ArrayEntre.text(entre::race::bestRowOf(0), entre::race::laneColumn(1)), QStringLiteral("05.010"));
    EXPECT_EQ(tables.GEntre.text(RaceTables::gridRow(entre::race::lastRowOf(0)), entre::race::SeatBest),
              QStringLiteral("(01) 05.010"));
    run.removeObserver(&trace);
}

TEST_F(LapRoadTest, AHeldRowGoesToItsOwnRaceFileAfterAnotherRaceIsOpened)
{
    const QString fault = QStringLiteral("CREATE TRIGGER vk_full BEFORE INSERT ON Historial "
                                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    {
        auto db = Database::open(file);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(fault).ok());
    }
    feed({frame(lapFields(1, 1, 5000, 1))});
    ASSERT_EQ(writer.held(), 1u);

    // Another race is opened; the first one's fault clears.
    const QString other = t.path(QStringLiteral("Otra.mdb"));
    ASSERT_TRUE(schema::createFile(schema::carreraVPT(), other).ok());
    ASSERT_TRUE(session.bindRaceFile(other).ok());
    {
        auto db = Database::open(file);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(QStringLiteral("DROP TRIGGER vk_full")).ok());
    }
    feed({frame(lapFields(1, 2, 5000, 2))});
    EXPECT_EQ(writer.held(), 0u);
    const auto count = [](const QString& path) {
        auto db = Database::open(path);
        return db.ok() ? (*db)->scalar(QStringLiteral("SELECT group_concat(Vuelta) FROM Historial"))->toString()
                       : QStringLiteral("?");
    };
    EXPECT_EQ(count(file), QStringLiteral("1"));
    EXPECT_EQ(count(other), QStringLiteral("2"));

    // A row held for a race whose file is gone is given up, not retried
    // forever in front of the open race's rows.
    {
        auto db = Database::open(other);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(fault).ok());
    }
    feed({frame(lapFields(1, 3, 5000, 3))});
    ASSERT_EQ(writer.held(), 1u);
    session.releaseRaceFile();
    ASSERT_TRUE(QFile::remove(other));
    QFile::remove(other + QStringLiteral("-wal"));
    QFile::remove(other + QStringLiteral("-shm"));
    ASSERT_TRUE(session.bindRaceFile(file).ok());
    feed({frame(lapFields(1, 4, 5000, 4))});
    EXPECT_EQ(writer.held(), 0u);
    EXPECT_EQ(writer.lost(), 1u);
    EXPECT_EQ(count(file), QStringLiteral("1,4"));
}

}  // namespace lap_road_test
