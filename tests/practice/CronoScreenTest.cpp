// The timed heat screen: its queue, ranking and clock rules, a pilot's run
// through the phases and the window's timers, the finish with its question,
// and a whole timed heat fed through a pseudo-terminal.
#include "../link/PtyKit.h"
#include "DataControl.h"
#include "HeatScript.h"
#include "LapTime.h"
#include "LapCounterLink.h"
#include "LinkTimers.h"
#include "MSComm.h"
#include "RaceOpening.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "Table2DModel.h"
#include "TimedHeatRun.h"
#include "TimedTestKit.h"
#include "Workbook.h"
#include "frmCrono.h"
#include "frmCronoR.h"
#include "TestRun.h"

#include <QBrush>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <tuple>

// This file's own names, apart from those of the files compiled with it.
namespace crono_screen_test {

using namespace vk;
using vk::test::lapEvent;
using vk::test::RaceFile;

namespace {

// Joins the cells of a row with bars, empty ones included, so a value in the wrong column changes
// the text. A blank row of seven columns reads as six bars.
QString rowText(const Table2D& t, int r)
{
    QStringList cells;
    for (int c = 0; c < t.columnCount(); ++c) cells << t.text(r, c);
    return cells.join(QLatin1Char('|'));
}

QStringList tableText(const Table2D& t)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r) out << rowText(t, r);
    return out;
}

// A timed list of pilots with codes, names, fastest laps and laps.
Table2D timedList(const std::vector<QStringList>& rows)
{
    // The given texts fill the columns from the code onwards: code, name, surname, two fastest
    // laps, laps. Shorter rows leave the rest empty. The first row alone gets the timed lane, as
    // the pilot in it is the one on the lane.
    Table2D list(int(rows.size()), mangas::timed::Columns);
    for (int r = 0; r < int(rows.size()); ++r) {
        list.set(r, mangas::timed::Done, 0);
        list.set(r, mangas::timed::TimedLane, r == 0 ? QStringLiteral("3") : QString());
        for (int c = 0; c < rows[r].size(); ++c) list.set(r, mangas::timed::Codi + c, rows[r][c]);
    }
    return list;
}

// An event as the link would deliver it, with just the phase varying, so tests can drive the run
// without a lap counter.
link::PhaseEvent phaseEvent(link::Phase p)
{
    link::PhaseEvent e;
    e.phase = p;
    e.model = 3;
    return e;
}

// Ends the run when the screen closes, as the run windows do.
struct Host : TimedHeatHost {
    // Keeps the calls in the order they came, since tests check the order of refresh, rebuild and
    // closed and not just that they happened.
    QStringList calls;
    // Set when the fixture opens the screen; while it is null a closing is recorded but no run is
    // ended.
    RaceSession* session = nullptr;
    void refreshHeatGrid() override { calls << QStringLiteral("refresh"); }
    void rebuildHeatGrid() override { calls << QStringLiteral("rebuild"); }
    void timedHeatClosed() override
    {
        calls << QStringLiteral("closed");
        if (session) session->endRun();
    }
};

}  // namespace

TEST(TimedQueue, QueueFromTheListWithReopenedTimes)
{
    const Table2D list = timedList({{"1", "Ana", "Ruiz", "9.876", "9.876", "5"},
                                    {"2", "Luis", "Gil", "1.23.456", "", "3"},
                                    {"3", "Pau", "Vila", "", "", ""}});
    Table2D queue;
    // The pilots keep the order of the list, with a blank row after the first one. Names turn into
    // "surname, name", and the fastest lap is padded to two digits, 9.876 to 09.876, while the
    // second one stays as it was stored.
    timed::buildQueue(list, queue, QStringLiteral("Carril 3"));
    EXPECT_EQ(tableText(queue), (QStringList{"Carril 3|1|Ruiz, Ana|5||09.876|9.876", "||||||",
                                             "|2|Gil, Luis|3||01.23.456|", "|3|Vila, Pau||||"}));
    // Without pilots one blank row remains, without even the lane's text, so the row for the lane
    // exists in an empty queue too.
    timed::buildQueue(Table2D(0, mangas::timed::Columns), queue, QStringLiteral("Carril 3"));
    EXPECT_EQ(tableText(queue), QStringList{"||||||"});
}

// Follows one list of four pilots through seven moves, each starting from the order the last one
// left. The lap count decides: laps driven send the pilot to the very end with an X, no laps put
// him behind those still waiting but ahead of those who have run.
TEST(TimedQueue, NextPilotMovesRunnersLastAndSkippedPilotsBehindTheWaiting)
{
    Table2D list = timedList({{"1", "A", "a"}, {"2", "B", "b"}, {"3", "C", "c"}, {"4", "D", "d"}});
    Table2D queue;
    timed::buildQueue(list, queue, QStringLiteral("Carril 3"));
    struct Step {
        const char* laps;  // lap count of the pilot on the lane
        timed::NextMove move;
        const char* order;  // list codes and done marks after the step
    } steps[] = {
        {"05", timed::NextMove::ToEnd, "2 3 4 1X"},
        {"0", timed::NextMove::BackInLine, "3 4 2 1X"},  // behind the pilots still waiting
        {"", timed::NextMove::BackInLine, "4 2 3 1X"},
        {"03", timed::NextMove::ToEnd, "2 3 1X 4X"},
        {"0", timed::NextMove::BackInLine, "3 2 1X 4X"},
        {"02", timed::NextMove::ToEnd, "2 1X 4X 3X"},
        // Nobody waiting to run: the skipped pilot goes last and the first
        // pilot who ran comes back.
        {"0", timed::NextMove::ToEnd, "1X 4X 3X 2"},
    };
    for (const Step& s : steps) {
        // The laps go into the queue and not into the list, as nextPilot judges the pilot by his
        // lane row in the queue.
        queue.set(entre::timed::OnLaneRow, entre::timed::Vueltas, QString::fromLatin1(s.laps));
        EXPECT_EQ(timed::nextPilot(queue, list, QStringLiteral("Carril 3"), QStringLiteral("3")), s.move) << s.order;
        QStringList order;
        for (int r = 0; r < list.rowCount(); ++r)
            order << list.text(r, mangas::timed::Codi) +
                         (list.text(r, mangas::timed::Done) == QLatin1String("X") ? QStringLiteral("X") : QString());
        EXPECT_EQ(order.join(QLatin1Char(' ')), QString::fromLatin1(s.order));
        // The lane belongs to the first row and not to a pilot, so it has to pass to whoever comes
        // up.
        EXPECT_EQ(list.text(mangas::timed::OnLaneRow, mangas::timed::TimedLane), QStringLiteral("3"));
        EXPECT_EQ(queue.rowCount(), 5);
        EXPECT_EQ(queue.text(entre::timed::OnLaneRow, entre::timed::Carril), QStringLiteral("Carril 3"));
        EXPECT_EQ(rowText(queue, entre::timed::GapRow), QStringLiteral("||||||"));
        // The queue follows the list.
        for (int r = entre::timed::FirstWaitingRow; r < 5; ++r)
            EXPECT_EQ(queue.text(r, entre::timed::Codi), list.text(r - 1, mangas::timed::Codi));
        EXPECT_EQ(queue.text(entre::timed::OnLaneRow, entre::timed::Codi),
                  list.text(mangas::timed::OnLaneRow, mangas::timed::Codi));
    }
    // A single pilot comes back to the lane; no pilots: nothing moves.
    Table2D one = timedList({{"9", "Z", "z", "5.000", "", "4"}});
    timed::buildQueue(one, queue, QStringLiteral("Carril 3"));
    EXPECT_EQ(timed::nextPilot(queue, one, QStringLiteral("Carril 3"), QStringLiteral("3")), timed::NextMove::ToEnd);
    // The single pilot is marked as done and returns to the first row, where he keeps the lane,
    // his time and his laps.
    EXPECT_EQ(rowText(one, 0), QStringLiteral("X|3|9|Z|z|5.000||4"));
    Table2D none(0, mangas::timed::Columns);
    timed::buildQueue(none, queue, QStringLiteral("Carril 3"));
    EXPECT_EQ(timed::nextPilot(queue, none, QStringLiteral("Carril 3"), QStringLiteral("3")), timed::NextMove::None);
}

TEST(TimedQueue, RankingByFastestLapWithTiesAndNoTimesInListOrder)
{
    Table2D queue(7, entre::timed::Columns);
    // Covers a tie at 05.300, the blank row, the filler time 99.99.999, an empty text and a
    // numeric 0.
    const std::vector<std::pair<const char*, QVariant>> pilots = {
        {"Ruiz, Ana", QStringLiteral("05.300")}, {"", QVariant()},  // the separator row
        {"Gil, Luis", QStringLiteral("99.99.999")}, {"Vila, Pau", QString()},
        {"Sol, Eva", QStringLiteral("05.100")},    {"Mas, Joan", QStringLiteral("05.300")},
        {"Pons, Rita", 0}};
    for (int r = 0; r < 7; ++r) {
        queue.set(r, entre::timed::Piloto, QString::fromUtf8(pilots[r].first));
        queue.set(r, entre::timed::Rapida, pilots[r].second);
    }
    Table2D ranking;
    timed::buildRanking(queue, ranking);
    // The last column is the sort key: the time without its separators, or 9999999 when there is
    // none. Equal keys keep the queue's order, so Ruiz stays before Mas, and the pilots without a
    // time follow Gil, whose filler time has the same key.
    EXPECT_EQ(tableText(ranking), (QStringList{"1|Sol, Eva|05.100|05100", "2|Ruiz, Ana|05.300|05300",
                                               "3|Mas, Joan|05.300|05300", "4|Gil, Luis|99.99.999|9999999",
                                               "5|Vila, Pau||9999999", "6|Pons, Rita||9999999"}));
    // A queue with one empty lane row ranks nobody, and the rows of the ranking before it are
    // cleared.
    timed::buildRanking(Table2D(1, entre::timed::Columns), ranking);
    EXPECT_EQ(ranking.rowCount(), 0);
    // No limit on the number of pilots: 300 rank 1 to 300, fastest first.
    queue.resize(301, entre::timed::Columns);
    // Times fall as the row rises, from 20000 in row 0 to 19700 in row 300, so the ranking has to
    // turn the order round. The blank row is skipped, which leaves 300 pilots out of 301 rows.
    for (int r = 0; r < 301; ++r) {
        if (r == entre::timed::GapRow) continue;
        queue.set(r, entre::timed::Piloto, QStringLiteral("P%1").arg(r));
        queue.set(r, entre::timed::Rapida, laptime::format(QString::number(20000 - r)).value_or(QString()));
    }
    timed::buildRanking(queue, ranking);
    ASSERT_EQ(ranking.rowCount(), 300);
    EXPECT_EQ(rowText(ranking, 0), QStringLiteral("1|P300|19.700|19700"));
    EXPECT_EQ(rowText(ranking, 299), QStringLiteral("300|P0|20.000|20000"));
}

TEST(TimedQueue, ClockTexts)
{
    // A larger unit appears once it is exceeded, not when it is reached: 60 stays "60" and 61
    // becomes "01:01"; 3600 is "60:00" and 3601 is "01:00:01".
    const std::pair<int64_t, const char*> cases[] = {{0, "00"},       {5, "05"},        {60, "60"},
                                                     {61, "01:01"},   {3600, "60:00"},  {3601, "01:00:01"},
                                                     {36061, "10:01:01"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(timed::clockText(s), QString::fromLatin1(text)) << s;
}

namespace {

// A race file with a timed heat of `names`, opened as the race opening
// opens it, and the timed heat screen over it.
class CronoScreen : public RaceFile {
protected:
    void SetUp() override
    {
        RaceFile::SetUp();
        setUpPilots({"Ana Ruiz", "Luis Gil", "Pau Vila"});
    }
    // Fills the timed heat and ties the session to the file. It can be called again with other
    // pilots once the file has been released and its rows deleted, as the test with five pilots
    // does.
    void setUpPilots(const QStringList& names)
    {
        for (int i = 0; i < names.size(); ++i) {
            // Takes the two words as name and surname, so a name given here needs exactly one
            // blank.
            const QStringList n = names[i].split(QLatin1Char(' '));
            ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2, "
                                                "NVoltes) VALUES (?, ?, ?, ?, 0, 0, 0)"),
                                 {i, i + 1, n[0], n[1]})
                            .ok());
        }
        // Heat 0 is the timed heat, heat 1 an ordinary one whose state must stay untouched by the
        // tests.
        sql("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, ''), (1, '')");
        ASSERT_TRUE(session.bindRaceFile(path).ok());
        session.MangaCrono->setRecordSource(QStringLiteral("Select * from mangacrono order by ordre"));
        ASSERT_TRUE(session.MangaCrono->Refresh().ok());
        // The session's state record has to stand on a row, here the first, before the run writes
        // its state.
        ASSERT_TRUE(session.Estado->recordset()->MoveFirst().ok());
        session.definition.name = QStringLiteral("Crono");
        // The race name, the lanes and the timed lane are set in two places, the session's
        // definition and that of the run; a test that changes one must change the other as well.
        vk::test::refixRun(session, [&](RunDefinition& d) { d.raceName = QStringLiteral("Crono"); });
        session.definition.lanes = 2;
        vk::test::refixRun(session, [&](RunDefinition& d) { d.lanes = 2; });
        // The timed lane is not bound to the two seats per heat: lane 3 is timed here, and the
        // heats are still made up of two.
        session.definition.timedLane = 3;
        vk::test::refixRun(session, [&](RunDefinition& d) { d.timedLane = 3; });
        // Built from the recordset, so it has to follow the Refresh above; the screen takes its
        // queue from this list.
        session.ArrayMangas = rebuildTimedList(*session.MangaCrono->recordset(), QStringLiteral("3"));
    }
    // Without a link the tests hand phases and laps to the run object themselves; with one they
    // arrive through the port.
    frmCrono* open(link::LapCounterLink* link = nullptr)
    {
        // The timed heat's start makes its run.
        host.session = &session;
        // After a closing the host has ended the run, so opening the screen again needs a new one.
        // An active run is kept as it is.
        if (!session.runActive())
            vk::test::refixRun(session, [](RunDefinition& d) {
                d.kind = RunDefinition::Kind::TimedHeat;
                d.raceName = QStringLiteral("Crono");
                d.lanes = 2;
                d.timedLane = 3;
            });
        w = new frmCrono(t.app, session, link, &host);
        w->show();
        w->PreparaTrue(session.definition.lanes);
        return w;
    }
    // The window works on the session and the host of this fixture, and the QPointer does not own
    // it, so it is deleted here before they are destroyed. It is already null if the window
    // deleted itself. Tests may stop in mid-run with Command1 switched off, hence the enabling
    // first.
    void TearDown() override
    {
        if (w) {
            w->Command1->setEnabled(true);
            delete w.data();
        }
    }
    // Goes straight to the run object, past the link, and so takes effect before the next line of
    // the test.
    void phase(link::Phase p) { ASSERT_TRUE(w->runObject().onPhase(phaseEvent(p)).ok()); }
    // The first passing of a run is lap 1 with time 0: it starts the counting and has no lap time
    // yet.
    void lap(int lane, int n, int32_t ms) { ASSERT_TRUE(w->runObject().onLap(lapEvent(lane, n, ms)).ok()); }
    QString laneRow() const { return rowText(session.ArrayEntre, 0); }
    // The rows as stored in the file, in running order. The times are plain milliseconds here, not
    // the formatted text of the queue.
    QStringList stored() { return rows("SELECT Ordre, Codi, Temps1, Temps2, NVoltes FROM MangaCrono ORDER BY Ordre"); }
    QStringList ranking() const
    {
        QStringList out;
        for (int r = 0; r < w->ArrayClasCrono.rowCount(); ++r) out << rowText(w->ArrayClasCrono, r);
        return out;
    }
    // Saves a picture of the window when VELKOR_SHOTS names a folder; otherwise it does nothing.
    // The resizing happens in that case alone, so the checks must not depend on the window's size.
    void shot(const QString& name)
    {
        if (const QByteArray dir = qgetenv("VELKOR_SHOTS"); !dir.isEmpty()) {
            w->resize(1120, 420);  // the whole queue, as on a wider screen
            w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/%1.png").arg(name));
        }
    }

    RaceSession session;
    Host host;
    QPointer<frmCrono> w;
};

}  // namespace

TEST_F(CronoScreen, APilotsRunThroughThePhasesAndTheTimers)
{
    t.app.Idioma = Arvendo::Castellano;
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Manga Cronometrada"));
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("Esperando inicio manga cronometrada"));
    EXPECT_TRUE(w->Command1->isEnabled() && w->Command2->isEnabled());
    EXPECT_FALSE(w->Command3->isVisible());
    EXPECT_TRUE(w->Timer3->isActive());
    EXPECT_EQ(w->Timer3->interval(), 1500);
    EXPECT_FALSE(w->Timer1->isActive() || w->Timer2->isActive());
    // The times stored as 0 show as empty cells, since 0 means no time.
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|1|Ruiz, Ana|0|||"));
    // The queue's font and columns by the screen's width in pixels.
    const int designSize = w->font().pointSize();
    // Each width is applied and the grid bound again before it is read, as the column widths
    // belong to the binding. At 640 the font stays at the size it was designed with.
    for (auto [pixels, size, pilot] : {std::tuple{800, 12, 269}, std::tuple{640, designSize, 180}, std::tuple{600, 8, 165}}) {
        w->applyScreenWidth(pixels);
        w->entreModel()->Rebind();
        EXPECT_EQ(w->TDBEntre->font().pointSize(), size) << pixels;
        EXPECT_EQ(w->TDBEntre->columnWidth(entre::timed::Piloto), pilot) << pixels;
    }
    w->applyScreenWidth(800);
    // The ranking is not redrawn by the laps themselves but on the tick of this timer, so a test
    // has to let it run out before reading the ranking.
    EXPECT_TRUE(vk::test::runToTimeout(t, *w->Timer3));  // the ranking's refresh
    EXPECT_EQ(ranking(), (QStringList{"1|Ruiz, Ana||9999999", "2|Gil, Luis||9999999", "3|Vila, Pau||9999999"}));
    // The refresh also takes back the mark that the ranking has changed.
    EXPECT_FALSE(t.app.run.ClasificacionCambiada);

    phase(link::Phase::Fase1);
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("Start en 2"));
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled() || w->Command3->isEnabled());
    // The countdown resets the lane row: the fastest laps go from empty to 0, which tells a pilot
    // about to run from one who is just waiting.
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|1|Ruiz, Ana|0||0|0"));
    // close() answers false while the run is on, so the laps cannot be lost by shutting the
    // window.
    EXPECT_FALSE(w->close());  // a run in progress: the window stays
    EXPECT_TRUE(w->isVisible());

    // Set by hand because there is no link in this test; the elapsed time is counted from this
    // moment.
    vk::test::liveFacts(session).HoraInicio = t.clock->tickCount();
    phase(link::Phase::Fase2);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1000);
    // 60999 ms are 60 whole seconds, shown as "60". The next millisecond makes 61 and with it the
    // form with minutes.
    t.clock->advance(60999);
    EXPECT_EQ(w->lblTemps->text(), QStringLiteral("60"));
    t.clock->advance(1);
    EXPECT_EQ(w->lblTemps->text(), QStringLiteral("01:01"));
    phase(link::Phase::Fase3);
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("CRONOMETRADA"));

    // The screen's example: laps 2, 3 and 4 timed 25.100, 24.900 and 24.900.
    lap(3, 1, 0);
    // The first passing counts as lap 01 but has no time, so the three time cells hold the filler
    // 99.99.999, which a real lap will beat.
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|1|Ruiz, Ana|01|99.99.999|99.99.999|99.99.999"));
    const QModelIndex best = w->entreModel()->index(entre::timed::OnLaneRow, entre::timed::Rapida);
    // The fastest lap of the pilot on the lane stands out in red on yellow.
    EXPECT_EQ(w->entreModel()->data(best, Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xFF, 0));
    EXPECT_EQ(w->entreModel()->data(best, Qt::ForegroundRole).value<QBrush>().color(), QColor(0xFF, 0, 0));
    // Lane 2 is not timed: the next passing on lane 3 makes the count 02, so this one has left no
    // trace.
    lap(2, 2, 1000);  // another lane
    lap(3, 2, 25100);
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|1|Ruiz, Ana|02|25.100|25.100|99.99.999"));
    lap(3, 3, 24900);
    // The new fastest lap pushes the former one, 25.100, into second place instead of overwriting
    // it.
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|1|Ruiz, Ana|03|24.900|24.900|25.100"));
    lap(3, 4, 24900);
    // An equal time counts as a lap of its own: 24.900 now takes second place as well, and 25.100
    // drops out.
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|1|Ruiz, Ana|04|24.900|24.900|24.900"));
    // The first laps turn the timed heat to Empezada; heat 1 keeps its empty state.
    EXPECT_EQ(rows("SELECT Estado FROM EstadoCarrera ORDER BY Manga"), (QStringList{"Empezada", ""}));
    // The file is already up to date in mid-run, lap by lap, and does not wait for the end of the
    // run.
    EXPECT_EQ(stored().at(0), QStringLiteral("0|1|24900|24900|4"));
    EXPECT_TRUE(vk::test::runToTimeout(t, *w->Timer3));  // the ranking's refresh
    EXPECT_EQ(ranking().at(0), QStringLiteral("1|Ruiz, Ana|24.900|24900"));
    EXPECT_EQ(w->TDBTotal->currentIndex().row(), 0);
    shot(QStringLiteral("frmCrono-run-cast"));

    phase(link::Phase::FaseInicioPausa);
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("PAUSA"));
    EXPECT_FALSE(w->Timer1->isActive());
    phase(link::Phase::FaseFinPausa);
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("Fin pausa"));
    EXPECT_FALSE(w->Timer1->isActive());  // only the next Fase2 starts the clock

    phase(link::Phase::FaseFinCarrera);
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("Final de cronometada"));
    EXPECT_TRUE(w->Timer2->isActive());
    // Fires once per finished run; a repeating timer would move the pilots on again every 4
    // seconds.
    EXPECT_TRUE(w->Timer2->isSingleShot());
    EXPECT_EQ(w->Timer2->interval(), 4000);
    EXPECT_FALSE(w->Command1->isEnabled());
    // The next pilot 4 s after the end.
    t.clock->advance(3999);
    // One millisecond short of the 4 seconds nothing has moved yet, and the last pilot can still
    // be read on the lane.
    EXPECT_FALSE(w->Command1->isEnabled());
    EXPECT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QStringLiteral("1"));
    t.clock->advance(1);
    EXPECT_FALSE(w->Timer2->isActive());
    EXPECT_TRUE(w->Command1->isEnabled() && w->Command2->isEnabled() && w->Command3->isEnabled());
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|2|Gil, Luis|0|||"));
    // Ana is in row 3, after Luis on the lane, the blank row and Pau. Her previous lap is cleared,
    // while her laps and fastest laps stay.
    EXPECT_EQ(rowText(session.ArrayEntre, 3), QStringLiteral("|1|Ruiz, Ana|04||24.900|24.900"));
    EXPECT_EQ(rowText(session.ArrayMangas, 2), QStringLiteral("X||1|Ana|Ruiz|24.900|24.900|04"));
    // The order is numbered anew from 0 with the pilot on the lane first, so a list rebuilt from
    // the file comes out the same. The times of those still to run are now empty instead of 0.
    EXPECT_EQ(stored(), (QStringList{"0|2|||0", "1|3|||0", "2|1|24900|24900|4"}));
    // The record has to stand on the new pilot, as the next laps are stored in the current row.
    EXPECT_EQ(session.MangaCrono->recordset()->value(QStringLiteral("Codi")).toInt(), 2);
    EXPECT_EQ(host.calls, QStringList{"refresh"});
    EXPECT_TRUE(vk::test::runToTimeout(t, *w->Timer3));  // the ranking's refresh
    EXPECT_EQ(ranking().at(0), QStringLiteral("1|Ruiz, Ana|24.900|24900"));
    // Luis has no time but ranks second, ahead of Pau, because pilots without a time follow the
    // queue. The selection marks the pilot on the lane, not the leader.
    EXPECT_EQ(w->TDBTotal->currentIndex().row(), 1);  // the pilot on the lane
    shot(QStringLiteral("frmCrono-cast"));
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

// The next run's countdown comes before the 4 s after the last run's end:
// the next pilot comes at once, the grids and the heat grid follow, and the
// end's timer neither moves anyone again nor frees the buttons mid-run.
TEST_F(CronoScreen, ARunThatStartsSoonBringsTheNextPilotAtOnce)
{
    open();
    phase(link::Phase::Fase1);
    lap(3, 1, 0);
    lap(3, 2, 5000);
    phase(link::Phase::FaseFinCarrera);
    ASSERT_TRUE(w->Timer2->isActive());
    phase(link::Phase::Fase1);
    EXPECT_FALSE(w->Timer2->isActive());
    // Luis is on the lane with his row already reset, so the move came before the handling of the
    // countdown. In the other order his row would have kept its empty times.
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|2|Gil, Luis|0||0|0"));
    EXPECT_EQ(host.calls, QStringList{"refresh"});
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled());
    w->Timer2->start();  // a tick already on its way does nothing
    t.clock->advance(4000);
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled());
    EXPECT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QStringLiteral("2"));
    lap(3, 1, 0);
    lap(3, 2, 5100);
    // One timed lap fills the fastest place; the second keeps 9999999, the filler 99.99.999
    // without separators. Each run went to its own pilot, although Luis started before the 4
    // seconds were over.
    EXPECT_EQ(stored(), (QStringList{"0|2|5100|9999999|2", "1|3|||0", "2|1|5000|9999999|2"}));
    EXPECT_FALSE(w->close()) << "the run is on";
    EXPECT_TRUE(t.dialogs->shown().isEmpty());
}

TEST_F(CronoScreen, AbortKeepsThePilotAndClosingStoresHisRun)
{
    open();
    phase(link::Phase::Fase1);
    lap(3, 1, 0);
    lap(3, 2, 5000);
    phase(link::Phase::FaseAbortada);
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("Manga cronometrada abortada"));
    EXPECT_TRUE(w->Command1->isEnabled());
    // An aborted run does not move the queue: the same pilot stays on the lane and can start again
    // or be stored on closing.
    EXPECT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QStringLiteral("1"));
    // Started again: the next Fase1 clears his lane row.
    phase(link::Phase::Fase1);
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|1|Ruiz, Ana|0||0|0"));
    lap(3, 1, 0);
    lap(3, 2, 5100);
    phase(link::Phase::FaseAbortada);
    EXPECT_TRUE(w->close());
    // The last pilot's run is stored before the run ends.
    EXPECT_EQ(host.calls, (QStringList{"refresh", "closed"}));
    // The repeated run replaces the aborted one entirely. Its 5100 is stored even though the first
    // attempt had 5000, and Ana goes to the end of the order.
    EXPECT_EQ(stored(), (QStringList{"0|2|||0", "1|3|||0", "2|1|5100|9999999|2"}));
    // A later closing without laps on the lane moves nobody.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window deletes itself through a deferred event, which has to be delivered by hand as no
    // event loop runs here. The QPointer then turns null, and a second window can be opened.
    EXPECT_TRUE(w.isNull());
    session.ArrayMangas = rebuildTimedList(*session.MangaCrono->recordset(), QStringLiteral("3"));
    open();
    EXPECT_EQ(laneRow(), QStringLiteral("Carril 3|2|Gil, Luis|0|||"));
    // Read back from the file the lap count is a plain 2, where a live run writes 02.
    EXPECT_EQ(rowText(session.ArrayEntre, 3), QStringLiteral("|1|Ruiz, Ana|2||05.100|99.99.999"));
    EXPECT_TRUE(w->close());
    // Nobody moved on this closing: Luis has 0 laps, and a closing moves the pilot on when there
    // are laps to store.
    EXPECT_EQ(stored(), (QStringList{"0|2|||0", "1|3|||0", "2|1|5100|9999999|2"}));
}

TEST_F(CronoScreen, FinishAsksThenRanksAndWritesThePlanInOneGo)
{
    t.app.Idioma = Arvendo::English;
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Timing heat"));
    EXPECT_EQ(w->Command2->text(), QStringLiteral("Finish Chrono "));
    EXPECT_EQ(w->entreHeaders(), (QStringList{"", "Num.", "Driver", "T. Laps", "Lap prev.", "Fast lap 1", "Fast lap 2"}));
    EXPECT_EQ(w->totalHeaders(), (QStringList{"Pos", "Driver", "Fast Lap"}));
    EXPECT_EQ(w->totalCaption->text(), QStringLiteral("Pole position"));
    // A full run of one pilot: countdown, the first passing without a time, one lap for each time
    // given, the end, and the wait until the next pilot is on the lane.
    auto run = [&](std::initializer_list<int32_t> times) {
        phase(link::Phase::Fase1);
        int n = 1;
        lap(3, n++, 0);
        for (int32_t ms : times) lap(3, n++, ms);
        phase(link::Phase::FaseFinCarrera);
        EXPECT_TRUE(vk::test::runToTimeout(t, *w->Timer2));
    };
    run({5200, 5300});  // Ana
    // The faster lap comes second here, so the stored pair has to be sorted: 5000 first and 5100
    // after it.
    run({5100, 5000});  // Luis
    EXPECT_EQ(laneRow(), QStringLiteral("Lane 3|3|Vila, Pau|0|||"));
    EXPECT_TRUE(vk::test::runToTimeout(t, *w->Timer3));  // the ranking's refresh
    shot(QStringLiteral("frmCrono-eng"));
    EXPECT_EQ(w->lblPan->text(), QStringLiteral("End of chrono"));

    // No: nothing changes.
    t.dialogs->answer(mb::No);
    w->Command2->click();
    ASSERT_EQ(t.dialogs->shown().size(), 1);
    EXPECT_EQ(t.dialogs->shown().at(0).text, QStringLiteral("Are you sure you want to finish the timing heat?\r\nThe "
                                                            "heats order will be calculated and the window closed."));
    EXPECT_EQ(t.dialogs->shown().at(0).flags, 20);
    EXPECT_TRUE(t.dialogs->shown().at(0).title.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(rows("SELECT * FROM Manga").isEmpty());
    EXPECT_EQ(rows("SELECT Estado FROM EstadoCarrera WHERE Manga = 0"), QStringList{"Empezada"});

    // No seats per heat: refused, the timed heat stays open and pending.
    session.definition.lanes = 0;
    // The second answer is for the message that follows the Yes and refuses the plan. With the
    // earlier question that makes three dialogs shown.
    vk::test::refixRun(session, [&](RunDefinition& d) { d.lanes = 0; });
    t.dialogs->answer(mb::Yes);
    t.dialogs->answer(mb::OK);
    w->Command2->click();
    EXPECT_EQ(t.dialogs->shown().size(), 3);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->CronoAcabada);
    // The refusal comes before anything is written: no heats, the state unchanged and the window
    // still open, so the finish can be tried again.
    EXPECT_TRUE(rows("SELECT * FROM Manga").isEmpty());
    EXPECT_EQ(rows("SELECT Estado FROM EstadoCarrera WHERE Manga = 0"), QStringList{"Empezada"});

    session.definition.lanes = 2;

    vk::test::refixRun(session, [&](RunDefinition& d) { d.lanes = 2; });
    t.dialogs->answer(mb::Yes);
    w->Command2->click();
    EXPECT_EQ(t.dialogs->shown().size(), 4);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->CronoAcabada);
    EXPECT_EQ(rows("SELECT Estado FROM EstadoCarrera ORDER BY Manga"), (QStringList{"Terminada", ""}));
    // Luis (5000 5100), Ana (5200 5300), Pau without a time (999999).
    EXPECT_EQ(rows("SELECT Codi, Temps1, Temps2 FROM MangaCrono WHERE Codi = 3"), QStringList{"3|999999|999999"});
    // Three pilots in heats of two leave one seat over, and it goes to the slowest heat: Pau
    // shares heat 1 with code 0. The fastest drive last, and within heat 2 Luis comes before Ana.
    EXPECT_EQ(rows("SELECT Ordre, Manga, Codi, Nom FROM Manga ORDER BY Ordre"),
              (QStringList{"3|1|3|Pau", "4|1|0|0", "5|2|2|Luis", "6|2|1|Ana"}));
    // Sorted by fastest lap, then by second fastest, and at last by running order, so equal times
    // still have a fixed ranking.
    EXPECT_EQ(session.MangaCrono->RecordSource(), QStringLiteral("SELECT MangaCrono.* From MangaCrono ORDER BY "
                                                                 "MangaCrono.Temps1, MangaCrono.Temps2, MangaCrono.Ordre"));
    EXPECT_EQ(session.Mangas->recordset()->RecordCount(), 4);
    // The grid is brought up to date and rebuilt before the closing is announced, as the closing
    // ends the run.
    EXPECT_EQ(host.calls.mid(host.calls.size() - 3), (QStringList{"refresh", "rebuild", "closed"}));
}

// Five pilots drive the timed lane one after another: the lap counter's
// frames come through a pseudo-terminal into the program's port, the link
// runs on its timers, the window moves each pilot on, and the finish gives
// the fastest the last heat. The results window then exports the ranking.
TEST_F(CronoScreen, FivePilotsThroughThePortToTheHeatPlanAndTheExport)
{
    // The fixture has already bound the file with three pilots; it is released and emptied so that
    // setUpPilots can bind it again with five.
    session.releaseRaceFile();
    sql("DELETE FROM MangaCrono");
    sql("DELETE FROM EstadoCarrera");
    setUpPilots({"Ana Ruiz", "Luis Gil", "Pau Vila", "Eva Sol", "Joan Mas"});
    session.definition.laneChangeList = QStringLiteral("1,2");

    link::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    // The port is found as a file named COM1 in the working folder; the link leads it to the other
    // end of the pseudo-terminal, so that what the test writes there arrives as serial input.
    ASSERT_TRUE(QFile::link(pty.slaveName(), t.path(QStringLiteral("COM1"))));
    link::MSComm comm;
    comm.setWorkingFolder(t.app.DirInicial);
    ASSERT_TRUE(comm.setCommPort(1).ok());
    ASSERT_TRUE(comm.setSettings(QStringLiteral("56000,N,8,1")).ok());
    comm.setInBufferSize(2048);
    comm.setInputMode(link::MSComm::comInputModeBinary);
    link::LapCounterLink lapLink(t.app, &comm);
    lapLink.setConfiguredModelIndex(1);
    lapLink.setRaceLaneCountText(QStringLiteral("4"));
    lapLink.setRaceName(QStringLiteral("Crono"));
    // Declared after the link it drives, so it is destroyed before it.
    link::LinkTimers timers(lapLink, t.app.clock());

    open(&lapLink);
    // The screen lets its run go from the link as it closes: it goes before
    // the link does, however the test ends.
    const auto screenFirst = qScopeGuard([this] { delete w.data(); });
    // The screen has registered its own run with the link, so frames of a timed heat reach this
    // window without the test passing them on.
    EXPECT_EQ(lapLink.run(link::RunKind::TimedHeat), &w->runObject());
    lapLink.setSession(&session);
    vk::test::runAs(session, RunDefinition::Kind::TimedHeat);
    // Session, run and port are in place before startRun, as the link reads from the port and
    // hands its events to that run.
    ASSERT_TRUE(link::test::succeeded(comm.setPortOpen(true)));
    lapLink.startRun();

    // Lap times by pilot: the timed lane is 3 of a 4-lane track.
    const int base[] = {5300, 5100, 5500, 4900, 5200};
    std::vector<std::pair<int64_t, int64_t>> best;  // fastest and second fastest, in ms
    for (int p = 0; p < 5; ++p) {
        link::sim::HeatOptions heat;
        heat.model = 3;
        heat.lanes = 4;
        heat.laps = 5;
        heat.lapMs = base[p];
        heat.pause = false;
        // Gives each stream a starting value of its own: 1, 41, 81, 121 and 161, which still fit
        // into a byte.
        heat.firstCounter = static_cast<uint8_t>(1 + 40 * p);
        std::vector<int64_t> times;
        // Starts at lap 2, since the first passing has no time: five laps give four times.
        for (int n = 2; n <= heat.laps; ++n) times.push_back(link::sim::scriptedLapMs(heat, 3, n));
        // Sorted so that the first two are the expected fastest laps, computed from the script and
        // not from what the screen shows.
        std::sort(times.begin(), times.end());
        best.push_back({times[0], times[1]});
        // Checked before the frames are written; a pilot not yet moved on would receive the laps
        // of the next one.
        ASSERT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi), QString::number(p + 1));
        ASSERT_TRUE(pty.write(link::sim::heatStream(link::sim::buildHeat(heat), {})));
        // The frames arrive in real time, so the test waits, for up to a minute, until the timer
        // of the run's end is started.
        ASSERT_TRUE(link::test::waitUntil([&] { return w->Timer2->isActive(); }, 60000)) << "pilot " << p + 1;
        EXPECT_EQ(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Vueltas), QStringLiteral("05"));
        EXPECT_EQ(laptime::value(session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Rapida)).value_or(0),
                  best.back().first);
        if (p == 0) {
            // The next pilot 4 s after the end, on the window's own timer.
            ASSERT_TRUE(link::test::waitUntil(
                [&] {
                    return session.ArrayEntre.text(entre::timed::OnLaneRow, entre::timed::Codi) == QLatin1String("2");
                },
                60000));
        } else {
            // For the other pilots the timer is run out directly; the real wait of 4 seconds has
            // been covered with the first one.
            EXPECT_TRUE(vk::test::runToTimeout(t, *w->Timer2));
        }
    }
    EXPECT_EQ(stored().size(), 5);
    // No frame was lost or misread on the way; otherwise right laps could still hide an unsteady
    // link.
    EXPECT_EQ(lapLink.faultCount(), 0u);
    // The ranking on the screen: Eva, Luis, Joan, Ana, Pau.
    EXPECT_TRUE(vk::test::runToTimeout(t, *w->Timer3));  // the ranking's refresh
    QStringList ranked;
    for (int r = 0; r < 5; ++r) ranked << w->ArrayClasCrono.text(r, 1);
    EXPECT_EQ(ranked, (QStringList{"Sol, Eva", "Gil, Luis", "Mas, Joan", "Ruiz, Ana", "Vila, Pau"}));

    t.dialogs->answer(mb::Yes);
    w->Command2->click();
    EXPECT_FALSE(w->isVisible());
    // Closing the screen lets its run go from the link, and with that the link's own timers have
    // to stop before the port is closed.
    EXPECT_FALSE(timers.Timer1()->isActive() || timers.Timer2()->isActive());
    comm.setPortOpen(false);
    // 5 pilots in heats of 2: heat 3 the two fastest, heat 1 the slowest and
    // an empty seat.
    EXPECT_EQ(rows("SELECT Manga, Codi FROM Manga ORDER BY Ordre"),
              (QStringList{"1|3", "1|0", "2|5", "2|1", "3|4", "3|2"}));
    // The stored times are the ones expected from the script, so nothing was changed on the way
    // from the frames to the file.
    EXPECT_EQ(rows("SELECT Codi, Temps1, Temps2 FROM MangaCrono WHERE Codi = 4"),
              QStringList{QStringLiteral("4|%1|%2").arg(best[3].first).arg(best[3].second)});

    // The results window over the same file exports the ranking.
    frmCronoR results(t.app, session);
    QStringList opened;
    results.exportFolder = t.path(QStringLiteral("export"));
    // Stands in for opening the file outside the program: it notes the path and reports success,
    // so that the export ends as it would for a user.
    results.openExport = [&](const QString& file, const ExportOpened& done) {
        opened << file;
        done(true);
    };
    // The results window has a data source of its own, which is pointed at the same file, sorted
    // by the times, before the window is activated.
    results.MangaCrono()->setDatabaseName(path);
    results.MangaCrono()->setRecordSource(QStringLiteral("Select * from mangacrono order by temps1,temps2"));
    ASSERT_TRUE(results.MangaCrono()->Refresh().ok());
    results.Form_Activate();
    results.Command5_Click();
    ASSERT_EQ(opened.size(), 1);
    auto book = sheets::Workbook::open(opened.at(0));
    ASSERT_TRUE(book.ok());
    QStringList sheet;
    // Row 1 is the title, row 2 is blank, row 3 has the headings, and rows 4 to 8 hold the five
    // pilots. The list counts from 0, so Eva is at 3 and Pau at 7.
    for (int r = 1; r <= 8; ++r) {
        QStringList cells;
        for (int c = 1; c <= 7; ++c) cells << book->text(r, c);
        sheet << cells.join(QLatin1Char('|'));
    }
    // Puts the expected milliseconds into the same form as the cells, so that texts are compared
    // with texts.
    auto ms = [](int64_t v) { return laptime::format(QString::number(v)).value_or(QString()); };
    EXPECT_EQ(sheet.at(0), QStringLiteral("|Resultados manga cronometrada Crono|||||"));
    EXPECT_EQ(sheet.at(1), QStringLiteral("||||||"));
    EXPECT_EQ(sheet.at(2), QStringLiteral("Clas.|Dorsal|Nombre|Apellidos|Vuelta Rápida 1|Vuelta Rápida 2|Nº Vueltas"));
    EXPECT_EQ(sheet.at(3), QStringLiteral("1|4|Eva|Sol|%1|%2|5").arg(ms(best[3].first), ms(best[3].second)));
    EXPECT_EQ(sheet.at(7), QStringLiteral("5|3|Pau|Vila|%1|%2|5").arg(ms(best[2].first), ms(best[2].second)));
    if (const QByteArray dir = qgetenv("VELKOR_SHOTS"); !dir.isEmpty()) {
        QFile out(QString::fromLocal8Bit(dir) + QStringLiteral("/timed-export.txt"));
        if (out.open(QIODevice::WriteOnly)) out.write(sheet.join(QLatin1Char('\n')).toUtf8());
        // The workbook itself, to be opened in a spreadsheet program.
        const QString copy = QString::fromLocal8Bit(dir) + QStringLiteral("/timed-export.xlsx");
        // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
        QFile::remove(copy);
        QFile::copy(opened.at(0), copy);
    }
    // The question before the finish was the single dialog; neither the run through the port nor
    // the export raised a message.
    EXPECT_TRUE(t.dialogs->shown().size() == 1);
}

}  // namespace crono_screen_test
