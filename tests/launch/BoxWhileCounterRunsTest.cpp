// A box of the race screen is open and the lap counter moves the heat on
// meanwhile: the answer applies to the heat as the box found it, never to
// the heat as the box closes. Race "R" of 4 lanes, heat 1 = pilots 101-104,
// list 1,2,3,4, lane-change time 2 s, through the race panel's "GO!!", the
// race screen's tools and the lap counter on a pseudo-terminal. After each
// row every Historial row's heat, segment, lane and pilot is checked, and
// each pilot's laps in the general classification.
#include "SimCounter.h"
#include "RunFixture.h"
#include "TestRun.h"
#include "QtPrinters.h"
#include "TabGeneral.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmCarreraGen.h"

#include <QApplication>
#include <QKeyEvent>

#include <QTableWidget>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace box_while_counter_runs_test {

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

constexpr int kLanes = 4;

struct LiveRace : test::RaceRun {
    SimCounter device;
    // The segment the counter runs while a box is open: its start and two
    // laps a lane before the answer, its third lap and its end after.
    std::pair<QByteArray, QByteArray> next;

    explicit LiveRace(uint8_t idioma)
        : RaceRun(SavedRace{QStringLiteral("R"), kLanes, {{101, 102, 103, 104}, {105, 106, 107, 108}},
                            {101, 102, 103, 104, 105, 106, 107, 108}, QStringLiteral("1,2,3,4,"), 1, QString(), {}},
                  idioma)
    {
        EXPECT_TRUE(device.pty.ok() && plugTestCounter(device.pty.slaveName(), QStringLiteral("2")));
        tab.btnGOC->click();
        EXPECT_TRUE(screen());
        t.dialogs->clear();
    }
    int laps() { return value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta > 0")).toInt(); }
    // A whole segment, `laps` laps a lane, and its end; or its abort.
    bool drive(int laps, bool abort = false)
    {
        const int before = this->laps();
        if (!device.sendSegment(laps, abort)) return false;
        return waitUntil([&] {
            return this->laps() >= before + kLanes * laps && screen() &&
                   screen()->heatPhase() == (abort ? HeatPhase::Aborted : HeatPhase::SegmentEnded);
        }, 60000);
    }
    // The counter starts the next segment and its cars drive two laps (the
    // start erases `voided` rows of a void run).
    bool startsAndDrivesTwo(int voided = 0)
    {
        const auto items = device.segmentItems(3);
        next = link::test::split(items, link::test::lapItem(items, kLanes, 2));
        const int before = laps();
        const int run = vk::test::runNow(session).stage().run();
        return device.pty.write(next.first) && waitUntil([&] {
                   return vk::test::runNow(session).stage().run() > run && laps() >= before - voided + kLanes * 2;
               }, 60000);
    }
    // Its third lap a lane and its end.
    bool finishes()
    {
        const int before = laps();
        return device.pty.write(next.second) &&
               waitUntil([&] { return laps() >= before + kLanes && screen()->heatPhase() != HeatPhase::Running; }, 60000);
    }
    QStringList rows()
    {
        return test::queryRows(path, QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot, COUNT(*), MIN(Vuelta), "
                                                    "MAX(Vuelta) FROM Historial WHERE Vuelta > 0 GROUP BY Manga, "
                                                    "CambioCarril, Carril, CodiPilot ORDER BY Manga, CambioCarril, Carril"));
    }
    // Each pilot's laps of the race in the general classification.
    QStringList general()
    {
        QStringList out;
        for (int code = 101; code <= 104; ++code) {
            const int r = session.ArrayGeneral.find(0, gen::Code, qlonglong(code), Table2D::Compare::Long);
            out << QStringLiteral("%1|%2").arg(code).arg(r >= 0 ? session.ArrayGeneral.number(r, gen::RaceLaps) : -1);
        }
        return out;
    }
};

// Segment s (from 0) of list 1,2,3,4 in heat 1 puts pilot 100 + p on lane
// (p - 1 + s) % 4 + 1: "heat|segment|lane|pilot|rows|first lap|last lap".
QStringList segmentRows(int segment, int laps)
{
    QStringList rows;
    for (int lane = 1; lane <= kLanes; ++lane) {
        const int pilot = ((lane - 1 - segment) % kLanes + kLanes) % kLanes + 101;
        rows << QStringLiteral("1|%1|%2|%3|%4|1|%4").arg(segment).arg(lane).arg(pilot).arg(laps);
    }
    return rows;
}

// The box each row opens between the first segment and the second, with
// the lane change of the first already made (segment 2 on the seats).
enum class Box { PreviousLaneChange, RepeatHeat, NextHeat, RepeatLane };

struct Case {
    Box box;
    const char* tool;
    const char* box_es;  // the box's text in Castilian, its start
    const char* box_en;
    int answer;
    bool counterStarts;  // the counter starts segment 2 while the box is open
};

std::string caseName(const ::testing::TestParamInfo<Case>& i)
{
    static const char* boxes[] = {"PreviousLaneChange", "RepeatHeat", "NextHeat", "RepeatLane"};
    return std::string(boxes[int(i.param.box)]) + (i.param.counterStarts ? "_CounterStarts_" : "_CounterStill_") +
           (i.param.answer == mb::Yes ? "Yes" : i.param.answer == mb::No ? "No" : "OK");
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.tool << '/' << c.answer << '/' << c.counterStarts; }

class BoxOpenBetweenSegments : public ::testing::TestWithParam<Case> {};

const QString kStartedEs = QStringLiteral("El cuenta vueltas ha dado la salida en la manga 1 (cambio de carril 2) mientras se "
                                          "esperaba la respuesta: no se ha hecho nada, y la manga sigue como la lleva el "
                                          "cuenta vueltas.");
const QString kStartedEn = QStringLiteral("The lap counter started heat 1 (lane change 2) while the answer was awaited: "
                                          "nothing was done, and the heat goes on as the lap counter runs it.");

}  // namespace

// The command's box is open when the counter starts segment 2 and its cars
// drive two laps a lane: whatever the answer, the command is not carried
// out (a Yes is told what the counter did, in the operator's language),
// and every lap of segment 2 is stored once, in segment 2, under the pilot
// who drives its lane there. Left alone, the same answer carries the
// command out.
TEST_P(BoxOpenBetweenSegments, TheAnswerAppliesToTheHeatTheBoxWasOpenedFor)
{
    const Case c = GetParam();
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        LiveRace race(idioma);
        ASSERT_TRUE(race.drive(2));
        race.laneChange();
        ASSERT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 1);
        race.t.dialogs->clear();
        race.t.dialogs->setDefaultAnswer(mb::No);  // a start's questions, in the rows that start again
        race.t.dialogs->answer(c.answer);
        bool drove = !c.counterStarts;
        if (c.counterStarts) race.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { drove = race.startsAndDrivesTwo(); });
        race.tool(c.tool);
        ASSERT_TRUE(drove);
        const QStringList shown = race.shown();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().trimmed().startsWith(QString::fromUtf8(idioma == Arvendo::English ? c.box_en : c.box_es)))
            << shown.first().toStdString();
        const bool refused = c.counterStarts && c.answer != mb::No;
        if (refused) {
            ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
            EXPECT_EQ(shown[1], idioma == Arvendo::English ? kStartedEn : kStartedEs);
        }
        if (!c.counterStarts) {
            // Nothing moved the heat: the answer is carried out (or declined).
            const ActiveRun& run = vk::test::runNow(race.session);
            if (c.answer == mb::No) {
                EXPECT_EQ(run.CambioCarrilEnCurso(), 1);
                EXPECT_EQ(race.rows(), segmentRows(0, 2));
            } else if (c.box == Box::PreviousLaneChange) {
                EXPECT_EQ(run.CambioCarrilEnCurso(), 0);
            } else if (c.box == Box::NextHeat) {
                EXPECT_EQ(run.MangaEnCurso(), 2);
            }
            continue;
        }
        if (c.box == Box::RepeatHeat) ASSERT_TRUE(race.screen()) << "the heat was not restarted";
        ASSERT_TRUE(race.finishes());
        race.screen()->Timer2->stop();
        EXPECT_EQ(vk::test::runNow(race.session).MangaEnCurso(), 1);
        EXPECT_EQ(race.rows(), segmentRows(0, 2) + segmentRows(1, 3));
        EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer4));
        EXPECT_EQ(race.general(), (QStringList{"101|5", "102|5", "103|5", "104|5"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HeatBoxes, BoxOpenBetweenSegments,
    ::testing::Values(
        Case{Box::PreviousLaneChange, "cambioant", "Ya hay tiempos en el próximo carril!!!",
             "There are already timings in the next lane!!!", mb::OK, true},
        Case{Box::PreviousLaneChange, "cambioant", "Ya hay tiempos en el próximo carril!!!",
             "There are already timings in the next lane!!!", mb::OK, false},
        Case{Box::RepeatHeat, "repmanga", "Seguro que quiere eliminar todos los datos de esta manga?",
             "Are you sure you want to erase all data of this heat?", mb::Yes, true},
        Case{Box::RepeatHeat, "repmanga", "Seguro que quiere eliminar todos los datos de esta manga?",
             "Are you sure you want to erase all data of this heat?", mb::No, true},
        Case{Box::NextHeat, "sigmanga", "La manga 1 tiene vueltas grabadas", "Heat 1 has laps stored", mb::Yes, true},
        Case{Box::NextHeat, "sigmanga", "La manga 1 tiene vueltas grabadas", "Heat 1 has laps stored", mb::Yes, false},
        Case{Box::RepeatLane, "repecarril", "Seguro que quiere eliminar los datos del carril?",
             "Are you sure you want to erase the lane data?", mb::Yes, true}),
    caseName);

// The boxes of the segment's follow-ups: the acknowledgement of the lane
// change (lane-change time 0) and the question after an abort. The counter
// starts segment 2 while the box is open: the lanes change at the start, the
// aborted run's laps go, and the answer moves nothing more.
TEST(FollowUpBoxes, TheCounterStartingWhileTheBoxIsOpenLeavesTheAnswerNothingToDo)
{
    struct Row {
        const char* what;
        bool abort;  // segment 2 aborted after two laps a lane: the question
        int answer;
    };
    for (const Row row : {Row{"acknowledgement", false, mb::OK}, Row{"question, repeat", true, mb::Yes},
                          Row{"question, next lane", true, mb::No}}) {
        for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
            SCOPED_TRACE(row.what);
            SCOPED_TRACE(int(idioma));
            LiveRace race(idioma);
            ASSERT_TRUE(race.drive(2));
            if (!row.abort) {
                // Lane-change time 0 on the general tab, taken at the race
                // screen's activation: the change waits for the operator.
                race.w->tabGeneral->Text2->setText(QStringLiteral("0"));
                race.screen()->Form_Activate();
            }
            int voided = 0;
            if (row.abort) {
                race.laneChange();
                ASSERT_TRUE(race.drive(2, true));
                voided = kLanes * 2;
            }
            race.t.dialogs->clear();
            race.t.dialogs->answer(row.answer);
            bool drove = false;
            race.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) { drove = race.startsAndDrivesTwo(voided); });
            ASSERT_TRUE(runToTimeout(race.t, row.abort ? *race.screen()->Timer3 : *race.screen()->Timer2));
            ASSERT_TRUE(drove);
            const QStringList shown = race.shown();
            ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
            EXPECT_EQ(shown[0], row.abort ? race.screen()->model().mensaje(12)
                                          : QStringLiteral("Haga click en Aceptar para continuar con el cambio de carril"));
            EXPECT_EQ(shown[1], idioma == Arvendo::English ? kStartedEn : kStartedEs);
            EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 1);
            ASSERT_TRUE(race.finishes());
            race.screen()->Timer2->stop();
            EXPECT_EQ(race.rows(), segmentRows(0, 2) + segmentRows(1, 3));
            EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer4));
            EXPECT_EQ(race.general(), (QStringList{"101|5", "102|5", "103|5", "104|5"}));
        }
    }
}

// "Vuelta +" and "Vuelta -" opened at the end of segment 1 for lane 2:
// while the operator types, the lane change comes at its time and the
// counter starts segment 2. The lap added or removed is stored in segment
// 1, under the pilot who drove lane 2 there, and counts for him.
TEST(CorrectionBoxes, ALapCorrectionTypedAtTheEndLandsInTheSegmentItWasTypedFor)
{
    for (const bool add : {true, false}) {
        SCOPED_TRACE(add);
        LiveRace race(Arvendo::Castellano);
        ASSERT_TRUE(race.drive(2));
        bool drove = false;
        const auto typed = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
            box->mskMasMenos->setText(QStringLiteral("2"));
            race.laneChange();
            drove = race.startsAndDrivesTwo();
            box->Command12->click();  // "Aceptar"
        });
        race.tool(add ? "mas" : "menos");
        ASSERT_TRUE(drove);
        ASSERT_TRUE(race.finishes());
        race.screen()->Timer2->stop();
        EXPECT_EQ(race.rows(), segmentRows(0, 2) + segmentRows(1, 3));
        EXPECT_EQ(test::queryRows(race.path, QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot, Vuelta FROM "
                                                            "Historial WHERE Vuelta <= 0")),
                  QStringList{add ? "1|0|2|102|0" : "1|0|2|102|-1"});
        EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer4));
        EXPECT_EQ(race.general(), (QStringList{"101|5", add ? "102|6" : "102|4", "103|5", "104|5"}));
    }
}

// "Mod. Man." typed for lane 2 (5 laps, 2.950 on lap 3) while the counter
// runs the lane segment the box was opened for: the result was typed before
// the segment's laps came, and comes too late for them. "Aceptar" > "Sí" is
// refused and the operator told, in his language; every lap the counter
// sent stays, once, where it was driven, and no manual row is stored.
TEST(CorrectionBoxes, AManualResultTheCounterRanPastIsRefusedAndTold)
{
    enum class While { SegmentOneRunsAndItsLaneChangeComes, TheNextStartAndTwoLaps, TwoLapsWithNoCountdown };
    struct Row {
        While counter;
        uint8_t idioma;
        const char* told;
    };
    for (const Row row :
         {Row{While::SegmentOneRunsAndItsLaneChangeComes, Arvendo::English,
              "The lap counter started heat 1 (lane change 1) while the answer was awaited: nothing was done, and the "
              "heat goes on as the lap counter runs it."},
          Row{While::TheNextStartAndTwoLaps, Arvendo::Castellano,
              "El cuenta vueltas ha dado la salida en la manga 1 (cambio de carril 2) mientras se esperaba la respuesta: "
              "no se ha hecho nada, y la manga sigue como la lleva el cuenta vueltas."},
          Row{While::TwoLapsWithNoCountdown, Arvendo::English,
              "The lap counter started heat 1 (lane change 2) while the answer was awaited: nothing was done, and the "
              "heat goes on as the lap counter runs it."}}) {
        SCOPED_TRACE(int(row.counter));
        LiveRace race(row.idioma);
        if (row.counter != While::SegmentOneRunsAndItsLaneChangeComes) {
            ASSERT_TRUE(race.drive(2));
            race.laneChange();
        }
        race.t.dialogs->clear();
        bool drove = false;
        const auto typed = test::whileModal<frmModMan>([&](frmModMan* m) {
            switch (row.counter) {
            case While::SegmentOneRunsAndItsLaneChangeComes:
                drove = race.drive(3);
                race.laneChange();
                break;
            case While::TheNextStartAndTwoLaps: drove = race.startsAndDrivesTwo(); break;
            case While::TwoLapsWithNoCountdown: {
                // The segment's frames from its first lap on.
                const auto items = race.device.segmentItems(3);
                size_t first = 0;
                while (first < items.size() && !items[first].isLap) ++first;
                const int before = race.laps();
                race.next = link::test::split(items, link::test::lapItem(items, kLanes, 2));
                race.next.first = race.next.first.mid(
                    link::test::split(items, first - 1).first.size());
                drove = race.device.pty.write(race.next.first) &&
                        waitUntil([&] { return race.laps() >= before + kLanes * 2; }, 60000);
                break;
            }
            }
            m->GModMan->item(1, 1)->setText(QStringLiteral("5"));
            m->GModMan->item(1, 2)->setText(QStringLiteral("2.950"));
            m->GModMan->item(1, 3)->setText(QStringLiteral("3"));
            race.t.dialogs->answer(mb::Yes);
            race.t.dialogs->answer(mb::OK);
            m->Command17->click();  // "Aceptar"
        });
        race.tool("ModMan");
        ASSERT_TRUE(drove);
        const QStringList shown = race.shown();
        ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
        EXPECT_EQ(shown[1], QString::fromUtf8(row.told));
        EXPECT_EQ(race.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta <= 0 OR Tiempo = 2950")).toInt(), 0)
            << "no manual row";
        if (row.counter == While::SegmentOneRunsAndItsLaneChangeComes) {
            EXPECT_EQ(race.rows(), segmentRows(0, 3));
            continue;
        }
        ASSERT_TRUE(race.finishes());
        race.screen()->Timer2->stop();
        EXPECT_EQ(race.rows(), segmentRows(0, 2) + segmentRows(1, 3));
    }
}

// "Mod. Man." where no run of the counter came since the box opened: the
// segment the seats were put back on ("Cambio de carril anterior") gets
// lane 2's result typed, under the pilot who drove lane 2 there and with
// his run; his other laps and every other lane stay.
TEST(CorrectionBoxes, AManualResultTheCounterLeftAloneReplacesTheLanesResult)
{
    LiveRace race(Arvendo::Castellano);
    ASSERT_TRUE(race.drive(3));
    race.laneChange();
    race.t.dialogs->answer(mb::OK);  // "Ya hay tiempos en el próximo carril!!!"
    race.tool("cambioant");
    ASSERT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 0);
    race.t.dialogs->clear();
    const auto typed = test::whileModal<frmModMan>([&](frmModMan* m) {
        m->GModMan->item(1, 1)->setText(QStringLiteral("5"));
        m->GModMan->item(1, 2)->setText(QStringLiteral("2.950"));
        m->GModMan->item(1, 3)->setText(QStringLiteral("3"));
        race.t.dialogs->answer(mb::Yes);
        m->Command17->click();
    });
    race.tool("ModMan");
    EXPECT_EQ(race.shown(), QStringList{QStringLiteral("Seguro que quiere continuar?")});
    EXPECT_EQ(test::queryRows(race.path, QStringLiteral("SELECT CambioCarril, Carril, CodiPilot, Vuelta, Tiempo, Run FROM "
                                                       "Historial WHERE Carril = 2 ORDER BY rowid")),
              (QStringList{"0|2|102|3|2950|1", "0|2|102|5|9999999|1"}));
    EXPECT_EQ(race.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Carril <> 2")).toInt(), 9);
    EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 0);
}

// "Vuelta +" typed for lane 1 (pilot 101) while segment 1 runs and left
// open; the counter aborts it, and the abort's question comes over the box.
// Answered "Sí" (and the erase "Sí"), the run's laps go: the lap typed for
// that run is refused and the operator told, and counts nowhere, not in the
// rerun. Answered "No", the aborted run's laps count, and so does the lap
// typed for it, stored with that run.
TEST(CorrectionBoxes, ALapTypedForARunTheOperatorVoidsIsRefusedAndTold)
{
    struct Row {
        bool repeat;
        uint8_t idioma;
        const char* told;  // none when the lap is stored
    };
    for (const Row row : {Row{true, Arvendo::Castellano,
                              "Las vueltas de la manga 1 (cambio de carril 1) se han anulado mientras se esperaba la "
                              "respuesta: no se ha hecho nada."},
                          Row{true, Arvendo::English,
                              "The laps of heat 1 (lane change 1) were voided while the answer was awaited: nothing was "
                              "done."},
                          Row{false, Arvendo::Castellano, nullptr}}) {
        SCOPED_TRACE(row.repeat);
        SCOPED_TRACE(int(row.idioma));
        LiveRace race(row.idioma);
        ASSERT_TRUE(race.startsAndDrivesTwo());
        race.t.dialogs->clear();
        bool voided = false;
        const auto typed = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
            box->mskMasMenos->setText(QStringLiteral("1"));
            ASSERT_TRUE(race.device.phase(link::Phase::FaseAbortada));
            ASSERT_TRUE(waitUntil([&] { return race.screen()->heatPhase() == HeatPhase::Aborted; }, 30000));
            race.t.dialogs->answer(row.repeat ? mb::Yes : mb::No);  // the question
            if (row.repeat) race.t.dialogs->answer(mb::Yes);        // "Seguro que quiere eliminar los datos del carril?"
            ASSERT_TRUE(runToTimeout(race.t, *race.screen()->Timer3));
            voided = race.laps() == 0;
            race.t.dialogs->answer(mb::OK);
            box->Command12->click();  // "Aceptar"
        });
        race.tool("mas");
        EXPECT_EQ(voided, row.repeat);
        const QStringList shown = race.shown();
        if (row.told) {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.last(), QString::fromUtf8(row.told));
            EXPECT_EQ(race.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Vuelta <= 0")).toInt(), 0);
            // The counter runs the segment again: 2 laps a lane, none more for 101.
            ASSERT_TRUE(race.startsAndDrivesTwo());
            EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 0);
        } else {
            EXPECT_EQ(test::queryRows(race.path, QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot, Vuelta, Run "
                                                               "FROM Historial WHERE Vuelta <= 0")),
                      QStringList{"1|0|1|101|0|1"});
        }
        EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer4));
        EXPECT_EQ(race.general(), row.repeat ? (QStringList{"101|2", "102|2", "103|2", "104|2"})
                                             : (QStringList{"101|3", "102|2", "103|2", "104|2"}));
    }
}

// Segment 1 aborted after two laps a lane, the question answered "Sí" and
// the erase "Sí": its run's laps are gone. A box opened after that, with
// the cars still, writes to segment 1 as it stands: "Vuelta +" for lane 1
// (pilot 101, from the standings: the race screen's tool is off between
// segments) and "Mod. Man." for lane 2 (102: 5 laps, 2.950 on lap 3) are
// stored, with no run (none of the segment's stands), and nothing is told.
// The counter then runs the segment again, two laps a lane: each lane counts
// its highest lap and the laps typed.
TEST(CorrectionBoxes, ABoxOpenedAfterTheAbortedRunWasErasedWritesItsLaps)
{
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        LiveRace race(Arvendo::Castellano);
        ASSERT_TRUE(race.startsAndDrivesTwo());
        ASSERT_TRUE(race.device.phase(link::Phase::FaseAbortada));
        ASSERT_TRUE(waitUntil([&] { return race.screen()->heatPhase() == HeatPhase::Aborted; }, 30000));
        race.t.dialogs->clear();
        race.t.dialogs->answer(mb::Yes);  // "Quiere repetir el carril?"
        race.t.dialogs->answer(mb::Yes);  // "Seguro que quiere eliminar los datos del carril?"
        ASSERT_TRUE(runToTimeout(race.t, *race.screen()->Timer3));
        ASSERT_EQ(race.laps(), 0);
        race.t.dialogs->clear();
        if (manual) {
            const auto typed = test::whileModal<frmModMan>([&](frmModMan* m) {
                m->GModMan->item(1, 1)->setText(QStringLiteral("5"));
                m->GModMan->item(1, 2)->setText(QStringLiteral("2.950"));
                m->GModMan->item(1, 3)->setText(QStringLiteral("3"));
                race.t.dialogs->answer(mb::Yes);  // "Seguro que quiere continuar?"
                m->Command17->click();            // "Aceptar"
            });
            race.tool("ModMan");
            EXPECT_EQ(race.shown(), QStringList{QStringLiteral("Seguro que quiere continuar?")});
        } else {
            race.tool("carreragen");
            frmCarreraGen* standings = race.run->standings();
            ASSERT_TRUE(standings);
            const auto typed = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
                box->mskMasMenos->setText(QStringLiteral("1"));
                box->Command12->click();  // "Aceptar"
            });
            QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
            QApplication::sendEvent(standings, &plus);
            ASSERT_TRUE(typed.ran());
            EXPECT_TRUE(race.shown().isEmpty()) << race.shown().join('|').toStdString();
        }
        EXPECT_EQ(test::queryRows(race.path, QStringLiteral("SELECT Manga, CambioCarril, Carril, CodiPilot, Vuelta, "
                                                           "Tiempo, Run FROM Historial ORDER BY rowid")),
                  manual ? (QStringList{"1|0|2|102|3|2950|", "1|0|2|102|5|9999999|"})
                         : QStringList{"1|0|1|101|0|9999999|"});
        ASSERT_TRUE(race.startsAndDrivesTwo());
        EXPECT_EQ(vk::test::runNow(race.session).CambioCarrilEnCurso(), 0);
        EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer4));
        EXPECT_EQ(race.general(), manual ? (QStringList{"101|2", "102|5", "103|2", "104|2"})
                                         : (QStringList{"101|3", "102|2", "103|2", "104|2"}));
    }
}

// "Finalizar Manga" between segments 1 and 2; while the coma panel shows
// (the link's reader and decoder off), the counter starts segment 2, or
// sends its laps with no countdown, and two laps a lane come. "Aceptar la
// coma" decodes them where they were driven (heat 1, segment 2): the heat
// goes on, so the accept is refused and the operator told, and the heat has
// no result. Every lap is stored once.
TEST(ComaBox, TheComaAcceptedOverARunTheCounterBeganIsRefusedAndTold)
{
    struct Row {
        bool countdown;
        uint8_t idioma;
        const char* told;
    };
    for (const Row row : {Row{true, Arvendo::English,
                              "The lap counter started heat 1 (lane change 2) while the answer was awaited: nothing was "
                              "done, and the heat goes on as the lap counter runs it."},
                          Row{false, Arvendo::Castellano,
                              "El cuenta vueltas ha dado la salida en la manga 1 (cambio de carril 2) mientras se esperaba "
                              "la respuesta: no se ha hecho nada, y la manga sigue como la lleva el cuenta vueltas."}}) {
        SCOPED_TRACE(row.countdown);
        LiveRace race(row.idioma);
        ASSERT_TRUE(race.drive(2));
        race.laneChange();
        race.tool("finmanga");
        ASSERT_TRUE(race.screen()->comaEntry().visible());
        const auto items = race.device.segmentItems(3);
        size_t first = 0;
        while (!row.countdown && first < items.size() && !items[first].isLap) ++first;
        race.next = link::test::split(items, link::test::lapItem(items, kLanes, 2));
        if (first > 0) race.next.first = race.next.first.mid(link::test::split(items, first - 1).first.size());
        ASSERT_TRUE(race.device.pty.write(race.next.first));
        vk::test::passRealTime(300);
        race.t.dialogs->clear();
        race.t.dialogs->answer(mb::OK);
        race.screen()->Command9_Click();  // "Aceptar la coma"
        EXPECT_FALSE(race.screen()->comaEntry().visible());
        EXPECT_EQ(race.shown(), QStringList{QString::fromUtf8(row.told)});
        EXPECT_EQ(race.value(QStringLiteral("SELECT COUNT(*) FROM General")).toInt(), 0) << "no result of a heat that goes on";
        ASSERT_TRUE(race.finishes());
        race.screen()->Timer2->stop();
        EXPECT_EQ(race.rows(), segmentRows(0, 2) + segmentRows(1, 3));
        EXPECT_TRUE(runToTimeout(race.t, *race.screen()->Timer4));
        EXPECT_EQ(race.general(), (QStringList{"101|5", "102|5", "103|5", "104|5"}));
    }
}

}  // namespace box_while_counter_runs_test
