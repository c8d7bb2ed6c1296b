// Soak run of a long endurance race with lane changes, through a
// pseudo-terminal at the line's full rate: lapsim sends the race as lane
// segments (countdown, laps on every lane, end); the link reads the port
// (Timer1, 20 ms) and decodes (Timer2, 50 ms) into the race heat run object,
// which writes Historial; at every end of a segment the lane change runs
// (the buffer drained under the old segment, then emptied) and the next
// segment is asked for. Not run by CI: see soak.sh.
//
// Reported at the end, one "name value" per line: laps sent, rows written,
// laps lost and doubled (goal 0), laps per second, the resident memory's
// growth from start to end and the receive buffer's capacity (goal: growth
// at most 50 MB beyond the buffer).
#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "HistorialWriter.h"
#include "LaneChange.h"
#include "LapCounterLink.h"
#include "LinkTimers.h"
#include "MSComm.h"
#include "HeatTicket.h"
#include "RaceHeatRun.h"
#include "RaceScreenModel.h"
#include "RaceSession.h"
#include "Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>

using namespace vk;

namespace {

double residentMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct NoPanels : LanePanels {
    void showSeat(int, const LanePanelSeat&) override {}
    void hidePanel(int) override {}
};

// Ends of segments, told by the run object.
struct SegmentEnds : RaceHeatObserver {
    std::function<void()> onEnd;
    void raceLap(const RaceLap&) override {}
    void racePhase(const link::PhaseEvent& e) override
    {
        if ((e.phase == link::Phase::FaseFinCarrera || e.phase == link::Phase::FaseAbortada) && onEnd) onEnd();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("lapsim"), QStringLiteral("The simulator."), QStringLiteral("PATH")});
    p.addOption({QStringLiteral("dir"), QStringLiteral("Working folder (race file, capture, COM1)."), QStringLiteral("DIR")});
    p.addOption({QStringLiteral("lanes"), QStringLiteral("Lanes (default 40)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("laps"), QStringLiteral("Laps per lane and segment (default 25)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("segments"), QStringLiteral("Lane segments (default 500)."), QStringLiteral("N")});
    p.addOption({QStringLiteral("baud"), QStringLiteral("Line speed (default 56000)."), QStringLiteral("BAUD")});
    p.process(qapp);
    const int lanes = p.value(QStringLiteral("lanes")).isEmpty() ? 40 : p.value(QStringLiteral("lanes")).toInt();
    const int laps = p.value(QStringLiteral("laps")).isEmpty() ? 25 : p.value(QStringLiteral("laps")).toInt();
    const int segments = p.value(QStringLiteral("segments")).isEmpty() ? 500 : p.value(QStringLiteral("segments")).toInt();
    const QString baud = p.value(QStringLiteral("baud")).isEmpty() ? QStringLiteral("56000") : p.value(QStringLiteral("baud"));
    const QString dir = p.value(QStringLiteral("dir"));
    if (dir.isEmpty() || !QDir().mkpath(dir) || p.value(QStringLiteral("lapsim")).isEmpty()) {
        std::fprintf(stderr, "usage: soak_driver --lapsim PATH --dir DIR [--lanes N --laps N --segments N]\n");
        return 2;
    }

    Arvendo app(std::make_shared<ScriptedDialogs>(), std::make_shared<SystemClock>());
    app.DirInicial = dir;
    app.Idioma = Arvendo::Castellano;
    const QString file = dir + QStringLiteral("/Soak.mdb");
    QFile::remove(file);
    if (!schema::createFile(schema::carreraVPT(), file).ok()) return 1;
    RaceSession session;
    if (!session.bindRaceFile(file).ok()) return 1;

    // One heat of `lanes` seats, every seat a pilot, the rotation 1 -> 2 -> ...
    RunDefinition race;
    race.kind = RunDefinition::Kind::Race;
    race.lanes = lanes;
    session.definition.lanes = lanes;
    session.ArrayMangas.resize(lanes, mangas::race::Columns);
    QString list;
    for (int k = 0; k < lanes; ++k) {
        session.ArrayMangas.set(k, mangas::race::Heat, 1);
        session.ArrayMangas.set(k, mangas::race::Codi, QString::number(k + 1));
        session.ArrayMangas.set(k, mangas::race::Nom, QStringLiteral("P%1").arg(k + 1));
        session.ArrayMangas.set(k, mangas::race::Cognoms, QStringLiteral("S%1").arg(k + 1));
        list += QString::number(k + 1) + QLatin1Char(',');
    }
    race.laneChangeList = list;
    ActiveRun& run = session.beginRun(race);
    run.goToHeat(1);
    RaceScreenModel screen(app, session);
    NoPanels panels;
    screen.setLanePanels(&panels);
    screen.setLanguage(app.Idioma);
    screen.txtCambioCarril = list;
    (void)screen.PreparaTrue(lanes, 0, 1);
    run.toSegment(0);

    HistorialWriter writer(session.Carrera);
    RaceHeatRun heatRun(app, session, screen.tables, screen.tally, writer);
    link::LapCounterLink link(app);
    link.setSession(&session);
    link::MSComm port;
    port.setWorkingFolder(dir);
    link.setPort(&port);
    link.registerRun(link::RunKind::RaceHeat, &heatRun);
    link.setConfiguredModelIndex(0);  // "Korvat 200": 40 lanes by number
    link.setRaceLaneCountText(QString::number(lanes));
    link.setRaceName(QStringLiteral("Soak"));
    link::LinkTimers timers(link, app.clock());
    // No box waits for an answer here: every command goes ahead.
    struct GoAhead : HeatAnswers {
        RaceSession& session;
        explicit GoAhead(RaceSession& s) : session(s) {}
        ActiveRun* commandGoesAhead() override { return session.activeRun(); }
    } answers(session);
    LaneChangeFlow flow(app, session, screen, answers);
    flow.hooks.drainReceiveBuffer = [&](bool empty) { empty ? link.drainThenReset() : link.drain(); };

    QFile::remove(dir + QStringLiteral("/COM1"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(p.value(QStringLiteral("lapsim")),
              {QStringLiteral("--link"), dir + QStringLiteral("/COM1"), QStringLiteral("--wait"), QStringLiteral("--fast"),
               QStringLiteral("--baud"), baud, QStringLiteral("--model"), QStringLiteral("2"), QStringLiteral("--lanes"),
               QString::number(lanes), QStringLiteral("--laps"), QString::number(laps), QStringLiteral("--lap-ms"),
               QStringLiteral("9000"), QStringLiteral("--segments"), QString::number(segments)});
    if (!sim.waitForStarted(5000)) return 1;
    QByteArray out;
    while (!out.contains("ready\n")) {
        if (!sim.waitForReadyRead(10000)) return 1;
        out += sim.readAllStandardOutput();
    }
    if (!port.setCommPort(1).ok() || !port.setSettings(baud + QStringLiteral(",N,8,1")).ok() || !port.setPortOpen(true).ok()) {
        std::fprintf(stderr, "soak_driver: the port does not open\n");
        return 1;
    }
    link.startRun();

    auto db = Database::open(file);
    if (!db.ok()) return 1;
    auto rows = [&] { return (*db)->scalar(QStringLiteral("SELECT COUNT(*) FROM Historial"))->toLongLong(); };
    const int64_t perSegment = int64_t(lanes) * laps;
    int done = 0;
    int64_t lost = 0, doubled = 0, before = 0;
    const double rssStart = residentMB();
    QElapsedTimer clock;
    clock.start();

    SegmentEnds ends;
    ends.onEnd = [&] {
        // After the decoder tick: the lane change, then the next segment.
        QTimer::singleShot(0, &qapp, [&] {
            flow.Command3_Click();
            const int64_t now = rows();
            const int64_t got = now - before;
            before = now;
            if (got < perSegment) lost += perSegment - got;
            if (got > perSegment) doubled += got - perSegment;
            if (++done >= segments) {
                qapp.quit();
                return;
            }
            sim.write("go\n");
        });
    };
    heatRun.addObserver(&ends);
    sim.write("go\n");
    qapp.exec();

    const double seconds = clock.elapsed() / 1000.0;
    const double rssEnd = residentMB();
    sim.write("bye\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(5000)) sim.kill();
    std::printf("segments %d\nlaps_sent %lld\nrows_written %lld\nlaps_lost %lld\nlaps_doubled %lld\n", done,
                (long long)(perSegment * done), (long long)rows(), (long long)lost, (long long)doubled);
    std::printf("laps_per_s %.1f\nseconds %.1f\nrss_start_MB %.1f\nrss_end_MB %.1f\nrss_growth_MB %.1f\n",
                double(perSegment * done) / seconds, seconds, rssStart, rssEnd, rssEnd - rssStart);
    std::printf("receive_buffer_MB %.1f\nlink_faults %llu\n", double(link.BufferCom().capacity()) / (1024.0 * 1024.0),
                (unsigned long long)link.faultCount());
    return lost == 0 && doubled == 0 ? 0 : 3;
}
