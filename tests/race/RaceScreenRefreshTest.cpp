/*
 * Checks that the race screen repaints the heat positions from its own timer. The test prepares a
 * four-lane heat, writes laps and pass times straight into ArrayClas, raises ClasificacionCambiada
 * and lets time run. The tick clears the flag and writes positions and colours to the lane grid,
 * which is compared both in the model and in the table widget.
 */
#include "RaceFileKit.h"
#include "RaceScreenModel.h"
#include "TeamSummary.h"
#include "frmCarreraVPT.h"
#include "TestRun.h"

#include <QTableWidget>
#include <QTimer>

// This file's own names, apart from those of the files compiled with it.
namespace race_screen_refresh_test {

using namespace vk;
using vk::test::FakePanels;
using vk::test::RaceFile;

namespace {
// PreparaTrue reports failure while no lane panels are connected, so the screen's model needs an
// object here, even one that does nothing.
struct NoSeatPanels : LanePanels {
    void showSeat(int, const LanePanelSeat&) override {}
    void hidePanel(int) override {}
};
}  // namespace

TEST(RaceScreenTimer4, RefreshPaintsTheHeatPositionsOnTheLaneGrid)
{
    RaceFile f;
    f.plan({{1, 10, "Ana", "Roca"}, {1, 20, "Bea", "Pi"}, {1, 30, "Ciro", "Lago"}, {1, 40, "Dani", "Mar"}}, 4);
    vk::test::liveFacts(f.s).MangaEnCurso = 1;
    ASSERT_TRUE(f.db().exec(QStringLiteral("UPDATE Config SET mangaactual = 1")).ok());
    TeamSummary summary(f.s);
    ASSERT_TRUE(summary.ResumInicia().ok());
    FakePanels panels;
    LiveClassification lc(f.t.app, f.s, summary);
    lc.setLanePanels(&panels);

    frmCarreraVPT w(f.t.app, f.s);
    EXPECT_EQ(w.Timer4->interval(), 1500);
    EXPECT_TRUE(w.Timer4->isActive());
    NoSeatPanels seats;
    w.model().setLanePanels(&seats);
    f.s.definition.laneChangeList = QStringLiteral("1,2,3,4,");
    w.model().txtCambioCarril = QStringLiteral("1,2,3,4,");
    ASSERT_TRUE(w.model().PreparaTrue(4, 0, 1).ok());
    w.setClassification(&lc);
    lc.CarregaGen(0);

    // Seat 2 leads the heat with 5 laps, seat 0 follows with 5 laps passed later.
    Table2D& clas = f.s.ArrayClas;
    // Both arrays are indexed by seat, not by classification row. Seats 0 and 2 tie on 5 laps and
    // the lower time key wins, 800 before 900, which gives the order 2, 0, 1, 3.
    const int laps[4] = {5, 1, 5, 0};
    const int ticks[4] = {900, 500, 800, 0};
    for (int r = 0; r < clas.rowCount(); ++r) {
        const int seat = clas.integer(r, clas::Seat);
        clas.set(r, clas::Laps, laps[seat]);
        clas.set(r, clas::TimeKey, ticks[seat]);
    }
    f.t.app.run.ClasificacionCambiada = true;
    // The refresh comes 1.5 s after the screen opened.
    test::runFor(f.t, 1499);
    EXPECT_TRUE(f.t.app.run.ClasificacionCambiada);
    test::runFor(f.t, 1);
    EXPECT_FALSE(f.t.app.run.ClasificacionCambiada);
    const LaneGrid& g = w.model().tables.GEntre;
    struct Cell { int seat; const char* text; uint32_t back, fore; };
    for (const Cell& c : std::vector<Cell>{{2, "1", rgb::Black, rgb::White}, {0, "2", rgb::Yellow, rgb::Black},
                                           {1, "3", rgb::Yellow, rgb::Black}, {3, "4", rgb::Yellow, rgb::Black}}) {
        // lapsRowOf gives a row of the heat table; gridRow turns it into a row of the grid, whose
        // row 0 holds the captions.
        const int row = RaceTables::gridRow(entre::race::lapsRowOf(c.seat));
        const GridCell& cell = g.cell(row, entre::race::Position);
        EXPECT_EQ(cell.text, c.text) << c.seat;
        EXPECT_EQ(cell.back, c.back) << c.seat;
        EXPECT_EQ(cell.fore, c.fore) << c.seat;
        EXPECT_EQ(w.GEntre()->item(row, entre::race::Position)->text(), c.text);
    }
    EXPECT_TRUE(f.t.dialogs->shown().isEmpty()) << f.t.dialogs->texts().join('|').toStdString();
    if (const QByteArray dir = qgetenv("VELKOR_SHOTS"); !dir.isEmpty()) {
        w.show();
        w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmCarreraVPT-positions.png"));
    }

    // A screen without a classification says so once, however many ticks.
    w.setClassification(nullptr);
    f.t.dialogs->answer(mb::OK);
    for (int tick = 0; tick < 3; ++tick) {
        // Raised before each tick so that all three have a change to handle; otherwise a single
        // dialog would prove nothing about repeats.
        f.t.app.run.ClasificacionCambiada = true;
        test::runFor(f.t, 1500);
    }
    EXPECT_EQ(f.t.dialogs->shown().size(), 1);
}

}  // namespace race_screen_refresh_test
