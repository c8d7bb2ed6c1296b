// A saved race opened and started through the workspace's buttons; the
// simulator on a pseudo-terminal linked as the configured port sends the
// first heat (countdown, laps on every lane, pause, end), and every lap is
// found once in Historial, on the race screen and in the classification.
#include "HeatScript.h"
#include "LapValues.h"
#include "LiveClassification.h"
#include "PtyKit.h"
#include "RaceHeatRun.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "frmInter32.h"
#include "TestRun.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

// This file's own names, apart from those of the files compiled with it.
namespace race_end_to_end_test {

using namespace vk;
using vk::link::test::waitForLine;
using vk::test::RaceRun;
using vk::link::test::waitUntil;

namespace {

// Drives the race screen from two sources of frames and checks what ends up stored and shown. The
// parameterized test builds the expected heat and its byte stream in memory, has the simulator
// process send the same heat through a port, then follows the data from the capture file to
// Historial, the lane grid, the classification and the phase log. The picture test opens no port:
// it builds frames itself, passes them to decode and walks one heat from waiting to the lane
// change. The screens refresh on timers, so both tests let a tick pass before they read a
// refreshed figure.
const QString kLapsim = QStringLiteral(LAPSIM_PATH);

// One way of sending the same heat. args goes to the simulator process and stream to heatStream,
// so an option that changes the bytes must stand in both, while one that only changes their timing
// belongs in args alone.
struct Variant {
    const char* name;
    QStringList args;
    link::sim::StreamOptions stream;
};
// GoogleTest finds this by argument lookup and prints the variant's name in a failure instead of
// its raw bytes.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class RaceEndToEnd : public ::testing::TestWithParam<Variant> {};

}  // namespace

TEST_P(RaceEndToEnd, EveryLapOfTheFirstHeatReachesHistorialTheScreenAndTheClassification)
{
    const Variant& v = GetParam();
    // These values are repeated as text in the simulator's arguments below. Change both together,
    // because the capture is compared byte for byte with the stream built from here.
    link::sim::HeatOptions heat;
    heat.model = 3;
    heat.lanes = 4;
    heat.laps = 6;
    heat.lapMs = 4000;
    const auto items = link::sim::buildHeat(heat);
    const QByteArray stream = link::sim::heatStream(items, v.stream);

    RaceRun r;
    r.t.dialogs->setDefaultAnswer(mb::No);  // a lost port must never loop on the question
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the simulator's model
    // The seconds between the end of a segment and the automatic lane change. 60 keeps the
    // screen's Timer2 pending long enough for the wait below to see it active and for the test to
    // stop it.
    r.w->tabGeneral->Text2->setText(QStringLiteral("60"));

    QProcess sim;
    QStringList args{QStringLiteral("--link"), r.t.path(QStringLiteral("COM1")), QStringLiteral("--wait"),
                     QStringLiteral("--fast"), QStringLiteral("--baud"), QStringLiteral("56000"),
                     QStringLiteral("--model"), QStringLiteral("3"), QStringLiteral("--lanes"), QStringLiteral("4"),
                     QStringLiteral("--laps"), QStringLiteral("6"), QStringLiteral("--lap-ms"), QStringLiteral("4000")};
    sim.start(kLapsim, args + v.args);
    ASSERT_TRUE(sim.waitForStarted(60000));
    QByteArray out;
    // The port is opened only after this line has come, since COM1 in the working folder is the
    // simulator's link.
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("ready"), out, 60000)) << out.toStdString();
    ASSERT_TRUE(r.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());

    // The operator starts the race from the race panel.
    r.t.dialogs->clear();
    // The dialogs are cleared just before, so the later check of shown() covers only what appears
    // from the start of the race on.
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_TRUE(r.screen()->isVisible());
    // This is the link's own Timer2, not the screen's Timer2 that the wait below looks at.
    ASSERT_TRUE(r.link().timerEnabled(link::LinkTimer::Timer2));
    frmCarreraVPT& screen = *r.screen();
    EXPECT_EQ(screen.lblPan()->text(), "Esperando principio de carrera");
    // With --wait the simulator holds the heat until this line, so no frame comes before the
    // screen is ready for it.
    sim.write("go\n");

    // The lights and the status follow the phases as they come.
    struct PhaseLog : RaceHeatObserver {
        frmCarreraVPT* screen = nullptr;
        QStringList statuses;
        QList<bool> lit2;  // the green light after each phase
        void raceLap(const RaceLap&) override {}
        void racePhase(const link::PhaseEvent&) override
        {
            // The label and the light are read inside the callback, so the expected lists also
            // require that the screen has already handled the phase when this observer is called.
            statuses << screen->lblPan()->text();
            lit2 << screen->Sem(2).lit;
        }
    } log;
    log.screen = &screen;
    ASSERT_TRUE(r.life->heatRun());
    // Must come before waitUntil lets events run, or the first countdown phase would be missing
    // from the log.
    r.life->heatRun()->addObserver(&log);
    const int laps = heat.lanes * heat.laps;
    // Three things must hold: all 24 laps (4 lanes of 6) are stored, the capture has reached its
    // full length, and the end of the heat has started the screen's Timer2. The count uses >= so
    // that duplicates end the wait too and are reported by the checks below. The result is kept
    // and asserted only after the simulator has been shut down.
    const bool done = waitUntil(
        [&] {
            QFile f(r.link().captureFilePath());
            return r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt() >= laps && f.size() >= stream.size() &&
                   screen.Timer2->isActive();
        },
        30000);
    vk::test::passRealTime(200);  // a few more ticks: nothing may come twice
    screen.Timer2->stop();
    sim.write("bye\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(5000)) sim.kill();
    ASSERT_TRUE(done) << r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt() << " laps of " << laps;
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

    // The capture holds every byte sent.
    QFile capture(r.link().captureFilePath());
    ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
    EXPECT_EQ(capture.readAll(), stream);

    // Every lap once in Historial, with its lane, heat, segment and time.
    std::map<std::pair<int, int>, int> expectedTime;  // (lane, lap) -> stored time
    std::map<int, int32_t> bestOfLane;
    std::map<int, QString> bestText;
    for (const auto& it : items) {
        if (!it.isLap) continue;
        const link::LapTime t = link::lapTime(it.frame);
        // A lane's first pass has no lap before it to measure from, so it is stored with NoTime
        // whatever time its frame carries.
        expectedTime[{it.lane, it.lap}] = it.lap == 1 ? laptime::NoTime : t.value;
        // The first pass is left out of the best lap as well. The text is taken from the same
        // frame as the value, so the grid is compared with the counter's own digits.
        if (it.lap >= 2 && (!bestOfLane.count(it.lane) || t.value < bestOfLane[it.lane])) {
            bestOfLane[it.lane] = t.value;
            bestText[it.lane] = link::lapTimeText(it.frame);
        }
    }
    auto db = Database::open(r.path);
    ASSERT_TRUE(db.ok());
    auto q = (*db)->query(QStringLiteral("SELECT CodiPilot, Vuelta, Carril, Tiempo, Manga, CambioCarril FROM Historial"));
    ASSERT_TRUE(q.ok());
    std::map<std::pair<int, int>, int> seen;
    while (q->next()) {
        const int lane = q->value(2).toInt();
        const int lap = q->value(1).toInt();
        // Counting by lane and lap shows both kinds of error: a lost lap leaves fewer than 24
        // keys, and a lap stored twice gives its key a count of 2.
        ++seen[{lane, lap}];
        EXPECT_EQ(q->value(0).toInt(), lane) << "seat k drives lane k + 1 and holds pilot k + 1";
        EXPECT_EQ(q->value(3).toInt(), (expectedTime[{lane, lap}])) << lane << "/" << lap;
        EXPECT_EQ(q->value(4).toInt(), 1);
        EXPECT_EQ(q->value(5).toInt(), 0);
    }
    EXPECT_EQ(seen.size(), size_t(laps));
    for (const auto& [key, count] : seen)
        EXPECT_EQ(count, 1) << "lane " << key.first << " lap " << key.second;

    // The lane grid: laps, totals and best laps of each seat.
    QTableWidget* grid = screen.GEntre();
    for (int k = 0; k < heat.lanes; ++k) {
        // Seats count from 0 and lanes from 1. In this first segment seat k is on lane k + 1, so
        // its laps stand in that lane's column.
        const int c = entre::race::laneColumn(k + 1);
        EXPECT_EQ(grid->item(RaceTables::gridRow(entre::race::lapsRowOf(k)), c)->text(), QString::number(heat.laps))
            << k;
        EXPECT_EQ(grid->item(RaceTables::gridRow(entre::race::bestRowOf(k)), c)->text(), bestText[k + 1]) << k;
        EXPECT_EQ(grid->item(RaceTables::gridRow(entre::race::bestRowOf(k)), entre::race::TotalText)->text(),
                  QStringLiteral("Total vueltas:") + QString(18, QLatin1Char(' ')) + QString::number(heat.laps));
        // The seat's best lap is preceded by its lane in two digits, for example "(01) " and then
        // the time.
        EXPECT_EQ(grid->item(RaceTables::gridRow(entre::race::lastRowOf(k)), entre::race::SeatBest)->text(),
                  QStringLiteral("(%1) ").arg(k + 1, 2, 10, QLatin1Char('0')) + bestText[k + 1]);
    }

    // The classification within its refresh: everyone has 6 laps, the
    // fastest lane leads.
    EXPECT_TRUE(runToTimeout(r.t, *screen.Timer4));
    const Table2D& g = r.session.ArrayGeneral;
    // Only the pilots with codes 1 to 4 drive in this heat, so other rows are passed over.
    for (int i = 0; i < g.rowCount(); ++i)
        if (g.number(i, gen::Code) >= 1 && g.number(i, gen::Code) <= 4) {
            EXPECT_EQ(g.number(i, gen::RaceLaps), heat.laps);
        }
    EXPECT_EQ(r.session.ArrayEntre.text(entre::race::lapsRowOf(0), entre::race::Position), "1");

    // The phases: countdown, race, pause, end; the lights dark and red again.
    EXPECT_EQ(log.statuses, (QStringList{"Start en 2", "Start en 1", "CARRERA", "PAUSA", "Fin pausa", "Final de carrera"}));
    // Each entry belongs to the status at the same place above: the green light comes on with
    // CARRERA, stays on through the pause and goes out at the end.
    EXPECT_EQ(log.lit2, (QList<bool>{false, false, true, true, true, false}));
    EXPECT_EQ(screen.lblPan()->text(), "Final de carrera");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(screen.Sem(i).lit) << i;
    EXPECT_FALSE(screen.Timer1->isActive());
    EXPECT_EQ(r.value(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(), "Empezada");
    EXPECT_EQ(r.value(QStringLiteral("SELECT CambioCarrilActual FROM Config")).toInt(), -1);
    // Holds for the garbage variant too: stray bytes between frames must not count as faults.
    EXPECT_EQ(r.link().faultCount(), 0u);
    r.link().stopTimers();
}

// "split" cuts the stream into small delayed pieces, so its expected bytes equal those of "clean".
// "garbage" gives the amount 9 and the seed 5 to both sides; the shared seed makes the simulator
// and heatStream produce the same noise.
INSTANTIATE_TEST_SUITE_P(
    Race, RaceEndToEnd,
    ::testing::Values(Variant{"clean", {}, {}},
                      Variant{"split", {QStringLiteral("--chunk"), QStringLiteral("7"), QStringLiteral("--chunk-ms"),
                                        QStringLiteral("30")},
                              {}},
                      Variant{"garbage",
                              {QStringLiteral("--garbage"), QStringLiteral("9"), QStringLiteral("--seed"),
                               QStringLiteral("5"), QStringLiteral("--chunk"), QStringLiteral("5"),
                               QStringLiteral("--chunk-ms"), QStringLiteral("4")},
                              {9, 5, false}}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

namespace {
// Completes a frame with the current counter and moves the caller's counter on, so successive
// calls give successive frames. The result of buildFrame is dereferenced unchecked, so the fields
// must form a valid frame. Model 3 matches the entry chosen in cmbContaV.
QByteArray frameBytes(link::sim::FrameFields f, uint8_t& counter)
{
    f.counter = counter;
    counter = link::sim::nextCounter(counter);
    f.model = 3;
    return link::sim::toBytes(*link::sim::buildFrame(f));
}
QByteArray phaseFrame(uint8_t fase, uint8_t& counter)
{
    link::sim::FrameFields f;
    f.tipo = 0x10;
    f.fase = fase;
    return frameBytes(f, counter);
}
QByteArray lapFrame(int lane, int lap, int ms, uint8_t& counter)
{
    link::sim::FrameFields f;
    f.tipo = link::kLapFrame1;
    // The lane is encoded for a model, so the 3 here must agree with the one frameBytes sets.
    link::sim::setLane(f, 3, lane);
    link::sim::setLapNumber(f, lap);
    link::sim::setLapTime(f, ms);
    return frameBytes(f, counter);
}
}  // namespace

// The race screen during a heat and between heats, in both languages; the
// pictures are saved when VELKOR_SHOTS names a folder.
TEST(RaceScreenPictures, DuringAHeatAndBetweenHeatsInBothLanguages)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);
        r.w->tabGeneral->Text2->setText(QStringLiteral("60"));
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        frmCarreraVPT& screen = *r.screen();
        screen.resize(1280, 800);
        // From here on the bytes come only from decode, at moments the test chooses.
        r.readerOff();
        const QString lang = idioma == Arvendo::Castellano ? QStringLiteral("es") : QStringLiteral("en");
        // Pending events run first so that the picture shows the latest state. They run even when
        // no folder is named and nothing is saved.
        auto save = [&](const QString& name) {
            QCoreApplication::processEvents();
            if (const QByteArray dir = qgetenv("VELKOR_SHOTS"); !dir.isEmpty())
                screen.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/race_%1_%2.png").arg(name, lang));
        };
        save(QStringLiteral("waiting"));

        // One counter serves the whole heat, including the phase frame sent after the laps.
        uint8_t counter = 1;
        QByteArray bytes = phaseFrame(0xA1, counter) + phaseFrame(0xA2, counter) + phaseFrame(0xA3, counter);
        const int times[4] = {4210, 4385, 4102, 4550};
        // Times vary around each lane's base: lane 2, lap 3 gives 4385 + 37 * (6 % 5) = 4422 ms.
        // Lane 4 gets no fifth lap, which leaves 19 laps and one lane a lap behind.
        for (int lap = 1; lap <= 5; ++lap)
            for (int lane = 1; lane <= 4; ++lane)
                if (!(lane == 4 && lap == 5)) bytes += lapFrame(lane, lap, times[lane - 1] + 37 * ((lap * lane) % 5), counter);
        r.decode(bytes);
        EXPECT_TRUE(runToTimeout(r.t, *screen.Timer4));
        EXPECT_EQ(screen.lblPan()->text(), idioma == Arvendo::Castellano ? "CARRERA" : "RACE");
        EXPECT_TRUE(screen.Sem(2).lit);
        EXPECT_FALSE(screen.tool(QStringLiteral("sigmanga"))->isEnabled());
        save(QStringLiteral("heat"));
        // The clock's tick shows the race time in the 40-panel screen's caption too.
        EXPECT_TRUE(runToTimeout(r.t, *screen.Timer1));
        ASSERT_TRUE(r.run->inter32());
        EXPECT_EQ(r.run->inter32()->windowTitle(), screen.lblTemps()->text());

        r.decode(phaseFrame(0xA4, counter));
        // With this timer stopped, the lane change happens only through the tool triggered below.
        screen.Timer2->stop();
        ASSERT_TRUE(vk::test::runNow(r.session).phaseReached(HeatPhase::Waiting));  // between segments
        // The phase was set directly on the run, so the screen is told to bring its tools up to
        // date before they are checked.
        Q_EMIT screen.flow().stageChanged();
        screen.Timer1->stop();
        EXPECT_TRUE(screen.tool(QStringLiteral("sigmanga"))->isEnabled());
        save(QStringLiteral("between"));
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt(), 19);

        // The lane change after the heat: every seat on its next lane, the
        // laps of the first segment carried.
        screen.tool(QStringLiteral("cambiocarril"))->trigger();
        EXPECT_TRUE(runToTimeout(r.t, *screen.Timer4));
        // Segments count from 0, so the first lane change leads to 1.
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
        EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lastRowOf(0), entre::race::CurrentLane), 2)
            << "seat 1 drives lane 2";
        // Seat 1 drove all five laps on lane 1, and they stay in its total while it starts on lane
        // 2.
        EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::Carried), 5) << "carried laps";
        save(QStringLiteral("lanechange"));
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    }
}

}  // namespace race_end_to_end_test
