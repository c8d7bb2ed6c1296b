// An aborted lane segment is run again in its own segment, under its own
// pilots, whatever happens between the abort and the rerun: nothing (the
// counter starts again), a kill of the program, or "Salir carrera" and a
// new "GO!!". A 4-lane race (heat 1 = pilots 1-4, list 1,2,3,4) through the
// race panel and the race screen, the lap counter on a pseudo-terminal;
// after the rerun every Historial row's pilot, lane, segment and heat and
// each pilot's laps in the general classification are checked.
#include "SimCounter.h"
#include "RunFixture.h"
#include "TestRun.h"
#include "QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

// This file's own names, apart from those of the files compiled with it.
namespace abort_resume_end_to_end_test {

QT_BEGIN_NAMESPACE
QT_END_NAMESPACE

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

constexpr int kLanes = 4;

struct LiveRace : test::RaceRun {
    SimCounter device;

    explicit LiveRace(const SavedRace& race, uint8_t idioma = Arvendo::Castellano) : RaceRun(race, idioma)
    {
        EXPECT_TRUE(device.pty.ok() && plugTestCounter(device.pty.slaveName()));
    }
    int laps() { return value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta > 0")).toInt(); }
    // A whole segment, `laps` laps a lane: waits for its laps and its end
    // (the start erases `voided` rows of an aborted run).
    bool drive(int laps, int voided = 0)
    {
        const int before = this->laps();
        if (!device.sendSegment(laps)) return false;
        return waitUntil([&] { return this->laps() >= before - voided + kLanes * laps && screen() &&
                                      screen()->Timer2->isActive(); },
                         60000);
    }
    // A segment the counter aborts after `laps` laps a lane.
    bool driveAborted(int laps)
    {
        const int before = this->laps();
        if (!device.sendSegment(laps, true)) return false;
        return waitUntil([&] { return this->laps() >= before + kLanes * laps && screen() &&
                                      screen()->heatPhase() == HeatPhase::Aborted; },
                         60000);
    }
    // A segment's countdown and `laps` laps a lane, no end.
    bool driveUnended(int laps)
    {
        const int before = this->laps();
        auto items = device.segmentItems(laps);
        if (!device.send(items, 0, items.size() - 1)) return false;
        return waitUntil([&] { return this->laps() >= before + kLanes * laps; }, 60000);
    }
    // The same, then the operator aborts it from the menu.
    bool driveThenMenuAbort(int laps)
    {
        if (!driveUnended(laps)) return false;
        screen()->mnuAbort->trigger();
        return screen()->heatPhase() == HeatPhase::Aborted;
    }
    QStringList rows(const QString& q) { return test::queryRows(path, q); }
    // Each pilot's laps of the race in the general classification.
    QStringList general()
    {
        QStringList out;
        for (int code = 1; code <= kLanes; ++code) {
            const int r = session.ArrayGeneral.find(0, gen::Code, qlonglong(code), Table2D::Compare::Long);
            out << QStringLiteral("%1|%2").arg(code).arg(r >= 0 ? session.ArrayGeneral.number(r, gen::RaceLaps) : -1);
        }
        return out;
    }
};

// Segment s of list 1,2,3,4 puts pilot p on lane (p - 1 + s) % 4 + 1:
// "segment|lane|pilot|rows|first lap|last lap|heat".
QStringList segmentRows(int segment, int laps)
{
    QStringList rows;
    for (int lane = 1; lane <= kLanes; ++lane) {
        const int pilot = ((lane - 1 - segment) % kLanes + kLanes) % kLanes + 1;
        rows << QStringLiteral("%1|%2|%3|%4|1|%4|1").arg(segment).arg(lane).arg(pilot).arg(laps);
    }
    return rows;
}

enum class Happens { CounterAbortsSegment2, CounterAbortsTheLastSegment, MenuAbortsSegment2 };
enum class Left { NotLeft, Killed, SalirCarrera };

struct Case {
    Happens happens;
    Left left;
};

std::string caseName(const ::testing::TestParamInfo<Case>& i)
{
    static const char* happens[] = {"CounterAbortsSegment2", "CounterAbortsTheLastSegment", "MenuAbortsSegment2"};
    static const char* left[] = {"NotLeft", "Killed", "SalirCarrera"};
    return std::string(happens[int(i.param.happens)]) + "_" + left[int(i.param.left)];
}

class AbortedSegment : public ::testing::TestWithParam<Case> {};

// The race file as a kill leaves it: the file and its write-ahead log as
// they are on the disk while the program runs.
QString copyAsKilled(const QString& path, const QTemporaryDir& into)
{
    const QString copy = into.filePath(QStringLiteral("killed.mdb"));
    for (const char* part : {"", "-wal", "-shm"})
        if (QFile::exists(path + QLatin1String(part))) EXPECT_TRUE(QFile::copy(path + QLatin1String(part), copy + QLatin1String(part)));
    return copy;
}

}  // namespace

TEST_P(AbortedSegment, TheRerunReplacesTheAbortedRunInItsOwnSegment)
{
    const Case c = GetParam();
    const bool last = c.happens == Happens::CounterAbortsTheLastSegment;
    const int aborted = last ? 3 : 1;  // the aborted segment's index
    auto race = std::make_unique<LiveRace>(test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4")));
    race->tab.btnGOC->click();
    ASSERT_TRUE(race->screen());
    for (int s = 0; s < aborted; ++s) {
        ASSERT_TRUE(race->drive(2)) << s;
        race->laneChange();
    }
    if (c.happens == Happens::MenuAbortsSegment2)
        ASSERT_TRUE(race->driveThenMenuAbort(2));
    else
        ASSERT_TRUE(race->driveAborted(2));
    ASSERT_EQ(race->laps(), 8 * (aborted + 1));
    race->t.dialogs->clear();

    QTemporaryDir scratch;
    const QString question = QStringLiteral("La manga 1 se dejó con su cambio de carril %1 abortado").arg(aborted + 1);
    switch (c.left) {
    case Left::NotLeft: break;
    case Left::Killed: {
        test::RaceRun::SavedRace saved = test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4"));
        saved.copyFrom = copyAsKilled(race->path, scratch);
        race.reset();
        race = std::make_unique<LiveRace>(saved);
        race->t.dialogs->answer(mb::Yes);
        race->tab.btnGOC->click();
        ASSERT_TRUE(race->screen());
        ASSERT_EQ(race->shown().size(), 1) << race->shown().join('|').toStdString();
        EXPECT_TRUE(race->shown().front().startsWith(question)) << race->shown().front().toStdString();
        break;
    }
    case Left::SalirCarrera:
        race->leave();
        ASSERT_EQ(race->screen(), nullptr);
        race->t.dialogs->clear();
        race->t.dialogs->answer(mb::Yes);
        race->tab.btnGOC->click();
        ASSERT_TRUE(race->screen());
        ASSERT_EQ(race->shown().size(), 1) << race->shown().join('|').toStdString();
        EXPECT_TRUE(race->shown().front().startsWith(question)) << race->shown().front().toStdString();
        break;
    }
    // The counter runs the aborted segment again, 3 laps a lane (the start
    // erases the aborted run when nothing has erased it yet).
    ASSERT_TRUE(race->drive(3, c.left == Left::NotLeft ? 8 : 0));
    race->screen()->Timer2->stop();

    QStringList expected;
    for (int s = 0; s < aborted; ++s) expected += segmentRows(s, 2);
    expected += segmentRows(aborted, 3);
    EXPECT_EQ(race->rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                        "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                        "ORDER BY Manga, CambioCarril, Carril")),
              expected);
    const int each = 2 * aborted + 3;
    EXPECT_EQ(race->general(), (QStringList{QStringLiteral("1|%1").arg(each), QStringLiteral("2|%1").arg(each),
                                            QStringLiteral("3|%1").arg(each), QStringLiteral("4|%1").arg(each)}));
    EXPECT_EQ(vk::test::runNow(race->session).CambioCarrilEnCurso(), aborted);
    EXPECT_EQ(race->link().faultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AbortedSegment,
    ::testing::Values(Case{Happens::CounterAbortsSegment2, Left::NotLeft}, Case{Happens::CounterAbortsSegment2, Left::Killed},
                      Case{Happens::CounterAbortsSegment2, Left::SalirCarrera},
                      Case{Happens::CounterAbortsTheLastSegment, Left::NotLeft},
                      Case{Happens::CounterAbortsTheLastSegment, Left::Killed},
                      Case{Happens::CounterAbortsTheLastSegment, Left::SalirCarrera},
                      Case{Happens::MenuAbortsSegment2, Left::NotLeft}, Case{Happens::MenuAbortsSegment2, Left::Killed},
                      Case{Happens::MenuAbortsSegment2, Left::SalirCarrera}),
    caseName);

// A heat left between two segments goes on in the next one, on its lanes,
// with each lap stored once. The race file says whether the lane change
// after the end was made: made (the race screen had moved the seats), the
// heat goes on in the next segment without a question; still pending (left
// in the lane-change wait), the operator says where the drivers are, and
// either answer puts the next segment's laps on its lanes ("No": the
// counter's start makes the lane change).
enum class Between { LaneChangeMade, LaneChangePending };
struct BetweenCase {
    Between between;
    Left left;
    int answer;  // to the resume question, 0: none is asked
};

std::string betweenName(const ::testing::TestParamInfo<BetweenCase>& i)
{
    static const char* left[] = {"NotLeft", "Killed", "SalirCarrera"};
    return std::string(i.param.between == Between::LaneChangeMade ? "LaneChangeMade_" : "LaneChangePending_") +
           left[int(i.param.left)] + (i.param.answer == mb::Yes ? "_Yes" : i.param.answer == mb::No ? "_No" : "");
}

class LeftBetweenSegments : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(LeftBetweenSegments, TheNextSegmentGoesOnItsLanesOnce)
{
    const BetweenCase c = GetParam();
    auto race = std::make_unique<LiveRace>(test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4")));
    race->tab.btnGOC->click();
    ASSERT_TRUE(race->screen());
    ASSERT_TRUE(race->drive(2));
    race->laneChange();
    ASSERT_TRUE(race->drive(2));
    if (c.between == Between::LaneChangeMade)
        race->laneChange();
    else
        race->screen()->Timer2->stop();  // left before the lane-change time
    race->t.dialogs->clear();

    QTemporaryDir scratch;
    if (c.left == Left::Killed) {
        test::RaceRun::SavedRace saved = test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4"));
        saved.copyFrom = copyAsKilled(race->path, scratch);
        race.reset();
        race = std::make_unique<LiveRace>(saved);
    } else {
        race->leave();
        ASSERT_EQ(race->screen(), nullptr);
        race->t.dialogs->clear();
    }
    if (c.answer) race->t.dialogs->answer(c.answer);
    race->tab.btnGOC->click();
    ASSERT_TRUE(race->screen());
    if (c.answer) {
        ASSERT_EQ(race->shown().size(), 1) << race->shown().join('|').toStdString();
        EXPECT_TRUE(race->shown().front().startsWith(QStringLiteral("La manga 1 se dejó al terminar su cambio de carril 2")))
            << race->shown().front().toStdString();
    } else {
        EXPECT_TRUE(race->shown().isEmpty()) << race->shown().join('|').toStdString();
        EXPECT_EQ(vk::test::runNow(race->session).CambioCarrilEnCurso(), 2);
    }
    ASSERT_TRUE(race->drive(3));
    race->screen()->Timer2->stop();

    EXPECT_EQ(race->rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                        "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                        "ORDER BY Manga, CambioCarril, Carril")),
              segmentRows(0, 2) + segmentRows(1, 2) + segmentRows(2, 3));
    EXPECT_EQ(race->general(), (QStringList{"1|7", "2|7", "3|7", "4|7"}));
    EXPECT_EQ(vk::test::runNow(race->session).CambioCarrilEnCurso(), 2);
    EXPECT_EQ(race->link().faultCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeftBetweenSegments,
    ::testing::Values(BetweenCase{Between::LaneChangeMade, Left::Killed, 0},
                      BetweenCase{Between::LaneChangeMade, Left::SalirCarrera, 0},
                      BetweenCase{Between::LaneChangePending, Left::Killed, mb::Yes},
                      BetweenCase{Between::LaneChangePending, Left::Killed, mb::No},
                      BetweenCase{Between::LaneChangePending, Left::SalirCarrera, mb::Yes},
                      BetweenCase{Between::LaneChangePending, Left::SalirCarrera, mb::No}),
    betweenName);

// The counter starts the aborted segment again while the operator's
// "Seguro que quiere eliminar los datos del carril?" is open: the start
// erases the aborted run, and the answer then erases nothing of the rerun
// ("Sí" says that the counter was quicker). The rerun ends and its lane
// change comes due while the box is still open: the lanes change, and the
// next segment's laps go to its pilots.
TEST(AbortedSegment, TheCounterRestartingDuringTheRepeatsConfirmationKeepsTheRerun)
{
    for (const int answer : {int(mb::Yes), int(mb::No)}) {
        SCOPED_TRACE(answer);
        LiveRace race(test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4")));
        race.tab.btnGOC->click();
        ASSERT_TRUE(race.screen());
        ASSERT_TRUE(race.drive(2));
        race.laneChange();
        ASSERT_TRUE(race.driveAborted(2));
        race.t.dialogs->clear();
        // "Quiere repetir el carril?": Sí; the confirmation: the counter
        // runs the segment, 3 laps a lane, then the operator answers.
        race.t.dialogs->answer(mb::Yes);
        race.t.dialogs->answer(answer);
        bool rerun = false;
        race.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
            race.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
                rerun = race.drive(3, 8);
                if (rerun) race.laneChange();
            });
        });
        EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer3));
        ASSERT_TRUE(rerun);
        race.screen()->Timer2->stop();
        const QStringList shown = race.shown();
        ASSERT_EQ(shown.size(), answer == mb::Yes ? 3 : 2) << shown.join('|').toStdString();
        if (answer == mb::Yes)
            EXPECT_TRUE(shown[2].startsWith(QStringLiteral("El cuenta vueltas ha dado la salida en la manga 1"))) << shown[2].toStdString();
        EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 2);
        ASSERT_TRUE(race.drive(2));
        race.screen()->Timer2->stop();
        EXPECT_EQ(race.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                           "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                           "ORDER BY Manga, CambioCarril, Carril")),
                  segmentRows(0, 2) + segmentRows(1, 3) + segmentRows(2, 2));
        EXPECT_EQ(race.general(), (QStringList{"1|7", "2|7", "3|7", "4|7"}));
    }
}

// A segment the race was left in while it ran (its countdown and two laps
// a lane, no end) goes on in that run however many times the race is
// launched again, killed or left with "Salir carrera", before the counter
// sends anything more: its next start runs the segment again, and the laps
// of the run left go.
TEST(AbortedSegment, ASegmentLeftWhileItRanIsRunAgainAfterEveryRelaunch)
{
    for (const std::vector<Left>& relaunches :
         {std::vector<Left>{Left::SalirCarrera}, std::vector<Left>{Left::SalirCarrera, Left::SalirCarrera},
          std::vector<Left>{Left::Killed, Left::SalirCarrera}, std::vector<Left>{Left::SalirCarrera, Left::Killed}}) {
        SCOPED_TRACE(relaunches.size());
        SCOPED_TRACE(int(relaunches.front()));
        const test::RaceRun::SavedRace saved = test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4"));
        auto race = std::make_unique<LiveRace>(saved);
        race->tab.btnGOC->click();
        ASSERT_TRUE(race->screen());
        ASSERT_TRUE(race->drive(2));
        race->laneChange();
        const auto items = race->device.segmentItems(2);
        ASSERT_TRUE(race->device.send(items, 0, items.size() - 1));
        ASSERT_TRUE(waitUntil([&] { return race->laps() >= 16; }, 60000));
        for (const Left left : relaunches) {
            QTemporaryDir scratch;
            if (left == Left::Killed) {
                test::RaceRun::SavedRace copy = saved;
                copy.copyFrom = copyAsKilled(race->path, scratch);
                race.reset();
                race = std::make_unique<LiveRace>(copy);
            } else {
                race->leave();
                ASSERT_EQ(race->screen(), nullptr);
            }
            race->t.dialogs->clear();
            race->tab.btnGOC->click();
            ASSERT_TRUE(race->screen());
            EXPECT_TRUE(race->shown().isEmpty()) << race->shown().join('|').toStdString();
            EXPECT_EQ(vk::test::runNow(race->session).CambioCarrilEnCurso(), 1);
        }
        ASSERT_TRUE(race->drive(3, 8));
        race->screen()->Timer2->stop();
        EXPECT_EQ(race->rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                            "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                            "ORDER BY Manga, CambioCarril, Carril")),
                  segmentRows(0, 2) + segmentRows(1, 3));
        EXPECT_EQ(race->general(), (QStringList{"1|5", "2|5", "3|5", "4|5"}));
    }
}

// "Repetir Manga" erases the heat and starts it again from its first
// segment, whatever the heat's stored state said before: a segment 2
// aborted and repeated with its laps kept (the question "Sí", the erase
// "No"), or a segment 2 the race was left in while it ran and launched
// again. The new screen asks nothing of the erased heat, and the counter's
// next segment is segment 1, on its lanes.
TEST(AbortedSegment, ARepeatedHeatStartsAfreshWhateverItsStoredStateSaid)
{
    enum class Before { AbortedRepeatedLapsKept, LeftWhileRunning };
    for (const Before before : {Before::AbortedRepeatedLapsKept, Before::LeftWhileRunning}) {
        SCOPED_TRACE(int(before));
        LiveRace race(test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4")));
        race.tab.btnGOC->click();
        ASSERT_TRUE(race.screen());
        ASSERT_TRUE(race.drive(2));
        race.laneChange();
        race.t.dialogs->clear();
        if (before == Before::AbortedRepeatedLapsKept) {
            ASSERT_TRUE(race.driveAborted(2));
            race.t.dialogs->answer(mb::Yes);  // "Quiere repetir el carril?"
            race.t.dialogs->answer(mb::No);   // "Seguro que quiere eliminar los datos del carril?"
            ASSERT_TRUE(runToTimeout(race.t, *race.screen()->Timer3));
            ASSERT_EQ(race.shown().size(), 2) << race.shown().join('|').toStdString();
        } else {
            // The countdown and two laps a lane, no end; "Salir carrera", "GO!!".
            const auto items = race.device.segmentItems(2);
            ASSERT_TRUE(race.device.send(items, 0, items.size() - 1));
            ASSERT_TRUE(waitUntil([&] { return race.laps() >= 16; }, 60000));
            race.leave();
            ASSERT_EQ(race.screen(), nullptr);
            race.t.dialogs->clear();
            race.tab.btnGOC->click();
            ASSERT_TRUE(race.screen());
            ASSERT_TRUE(race.shown().isEmpty()) << race.shown().join('|').toStdString();
        }
        ASSERT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 1);

        race.t.dialogs->clear();
        race.t.dialogs->answer(mb::Yes);  // "Seguro que quiere eliminar todos los datos de esta manga?"
        const QPointer<frmCarreraVPT> old = race.screen();
        race.tool("repmanga");
        ASSERT_TRUE(race.waitForRestart(old));
        EXPECT_EQ(race.shown(), QStringList{"Seguro que quiere eliminar todos los datos de esta manga?"});
        EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 0);
        EXPECT_EQ(race.laps(), 0);

        ASSERT_TRUE(race.drive(3));
        race.screen()->Timer2->stop();
        EXPECT_EQ(race.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                           "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                           "ORDER BY Manga, CambioCarril, Carril")),
                  segmentRows(0, 3));
        EXPECT_EQ(race.general(), (QStringList{"1|3", "2|3", "3|3", "4|3"}));
    }
}

// A race file made before the runs were numbered (no HeatRun table, no
// Historial.Run) opens and resumes: its laps stay, the heat goes on in the
// segment its laps reach, and the laps after it carry their run.
TEST(AbortedSegment, ARaceFileWithoutTheRunsStateResumes)
{
    QTemporaryDir scratch;
    QString old;
    {
        LiveRace race(test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4")));
        race.tab.btnGOC->click();
        ASSERT_TRUE(race.screen());
        ASSERT_TRUE(race.drive(2));
        race.laneChange();
        ASSERT_TRUE(race.drive(2));
        old = copyAsKilled(race.path, scratch);
    }
    {
        auto db = Database::open(old);
        ASSERT_TRUE(db.ok());
        // As an older program made it.
        ASSERT_TRUE((*db)->exec(QStringLiteral("DROP TABLE HeatRun")).ok());
        ASSERT_TRUE((*db)->exec(QStringLiteral("ALTER TABLE Historial DROP COLUMN Run")).ok());
    }
    test::RaceRun::SavedRace saved = test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4"));
    saved.copyFrom = old;
    LiveRace race(saved);
    race.t.dialogs->answer(mb::Yes);  // the pilots are on the third segment's lanes
    race.tab.btnGOC->click();
    ASSERT_TRUE(race.screen());
    ASSERT_EQ(race.shown().size(), 1);
    EXPECT_TRUE(race.shown().front().startsWith("La manga 1 se dejó al terminar su cambio de carril 2")) << race.shown().front().toStdString();
    ASSERT_TRUE(race.drive(2));
    EXPECT_EQ(race.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                       "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                       "ORDER BY Manga, CambioCarril, Carril")),
              segmentRows(0, 2) + segmentRows(1, 2) + segmentRows(2, 2));
    EXPECT_EQ(race.rows(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Run IS NULL")), QStringList{"16"});
    EXPECT_EQ(race.rows(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Run > 0 AND CambioCarril = 2")), QStringList{"8"});
}

// Where the heat is, as the race file keeps it, edited between a kill and
// the relaunch. The heat was left in the lane-change wait after segment 1,
// at rest on segment 2 after the lane change, with segment 2 running, or
// with segment 2 aborted, after 2 laps a lane. The file's record of the
// heat is believed over a Config.CambioCarrilActual, a Config.mangaactual
// or a heat number that disagree (told first; the heat is the one the
// record's laps lie in), lap rows whose run is a text are laps of no run
// (told) and go with the void run's erase, and a record that does not fit
// (or is missing) is told and the laps decide: a heat left running or
// aborted goes on in the last segment its laps reach, one left at rest or
// ended asks whether the pilots are on their next lanes. Then the counter
// runs on, and every lap lands on its segment's lanes once. Rows where the
// counter runs while the note or the question is open: the answer then
// changes nothing, and the operator is told.
enum class LeftAt { LaneChangeWait, AtRestOnSegment2, Segment2Running, Segment2Aborted };
enum class During { Nothing, Note, Question };
struct EditCase {
    const char* name;
    LeftAt at;
    const char* edit;  // SQL on the file the kill left
    uint8_t idioma;
    const char* note;  // the start of the note before any question ("": none)
    int answer;        // to the question (0: none is asked)
    During during;     // the counter runs the next segment while this box is open
    bool lapsDecide = false;  // the record is not believed: segment 2 goes on after its laps
};

std::string editName(const ::testing::TestParamInfo<EditCase>& i) { return i.param.name; }

class StoredStateEdited : public ::testing::TestWithParam<EditCase> {};

TEST_P(StoredStateEdited, EveryLapLandsOnItsSegmentOnce)
{
    const EditCase c = GetParam();
    const bool aborted = c.at == LeftAt::Segment2Aborted;
    // Segment 2's laps are void when it is run again.
    const bool segment2Driven = aborted || c.at == LeftAt::Segment2Running;
    QTemporaryDir scratch;
    QString killed;
    {
        LiveRace race(test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4")));
        race.tab.btnGOC->click();
        ASSERT_TRUE(race.screen());
        ASSERT_TRUE(race.drive(2));
        switch (c.at) {
        case LeftAt::LaneChangeWait:
            race.screen()->Timer2->stop();  // killed in the lane-change wait
            break;
        case LeftAt::AtRestOnSegment2:
            race.laneChange();
            break;
        case LeftAt::Segment2Running:
            race.laneChange();
            ASSERT_TRUE(race.driveUnended(2));
            break;
        case LeftAt::Segment2Aborted:
            race.laneChange();
            ASSERT_TRUE(race.driveAborted(2));
            break;
        }
        killed = copyAsKilled(race.path, scratch);
    }
    {
        auto db = Database::open(killed);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(QString::fromLatin1(c.edit)).ok()) << c.edit;
    }
    test::RaceRun::SavedRace saved = test::RaceRun::numberedRace(kLanes, 2, QStringLiteral("1,2,3,4"));
    saved.copyFrom = killed;
    LiveRace race(saved, c.idioma);
    const bool noted = *c.note != 0;
    // The counter running during the note settles what was pending: the
    // question is not asked any more.
    const bool asked = c.answer != 0 && c.during != During::Note;
    if (noted) race.t.dialogs->answer(mb::OK);
    if (asked) race.t.dialogs->answer(c.answer);
    // The counter's next segment, 3 laps a lane, run while a box is open
    // (its start erases the aborted run's laps still void).
    bool ranDuring = false;
    const auto runDuring = [&](const MessageBoxRequest&) { ranDuring = race.drive(3, segment2Driven ? 8 : 0); };
    if (c.during == During::Note || (c.during == During::Question && !noted))
        race.t.dialogs->whileNextOpen(runDuring);
    else if (c.during == During::Question)
        race.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { race.t.dialogs->whileNextOpen(runDuring); });
    race.tab.btnGOC->click();
    ASSERT_TRUE(race.screen());
    if (c.during != During::Nothing) ASSERT_TRUE(ranDuring);
    else ASSERT_TRUE(race.drive(3, segment2Driven ? 8 : 0));

    // What was said: the note, the question, and that the counter overtook
    // the answer (nothing to tell when the answer left things as they were).
    const QStringList shown = race.shown();
    const bool overtaken = c.during == During::Note || (c.during == During::Question && (aborted || c.answer == mb::Yes));
    ASSERT_EQ(shown.size(), int(noted) + int(asked) + int(overtaken)) << shown.join('|').toStdString();
    if (noted) EXPECT_TRUE(shown[0].startsWith(QString::fromUtf8(c.note))) << shown[0].toStdString();
    const bool english = c.idioma == Arvendo::English;
    if (asked) {
        const QString question = english ? (aborted ? QStringLiteral("Heat 1 was left with its lane change 2 aborted")
                                                    : QStringLiteral("Heat 1 was left at the end of its lane change 1"))
                                         : (aborted ? QStringLiteral("La manga 1 se dejó con su cambio de carril 2 abortado")
                                                    : QStringLiteral("La manga 1 se dejó al terminar su cambio de carril 1"));
        EXPECT_TRUE(shown[int(noted)].startsWith(question)) << shown[int(noted)].toStdString();
    }
    if (overtaken)
        EXPECT_TRUE(shown.last().contains(english ? QStringLiteral("while the answer was awaited: nothing was done")
                                                  : QStringLiteral("mientras se esperaba la respuesta: no se ha hecho nada")))
            << shown.last().toStdString();

    // The counter's segment lands in segment 2 (index 1): the aborted one
    // run again, or the next after the lane change. After "No" to the
    // abort's question the aborted run's laps count and it lands in
    // segment 3; with a record the laps decide, nothing is void and it
    // lands in segment 2 beside the aborted run's laps.
    const bool keptAborted = aborted && c.answer == mb::No && c.during == During::Nothing;
    const bool lapsDecide = c.lapsDecide;
    const int next = keptAborted ? 2 : 1;
    QStringList expected = segmentRows(0, 2);
    if (lapsDecide) {
        for (int lane = 1; lane <= kLanes; ++lane)
            expected << QStringLiteral("1|%1|%2|5|1|3|1").arg(lane).arg(((lane - 2) % kLanes + kLanes) % kLanes + 1);
    } else {
        if (keptAborted) expected += segmentRows(1, 2);
        expected += segmentRows(next, 3);
    }
    EXPECT_EQ(race.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                       "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                       "ORDER BY Manga, CambioCarril, Carril")),
              expected);
    EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), next);
    EXPECT_EQ(race.link().faultCount(), 0u);
    if (segment2Driven) return;
    // The rest of the rotation: the heat ends at its last lane change, and
    // may be finished.
    for (int s = 2; s < kLanes; ++s) {
        race.laneChange();
        ASSERT_TRUE(race.drive(2)) << s;
    }
    race.laneChange();
    EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), -1);
    EXPECT_TRUE(race.screen()->tool(QStringLiteral("finmanga"))->isEnabled());
    EXPECT_EQ(race.rows(QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), MAX(Vuelta), Manga "
                                       "FROM Historial GROUP BY Manga, CambioCarril, Carril, CodiPilot "
                                       "ORDER BY Manga, CambioCarril, Carril")),
              segmentRows(0, 2) + segmentRows(1, 3) + segmentRows(2, 2) + segmentRows(3, 2));
}

constexpr uint8_t kCa = Arvendo::Castellano;
constexpr uint8_t kEn = Arvendo::English;
const char* const kNotFitting = "El estado de la manga 1 guardado en el archivo de la carrera";

INSTANTIATE_TEST_SUITE_P(
    Table, StoredStateEdited,
    ::testing::Values(
        EditCase{"LaneChangeAhead_No", LeftAt::LaneChangeWait, "UPDATE Config SET CambioCarrilActual = 3", kCa, kNotFitting,
                 mb::No, During::Nothing},
        EditCase{"LaneChangeAhead_Yes_English", LeftAt::LaneChangeWait, "UPDATE Config SET CambioCarrilActual = 3", kEn,
                 "The state of heat 1 stored in the race file", mb::Yes, During::Nothing},
        EditCase{"LaneChangeAtRest_No", LeftAt::LaneChangeWait, "UPDATE Config SET CambioCarrilActual = 0", kCa, kNotFitting,
                 mb::No, During::Nothing},
        EditCase{"LaneChangeAtRest_Yes_CounterDuringNote", LeftAt::LaneChangeWait,
                 "UPDATE Config SET CambioCarrilActual = 0", kCa, kNotFitting, mb::Yes, During::Note},
        EditCase{"LaneChangeWait_Yes_CounterDuringQuestion", LeftAt::LaneChangeWait, "SELECT 1", kCa, "", mb::Yes,
                 During::Question},
        EditCase{"NoSuchHeat_Yes", LeftAt::Segment2Aborted, "UPDATE HeatRun SET Manga = 9", kCa, kNotFitting, mb::Yes,
                 During::Nothing},
        EditCase{"NoSuchHeat_No_English", LeftAt::Segment2Aborted, "UPDATE HeatRun SET Manga = 9", kEn,
                 "The state of heat 1 stored in the race file", mb::No, During::Nothing},
        EditCase{"NoSuchHeat_No_CounterDuringQuestion", LeftAt::Segment2Aborted, "UPDATE HeatRun SET Manga = 9", kCa,
                 kNotFitting, mb::No, During::Question},
        EditCase{"RunsInWords_Yes", LeftAt::Segment2Aborted, "UPDATE Historial SET Run = 'r' || Run WHERE rowid % 2 = 0",
                 kCa, "Hay vueltas en el archivo", mb::Yes, During::Nothing},
        EditCase{"RunsAsBlobs_Yes", LeftAt::Segment2Aborted,
                 "UPDATE Historial SET Run = CAST(CAST(Run AS TEXT) AS BLOB) WHERE rowid % 2 = 0", kCa, "", mb::Yes,
                 During::Nothing},
        EditCase{"Aborted_Yes_CounterDuringQuestion", LeftAt::Segment2Aborted, "SELECT 1", kCa, "", mb::Yes, During::Question},
        EditCase{"AbortedSegmentPastTheRotation", LeftAt::Segment2Aborted, "UPDATE HeatRun SET CambioCarril = 9", kCa,
                 kNotFitting, 0, During::Nothing, true},
        // Another heat of the plan: the laps of the record's runs are heat 1's.
        EditCase{"OtherHeat_Aborted_Yes", LeftAt::Segment2Aborted, "UPDATE HeatRun SET Manga = 2", kCa, kNotFitting,
                 mb::Yes, During::Nothing},
        EditCase{"OtherHeat_LaneChangeWait_No_English", LeftAt::LaneChangeWait, "UPDATE HeatRun SET Manga = 2", kEn,
                 "The state of heat 1 stored in the race file", mb::No, During::Nothing},
        // Config.mangaactual names another heat, or none of the plan, while
        // the record has segment 2 of heat 1 running.
        EditCase{"Running_NoEdit", LeftAt::Segment2Running, "SELECT 1", kCa, "", 0, During::Nothing},
        EditCase{"Running_ConfigHeat2", LeftAt::Segment2Running, "UPDATE Config SET mangaactual = 2", kCa, kNotFitting, 0,
                 During::Nothing},
        EditCase{"Running_ConfigHeat9_English", LeftAt::Segment2Running, "UPDATE Config SET mangaactual = 9", kEn,
                 "The state of heat 1 stored in the race file", 0, During::Nothing},
        // A running or ended segment outside the rotation (0 .. 3).
        EditCase{"Running_SegmentPastTheRotation", LeftAt::Segment2Running, "UPDATE HeatRun SET CambioCarril = 4", kCa,
                 kNotFitting, 0, During::Nothing, true},
        EditCase{"LaneChangeWait_SegmentPastTheRotation_Yes", LeftAt::LaneChangeWait,
                 "UPDATE HeatRun SET CambioCarril = 4", kCa, kNotFitting, mb::Yes, During::Nothing},
        // At rest on segment 2: no run or lap reached segment 4 or the
        // rotation's end.
        EditCase{"AtRest_NoEdit", LeftAt::AtRestOnSegment2, "SELECT 1", kCa, "", 0, During::Nothing},
        EditCase{"AtRest_SegmentAhead_Yes", LeftAt::AtRestOnSegment2, "UPDATE HeatRun SET CambioCarril = 3", kCa,
                 kNotFitting, mb::Yes, During::Nothing},
        EditCase{"AtRest_RotationOver_No_English", LeftAt::AtRestOnSegment2, "UPDATE HeatRun SET CambioCarril = -1", kEn,
                 "The state of heat 1 stored in the race file", mb::No, During::Nothing},
        // The record missing after an abort: told, and the laps decide.
        EditCase{"Aborted_RecordDeleted", LeftAt::Segment2Aborted, "DELETE FROM HeatRun", kCa, kNotFitting, 0,
                 During::Nothing, true},
        EditCase{"Aborted_RecordTableDropped_English", LeftAt::Segment2Aborted, "DROP TABLE HeatRun", kEn,
                 "The state of heat 1 stored in the race file", 0, During::Nothing, true}),
    editName);

}  // namespace abort_resume_end_to_end_test
