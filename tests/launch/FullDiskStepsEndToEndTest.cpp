// A full disk at every step of a race heat, in the whole program: the disk
// fills before the step, the operator (or a kill) leaves the program or the
// race some way, the disk gets its room back, and the heat goes on. After
// each row every lap the counter sent is in Historial once, on the heat,
// segment and lane it was driven on (a kill loses what the file never
// took), every count the race shows equals the file, the heat's record
// agrees with its laps, the heat's result is in General, and the counter's
// next run is filed on the segment it drives.
//
// Race "R": 4 lanes, list 1,2,3,4, heats 1 (101-104) and 2 (105-108). Each
// row drives segment 1 whole (laps stored), then the row's step on a full
// disk, then its exit:
//   leave     "Salir carrera" (writes left waiting), "GO!!" again (with the
//             disk still full in some rows: refused, said plainly);
//   salir     "Salir carrera", then the workspace's close asked about what
//             waits ("No": it stays; the disk freed, closed; or "Sí": closed,
//             what waited lost), a new program;
//   kill      the file as a kill -9 leaves it, a new program;
//   none      the disk freed, the retry writes what waited.
#include "Database.h"
#include "FileErrors.h"
#include "CarriedCounter.h"
#include "FrameBuilder.h"
#include "HeatFlow.h"
#include "HeatRunStore.h"
#include "HistorialWriter.h"
#include "RunFixture.h"
#include "SimCounter.h"
#include "TestRun.h"
#include "TrataError.h"

#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// This file's own names, apart from those of the files compiled with it.
namespace full_disk_steps_end_to_end_test {

using namespace vk;

namespace {

constexpr int kLanes = 4;

enum class Step { LapsMid, SegmentEnd, LaneChange, AbortYes, AbortNo, Finish, ComaAccepted, NextHeat };
enum class Exit { Leave, Salir, Kill, None };

const char* stepName(Step s)
{
    static const char* names[] = {"LapsMid", "SegmentEnd", "LaneChange", "AbortYes", "AbortNo", "Finish", "ComaAccepted", "NextHeat"};
    return names[int(s)];
}
const char* exitName(Exit e)
{
    static const char* names[] = {"Leave", "Salir", "Kill", "None"};
    return names[int(e)];
}

struct Row {
    Step step;
    Exit exit;
    // Leave: "GO!!" once with the disk still full, refused, before it is freed.
    bool goOnFullDisk;
    uint8_t idioma;
    // Salir: the question about what waits answered "Sí": the program
    // closes, and what waited is lost, as it said.
    bool closeAnyway = false;
};

// (heat, segment, lane, lap)
using Lap = std::tuple<int, int, int, int>;

test::RaceRun::SavedRace raceR(const QString& copyFrom = {})
{
    return {QStringLiteral("R"), kLanes, {{101, 102, 103, 104}, {105, 106, 107, 108}},
            {101, 102, 103, 104, 105, 106, 107, 108}, QStringLiteral("1,2,3,4,"), 1, copyFrom, {}};
}

struct RaceProgram : test::RaceRun {
    RaceProgram(const QString& slave, uint8_t idioma, const QString& copyFrom)
        : RaceRun(raceR(copyFrom), idioma)
    {
        EXPECT_TRUE(plugTestCounter(slave));
    }
};

// The lap counter's frames, its frame counter carried on across programs.
struct Counter : test::CarriedCounter {
    bool running = false;
    int lap = 0;  // the laps numbered on each lane in this run

    QByteArray lapOn(int lane, int n) { return lapFrame(lane, n, 4000 + 10 * lane + n); }
};

// The fold of Historial: each pilot's highest lap on each lane of a heat.
std::map<std::tuple<int64_t, int, int>, int64_t> foldLanes(const QString& path)
{
    std::map<std::tuple<int64_t, int, int>, int64_t> top;
    for (const QString& r : test::queryRows(path, QStringLiteral("SELECT CodiPilot, Manga, Carril, MAX(Vuelta) FROM "
                                                                 "Historial WHERE Tiempo > 0 AND Vuelta > 0 GROUP BY "
                                                                 "CodiPilot, Manga, Carril"))) {
        const QStringList c = r.split(QLatin1Char('|'));
        top[{c[0].toLongLong(), c[1].toInt(), c[2].toInt()}] = c[3].toLongLong();
    }
    return top;
}

class RowRun {
public:
    explicit RowRun(const Row& row) : row_(row) {}

    void run()
    {
        ASSERT_TRUE(device_.pty.ok());
        launch(QString());
        if (HasFailure()) return;
        // Segment 1, stored whole.
        start();
        laps(2);
        end();
        laneChange();
        seg_ = 1;
        if (HasFailure()) return;
        step();
        if (HasFailure()) return;
        exit();
        if (HasFailure()) return;
        check();
        // What a kill (or a close answered "Sí") lost is not driven again.
        if (HasFailure() || lost_) return;
        goOn();
        if (HasFailure()) return;
        check();
    }

private:
    static bool HasFailure() { return ::testing::Test::HasFailure(); }
    test::RaceRun& r() { return *program_; }
    ActiveRun& now() { return test::runNow(r().session); }
    HeatFlow* flow() { return r().life->heatFlow(); }
    bool english() const { return row_.idioma == Arvendo::English; }

    // ---- the program and its disk --------------------------------------------
    void launch(const QString& copyFrom)
    {
        program_ = std::make_unique<RaceProgram>(device_.pty.slaveName(), row_.idioma, copyFrom);
        go();
    }
    // "GO!!"; a resumed heat's question answered as the operator answered
    // the abort's (the pilots are not yet on their next lanes otherwise).
    void go()
    {
        r().t.dialogs->clear();
        r().t.dialogs->setDefaultAnswer(row_.step == Step::AbortYes ? mb::Yes : mb::No);
        r().tab.btnGOC->click();
        ASSERT_TRUE(r().screen()) << boxes().toStdString();
        r().readerOff();
        takeBoxes();
        r().t.dialogs->setDefaultAnswer(0);
    }
    // The disk fills: what reached the file so far is what a kill keeps.
    void diskFills()
    {
        Database::failWritesTo(r().path, Database::diskFull());
        full_ = true;
        fedAtFill_ = fed_;
        resultAtFill_ = result_;
        r().t.dialogs->setDefaultAnswer(mb::OK);
    }
    void diskFreed()
    {
        Database::failWritesTo(r().path, std::nullopt);
        full_ = false;
        r().t.dialogs->setDefaultAnswer(0);
    }
    QString diskFullReport() const
    {
        return buildErrorReport(row_.idioma, diskFaultFile(err::DiskFullDb, program_->path)).text;
    }

    // Every box shown, kept for the row's checks: a fault of the disk is
    // told as one, never as a statement or its values.
    QString boxes() { return r().shown().join(QLatin1Char('|')); }
    QStringList takeBoxes()
    {
        const QStringList shown = r().shown();
        for (const QString& s : shown) {
            for (const char* sql : {"INSERT ", "UPDATE ", "SELECT ", "DELETE ", "ALTER ", "SAVEPOINT", "ROLLBACK", "?, ?"})
                EXPECT_FALSE(s.contains(QLatin1String(sql), Qt::CaseInsensitive)) << "a box shows SQL: " << s.toStdString();
            told_ << s;
        }
        r().t.dialogs->clear();
        return shown;
    }
    // Boxes while the disk is full: only its report.
    void onlyDiskFullTold()
    {
        for (const QString& s : takeBoxes()) EXPECT_EQ(s, diskFullReport()) << "told as another fault";
    }

    // ---- the counter -------------------------------------------------------------
    void send(const QByteArray& bytes) { r().decode(bytes); }
    void start()
    {
        counter_.running = true;
        counter_.lap = 0;
        send(counter_.phase(link::Phase::Fase1) + counter_.phase(link::Phase::Fase2) + counter_.phase(link::Phase::Fase3));
    }
    // `n` more laps on every lane, driven on heat manga_, segment seg_.
    void laps(int n)
    {
        const int manga = manga_;
        const int segment = seg_;
        QByteArray bytes;
        for (int k = 0; k < n; ++k) {
            ++counter_.lap;
            for (int lane = 1; lane <= kLanes; ++lane) {
                bytes += counter_.lapOn(lane, counter_.lap);
                fed_.push_back({{manga, segment, lane, counter_.lap}, full_, false});
            }
        }
        send(bytes);
    }
    void end()
    {
        counter_.running = false;
        send(counter_.phase(link::Phase::FaseFinCarrera));
    }
    void abort()
    {
        counter_.running = false;
        send(counter_.phase(link::Phase::FaseAbortada));
    }
    void laneChange()
    {
        ASSERT_TRUE(flow() && flow()->Timer2->isActive()) << "no lane change is due";
        ASSERT_TRUE(test::runToTimeout(r().t, *flow()->Timer2));
    }

    // ---- the step on a full disk ----------------------------------------------------
    void step()
    {
        const Step s = row_.step;
        if (s == Step::LapsMid) {
            start();
            laps(1);
            diskFills();
            laps(2);
            expectedSegment_ = 2;
        } else if (s == Step::SegmentEnd || s == Step::LaneChange) {
            start();
            laps(3);
            if (s == Step::SegmentEnd) diskFills();
            end();
            if (s == Step::LaneChange) {
                diskFills();
                laneChange();
            }
            expectedSegment_ = 2;
        } else if (s == Step::AbortYes || s == Step::AbortNo) {
            start();
            laps(2);
            diskFills();
            abort();
            const bool yes = s == Step::AbortYes;
            r().t.dialogs->answer(yes ? mb::Yes : mb::No);   // repeat the segment?
            if (yes) r().t.dialogs->answer(mb::Yes);         // its laps erased
            ASSERT_TRUE(flow() && flow()->Timer3->isActive()) << "the abort's question is due";
            ASSERT_TRUE(test::runToTimeout(r().t, *flow()->Timer3));
            QStringList asked = takeBoxes();
            asked.removeAll(diskFullReport());
            EXPECT_EQ(asked.size(), yes ? 2 : 1) << "the abort's questions, and the full disk only: "
                                                 << asked.join('|').toStdString();
            if (yes) {
                // The aborted run's laps are void: erased with it, at the
                // latest when the counter runs the segment again.
                for (Fed& f : fed_)
                    if (std::get<0>(f.lap) == 1 && std::get<1>(f.lap) == 1) f.voided = true;
            }
            expectedSegment_ = yes ? 1 : 2;
        } else {
            // Segment 2 driven and ended, the lanes changed; the heat finished.
            start();
            laps(3);
            end();
            laneChange();
            seg_ = 2;
            if (s == Step::Finish) diskFills();
            finish();
            if (s == Step::ComaAccepted) diskFills();
            if (s != Step::Finish) accept();
            if (s == Step::NextHeat) {
                diskFills();
                r().tool("sigmanga");
                // The next heat is loaded; what it writes waits.
                ASSERT_EQ(now().MangaEnCurso(), 2) << "\"Siguiente Manga\" on the full disk: " << boxes().toStdString();
                manga_ = 2;
                seg_ = 0;
            }
            expectedSegment_ = 0;
        }
        if (HasFailure()) return;
        onlyDiskFullTold();
        ASSERT_TRUE(r().held->historial().waiting()) << "the step's writes wait";
        waitingLaps_ = r().held->historial().held();
        waitingSteps_ = r().held->historial().heldSteps();
    }
    // "Finalizar Manga": the coma panel opens.
    void finish()
    {
        r().t.dialogs->setDefaultAnswer(full_ ? mb::OK : 0);
        r().tool("finmanga");
        r().t.dialogs->setDefaultAnswer(0);
        ASSERT_EQ(now().stage().phase(), HeatPhase::ComaOpen) << boxes().toStdString();
        comaManga_ = now().MangaEnCurso();
    }
    // The comas accepted: the heat's result, as the screen counts it now.
    void accept()
    {
        r().t.dialogs->setDefaultAnswer(full_ ? mb::OK : 0);
        r().screen()->Command9_Click();
        r().t.dialogs->setDefaultAnswer(0);
        result_ = resultNow();
    }
    QStringList resultNow()
    {
        QStringList rows;
        const Table2D& coma = r().session.ArrayComa;
        for (int s = 0; s < coma.rowCount(); ++s)
            rows << QStringLiteral("%1|%2").arg(coma.text(s, coma::Code)).arg(coma.number(s, coma::TotalLaps));
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // What waits, in the question: the laps, and the other writes of the
    // heat when some wait (its record, its finish, its result), in the
    // operator's language.
    void expectAskedAboutWaiting(const QString& box)
    {
        const HistorialWriter& journal = r().held->historial();
        EXPECT_EQ(journal.held(), waitingLaps_);
        if (waitingSteps_ == 0) {
            EXPECT_TRUE(box.startsWith((english() ? QStringLiteral("Counted laps that could not be stored in the race file: %1.")
                                                  : QStringLiteral("Vueltas contadas que no se han podido grabar en el "
                                                                   "archivo de la carrera: %1."))
                                           .arg(waitingLaps_)))
                << box.toStdString();
            return;
        }
        EXPECT_GT(journal.heldSteps(), 0u);
        EXPECT_TRUE(box.startsWith(
            (english() ? QStringLiteral("What the race did could not be stored in the race file: laps waiting: %1; other "
                                        "records waiting (the heat's state, its result): %2.")
                       : QStringLiteral("Lo que la carrera hizo no se ha podido grabar en el archivo de la carrera: vueltas "
                                        "pendientes: %1; otros datos pendientes (el estado de la manga, su resultado): %2."))
                .arg(waitingLaps_)
                .arg(journal.heldSteps())))
            << "the laps and the other writes waiting: " << box.toStdString();
    }

    // ---- the exit ---------------------------------------------------------------------
    void exit()
    {
        switch (row_.exit) {
        case Exit::Leave: {
            leaveRace();
            if (HasFailure()) return;
            if (row_.goOnFullDisk) {
                // "GO!!" on the full disk: refused, plainly, nothing started.
                r().t.dialogs->setDefaultAnswer(mb::OK);
                r().tab.btnGOC->click();
                r().t.dialogs->setDefaultAnswer(0);
                EXPECT_FALSE(r().screen());
                EXPECT_FALSE(r().session.runActive());
                const QStringList refused = takeBoxes();
                ASSERT_EQ(refused.size(), 1) << refused.join('|').toStdString();
                EXPECT_TRUE(refused.first().startsWith(english() ? QStringLiteral("What the race did has not been stored")
                                                                 : QStringLiteral("Lo que la carrera hizo aún no se ha grabado")))
                    << refused.first().toStdString();
                // It names what waits: the laps, and the heat's other writes.
                const HistorialWriter& journal = r().held->historial();
                EXPECT_TRUE(refused.first().contains(
                    (english() ? QStringLiteral("(laps waiting: %1; other records waiting: %2)")
                               : QStringLiteral("(vueltas pendientes: %1; otros datos pendientes: %2)"))
                        .arg(journal.held())
                        .arg(journal.heldSteps())))
                    << refused.first().toStdString();
            }
            diskFreed();
            go();
            break;
        }
        case Exit::Salir: {
            leaveRace();
            if (HasFailure()) return;
            // The workspace's close with writes waiting: asked; "No" stays.
            r().t.dialogs->answer(mb::No);
            EXPECT_FALSE(r().w->close());
            const QStringList asked = takeBoxes();
            ASSERT_EQ(asked.size(), 1) << "the close asks about what waits: " << asked.join('|').toStdString();
            expectAskedAboutWaiting(asked.first());
            EXPECT_TRUE(r().held->historial().waiting());
            if (row_.closeAnyway) {
                // "Sí": closed on the full disk; what waited is lost, told.
                r().t.dialogs->answer(mb::Yes);
                r().t.dialogs->answer(mb::No);  // the general tab's settings
                EXPECT_TRUE(r().w->close());
                QStringList closing = takeBoxes();
                closing.removeAll(diskFullReport());
                EXPECT_EQ(closing.size(), 2) << closing.join('|').toStdString();
                relaunch(true);
                break;
            }
            // The disk freed: the close writes what waited and closes (the
            // counter's settings typed on the general tab are not saved).
            diskFreed();
            r().t.dialogs->answer(mb::No);
            EXPECT_TRUE(r().w->close());
            EXPECT_EQ(takeBoxes().size(), 1) << "only the general tab's question";
            EXPECT_FALSE(r().held->historial().waiting());
            relaunch(false);
            break;
        }
        case Exit::Kill:
            relaunch(true);
            break;
        case Exit::None:
            diskFreed();
            vk::test::runFor(r().t, HeldLaps::kHeldLapsRetryMs);
            EXPECT_FALSE(r().held->historial().waiting());
            EXPECT_TRUE(takeBoxes().isEmpty());
            break;
        }
    }
    // "Salir carrera": asked, then (the coma panel open) whether its comas
    // are kept: accepted, on the full disk; then (writes waiting) asked
    // about them; all "Sí".
    void leaveRace()
    {
        const bool comaOpen = now().stage().phase() == HeatPhase::ComaOpen;
        r().t.dialogs->answer(mb::Yes);
        if (comaOpen) {
            r().t.dialogs->answer(mb::Yes);
            result_ = resultNow();
            ++waitingSteps_;  // the heat's result
        }
        r().t.dialogs->answer(mb::Yes);
        r().screen()->mnuSalir->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(r().screen());
        QStringList asked = takeBoxes();
        asked.removeAll(diskFullReport());
        ASSERT_EQ(asked.size(), comaOpen ? 3 : 2) << "leaving asks about what waits: " << asked.join('|').toStdString();
        expectAskedAboutWaiting(asked.last());
        EXPECT_TRUE(r().held->historial().waiting());
    }
    // A new program on the file as the old one left it (a kill: only what
    // reached the file).
    void relaunch(bool killed)
    {
        QTemporaryDir scratch;
        const QString copy = scratch.filePath(QStringLiteral("R.mdb"));
        test::copyAsKilled(r().path, copy);
        diskFreed();
        if (killed) {
            // What the file never took is gone with the process: the laps,
            // the erase, the heat's result made on the full disk.
            fed_ = fedAtFill_;
            result_ = resultAtFill_;
            lost_ = true;
        }
        program_.reset();
        launch(copy);
    }

    // ---- the heat goes on --------------------------------------------------------------
    void goOn()
    {
        for (Fed& f : fed_) f.held = false;
        if (row_.step <= Step::AbortNo) {
            // The run the counter was in ends; the next one is filed on the
            // segment it drives.
            if (counter_.running) {
                laps(1);
                end();
            }
            if (flow()->Timer2->isActive()) laneChange();
            ASSERT_EQ(now().MangaEnCurso(), 1);
            seg_ = expectedSegment_;
            start();
            std::erase_if(fed_, [](const Fed& f) { return f.voided; });
            laps(1);
            end();
            return;
        }
        // The heat's comas accepted (once more where the file lacks them),
        // the next heat loaded and its first segment run.
        if (now().MangaEnCurso() == 1) {
            if (now().stage().phase() != HeatPhase::ComaOpen && now().stage().phase() != HeatPhase::Finished) finish();
            if (now().stage().phase() == HeatPhase::ComaOpen) accept();
            EXPECT_EQ(generalOf(1), result_) << "the heat's result";
            r().tool("sigmanga");
            takeBoxes();
        }
        ASSERT_EQ(now().MangaEnCurso(), 2);
        manga_ = 2;
        seg_ = 0;
        start();
        laps(1);
        end();
    }

    // ---- the checks ----------------------------------------------------------------------
    QStringList generalOf(int manga)
    {
        QStringList rows = test::queryRows(r().path, QStringLiteral("SELECT CodiPilot, TotalVueltas FROM General WHERE "
                                                                     "Pasada = %1")
                                                          .arg(manga));
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void check()
    {
        ASSERT_TRUE(r().screen());
        ASSERT_FALSE(r().held->historial().waiting()) << "nothing waits once the disk has room";
        // Every lap sent (and not lost with a killed program) once, where it
        // was driven.
        std::vector<Lap> expected, voided;
        for (const Fed& f : fed_) (f.voided ? voided : expected).push_back(f.lap);
        std::vector<Lap> stored;
        for (const QString& s : test::queryRows(r().path, QStringLiteral("SELECT Manga, CambioCarril, Carril, Vuelta FROM "
                                                                          "Historial WHERE Tiempo > 0"))) {
            const QStringList c = s.split(QLatin1Char('|'));
            const Lap lap{c[0].toInt(), c[1].toInt(), c[2].toInt(), c[3].toInt()};
            // A void run's lap until the segment is run again.
            if (const auto v = std::find(voided.begin(), voided.end(), lap); v != voided.end()) {
                voided.erase(v);
                continue;
            }
            stored.push_back(lap);
        }
        std::sort(expected.begin(), expected.end());
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, expected) << "Historial: every lap once, on its heat, segment and lane";

        // The heat's record agrees with the run and with the laps.
        const ActiveRun& run = now();
        auto db = Database::open(r().path);
        ASSERT_TRUE(db.ok());
        Result<std::optional<StoredHeatRun>> read = loadHeatRun(**db);
        ASSERT_TRUE(read.ok() && *read) << "the heat's record";
        const StoredHeatRun record = **read;
        EXPECT_EQ(record, heatRunOf(run)) << "the file's record is the run's";
        EXPECT_EQ(r().value(QStringLiteral("SELECT mangaactual FROM Config")).toInt(), run.MangaEnCurso());
        const QVariant actual = r().value(QStringLiteral("SELECT CambioCarrilActual FROM Config"));
        EXPECT_TRUE(configFits(record, kLanes, actual.isNull() ? std::nullopt : std::optional<int>(actual.toInt())))
            << "Config.CambioCarrilActual " << actual.toInt() << " fits the record";
        const int lastSegment =
            r().value(QStringLiteral("SELECT MAX(CambioCarril) FROM Historial WHERE Manga = %1").arg(record.manga)).toInt();
        if (record.segment >= 0) {
            EXPECT_LE(lastSegment, record.segment) << "no lap past the record's segment";
        }

        // The counts the race shows against the fold of the file.
        ASSERT_TRUE(test::runToTimeout(r().t, *r().screen()->Timer4));
        const auto lanes = foldLanes(r().path);
        const auto laneLaps = [&](int64_t code, int manga, int lane) -> std::optional<int64_t> {
            const auto it = lanes.find({code, manga, lane});
            return it == lanes.end() ? std::nullopt : std::optional<int64_t>(it->second);
        };
        const int manga = run.MangaEnCurso();
        const std::vector<int> seats = raceR().plan[size_t(manga - 1)];
        const Table2D& entre = r().session.ArrayEntre;
        const Table2D& clas = r().session.ArrayClas;
        for (int s = 0; s < kLanes; ++s) {
            const int64_t code = seats[size_t(s)];
            SCOPED_TRACE(QStringLiteral("heat %1, seat %2 (%3)").arg(manga).arg(s).arg(code).toStdString());
            int64_t heat = 0;
            for (int n = 1; n <= kLanes; ++n) {
                const std::optional<int64_t> l = laneLaps(code, manga, n);
                heat += l.value_or(0);
                EXPECT_EQ(entre.text(entre::race::lapsRowOf(s), entre::race::laneColumn(n)), l ? QString::number(*l) : QString())
                    << "the grid's laps of lane " << n;
            }
            const int ranked = clas.find(0, clas::Seat, s, Table2D::Compare::Long);
            ASSERT_GE(ranked, 0);
            EXPECT_EQ(clas.number(ranked, clas::Laps), heat) << "the heat ranking";
        }
        const Table2D& general = r().session.ArrayGeneral;
        const std::vector<int> pilots = raceR().pilots;
        for (const int code : pilots) {
            int64_t race = 0;
            for (const auto& [key, top] : lanes)
                if (std::get<0>(key) == code) race += top;
            const int row = general.find(0, gen::Code, qlonglong(code), Table2D::Compare::Long);
            if (row >= 0) {
                EXPECT_EQ(general.number(row, gen::RaceLaps), race) << "the standings of " << code;
            }
            const QVariant resum =
                r().value(QStringLiteral("SELECT VoltesTotals FROM Resum WHERE CodiEquip = %1").arg(code));
            if (resum.isValid()) {
                EXPECT_EQ(resum.toLongLong(), race) << "Resum of " << code;
            }
        }
        // The heat's result, once accepted, is in the file.
        if (!result_.isEmpty() && comaManga_ > 0) {
            EXPECT_EQ(generalOf(comaManga_), result_) << "the heat's result in General";
        }
    }

    struct Fed {
        Lap lap;
        bool held;  // sent while the disk was full: waits in the program
        bool voided = false;  // of an aborted run whose erase was asked
    };
    Row row_;
    link::test::SimCounter device_{kLanes};
    std::unique_ptr<test::RaceRun> program_;
    Counter counter_;
    std::vector<Fed> fed_;
    std::vector<Fed> fedAtFill_;
    QStringList told_;
    QStringList result_;
    QStringList resultAtFill_;
    int comaManga_ = 0;
    int manga_ = 1;  // where the counter drives: the heat and segment
    int seg_ = 0;
    int expectedSegment_ = 0;
    bool full_ = false;
    bool lost_ = false;
    size_t waitingLaps_ = 0;
    size_t waitingSteps_ = 0;
};

std::vector<Row> rows()
{
    std::vector<Row> out;
    int k = 0;
    for (const Step s : {Step::LapsMid, Step::SegmentEnd, Step::LaneChange, Step::AbortYes, Step::AbortNo, Step::Finish,
                         Step::ComaAccepted, Step::NextHeat})
        for (const Exit e : {Exit::Leave, Exit::Salir, Exit::Kill, Exit::None}) {
            // Each step's exits alternate the languages, and so do the
            // steps' leaves; half the leaves meet a refused "GO!!" first.
            out.push_back({s, e, e == Exit::Leave && (k / 8) % 2 == 0,
                           (k + k / 4) % 2 ? Arvendo::English : Arvendo::Castellano,
                           e == Exit::Salir && (k / 4) % 2 == 1});
            ++k;
        }
    return out;
}

class FullDiskSteps : public ::testing::TestWithParam<Row> {};

TEST_P(FullDiskSteps, EveryLapStoredOnceAndEveryCountEqualsTheFile)
{
    RowRun(GetParam()).run();
}

INSTANTIATE_TEST_SUITE_P(Steps, FullDiskSteps, ::testing::ValuesIn(rows()), [](const ::testing::TestParamInfo<Row>& i) {
    return std::string(stepName(i.param.step)) + "_" + exitName(i.param.exit) + (i.param.goOnFullDisk ? "_GoRefused" : "") +
           (i.param.closeAnyway ? "_Anyway" : "") +
           (i.param.idioma == Arvendo::English ? "_en" : "_es");
});

}  // namespace

}  // namespace full_disk_steps_end_to_end_test
