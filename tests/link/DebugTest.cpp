// The link diagnostics window: byte count, byte listing, frame reading,
// table dumps, the capture replay and the port test.
#include "DebugText.h"
#include "HeatScript.h"
#include "LinkTestKit.h"
#include "LinkTimers.h"
#include "RaceSession.h"
#include "TestKit.h"
#include "TestRun.h"
#include "frmDebug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace debug_test {

using namespace vk;
using namespace vk::link;
using namespace vk::link::test;

namespace {

diag::ByteAt over(const QByteArray& b)
{
    return [b](int64_t i) { return i >= 0 && i < b.size() ? static_cast<uint8_t>(b[static_cast<int>(i)]) : -1; };
}

QByteArray raw(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes) b.append(static_cast<char>(v));
    return b;
}

// A frame image with the given bytes set (markers at 0 and 20).
QByteArray image(std::initializer_list<std::pair<int, int>> set)
{
    QByteArray f(21, '\0');
    f[0] = static_cast<char>(0xE0);
    f[20] = static_cast<char>(0xEB);
    for (auto [i, v] : set) f[i] = static_cast<char>(v);
    return f;
}

QString crlf(QStringList lines) { return lines.join(QStringLiteral("\r\n")); }

}  // namespace

TEST(DebugText, RangeBoxesByteCountAndListing)
{
    EXPECT_FALSE(diag::parseRange(QStringLiteral("0"), QStringLiteral("x")).has_value());
    EXPECT_EQ(diag::parseRange(QStringLiteral(""), QStringLiteral("9"))->from, 0);
    EXPECT_EQ(diag::byteCountText(-1), QStringLiteral("\r\n-1"));

    const QByteArray b = raw({0xE0, 5, 21, 0xEB, 7, 0xE0, 1});
    EXPECT_EQ(diag::listBytes(over(b), {0, 6}), QStringLiteral("\r\nByte 000000000 224 5 21 235 7\r\nByte 000000005 224 1"));
    EXPECT_EQ(diag::listBytes(over(b), {5, 99}), QStringLiteral("\r\nByte 000000005 224 1"));  // past the buffer: nothing
    EXPECT_EQ(diag::listBytes(over(b), {4, 3}), QString());                                   // From above To
    EXPECT_EQ(diag::valueForm(0xA1), QStringLiteral("161 - A1"));
    EXPECT_EQ(diag::valueForm(5), QStringLiteral("5 - 5"));
}

TEST(DebugText, FrameReadingLineByLine)
{
    // A lap of a four-port counter: port 2, second lane bit -> lane 10, lap 105.
    const QByteArray lap = image({{1, 7}, {3, 4}, {4, 2}, {9, 0}, {10, 0x40}, {11, 0x01}, {12, 0x05},
                                  {13, 0}, {14, 1}, {15, 0x23}, {16, 0x45}, {17, 0x60}, {18, 0x33}, {19, 0}});
    EXPECT_EQ(diag::interpretBytes(over(lap), {0, 20}),
              QStringLiteral("\r\n") + crlf({QString(), QStringLiteral("Nº de contador 7 - 7"),
                                             QStringLiteral("Modelo de Korvat Lap Counter 4 - 4"),
                                             QStringLiteral("4 Ports Canal  2 - 2"), QStringLiteral("Volta Normal  0 - 0"),
                                             QStringLiteral("Nº de carril  10"), QStringLiteral("Nº de Voltal  105"),
                                             QStringLiteral("Horas  0 - 0"), QStringLiteral("Minutos  1 - 1"),
                                             QStringLiteral("Segundos  35 - 23"), QStringLiteral("Centesimas  69 - 45"),
                                             QStringLiteral("Milesimas  96 - 60"), QStringLiteral("CheckSum  51 - 33"),
                                             QStringLiteral("Valor Suma de Bytes  0 - 0")}));

    // The end phase: its label, no lane line; byte 4 = 0: "No es 4 Port".
    const QString end = diag::interpretBytes(over(image({{1, 9}, {3, 3}, {8, 0xA4}, {9, 0xA8}})), {0, 20});
    EXPECT_TRUE(end.contains(QStringLiteral("\r\nFin de Carrera  164 - A4\r\n")));
    EXPECT_TRUE(end.contains(QStringLiteral("\r\nNo es 4 Port  0 - 0\r\n")));
    EXPECT_TRUE(end.contains(QStringLiteral("\r\nVolta Rápida  168 - A8\r\n")));
    EXPECT_FALSE(end.contains(QStringLiteral("carril")));
    EXPECT_FALSE(end.contains(QStringLiteral("Voltal")));

    // Byte 4 = 5: no port line, lane 1; lap 7 is "7".
    const QString odd = diag::interpretBytes(over(image({{1, 3}, {4, 5}, {10, 0x10}, {12, 0x07}})), {0, 20});
    EXPECT_FALSE(odd.contains(QStringLiteral("Port")));
    EXPECT_TRUE(odd.contains(QStringLiteral("\r\nNº de carril  1\r\n")));
    EXPECT_TRUE(odd.contains(QStringLiteral("\r\nNº de Voltal  7\r\n")));
}

TEST(DebugText, FramesShownOncePerCounterAndPartialFramesFromMidRange)
{
    const QByteArray a = image({{1, 4}, {13, 1}});
    const QByteArray twice = a + a + image({{1, 5}});
    const QString shown = diag::interpretBytes(over(twice), {0, twice.size() - 1});
    EXPECT_EQ(shown.count(QStringLiteral("Nº de contador 4 - 4")), 1);
    EXPECT_EQ(shown.count(QStringLiteral("Nº de contador 5 - 5")), 1);
    // A later press starts again and shows it again.
    EXPECT_EQ(diag::interpretBytes(over(twice), {21, 41}).count(QStringLiteral("Nº de contador 4 - 4")), 1);

    // From inside a frame: bytes stored from position 1, the end marker
    // completes the partial frame, which is shown too.
    const QByteArray mid = image({{1, 6}, {13, 2}});
    const QString partial = diag::interpretBytes(over(mid), {13, 20});
    EXPECT_TRUE(partial.contains(QStringLiteral("Nº de contador 2 - 2")));  // byte 13 landed at position 1
    EXPECT_EQ(diag::interpretBytes(over(mid), {5, 4}), QString());
}

TEST(DebugText, TableDumps)
{
    Table2D t(2, 6);
    t.set(0, 0, 3);
    t.set(1, 2, QStringLiteral("Ruiz"));
    EXPECT_EQ(diag::dumpTable(t, 2), QStringLiteral("\r\n(0,0) 3\r\n(0,1) \r\n(0,2) \r\n\r\n(1,0) \r\n(1,1) \r\n(1,2) Ruiz\r\n"));
    EXPECT_EQ(diag::dumpTable(Table2D(), 4), QString());
}

class DebugWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        vk::test::liveRun(session);
        link.setSession(&session);
        link.registerRun(RunKind::RaceHeat, &screen);
        link.setConfiguredModelIndex(1);
        link.setRaceLaneCountText(QStringLiteral("4"));
        link.setRaceName(QStringLiteral("Copa"));
        w = new frmDebug(t.app, link, session);
    }
    void TearDown() override { delete w; }
    QString debugText() const { return w->txtDebug->toPlainText(); }

    vk::test::TestApp t;
    FakePort port;
    LapCounterLink link{t.app, &port};
    LinkTimers timers{link, t.app.clock()};
    RecordingScreen screen;
    RaceSession session;
    frmDebug* w = nullptr;
};

TEST_F(DebugWindow, OpenMarksDebugModeAndCommandsAppend)
{
    EXPECT_TRUE(t.app.run.ModoDepuracion);
    EXPECT_EQ(frmDebug::instance(), w);
    w->Command1->click();
    EXPECT_EQ(debugText(), QStringLiteral("\n-1"));
    link.storeBytes(raw({0xE0, 1, 2}));
    w->mskDesde->setText(QStringLiteral("0"));
    w->mskHasta->setText(QStringLiteral("2"));
    w->Command2->click();
    w->Command1->click();
    EXPECT_EQ(debugText(), QStringLiteral("\n-1\nByte 000000000 224 1 2\n2"));
    session.ArrayClas.resize(1, clas::Columns);
    session.ArrayClas.set(0, clas::Lane, 3);
    w->Command5->click();  // clears first
    EXPECT_EQ(debugText(), QStringLiteral("\n(0,0) \n(0,1) 3\n(0,2) \n(0,3) \n(0,4) \n"));
    w->appendTrace(QStringLiteral("lap"));
    EXPECT_EQ(w->txtVoltaR->toPlainText(), QStringLiteral("lap"));
    delete w;
    w = nullptr;
    EXPECT_FALSE(t.app.run.ModoDepuracion);
    EXPECT_EQ(frmDebug::instance(), nullptr);
}

TEST_F(DebugWindow, PortTestReportsInTheBoxAndTurnsTheReaderOn)
{
    w->Command8->click();
    EXPECT_EQ(debugText(), QStringLiteral("\n\nProbando a cerrar el puerto\nPuerto cerrado\nProbando a abrir el puerto\n"
                                          "Puerto abierto\nCONTINUANDO CON LA RECEPCION DE DATOS"));
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));
    link.setTimerEnabled(LinkTimer::Timer1, false);
    w->txtDebug->clear();
    port.failOpen = true;
    w->Command8->click();
    EXPECT_TRUE(debugText().endsWith(QStringLiteral("Probando a abrir el puerto\nError: Puerto no encontrado")));
    EXPECT_FALSE(link.timerEnabled(LinkTimer::Timer1));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(DebugWindow, ReplayOfACaptureGivesTheLapsOfTheLiveRun)
{
    sim::HeatOptions o;
    o.lanes = 4;
    o.laps = 6;
    const std::vector<QByteArray> pieces = sim::heatPieces(sim::buildHeat(o), sim::StreamOptions{3, 7, false});

    // Live: the simulator's frames arrive at the port one at a time; the
    // reader stores them and writes the race's capture file, the decoder
    // hands the laps on; one decoder tick's time between pieces.
    QFile::remove(link.captureFilePath());
    link.startRun();
    for (const QByteArray& piece : pieces) {
        port.pending = piece;
        vk::test::runFor(t, vk::test::kDecoderTickMs);
    }
    for (int i = 0; i < 50 && link.PunteroLectura() <= link.PunteroEscritura(); ++i)
        vk::test::runFor(t, vk::test::kDecoderTickMs);
    const QStringList live = screen.events;
    ASSERT_EQ(std::count_if(live.begin(), live.end(), [](const QString& e) { return e.startsWith("lap"); }), 24);
    const QString capture = link.captureFilePath();
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray stream = f.readAll();
    f.close();
    ASSERT_EQ(stream.size(), link.PunteroEscritura() + 1);

    // That capture replayed into a reset buffer, with live bytes waiting at
    // the port that must not mix in; the operator takes the offered file.
    screen.events.clear();
    link.startRun();
    port.pending = raw({0xE0, 0xE0, 0xEB});
    t.dialogs->answerFile(capture);
    w->Command7->click();
    ASSERT_EQ(t.dialogs->fileRequests().size(), 1);
    EXPECT_EQ(t.dialogs->fileRequests()[0].folder, capture);  // the file dialog offers the race's capture
    EXPECT_EQ(t.dialogs->fileRequests()[0].title, QStringLiteral("Ejecutar carrera"));
    EXPECT_EQ(link.PunteroEscritura(), stream.size() - 1);
    EXPECT_TRUE(link.timerEnabled(LinkTimer::Timer1));  // back as it was
    for (int i = 0; i < 50 && link.PunteroLectura() <= link.PunteroEscritura(); ++i)
        vk::test::runFor(t, vk::test::kDecoderTickMs);
    EXPECT_EQ(screen.events, live);
    EXPECT_EQ(QFileInfo(capture).size(), stream.size()) << "the replay adds nothing to the capture it reads";

    // What the operator reads after "Interpreta Bytes" (saved for a look
    // when VELKOR_SHOT_DIR names a folder).
    w->mskDesde->setText(QStringLiteral("0"));
    w->mskHasta->setText(QStringLiteral("80"));
    w->Command2->click();
    w->Command3->click();
    EXPECT_TRUE(w->txtI->toPlainText().contains(QStringLiteral("1ª Fase de Carrera  161 - A1")));
    if (const QByteArray dir = qgetenv("VELKOR_SHOT_DIR"); !dir.isEmpty()) {
        w->show();
        w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("frmDebug.png")));
    }

    // Cancelled (no file chosen): nothing changes.
    const auto before = link.PunteroEscritura();
    t.dialogs->answerFile(QString());
    w->Command7->click();
    EXPECT_EQ(link.PunteroEscritura(), before);
}

}  // namespace debug_test
