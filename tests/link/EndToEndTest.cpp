// The simulator on a pseudo-terminal feeds a heat at 56000 baud into the
// program's port; the link runs on its real timers.
#include "Arvendo.h"
#include "HeatScript.h"
#include "LinkTestKit.h"
#include "LinkTimers.h"
#include "MSComm.h"
#include "PtyKit.h"
#include "TestKit.h"
#include "TestRun.h"

#include <QFile>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace end_to_end_test {

using namespace vk;
using namespace vk::link;
using namespace vk::link::test;

namespace {

// LAPSIM_PATH has to be a string literal defined at compile time, because QStringLiteral takes
// nothing else.
const QString kLapsim = QStringLiteral(LAPSIM_PATH);

// One way of sending the same heat. args tells the simulator process what to do and stream tells
// heatStream which bytes to expect, so the two must agree: "--garbage 9 --seed 5" goes with {9, 5,
// false}. The chunk arguments have no counterpart in stream, as they change when bytes arrive and
// not which.
struct Variant {
    const char* name;
    QStringList args;       // extra lapsim arguments
    sim::StreamOptions stream;
    bool expectSplit;       // a decoder tick must have found a frame half-received
    bool replay = false;    // the simulator replays a capture file of the heat
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in Variant's namespace.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// Writes the script's items in the form RecordingScreen records, so that the two lists compare
// directly: phase 0xA1 gives "A1 P0". Lap times are read from the frame with lapTime. Garbage and
// repeated frames belong to the stream and not to the items, so they are never expected on the
// screen.
QStringList expectedEvents(const std::vector<sim::ScriptItem>& items)
{
    QStringList out;
    for (const auto& it : items) {
        if (it.isLap)
            out << QStringLiteral("lap %1 #%2 t=%3").arg(it.lane).arg(it.lap).arg(lapTime(it.frame).value);
        else
            out << QStringLiteral("A%1 P0").arg(static_cast<int>(it.phase) - 0xA0);
    }
    return out;
}

class EndToEnd : public ::testing::TestWithParam<Variant> {};

}  // namespace

// Builds the heat twice, here with buildHeat and in the simulator from its arguments, and sends
// the simulator's bytes through the port and the link. The capture file is then compared with the
// raw stream, and the screen's events with the script.
TEST_P(EndToEnd, HeatArrivesWholeInTheCaptureAndTheScreen)
{
    const Variant& v = GetParam();
    sim::HeatOptions heat;
    // These four values must equal the --model, --lanes, --laps and --lap-ms arguments below; a
    // difference would make the two heats differ.
    heat.model = 3;
    heat.lanes = 4;
    heat.laps = 6;
    heat.lapMs = 4000;
    const auto items = sim::buildHeat(heat);
    const QByteArray stream = sim::heatStream(items, v.stream);
    const QStringList expected = expectedEvents(items);

    vk::test::TestApp t;
    t.dialogs->setDefaultAnswer(mb::No);  // a lost port must never loop on the question
    MSComm comm;
    // Port 1 is looked up as COM1 in this folder, which is where the simulator is told to put its
    // link.
    comm.setWorkingFolder(t.app.DirInicial);
    ASSERT_TRUE(comm.setCommPort(1).ok());
    ASSERT_TRUE(comm.setSettings(QStringLiteral("56000,N,8,1")).ok());
    comm.setInBufferSize(2048);
    comm.setInputMode(MSComm::comInputModeBinary);

    RaceSession session;
    vk::test::liveRun(session);
    LapCounterLink link(t.app, &comm);
    link.setSession(&session);
    RecordingScreen screen;
    link.registerRun(RunKind::RaceHeat, &screen);
    link.setConfiguredModelIndex(1);
    link.setRaceLaneCountText(QStringLiteral("4"));
    link.setRaceName(QStringLiteral("Trofeo e2e"));
    LinkTimers timers(link, t.app.clock());
    bool split = false;
    // These count timer firings, not bytes or frames; they serve later to show that both timers
    // went on running after the heat was in.
    int reads = 0, decodes = 0;
    QObject::connect(timers.Timer1(), &ClockTimer::timeout, [&] { ++reads; });
    QObject::connect(timers.Timer2(), &ClockTimer::timeout, [&] { ++decodes; });
    QObject::connect(timers.Timer2(), &ClockTimer::timeout, [&] {
        // A position above 0 and below the end marker's means that the assembler holds the
        // beginning of a frame whose rest has not come.
        const int16_t pos = link.decoder().assembler.PosTrama;
        if (pos > 0 && pos < MarcaFin) split = true;
    });

    QProcess sim;
    QStringList args{QStringLiteral("--link"), t.path(QStringLiteral("COM1")), QStringLiteral("--wait"),
                     QStringLiteral("--fast"), QStringLiteral("--baud"), QStringLiteral("56000"),
                     QStringLiteral("--model"), QStringLiteral("3"), QStringLiteral("--lanes"), QStringLiteral("4"),
                     QStringLiteral("--laps"), QStringLiteral("6"), QStringLiteral("--lap-ms"), QStringLiteral("4000")};
    args += v.args;
    if (v.replay) {
        // The file holds the same stream the test expects, so a replay must pass the same checks.
        // It is closed before the simulator starts, so that its bytes are on disk.
        QFile file(t.path(QStringLiteral("earlier.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stream);
        file.close();
        args << QStringLiteral("--replay") << file.fileName();
    }
    sim.start(kLapsim, args);
    ASSERT_TRUE(sim.waitForStarted(60000));
    QByteArray out;
    // With --wait the simulator sends nothing until it reads "go". The "ready" line shows that its
    // link can be opened, and "go" is written only once the port is open and both timers run, so
    // no byte is missed.
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("ready"), out, 60000)) << out.toStdString();

    ASSERT_TRUE(succeeded(comm.setPortOpen(true)));
    link.startRun();
    ASSERT_TRUE(timers.Timer1()->isActive());
    ASSERT_TRUE(timers.Timer2()->isActive());
    sim.write("go\n");

    // Waits for both the events and the capture, since either may be complete first. The
    // comparisons are "at least", so surplus events or bytes end the wait and are then caught by
    // the exact checks below.
    const bool done = waitUntil(
        [&] {
            QFile f(link.captureFilePath());
            return screen.events.size() >= expected.size() && f.size() >= stream.size();
        },
        30000);
    // A few more reads and decoder ticks run over what has come: nothing may
    // come twice.
    const int readsBefore = reads, decodesBefore = decodes;
    const bool ranOn =
        done && waitUntil([&] { return reads >= readsBefore + 3 && decodes >= decodesBefore + 3; }, 30000);
    // The timers stop before the simulator ends, or the reader could find the port lost and ask
    // about it, and the check for no dialogs would fail. All this comes before the assertions,
    // because a failing ASSERT leaves the test at once.
    link.stopTimers();
    sim.write("bye\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(5000)) sim.kill();
    comm.setPortOpen(false);

    ASSERT_TRUE(done) << "events " << screen.events.size() << " of " << expected.size();
    ASSERT_TRUE(ranOn) << "reads " << reads - readsBefore << ", decoder ticks " << decodes - decodesBefore;
    QFile f(link.captureFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The capture keeps the garbage and the repeated frames too, while the screen must show
    // neither.
    EXPECT_EQ(f.readAll(), stream) << "the capture holds exactly the bytes sent";
    EXPECT_EQ(screen.events, expected) << "every phase and lap once, in order";
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
    if (v.expectSplit) {
        EXPECT_TRUE(split) << "no decoder tick saw a frame half-received";
    }
}

// In "split", a 21-byte frame comes in pieces of 7 bytes, 30 ms apart, which leaves gaps inside a
// frame for a decoder tick to fall into. The names become part of the test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Link, EndToEnd,
    ::testing::Values(Variant{"clean", {}, {}, false},
                      Variant{"split", {QStringLiteral("--chunk"), QStringLiteral("7"), QStringLiteral("--chunk-ms"),
                                        QStringLiteral("30")},
                              {},
                              true},
                      Variant{"garbage",
                              {QStringLiteral("--garbage"), QStringLiteral("9"), QStringLiteral("--seed"),
                               QStringLiteral("5"), QStringLiteral("--chunk"), QStringLiteral("5"),
                               QStringLiteral("--chunk-ms"), QStringLiteral("4")},
                              {9, 5, false},
                              false},
                      Variant{"repeats", {QStringLiteral("--dup")}, {0, 1, true}, false},
                      Variant{"replay", {}, {4, 3, false}, false, true}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

// Here the simulator writes to a file without any port, and the file must match, byte for byte,
// the stream built in this process from the same options.
TEST(Lapsim, OutWritesTheSameBytesAsTheScript)
{
    vk::test::TestApp t;
    const QString file = t.path(QStringLiteral("heat.bin"));
    QProcess sim;
    sim.start(kLapsim, {QStringLiteral("--out"), file, QStringLiteral("--model"), QStringLiteral("2"),
                        QStringLiteral("--lanes"), QStringLiteral("3"), QStringLiteral("--laps"), QStringLiteral("4"),
                        QStringLiteral("--lap-ms"), QStringLiteral("7250"), QStringLiteral("--abort"),
                        QStringLiteral("--garbage"), QStringLiteral("3"), QStringLiteral("--seed"), QStringLiteral("9")});
    ASSERT_TRUE(sim.waitForFinished(10000));
    ASSERT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    sim::HeatOptions heat;
    heat.model = 2;
    heat.lanes = 3;
    heat.laps = 4;
    heat.lapMs = 7250;
    heat.abort = true;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto items = sim::buildHeat(heat);
    EXPECT_EQ(f.readAll(), sim::heatStream(items, {3, 9, false}));
    EXPECT_EQ(items.back().phase, Phase::FaseAbortada);
    // The 12 is 3 lanes times 4 laps, and the final 1 is the abort that closes the heat.
    EXPECT_EQ(items.size(), 3u + 12u + 2u + 1u);

    // Two segments, the first ending with A4 and the abort 1.2 s later.
    QProcess afterEnd;
    // Writes to the same path again; the comparison at the end of this part holds only if the
    // earlier contents were replaced.
    afterEnd.start(kLapsim, {QStringLiteral("--out"), file, QStringLiteral("--lanes"), QStringLiteral("2"),
                             QStringLiteral("--laps"), QStringLiteral("1"), QStringLiteral("--no-pause"),
                             QStringLiteral("--segments"), QStringLiteral("2"), QStringLiteral("--abort-after-end"),
                             QStringLiteral("1"), QStringLiteral("--abort-delay-ms"), QStringLiteral("1200")});
    ASSERT_TRUE(afterEnd.waitForFinished(10000));
    ASSERT_EQ(afterEnd.exitCode(), 0) << afterEnd.readAllStandardError().toStdString();
    sim::HeatOptions first;
    first.lanes = 2;
    first.laps = 1;
    first.pause = false;
    first.abortAfterEndMs = 1200;
    const auto one = sim::buildHeat(first);
    // With 2 lanes of 1 lap there are 2 laps, and the last 2 items are the end phase and the abort
    // after it.
    ASSERT_EQ(one.size(), 3u + 2u + 2u);
    EXPECT_EQ(one[one.size() - 2].phase, Phase::FaseFinCarrera);
    EXPECT_EQ(one.back().phase, Phase::FaseAbortada);
    EXPECT_EQ(one.back().atMs - one[one.size() - 2].atMs, 1200);
    sim::HeatOptions second = first;
    second.abortAfterEndMs = -1;
    // The second segment goes on from the counter of the first one's last frame; starting afresh
    // would give other bytes than the simulator's.
    second.firstCounter = sim::nextCounter(one.back().frame[NumContador]);
    const auto two = sim::buildHeat(second);
    EXPECT_EQ(two.back().phase, Phase::FaseFinCarrera);
    QFile both(file);
    ASSERT_TRUE(both.open(QIODevice::ReadOnly));
    EXPECT_EQ(both.readAll(), sim::heatStream(one, {}) + sim::heatStream(two, {}));

    QProcess bad;
    // A lane count of 40 must be refused with a non-zero exit code.
    bad.start(kLapsim, {QStringLiteral("--lanes"), QStringLiteral("40")});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_NE(bad.exitCode(), 0);
}

// Cuts the port in the middle of a heat. The reader must ask once and stay off after No, while the
// decoder works on through what was already stored.
TEST(EndToEndLostPort, ReaderStopsAfterTheQuestionAndTheDecoderFinishesTheBuffer)
{
    vk::test::TestApp t;
    t.dialogs->setDefaultAnswer(mb::No);
    MSComm comm;
    comm.setWorkingFolder(t.app.DirInicial);
    ASSERT_TRUE(comm.setCommPort(2).ok());
    ASSERT_TRUE(comm.setSettings(QStringLiteral("56000,N,8,1")).ok());
    RaceSession session;
    vk::test::liveRun(session);
    LapCounterLink link(t.app, &comm);
    link.setSession(&session);
    RecordingScreen screen;
    link.registerRun(RunKind::RaceHeat, &screen);
    link.setConfiguredModelIndex(1);
    link.setRaceLaneCountText(QStringLiteral("4"));
    LinkTimers timers(link, t.app.clock());

    // Lanes and model keep their defaults here and are not passed to the simulator either, so both
    // sides must have the same defaults.
    sim::HeatOptions heat;
    heat.lapMs = 2000;
    heat.laps = 50;
    const QStringList expected = expectedEvents(sim::buildHeat(heat));

    QProcess sim;
    sim.start(kLapsim, {QStringLiteral("--link"), t.path(QStringLiteral("COM2")), QStringLiteral("--wait"),
                        QStringLiteral("--laps"), QStringLiteral("50"), QStringLiteral("--lap-ms"),
                        QStringLiteral("2000"), QStringLiteral("--speed"), QStringLiteral("20")});
    ASSERT_TRUE(sim.waitForStarted(60000));
    QByteArray out;
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("ready"), out, 60000));
    ASSERT_TRUE(succeeded(comm.setPortOpen(true)));
    link.startRun();
    sim.write("go\n");
    ASSERT_TRUE(waitUntil([&] { return screen.events.size() >= 6; }, 60000));
    sim.kill();  // the device is unplugged mid-heat; its link is left dangling
    sim.waitForFinished(5000);

    const bool asked = waitUntil([&] { return !t.dialogs->shown().isEmpty(); }, 60000);
    // The write pointer stands on the last stored byte, so the buffer is used up only when the
    // read pointer has passed it: after 21 bytes, 20 and 21.
    const bool drained = waitUntil([&] { return link.PunteroLectura() > link.PunteroEscritura(); }, 60000);
    // Both states are noted before stopTimers, which would turn the decoder off as well.
    const bool readerOn = timers.Timer1()->isActive();
    const bool decoderOn = timers.Timer2()->isActive();
    link.stopTimers();
    comm.setPortOpen(false);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(drained);
    EXPECT_FALSE(readerOn) << "No leaves the reader off";
    EXPECT_TRUE(decoderOn);
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown().front().title, kReconnectTitle);
    EXPECT_EQ(t.app.Respuesta, mb::No);
    // Fewer events than the whole heat shows that the cut really fell inside it. How many came
    // varies from run to run, so they are compared with as many from the start of the script.
    ASSERT_LT(screen.events.size(), expected.size());
    EXPECT_EQ(screen.events, expected.mid(0, screen.events.size())) << "what arrived came whole and in order";
}

}  // namespace end_to_end_test
