// A 24-hour endurance race through the whole lap road: 40 lanes, a lap
// every 2 s on each (about 1.7 million laps), the bytes handed to the link's
// reader tick (Timer1, every 20 ms of simulated time, with the raw capture
// file) and decoded by its decoder tick (Timer2, every 50 ms) into the race
// heat run object, which updates the session's tables and writes every lap
// to Historial of a race file in WAL mode, each lap its own commit, put on
// the disk by the file's own thread (the decoder never waits for the disk).
// Simulated time runs as fast as the machine goes.
//
// Reported: the laps, the rows written and the bytes received; the resident
// memory's growth over the race (rss_growth_MB, and peak_growth_MB from the
// peak) against its goal (goal_MB: the bytes received plus 50 MB); for the
// decoder and reader ticks the slowest wall and CPU time, how many took over
// 5 ms (the goal: none) and the decoder's 99.9th percentile; the slowest
// lap inside the run object. Wall time includes whatever else the machine
// runs; CPU time leaves it out. The race
// file and the capture live in VK_BENCH_DIR (default: the system's
// temporary folder; /dev/shm leaves the disk out altogether). Also reported:
// the largest size of the race file's log (log_largest_MB).
//
// Every tick over 5 ms (wall or CPU time) is kept in a trace, written when
// the race is over to the file VK_BENCH_TRACE names (default: the standard
// error): when it started (on the monotonic clock, to find it in a profile
// taken with `perf record -k CLOCK_MONOTONIC`), its simulated time, wall and
// CPU time, user and system time, page faults, voluntary and involuntary
// context switches, the laps it handled, its slowest lap and the log's size.
//
//   bench_endurance                                            both races
//   bench_endurance --benchmark_filter=BM_EnduranceRace/24/    the 24-hour race
//   bench_endurance --benchmark_filter=BM_EnduranceRace/1/     one hour of it
#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "DiskSync.h"
#include "FrameBuilder.h"
#include "HistorialWriter.h"
#include "LapCounterLink.h"
#include "HeatTally.h"
#include "RaceHeatRun.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>

using namespace vk;
using namespace vk::link;

namespace {

constexpr int kLanes = 40;
constexpr int64_t kLapMs = 2000;
constexpr int64_t kReaderMs = 20;
constexpr int64_t kDecoderMs = 50;

// Resident and peak resident memory of the process, in bytes.
struct Memory {
    int64_t rss = 0;
    int64_t peak = 0;
};
Memory memory()
{
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        auto kb = [&](const char* key) {
            return line.startsWith(key) ? line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024 : -1;
        };
        if (const int64_t v = kb("VmRSS:"); v >= 0) m.rss = v;
        if (const int64_t v = kb("VmHWM:"); v >= 0) m.peak = v;
    }
    return m;
}

// Resets the peak so that it measures the race alone.
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// What the thread's resources say of one tick: user and system CPU time,
// page faults and context switches.
struct Usage {
    int64_t userNs = 0, sysNs = 0, minFlt = 0, majFlt = 0, volSw = 0, invSw = 0;
    static Usage now()
    {
        rusage r{};
        getrusage(RUSAGE_THREAD, &r);
        auto ns = [](const timeval& t) { return int64_t(t.tv_sec) * 1'000'000'000 + int64_t(t.tv_usec) * 1000; };
        return {ns(r.ru_utime), ns(r.ru_stime), r.ru_minflt, r.ru_majflt, r.ru_nvcsw, r.ru_nivcsw};
    }
    Usage operator-(const Usage& o) const
    {
        return {userNs - o.userNs, sysNs - o.sysNs, minFlt - o.minFlt, majFlt - o.majFlt, volSw - o.volSw, invSw - o.invSw};
    }
};

// A tick over 5 ms, as the trace keeps it.
struct SlowTick {
    char kind = 'D';       // D decoder, R reader
    int64_t raceMs = 0;    // simulated time of the tick
    int64_t startNs = 0;   // when it started, on the monotonic clock (to find it in a profile)
    int64_t wallNs = 0, cpuNs = 0;
    Usage usage;
    int64_t laps = 0;            // laps handled in the tick
    int64_t slowestLapNs = 0;    // the slowest of them
    int64_t logBytes = -1;       // the log's size after the tick
};

// The slow ticks of a race, at most kSlowTicks of them (fixed room: the
// trace adds nothing to the memory measured). Written to the file named by
// VK_BENCH_TRACE, or to the standard error, when the race is over.
class SlowTrace {
public:
    static constexpr size_t kSlowTicks = 2000;
    void add(const SlowTick& t)
    {
        if (count_ < kSlowTicks) ticks_[count_] = t;
        ++count_;
    }
    void write(const QString& label) const
    {
        const QString path = qEnvironmentVariable("VK_BENCH_TRACE");
        FILE* f = path.isEmpty() ? stderr : std::fopen(qPrintable(path), "a");
        if (!f) return;
        std::fprintf(f, "# %s: %lld ticks over 5 ms (wall or CPU)\n", qPrintable(label), (long long)count_);
        std::fprintf(f, "# kind start_s race_s wall_ms cpu_ms user_ms sys_ms minflt majflt volsw invsw laps lap_ms log_MB\n");
        for (size_t i = 0; i < std::min(count_, kSlowTicks); ++i) {
            const SlowTick& t = ticks_[i];
            std::fprintf(f, "%c %.6f %.2f %.2f %.2f %.2f %.2f %lld %lld %lld %lld %lld %.2f %.2f\n", t.kind, double(t.startNs) / 1e9,
                         double(t.raceMs) / 1000.0, double(t.wallNs) / 1e6, double(t.cpuNs) / 1e6,
                         double(t.usage.userNs) / 1e6, double(t.usage.sysNs) / 1e6, (long long)t.usage.minFlt,
                         (long long)t.usage.majFlt, (long long)t.usage.volSw, (long long)t.usage.invSw,
                         (long long)t.laps, double(t.slowestLapNs) / 1e6,
                         double(t.logBytes) / 1048576.0);
        }
        if (f != stderr) std::fclose(f);
    }

private:
    std::array<SlowTick, kSlowTicks> ticks_{};
    size_t count_ = 0;
};

// Wall and CPU time of the ticks: the slowest, how many took over 5 ms, and
// a fixed histogram (10 us buckets up to 100 ms) for the percentiles, so that
// measuring adds nothing to the memory measured. A tick over 5 ms goes to
// the trace with what `describe` adds to it.
class TickStats {
public:
    template <class F, class D>
    void time(F&& f, D&& describe)
    {
        const Usage u0 = Usage::now();
        const auto wall0 = std::chrono::steady_clock::now();
        const int64_t cpu0 = cpuNs();
        f();
        const int64_t cpu = cpuNs() - cpu0;
        const int64_t wall =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wall0).count();
        slowestWall = std::max(slowestWall, wall);
        slowestCpu = std::max(slowestCpu, cpu);
        if (wall > 5'000'000) ++wallOver5;
        if (cpu > 5'000'000) ++cpuOver5;
        if (wall > 5'000'000 || cpu > 5'000'000) {
            SlowTick t;
            t.startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(wall0.time_since_epoch()).count();
            t.wallNs = wall;
            t.cpuNs = cpu;
            t.usage = Usage::now() - u0;
            describe(t);
            trace.add(t);
        }
        ++buckets_[size_t(std::min<int64_t>(wall / 10'000, kBuckets - 1))];
        ++count_;
    }
    SlowTrace trace;
    // The wall time under which `fraction` of the ticks ran, in ms.
    double percentileMs(double fraction) const
    {
        const int64_t want = int64_t(fraction * double(count_));
        int64_t seen = 0;
        for (size_t i = 0; i < kBuckets; ++i) {
            seen += buckets_[i];
            if (seen >= want) return double(i + 1) * 0.01;
        }
        return double(kBuckets) * 0.01;
    }
    int64_t slowestWall = 0, slowestCpu = 0, wallOver5 = 0, cpuOver5 = 0;

private:
    static int64_t cpuNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    static constexpr size_t kBuckets = 10000;
    std::array<int64_t, kBuckets> buckets_{};
    int64_t count_ = 0;
};

// Message boxes: none is expected; each one is counted.
class CountingDialogs : public Dialogs {
public:
    using Dialogs::msgBox;
    int msgBox(const MessageBoxRequest&) override
    {
        ++shown;
        return mb::OK;
    }
    QString openFileName(const FileRequest&) override { return {}; }
    bool choosePrinter(QPrinter&, const QString&) override { return false; }
    void notice(const QString&, const QString&) override { ++shown; }
    int64_t shown = 0;
};

// The serial port: what the device has sent since the last read.
class LinePort : public LinkPort {
public:
    bool PortOpen() const override { return true; }
    Status setPortOpen(bool) override { return {}; }
    Result<int> InBufferCount() override { return int(pending.size()); }
    Result<QByteArray> Input() override
    {
        QByteArray b;
        b.swap(pending);
        return b;
    }
    Status discardInput() override
    {
        pending.clear();
        return {};
    }
    QByteArray pending;
};

// The lap counter: the start sequence, then lane i (0-based) crossing the
// line every 2 s, 50 ms after lane i - 1, with a lap time of 2 s and a few
// ms; the end frame when the race is over.
class Device {
public:
    explicit Device(int64_t raceMs) : raceMs_(raceMs) {}

    // The bytes sent in (from, to].
    void sendUntil(int64_t to, QByteArray& out)
    {
        while (true) {
            const int64_t at = nextAt();
            if (at > to || done_) return;
            send(out);
        }
    }
    int64_t laps() const { return laps_; }

private:
    int64_t nextAt() const
    {
        if (phase_ < 3) return phase_ * 1000;
        if (lapIndex_ < totalLaps()) return 3000 + lapIndex_ * (kLapMs / kLanes);
        return 3000 + raceMs_ + 1;
    }
    int64_t totalLaps() const { return raceMs_ / kLapMs * kLanes; }

    void send(QByteArray& out)
    {
        sim::FrameFields f;
        f.counter = counter_;
        counter_ = sim::nextCounter(counter_);
        f.model = 2;
        if (phase_ < 3) {
            f.tipo = 0x10;
            f.fase = uint8_t(0xA1 + phase_);
            ++phase_;
        } else if (lapIndex_ < totalLaps()) {
            const int lane = int(lapIndex_ % kLanes) + 1;
            const int64_t lap = lapIndex_ / kLanes + 1;
            f.tipo = kLapFrame1;
            sim::setLane(f, 2, lane);
            sim::setLapNumber(f, int(lap % 10000));  // the device's four digits wrap
            sim::setLapTime(f, int32_t(kLapMs + (lap * 37 + lane * 11) % 50));
            ++lapIndex_;
            ++laps_;
        } else {
            f.tipo = 0x10;
            f.fase = static_cast<uint8_t>(Phase::FaseFinCarrera);
            done_ = true;
        }
        out += sim::toBytes(*sim::buildFrame(f));
    }

    int64_t raceMs_;
    int phase_ = 0;
    int64_t lapIndex_ = 0;
    int64_t laps_ = 0;
    uint8_t counter_ = 1;
    bool done_ = false;
};

// The race run object, timed lap by lap: how much of a tick the lap's rules
// and its row take.
class TimedRun : public RunObject {
public:
    explicit TimedRun(RunObject& run) : run_(run) {}
    Status onPhase(const PhaseEvent& e) override { return run_.onPhase(e); }
    Status onLap(const LapEvent& e) override
    {
        const auto a = std::chrono::steady_clock::now();
        const Status st = run_.onLap(e);
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - a).count();
        slowestNs = std::max(slowestNs, ns);
        if (ns > 5'000'000) ++slowLaps;
        ++tickLaps;
        tickSlowestNs = std::max(tickSlowestNs, ns);
        return st;
    }
    // The laps of the tick under way and the slowest of them.
    void startTick()
    {
        tickLaps = 0;
        tickSlowestNs = 0;
    }
    int64_t slowestNs = 0;
    int64_t slowLaps = 0;
    int64_t tickLaps = 0, tickSlowestNs = 0;

private:
    RunObject& run_;
};

void BM_EnduranceRace(benchmark::State& state)
{
    const int64_t hours = state.range(0);
    const int64_t raceMs = hours * 3600 * 1000;
    for (auto _ : state) {
        const QString base = qEnvironmentVariable("VK_BENCH_DIR");
        QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/vkrace-XXXXXX")
                                         : base + QStringLiteral("/vkrace-XXXXXX"));
        const QString file = dir.path() + QStringLiteral("/Resistencia.mdb");
        if (!schema::createFile(schema::carreraVPT(), file).ok()) {
            state.SkipWithError("cannot create the race file");
            return;
        }
        auto clock = std::make_shared<ManualClock>();
        auto dialogs = std::make_shared<CountingDialogs>();
        Arvendo app(dialogs, clock);
        app.Idioma = 1;
        app.DirInicial = dir.path();
        QDir(dir.path()).mkpath(QStringLiteral("capture"));

        RaceSession session;
        if (!session.bindRaceFile(file).ok()) {
            state.SkipWithError("cannot open the race file");
            return;
        }
        // One heat of 40 seats, pilots 1 to 40, seat k on lane k + 1.
        RunDefinition race;
        race.kind = RunDefinition::Kind::Race;
        race.lanes = kLanes;
        session.beginRun(race).goToHeat(1);
        session.definition.lanes = kLanes;
        RaceTables tables(session.ArrayEntre, session.ArrayClas);
        tables.reset(kLanes, 0);
        session.ArrayMangas.resize(kLanes, mangas::race::Columns);
        session.ArrayGeneral.resize(kLanes, gen::Columns);
        for (int k = 0; k < kLanes; ++k) {
            session.ArrayClas.set(k, clas::Seat, k);
            tables.setEntre(entre::race::lastRowOf(k), entre::race::CurrentLane, k + 1);
            tables.setEntre(entre::race::lapsRowOf(k), entre::race::Name, QStringLiteral("Piloto %1").arg(k + 1));
            session.ArrayMangas.set(k, mangas::race::Codi, QString::number(k + 1));
            session.ArrayGeneral.set(k, gen::Code, QString::number(k + 1));
        }
        HistorialWriter writer(session.Carrera);
        HeatTally tally;
        RaceHeatRun run(app, session, tables, tally, writer);

        LinePort port;
        LapCounterLink link(app, &port);
        link.setSession(&session);
        uint64_t reports = 0;
        link.setFaultReporter([&](const LapCounterLink::Fault&) { ++reports; });
        TimedRun timedRun(run);
        link.registerRun(RunKind::RaceHeat, &timedRun);
        link.setConfiguredModelIndex(0);  // "Korvat 200": 40 lanes by number
        link.setRaceLaneCountText(QString::number(kLanes));
        link.setRaceName(QStringLiteral("Resistencia"));
        link.startRun();

        // A real race leaves 50 ms between two decoder ticks, in which the
        // file's disk thread copies the log into the file and the next
        // commit starts the log again. Run as fast as it goes there is no
        // such moment, so the disk thread gets one here every 200 ticks (10 s
        // of the race), outside the timed ticks (counted: disk_catchups,
        // disk_wait_s).
        auto raceDb = session.Carrera->openDatabase();
        int64_t catchUps = 0, diskWaitNs = 0, ticks = 0;
        auto giveDiskItsTime = [&] {
            DiskSync* sync = raceDb.ok() ? (*raceDb)->diskSync() : nullptr;
            if (!sync || ++ticks % 200 != 0) return;
            const auto from = std::chrono::steady_clock::now();
            sync->catchUp(60000);
            diskWaitNs += (std::chrono::steady_clock::now() - from).count();
            ++catchUps;
        };
        Device device(raceMs);
        // Static: the trace's fixed room stays out of the memory measured.
        static TickStats decoder, reader;
        decoder = TickStats{};
        reader = TickStats{};
        const QByteArray logPath = QFile::encodeName(file + QStringLiteral("-wal"));
        auto logBytes = [&]() -> int64_t {
            struct stat st{};
            return ::stat(logPath.constData(), &st) == 0 ? int64_t(st.st_size) : 0;
        };
        int64_t largestLog = 0;
        int64_t bytes = 0;
        const Memory before = memory();
        resetPeak();
        const int64_t end = 3000 + raceMs + kDecoderMs * 4;
        for (int64_t t = 0; t <= end; t += 10) {
            clock->setTick(t);
            if (t % kReaderMs == 0) {
                const qsizetype had = port.pending.size();
                device.sendUntil(t, port.pending);
                bytes += port.pending.size() - had;
                reader.time([&] { link.Timer1_Timer(); }, [&](SlowTick& s) {
                    s.kind = 'R';
                    s.raceMs = t - 3000;
                    s.logBytes = logBytes();
                });
            }
            if (t % kDecoderMs == 0) {
                timedRun.startTick();
                decoder.time([&] { link.Timer2_Timer(); }, [&](SlowTick& s) {
                    s.raceMs = t - 3000;
                    s.laps = timedRun.tickLaps;
                    s.slowestLapNs = timedRun.tickSlowestNs;
                    s.logBytes = logBytes();
                });
                if (t % 10000 == 0) largestLog = std::max(largestLog, logBytes());
                giveDiskItsTime();
            }
        }
        const Memory after = memory();
        const int64_t growth = after.rss - before.rss;
        const int64_t peakGrowth = after.peak - before.rss;
        const int64_t goal = bytes + 50 * 1024 * 1024;

        state.counters["laps"] = double(device.laps());
        state.counters["rows"] = double(writer.written());
        state.counters["held"] = double(writer.held());
        state.counters["faults"] = double(link.faultCount());
        state.counters["reports"] = double(reports);
        state.counters["boxes"] = double(dialogs->shown);
        state.counters["bytes_MB"] = double(bytes) / 1048576.0;
        state.counters["rss_growth_MB"] = double(growth) / 1048576.0;
        state.counters["peak_growth_MB"] = double(peakGrowth) / 1048576.0;
        state.counters["goal_MB"] = double(goal) / 1048576.0;
        state.counters["memory_ok"] = peakGrowth <= goal ? 1 : 0;
        state.counters["decoder_slowest_ms"] = double(decoder.slowestWall) / 1e6;
        state.counters["decoder_slowest_cpu_ms"] = double(decoder.slowestCpu) / 1e6;
        state.counters["decoder_over_5ms"] = double(decoder.wallOver5);
        state.counters["disk_catchups"] = double(catchUps);
        state.counters["disk_wait_s"] = double(diskWaitNs) / 1e9;
        state.counters["decoder_cpu_over_5ms"] = double(decoder.cpuOver5);
        state.counters["decoder_p999_ms"] = decoder.percentileMs(0.999);
        state.counters["reader_slowest_ms"] = double(reader.slowestWall) / 1e6;
        state.counters["reader_slowest_cpu_ms"] = double(reader.slowestCpu) / 1e6;
        state.counters["reader_over_5ms"] = double(reader.wallOver5);
        state.counters["log_largest_MB"] = double(std::max(largestLog, logBytes())) / 1048576.0;
        decoder.trace.write(QStringLiteral("decoder, %1 h race in %2").arg(hours).arg(dir.path()));
        reader.trace.write(QStringLiteral("reader, %1 h race in %2").arg(hours).arg(dir.path()));
        state.counters["lap_slowest_ms"] = double(timedRun.slowestNs) / 1e6;
        state.counters["laps_over_5ms"] = double(timedRun.slowLaps);
        if (writer.written() != uint64_t(device.laps())) state.SkipWithError("laps missing in Historial");
        session.releaseRaceFile();
    }
}

}  // namespace

BENCHMARK(BM_EnduranceRace)->Arg(24)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
