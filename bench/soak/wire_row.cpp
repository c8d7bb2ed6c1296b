// Wire-to-row latency of a race lap: a lap frame written to the lap
// counter's pseudo-terminal, read by the link's reader tick (20 ms), decoded
// by its decoder tick (50 ms) into the race heat run object, and committed to
// Historial by the race file's own thread, until the row is seen by another
// connection to the file. A writer thread sends one lap every --every ms
// (default 25, 40 laps a second over 40 lanes) and notes when; a reader
// thread looks at the file every half millisecond and notes when each row
// appears. Reported, one "name value" per line: the laps, the rows, and the
// latency's median, 99th percentile and slowest in ms. The timers' periods
// bound it from below (a lap waits up to 70 ms for its two ticks).
//
//   wire_row --dir DIR [--laps N] [--every MS]
#include "../common/FortySeatHeat.h"
#include "Arvendo.h"
#include "FrameBuilder.h"
#include "FreePty.h"
#include "HistorialWriter.h"
#include "LapCounterLink.h"
#include "LinkTimers.h"
#include "MSComm.h"
#include "HeatTally.h"
#include "RaceHeatRun.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vk;
using namespace vk::link;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kSeats = 40;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("dir"), QStringLiteral("Working folder (race file, COM1)."), QStringLiteral("DIR")});
    p.addOption({QStringLiteral("laps"), QStringLiteral("Laps to send (default 2000)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("every"), QStringLiteral("Ms between laps (default 25)."), QStringLiteral("MS")});
    p.process(qapp);
    const QString dir = p.value(QStringLiteral("dir"));
    const int laps = p.value(QStringLiteral("laps")).isEmpty() ? 2000 : p.value(QStringLiteral("laps")).toInt();
    const int every = p.value(QStringLiteral("every")).isEmpty() ? 25 : p.value(QStringLiteral("every")).toInt();
    if (dir.isEmpty() || !QDir().mkpath(dir) || laps < 1 || every < 1) {
        std::fprintf(stderr, "usage: wire_row --dir DIR [--laps N] [--every MS]\n");
        return 2;
    }

    Arvendo app(std::make_shared<ScriptedDialogs>(), std::make_shared<SystemClock>());
    app.DirInicial = dir;
    app.Idioma = Arvendo::Castellano;
    const QString file = dir + QStringLiteral("/WireRow.mdb");
    QFile::remove(file);
    if (!schema::createFile(schema::carreraVPT(), file).ok()) return 1;
    RaceSession session;
    if (!session.bindRaceFile(file).ok()) return 1;

    // One heat of 40 seats, every seat a pilot.
    RaceTables tables(session.ArrayEntre, session.ArrayClas);
    bench::layOutHeat(session, tables, kSeats);
    HistorialWriter writer(session.Carrera);
    HeatTally tally;
    RaceHeatRun run(app, session, tables, tally, writer);
    LapCounterLink link(app);
    link.setSession(&session);
    MSComm port;
    port.setWorkingFolder(dir);
    link.setPort(&port);
    link.registerRun(RunKind::RaceHeat, &run);
    link.setConfiguredModelIndex(0);
    link.setRaceLaneCountText(QString::number(kSeats));
    link.setRaceName(QStringLiteral("WireRow"));
    LinkTimers timers(link, app.clock());

    QString error;
    const sim::PtyEnds pty = sim::openFreePty(&error);
    if (!pty.ok()) {
        std::fprintf(stderr, "wire_row: no pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }
    QFile::remove(dir + QStringLiteral("/COM1"));
    if (!QFile::link(pty.name, dir + QStringLiteral("/COM1"))) return 1;
    if (!port.setCommPort(1).ok() || !port.setSettings(QStringLiteral("56000,N,8,1")).ok() || !port.setPortOpen(true).ok()) {
        std::fprintf(stderr, "wire_row: the port does not open\n");
        return 1;
    }
    link.startRun();

    const std::vector<QByteArray> frames = bench::lapFrames(laps, kSeats);
    std::vector<Steady::time_point> sentAt(static_cast<size_t>(laps)), seenAt(static_cast<size_t>(laps));
    std::atomic<int> rowsSeen{0};
    std::atomic<bool> stop{false};

    std::thread reader([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wire_row_reader"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
            if (db.open()) {
                QSqlQuery q(db);
                int have = 0;
                while (!stop.load() && have < laps) {
                    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM Historial")) && q.next()) {
                        const int now = std::min(laps, q.value(0).toInt());
                        const auto at = Steady::now();
                        for (; have < now; ++have) seenAt[size_t(have)] = at;
                        rowsSeen.store(have);
                    }
                    q.finish();
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("wire_row_reader"));
    });
    std::thread sender([&] {
        auto next = Steady::now() + std::chrono::milliseconds(200);
        for (int i = 0; i < laps && !stop.load(); ++i) {
            std::this_thread::sleep_until(next);
            sentAt[size_t(i)] = Steady::now();
            const QByteArray& f = frames[size_t(i)];
            if (::write(pty.master, f.constData(), size_t(f.size())) != f.size()) break;
            next += std::chrono::milliseconds(every);
        }
    });

    QTimer watch;
    const auto deadline = Steady::now() + std::chrono::milliseconds(int64_t(laps) * every + 20000);
    QObject::connect(&watch, &QTimer::timeout, &qapp, [&] {
        if (rowsSeen.load() >= laps || Steady::now() > deadline) qapp.quit();
    });
    watch.start(10);
    qapp.exec();
    stop.store(true);
    sender.join();
    reader.join();

    const int rows = rowsSeen.load();
    std::vector<double> ms;
    for (int i = 0; i < rows; ++i) ms.push_back(std::chrono::duration<double, std::milli>(seenAt[size_t(i)] - sentAt[size_t(i)]).count());
    std::sort(ms.begin(), ms.end());
    auto at = [&](double f) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(f * double(ms.size())))]; };
    std::printf("laps %d\nrows %d\np50_ms %.1f\np99_ms %.1f\nmax_ms %.1f\n", laps, rows, at(0.5), at(0.99),
                ms.empty() ? 0.0 : ms.back());
    session.releaseRaceFile();
    ::close(pty.master);
    if (pty.slave >= 0) ::close(pty.slave);
    return rows == laps ? 0 : 3;
}
