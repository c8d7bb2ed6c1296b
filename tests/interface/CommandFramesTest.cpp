// The command frames, byte by byte, and the sender's three writes.
#include "CommandFrames.h"
#include "FrameAssembler.h"
#include "InterfaceTestKit.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace command_frames_test {

using namespace vk;
using namespace vk::iface;
using namespace vk::iface::test;

namespace {

// Copies the frame into a byte array and prints it as upper-case pairs split by blanks, the form
// the tables below are written in. The 21 bytes give 62 characters, with no blank at the end.
QString hexOf(const link::FrameBytes& f)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(f.data()), link::kFrameSize).toHex(' ').toUpper());
}

struct FixedCase {
    Command command;
    const char* hex;
};

}  // namespace

TEST(CommandFrames, FixedFramesAreTheTablesBytes)
{
    // The third byte from the end is the sum of the bytes between it and the opening E0: Start
    // gives 01 + 15 + 04 + A0 = BA, Reset gives 01 + 15 + 04 + CA + 01 = E5. A row changed in one
    // of those bytes needs a new sum.
    const FixedCase cases[] = {
        {Command::Start, "E0 01 15 04 00 00 00 00 A0 00 00 00 00 00 00 00 00 00 BA 00 EB"},
        {Command::Fin, "E0 02 15 04 00 00 00 00 A4 00 00 00 00 00 00 00 00 00 BF 00 EB"},
        {Command::Abort, "E0 02 15 04 00 00 00 00 A7 00 00 00 00 00 00 00 00 00 C2 00 EB"},
        {Command::InicioPausa, "E0 03 15 04 00 00 00 00 A5 00 00 00 00 00 00 00 00 00 C1 00 EB"},
        {Command::FinPausa, "E0 04 15 04 00 00 00 00 A6 00 00 00 00 00 00 00 00 00 C3 00 EB"},
        {Command::Reset, "E0 01 15 04 00 00 00 CA 01 00 00 00 00 00 00 00 00 00 E5 00 EB"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(hexOf(fixedCommandFrame(c.command)), QLatin1String(c.hex)) << c.hex;
        // A new port for each command, so that hex() holds the writes of this one alone.
        RecordingPort port;
        ASSERT_TRUE(sendCommand(&port, c.command).ok());
        EXPECT_EQ(port.hex(), repeated(QLatin1String(c.hex))) << "three identical frames, 63 bytes";
    }
}

TEST(CommandFrames, PtCarriesTheMinimumTimeAsPackedBcd)
{
    // The two halves of the time follow AA as hex digits. The bytes before them add up to C9, so
    // 02.50 gives C9 + 02 + 50 = 11B, and the low byte 1B is sent. 00.17 gives C9 + 17 = E0, which
    // is the opening marker, so E1 and the adjustment 01 go out instead.
    const struct {
        const char* tiempo;
        const char* hex;
    } cases[] = {
        {"01.00", "E0 06 15 04 00 00 00 00 AA 01 00 00 00 00 00 00 00 00 CA 00 EB"},
        {"02.50", "E0 06 15 04 00 00 00 00 AA 02 50 00 00 00 00 00 00 00 1B 00 EB"},
        {"99.99", "E0 06 15 04 00 00 00 00 AA 99 99 00 00 00 00 00 00 00 FB 00 EB"},
        {"00.00", "E0 06 15 04 00 00 00 00 AA 00 00 00 00 00 00 00 00 00 C9 00 EB"},
        // Sums whose low byte is a marker: the data stays, the adjustment byte
        // is 1 and the check byte one above the marker.
        {"00.17", "E0 06 15 04 00 00 00 00 AA 00 17 00 00 00 00 00 00 00 E1 01 EB"},
        {"01.16", "E0 06 15 04 00 00 00 00 AA 01 16 00 00 00 00 00 00 00 E1 01 EB"},
        {"00.22", "E0 06 15 04 00 00 00 00 AA 00 22 00 00 00 00 00 00 00 EC 01 EB"},
        {"97.80", "E0 06 15 04 00 00 00 00 AA 97 80 00 00 00 00 00 00 00 E1 01 EB"},
        {"99.89", "E0 06 15 04 00 00 00 00 AA 99 89 00 00 00 00 00 00 00 EC 01 EB"},
    };
    for (const auto& c : cases) {
        const Result<link::FrameBytes> f = ptFrame(QLatin1String(c.tiempo));
        ASSERT_TRUE(f.ok()) << c.tiempo;
        EXPECT_EQ(hexOf(f.value()), QLatin1String(c.hex)) << c.tiempo;
    }
}

TEST(CommandFrames, EveryPtFramePassesTheLinksCheckWithMarkersOnlyAtItsEnds)
{
    for (int a = 0; a <= 99; ++a) {
        for (int b = 0; b <= 99; ++b) {
            // Both halves are padded to two digits: a = 7 and b = 5 give "07.05".
            const QString t = QStringLiteral("%1.%2").arg(a, 2, 10, QLatin1Char('0')).arg(b, 2, 10, QLatin1Char('0'));
            const Result<link::FrameBytes> r = ptFrame(t);
            ASSERT_TRUE(r.ok()) << t.toStdString();
            const link::FrameBytes& f = r.value();
            // The two end bytes are left out, as they are the markers themselves.
            for (int k = link::NumContador; k <= link::SumaBytes; ++k)
                ASSERT_FALSE(link::isMarker(f[static_cast<size_t>(k)])) << t.toStdString() << " byte " << k;
            // The sum is kept as an int and not cut to a byte: 99.99 adds up to 1FB, while the
            // frame holds FB.
            int sum = 0;
            for (int k = link::NumContador; k <= link::Milesimas; ++k) sum += f[static_cast<size_t>(k)];
            ASSERT_TRUE(link::checkFrame(sum, f[link::CheckSum], f[link::SumaBytes]).valid) << t.toStdString();
            // Packed BCD puts the tens in the high four bits, so 25 is stored as hex 25 and not as
            // hex 19.
            ASSERT_EQ(f[link::TipoVuelta], (a / 10) << 4 | (a % 10));
            ASSERT_EQ(f[link::NumCarril], (b / 10) << 4 | (b % 10));
        }
    }
}

TEST(CommandFrames, PtThatIsNoNumberSendsNothing)
{
    // Letters in either half, an empty text, a missing fraction, blanks and a sign. No attempt may
    // be counted, so the time has to be checked before the first of the three writes.
    for (const char* bad : {"xx.00", "01.a0", "", "1", "  .00", "-1.00"}) {
        RecordingPort port;
        const Status s = sendCommand(&port, Command::Pt, QLatin1String(bad));
        EXPECT_EQ(s.error().number, err::TypeMismatch) << bad;
        EXPECT_EQ(port.attempts, 0) << bad;
    }
}

TEST(CommandFrames, AFailingWriteEndsTheCall)
{
    RecordingPort port;
    // failFrom counts attempts from 0, so here the very first write fails.
    port.failFrom = 0;
    EXPECT_EQ(sendCommand(&port, Command::Start).error().number, 8018);
    EXPECT_EQ(port.attempts, 1) << "no write after the failing one";
    port.clear();
    // The first write goes through and the second fails: two attempts, one recorded frame, and no
    // third try.
    port.failFrom = 1;
    EXPECT_FALSE(sendCommand(&port, Command::Fin).ok());
    EXPECT_EQ(port.attempts, 2);
    EXPECT_EQ(port.writes.size(), 1);
    EXPECT_FALSE(sendCommand(nullptr, Command::Fin).ok()) << "no port: an error, not a crash";
}

}  // namespace command_frames_test
