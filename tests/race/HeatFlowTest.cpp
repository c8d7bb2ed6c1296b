// The heat's flow over a real race file: the heat-exists rule with passes,
// next and previous heat with Config.mangaactual, repeating a lane,
// finishing a heat with its coma rows in General, and the hand changes of
// the lap rows held by a full disk.
#include "AnswersApply.h"
#include "ComaEntry.h"
#include "HeatMoves.h"
#include "HeatRepeat.h"
#include "LaneChange.h"
#include "LapCorrection.h"
#include "LapRowWriter.h"
#include "ManualEntry.h"
#include "RaceFileKit.h"
#include "RaceScreenModel.h"
#include "TallyViews.h"
#include "TestRun.h"

#include <QSqlQuery>

#include <map>

// This file's own names, apart from those of the files compiled with it.
namespace heat_flow_test {

using namespace vk;
using namespace vk::test;

namespace {

struct NoPanels : LanePanels {
    void showSeat(int, const LanePanelSeat&) override {}
    void hidePanel(int) override {}
};

// A race of 2 lanes, list "1,2,", over a race file whose General table has
// the per-lane columns; the plan and the screen's heat laid out.
struct Race : RaceFile {
    RaceScreenModel model{t.app, s};
    NoPanels panels;
    AnswersApply answers{s};

    explicit Race(const std::vector<Seat>& seats, int lanes = 2, int manga = 1)
    {
        for (int k = 1; k <= lanes; ++k) {
            EXPECT_TRUE(db().addField(QStringLiteral("General"), QStringLiteral("TVueltas%1").arg(k), FieldType::Long).ok());
            EXPECT_TRUE(db().addField(QStringLiteral("General"), QStringLiteral("Carril%1").arg(k), FieldType::Byte).ok());
            EXPECT_TRUE(db().addField(QStringLiteral("General"), QStringLiteral("Tiempo%1").arg(k), FieldType::Long).ok());
        }
        plan(seats, lanes);
        t.app.Idioma = Arvendo::Castellano;
        vk::test::liveFacts(s).NumRepeticiones = 1;
        model.setLanguage(t.app.Idioma);
        model.setLanePanels(&panels);
        QString list;
        for (int k = 1; k <= lanes; ++k) list += QString::number(k) + QLatin1Char(',');
        vk::test::liveFacts(s).OrdenCambioCarril = list;
        model.txtCambioCarril = list;
        EXPECT_TRUE(model.PreparaTrue(lanes, 0, manga).ok());
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        auto v = db().scalar(sql, params);
        EXPECT_TRUE(v.ok()) << v.error().description.toStdString();
        return v.ok() ? *v : QVariant();
    }
};

}  // namespace

TEST(HeatMoves, HeatExistsWithPassesAndInAQuickRace)
{
    struct Case {
        int manga, lanes, additional, passes, planRows;
        bool quick, exists;
    };
    const Case cases[] = {
        {3, 4, 0, 1, 12, false, true},   // three heats of 4 seats
        {4, 4, 0, 1, 12, false, false},
        {6, 4, 0, 2, 12, false, true},   // two passes: heats 4 to 6 reuse the plan
        {7, 4, 0, 2, 12, false, false},
        {3, 3, 1, 1, 12, false, true},   // 3 lanes and 1 additional seat
        {4, 3, 1, 1, 12, false, false},
        {3, 4, 0, 5, 12, true, true},    // a quick race has no passes
        {4, 4, 0, 5, 12, true, false},
        {0, 4, 0, 1, 12, false, false},
        {1, 4, 0, 1, 0, false, false},   // no plan
    };
    for (const Case& c : cases)
        EXPECT_EQ(heatExists(c.manga, c.lanes, c.additional, c.passes, c.planRows, c.quick), c.exists)
            << "heat " << c.manga << " passes " << c.passes << (c.quick ? " quick" : "");
}

TEST(HeatMoves, NextAndPreviousStoreTheHeatThenLoadIt)
{
    Race r({{1, 11, "A", "Uno"}, {1, 12, "B", "Dos"}, {2, 12, "B", "Dos"}, {2, 11, "A", "Uno"}});
    vk::test::liveFacts(r.s).NumRepeticiones = 2;  // heats 3 and 4 are the second pass
    vk::test::liveFacts(r.s).MangaEnCurso = 1;
    HeatMoves moves(r.t.app, r.s, r.answers);
    moves.mensaje = [&](int i) { return r.model.mensaje(i); };
    std::vector<int> loaded, classified;
    moves.hooks.loadHeat = [&](int m) {
        loaded.push_back(m);
        return Status();
    };
    moves.hooks.classification = [&](int c) { classified.push_back(c); };
    std::vector<ErrorInfo> reported;
    moves.hooks.report = [&](const ErrorInfo& e) { reported.push_back(e); };
    auto mangaactual = [&] { return r.scalar(QStringLiteral("SELECT mangaactual FROM Config")).toInt(); };

    for (int m = 2; m <= 4; ++m) {
        ASSERT_TRUE(moves.Command2_Click());
        EXPECT_EQ(vk::test::liveRun(r.s).MangaEnCurso(), m);
        EXPECT_EQ(mangaactual(), m);
    }
    r.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(moves.Command2_Click());
    EXPECT_EQ(vk::test::liveRun(r.s).MangaEnCurso(), 4);
    EXPECT_EQ(mangaactual(), 4);
    ASSERT_EQ(r.t.dialogs->texts(), QStringList{QStringLiteral("Se encuentra en la última manga")});
    EXPECT_EQ(loaded, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(classified.size(), 4u) << "a refused move still recomputes the classification";

    vk::test::liveFacts(r.s).MangaEnCurso = 1;
    r.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(moves.Command5_Click());
    EXPECT_EQ(vk::test::liveRun(r.s).MangaEnCurso(), 1);
    EXPECT_EQ(r.t.dialogs->texts().last(), "Se encuentra en la primera manga");

    // A Config that cannot be written: the heat is not loaded and the
    // screen stays on the heat the race file names.
    vk::test::liveFacts(r.s).MangaEnCurso = 3;
    ASSERT_TRUE(r.db().exec(QStringLiteral("DROP TABLE Config")).ok());
    EXPECT_FALSE(moves.Command5_Click());
    EXPECT_EQ(vk::test::liveRun(r.s).MangaEnCurso(), 3);
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported.empty() || !reported[0].description.isEmpty());
    EXPECT_TRUE(r.t.dialogs->texts().size() == 2);
}

// The screen may refuse to leave its heat (laps the race file has not taken
// yet, and the operator stays with them): the race file and the screen stay
// on the heat; nothing is asked of a move that does not happen.
TEST(HeatMoves, AHeatIsLeftOnlyWhenTheScreenMayLeaveIt)
{
    Race r({{1, 11, "A", "Uno"}, {1, 12, "B", "Dos"}, {2, 12, "B", "Dos"}, {2, 11, "A", "Uno"}});
    vk::test::liveFacts(r.s).MangaEnCurso = 1;
    HeatMoves moves(r.t.app, r.s, r.answers);
    moves.mensaje = [&](int i) { return r.model.mensaje(i); };
    bool mayLeave = false;
    int asked = 0;
    moves.hooks.mayLeaveHeat = [&] {
        ++asked;
        return mayLeave;
    };
    std::vector<int> loaded;
    moves.hooks.loadHeat = [&](int m) {
        loaded.push_back(m);
        return Status();
    };
    auto mangaactual = [&] { return r.scalar(QStringLiteral("SELECT mangaactual FROM Config")).toInt(); };
    const int stored = mangaactual();
    EXPECT_FALSE(moves.Command2_Click());
    EXPECT_EQ(vk::test::liveRun(r.s).MangaEnCurso(), 1);
    EXPECT_EQ(mangaactual(), stored);
    EXPECT_TRUE(loaded.empty());
    mayLeave = true;
    EXPECT_TRUE(moves.Command2_Click());
    EXPECT_EQ(mangaactual(), 2);
    mayLeave = false;
    EXPECT_FALSE(moves.Command5_Click());
    EXPECT_EQ(vk::test::liveRun(r.s).MangaEnCurso(), 2);
    EXPECT_EQ(asked, 3);
    r.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(moves.Command2_Click()) << "the last heat: no move, no question";
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(loaded, std::vector<int>{2});
}

TEST(RepeatLane, ErasesOnlyThisHeatsLaneAndRecountsTheSeat)
{
    // Heat 1: pilot 11 on lane 1, pilot 12 on lane 2. After one lane change
    // pilot 11 drives lane 2 and pilot 12 lane 1.
    Race r({{1, 11, "A", "Uno"}, {1, 12, "B", "Dos"}});
    vk::test::liveFacts(r.s).MangaEnCurso = 1;
    r.t.app.Idioma = Arvendo::English;
    r.model.setLanguage(r.t.app.Idioma);
    r.laps(11, 1, 1, 0, 4, 1000, 10000);  // segment 0 on lane 1: 4 laps (the first without a time)
    r.laps(11, 2, 1, 1, 3, 9000, 12000);  // segment 1 on lane 2: 3 laps, to be repeated
    r.lap(11, 2, 1, 1, 0, 9999999, 0);    // a lap added by hand on lane 2
    r.laps(11, 2, 2, 0, 5, 1000, 11000);  // heat 2 on lane 2: stays
    r.laps(12, 1, 1, 1, 2, 9000, 13000);
    // The screen as the lap road left it.
    RaceTables& t = r.model.tables;
    t.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(1), 4);
    t.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(2), 4);
    t.setEntre(entre::race::lapsRowOf(0), entre::race::Carried, 4);
    t.setEntre(entre::race::bestRowOf(0), entre::race::Added, 1);
    t.setEntre(entre::race::lastRowOf(0), entre::race::CurrentLane, 2);
    t.setEntre(entre::race::lapsRowOf(1), entre::race::laneColumn(1), 2);
    t.setEntre(entre::race::lastRowOf(1), entre::race::CurrentLane, 1);
    r.s.ArrayClas.set(0, clas::Seat, 1);
    r.s.ArrayClas.set(0, clas::Lane, 1);
    r.s.ArrayClas.set(0, clas::Laps, 2);
    r.s.ArrayClas.set(1, clas::Seat, 0);
    r.s.ArrayClas.set(1, clas::Lane, 2);
    r.s.ArrayClas.set(1, clas::Laps, 8);

    LaneChangeFlow flow(r.t.app, r.s, r.model, r.answers);
    int drained = 0, classified = 0;
    flow.hooks.drainReceiveBuffer = [&](bool empty) { drained += empty; };
    flow.hooks.classification = [&](int) { ++classified; };
    auto rows = [&](int code, int lane, int heat) {
        return r.scalar(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE CodiPilot = ? AND Carril = ? AND Manga = ?"),
                        {code, lane, heat}).toInt();
    };

    r.t.dialogs->answer(mb::No);
    EXPECT_FALSE(flow.Command4_Click());
    EXPECT_EQ(rows(11, 2, 1), 4);
    EXPECT_EQ(drained, 0);

    r.t.app.run.ClasificacionCambiada = false;
    r.t.dialogs->answer(mb::Yes);
    ASSERT_TRUE(flow.Command4_Click());
    EXPECT_EQ(r.t.dialogs->shown().last().text, "Are you sure you want to erase the lane data?");
    EXPECT_EQ(r.t.dialogs->shown().last().icon(), mb::Question);
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(classified, 1);
    EXPECT_EQ(rows(11, 2, 1), 0);
    EXPECT_EQ(rows(11, 1, 1), 4) << "the first segment stays";
    EXPECT_EQ(rows(11, 2, 2), 5) << "another heat stays";
    EXPECT_EQ(rows(12, 1, 1), 0);
    const Table2D& e = r.s.ArrayEntre;
    EXPECT_EQ(e.text(entre::race::lapsRowOf(0), entre::race::laneColumn(2)), "");
    EXPECT_EQ(e.number(entre::race::lapsRowOf(0), entre::race::Carried), 4) << "the laps of the lanes that remain";
    EXPECT_EQ(e.text(entre::race::bestRowOf(0), entre::race::TotalText),
              RaceTables::totalLapsText(QStringLiteral("Total laps:"), 4));
    EXPECT_EQ(e.text(entre::race::bestRowOf(0), entre::race::TimeSum), "30000") << "the heat's real times only";
    EXPECT_EQ(e.text(entre::race::bestRowOf(1), entre::race::TotalText), "") << "no laps left: no total text";
    EXPECT_EQ(e.number(entre::race::lapsRowOf(1), entre::race::Carried), 0);
    // The heat ranking follows at once.
    EXPECT_EQ(r.s.ArrayClas.number(0, clas::Laps), 0);
    EXPECT_EQ(r.s.ArrayClas.number(1, clas::Laps), 4);
    EXPECT_TRUE(r.t.app.run.ClasificacionCambiada);
    EXPECT_EQ(t.GEntre.text(RaceTables::gridRow(entre::race::lapsRowOf(0)), entre::race::Carried), "4")
        << "the grid shows the new total";
}

TEST(ComaEntry, FinishingAHeatTheDeviceNeverStartedChangesNothing)
{
    Race r({{1, 11, "A", "Uno"}, {1, 12, "B", "Dos"}});
    vk::test::liveFacts(r.s).MangaEnCurso = 1;
    ComaEntry coma(r.t.app, r.s, r.answers);
    coma.mensaje = [&](int i) { return r.model.mensaje(i); };
    int stops = 0;
    coma.hooks.stopLink = [&] { ++stops; };
    r.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(coma.Command6_Click());
    EXPECT_EQ(r.t.dialogs->texts(), QStringList{QStringLiteral("La manga no ha empezado todavia.")});
    EXPECT_EQ(stops, 0);
    EXPECT_FALSE(coma.visible());
    auto names = r.db().fieldNames(QStringLiteral("General"));
    ASSERT_TRUE(names.ok());
    EXPECT_FALSE(names->contains(QStringLiteral("Pasada")));
}

TEST(ComaEntry, RowsPerPilotAndLaneWithHandLapsUnusedLanesAndFinishingTwice)
{
    // 3 lanes; seat 2 empty. Pilot 11 drove lanes 1 and 2, pilot 12 lane 2 only.
    Race r({{1, 11, "Ana", "Uno"}, {1, 12, "Bea", "Dos"}, {1, 0, "", ""}}, 3);
    ActiveRun& run = vk::test::liveRun(r.s);
    vk::test::facts(run).MangaEnCurso = 1;
    ASSERT_TRUE(r.db().exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')")).ok());
    r.laps(11, 1, 1, 0, 5, 1000, 10500);   // max lap 5, best 10500 (first lap has no time)
    r.lap(11, 1, 1, 0, 0, 9999999, 0);     // + 1 by hand
    r.lap(11, 1, 1, 0, -1, 9999999, 0);    // - 1 by hand
    r.lap(11, 1, 1, 0, 0, 9999999, 0);     // + 1 by hand: 6 on lane 1
    r.laps(11, 2, 1, 1, 3, 9000, 9800);
    r.laps(11, 2, 2, 0, 9, 9000, 9000);    // another heat: not counted
    r.lap(12, 2, 1, 0, 1, 9999999, 100);
    r.lap(12, 2, 1, 0, -1, 9999999, 0);    // removed by hand: lane 2 ends at 0 -> Null
    RaceTables& t = r.model.tables;
    t.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(1), 6);
    t.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(2), 3);
    t.setEntre(entre::race::lastRowOf(0), entre::race::CurrentLane, 2);
    t.setEntre(entre::race::lapsRowOf(1), entre::race::laneColumn(2), 0);
    t.setEntre(entre::race::lastRowOf(1), entre::race::CurrentLane, 3);

    ComaEntry coma(r.t.app, r.s, r.answers);
    coma.mensaje = [&](int i) { return r.model.mensaje(i); };
    std::vector<QString> steps;
    coma.hooks.stopLink = [&] { steps.push_back("stop"); };
    coma.hooks.resumeLink = [&] { steps.push_back("resume"); };
    coma.hooks.activa = [&] { steps.push_back("activa"); };
    coma.hooks.showPanel = [&](bool on) { steps.push_back(on ? "show" : "hide"); };
    std::vector<ErrorInfo> reported;
    coma.hooks.report = [&](const ErrorInfo& e) { reported.push_back(e); };

    ASSERT_TRUE(coma.Command6_Click());
    EXPECT_EQ(steps, (std::vector<QString>{"show", "stop"}));
    EXPECT_TRUE(coma.visible());
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(), "Terminada");
    auto names = r.db().fieldNames(QStringLiteral("General"));
    ASSERT_TRUE(names.ok());
    EXPECT_TRUE(names->contains(QStringLiteral("Pasada")));
    const Table2D& a = r.s.ArrayComa;
    ASSERT_EQ(a.rowCount(), 3);
    EXPECT_EQ(a.text(0, coma::Code), "11");
    EXPECT_EQ(a.text(0, coma::Name), "Uno, Ana");
    EXPECT_EQ(a.number(0, coma::TotalLaps), 9);
    EXPECT_EQ(a.text(0, coma::Lane), "2");
    EXPECT_EQ(a.text(0, coma::Coma), "0");
    for (int c = 0; c < coma::Columns; ++c) EXPECT_TRUE(a.isEmptyCell(2, c)) << "empty seat, column " << c;

    // Keys: digits pass, anything else is dropped but marks the panel.
    EXPECT_FALSE(coma.keyPress(QLatin1Char('a')));
    EXPECT_TRUE(coma.ComaModificada);
    EXPECT_TRUE(coma.keyPress(QLatin1Char('7')));
    EXPECT_TRUE(coma.keyPress(QChar(8)));
    EXPECT_TRUE(coma.keyPress(QChar(13)));
    EXPECT_FALSE(coma.keyPress(QLatin1Char('-')));
    r.s.ArrayComa.set(0, coma::Coma, QStringLiteral("17"));
    r.s.ArrayComa.set(1, coma::Coma, QStringLiteral("  "));
    coma.afterEdit(1);
    EXPECT_EQ(r.s.ArrayComa.text(1, coma::Coma), "0");

    steps.clear();
    coma.Command9_Click();
    EXPECT_TRUE(reported.empty()) << reported[0].description.toStdString();
    EXPECT_EQ(steps, (std::vector<QString>{"activa", "hide", "resume"}));
    EXPECT_FALSE(coma.visible());
    EXPECT_FALSE(coma.ComaModificada);
    EXPECT_TRUE(r.t.dialogs->shown().isEmpty());

    auto q = r.db().query(QStringLiteral("SELECT CodiPilot, Pasada, Coma, TotalVueltas, TVueltas1, Carril1, Tiempo1, "
                                         "TVueltas2, Carril2, Tiempo2, TVueltas3, Carril3, Tiempo3 FROM General ORDER BY CodiPilot"));
    ASSERT_TRUE(q.ok());
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 11);
    EXPECT_EQ(q->value(1).toInt(), 1);
    EXPECT_EQ(q->value(2).toInt(), 17);
    EXPECT_EQ(q->value(3).toInt(), 9);
    EXPECT_EQ(q->value(4).toInt(), 6) << "5 laps, 2 added and 1 removed by hand";
    EXPECT_EQ(q->value(5).toInt(), 1);
    EXPECT_EQ(q->value(6).toInt(), 10500);
    EXPECT_EQ(q->value(7).toInt(), 3);
    EXPECT_EQ(q->value(9).toInt(), 9800);
    EXPECT_TRUE(q->value(10).isNull()) << "an unused lane";
    EXPECT_EQ(q->value(11).toInt(), 3) << "its lane number is written all the same";
    EXPECT_TRUE(q->value(12).isNull());
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 12);
    EXPECT_EQ(q->value(2).toInt(), 0);
    EXPECT_TRUE(q->value(7).isNull()) << "a lane whose count ends at 0";
    EXPECT_TRUE(q->value(9).isNull());
    EXPECT_FALSE(q->next()) << "no row for the empty seat";

    // Finishing twice: the stored comas come back and accepting overwrites.
    ASSERT_TRUE(coma.Command6_Click());
    EXPECT_EQ(r.s.ArrayComa.text(0, coma::Coma), "17");
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT Estado FROM EstadoCarrera WHERE Manga = 1")).toString(), "Terminada");
    r.s.ArrayComa.set(0, coma::Coma, QStringLiteral("4"));
    coma.Command9_Click();
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT COUNT(*) FROM General")).toInt(), 2);
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT Coma FROM General WHERE CodiPilot = 11")).toInt(), 4);

    // The second pass (heat 2 folds onto the plan's heat 1): its own rows,
    // without the first pass's coma.
    vk::test::facts(run).MangaEnCurso = 2;
    ASSERT_TRUE(r.db().exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (2, 'Empezada')")).ok());
    ASSERT_TRUE(coma.Command6_Click());
    EXPECT_EQ(r.s.ArrayComa.text(0, coma::Code), "11");
    EXPECT_EQ(r.s.ArrayComa.text(0, coma::Coma), "0");
    coma.Command9_Click();
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT COUNT(*) FROM General")).toInt(), 4);
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT TVueltas2 FROM General WHERE CodiPilot = 11 AND Pasada = 2")).toInt(), 9);
}

// A team whose laps on a lane were taken below 0 by hand ("Vuelta -" past
// the laps it drove there): the lane is stored with what it counts, so the
// lanes of its General row add up to the total the heat gives it.
TEST(ComaEntry, ALaneTakenBelowZeroByHandIsStoredAsItCountsAndTheLanesAddUpToTheTotal)
{
    Race r({{1, 11, "AZULES", ""}, {1, 12, "ROJOS", ""}, {1, 0, "", ""}}, 3);
    ActiveRun& run = vk::test::liveRun(r.s);
    vk::test::facts(run).MangaEnCurso = 1;
    ASSERT_TRUE(r.db().exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')")).ok());
    r.laps(11, 1, 1, 0, 12, 1000);
    r.laps(11, 2, 1, 1, 14, 200000);
    r.laps(11, 3, 1, 2, 2, 400000, 9500);
    for (int i = 0; i < 7; ++i) r.lap(11, 3, 1, 2, -1, 9999999, QVariant());  // 7 removed: lane 3 at -5
    r.laps(12, 2, 1, 0, 10, 1000);
    r.lap(12, 2, 1, 0, -1, 9999999, QVariant());
    RaceTables& t = r.model.tables;
    t.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(1), 12);
    t.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(2), 14);
    t.setEntre(entre::race::lapsRowOf(0), entre::race::laneColumn(3), -5);
    t.setEntre(entre::race::lapsRowOf(1), entre::race::laneColumn(2), 9);

    ComaEntry coma(r.t.app, r.s, r.answers);
    coma.mensaje = [&](int i) { return r.model.mensaje(i); };
    std::vector<ErrorInfo> reported;
    coma.hooks.report = [&](const ErrorInfo& e) { reported.push_back(e); };
    ASSERT_TRUE(coma.Command6_Click());
    coma.Command9_Click();
    ASSERT_TRUE(reported.empty()) << reported[0].description.toStdString();

    EXPECT_EQ(test::queryRows(r.db(), "SELECT CodiPilot, TotalVueltas, TVueltas1, Tiempo1, TVueltas2, TVueltas3, Tiempo3 "
                                      "FROM General ORDER BY CodiPilot"),
              (QStringList{"11|21|12|10000|14|-5|9500", "12|9|||9||"}));
    // Every row: its lanes add up to its total.
    EXPECT_EQ(test::queryRows(r.db(), "SELECT COUNT(*) FROM General WHERE TotalVueltas <> "
                                      "IFNULL(TVueltas1, 0) + IFNULL(TVueltas2, 0) + IFNULL(TVueltas3, 0)"),
              QStringList{"0"});
}

TEST(ComaEntry, ClosingWithUnsavedEditsAsks)
{
    Race r({{1, 11, "Ana", "Uno"}, {1, 12, "Bea", "Dos"}});
    vk::test::liveFacts(r.s).MangaEnCurso = 1;
    ASSERT_TRUE(r.db().exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')")).ok());
    ComaEntry coma(r.t.app, r.s, r.answers);
    coma.mensaje = [&](int i) { return r.model.mensaje(i); };
    int resumed = 0;
    coma.hooks.resumeLink = [&] { ++resumed; };
    ASSERT_TRUE(coma.Command6_Click());
    coma.keyPress(QLatin1Char('3'));
    r.t.dialogs->answer(mb::Cancel);
    EXPECT_FALSE(coma.Command14_Click());
    EXPECT_TRUE(coma.visible());
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(r.t.dialogs->shown().last().text, "Hay datos sin grabar en la COMA.\r\nQuiere guardar los cambios?");
    EXPECT_EQ(r.t.dialogs->shown().last().buttons(), mb::YesNoCancel);
    r.t.dialogs->answer(mb::No);
    EXPECT_TRUE(coma.Command14_Click());
    EXPECT_FALSE(coma.visible());
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT COUNT(*) FROM General")).toInt(), 0) << "No saves nothing";

    ASSERT_TRUE(coma.Command6_Click());
    coma.keyPress(QLatin1Char('3'));
    r.t.dialogs->answer(mb::Yes);
    EXPECT_TRUE(coma.Command14_Click());
    EXPECT_EQ(resumed, 2);
    EXPECT_EQ(r.scalar(QStringLiteral("SELECT COUNT(*) FROM General")).toInt(), 2) << "Yes saves";
}

}  // namespace heat_flow_test

// ---------------------------------------------------------------------------
// The hand changes of a heat's lap rows through their one writer
// (LapRowWriter) while the race file's disk is full: each is one step of the
// session's journal, held whole in order between the laps that wait; the
// tally, and the views that read it, show at once what the file will hold
// once it takes them (and so does a heat's load meanwhile); once the disk
// has room the file holds each change once, in the order the run made it,
// and its counts are the tally's.

namespace heat_flow_test {

namespace {

enum class Hand { Plus, Minus, ManualResult, RepeatLane, VoidRun, RepeatHeat };

// Every count the views read of pilots 11 and 12 in heats 1 and 2.
std::map<QString, int64_t> countsOf(const HeatTally& t)
{
    std::map<QString, int64_t> c;
    for (const int64_t code : {11, 12}) {
        for (int manga = 1; manga <= 2; ++manga)
            for (int lane = 1; lane <= 2; ++lane) {
                const QString k = QStringLiteral("%1/%2/%3 ").arg(code).arg(manga).arg(lane);
                c[k + "has"] = t.hasLane(code, manga, lane);
                c[k + "laps"] = t.laneLaps(code, manga, lane);
                c[k + "highest"] = t.laneHighest(code, manga, lane);
                c[k + "added"] = t.handAdded(code, manga, std::nullopt, lane);
                c[k + "removed"] = t.handRemoved(code, manga, std::nullopt, lane);
                c[k + "best"] = t.laneBest(code, manga, lane);
                c[k + "sum"] = t.laneTimeSum(code, manga, lane);
            }
        const CompetitorFigures f = t.figures(code, 1, PassHeats{});
        const QString k = QStringLiteral("%1 ").arg(code);
        c[k + "standings"] = f.laps;
        c[k + "segment"] = f.segmentLaps;
        c[k + "race"] = f.raceLaps;
        c[k + "raceAdded"] = f.added;
        c[k + "raceRemoved"] = f.removed;
        c[k + "raceBest"] = f.raceBest;
    }
    return c;
}

// A lap of the counter as the race heat's run writes it: the row through the
// journal, folded into the tally at once.
void heldLap(RaceSession& s, HeatTally& tally, int64_t code, int lane, int64_t vuelta, int run, int64_t tick)
{
    HistorialRow row;
    row.CodiPilot = code;
    row.Vuelta = vuelta;
    row.Carril = lane;
    row.Tiempo = 8000;
    row.tiempototal = tick;
    row.Manga = 1;
    row.CambioCarril = 0;
    row.Run = run;
    tally.add(TallyRow{code, 1, 0, lane, run, vuelta, row.Tiempo, tick});
    const Status held = s.journal().write(row);
    ASSERT_FALSE(held.ok());
    EXPECT_EQ(held.error().number, err::DiskFullDb);
}

}  // namespace

TEST(HandChanges, HeldWholeAndInOrderWhileTheDiskIsFullTheCountsAreWhatTheFileWillHold)
{
    const struct {
        Hand hand;
        const char* name;
        // The rows after those the heat had, as "code|lane|vuelta|run", in
        // the order of the file once the disk has room.
        QStringList tail;
        // Pilot 11's rows of lane 1 in heat 1 then.
        int lane1;
    } cases[] = {
        {Hand::Plus, "Vuelta +", {"12|2|4|1", "11|1|5|1", "11|1|0|1", "11|1|0|1", "11|1|1|2"}, 8},
        {Hand::Minus, "Vuelta -", {"12|2|4|1", "11|1|5|1", "11|1|-1|1", "11|1|1|2"}, 7},
        // The result replaces the lane's rows of the segment, the held lap
        // among them; the lap of the run after it stays.
        {Hand::ManualResult, "Mod. Man.", {"12|2|4|1", "11|1|7|1", "11|1|1|2"}, 2},
        // The erases take the held laps they cover with the file's.
        {Hand::RepeatLane, "Repetir Carril", {"11|1|1|2"}, 1},
        {Hand::VoidRun, "the void run's erase", {"11|1|1|2"}, 1},
        {Hand::RepeatHeat, "Repetir Manga", {"11|1|1|2"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Race r({{1, 11, "A", "Uno"}, {1, 12, "B", "Dos"}});
        refixRun(r.s, [](RunDefinition& d) { d.raceName = QStringLiteral("Resistencia"); });
        vk::test::liveFacts(r.s).MangaEnCurso = 1;
        vk::test::liveFacts(r.s).CambioCarrilEnCurso = 0;
        HeatTally& tally = raceHeatOf(r.s)->tally;
        ASSERT_EQ(&tally, &r.model.tally);
        // Pilot 11 on lane 1, pilot 12 on lane 2; heat 2 beside them.
        RaceTables& t = r.model.tables;
        for (int seat = 0; seat < 2; ++seat) {
            t.setEntre(entre::race::lastRowOf(seat), entre::race::CurrentLane, seat + 1);
            r.s.ArrayClas.set(seat, clas::Seat, seat);
            r.s.ArrayClas.set(seat, clas::Lane, seat + 1);
        }
        r.laps(11, 1, 1, 0, 4, 1000);
        r.laps(12, 2, 1, 0, 3, 1000);
        r.laps(11, 2, 2, 0, 5, 1000);
        // The heat's laps were run 1's.
        ASSERT_TRUE(r.db().exec(QStringLiteral("UPDATE Historial SET Run = 1 WHERE Manga = 1")).ok());
        r.tallyFromFile(1);
        const int before = r.scalar(QStringLiteral("SELECT MAX(rowid) FROM Historial")).toInt();
        const QString word = QStringLiteral("Total vueltas:");
        const auto show = [&](const HeatTally& counts) {
            showHeatCounts(t, counts, QStringList{QStringLiteral("11"), QStringLiteral("12")}, HeatShown{1, 2, 0, word});
        };

        Database::failWritesTo(r.path, Database::diskFull());
        heldLap(r.s, tally, 12, 2, 4, 1, 50000);
        heldLap(r.s, tally, 11, 1, 5, 1, 60000);
        LapRowWriter rows(r.s.journal(), tally);
        std::vector<ErrorInfo> reported;
        LaneChangeFlow lanes(r.t.app, r.s, r.model, r.answers);
        lanes.report = [&](const ErrorInfo& e) { reported.push_back(e); };
        switch (c.hand) {
        case Hand::Plus:
        case Hand::Minus: {
            corrections::LapCorrectionContext ctx;
            ctx.tables = &t;
            ctx.tally = &tally;
            ctx.arrayMangas = &r.s.ArrayMangas;
            ctx.arrayGeneral = &r.s.ArrayGeneral;
            ctx.rows = &rows;
            ctx.numCarriles = 2;
            ctx.seatsPerHeat = 2;
            ctx.heat = 1;
            ctx.segment = 0;
            ctx.run = 1;
            ctx.totalWord = word;
            const bool add = c.hand == Hand::Plus;
            const corrections::LapCorrectionResult res =
                corrections::applyLapCorrection(QStringLiteral("1"), QStringLiteral("%1").arg(add ? 2 : 1), add, ctx);
            ASSERT_EQ(res.outcome, corrections::LapCorrectionOutcome::Done);
            EXPECT_TRUE(res.held);
            ASSERT_FALSE(res.written.ok());
            EXPECT_EQ(res.written.error().number, err::DiskFullDb);
            break;
        }
        case Hand::ManualResult: {
            corrections::ManualEntryContext ctx;
            ctx.rows = &rows;
            ctx.arrayMangas = &r.s.ArrayMangas;
            ctx.arrayClas = &r.s.ArrayClas;
            ctx.seatsPerHeat = 2;
            ctx.heat = 1;
            ctx.segment = 0;
            ctx.run = 1;
            ctx.segments = 2;
            const corrections::ManualEntryResult res = corrections::applyManualEntry({{"1", "7", "", ""}}, ctx);
            ASSERT_TRUE(res.applied);
            EXPECT_TRUE(res.held);
            EXPECT_EQ(res.competitors, std::vector<int64_t>{11});
            break;
        }
        case Hand::RepeatLane:
            r.t.dialogs->answer(mb::Yes);
            ASSERT_TRUE(lanes.Command4_Click());
            break;
        case Hand::VoidRun: ASSERT_TRUE(lanes.repeatAtStart(1)); break;
        case Hand::RepeatHeat: {
            const HandWrite erased = eraseHeatRecords(r.t.app, r.s, liveRun(r.s), 1);
            EXPECT_TRUE(erased.held());
            break;
        }
        }
        if (c.hand == Hand::RepeatLane || c.hand == Hand::VoidRun) {
            ASSERT_EQ(reported.size(), 1u) << "the hold is told";
            EXPECT_EQ(reported[0].number, err::DiskFullDb);
        }
        // The run goes on: a lap of its next run waits behind the change.
        heldLap(r.s, tally, 11, 1, 1, 2, 70000);
        EXPECT_EQ(r.s.journal().heldSteps(), 1u) << "the change, whole";
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT MAX(rowid) FROM Historial")).toInt(), before) << "nothing written yet";
        // What the views show now, and what a heat's load meanwhile folds:
        // the file and what waits for it, in order.
        show(tally);
        const Table2D shown = r.s.ArrayEntre;
        const std::map<QString, int64_t> held = countsOf(tally);
        {
            HeatTally loaded;
            ASSERT_TRUE(loaded.load(r.db(), 1).ok());
            r.s.journal().forEachHeld(
                r.path,
                [&](const HistorialRow& h) {
                    loaded.add(TallyRow{h.CodiPilot, h.Manga, h.CambioCarril, h.Carril, h.Run.value_or(0), h.Vuelta,
                                        h.Tiempo, h.tiempototal});
                },
                [&](const JournalStep& step) {
                    if (step.fold) step.fold(loaded);
                });
            EXPECT_EQ(countsOf(loaded), held) << "a heat's load while the change waits";
        }

        // The disk has room: each entry once, in the order the run made it.
        Database::failWritesTo(r.path, std::nullopt);
        ASSERT_TRUE(r.s.journal().flush().ok());
        EXPECT_FALSE(r.s.journal().waiting());
        EXPECT_EQ(test::queryRows(r.path, QStringLiteral("SELECT CodiPilot, Carril, Vuelta, Run FROM Historial WHERE "
                                                         "rowid > %1 ORDER BY rowid")
                                              .arg(before)),
                  c.tail);
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE CodiPilot = 11 AND Carril = 1 AND "
                                          "Manga = 1"))
                      .toInt(),
                  c.lane1);
        EXPECT_EQ(r.scalar(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = 2")).toInt(), 5)
            << "another heat stays";
        // The counts the file gives are those the tally showed while it waited.
        EXPECT_EQ(countsOf(tally), held);
        HeatTally fromFile;
        ASSERT_TRUE(fromFile.load(r.db(), 1).ok());
        EXPECT_EQ(countsOf(fromFile), held);
        show(fromFile);
        EXPECT_EQ(r.s.ArrayEntre, shown) << "the views as the file counts";
    }
}

}  // namespace heat_flow_test
