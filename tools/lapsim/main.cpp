// lapsim: a lap-counter simulator. It opens a pseudo-terminal, optionally
// links a path (e.g. the working folder's COM1) to it, and sends the frames
// of a scripted heat or the bytes of a capture file, as the device would.
#include "FreePty.h"
#include "HeatScript.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace vk::link;

namespace {

// Created at the first call. The stream is buffered, so callers end each line with Qt::endl; a
// script that waits for "ready" would otherwise not see it in time.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Kept apart from out() so that error messages do not mix with the lines on standard output that a
// script may parse.
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

void sleepMs(double ms)
{
    // Works in microseconds because the pauses are often fractions of a millisecond: a byte at
    // 56000 baud takes about 0.18 ms, which whole milliseconds would round to nothing. Zero or
    // less returns at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(ms * 1000)));
}

// write() may take fewer bytes than offered, so this goes on from where it stopped until all are
// out. An interrupted call is repeated. Any other error returns false and leaves errno for the
// caller's message.
bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Waits for one line (or the end) on standard input.
void waitForLine()
{
    // One byte per read, straight from the descriptor: a buffered reader could swallow lines that
    // later waits need.
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1)
        if (c == '\n') return;
}

// Sets only the nominal speed of the line. The real pacing comes from the pauses in main's sending
// loop, which use the baud number itself.
speed_t termiosSpeed(int baud)
{
    switch (baud) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B57600;  // 56000 has no constant; a pty ignores the speed anyway
    }
}

// An option that was not given counts as success and leaves value alone, so the caller's default
// stands even when it lies outside the range: nextAfterMs stays -1 although its range starts at 0.
// A bad value prints the message here, and the caller only has to stop.
bool parseInt(const QCommandLineParser& p, const QString& name, int& value, int min, int max)
{
    if (!p.isSet(name)) return true;
    bool ok = false;
    const QString text = p.value(name);
    // Codes may be given in hexadecimal, so 0x10 is read as 16. Without the prefix the text is
    // decimal.
    const int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok);
    if (!ok || v < min || v > max) {
        err() << "lapsim: --" << name << " must be a number from " << min << " to " << max << Qt::endl;
        return false;
    }
    value = v;
    return true;
}


// The bytes as upper-case hexadecimal pairs separated by blanks.
QString hexLine(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

// Records what the program writes to the device: every command frame (from
// a start marker, 21 bytes) is printed as "frame XX XX ...", any other byte
// run as "bytes XX ...". Ends at a line or the end of standard input.
qsizetype recordCommands(int master)
{
    // Bytes received but not printed yet. A read can end in the middle of a frame, whose start
    // waits here for the rest.
    QByteArray pending;
    qsizetype total = 0;
    // Prints what can be decided so far. With all set, at the end of the input, the remainder is
    // printed too, since nothing more can complete it.
    auto flushFrames = [&](bool all) {
        for (;;) {
            const qsizetype start = pending.indexOf(static_cast<char>(kStartMarker));
            if (start != 0) {
                // Bytes before a marker belong to no frame and are printed at once. Without a
                // marker they stay until one arrives or the end comes. With 01 02 in front of a
                // marker, start is 2: those two bytes go out as stray, and the next turn finds the
                // marker at 0.
                const qsizetype stray = start < 0 ? (all ? pending.size() : 0) : start;
                if (stray > 0) {
                    out() << "bytes " << hexLine(pending.left(stray)) << Qt::endl;
                    pending.remove(0, stray);
                    continue;
                }
                return;
            }
            // A marker with too few bytes behind it is a frame still arriving, so it is kept; at
            // the end it is printed as plain bytes.
            if (pending.size() < kFrameSize) {
                if (all && !pending.isEmpty()) {
                    out() << "bytes " << hexLine(pending) << Qt::endl;
                    pending.clear();
                }
                return;
            }
            out() << "frame " << hexLine(pending.left(kFrameSize)) << Qt::endl;
            pending.remove(0, kFrameSize);
        }
    };
    // Watches the device and standard input together, so Enter ends the recording even while the
    // program is silent. The 200 ms limit just starts another turn.
    pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, 200) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A hang-up needs no care here: main keeps its own slave end open while listening, so the
        // program may close and reopen the port during a recording.
        if (fds[0].revents & POLLIN) {
            char buf[512];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                pending.append(buf, n);
                total += n;
                flushFrames(false);
            }
        }
        // A closed pipe may report a hang-up without data; the read then returns 0 and ends the
        // loop like a newline does.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char c;
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n <= 0 || c == '\n') break;
        }
    }
    // Whatever is still on its way.
    char buf[512];
    // The descriptor must be non-blocking, as main has set it: the loop ends when a read finds
    // nothing left, where a blocking read would wait for ever.
    ssize_t n;
    while ((n = ::read(master, buf, sizeof buf)) > 0) {
        pending.append(buf, n);
        total += n;
    }
    flushFrames(true);
    return total;
}

// The link lapsim made, removed when it is stopped (Ctrl+C, kill).
char gLinkPath[4096] = {0};

// Runs as a signal handler, so it keeps to calls that are allowed there and takes the path from a
// plain array. Restoring the default action and raising the signal again lets the process end by
// that signal, as its parent expects.
void stopped(int sig)
{
    if (gLinkPath[0] != 0) ::unlink(gLinkPath);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// The far side of the pseudo-terminal as the program uses it, seen from
// the device's side in packet mode: whether the program holds the device
// open, and whether its reader has discarded its input since the last look
// (the program does that when it starts listening for a heat and at every
// lane change). Bytes the program writes are counted and dropped.
class FarSide {
public:
    // Borrows the descriptor, which main closes. Before look() is called the master must be in
    // packet mode and non-blocking, and main's own slave end closed.
    explicit FarSide(int master) : master_(master) {}

    // Takes whatever the far side reported. False when the program does not
    // hold the device open.
    bool look()
    {
        // A timeout of 0 makes this a glance that never waits. Packet mode announces its status
        // reports as priority data, hence POLLPRI.
        pollfd fd{master_, POLLIN | POLLPRI, 0};
        // When poll itself fails, the last known state stands.
        if (::poll(&fd, 1, 0) < 0) return open_;
        // The master reports a hang-up while no process has the slave open. If main kept its own
        // slave end, this would show the device as open all the time.
        open_ = (fd.revents & POLLHUP) == 0;
        if (!open_ || (fd.revents & (POLLIN | POLLPRI)) == 0) return open_;
        char buf[1024];
        // Reads until nothing is left, so that several reports are taken in one look. In packet
        // mode each read starts with a control byte: either the data mark with the written bytes
        // after it, or status bits. That byte is why the count takes n - 1.
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            if (buf[0] == TIOCPKT_DATA)
                written_ += n - 1;
            else if (buf[0] & TIOCPKT_FLUSHREAD)
                flushed_ = true;
        }
        return open_;
    }
    bool open() const { return open_; }
    // Whether the reader discarded its input since the last call.
    bool takeFlush()
    {
        // Clears the mark as it hands it out, so one discard cannot release two waits.
        const bool f = flushed_;
        flushed_ = false;
        return f;
    }

private:
    int master_;
    bool open_ = false;
    // Set by look() and cleared only by takeFlush(). Several discards between two calls count as
    // one.
    bool flushed_ = false;
    qsizetype written_ = 0;
};

// EndOfInput also covers a failed read. After it the caller should stop watching the input,
// because a closed input is always ready and would end each later wait at once.
enum class Waited { Ready, Line, EndOfInput };

// Waits until `ready` holds (looked at every 50 ms) or a line (or the end)
// arrives on standard input.
template <class Ready>
Waited waitFor(Ready&& ready, bool watchInput)
{
    for (;;) {
        // Tested before the input, so a condition that already holds returns without taking a
        // line.
        if (ready()) return Waited::Ready;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // Doubles as the pause between two looks. With a count of 0 poll watches nothing and just
        // sleeps for 50 ms.
        const int n = ::poll(&in, watchInput ? 1 : 0, 50);
        if (n > 0 && (in.revents & (POLLIN | POLLHUP))) {
            // Takes one byte a turn. Characters before the newline are dropped, and the condition
            // is tested again between them.
            char c;
            const ssize_t r = ::read(STDIN_FILENO, &c, 1);
            if (r <= 0) return Waited::EndOfInput;
            if (c == '\n') return Waited::Line;
        }
    }
}

}  // namespace

// Works in stages: check the options, build the whole stream in memory, then write it to a file or
// send it through a pseudo-terminal. Returns 2 for an option value it refuses, 1 when a file, the
// terminal, the link or a write fails, and 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lapsim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Lap-counter simulator. Sends the frames of a scripted heat (countdown A1 A2 A3, laps per lane with "
        "times, a pause A5 A6 halfway, end A4 or abort A7) through a pseudo-terminal, or writes them to a file.\n"
        "Typical use: lapsim --link work/COM1 --model 2 --lanes 4 --segments 4\n"
        "By default it follows the program: it sends nothing until the program has opened the port, starts "
        "each heat when Enter is pressed, and sends each further lane segment of the heat when the program "
        "changes lanes (its reader discards its input then). After the last heat it keeps the port until "
        "Enter or the end of its input."));
    p.addHelpOption();
    p.addOption({QStringLiteral("model"), QStringLiteral(
                     "Lap-counter model code (default 3): 2 is \"Korvat 200\" (the model of a new working "
                     "folder), 3 \"Korvat 300\", 8 \"Korvat INTERFACE\"."),
                 QStringLiteral("CODE")});
    p.addOption({QStringLiteral("lanes"), QStringLiteral("Lanes, 1 to 32; up to 40 with model 2, which numbers its lanes (default 4)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("laps"), QStringLiteral("Laps per lane (default 5)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("lap-ms"), QStringLiteral("Base lap time in ms (default 5000)."), QStringLiteral("MS")});
    p.addOption({QStringLiteral("spread-ms"), QStringLiteral("Extra ms per lane (default 137)."), QStringLiteral("MS")});
    p.addOption({QStringLiteral("no-pause"), QStringLiteral("No pause halfway.")});
    p.addOption({QStringLiteral("abort"), QStringLiteral("End with the device's abort (A7) instead of A4.")});
    p.addOption({QStringLiteral("segments"), QStringLiteral(
                     "Send a whole heat of N lane segments (default 1): each segment is a countdown, laps and the "
                     "end. Each further segment waits for the program's lane change; with --wait, for its own line."),
                 QStringLiteral("N")});
    p.addOption({QStringLiteral("heats"), QStringLiteral(
                     "Send this many heats (default 1), each of --segments lane segments."),
                 QStringLiteral("N")});
    p.addOption({QStringLiteral("next-after-ms"), QStringLiteral(
                     "Following the program: start each further segment of a heat MS after the last one ended, "
                     "without waiting for the program's lane change (a club that starts the next segment early)."),
                 QStringLiteral("MS")});
    // The number runs on over all heats: with 4 segments and 2 heats, 6 is the second segment of
    // the second heat. The same holds for the next option.
    p.addOption({QStringLiteral("abort-segment"), QStringLiteral("Segment K (from 1) ends with the abort A7."),
                 QStringLiteral("K")});
    p.addOption({QStringLiteral("abort-after-end"), QStringLiteral(
                     "Segment K (from 1) ends with A4, and the abort A7 follows --abort-delay-ms later."),
                 QStringLiteral("K")});
    p.addOption({QStringLiteral("abort-delay-ms"), QStringLiteral("With --abort-after-end: ms from the end to the "
                                                                  "abort (default 1000)."),
                 QStringLiteral("MS")});
    p.addOption({QStringLiteral("counter"), QStringLiteral("First frame counter (default 1)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("replay"), QStringLiteral("Send the bytes of a capture file instead of a heat."),
                 QStringLiteral("FILE")});
    p.addOption({QStringLiteral("out"), QStringLiteral("Write the bytes to FILE instead of a pseudo-terminal."),
                 QStringLiteral("FILE")});
    p.addOption({QStringLiteral("link"), QStringLiteral("Make PATH a symbolic link to the pseudo-terminal."),
                 QStringLiteral("PATH")});
    // A speed of 0 is allowed and turns the pacing off.
    p.addOption({QStringLiteral("baud"), QStringLiteral("Line speed paced on the pty (default 56000)."), QStringLiteral("BAUD")});
    p.addOption({QStringLiteral("fast"), QStringLiteral("Send frame after frame at line speed instead of in race time.")});
    p.addOption({QStringLiteral("speed"), QStringLiteral("Race time runs this many times faster (default 1)."),
                 QStringLiteral("X")});
    p.addOption({QStringLiteral("gap-ms"), QStringLiteral("With --fast: pause between frames (default 0)."),
                 QStringLiteral("MS")});
    p.addOption({QStringLiteral("chunk"), QStringLiteral("Write in pieces of N bytes."), QStringLiteral("N")});
    p.addOption({QStringLiteral("chunk-ms"), QStringLiteral("Pause after each piece (default 0)."), QStringLiteral("MS")});
    p.addOption({QStringLiteral("garbage"), QStringLiteral("Bytes of garbage (never a marker) before every frame."),
                 QStringLiteral("N")});
    p.addOption({QStringLiteral("seed"), QStringLiteral("Seed of the garbage (default 1)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("dup"), QStringLiteral("Send every frame twice (the decoder drops the repeat).")});
    p.addOption({QStringLiteral("wait"), QStringLiteral(
                     "Do not follow the program: wait for a line on standard input before sending each segment, "
                     "and for another (or the end of input) before closing.")});
    p.addOption({QStringLiteral("now"), QStringLiteral(
                     "Do not follow the program: send everything at once, then keep the port --hold-ms.")});
    p.addOption({QStringLiteral("listen"), QStringLiteral(
                     "Send nothing: print every frame the program writes to the device (\"frame XX ...\", other "
                     "bytes as \"bytes XX ...\") until a line or the end of standard input.")});
    p.addOption({QStringLiteral("hold-ms"), QStringLiteral("With --now: keep the pty open this long after sending "
                                                           "(default 1000)."),
                 QStringLiteral("MS")});
    // Ends the process itself for --help and for unknown options, so the code below sees only
    // options that were declared.
    p.process(app);

    sim::HeatOptions heat;
    // Plain int copies, because parseInt writes to int. The defaults thus come from HeatOptions,
    // and the values go back once they have passed their checks.
    int model = heat.model, lanes = heat.lanes, laps = heat.laps, lapMs = heat.lapMs, spread = heat.spreadMs;
    // Some defaults mean "not asked for": -1 for nextAfterMs, because 0 is a valid wait, and 0 for
    // the two abort segments, which count from 1.
    int segments = 1, heats = 1, abortSegment = 0, nextAfterMs = -1, abortAfterEnd = 0, abortDelayMs = 1000;
    int counter = heat.firstCounter, baud = 56000, gap = 0, chunk = 0, chunkMs = 0, garbage = 0, seed = 1, hold = 1000;
    double speed = 1.0;
    // The chain stops at the first bad value, so one message is printed. The limit of 255 on model
    // and counter lets them go into a single byte later without loss.
    if (!parseInt(p, QStringLiteral("model"), model, 0, 255) || !parseInt(p, QStringLiteral("lanes"), lanes, 1, 40) ||
        !parseInt(p, QStringLiteral("laps"), laps, 0, 9999) || !parseInt(p, QStringLiteral("lap-ms"), lapMs, 1, 35999999) ||
        !parseInt(p, QStringLiteral("spread-ms"), spread, 0, 600000) ||
        !parseInt(p, QStringLiteral("counter"), counter, 0, 255) || !parseInt(p, QStringLiteral("baud"), baud, 0, 4000000) ||
        !parseInt(p, QStringLiteral("gap-ms"), gap, 0, 600000) || !parseInt(p, QStringLiteral("chunk"), chunk, 0, 1 << 20) ||
        !parseInt(p, QStringLiteral("chunk-ms"), chunkMs, 0, 600000) ||
        !parseInt(p, QStringLiteral("garbage"), garbage, 0, 4096) || !parseInt(p, QStringLiteral("seed"), seed, 0, INT32_MAX) ||
        !parseInt(p, QStringLiteral("hold-ms"), hold, 0, 3600000) ||
        !parseInt(p, QStringLiteral("segments"), segments, 1, 100000) ||
        !parseInt(p, QStringLiteral("heats"), heats, 1, 1000) ||
        !parseInt(p, QStringLiteral("abort-segment"), abortSegment, 0, 100000) ||
        !parseInt(p, QStringLiteral("next-after-ms"), nextAfterMs, 0, 3600000) ||
        !parseInt(p, QStringLiteral("abort-after-end"), abortAfterEnd, 0, 100000) ||
        !parseInt(p, QStringLiteral("abort-delay-ms"), abortDelayMs, 0, 3600000))
        return 2;
    if (p.isSet(QStringLiteral("speed"))) {
        bool ok = false;
        speed = p.value(QStringLiteral("speed")).toDouble(&ok);
        // Zero has to be refused because the race times are divided by this value.
        if (!ok || speed <= 0) {
            err() << "lapsim: --speed must be a positive number" << Qt::endl;
            return 2;
        }
    }
    // The range check above lets 40 through for any model; this rule needs both values, so it
    // comes after they are read.
    if (lanes > 32 && model != 2) {
        err() << "lapsim: more than 32 lanes need model 2" << Qt::endl;
        return 2;
    }
    // A frame carrying a marker value as its model would seem to hold another marker, and a
    // receiver could not tell them apart.
    if (isMarker(static_cast<uint8_t>(model))) {
        err() << "lapsim: a model code of 0xE0 or 0xEB cannot be sent" << Qt::endl;
        return 2;
    }
    heat.model = static_cast<uint8_t>(model);
    heat.lanes = lanes;
    heat.laps = laps;
    heat.lapMs = lapMs;
    heat.spreadMs = spread;
    heat.pause = !p.isSet(QStringLiteral("no-pause"));
    heat.abort = p.isSet(QStringLiteral("abort"));
    heat.firstCounter = static_cast<uint8_t>(counter);

    // What to send: pieces with the race time at which each one goes, and
    // the first piece of every segment.
    std::vector<QByteArray> pieces;
    // Runs parallel to pieces: entry i is the time of piece i in ms, counted from the start of its
    // segment. Both lists must grow by the same number of entries, as the sending loop uses one
    // index for both.
    std::vector<int64_t> times;
    // Holds the 0 of the first segment from the outset, so the loop below adds a start only from
    // the second segment on, and a replayed file is one segment.
    std::vector<size_t> segmentStarts{0};
    if (p.isSet(QStringLiteral("replay"))) {
        QFile f(p.value(QStringLiteral("replay")));
        if (!f.open(QIODevice::ReadOnly)) {
            err() << "lapsim: cannot read " << f.fileName() << ": " << f.errorString() << Qt::endl;
            return 1;
        }
        const QByteArray all = f.readAll();
        // The slices only set the pacing and need not match the frames in the file. A file of 50
        // bytes gives 21, 21 and 8.
        for (qsizetype i = 0; i < all.size(); i += kFrameSize) {
            pieces.push_back(all.mid(i, kFrameSize));
            times.push_back(0);
        }
    } else {
        sim::StreamOptions s;
        s.garbage = garbage;
        s.seed = static_cast<uint32_t>(seed);
        s.duplicate = p.isSet(QStringLiteral("dup"));
        // Remembers the option, since heat.abort is overwritten for each segment.
        const bool abortAll = heat.abort;
        for (int seg = 1; seg <= segments * heats; ++seg) {
            heat.abort = abortAll || seg == abortSegment;
            // A negative delay stands for no abort after the end.
            heat.abortAfterEndMs = seg == abortAfterEnd ? abortDelayMs : -1;
            const auto items = sim::buildHeat(heat);
            // Must come before the pieces are added, while the size is still the index of this
            // segment's first piece.
            if (seg > 1) segmentStarts.push_back(pieces.size());
            // The times are added once per item, so this relies on heatPieces giving one piece per
            // item, with any garbage and repeat inside that piece.
            for (const QByteArray& piece : sim::heatPieces(items, s)) pieces.push_back(piece);
            for (const auto& it : items) times.push_back(it.atMs);
            // The device's frame counter runs on over the segments.
            if (!items.empty()) heat.firstCounter = sim::nextCounter(items.back().frame[NumContador]);
        }
    }

    // Needs no terminal, and the times play no part: the pieces go out one after another.
    if (p.isSet(QStringLiteral("out"))) {
        QFile f(p.value(QStringLiteral("out")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            err() << "lapsim: cannot write " << f.fileName() << ": " << f.errorString() << Qt::endl;
            return 1;
        }
        for (const QByteArray& piece : pieces) f.write(piece);
        f.close();
        out() << "wrote " << f.fileName() << Qt::endl;
        return f.error() == QFileDevice::NoError ? 0 : 1;
    }

    QString whyNot;
    const sim::PtyEnds pty = sim::openFreePty(&whyNot);
    if (!pty.ok()) {
        err() << "lapsim: openpty failed: " << whyNot << Qt::endl;
        return 1;
    }
    // Copied because pty is constant, while slave is set to -1 once it has been closed.
    int master = pty.master, slave = pty.slave;
    const QByteArray name = QFile::encodeName(pty.name);
    // Filled with the present settings first, so that writing it back changes nothing but the
    // speed.
    termios tio{};  // raw already: the line's speed
    ::tcgetattr(slave, &tio);
    ::cfsetispeed(&tio, termiosSpeed(baud));
    ::cfsetospeed(&tio, termiosSpeed(baud));
    ::tcsetattr(slave, TCSANOW, &tio);

    QString linkPath;
    if (p.isSet(QStringLiteral("link"))) {
        linkPath = p.value(QStringLiteral("link"));
        const QFileInfo existing(linkPath);
        // A link, perhaps left by an earlier run, may be replaced; a real file may not. The link
        // test comes first because exists() follows a link and reports false when its target is
        // gone, and symlink() would then fail on the old link.
        if (existing.isSymLink()) {
            QFile::remove(linkPath);
        } else if (existing.exists()) {
            err() << "lapsim: " << linkPath << " exists and is not a link; left alone" << Qt::endl;
            return 1;
        }
        if (::symlink(name.constData(), QFile::encodeName(linkPath).constData()) != 0) {
            err() << "lapsim: cannot link " << linkPath << ": " << std::strerror(errno) << Qt::endl;
            return 1;
        }
    }
    out() << "pty " << name << Qt::endl;
    if (!linkPath.isEmpty()) out() << "link " << linkPath << Qt::endl;
    // Printed once the terminal and the link are there, so whoever waits for this line can open
    // the device right away.
    out() << "ready" << Qt::endl;

    if (p.isSet(QStringLiteral("listen"))) {
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        // Runs with the slave end still open here, so the program's closing the port does not end
        // the recording.
        const qsizetype got = recordCommands(master);
        out() << "received " << got << Qt::endl;
        if (!linkPath.isEmpty()) QFile::remove(linkPath);
        ::close(master);
        ::close(slave);
        return 0;
    }

    const bool wait = p.isSet(QStringLiteral("wait"));
    // Following the program: the device is the program's alone (its open
    // and its discards show on this side), and Ctrl+C removes the link.
    const bool follow = !wait && !p.isSet(QStringLiteral("now"));
    if (follow) {
        // Packet mode puts a control byte in front of what is read from the master, which is how
        // FarSide learns of discards. It is switched on in this mode alone, as recordCommands
        // expects bare bytes.
        int on = 1;
        ::ioctl(master, TIOCPKT, &on);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        ::close(slave);
        // Tells finish() that this end is closed already, so that it is not closed twice.
        slave = -1;
        if (!linkPath.isEmpty()) {
            const QByteArray l = QFile::encodeName(linkPath);
            // The array starts as zeros and its last byte is never written, so the path is always
            // terminated. It is filled before the handlers are installed, so a signal cannot find
            // it half written.
            std::strncpy(gLinkPath, l.constData(), sizeof gLinkPath - 1);
        }
        ::signal(SIGINT, stopped);
        ::signal(SIGTERM, stopped);
        ::signal(SIGHUP, stopped);
    }
    FarSide far(master);
    // Turns false at the end of standard input. From then on the input is no longer watched, and
    // no further heat is started, since each one needs an Enter.
    bool inputOpen = true;
    const QString device = linkPath.isEmpty() ? QString::fromLocal8Bit(name) : linkPath;
    // The way out once sending has begun: it removes the link, closes what is still open and hands
    // the exit code through.
    auto finish = [&](int code) {
        if (!linkPath.isEmpty()) QFile::remove(linkPath);
        ::close(master);
        if (slave >= 0) ::close(slave);
        return code;
    };

    // The pieces of a replay all have time 0, so it counts as fast, which also makes --gap-ms
    // apply to it.
    const bool fast = p.isSet(QStringLiteral("fast")) || p.isSet(QStringLiteral("replay"));
    // At 56000 baud this gives 10000 / 56000, about 0.18 ms a byte or 3.75 ms for a frame of 21
    // bytes.
    const double msPerByte = baud > 0 ? 10000.0 / baud : 0.0;  // 8N1: ten bits a byte
    qsizetype sent = 0;
    const size_t count = segmentStarts.size();
    for (size_t segment = 0; segment < count; ++segment) {
        if (wait) {
            // The first segment, and each next one when the program has
            // changed lanes, on a line of standard input.
            waitForLine();
        } else if (follow) {
            // With 4 segments a heat, segments 0 and 4 start one, and 4 / 4 + 1 numbers the second
            // heat 2.
            const bool heatStart = segment % static_cast<size_t>(segments) == 0;
            if (heatStart) {
                if (!inputOpen) break;
                out() << "heat " << segment / segments + 1 << ": press Enter to start it" << Qt::endl;
                // The condition never holds, so just Enter or the end of the input gets past this.
                if (waitFor([] { return false; }, true) == Waited::EndOfInput) {
                    inputOpen = false;
                    break;
                }
            } else if (nextAfterMs >= 0) {
                out() << "segment " << segment + 1 << ": starting in " << nextAfterMs << " ms" << Qt::endl;
                // The steady clock keeps the wait right when the system time is changed. Enter
                // cuts the wait short.
                const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(nextAfterMs);
                const Waited w = waitFor([&] { return std::chrono::steady_clock::now() >= due; }, inputOpen);
                if (w == Waited::EndOfInput) inputOpen = false;
            } else {
                out() << "segment " << segment + 1 << ": waiting for the lane change" << Qt::endl;
                // look() has to come first, because it reads in the report that takeFlush() then
                // hands out. Enter also starts the segment, for when the program shows no lane
                // change.
                const Waited w = waitFor([&] { return far.look() && far.takeFlush(); }, inputOpen);
                if (w == Waited::EndOfInput) {
                    inputOpen = false;
                    // The end of the input is not a lane change, so the wait goes on without
                    // watching the input.
                    waitFor([&] { return far.look() && far.takeFlush(); }, false);
                }
            }
            // Holds for every segment in this mode, as the program may have closed the port
            // meanwhile. Standard input is not watched here: only the program's opening the device
            // ends the wait.
            if (!far.look()) {
                out() << "waiting for the program to open " << device << Qt::endl;
                waitFor([&] { return far.look(); }, false);
            }
            // Drops a discard from opening the port or from starting to listen, which would
            // otherwise pass for the next lane change.
            far.takeFlush();
        }
        // One past the last piece of this segment; the last segment runs to the end of the list.
        const size_t to = segment + 1 < count ? segmentStarts[segment + 1] : pieces.size();
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = segmentStarts[segment]; i < to; ++i) {
            if (!fast) {
                // Counted from the start of the segment and not from the piece before, so the time
                // spent writing does not add up to a drift. A piece at 5000 ms with a speed of 10
                // is due after 500 ms.
                const auto due = start + std::chrono::microseconds(static_cast<int64_t>(times[i] * 1000 / speed));
                std::this_thread::sleep_until(due);
            }
            const QByteArray& piece = pieces[i];
            // With a chunk of 8, a piece of 21 bytes goes out as 8, 8 and 5. The pieces then test
            // how the program joins parts of a frame.
            const qsizetype step = chunk > 0 ? chunk : piece.size();
            for (qsizetype at = 0; at < piece.size(); at += step) {
                const qsizetype n = std::min(step, piece.size() - at);
                if (!writeAll(master, piece.constData() + at, n)) {
                    err() << "lapsim: write failed: " << std::strerror(errno) << Qt::endl;
                    return finish(1);
                }
                sent += n;
                // The write returns at once, so the time the bytes would need on a real line is
                // spent here.
                sleepMs(n * msPerByte);
                if (chunk > 0) sleepMs(chunkMs);
            }
            if (fast) sleepMs(gap);
        }
        if (count > 1) out() << "segment " << segment + 1 << " sent" << Qt::endl;
        // A discard seen while the segment went out is not a lane change.
        if (follow) {
            // Reads in what was reported during sending, so that takeFlush() can drop it. Without
            // this the next segment could start at once on an old discard.
            far.look();
            far.takeFlush();
        }
    }
    // Counts bytes, not frames, including garbage and repeats.
    out() << "sent " << sent << Qt::endl;

    // Closing the master takes the device away from the program, so each mode has its own way of
    // keeping the port open after the last byte.
    if (wait) {
        waitForLine();
    } else if (follow) {
        // Once the input has ended nobody can press Enter, so the port is closed without waiting.
        if (inputOpen) {
            out() << "press Enter to end (the program loses its lap counter)" << Qt::endl;
            waitFor([] { return false; }, true);
        }
    } else {
        sleepMs(hold);
    }
    return finish(0);
}
