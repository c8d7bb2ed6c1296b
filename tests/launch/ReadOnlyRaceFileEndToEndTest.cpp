// A race file that cannot be written (the file, or its folder, read-only),
// in the whole program: the operator is told once, in his language, which
// file it is; a heat does not start on it; laps counted while it refuses
// them are held and written, in the order they came, once it can be written
// again; and a file that could not be written when the race was opened takes
// the laps once it can.
//
// File modes do not stop root: the tests run as the user "nobody" when root
// runs them (test::AsAnotherUser).
#include "Database.h"
#include "FileErrors.h"
#include "HistorialWriter.h"
#include "LinkTestKit.h"
#include "RaceTables.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "TestRun.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

// This file's own names, apart from those of the files compiled with it.
namespace read_only_race_file_test {

using namespace vk;
using vk::test::RaceRun;

namespace {

// The race "R" of the issue: 4 lanes, the list 1,2,3,4, two heats.
RaceRun::SavedRace raceR()
{
    RaceRun::SavedRace r = RaceRun::numberedRace(4, 2, QStringLiteral("1,2,3,4"));
    r.name = QStringLiteral("R");
    return r;
}

// The race panel's start, and the lap counter's frames handed to the
// decoder by the test.
struct CountedRun : RaceRun {
    uint8_t counter = 1;
    // (lane, lap) of every lap fed, in the order it came.
    std::vector<std::pair<int, int>> fed;

    // `readOnly`: the race file is copied from `race.copyFrom` into a folder
    // made read-only before the race panel opens it; `openingShows`, the
    // boxes the opening then shows, given the file's path.
    explicit CountedRun(const SavedRace& race, uint8_t idioma = Arvendo::Castellano, bool readOnly = false,
                        const std::function<QStringList(const QString&)>& openingShows = nullptr)
        : RaceRun(race, idioma, readOnly ? [=](const QString& path) {
              makeReadOnly(path);
              return openingShows ? openingShows(path) : QStringList();
          } : std::function<QStringList(const QString&)>())
    {
        w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);  // the frames' model
        link().setConfiguredModelIndex(1);
    }
    // The temporary folder goes, whatever the test left read-only.
    ~CountedRun()
    {
        if (!path.isEmpty()) test::setFolderWritable(dataFolder(), true);
    }
    // "GO!!" on the race panel; true when the race screen came.
    bool go()
    {
        tab.btnGOC->click();
        if (!screen()) return false;
        readerOff();
        return true;
    }
    static void makeReadOnly(const QString& path)
    {
        ASSERT_TRUE(test::setFolderWritable(QFileInfo(path).absolutePath(), false));
    }
    QString dataFolder() const { return QFileInfo(path).absolutePath(); }
    // The race file and its folder read-only, or writable again.
    void writable(bool on) { ASSERT_TRUE(test::setFolderWritable(dataFolder(), on)); }
    // The race file made read-only while the program holds it open: the
    // program's connection to it refuses writes from now on, as one opened
    // on the read-only file does. (An open file keeps the access it was
    // opened with: without this it would go on taking them.)
    void readOnlyWhileOpen()
    {
        writable(false);
        auto db = Database::shared(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(QStringLiteral("PRAGMA query_only = 1")).ok());
    }

    QByteArray phase(link::Phase p)
    {
        const QByteArray b = link::test::frame(link::test::phaseFields(p, counter));
        counter = link::sim::nextCounter(counter);
        return b;
    }
    void start() { decode(phase(link::Phase::Fase1) + phase(link::Phase::Fase2) + phase(link::Phase::Fase3)); }
    void end() { decode(phase(link::Phase::FaseFinCarrera)); }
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
        decode(bytes);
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
};

// What every box about the file must say: the file, whole, and that it
// cannot be written, in the operator's language, with no call for the
// technical service.
void expectToldPlainly(const QString& text, const QString& file, uint8_t idioma)
{
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("SERVICIO"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("3027"))) << text.toStdString();
    if (idioma == Arvendo::English)
        EXPECT_TRUE(text.contains(QLatin1String("cannot be written")) && text.contains(QLatin1String("read-only")))
            << text.toStdString();
    else
        EXPECT_TRUE(text.contains(QLatin1String("No se puede escribir")) && text.contains(QLatin1String("solo lectura")))
            << text.toStdString();
}

}  // namespace

// The issue's case: the program is killed mid-segment, the race file's
// folder is made read-only, and the program is started again. The start is
// refused in one box that names the file (nothing runs, nothing is written);
// once the folder can be written the start goes on in the segment the kill
// left, and every lap counted from then on is stored once.
TEST(ReadOnlyRaceFile, AStartAfterAKillIsRefusedUntilTheFileCanBeWritten)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        test::AsAnotherUser user;
        QTemporaryDir scratch;
        const QString killed = scratch.filePath(QStringLiteral("R.mdb"));
        {
            CountedRun before(raceR(), idioma);
            ASSERT_TRUE(before.go());
            before.start();
            before.laps(1, 2);
            ASSERT_EQ(before.stored().size(), 8u);
            test::copyAsKilled(before.path, killed);
        }
        RaceRun::SavedRace saved = raceR();
        saved.copyFrom = killed;
        CountedRun r(saved, idioma, true);
        const QByteArray untouched = test::fileBytes(r.path);

        r.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(r.go());
        ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
        expectToldPlainly(r.shown().front(), r.path, idioma);
        EXPECT_FALSE(r.session.runActive()) << "no run is left half-started";
        EXPECT_FALSE(r.link().timerEnabled(link::LinkTimer::Timer2)) << "the link reads nothing";
        EXPECT_TRUE(r.tab.btnGOC->isEnabled()) << "the race panel stays open for another start";
        EXPECT_EQ(test::fileBytes(r.path), untouched);

        // The folder can be written again: the start goes on.
        r.writable(true);
        r.t.dialogs->clear();
        ASSERT_TRUE(r.go()) << r.shown().join('|').toStdString();
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        r.laps(3, 5);
        r.end();
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        std::vector<std::pair<int, int>> expected;
        for (int n = 1; n <= 5; ++n)
            for (int lane = 1; lane <= 4; ++lane) expected.emplace_back(lane, n);
        EXPECT_EQ(r.stored(), expected) << "every lap once";
        EXPECT_EQ(r.held->historial().held(), 0u);
    }
}

// A race opened while its file could not be written, then started once it
// can: the program's connection to the file, opened while it refused
// writes, is opened again, and the heat's laps are stored.
TEST(ReadOnlyRaceFile, ARaceOpenedWhileItsFileWasReadOnlyStoresItsLapsOnceItCanBeWritten)
{
    test::AsAnotherUser user;
    QTemporaryDir scratch;
    const QString killed = scratch.filePath(QStringLiteral("R.mdb"));
    {
        CountedRun before(raceR());
        test::copyAsKilled(before.path, killed);
    }
    RaceRun::SavedRace saved = raceR();
    saved.copyFrom = killed;
    CountedRun r(saved, Arvendo::Castellano, true);
    r.writable(true);
    ASSERT_TRUE(r.go());
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    r.start();
    r.laps(1, 3);
    r.end();
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    EXPECT_EQ(r.stored(), r.fed);
    EXPECT_EQ(r.value(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(),
              QStringLiteral("Empezada"));
}

// The race file stops taking writes mid-heat. (A file made read-only while
// the program holds it open keeps taking its writes: here the program's
// connection refuses them as one opened on the read-only file does.) The
// operator is told once, naming the file; the race screen counts on and
// shows the laps that wait; once the file can be written they are stored,
// in the order they came, with no frame needed, and the heat goes on.
TEST(ReadOnlyRaceFile, LapsCountedWhileTheFileIsReadOnlyAreHeldAndStoredOnceItCanBeWritten)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        test::AsAnotherUser user;
        CountedRun r(raceR(), idioma);
        ASSERT_TRUE(r.go());
        r.t.dialogs->clear();
        r.start();
        r.laps(1, 2);
        ASSERT_EQ(r.stored().size(), 8u);

        r.readOnlyWhileOpen();
        r.t.dialogs->setDefaultAnswer(mb::OK);
        r.laps(3, 4);
        r.end();
        ASSERT_EQ(r.shown().size(), 1) << "told once: " << r.shown().join('|').toStdString();
        expectToldPlainly(r.shown().front(), r.path, idioma);
        EXPECT_EQ(r.stored().size(), 8u);
        ASSERT_EQ(r.held->historial().held(), 8u);
        frmCarreraVPT& screen = *r.screen();
        EXPECT_TRUE(screen.lblPendientes()->isVisibleTo(&screen));
        EXPECT_TRUE(screen.lblPendientes()->text().endsWith(QLatin1String(": 8"))) << screen.lblPendientes()->text().toStdString();

        // Still read-only: the tries go on without a word.
        r.t.dialogs->clear();
        EXPECT_TRUE(test::runToTimeout(r.t, *r.held->heldLapsTimer()));
        EXPECT_EQ(r.held->historial().held(), 8u);
        test::runFor(r.t, 3000);
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

        // Writable again: the next try stores them, no frame needed.
        r.writable(true);
        EXPECT_TRUE(test::runToTimeout(r.t, *r.held->heldLapsTimer()));
        EXPECT_EQ(r.stored(), r.fed) << "every lap once, in the order it came";
        EXPECT_EQ(r.held->historial().held(), 0u);
        EXPECT_FALSE(screen.lblPendientes()->isVisibleTo(&screen));
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

        // The heat goes on: the next segment's laps are stored as they come.
        r.t.dialogs->clear();
        if (r.screen()->Timer2->isActive()) r.laneChange();
        ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
        r.start();
        r.laps(1, 1);
        EXPECT_EQ(r.stored(), r.fed);
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();

        // The file took every lap for a minute: when it refuses them again,
        // that is told again (once the lap's own failure has been told in
        // this run, by the next step that meets it: here the end of the
        // segment).
        test::runFor(r.t, HeldLaps::kWritableAgainMs);
        r.laps(2, 2);
        EXPECT_EQ(r.stored(), r.fed);
        r.readOnlyWhileOpen();
        r.laps(3, 4);
        r.end();
        ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
        expectToldPlainly(r.shown().front(), r.path, idioma);
        EXPECT_EQ(r.held->historial().held(), 8u);
        r.writable(true);
        EXPECT_TRUE(test::runToTimeout(r.t, *r.held->heldLapsTimer()));
        EXPECT_EQ(r.stored(), r.fed);
    }
}

// A race whose file cannot be opened because its folder is read-only (the
// program left the file without its log files, which are made beside it):
// the opening says so, naming the file, once, and not that the race is of
// an older version.
TEST(ReadOnlyRaceFile, TheOpeningOfARaceWhoseFolderIsReadOnlySaysSo)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        test::AsAnotherUser user;
        QTemporaryDir scratch;
        const QString closed = scratch.filePath(QStringLiteral("R.mdb"));
        {
            CountedRun before(raceR(), idioma);
            // Everything in the file, as a program that closed it leaves it.
            test::queryRows(before.path, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            ASSERT_TRUE(QFile::copy(before.path, closed));
        }
        RaceRun::SavedRace saved = raceR();
        saved.copyFrom = closed;
        QString told;
        CountedRun r(saved, idioma, true, [&](const QString& path) {
            told = readOnlyFileText(idioma, path);
            return QStringList{told};
        });
        expectToldPlainly(told, r.path, idioma);
    }
}

}  // namespace read_only_race_file_test
