// Laps counted while the race file's disk is full, in the whole program: the
// race screen goes on counting and holds the laps the file does not take;
// they are written as soon as the disk has room (at the next frame, at the
// end of the heat or on the retry timer, in the order they came), the race
// screen says how many wait, and the operator never leaves them behind
// without a word.
#include "Database.h"
#include "FileErrors.h"
#include "HeatRunStore.h"
#include "HistorialWriter.h"
#include "LinkTestKit.h"
#include "PtyKit.h"
#include "RaceLaunch.h"
#include "RaceTables.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "TrataError.h"
#include "TestRun.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTest>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// This file's own names, apart from those of the files compiled with it.
namespace held_laps_end_to_end_test {

using namespace vk;
using vk::test::RaceRun;

namespace {

// A race of 4 lanes and two heats started from the race panel; the test runs
// the decoder itself with the lap counter's frames.
struct HeldRun : RaceRun {
    uint8_t counter = 1;
    // (lane, lap) of every lap fed, in the order it came.
    std::vector<std::pair<int, int>> fed;

    // `teams`: a race of teams 1 to 4 of two pilots each.
    explicit HeldRun(uint8_t idioma = Arvendo::Castellano, bool teams = false)
        : RaceRun(4, 2, QStringLiteral("1,2,3,4"), idioma)
    {
        w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
        link().setConfiguredModelIndex(1);
        if (teams) {
            addFourTeamsOfTwo();
            session.definition.kind = RaceKind::TimeTeams;
        }
        tab.btnGOC->click();
        EXPECT_NE(screen(), nullptr);
        EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
        readerOff();
        t.dialogs->clear();
    }
    ~HeldRun() { diskFull(false); }

    void feed(const QByteArray& bytes) { decode(bytes); }
    QStringList rows(const QString& q) { return test::queryRows(path, q); }
    QByteArray phase(link::Phase p)
    {
        const QByteArray b = link::test::frame(link::test::phaseFields(p, counter));
        counter = link::sim::nextCounter(counter);
        return b;
    }
    void start() { feed(phase(link::Phase::Fase1) + phase(link::Phase::Fase2) + phase(link::Phase::Fase3)); }
    void end() { feed(phase(link::Phase::FaseFinCarrera)); }
    // Laps `from` to `to` of every lane, lane by lane within each lap.
    void laps(int from, int to)
    {
        QByteArray bytes;
        for (int n = from; n <= to; ++n)
            for (int lane = 1; lane <= 4; ++lane) {
                bytes += link::test::frame(link::test::lapFields(lane, n, 4000 + 10 * lane + n, counter));
                counter = link::sim::nextCounter(counter);
                fed.emplace_back(lane, n);
            }
        feed(bytes);
    }
    // The race file's disk fills up (or has room again). Every step of the
    // run that writes says so once, in the common error reporter's box,
    // which the operator acknowledges: checkReports() sees that no other
    // box came meanwhile.
    // What the disk does: fills up (err::DiskFullDb) or fails (err::DiskIoDb).
    int fault = err::DiskFullDb;
    void diskFull(bool full)
    {
        const ErrorInfo refusal = fault == err::DiskFullDb ? Database::diskFull() : ErrorInfo{fault, QStringLiteral("disk I/O error")};
        Database::failWritesTo(path, full ? std::optional<ErrorInfo>(refusal) : std::nullopt);
        t.dialogs->setDefaultAnswer(full ? mb::OK : 0);
    }
    QString diskFullReport() const { return buildErrorReport(t.app.Idioma, diskFaultFile(fault, path)).text; }
    void checkReports()
    {
        EXPECT_FALSE(shown().isEmpty()) << "the full disk is reported";
        for (const QString& text : shown()) EXPECT_EQ(text, diskFullReport());
        t.dialogs->clear();
    }
    // The laps the screen counted: every seat's total.
    int counted() const
    {
        int n = 0;
        for (int k = 0; k < session.ArrayClas.rowCount(); ++k) n += int(session.ArrayClas.number(k, clas::Laps));
        return n;
    }
    // (lane, lap) of the rows of Historial, in the order they were written.
    std::vector<std::pair<int, int>> stored()
    {
        std::vector<std::pair<int, int>> rows;
        auto db = Database::open(path);
        if (!db.ok()) return rows;
        auto q = (*db)->query(QStringLiteral("SELECT Carril, Vuelta FROM Historial ORDER BY rowid"));
        while (q.ok() && q->next()) rows.emplace_back(q->value(0).toInt(), q->value(1).toInt());
        return rows;
    }
    // The heat's record and the Config fields that follow it, as the file
    // holds them and as the run has them.
    QString storedRecord()
    {
        auto db = Database::open(path);
        if (!db.ok()) return QStringLiteral("no file");
        Result<std::optional<StoredHeatRun>> read = loadHeatRun(**db);
        if (!read.ok() || !*read) return QStringLiteral("no record");
        return recordLine(**read) + QStringLiteral(" config %1 %2")
                                        .arg(value(QStringLiteral("SELECT mangaactual FROM Config")).toInt())
                                        .arg(value(QStringLiteral("SELECT CambioCarrilActual FROM Config")).toInt());
    }
    QString runRecord()
    {
        const StoredHeatRun now = heatRunOf(vk::test::runNow(session));
        return recordLine(now) + QStringLiteral(" config %1 %2").arg(now.manga).arg(configLaneSegment(now));
    }
    static QString recordLine(const StoredHeatRun& s)
    {
        return QStringLiteral("heat %1 segment %2 run %3 void %4 aborted %5 ended %6 running %7")
            .arg(s.manga)
            .arg(s.segment)
            .arg(s.run)
            .arg(s.voidRun)
            .arg(int(s.aborted))
            .arg(int(s.ended))
            .arg(int(s.running));
    }
    // "Opciones" > "Salir carrera", answered Yes.
    void leaveRace()
    {
        t.dialogs->answer(mb::Yes);
        screen()->mnuSalir->trigger();
    }
};

}  // namespace

// The case: the disk fills up mid-heat, the heat ends, the operator
// frees the space and leaves the race, and no frame arrives after that:
// every lap the screen counted is in Historial, in the order it came.
TEST(HeldLapsEndToEnd, AFullDiskMidHeatLosesNoLapOnceSpaceIsFreedAndTheRaceIsLeft)
{
    HeldRun r;
    r.start();
    r.laps(1, 3);
    ASSERT_EQ(r.stored().size(), 12u);
    r.diskFull(true);
    r.laps(4, 6);
    r.end();
    r.checkReports();
    EXPECT_EQ(r.counted(), 24) << "the screen goes on counting";
    EXPECT_EQ(r.stored().size(), 12u);

    // The heat is over; the operator frees the space and leaves the race.
    r.diskFull(false);
    r.leaveRace();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r.screen());
    EXPECT_EQ(r.shown(), QStringList{QStringLiteral("Seguro que quiere cerrar la carrera?")});
    EXPECT_EQ(r.stored(), r.fed) << "every lap counted, in the order it came";
    EXPECT_EQ(r.held->historial().held(), 0u);
}

// The heat's first start on a full disk: its row of state ("Empezada"), the
// file's current heat and the record of the running segment are one step,
// held behind the laps before it and written with them once the disk has
// room; a later start adds no second row.
TEST(HeldLapsEndToEnd, AHeatsFirstStartOnAFullDiskReachesTheFileWithItsRecord)
{
    HeldRun r;
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM EstadoCarrera WHERE Manga = 1");
    ASSERT_EQ(r.value(rows).toInt(), 0);
    r.diskFull(true);
    r.start();
    r.laps(1, 2);
    r.checkReports();
    EXPECT_EQ(r.value(rows).toInt(), 0);
    EXPECT_EQ(r.held->historial().heldSteps(), 1u);

    r.diskFull(false);
    r.end();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(r.stored(), r.fed);
    EXPECT_EQ(r.value(rows).toInt(), 1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(),
              QStringLiteral("Empezada"));
    EXPECT_EQ(r.storedRecord(), r.runRecord());

    r.laneChange();
    r.start();
    r.laps(1, 1);
    EXPECT_EQ(r.value(rows).toInt(), 1);
    EXPECT_EQ(r.storedRecord(), r.runRecord());
    EXPECT_EQ(r.value(QStringLiteral("SELECT CambioCarrilActual FROM Config")).toInt(),
              configLaneSegment(heatRunOf(vk::test::runNow(r.session))));
}

// A driver change made while the disk is full: its stint and the run's laps
// credited to the new driver wait behind the laps of that run, in order, and
// are written with them once the disk has room. In both languages.
TEST(HeldLapsEndToEnd, ADriverChangeOnAFullDiskWaitsBehindItsRunsLaps)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        HeldRun r(idioma, true);
        ASSERT_TRUE(r.screen());
        r.tool("Inter");
        for (int team = 1; team <= 4; ++team) r.chooseDriver(team, 0);
        r.start();
        r.laps(1, 1);
        r.diskFull(true);
        r.laps(2, 3);
        r.chooseDriver(1, 1);  // team 1's second pilot takes the car mid-run
        r.laps(4, 4);
        r.checkReports();
        EXPECT_EQ(r.value(QStringLiteral("SELECT codipilots FROM HistorialEquips WHERE CodiEquip = 1 AND "
                                         "horasortida IS NULL")).toInt(),
                  11);

        r.diskFull(false);
        r.end();
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        EXPECT_EQ(r.stored(), r.fed);
        EXPECT_EQ(r.rows(QStringLiteral("SELECT codipilots, CodiPilotE, horasortida IS NULL FROM HistorialEquips "
                                        "WHERE CodiEquip = 1 ORDER BY Conta")),
                  (QStringList{"11|12|0", "12||1"}));
        // Every lap of the run the change was made in counts for the new
        // driver, those held before it too.
        EXPECT_EQ(r.rows(QStringLiteral("SELECT Pilot, COUNT(*) FROM Historial WHERE CodiPilot = 1 AND Vuelta > 0 "
                                        "GROUP BY Pilot")),
                  QStringList{QStringLiteral("12|4")});
        // The team summary's driver, written in its order with the rest.
        EXPECT_EQ(r.value(QStringLiteral("SELECT PilotActual FROM Resum WHERE CodiEquip = 1")).toString(),
                  QStringLiteral("P1x2 S"));
    }
}

// With the disk still full, leaving asks how many laps wait; "No" keeps the
// race screen and its laps; once space is freed the retry timer writes them
// with no further frame, in the order they came, and the race is left
// without a question.
TEST(HeldLapsEndToEnd, TheRetryTimerWritesTheHeldLapsAndLeavingWithLapsHeldAsks)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        HeldRun r(idioma);
        r.start();
        r.laps(1, 1);
        r.diskFull(true);
        r.laps(2, 3);
        r.end();
        r.checkReports();
        const size_t held = r.held->historial().held();
        ASSERT_EQ(held, 8u);
        frmCarreraVPT& screen = *r.screen();
        // The race screen shows how many laps wait.
        EXPECT_TRUE(screen.lblPendientes()->isVisibleTo(&screen));
        EXPECT_EQ(screen.lblPendientes()->text(), idioma == Arvendo::Castellano
                                                      ? QStringLiteral("Vueltas pendientes de grabar: 8")
                                                      : QStringLiteral("Laps waiting to be stored: 8"));
        EXPECT_TRUE(r.held->heldLapsTimer()->isActive());
        if (const QByteArray dir = qgetenv("VELKOR_SHOTS"); !dir.isEmpty()) {
            screen.resize(1024, 700);
            QCoreApplication::processEvents();
            screen.grab().save(QString::fromLocal8Bit(dir) +
                               QStringLiteral("/race_held_%1.png").arg(idioma == Arvendo::Castellano ? "es" : "en"));
        }
        // A tick while the disk is still full: nothing written, nothing said.
        EXPECT_TRUE(runToTimeout(r.t, *r.held->heldLapsTimer()));
        EXPECT_EQ(r.held->historial().held(), 8u);
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

        // Leaving: "Salir carrera", Sí; the laps' question, No: the screen stays.
        r.t.dialogs->answer(mb::Yes);
        r.t.dialogs->answer(mb::No);
        screen.mnuSalir->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(r.screen(), &screen);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_FALSE(screen.unloading());
        ASSERT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
        // The laps and the heat's end that wait with them.
        EXPECT_TRUE(r.shown().last().startsWith(idioma == Arvendo::Castellano
                                                    ? QStringLiteral("Lo que la carrera hizo no se ha podido grabar en el "
                                                                     "archivo de la carrera: vueltas pendientes: 8; otros "
                                                                     "datos pendientes (el estado de la manga, su "
                                                                     "resultado): 1.")
                                                    : QStringLiteral("What the race did could not be stored in the race "
                                                                     "file: laps waiting: 8; other records waiting (the "
                                                                     "heat's state, its result): 1.")))
            << r.shown().last().toStdString();
        EXPECT_EQ(r.held->historial().held(), 8u);
        EXPECT_EQ(r.counted(), 12);
        EXPECT_TRUE(r.link().run(link::RunKind::RaceHeat)) << "the screen still takes laps";

        // Space comes back; the timer's next tick writes them, no frame needed.
        r.diskFull(false);
        EXPECT_TRUE(runToTimeout(r.t, *r.held->heldLapsTimer()));
        EXPECT_EQ(r.stored(), r.fed);
        EXPECT_FALSE(screen.lblPendientes()->isVisibleTo(&screen));
        EXPECT_FALSE(r.held->heldLapsTimer()->isActive());

        // Nothing waits: the race is left with its own question only.
        r.t.dialogs->clear();
        r.leaveRace();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(r.screen());
        EXPECT_EQ(r.shown().size(), 1);
    }
}

// "Siguiente manga" with laps of the heat still held asks; "No" keeps the
// heat on the screen; once the disk has room the next heat is loaded
// without a question and the laps of the first heat are all in.
TEST(HeldLapsEndToEnd, TheNextHeatWithLapsStillHeldAsksFirst)
{
    HeldRun r;
    r.start();
    r.diskFull(true);
    r.laps(1, 2);
    r.end();
    r.checkReports();
    r.screen()->Timer2->stop();  // the automatic lane change
    ASSERT_TRUE(vk::test::runNow(r.session).phaseReached(HeatPhase::Waiting));  // between segments
    Q_EMIT r.screen()->flow().stageChanged();
    r.t.dialogs->answer(mb::No);
    r.tool("sigmanga");
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT mangaactual FROM Config")).toInt(), 1);
    const QStringList boxes = r.shown();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("vueltas pendientes: 8;"))) << boxes.first().toStdString();
    // The classification of the heat it stays on meets the full disk too.
    for (int i = 1; i < boxes.size(); ++i) EXPECT_EQ(boxes[i], r.diskFullReport());
    EXPECT_EQ(r.counted(), 8);
    EXPECT_EQ(r.held->historial().held(), 8u);

    r.diskFull(false);
    r.t.dialogs->clear();
    // No question about held laps now; only the heat's missing coma is told.
    r.t.dialogs->answer(mb::Yes);
    r.tool("sigmanga");
    ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
    EXPECT_TRUE(r.shown().front().startsWith(QStringLiteral("La manga 1 tiene vueltas grabadas pero no su resultado")));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    EXPECT_EQ(r.stored(), r.fed);
}

// "Repetir manga" after a full disk: the held laps are written before the
// heat's records are erased, so none of them comes back into the heat's new
// run; its first lap is the only row of the heat.
TEST(HeldLapsEndToEnd, ARepeatedHeatGetsNoneOfTheLapsHeldFromItsFirstRun)
{
    HeldRun r;
    r.sql(QStringLiteral("ALTER TABLE General ADD COLUMN Pasada INTEGER"));
    r.start();
    r.diskFull(true);
    r.laps(1, 2);
    r.end();
    r.checkReports();
    ASSERT_EQ(r.held->historial().held(), 8u);
    r.diskFull(false);
    r.screen()->Timer2->stop();
    ASSERT_TRUE(vk::test::runNow(r.session).phaseReached(HeatPhase::Waiting));  // between segments
    Q_EMIT r.screen()->flow().stageChanged();
    r.t.dialogs->setDefaultAnswer(mb::No);  // a missing port's question at the new start
    r.t.dialogs->answer(mb::Yes);  // erase every record of this heat
    const QPointer<frmCarreraVPT> old = r.screen();
    r.tool("repmanga");
    ASSERT_TRUE(r.waitForRestart(old));
    EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 1);
    EXPECT_EQ(r.held->historial().held(), 0u);
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt(), 0);
    r.t.dialogs->setDefaultAnswer(0);
    r.readerOff();
    r.fed.clear();
    r.start();
    r.laps(1, 1);
    EXPECT_EQ(r.stored(), r.fed);
}

// Laps held back by a full disk in a segment the counter then aborts belong
// to a void run: when the counter runs the segment again, its start erases
// the aborted run's rows in the file, and those still held are void with
// them. Written later, they would sit beside the rerun's laps in the segment
// (its lap numbers twice, and laps the pilots never drove in the rerun).
TEST(HeldLapsEndToEnd, LapsHeldFromAnAbortedRunAreNotWrittenAfterTheRerunStarts)
{
    HeldRun r;
    r.start();
    r.laps(1, 2);
    r.end();
    r.laneChange();
    // Segment 2: its first lap written, the second held; the counter aborts.
    r.start();
    r.laps(1, 1);
    r.diskFull(true);
    r.laps(2, 2);
    r.feed(r.phase(link::Phase::FaseAbortada));
    r.checkReports();
    ASSERT_EQ(r.held->historial().held(), 4u);
    ASSERT_EQ(r.screen()->heatPhase(), HeatPhase::Aborted);
    // The space is back; before the retry comes, the counter runs segment 2
    // again, 3 laps a lane.
    r.diskFull(false);
    r.start();
    r.laps(1, 3);
    r.held->retryHeldLaps();
    EXPECT_EQ(r.held->historial().held(), 0u);
    QStringList rows;
    auto db = Database::open(r.path);
    ASSERT_TRUE(db.ok());
    auto q = (*db)->query(QStringLiteral("SELECT CambioCarril, Carril, COUNT(*), MIN(Vuelta), MAX(Vuelta) FROM Historial "
                                         "GROUP BY CambioCarril, Carril ORDER BY CambioCarril, Carril"));
    ASSERT_TRUE(q.ok());
    while (q->next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q->value(0).toInt())
                    .arg(q->value(1).toInt())
                    .arg(q->value(2).toInt())
                    .arg(q->value(3).toInt())
                    .arg(q->value(4).toInt());
    EXPECT_EQ(rows, (QStringList{"0|1|2|1|2", "0|2|2|1|2", "0|3|2|1|2", "0|4|2|1|2", "1|1|3|1|3", "1|2|3|1|3", "1|3|3|1|3",
                                 "1|4|3|1|3"}));
    EXPECT_EQ(r.counted(), 20) << "the screen counts the rerun, not the aborted run";
}

// The program with laps still held: its close tries them once more and, when
// the disk still refuses them, says they are lost if it closes; "No" keeps
// the workspace (and the laps).
TEST(HeldLapsEndToEnd, ClosingTheProgramWithLapsStillHeldAsks)
{
    HeldRun r;
    r.start();
    r.diskFull(true);
    r.laps(1, 1);
    r.end();
    r.checkReports();
    // The operator leaves the race anyway: the laps stay held.
    r.t.dialogs->answer(mb::Yes);
    r.t.dialogs->answer(mb::Yes);
    r.screen()->mnuSalir->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(r.screen());
    EXPECT_EQ(r.held->historial().held(), 4u);
    EXPECT_TRUE(r.held->heldLapsTimer()->isActive()) << "tried again after the screen has gone";

    ASSERT_EQ(r.shown().size(), 2) << r.shown().join('|').toStdString();
    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::No);
    EXPECT_FALSE(r.w->Form_QueryUnload());
    ASSERT_EQ(r.shown().size(), 1);
    EXPECT_TRUE(r.shown().first().startsWith(
        QStringLiteral("Lo que la carrera hizo no se ha podido grabar en el archivo de la carrera: vueltas pendientes: 4; "
                       "otros datos pendientes (el estado de la manga, su resultado): 1.\r\n"
                       "Si cierra el programa se perderán.")))
        << r.shown().first().toStdString();
    EXPECT_EQ(r.held->historial().held(), 4u);

    // Space comes back: the close lets go without a word, the laps are in.
    r.diskFull(false);
    r.t.dialogs->clear();
    EXPECT_TRUE(r.w->Form_QueryUnload());
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(r.stored(), r.fed);
}

// The race screen hidden with laps still held when the program closes: the
// operator is asked once, in the program's words, before anything closes;
// "No" keeps the screen and the laps, "Yes" closes it without asking again.
TEST(HeldLapsEndToEnd, AHiddenRaceScreenWithLapsHeldIsAskedAboutOnceAtTheClose)
{
    HeldRun r;
    r.start();
    r.diskFull(true);
    r.laps(1, 1);
    r.end();
    // The heat has ended, its coma too: the screen may be left.
    ASSERT_TRUE(link::test::waitUntil([&] { return r.screen()->button(QStringLiteral("Command1"))->isEnabled(); }, 60000));
    r.checkReports();
    r.screen()->hide();
    r.t.dialogs->answer(mb::No);
    EXPECT_FALSE(r.w->Form_QueryUnload());
    ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
    EXPECT_TRUE(r.shown().first().contains(QStringLiteral("Si cierra el programa se perderán.")));
    ASSERT_TRUE(r.screen()) << "the screen stays with its laps";
    EXPECT_EQ(r.held->historial().held(), 4u);

    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    EXPECT_TRUE(r.w->Form_QueryUnload());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r.screen());
    EXPECT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
}

// More laps waiting than are kept: the oldest are given up, and the
// operator is told after the tick that gave them up, once while laps keep
// waiting.
TEST(HeldLapsEndToEnd, LapsGivenUpAreToldOnce)
{
    HeldRun r;
    r.start();
    r.diskFull(true);
    r.laps(1, 1);
    r.checkReports();
    HistorialWriter& writer = r.held->historial();
    ASSERT_EQ(writer.held(), 4u);
    // A disk full for hours of a long race: the rows wait up to the limit
    // (a lower one here).
    writer.setMaxHeld(1000);
    HistorialRow row;
    row.CodiPilot = 1;
    row.Carril = 1;
    row.Manga = 1;
    while (writer.held() < writer.maxHeld()) ASSERT_FALSE(writer.write(row).ok());
    ASSERT_EQ(writer.lost(), 0u);
    r.t.dialogs->clear();
    r.t.dialogs->setDefaultAnswer(mb::OK);
    r.laps(2, 2);
    EXPECT_EQ(writer.lost(), 4u);
    EXPECT_EQ(r.shown(), QStringList{QStringLiteral("Se han perdido vueltas contadas que no se habían podido "
                                                    "grabar (4 hasta ahora): el archivo de su carrera ya no se puede "
                                                    "abrir o hay demasiadas vueltas pendientes.")});
    EXPECT_EQ(r.screen()->heldLaps(), writer.maxHeld());
    // The tries go on without repeating it (the full disk itself may be
    // told again by the classification's refresh).
    const auto lossTold = [&] {
        const QStringList shown = r.shown();
        return std::count_if(shown.begin(), shown.end(),
                             [](const QString& t) { return t.startsWith(QLatin1String("Se han perdido")); });
    };
    r.t.dialogs->clear();
    int tries = 0;
    QObject::connect(r.held->heldLapsTimer(), &ClockTimer::timeout, [&] { ++tries; });
    runFor(r.t, 2 * HeldLaps::kHeldLapsRetryMs);
    ASSERT_EQ(tries, 2);
    EXPECT_EQ(lossTold(), 0) << r.shown().join('|').toStdString();
    r.diskFull(false);
    runFor(r.t, HeldLaps::kHeldLapsRetryMs);
    ASSERT_EQ(writer.held(), 0u);
    EXPECT_EQ(lossTold(), 0) << r.shown().join('|').toStdString();
    EXPECT_FALSE(r.screen()->lblPendientes()->isVisible());
}

// A disk that is nearly full takes one write and refuses the next: its
// refusal is told once, not at each of them, nor by each step that meets it
// (the laps, the standings' refresh, the end, the lane change).
TEST(HeldLapsEndToEnd, ADiskThatTakesAWriteAndRefusesTheNextIsToldOnce)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        HeldRun r(idioma);
        r.start();
        r.laps(1, 1);
        int lap = 2;
        for (int round = 0; round < 5; ++round, lap += 2) {
            r.diskFull(true);
            r.laps(lap, lap);
            // The standings' refresh and the retries meet the full disk too.
            runFor(r.t, 2 * HeldLaps::kHeldLapsRetryMs);
            r.diskFull(false);
            runFor(r.t, 5000);
            r.laps(lap + 1, lap + 1);
            ASSERT_EQ(r.held->historial().held(), 0u);
        }
        // The segment ends on the full disk, and its lane change comes.
        r.diskFull(true);
        r.end();
        runFor(r.t, 10000);
        r.diskFull(false);
        runFor(r.t, 5000);
        EXPECT_EQ(r.shown(), QStringList{r.diskFullReport()});
        EXPECT_TRUE(r.shown().value(0).contains(QFileInfo(r.path).fileName()));
        EXPECT_EQ(r.stored().size(), r.fed.size()) << "every lap stored once";
        EXPECT_EQ(r.storedRecord(), r.runRecord());
    }
}

// The loss is told after the decoder's tick, never inside it: while its box
// waits for the operator, the frames that come are decoded and their laps
// stored, as soon as the disk has room again.
TEST(HeldLapsEndToEnd, FramesAreDecodedAndStoredWhileTheLossIsTold)
{
    HeldRun r;
    r.start();
    r.laps(1, 1);
    r.diskFull(true);
    r.laps(2, 2);
    r.checkReports();
    HistorialWriter& writer = r.held->historial();
    writer.setMaxHeld(writer.held());
    r.t.dialogs->setDefaultAnswer(mb::OK);
    size_t storedWhileOpen = 0;
    int countedWhileOpen = 0;
    r.t.dialogs->whileNextOpen([&](const MessageBoxRequest& box) {
        EXPECT_TRUE(box.text.startsWith(QLatin1String("Se han perdido"))) << box.text.toStdString();
        // The operator frees the space and the counter goes on counting.
        r.diskFull(false);
        r.t.dialogs->setDefaultAnswer(mb::OK);
        r.laps(4, 4);
        storedWhileOpen = r.stored().size();
        countedWhileOpen = r.counted();
    });
    r.laps(3, 3);  // the oldest held laps are given up
    ASSERT_GT(writer.lost(), 0u);
    EXPECT_EQ(countedWhileOpen, 16) << "the laps that came while the box was open were counted";
    EXPECT_EQ(storedWhileOpen, 4u + writer.maxHeld() + 4u) << "and stored, after the laps still held";
    EXPECT_EQ(r.stored().back(), std::make_pair(4, 4));
    EXPECT_EQ(writer.held(), 0u);
}

// The retry timer fires on while the loss's box waits for the operator: its
// ticks then do nothing, neither a second box nor a write under the box;
// once the box is answered the tries go on and write the laps.
TEST(HeldLapsEndToEnd, TheRetryTimerWaitsWhileTheLossIsTold)
{
    HeldRun r;
    r.start();
    r.laps(1, 1);
    r.diskFull(true);
    r.laps(2, 2);
    r.checkReports();
    HistorialWriter& writer = r.held->historial();
    writer.setMaxHeld(writer.held());
    r.t.dialogs->setDefaultAnswer(mb::OK);
    int tries = 0;
    QObject::connect(r.held->heldLapsTimer(), &ClockTimer::timeout, [&] { ++tries; });
    size_t heldUnderTheBox = 0;
    qsizetype boxesUnderTheBox = 0;
    r.t.dialogs->whileNextOpen([&](const MessageBoxRequest&) {
        // The disk has room again; the timer fires twice while the box is open.
        r.diskFull(false);
        r.t.dialogs->setDefaultAnswer(mb::OK);
        vk::test::runFor(r.t, 2 * HeldLaps::kHeldLapsRetryMs);
        EXPECT_GE(tries, 2);
        heldUnderTheBox = writer.held();
        boxesUnderTheBox = r.shown().size();
    });
    r.t.dialogs->clear();
    r.laps(3, 3);  // the oldest held laps are given up
    ASSERT_GE(tries, 2);
    EXPECT_EQ(heldUnderTheBox, 4u) << "nothing written under the box";
    EXPECT_EQ(boxesUnderTheBox, 1);
    vk::test::runFor(r.t, HeldLaps::kHeldLapsRetryMs);
    ASSERT_EQ(writer.held(), 0u);
    EXPECT_EQ(r.stored().size(), 8u);
    EXPECT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
}

// The case: segment 2 driven on a full disk, its end and lane change
// held with its laps, the race left with them waiting. A start with them
// still waiting is refused, plainly, naming the file; once the disk has
// room, the start writes them first and the heat goes on where the run left
// it: the counter's next run is the next segment, and no lap of segment 2
// is erased.
TEST(HeldLapsEndToEnd, AStartWithWritesStillHeldIsRefusedUntilTheyAreStored)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        HeldRun r(idioma);
        r.start();
        r.laps(1, 2);
        r.end();
        r.laneChange();
        r.diskFull(true);
        r.start();
        r.laps(1, 3);
        r.end();
        r.laneChange();
        const QString left = r.runRecord();
        const int segment = vk::test::runNow(r.session).CambioCarrilEnCurso();
        ASSERT_EQ(r.held->historial().held(), 12u);
        // "Salir carrera", the held laps' question answered to leave them.
        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::Yes);
        r.t.dialogs->answer(mb::Yes);
        r.screen()->mnuSalir->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(r.screen());
        r.t.dialogs->clear();

        // "GO!!" with the disk still full: refused, nothing started.
        r.t.dialogs->answer(mb::OK);
        r.tab.btnGOC->click();
        EXPECT_FALSE(r.screen());
        EXPECT_FALSE(r.session.runActive());
        ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
        const QString file = QDir::toNativeSeparators(QFileInfo(r.path).absoluteFilePath());
        EXPECT_TRUE(r.shown().first().startsWith(
            idioma == Arvendo::English
                ? QStringLiteral("What the race did has not been stored in the file '%1' yet (laps waiting: 12; other "
                                 "records waiting: %2)")
                      .arg(file)
                      .arg(r.held->historial().heldSteps())
                : QStringLiteral("Lo que la carrera hizo aún no se ha grabado en el archivo '%1' (vueltas pendientes: 12; "
                                 "otros datos pendientes: %2)")
                      .arg(file)
                      .arg(r.held->historial().heldSteps())))
            << r.shown().first().toStdString();
        r.t.dialogs->clear();

        // The disk has room: the start writes what waited, then starts.
        r.diskFull(false);
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        EXPECT_FALSE(r.held->historial().waiting());
        EXPECT_EQ(r.stored(), r.fed);
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), segment);
        EXPECT_EQ(r.counted(), 20) << "the tally built at the load counts every lap driven";
        r.readerOff();
        r.start();
        r.laps(4, 4);
        EXPECT_EQ(r.stored(), r.fed) << "no lap of the segment before is erased";
        EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE CambioCarril = %1").arg(segment)).toInt(), 4);
        EXPECT_NE(left, QString());
    }
}

}  // namespace held_laps_end_to_end_test
