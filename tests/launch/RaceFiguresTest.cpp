// The figures the race windows show after the operator's corrections and
// commands, with the lap counter played by the simulator on a
// pseudo-terminal: the standings, the race screen's lane grid and the
// statistics agree with the laps stored in the race file.
#include "Database.h"
#include "LapTime.h"
#include "LiveClassification.h"
#include "RaceFiles.h"
#include "TabRaces.h"
#include "PtyKit.h"
#include "RaceTables.h"
#include "RunFixture.h"
#include "StatisticsCommands.h"
#include "TabGeneral.h"
#include "frmCarreraGen.h"
#include "frmEsPilots.h"
#include "frmModMan.h"
#include "frmCarreraVPT.h"
#include "frmGeneral.h"
#include "TestRun.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTemporaryDir>
#include <QPrinter>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// This file's own names, apart from those of the files compiled with it.
namespace race_figures_test {

using namespace vk;
using vk::link::test::waitForLine;
using vk::link::test::waitUntil;
using vk::test::RaceRun;

namespace {

// The simulator on COM1 of the race's working folder, one lane segment per
// "go" line.
struct Simulator {
    QProcess process;
    Simulator(RaceRun& r, int lanes, int laps, int lapMs, int segments)
    {
        process.start(QStringLiteral(LAPSIM_PATH),
                      {QStringLiteral("--link"), r.t.path(QStringLiteral("COM1")), QStringLiteral("--wait"),
                       QStringLiteral("--fast"), QStringLiteral("--model"), QStringLiteral("3"), QStringLiteral("--lanes"),
                       QString::number(lanes), QStringLiteral("--laps"), QString::number(laps), QStringLiteral("--lap-ms"),
                       QString::number(lapMs), QStringLiteral("--segments"), QString::number(segments)});
        EXPECT_TRUE(process.waitForStarted(60000));
        QByteArray out;
        EXPECT_TRUE(waitForLine(process, QStringLiteral("ready"), out, 60000)) << out.toStdString();
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);       // model 3
        r.w->tabGeneral->Text2->setText(QStringLiteral("1"));    // the automatic lane change 1 s after the end
        EXPECT_TRUE(r.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());
    }
    ~Simulator()
    {
        process.write("bye\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill();
    }
    // One lane segment, until its end frame has come and the race screen's
    // automatic lane change has run.
    bool segment(RaceRun& r, int rowsAfter)
    {
        process.write("go\n");
        frmCarreraVPT& screen = *r.screen();
        return waitUntil([&] { return r.value(QStringLiteral("SELECT count(*) FROM Historial")).toInt() >= rowsAfter &&
                                      screen.Timer2->isActive(); },
                         30000) &&
               waitUntil([&] { return !screen.Timer2->isActive(); }, 30000);
    }
};

// The window as a picture at 1024x768, when VELKOR_SHOT_DIR names a folder.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELKOR_SHOT_DIR");
    if (dir.isEmpty()) return;
    w->resize(1024, 768);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

std::string cell(const QTableWidget* g, int row, int column)
{
    const QTableWidgetItem* it = g->item(row, column);
    return it ? it->text().trimmed().toStdString() : std::string();
}

std::string cell(const QTableView* v, int row, int column)
{
    return v->model()->index(row, column).data().toString().trimmed().toStdString();
}

// Stored laps of a pilot in segment 0 of heat 1: the first pass without a
// time, then `laps` - 1 timed laps.
void seedHeatOne(RaceRun& r, int code, int lane, int laps, int lapTime)
{
    for (int lap = 1; lap <= laps; ++lap)
        r.sql(QStringLiteral("INSERT INTO Historial (CodiPilot, Carril, Manga, CambioCarril, Vuelta, Tiempo, tiempototal) "
                             "VALUES (%1, %2, 1, 0, %3, %4, %5)")
                  .arg(code)
                  .arg(lane)
                  .arg(lap)
                  .arg(lap == 1 ? 9999999 : lapTime)
                  .arg(1000 * lap + code));
}

}  // namespace

// Heat 2 runs its four lane segments (laps of about 3 s); heat 1 had 18
// laps for each of its pilots. After the last lane change, a lane's result
// typed by hand ("Mod. Man.") as it was driven keeps every figure: the
// standings count every pilot's laps, the race screen keeps its positions,
// its fast laps, its last laps and the way it writes lap times.
TEST(RaceFigures, AManualLaneResultKeepsTheOtherFigures)
{
    RaceRun r(4, 2, QStringLiteral("1,2,3,4"), Arvendo::English);
    for (int code = 1; code <= 4; ++code) seedHeatOne(r, code, code, 18, 5000 + code);
    r.sql(QStringLiteral("UPDATE Config SET mangaactual = 2"));
    r.t.dialogs->setDefaultAnswer(mb::No);
    Simulator sim(r, 4, 5, 3022, 4);
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    frmCarreraVPT& screen = *r.screen();
    ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
    r.t.dialogs->clear();
    for (int segment = 1; segment <= 4; ++segment) ASSERT_TRUE(sim.segment(r, 4 * 18 + segment * 4 * 5)) << segment;
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), -1);
    EXPECT_TRUE(runToTimeout(r.t, *screen.Timer4));

    QTableWidget* g = screen.GEntre();
    // What the lane grid shows (its hidden column 2 left out).
    auto picture = [&] {
        std::vector<std::vector<std::string>> rows;
        for (int row = 1; row < g->rowCount(); ++row) {
            rows.emplace_back();
            for (int c = 0; c < g->columnCount(); ++c)
                rows.back().push_back(g->isColumnHidden(c) || g->columnWidth(c) <= 5 ? std::string() : cell(g, row, c));
        }
        return rows;
    };
    frmCarreraGen* standings = r.run->standings();
    ASSERT_TRUE(standings);
    auto totals = [&] {
        std::map<std::string, std::string> out;
        for (int i = 0; i < standings->TDBTotal->model()->rowCount(); ++i)
            out[cell(standings->TDBTotal, i, tot::Name)] = cell(standings->TDBTotal, i, tot::RaceLaps);
        return out;
    };
    auto general = [&] {
        std::map<std::string, std::string> out;
        QTableView* v = standings->TDBGenSplits[0];
        for (int i = 0; i < v->model()->rowCount(); ++i)
            out[cell(v, i, gen::Name)] = cell(v, i, gen::Ahead) + "/" + cell(v, i, gen::Laps);
        return out;
    };
    std::vector<std::vector<std::string>> before = picture();
    const std::map<std::string, std::string> totalsBefore = totals();
    const std::map<std::string, std::string> generalBefore = general();
    // What the screen shows before: heat 1's pilots with their 18 laps, every
    // seat with its position and fast lap, the lap times as they came.
    EXPECT_EQ(totalsBefore.at("S1,Pilot1 (1)"), "18");
    EXPECT_EQ(totalsBefore.at("S5,Pilot5 (5)"), "20");
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_FALSE(cell(g, RaceTables::gridRow(entre::race::lapsRowOf(seat)), entre::race::Position).empty()) << seat;
        EXPECT_EQ(cell(g, RaceTables::gridRow(entre::race::lastRowOf(seat)), entre::race::SeatBest), "(01) 03.031") << seat;
    }

    // Lane 1's result of the last segment by hand, as it was driven: 5
    // laps, the fastest the 4th at 3.031 s. Only the lane's last lap is no
    // longer known.
    const int seatOnLaneOne = screen.model().tables.seatOnLane(1);
    ASSERT_GE(seatOnLaneOne, 0);
    std::string& lastLap = before[size_t(entre::race::lastRowOf(seatOnLaneOne))][size_t(entre::race::laneColumn(1))];
    ASSERT_EQ(lastLap, "03.068");
    lastLap.clear();
    {
        const auto open = test::whileModal<frmModMan>([&](frmModMan* manual) {
            manual->GModMan->item(0, 1)->setText(QStringLiteral("5"));
            manual->GModMan->item(0, 2)->setText(QStringLiteral("3.031"));
            manual->GModMan->item(0, 3)->setText(QStringLiteral("4"));
            r.t.dialogs->answer(mb::Yes);
            manual->Command17->click();
        });
        r.tool("ModMan");
    }
    EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere continuar?"});
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), -1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT group_concat(Vuelta || ':' || Tiempo, ' ') FROM Historial WHERE Manga = 2 "
                                     "AND Carril = 1 AND CambioCarril = 3")).toString(),
              QStringLiteral("4:3031 5:9999999"));

    EXPECT_EQ(totals(), totalsBefore);
    EXPECT_EQ(general(), generalBefore);
    // The refresh's next tick puts the heat's positions back.
    EXPECT_TRUE(r.t.app.run.ClasificacionCambiada);
    EXPECT_TRUE(runToTimeout(r.t, *screen.Timer4));
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(totals(), totalsBefore);
    EXPECT_EQ(general(), generalBefore);
    shot(&screen, QStringLiteral("manual-entry-race-screen-en"));
    shot(standings, QStringLiteral("manual-entry-standings-en"));
}

// A second pass through a plan whose first heat leaves its additional seat
// empty: 4 lanes, the list "1,2,3,4,0," (five seats a heat), two heats, two
// passes. Heat 3 runs heat 1's pilots again; after its first lane segment
// and the lane change every pilot's laps of both his heats count.
TEST(RaceFigures, ASecondPassCountsEveryHeatWhenTheFirstHeatLeavesItsExtraSeatEmpty)
{
    RaceRun::SavedRace race{QStringLiteral("Pasadas"), 4, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}},
                            {1, 2, 3, 4, 6, 7, 8, 9, 10}, QStringLiteral("1,2,3,4,0,"), 2, QString(), {}};
    RaceRun r(race);
    // Heat 1's additional seat is empty; the plan is opened again.
    r.sql(QStringLiteral("UPDATE Manga SET Codi = NULL, Nom = NULL, cognoms = NULL WHERE Codi = 5"));
    for (int code = 1; code <= 4; ++code) seedHeatOne(r, code, code, 6, 5000 + code);
    r.sql(QStringLiteral("UPDATE Config SET mangaactual = 3"));
    r.tab.cmdCursaTot->click();
    ASSERT_EQ(r.session.ArrayMangas.rowCount(), 10);
    ASSERT_TRUE(r.session.ArrayMangas.text(4, mangas::race::Codi).isEmpty());
    r.t.dialogs->setDefaultAnswer(mb::No);
    Simulator sim(r, 4, 5, 4000, 4);
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 3);
    ASSERT_EQ(vk::test::runNow(r.session).AdicionalsManga(), 0);
    r.t.dialogs->clear();
    ASSERT_TRUE(sim.segment(r, 4 * 6 + 4 * 5));
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);

    // "Nº Vueltas" of the standings: 6 laps in heat 1 and 5 in heat 3.
    frmCarreraGen* standings = r.run->standings();
    ASSERT_TRUE(standings);
    QTableView* general = standings->TDBGenSplits[0];
    ASSERT_EQ(general->model()->headerData(gen::Laps, Qt::Horizontal).toString(), QStringLiteral("Nº Vueltas"));
    std::map<std::string, std::string> laps;
    for (int i = 0; i < general->model()->rowCount(); ++i) laps[cell(general, i, gen::Name)] = cell(general, i, gen::Laps);
    for (int code = 1; code <= 4; ++code) {
        const std::string name = QStringLiteral("S%1,Pilot%1 (%1)").arg(code).toStdString();
        ASSERT_TRUE(laps.count(name)) << name;
        EXPECT_EQ(laps[name], "11") << name;
    }
}

// "Repetir carril" erases the running segment's laps: a fast lap among them
// no longer stands as the seat's best lap of the heat (the lane grid's third
// row of the seat, beside the lanes), also once the lane is driven again
// slower; the lane's first pass again stores no time.
TEST(RaceFigures, ARepeatedLaneLeavesNoBestLapBehind)
{
    RaceRun r(4, 1);
    // The lanes already hold fast laps of the running segment.
    for (int code = 1; code <= 4; ++code) seedHeatOne(r, code, code, 3, 2500 + code);
    r.t.dialogs->setDefaultAnswer(mb::No);
    Simulator sim(r, 4, 4, 4000, 4);
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    QTableWidget* g = r.screen()->GEntre();
    auto seatBest = [&](int seat) {
        return cell(g, RaceTables::gridRow(entre::race::lastRowOf(seat)), entre::race::SeatBest);
    };
    auto laneBest = [&](int seat, int lane) {
        return cell(g, RaceTables::gridRow(entre::race::bestRowOf(seat)), entre::race::laneColumn(lane));
    };
    ASSERT_EQ(seatBest(0).substr(0, 5), "(01) ");

    r.t.dialogs->clear();
    r.t.dialogs->answer(mb::Yes);
    r.tool("repecarril");
    EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere eliminar los datos del carril?"});
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial")).toInt(), 0);
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(seatBest(seat), "") << seat;
        EXPECT_EQ(laneBest(seat, seat + 1), "") << seat;
    }

    // The lanes driven again, slower: their new best laps are the seats' best.
    ASSERT_TRUE(sim.segment(r, 4 * 4));
    for (int seat = 0; seat < 4; ++seat) {
        const std::string best = laneBest(seat, seat + 1);
        ASSERT_FALSE(best.empty()) << seat;
        EXPECT_EQ(r.value(QStringLiteral("SELECT min(Tiempo) FROM Historial WHERE CodiPilot = %1").arg(seat + 1)).toLongLong(),
                  *laptime::value(QString::fromStdString(best)))
            << seat;
        EXPECT_EQ(seatBest(seat), QStringLiteral("(%1) ").arg(seat + 1, 2, 10, QLatin1Char('0')).toStdString() + best)
            << seat;
    }
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE Vuelta = 1 AND Tiempo <> 9999999")).toInt(), 0);
    shot(r.screen(), QStringLiteral("repeated-lane-es"));
}

// A team race with a free lane (the heat's fourth seat has no team): the
// simulator's car on that lane is no competitor. Its laps show nowhere and
// rank nowhere: no block total, no position in the heat, no row in the
// standings, no row in the race file; the three teams are ranked 1 to 3.
TEST(RaceFigures, LapsOnAFreeLaneAreNoCompetitor)
{
    RaceRun::SavedRace race{QStringLiteral("Equipos"), 4, {{1, 2, 3, 4}}, {1, 2, 3}, QStringLiteral("1,2,3,4,"), 1, QString(), {}};
    RaceRun r(race, Arvendo::English);
    r.sql(QStringLiteral("UPDATE Manga SET Codi = NULL, Nom = NULL, cognoms = NULL WHERE Codi = 4"));
    r.tab.cmdCursaTot->click();
    ASSERT_TRUE(r.session.ArrayMangas.text(3, mangas::race::Codi).isEmpty());
    r.t.dialogs->setDefaultAnswer(mb::No);
    Simulator sim(r, 4, 16, 4000, 4);
    r.session.definition.kind = RaceKind::TimeTeams;
    r.tab.btnGOC->click();
    r.session.definition.kind = RaceKind::TimeTeams;  // the team race's rules from here on
    ASSERT_TRUE(r.screen());
    r.t.dialogs->clear();
    ASSERT_TRUE(sim.segment(r, 3 * 16));
    r.t.app.run.ClasificacionCambiada = true;
    EXPECT_TRUE(runToTimeout(r.t, *r.screen()->Timer4));

    QTableWidget* g = r.screen()->GEntre();
    const std::string total = "Total laps:" + std::string(18, ' ') + "16";
    for (int seat = 0; seat < 4; ++seat) {
        const bool free = seat == 3;
        EXPECT_EQ(cell(g, RaceTables::gridRow(entre::race::lapsRowOf(seat)), entre::race::Position),
                  free ? "" : std::to_string(seat + 1))
            << seat;
        EXPECT_EQ(cell(g, RaceTables::gridRow(entre::race::bestRowOf(seat)), entre::race::TotalText), free ? "" : total)
            << seat;
        EXPECT_EQ(cell(g, RaceTables::gridRow(entre::race::lapsRowOf(seat)), entre::race::laneColumn(seat + 1)),
                  free ? "" : "16")
            << seat;
        EXPECT_EQ(cell(g, RaceTables::gridRow(entre::race::lastRowOf(seat)), entre::race::SeatBest).empty(), free) << seat;
    }
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial")).toInt(), 3 * 16);
    EXPECT_EQ(r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE Carril = 4")).toInt(), 0);
    frmCarreraGen* standings = r.run->standings();
    ASSERT_TRUE(standings);
    ASSERT_EQ(standings->TDBTotal->model()->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cell(standings->TDBTotal, i, tot::Pos), std::to_string(i + 1));
        EXPECT_FALSE(cell(standings->TDBTotal, i, tot::Name).empty());
        EXPECT_EQ(cell(standings->TDBTotal, i, tot::RaceLaps), "16");
    }
    shot(r.screen(), QStringLiteral("free-lane-en"));
}

// "Statistics", "By Driver" after another team race is opened in the race
// panel: the window, still open, shows the stints of the race open now.
TEST(RaceFigures, TheStatisticsByDriverFollowTheRaceOpenInThePanel)
{
    test::Workspace ws(test::WholeProgram{});
    ws.t.dialogs->clear();
    TabRaces& tab = *ws.w->tabCurses;
    // Two team races, one stint each: team A's Ana in ALFA, team B's Bea in BETA.
    const struct {
        const char* race;
        const char* team;
        const char* driver;
        int laps;
    } races[] = {{"ALFA", "Rojos", "Ana", 7}, {"BETA", "Verdes", "Bea", 9}};
    for (const auto& race : races) {
        auto made = RaceFiles(ws.t.app.DirInicial).createRaceDatabase(QString::fromLatin1(race.race), RaceTemplate::CarreraVET);
        ASSERT_TRUE(made.ok());
        auto db = Database::open(made->path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip) "
                                               "VALUES (11, '%1', 'X', 1, '%2')").arg(race.driver, race.team)).ok());
        for (int lap = 1; lap <= race.laps; ++lap)
            ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, "
                                                   "Vuelta, Tiempo) VALUES (1, 11, 2, 1, 0, %1, %2)")
                                        .arg(lap)
                                        .arg(lap == 1 ? 9999999 : 4000 + lap)).ok());
    }
    StatisticsCommands* statistics = ws.program->statistics();
    ASSERT_TRUE(statistics);
    QAction* byDriver = nullptr;
    for (QAction* a : ws.w->mnuEsta->actions())
        if (a->objectName() == QLatin1String("mnuPiloto")) byDriver = a;
    ASSERT_TRUE(byDriver);
    for (const auto& race : races) {
        SCOPED_TRACE(race.race);
        tab.txtCursa[0]->setText(QString::fromLatin1(race.race));
        tab.txtCursa[1]->setText(QStringLiteral("4"));
        tab.optCursa[2]->setChecked(true);
        tab.cmdCursaTot->click();
        ASSERT_TRUE(ws.shown().isEmpty()) << ws.shown().join('|').toStdString();
        byDriver->trigger();
        frmEsPilots* w = statistics->pilots();
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        QAbstractItemModel* m = w->TDBGEsPilots->model();
        ASSERT_EQ(m->rowCount(), 1);
        EXPECT_EQ(m->index(0, 0).data().toString(), QString::fromLatin1(race.team));
        EXPECT_EQ(m->index(0, 1).data().toString(), QString::fromLatin1(race.driver));
        EXPECT_EQ(m->index(0, 5).data().toString(), QString::number(race.laps));
        shot(w, QStringLiteral("by-driver-") + QString::fromLatin1(race.race));
    }
    ws.t.dialogs->clear();
}

// The race screen's two prints before any result of the race is stored
// (no heat's coma accepted, the race's values never saved: General as the
// race template makes it), while the heat waits for its start and with its
// coma panel open: "Imprimir" (the tool "general") opens the heat's
// classification, empty and named after the race, which prints; the race
// table's print (the tool "print") prints the heat as the screen shows it.
// No box, in both languages.
TEST(RaceFigures, TheRaceScreensPrintsWorkBeforeTheFirstResult)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        ASSERT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('General') WHERE name = 'Pasada'")).toInt(), 0);
        r.tab.btnGOC->click();
        ASSERT_TRUE(r.screen());
        r.link().stopTimers();
        r.t.dialogs->clear();
        QTemporaryDir dir;
        int prints = 0;
        const auto toPdf = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(QStringLiteral("print%1.pdf").arg(++prints)));
            return true;
        };
        const auto printed = [&] {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("print%1.pdf").arg(prints)), QStringLiteral("-")});
            return text.waitForFinished(20000) ? QString::fromUtf8(text.readAllStandardOutput()).simplified() : QString();
        };
        for (const char* phase : {"waiting", "coma open"}) {
            SCOPED_TRACE(phase);
            if (QLatin1String(phase) == QLatin1String("coma open")) {
                // The heat has started; its coma is typed, not accepted.
                r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
                r.tool("finmanga");
                ASSERT_EQ(r.screen()->heatPhase(), HeatPhase::ComaOpen);
            }
            r.screen()->choosePrinter = toPdf;
            r.tool("print");
            EXPECT_TRUE(printed().contains(QStringLiteral("S1, Pilot1"))) << printed().toStdString();

            r.tool("general");
            frmGeneral* g = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frmGeneral*>(w); f && f->isVisible()) g = f;
            ASSERT_TRUE(g);
            EXPECT_EQ(g->ArrayPasada.rowCount(), 0);
            EXPECT_EQ(g->Label1->text(), idioma == Arvendo::English ? QStringLiteral("Heat 1") : QStringLiteral("Manga1"));
            EXPECT_TRUE(g->caption->text().contains(QStringLiteral("Open"))) << g->caption->text().toStdString();
            g->choosePrinter = toPdf;
            g->Command1->click();
            EXPECT_TRUE(printed().contains(g->documentTitle().simplified())) << printed().toStdString();
            EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join(" / ").toStdString();
        }
    }
}

}  // namespace race_figures_test
