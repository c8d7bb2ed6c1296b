// The timed heat: laps on the timed lane, the heat order from its ranking,
// and the results window with its export, over race files made by the
// program's own code.
#include "DataControl.h"
#include "Database.h"
#include "FrameBuilder.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "Table2DModel.h"
#include "TestKit.h"
#include "TimedTestKit.h"
#include "TimedHeat.h"
#include "Workbook.h"
#include "WorkbookCells.h"
#include "frmCronoR.h"
#include "TestRun.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSqlRecord>
#include <QTableView>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace timed_heat_test {

using namespace vk;
using namespace vk::timed;

namespace {

using test::lapEvent;
using test::RaceFile;

// Stands in for the timed heat's window: a race file with pilots 7 and 8, a session bound to it,
// and a TimedHeatLaps whose callbacks write into shown, refreshes and reports. Tests feed passes
// to laps.lap and compare the places it must keep in step: ArrayEntre, ArrayMangas and the pilot's
// MangaCrono row. SetUp ends with Fase1, so each test starts with one countdown already begun.
class TimedLaps : public RaceFile {
protected:
    void SetUp() override
    {
        // The base SetUp creates the race file and sets path and db, which sql and bindRaceFile
        // below depend on.
        RaceFile::SetUp();
        sql("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms) VALUES (1, 7, 'Ana', 'Ruiz'), (2, 8, 'Luis', 'Gil')");
        sql("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, ''), (1, '')");
        ASSERT_TRUE(session.bindRaceFile(path).ok());
        session.MangaCrono->setRecordSource(QStringLiteral("Select * from mangacrono order by ordre"));
        ASSERT_TRUE(session.MangaCrono->Refresh().ok());
        session.definition.timedLane = 3;
        // The run holds a definition of its own, apart from session.definition, so the lane is
        // given to both. Laps are counted by the run's value, as the test with the changed race
        // panel shows.
        vk::test::refixRun(session, [&](RunDefinition& d) { d.timedLane = 3; });
        session.ArrayEntre.resize(4, entre::timed::Columns);
        session.ArrayMangas.resize(2, mangas::timed::Columns);
        session.ArrayMangas.set(mangas::timed::OnLaneRow, mangas::timed::Codi, 7);
        laps.interfaceTime = [this](int port, const QString& t, const QString& v, const QString& r, int lane) {
            shown << QStringLiteral("%1 %2 %3 %4 %5").arg(port).arg(t, v, r).arg(lane);
        };
        laps.refreshGrid = [this] { ++refreshes; };
        laps.report = [this](const ErrorInfo& e) { reports << e.description; };
        laps.Fase1();
    }
    // Reads the lane row by counting from Vueltas to Rapida2, so it relies on those column numbers
    // being consecutive: lap number, last time, fastest, second fastest.
    QStringList row0() const
    {
        QStringList out;
        for (int c = entre::timed::Vueltas; c <= entre::timed::Rapida2; ++c)
            out << session.ArrayEntre.text(entre::timed::OnLaneRow, c);
        return out;
    }
    // Queries the file through the fixture's own db instead of the session's records, so it checks
    // what was really written. The columns come joined by '|', a NULL as empty text.
    QString stored() { return rows("SELECT Temps1, Temps2, NVoltes FROM MangaCrono WHERE Codi = 7").value(0); }

    RaceSession session;
    // Declared after session, which it is built on: members are built in this order and destroyed
    // in reverse, so session outlives it.
    TimedHeatLaps laps{t.app, session};
    QStringList shown;
    QStringList reports;
    int refreshes = 0;
};

}  // namespace

TEST_F(TimedLaps, TwoFastestLapsByThePassRule)
{
    laps.lap(lapEvent(2, 1, 0));  // another lane: nothing
    EXPECT_EQ(row0(), (QStringList{"0", "", "0", "0"}));
    EXPECT_EQ(refreshes, 0);

    // The steps build on each other and cannot be reordered. A first pass without a time puts
    // 99.99.999 (stored 9999999) in both places, so any real time beats it. In lap 7 the kept text
    // 05.000 is not below the fastest, 05.000, but is below the second, 05.100, and so becomes the
    // second. In lap 105, 62345 ms is 1 min 2.345 s, slower than both, so just the last time and
    // the lap number change.
    struct Step {
        int lap;
        int32_t ms;
        QStringList row;
        const char* stored;
    } steps[] = {
        {1, 0, {"01", "99.99.999", "99.99.999", "99.99.999"}, "9999999|9999999|1"},
        {2, 5200, {"02", "05.200", "05.200", "99.99.999"}, "5200|9999999|2"},
        {3, 5100, {"03", "05.100", "05.100", "05.200"}, "5100|5200|3"},   // faster: the old fastest goes second
        {4, 5150, {"04", "05.150", "05.100", "05.150"}, "5100|5150|4"},   // between the two
        {5, 5150, {"05", "05.150", "05.100", "05.150"}, "5100|5150|5"},   // equal: nothing
        {6, 5000, {"06", "05.000", "05.000", "05.100"}, "5000|5100|6"},
        // No time: the last text stays and is compared again.
        {7, 0, {"07", "05.000", "05.000", "05.000"}, "5000|5000|7"},
        {105, 62345, {"0105", "01.02.345", "05.000", "05.000"}, "5000|5000|105"},
    };
    for (const Step& s : steps) {
        laps.lap(lapEvent(3, s.lap, s.ms));
        EXPECT_EQ(row0(), s.row) << "lap " << s.lap;
        EXPECT_EQ(stored(), QString::fromLatin1(s.stored)) << "lap " << s.lap;
    }
    EXPECT_EQ(session.ArrayMangas.text(mangas::timed::OnLaneRow, mangas::timed::Time1), QStringLiteral("05.000"));
    EXPECT_EQ(session.ArrayMangas.text(mangas::timed::OnLaneRow, mangas::timed::Laps), QStringLiteral("0105"));
    // Row 0 of EstadoCarrera is the timed heat's: its first lap marks it as begun, while heat 1
    // keeps its empty state.
    EXPECT_EQ(rows("SELECT Estado FROM EstadoCarrera ORDER BY Manga"), (QStringList{"Empezada", ""}));
    EXPECT_TRUE(t.app.run.ClasificacionCambiada);
    EXPECT_TRUE(shown.isEmpty());  // model 3 has no interface screen
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(TimedLaps, LostEarlyPassesNeverRankOnZero)
{
    // The first pass seen is lap 4, so no lap 1 has put 99.99.999 in the time columns, which still
    // hold 0 from Fase1. Taken as a time, that 0 would beat every real lap; instead 5300 becomes
    // the fastest and the second gets the placeholder, which 5400 then replaces.
    laps.lap(lapEvent(3, 4, 5300));
    EXPECT_EQ(row0(), (QStringList{"04", "05.300", "05.300", "99.99.999"}));
    EXPECT_EQ(stored(), QStringLiteral("5300|9999999|4"));
    laps.lap(lapEvent(3, 5, 5400));
    EXPECT_EQ(row0().at(3), QStringLiteral("05.400"));
}

TEST_F(TimedLaps, FourPortCountersShowOnTheirPortsScreen)
{
    // The fourth argument makes these frames of model 4, on port 0. Each text holds port, time,
    // lap number, time and lane, the lane counted from 0: lane 3 shows as 2.
    laps.lap(lapEvent(3, 1, 0, 4, 0));
    laps.lap(lapEvent(3, 2, 4321, 4, 0));
    EXPECT_EQ(shown, (QStringList{"0 99.99.999 01 99.99.999 2", "0 04.321 02 04.321 2"}));
    // A timed lane beyond the eighth goes to its place on its port's screen.
    session.definition.timedLane = 11;
    vk::test::refixRun(session, [&](RunDefinition& d) { d.timedLane = 11; });
    // Lane 11 has index 10; less the eight lanes of port 0 that is place 2, now on port 1.
    laps.lap(lapEvent(11, 2, 4000, 4, 1));
    EXPECT_EQ(shown.last(), QStringLiteral("1 04.000 02 04.000 2"));
}

// The next pilot comes 4 s after a run's end; a run whose countdown starts
// before that brings him at once, so that its passes are his. A start that
// follows an abort, or a next pilot already brought, moves nobody.
TEST_F(TimedLaps, ARunStartedBeforeTheNextPilotCameIsTheNextPilotsRun)
{
    struct Case {
        const char* name;
        bool aborted;       // the first run ends with an abort instead of its end
        bool broughtFirst;  // the next pilot was brought before the second start
        int secondRun;      // the pilot whose passes the second run gives
    };
    const Case cases[] = {
        {"start within the 4 s", false, false, 8},
        {"start after the next pilot came", false, true, 8},
        {"start after an abort", true, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one race file, so each begins by undoing the last: Codi - 7 gives Ana
        // Ordre 0 and Luis Ordre 1, and the times and laps go back to NULL. The Refresh after it
        // makes the session's records match.
        sql("UPDATE MangaCrono SET Ordre = Codi - 7, Temps1 = NULL, Temps2 = NULL, NVoltes = NULL");
        ASSERT_TRUE(session.MangaCrono->Refresh().ok());
        Table2D& list = session.ArrayMangas;
        list.resize(2, mangas::timed::Columns);
        for (int r = 0; r < 2; ++r) {
            list.set(r, mangas::timed::Codi, 7 + r);
            list.set(r, mangas::timed::Nom, r == 0 ? "Ana" : "Luis");
            list.set(r, mangas::timed::Cognoms, r == 0 ? "Ruiz" : "Gil");
        }
        list.set(mangas::timed::OnLaneRow, mangas::timed::TimedLane, "3");
        // Fills the grid's rows from the list, so it comes after the list's pilots and the lane
        // are set.
        buildQueue(list, session.ArrayEntre, QStringLiteral("Carril 3"));
        laps.laneLabel = [] { return QStringLiteral("Carril 3"); };
        int changes = 0;
        laps.pilotChanged = [&] { ++changes; };

        // No pilot is due here, as the case before checked nextPilotDue after its last countdown,
        // so this one starts Ana's run and moves nobody.
        laps.Fase1();
        laps.lap(lapEvent(3, 1, 0));
        laps.lap(lapEvent(3, 2, 5000));
        // runEnded is what makes the next pilot due. An abort is played by leaving the call out.
        if (!c.aborted) laps.runEnded();
        EXPECT_EQ(laps.nextPilotDue(), !c.aborted);
        // Calling nextPilot directly plays the end of the 4 s wait: Ana goes to the end of the
        // list and nothing is due any more.
        if (c.broughtFirst) {
            EXPECT_EQ(laps.nextPilot().move, NextMove::ToEnd);
        }
        laps.Fase1();  // the next run's countdown
        // pilotChanged tells of a move made by the countdown itself. With broughtFirst the pilot
        // has moved too, yet the count stays 0, because a direct nextPilot does not raise it.
        EXPECT_EQ(changes, c.aborted || c.broughtFirst ? 0 : 1);
        EXPECT_FALSE(laps.nextPilotDue());
        laps.lap(lapEvent(3, 1, 0));
        laps.lap(lapEvent(3, 2, 4900));
        laps.lap(lapEvent(3, 3, 4800));
        EXPECT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QString::number(c.secondRun));
        EXPECT_TRUE(reports.isEmpty()) << reports.join('|').toStdString();
        // When the run is Luis's, Ana keeps 5000 with 9999999 as her second time, since her first
        // pass had none, and the new laps 4900 and 4800 land on pilot 8. After an abort they go to
        // Ana's row and Luis's stays empty.
        const QStringList expected = c.secondRun == 8 ? QStringList{"1|7|5000|9999999|2", "0|8|4800|4900|3"}
                                                      : QStringList{"0|7|4800|4900|3", "1|8|||"};
        EXPECT_EQ(rows("SELECT Ordre, Codi, Temps1, Temps2, NVoltes FROM MangaCrono ORDER BY Codi"), expected);
    }
}

TEST_F(TimedLaps, TheRacePanelChangedDuringTheHeatChangesNothingStored)
{
    Table2D& list = session.ArrayMangas;
    list.resize(2, mangas::timed::Columns);
    for (int r = 0; r < 2; ++r) list.set(r, mangas::timed::Codi, 7 + r);
    list.set(mangas::timed::OnLaneRow, mangas::timed::TimedLane, "3");
    buildQueue(list, session.ArrayEntre, QStringLiteral("Carril 3"));
    laps.laneLabel = [] { return QStringLiteral("Carril 3"); };
    // The race panel now shows another timed lane and more seats.
    session.definition.timedLane = 5;
    session.definition.additionalSeats = 2;

    laps.Fase1();
    laps.lap(lapEvent(3, 1, 0));
    // Lane 5 is the panel's new lane, not the run's. Its 4000 below is faster than lane 3's 5000,
    // so counting it by mistake would show in the stored times.
    laps.lap(lapEvent(5, 1, 0));
    laps.lap(lapEvent(3, 2, 5000));
    laps.lap(lapEvent(5, 2, 4000));
    ASSERT_EQ(laps.nextPilot().move, NextMove::ToEnd);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('|').toStdString();
    // The next pilot goes on the lane the run fixed, and only its laps count.
    EXPECT_EQ(list.text(mangas::timed::OnLaneRow, mangas::timed::TimedLane), "3");
    EXPECT_EQ(rows("SELECT Ordre, Codi, Temps1, Temps2, NVoltes FROM MangaCrono ORDER BY Codi"),
              (QStringList{"1|7|5000|9999999|2", "0|8|||"}));
}

TEST(TimedHeatOrder, BlocksOfSeatsFastestLast)
{
    // Makes a ranking of n pilots with Codi 1 as the fastest. The helper after it writes each row
    // as ordre:manga:codi.
    auto pilots = [](int n) {
        std::vector<TimedPilot> v;
        for (int i = 1; i <= n; ++i) v.push_back({i, QStringLiteral("N%1").arg(i), QStringLiteral("S%1").arg(i)});
        return v;
    };
    auto text = [](const std::vector<SeatRow>& rows) {
        QStringList out;
        for (const SeatRow& r : rows) out << QStringLiteral("%1:%2:%3").arg(r.ordre).arg(r.manga).arg(r.codi.toInt());
        return out;
    };
    // Ten pilots on four seats need three heats: 1 to 4 go to heat 3, 5 to 8 to heat 2, and 9 and
    // 10 to heat 1, filled up with two rows of Codi 0. Ordre drops by the number of seats from one
    // heat to the next (12, 8, 4), so sorting by it puts the slowest heat first.
    EXPECT_EQ(text(heatOrderRows(pilots(10), 4)),
              (QStringList{"12:3:1", "13:3:2", "14:3:3", "15:3:4", "8:2:5", "9:2:6", "10:2:7", "11:2:8", "4:1:9", "5:1:10",
                           "6:1:0", "7:1:0"}));
    EXPECT_EQ(text(heatOrderRows(pilots(10), 6)),
              (QStringList{"8:2:1", "9:2:2", "10:2:3", "11:2:4", "12:2:5", "13:2:6", "2:1:7", "3:1:8", "4:1:9", "5:1:10",
                           "6:1:0", "7:1:0"}));
    // Eight pilots fill two heats of four exactly, so no filler rows are added. No pilots or no
    // seats give an empty plan.
    EXPECT_EQ(heatOrderRows(pilots(8), 4).size(), 8u);
    EXPECT_TRUE(heatOrderRows(pilots(0), 4).empty());
    EXPECT_TRUE(heatOrderRows(pilots(3), 0).empty());
    EXPECT_EQ(heatOrderRows(pilots(1), 2).back().nom.toString(), QStringLiteral("0"));
}

TEST_F(RaceFile, FinishingRanksMissingTimesLastAndRewritesThePlanAtOnce)
{
    sql("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, ''), (0, 'Empezada')");
    sql("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (0, 1, 99, 'Old', 'Plan')");
    sql("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2) VALUES "
        "(1, 1, 'A', 'a', 5200, 5300), (2, 2, 'B', 'b', NULL, NULL), (3, 3, 'C', 'c', 0, 0), "
        "(4, 4, 'D', 'd', 9999999, 9999999), (5, 5, 'E', 'e', 5100, 0), (6, 6, 'F', 'f', 5200, 5250)");
    // Seats per heat below 1: refused, nothing changed.
    EXPECT_FALSE(finishTimedHeat(*db, 0).ok());
    EXPECT_EQ(rows("SELECT Codi FROM Manga"), QStringList{"99"});

    // A failure half-way leaves everything as it was.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Manga WHEN NEW.Codi = 4 BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_FALSE(finishTimedHeat(*db, 4).ok());
    EXPECT_EQ(rows("SELECT Codi FROM Manga"), QStringList{"99"});
    EXPECT_EQ(rows("SELECT Estado FROM EstadoCarrera WHERE Manga = 0"), QStringList{"Empezada"});
    sql("DROP TRIGGER refuse");

    ASSERT_TRUE(finishTimedHeat(*db, 4).ok());
    EXPECT_EQ(rows("SELECT Manga, Estado FROM EstadoCarrera ORDER BY Manga"), (QStringList{"0|Terminada", "1|"}));
    // NULL and 0 both count as a missing time and become 999999, each column on its own: pilot 5
    // keeps 5100 and gets just the second time filled in.
    EXPECT_EQ(rows("SELECT Codi, Temps1, Temps2 FROM MangaCrono WHERE Codi IN (2, 3, 5) ORDER BY Codi"),
              (QStringList{"2|999999|999999", "3|999999|999999", "5|5100|999999"}));
    // E (5100) F (5200 5250) A (5200 5300) | B and C (999999, list order), D (9999999)
    const QStringList plan = rows("SELECT Manga, Codi, Nom FROM Manga ORDER BY Ordre");
    // Six pilots on four seats make two heats. F goes before A by the second time, 5250 against
    // 5300. The first four take heat 2; C and D go to heat 1 with two fillers. D comes last
    // because its 9999999 is above the 999999 of a missing time.
    EXPECT_EQ(plan, (QStringList{"1|3|C", "1|4|D", "1|0|0", "1|0|0", "2|5|E", "2|6|F", "2|1|A", "2|2|B"}));
}

TEST(TimedResults, TimeTextsOfTheGridAndTheExport)
{
    // The stored digits are grouped, not converted from milliseconds: 123456 reads as 1 min 23.456
    // s. The last three digits are split off, then pairs; up to three digits stay as they are. The
    // grid pads the first group to two digits and goes on splitting in pairs, while the export
    // does not pad and leaves everything above the seconds pair in one group, as in 123.45.678.
    struct Case {
        const char* stored;
        const char* grid;
        const char* exported;
    } cases[] = {
        {"456", "456", "456"},        {"4009", "04.009", "4.009"},         {"12345", "12.345", "12.345"},
        {"123456", "01.23.456", "1.23.456"}, {"1234567", "12.34.567", "12.34.567"}, {"999999", "09.99.999", "9.99.999"},
        {"9999999", "99.99.999", "99.99.999"}, {"0", "0", "0"},              {"", "", ""},
        {"12345678", "01.23.45.678", "123.45.678"}, {"123456789", "12.34.56.789", "1234.56.789"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resultsTimeText(QString::fromLatin1(c.stored)), QString::fromLatin1(c.grid)) << c.stored;
        EXPECT_EQ(exportTimeText(QString::fromLatin1(c.stored)), QString::fromLatin1(c.exported)) << c.stored;
    }
}

TEST_F(RaceFile, ResultsWindowRanksShowsAndExports)
{
    sql("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2, NVoltes) VALUES "
        "(1, 11, 'Ana', 'Ruiz', 12345, 23456, 9), (2, 12, 'Luis', 'Gil', 5100, 0, 3), "
        "(3, 13, 'Pau', NULL, NULL, NULL, NULL), (4, 14, 'Eva', 'Sol', 5100, 5000, 8)");
    RaceSession session;
    session.definition.name = QStringLiteral("Crono");
    vk::test::refixRun(session, [&](RunDefinition& d) { d.raceName = QStringLiteral("Crono"); });
    QStringList opened;
    frmCronoR w(t.app, session);
    w.exportFolder = t.path(QStringLiteral("export"));
    // Takes the place of opening the workbook in another program: it notes the path and answers at
    // once that it opened.
    w.openExport = [&](const QString& p, const ExportOpened& done) {
        opened << p;
        done(true);
    };
    w.MangaCrono()->setDatabaseName(path);
    // The window numbers the places in the order the query returns them. Luis and Eva share 5100,
    // and Luis's second time of 0 sorts before Eva's 5000.
    w.MangaCrono()->setRecordSource(QStringLiteral("Select * from mangacrono order by temps1,temps2"));
    ASSERT_TRUE(w.MangaCrono()->Refresh().ok());
    w.Form_Activate();
    ASSERT_EQ(w.ArrayCronoR.rowCount(), 4);
    auto shownRow = [&](int r) {
        QStringList out;
        for (int c = 0; c < 7; ++c) out << w.model()->data(w.model()->index(r, c)).toString();
        return out;
    };
    EXPECT_EQ(shownRow(0), (QStringList{"1", "13", "Pau", "", "", "", ""}));  // Null times sort first in the query
    EXPECT_EQ(shownRow(1), (QStringList{"2", "12", "Luis", "Gil", "05.100", "0", "3"}));
    EXPECT_EQ(shownRow(3), (QStringList{"4", "11", "Ana", "Ruiz", "12.345", "23.456", "9"}));
    // The dots are added when the model is asked for its text; the array behind it keeps the
    // digits, which the export formats in its own way.
    EXPECT_EQ(w.ArrayCronoR.text(3, 4), QStringLiteral("12345"));  // stored digits unchanged
    const QByteArray shots = qgetenv("VELKOR_SHOTS");
    if (!shots.isEmpty()) w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/frmCronoR-cast.png"));
    EXPECT_FALSE(w.TDBEntre->isColumnHidden(3));
    // Activating the window again must rebuild the rows, not append to them.
    w.Form_Activate();
    EXPECT_EQ(w.ArrayCronoR.rowCount(), 4);

    w.Command5_Click();
    ASSERT_EQ(opened.size(), 1);
    auto book = sheets::Workbook::open(opened.at(0));
    ASSERT_TRUE(book.ok());
    // Cells are addressed by row and column from 1: title in row 1, headings in row 3, pilots from
    // row 4. Row 5 is therefore Luis, the second place, and his time has no leading zero here,
    // unlike in the grid.
    EXPECT_EQ(book->text(1, 2), QStringLiteral("Resultados manga cronometrada Crono"));
    EXPECT_EQ(book->text(3, 5), QStringLiteral("Vuelta Rápida 1"));
    EXPECT_EQ(book->text(5, 5), QStringLiteral("5.100"));
    EXPECT_EQ(book->text(5, 6), QStringLiteral("0"));
    EXPECT_EQ(book->text(4, 5), QString());
    EXPECT_EQ(book->text(7, 4), QStringLiteral("Ruiz"));
    // Place, number and laps are numbers; names and lap times text.
    const auto kinds = test::workbookCellKinds(opened.at(0));
    ASSERT_FALSE(kinds.isEmpty());
    for (const char* cell : {"A4", "B4", "A5", "B5", "G5", "G7"}) EXPECT_EQ(kinds.value(cell), "n") << cell;
    for (const char* cell : {"C5", "D5", "E5", "F5", "E7"}) EXPECT_EQ(kinds.value(cell), "s") << cell;
    EXPECT_TRUE(t.dialogs->shown().isEmpty());

    // Printing: the grid as shown, portrait, 600-twip margins.
    QStringList printed;
    // Takes the place of the printer: it records what the window hands over, then runs the real
    // printResults into a PDF. Row 1 of the table holds 05.100, so printing gets the texts as
    // shown and not the stored digits.
    w.printGrid = [&](const QString& title, const Table2D& table, const QStringList& heads, bool portrait) {
        printed << title << heads.join(QLatin1Char(',')) << QString::number(table.columnCount());
        for (int c = 0; c < table.columnCount(); ++c) printed << table.text(1, c);
        printed << (portrait ? QStringLiteral("portrait") : QStringLiteral("default"));
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(t.path(QStringLiteral("results.pdf")));
        const Status st = frmCronoR::printResults(pdf, title, table, heads, portrait);
        EXPECT_EQ(pdf.pageLayout().orientation(), QPageLayout::Portrait);
        // A point is 20 twips, so 600 twips are 30 points.
        EXPECT_EQ(pdf.pageLayout().margins(QPageLayout::Point), QMarginsF(30, 30, 30, 30));
        return st;
    };
    w.Command1_Click();
    EXPECT_EQ(printed, (QStringList{"Resultados manga cronometrada Crono",
                                    "Clas.,Dorsal,Nombre,Apellidos,Vuelta rápida 1,Vuelta rápida 2,Nº vueltas", "7", "2",
                                    "12", "Luis", "Gil", "05.100", "0", "3", "portrait"}));
    EXPECT_GT(QFileInfo(t.path(QStringLiteral("results.pdf"))).size(), 0);
    if (const QByteArray dir = qgetenv("VELKOR_SHOTS"); !dir.isEmpty())
        QFile::copy(t.path(QStringLiteral("results.pdf")), QString::fromLocal8Bit(dir) + QStringLiteral("/timed-results.pdf"));

    // A workbook that cannot be written is reported and never opened.
    QFile blocker(t.path(QStringLiteral("blocked")));
    // A plain file named blocked stands where the export folder's parent should be, so no folder
    // can be made below it. The answer is queued before the click because the click itself shows
    // the message.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w.exportFolder = t.path(QStringLiteral("blocked/export"));
    t.dialogs->answer(mb::OK);
    w.Command5_Click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(t.dialogs->shown().size(), 1);

    // A team endurance race hides the surname column.
    session.definition.kind = RaceKind::TimeTeams;
    vk::test::refixRun(session, [&](RunDefinition& d) { d.raceKind = RaceKind::TimeTeams; });
    t.app.Idioma = Arvendo::English;
    // Race kind and language are set before the window is made, since its title and hidden column
    // are checked straight after construction.
    frmCronoR team(t.app, session);
    EXPECT_TRUE(team.TDBEntre->isColumnHidden(3));
    EXPECT_EQ(team.windowTitle(), QStringLiteral("Timing heat results"));
    if (!shots.isEmpty()) {
        team.MangaCrono()->setDatabaseName(path);
        team.MangaCrono()->setRecordSource(QStringLiteral("Select * from mangacrono order by temps1,temps2"));
        ASSERT_TRUE(team.MangaCrono()->Refresh().ok());
        team.Form_Activate();
        team.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/frmCronoR-eng-team.png"));
    }
    EXPECT_EQ(team.headers().at(4), QStringLiteral("Fast Lap 1"));
    EXPECT_FALSE(team.printPortrait());
    Table2D teamShown;
    QStringList teamHeads;
    // The hidden surname column is left out of what is printed: six headings instead of seven.
    team.shownGrid(teamShown, teamHeads);
    EXPECT_EQ(teamHeads, (QStringList{"Clas.", "Number", "Name", "Fast Lap 1", "Fast Lap 2", "Total Laps"}));

    // Every team race has no surname: the digital race system by teams too.
    session.definition.kind = RaceKind::DigitalTeams;
    frmCronoR digital(t.app, session);
    EXPECT_TRUE(digital.TDBEntre->isColumnHidden(3));
    EXPECT_FALSE(digital.printPortrait());
}

// "Siguiente piloto" stores the whole order or none of it: a row that
// cannot be written leaves every pilot's Ordre as it was, never two pilots
// on one Ordre.
TEST_F(RaceFile, NextPilotStoresTheWholeOrderOrNothing)
{
    sql("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms) VALUES (0, 7, 'Ana', 'Ruiz'), (1, 8, 'Luis', 'Gil'), "
        "(2, 9, 'Pau', 'Mas')");
    auto rs = Recordset::open(db, QStringLiteral("Select * from mangacrono order by ordre"), nullptr);
    ASSERT_TRUE(rs.ok());
    // Ana has run: the list is Luis, Pau, Ana.
    Table2D list;
    list.resize(3, mangas::timed::Columns);
    const int order[] = {8, 9, 7};
    // A pilot's place in this list becomes the new Ordre: 8 gets 0, 9 gets 1 and 7 gets 2. Ana's 5
    // laps are to be stored in the same call.
    for (int i = 0; i < 3; ++i) list.set(i, mangas::timed::Codi, order[i]);
    list.set(2, mangas::timed::Laps, QStringLiteral("5"));

    // Luis's row refuses the write.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON MangaCrono WHEN OLD.Codi = 8 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(storeTimedList(**rs, list).ok());
    EXPECT_EQ(rows("SELECT Ordre, Codi, NVoltes FROM MangaCrono ORDER BY Ordre"), (QStringList{"0|7|", "1|8|", "2|9|"}));
    (*rs)->MoveFirst();
    EXPECT_EQ((*rs)->value(QStringLiteral("Codi")).toInt(), 7) << "the records match the file again";

    sql("DROP TRIGGER refuse");
    EXPECT_TRUE(storeTimedList(**rs, list).ok());
    EXPECT_EQ(rows("SELECT Ordre, Codi, NVoltes FROM MangaCrono ORDER BY Ordre"), (QStringList{"0|8|", "1|9|", "2|7|5"}));
    // No MoveFirst comes before this check: a successful store itself leaves the records on the
    // first pilot of the new order.
    EXPECT_EQ((*rs)->value(QStringLiteral("Codi")).toInt(), 8) << "the pilot on the lane is current";
}

}  // namespace timed_heat_test
