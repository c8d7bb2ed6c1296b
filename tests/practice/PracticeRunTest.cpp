// The practice's laps and phases as the link hands them to the run object,
// over a practice file made by the program's own code: the grid texts, the
// Historial rows, the panel's time and the turn counts.
#include "DataControl.h"
#include "Database.h"
#include "FrameBuilder.h"
#include "HistorialWriter.h"
#include "PracticeLanes.h"
#include "PracticeRun.h"
#include "PracticeTables.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "TestKit.h"

#include <QDir>
#include "QtPrinters.h"

#include <QSqlRecord>
#include <gtest/gtest.h>
#include <ostream>

// This file's own names, apart from those of the files compiled with it.
namespace practice_run_test {

using namespace vk;
using namespace vk::practice;

namespace {

// A lap frame; ms < 0 leaves every time field blank (0xAA / 0xAB).
link::LapEvent lapEvent(int lane, int lap, int32_t ms)
{
    link::sim::FrameFields f;
    f.model = 3;
    f.tipo = link::kLapFrame1;
    link::sim::setLane(f, 3, lane);
    link::sim::setLapNumber(f, lap);
    if (ms > 0) link::sim::setLapTime(f, ms);
    if (ms < 0) {
        f.minutos = 0xAA;
        f.segundos = 0xAB;
        f.centesimas = 0xAA;
    }
    link::LapEvent e;
    e.frame = *link::sim::buildFrame(f);
    e.lane = static_cast<uint8_t>(lane - 1);
    e.model = 3;
    return e;
}

class PracticeLaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::makeWorkFolder(t.app.DirInicial));
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Tarde"), RaceTemplate::Entrena);
        ASSERT_TRUE(made.ok());
        auto opened = Database::open(made->path);
        ASSERT_TRUE(opened.ok());
        db = *opened;
        ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, VecesEntre) VALUES "
                                            "(1, 'A', 'SA', 0), (2, 'B', 'SB', NULL), (3, 'C', 'SC', 0)"))
                        .ok());
        ASSERT_TRUE(session.bindRaceFile(made->path).ok());
        std::vector<PracticePilot> list;
        for (int c : {1, 2, 3}) list.push_back({c, QString(QChar('A' + c - 1)), QStringLiteral("S"), QVariant()});
        assignAutomatic(session.ArrayMangas, list, 4, false);
        run.prepare(4);
    }
    QStringList rows(const QString& q) { return test::queryRows(*db, q); }
    QString path() const { return session.Carrera->DatabaseName(); }
    QString grid(int lane) const
    {
        const Table2D& e = session.ArrayEntre;
        return e.text(lane - 1, entre::practice::Vueltas) + QLatin1Char(' ') +
               e.text(lane - 1, entre::practice::Anterior) + QLatin1Char(' ') +
               e.text(lane - 1, entre::practice::Rapida);
    }

    test::TestApp t;
    std::shared_ptr<Database> db;
    RaceSession session;
    HistorialWriter writer{session.Carrera};
    PracticeRun run{t.app, session, writer};
};

}  // namespace

TEST_F(PracticeLaps, LapRulesOfOneLane)
{
    struct Step {
        int lap;
        int32_t ms;  // 0: no time fields in use; -1: blank fields
        const char* grid;
        std::optional<int32_t> panel;
        int64_t stored;
    } steps[] = {
        {1, 4000, "01 99.99.999 99.99.999", {}, 9999999},         // the first pass: no time
        {2, 23456, "02 23.456 23.456", 23456, 23456},
        {3, 24000, "03 24.000 23.456", 24000, 24000},
        {4, 23456, "04 23.456 23.456", 23456, 23456},             // equal: best unchanged
        {5, -1, "05 23.456 23.456", {}, 9999999},                 // blank: no time repeated
        {6, 0, "06 23.456 23.456", {}, 9999999},
        {7, 22100, "07 22.100 22.100", 22100, 22100},
        {0, 22100, "00 99.99.999 99.99.999", {}, 9999999},        // lap 0
        {2, 3723456, "02 01.02.03.456 01.02.03.456", 10203456, 10203456},  // an hour beats "no time"
        {100, 30000, "0100 30.000 30.000", 30000, 30000},
    };
    QStringList expectedRows;
    for (const Step& s : steps) {
        t.app.run.ClasificacionCambiada = false;
        ASSERT_TRUE(run.onLap(lapEvent(1, s.lap, s.ms)).ok());
        EXPECT_EQ(grid(1), QString::fromLatin1(s.grid)) << s.lap;
        EXPECT_EQ(run.lastLap().panelTime, s.panel) << s.lap;
        EXPECT_EQ(run.lastLap().laps, s.lap);
        EXPECT_TRUE(run.lastLap().pilot);
        EXPECT_TRUE(t.app.run.ClasificacionCambiada);
        expectedRows << QStringLiteral("1|%1|1|%2").arg(s.lap).arg(s.stored);
    }
    EXPECT_EQ(rows("SELECT CodiPilot, Vuelta, Carril, Tiempo FROM Historial ORDER BY rowid"), expectedRows);
    // A practice lap writes no heat, lane change, driver or pass time.
    EXPECT_EQ(rows("SELECT count(*) FROM Historial WHERE Manga IS NOT NULL OR CambioCarril IS NOT NULL "
                   "OR Pilot IS NOT NULL OR tiempototal IS NOT NULL"),
              QStringList{QStringLiteral("0")});
}

TEST_F(PracticeLaps, LapTwoKeepsTheSmallerBest)
{
    ASSERT_TRUE(run.onLap(lapEvent(2, 3, 21000)).ok());
    ASSERT_TRUE(run.onLap(lapEvent(2, 2, 25000)).ok());
    EXPECT_EQ(grid(2), QStringLiteral("02 25.000 21.000"));
    EXPECT_FALSE(run.lastLap().newBest);
}

TEST_F(PracticeLaps, LaneWithoutPilotAndTurnCounts)
{
    // Lane 4 has nobody: the grid only.
    ASSERT_TRUE(run.onLap(lapEvent(4, 2, 25000)).ok());
    EXPECT_EQ(grid(4), QStringLiteral("02 25.000 25.000"));
    EXPECT_FALSE(run.lastLap().pilot);
    EXPECT_EQ(rows("SELECT count(*) FROM Historial"), QStringList{QStringLiteral("0")});

    // Lap 2 of each pilot counts his turn once, however often it comes.
    for (int lap : {1, 2, 2, 3, 2}) ASSERT_TRUE(run.onLap(lapEvent(1, lap, 25000)).ok());
    ASSERT_TRUE(run.onLap(lapEvent(2, 2, 25000)).ok());
    EXPECT_EQ(rows("SELECT Codi, VecesEntre FROM PilotsCursa ORDER BY Codi"),
              (QStringList{"1|1", "2|1", "3|0"}));
    // The next turn counts again.
    rotate(session.ArrayMangas, 4, false);
    run.prepare(4);
    for (int lane : {1, 2, 3}) ASSERT_TRUE(run.onLap(lapEvent(lane, 2, 25000)).ok());
    EXPECT_EQ(rows("SELECT Codi, VecesEntre FROM PilotsCursa ORDER BY Codi"),
              (QStringList{"1|2", "2|2", "3|1"}));

    // A code that no pilot holds changes nobody.
    session.ArrayEntre.set(0, entre::practice::Codi, QStringLiteral("44"));
    ASSERT_TRUE(run.onLap(lapEvent(1, 2, 25000)).ok());
    EXPECT_EQ(rows("SELECT sum(VecesEntre) FROM PilotsCursa"), QStringList{QStringLiteral("5")});
}

TEST_F(PracticeLaps, FailedWriteIsReportedAndHeldUntilTheEnd)
{
    session.Carrera->setDatabaseName(t.path(QStringLiteral("data/missing/none.mdb")));
    const Status st = run.onLap(lapEvent(1, 2, 25000));
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(writer.held(), 1u);
    EXPECT_EQ(grid(1), QStringLiteral("02 25.000 25.000"));
    EXPECT_EQ(run.lastLap().panelTime, std::optional<int32_t>(25000));
    // A lap on a lane beyond the prepared ones is refused, the flag raised.
    t.app.run.ClasificacionCambiada = false;
    EXPECT_FALSE(run.onLap(lapEvent(6, 2, 25000)).ok());
    EXPECT_TRUE(t.app.run.ClasificacionCambiada);
}

namespace {

// The program started again over `file`: its own session, writer and
// practice, the lanes as "Automático" puts pilots 1 to 3 on them (or, with
// `rotated`, one place on).
struct Relaunched {
    RaceSession session;
    HistorialWriter writer{session.Carrera};
    PracticeRun run;
    Relaunched(test::TestApp& t, const QString& file, bool rotated) : run(t.app, session, writer)
    {
        EXPECT_TRUE(session.bindRaceFile(file).ok());
        std::vector<PracticePilot> list;
        for (int c : {1, 2, 3}) list.push_back({c, QString(QChar('A' + c - 1)), QStringLiteral("S"), QVariant()});
        assignAutomatic(session.ArrayMangas, list, 4, false);
        if (rotated) rotate(session.ArrayMangas, 4, false);
    }
    QString grid(int lane) const
    {
        const Table2D& e = session.ArrayEntre;
        return e.text(lane - 1, entre::practice::Vueltas) + QLatin1Char(' ') +
               e.text(lane - 1, entre::practice::Anterior) + QLatin1Char(' ') +
               e.text(lane - 1, entre::practice::Rapida);
    }
};

// Lap `lap` of lane `lane` in the turns below: lap 2 the fastest.
int32_t turnLapMs(int lane, int lap) { return lap == 2 ? 4010 + lane : 4020 + 10 * lap + lane; }

}  // namespace

// The screen's turn kept in the practice file. A turn the program never
// ended (killed mid-turn) goes on when the practice starts again with the
// same pilots on the same lanes: the grid as its laps left it, its laps
// handed to the screen as they came, each pilot's turn counted once, and the
// laps after it in the same turn. A turn the screen's close ended, the next
// turn of the same screen, or other pilots on the lanes start afresh.
TEST_F(PracticeLaps, AKilledTurnGoesOnWithItsLapsWhenTheSameLanesStartAgain)
{
    enum class Then { Killed, ScreenClosed, OtherPilots, NextTurnInTheSameRun };
    struct Case {
        Then then;
        const char* name;
    } cases[] = {{Then::Killed, "killed"},
                 {Then::ScreenClosed, "screen closed"},
                 {Then::OtherPilots, "other pilots"},
                 {Then::NextTurnInTheSameRun, "next turn"}};
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh practice file: turn 1, laps 1 to 3 on lanes 1 to 3.
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM Historial")).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM PracticeTurn")).ok());
        ASSERT_TRUE(db->exec(QStringLiteral("UPDATE PilotsCursa SET VecesEntre = 0")).ok());
        ASSERT_TRUE(run.leave().ok());
        ASSERT_TRUE(run.prepare(4).ok());
        ASSERT_EQ(run.turn(), 1);
        for (int lap = 1; lap <= 3; ++lap)
            for (int lane = 1; lane <= 3; ++lane) ASSERT_TRUE(run.onLap(lapEvent(lane, lap, turnLapMs(lane, lap))).ok());
        EXPECT_EQ(grid(2), QStringLiteral("03 04.052 04.012"));
        if (c.then == Then::ScreenClosed) ASSERT_TRUE(run.leave().ok());
        if (c.then == Then::NextTurnInTheSameRun) {
            // The same pilots on the same lanes, as the next turn of one
            // pilot per lane would put them.
            ASSERT_TRUE(run.prepare(4).ok());
            EXPECT_EQ(run.turn(), 2);
            EXPECT_TRUE(run.resumedLaps().empty());
            EXPECT_EQ(grid(2), QStringLiteral("  "));
            continue;
        }

        const QString copy = t.path(QStringLiteral("data/killed%1.mdb").arg(++copies));
        test::copyAsKilled(path(), copy);
        Relaunched again(t, copy, c.then == Then::OtherPilots);
        ASSERT_TRUE(again.run.prepare(4).ok());
        const bool goesOn = c.then == Then::Killed;
        EXPECT_EQ(again.run.turn(), goesOn ? 1 : 2);
        if (!goesOn) {
            EXPECT_TRUE(again.run.resumedLaps().empty());
            EXPECT_EQ(again.grid(2), QStringLiteral("  "));
            continue;
        }
        // The grid as the laps left it; the laps in their order.
        EXPECT_EQ(again.grid(1), QStringLiteral("03 04.051 04.011"));
        EXPECT_EQ(again.grid(2), QStringLiteral("03 04.052 04.012"));
        EXPECT_EQ(again.grid(4), QStringLiteral("  "));
        QStringList laps;
        for (const PracticeLap& l : again.run.resumedLaps())
            laps << QStringLiteral("%1:%2:%3").arg(l.lane + 1).arg(l.lapsText).arg(l.panelTime ? *l.panelTime : -1);
        EXPECT_EQ(laps, (QStringList{"1:01:-1", "2:01:-1", "3:01:-1", "1:02:4011", "2:02:4012", "3:02:4013", "1:03:4051",
                                     "2:03:4052", "3:03:4053"}));
        // Laps 4 and 5 and a lap 2 again: the best stays the turn's, the
        // rows carry the turn, the turn is not counted again.
        for (int lap : {4, 5})
            for (int lane = 1; lane <= 3; ++lane)
                ASSERT_TRUE(again.run.onLap(lapEvent(lane, lap, turnLapMs(lane, lap))).ok());
        EXPECT_EQ(again.grid(2), QStringLiteral("05 04.072 04.012"));
        ASSERT_TRUE(again.run.onLap(lapEvent(3, 2, 4200)).ok());
        EXPECT_EQ(test::queryRows(copy, QStringLiteral("SELECT Carril, count(*), min(Tiempo), max(Vuelta) FROM Historial "
                                                       "WHERE Run = 1 AND Tiempo < 9999999 GROUP BY Carril")),
                  (QStringList{"1|4|4011|5", "2|4|4012|5", "3|5|4013|5"}));
        EXPECT_EQ(test::queryRows(copy, QStringLiteral("SELECT count(*) FROM Historial WHERE Run IS NOT 1")),
                  QStringList{"0"});
        EXPECT_EQ(test::queryRows(copy, QStringLiteral("SELECT Codi, VecesEntre FROM PilotsCursa ORDER BY Codi")),
                  (QStringList{"1|1", "2|1", "3|1"}));
        // Closed, the turn is over: the next start begins turn 2.
        ASSERT_TRUE(again.run.leave().ok());
        ASSERT_TRUE(again.run.prepare(4).ok());
        EXPECT_EQ(again.run.turn(), 2);
        EXPECT_TRUE(again.run.resumedLaps().empty());
    }
}

// A practice file made before the turns were kept (no PracticeTurn, no
// Historial.Run) takes both at its first turn; its old laps stay as they
// are and belong to no turn.
TEST_F(PracticeLaps, AFileWithoutTheTurnTakesItAtTheFirstTurn)
{
    ASSERT_TRUE(run.leave().ok());
    ASSERT_TRUE(db->exec(QStringLiteral("DROP TABLE PracticeTurn")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("ALTER TABLE Historial DROP COLUMN Run")).ok());
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo) VALUES (1, 2, 1, 4000)")).ok());
    ASSERT_TRUE(run.prepare(4).ok());
    EXPECT_EQ(run.turn(), 1);
    EXPECT_TRUE(run.resumedLaps().empty());
    EXPECT_EQ(grid(1), QStringLiteral("  "));
    ASSERT_TRUE(run.onLap(lapEvent(1, 2, 5000)).ok());
    EXPECT_EQ(rows("SELECT Vuelta, Tiempo, Run FROM Historial ORDER BY rowid"), (QStringList{"2|4000|", "2|5000|1"}));
}

// Laps whose run is a text of digits carry that run; one in words belongs
// to no turn and is told once, naming the file, as the practice opens: the
// next turn is numbered past every run the laps carry, and takes none of
// their laps.
TEST_F(PracticeLaps, LapRunsInWordsAreToldAndTheNextTurnIsNew)
{
    ASSERT_TRUE(run.leave().ok());
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Vuelta, Carril, Tiempo, Run) VALUES "
                                        "(1, 1, 1, 4000, 4), (1, 2, 1, 4100, '7'), (2, 1, 2, 4200, 'r9')"))
                    .ok());
    t.dialogs->answer(mb::OK);
    ASSERT_TRUE(run.prepare(4).ok());
    EXPECT_EQ(t.dialogs->texts(), QStringList{QStringLiteral("Hay vueltas en el archivo %1 cuyo número de salida no es un "
                                                             "número (Historial.Run = 'r9' (1 vuelta)).\n\nCuentan como "
                                                             "vueltas sin salida.")
                                                  .arg(QDir::toNativeSeparators(path()))});
    EXPECT_EQ(run.turn(), 8);
    EXPECT_TRUE(run.resumedLaps().empty());
    ASSERT_TRUE(run.onLap(lapEvent(1, 1, 5000)).ok());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Historial WHERE Run = 8"), QStringList{"1"});
}

}  // namespace practice_run_test
