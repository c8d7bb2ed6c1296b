// The driver at the wheel of each team of a team race, kept in the race
// file: a program killed (or left with "Salir carrera") in the second heat
// or while it waits to start, started again, goes on with every team's
// driver, shows no error box at its start, and the laps it stores, the
// per-pilot statistics and the 40 panels carry the drivers. Laps added,
// removed or typed by hand count for the driver of their segment, so the
// per-pilot statistics add up to the classification. Frames come from a
// pseudo-terminal linked as COM1; the race file is checked.
#include "SimCounter.h"
#include "RunFixture.h"
#include "frmEsPilots.h"
#include "frmInter32.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmPilotsEquips.h"
#include "TestRun.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace team_drivers_end_to_end_test {

using namespace vk;
using vk::link::test::SimCounter;
using vk::link::test::waitUntil;

namespace {

// Teams 1 to 4 of two pilots each (11 and 12 drive for team 1, ...), two
// heats of the four teams on four lanes, list 1,2,3,4.
struct TeamRun : test::RaceRun {
    SimCounter device;

    explicit TeamRun(const QString& copyFrom = {}, uint8_t idioma = Arvendo::Castellano)
        : RaceRun(SavedRace{QStringLiteral("Equipos"), 4, {{1, 2, 3, 4}, {2, 3, 4, 1}}, {}, QStringLiteral("1,2,3,4,"), 1,
                            copyFrom, {}},
                  idioma)
    {
        EXPECT_TRUE(device.pty.ok() && plugTestCounter(device.pty.slaveName()));
        if (!copyFrom.isEmpty()) return;
        addFourTeamsOfTwo();
    }
    int laps() { return value(QStringLiteral("SELECT COUNT(*) FROM Historial")).toInt(); }
    QStringList rows(const QString& q) { return test::queryRows(path, q); }
    // "PANTALLA CARRERA" chose a race of teams; "GO!!".
    void start()
    {
        session.definition.kind = RaceKind::TimeTeams;
        tab.btnGOC->click();
    }
    // One segment: the countdown, `laps` laps on each lane, the end; waits
    // until its laps are stored and its end armed the lane change (its start
    // erases `voided` rows of a void run).
    bool drive(int laps, int voided = 0)
    {
        const int before = this->laps();
        if (!device.sendSegment(laps)) return false;
        return waitUntil(
            [&] { return this->laps() >= before - voided + 4 * laps && screen()->Timer2->isActive(); }, 60000);
    }
    // "Resumida" > "Cambio Piloto": pilot `k` (1 or 2) of team `team`, "Aplicar".
    void applyDriver(int team, int k)
    {
        iface::frmInter32* s = run->inter32();
        ASSERT_NE(s, nullptr);
        const auto roster = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* shown) {
            for (int row = 0; row < shown->TDBGrid1->rowCount(); ++row)
                if (const QTableWidgetItem* name = shown->TDBGrid1->item(row, 0);
                    name && name->text() == QStringLiteral("Equipo%1").arg(team))
                    shown->TDBGrid1->setCurrentCell(row, 0);
            ASSERT_GT(shown->TDBPilots->rowCount(), k - 1);
            shown->TDBPilots->setCurrentCell(k - 1, 0);
            shown->CmdOk->click();
            shown->CmdCancel->click();  // "Cerrar"
        });
        s->Command1->click();
    }
    // The 40 panels' team and driver: "team|driver code|driver label".
    QStringList panels()
    {
        QStringList out;
        iface::frmInter32* s = run->inter32();
        if (!s) return out;
        for (int i = 0; i < 4; ++i) {
            const QLabel* name = s->panelWidget(i)->findChild<QLabel*>(QStringLiteral("lblPiloto"));
            out << QStringLiteral("%1|%2|%3")
                       .arg(s->ZelqiInterface1(i)->Dorsal())
                       .arg(s->ZelqiInterface1(i)->CodigoPiloto())
                       .arg(name ? name->text() : QStringLiteral("?"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // "Por Piloto": each team's laps over its drivers' stints.
    std::map<QString, int> perPilotLaps()
    {
        std::map<QString, int> laps;
        frmEsPilots w(t.app, path);
        for (int r = 0; r < w.ArrayEsPilots.rowCount(); ++r)
            laps[w.ArrayEsPilots.text(r, 0)] += w.ArrayEsPilots.text(r, 5).toInt();
        return laps;
    }
    // Each team's laps as the heat's classification counts them from the
    // race file: on each lane of each heat the highest lap number, plus the
    // laps added by hand, less those removed.
    std::map<QString, int> countedLaps()
    {
        std::map<QString, int> laps;
        for (const QString& row :
             rows(QStringLiteral("SELECT 'Equipo' || CodiPilot, IFNULL(MAX(CASE WHEN Vuelta > 0 THEN Vuelta END), 0) + "
                                 "SUM(Vuelta = 0) - SUM(Vuelta < 0) FROM Historial WHERE Tiempo > 0 "
                                 "GROUP BY CodiPilot, Manga, Carril")))
            laps[row.section(QLatin1Char('|'), 0, 0)] += row.section(QLatin1Char('|'), 1, 1).toInt();
        return laps;
    }
};

QString teamLeave() { return qEnvironmentVariable("VELKOR_TEAM_LEAVE"); }

}  // namespace

// Heat 1 of the team race run to its end with the four starting drivers,
// the second heat loaded; then, as VELKOR_TEAM_LEAVE says: "waiting" (heat 2
// waits to start), "inside" (team 2's second pilot takes over, a segment of
// heat 2 runs) or "exit" (the same, then "Salir carrera"). The race file's
// name goes to VELKOR_TEAM_RUN and the program waits to be killed.
TEST(TeamDriversChild, DISABLED_RunsHeatOneThenWaitsToBeKilled)
{
    const QString report = qEnvironmentVariable("VELKOR_TEAM_RUN");
    ASSERT_FALSE(report.isEmpty());
    TeamRun r;
    r.start();
    ASSERT_TRUE(r.screen());
    r.tool("Inter");
    for (int team = 1; team <= 4; ++team) r.applyDriver(team, 1);
    for (int segment = 0; segment < 4; ++segment) {
        ASSERT_TRUE(r.drive(1)) << segment;
        r.laneChange();
    }
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), -1);
    // "Finalizar Manga", its coma accepted, "Siguiente Manga".
    if (r.value(QStringLiteral("SELECT count(*) FROM EstadoCarrera WHERE Manga = 1")).toInt() == 0)
        r.sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Empezada')"));
    r.tool("finmanga");
    auto* accept = r.screen()->PanComa()->findChild<QPushButton*>(QStringLiteral("Command9"));
    ASSERT_TRUE(accept);
    accept->click();
    r.tool("sigmanga");
    ASSERT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2) << r.shown().join('|').toStdString();
    if (teamLeave() != QLatin1String("waiting")) {
        r.applyDriver(2, 2);
        ASSERT_TRUE(r.drive(1));
    }
    ASSERT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    if (teamLeave() == QLatin1String("exit")) {
        r.leave();
        ASSERT_EQ(r.screen(), nullptr);
    }
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(r.path.toUtf8());
    f.close();
    QTest::qWait(600000);
}

// The child above killed with SIGKILL; its race file as it was left.
QString killedTeamRun(const QString& how, QTemporaryDir& scratch)
{
    const QString report = scratch.filePath(QStringLiteral("killed-") + how);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELKOR_TEAM_RUN"), report);
    env.insert(QStringLiteral("VELKOR_TEAM_LEAVE"), how);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TeamDriversChild.DISABLED_RunsHeatOneThenWaitsToBeKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForStarted(60000)) return {};
    const bool driven = waitUntil(
        [&] { return (QFile::exists(report) && QFileInfo(report).size() > 0) || child.state() == QProcess::NotRunning; },
        240000);
    if (child.state() != QProcess::NotRunning && child.processId() > 0) ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(60000);
    if (!driven || !QFile::exists(report)) {
        ADD_FAILURE() << how.toStdString() << ": " << child.readAllStandardOutput().toStdString();
        return {};
    }
    QFile f(report);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// A team race left in its second heat (killed while heat 2 waits to start,
// killed inside it, or left with "Salir carrera") and started again in a new
// program, in both languages: "GO!!" shows no error box, the 40 panels show
// every team's driver (team 2's second pilot where he took over in heat 2),
// the team summary names them, the next segment's laps carry them, and
// "Por Piloto" counts every lap the teams drove.
TEST(TeamDrivers, EveryTeamGoesOnWithItsDriverAfterAKillOrAnExitInHeatTwo)
{
    QTemporaryDir scratch;
    const struct {
        const char* how;
        bool changedInHeat2;
        int heat2Segments;  // segments of heat 2 run before the program went
    } rows[] = {{"waiting", false, 0}, {"inside", true, 1}, {"exit", true, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        const QString killedFile = killedTeamRun(QString::fromLatin1(row.how), scratch);
        ASSERT_FALSE(killedFile.isEmpty());
        for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
            SCOPED_TRACE(int(idioma));
            TeamRun r(killedFile, idioma);
            EXPECT_EQ(r.laps(), 16 + 4 * row.heat2Segments) << "every acknowledged lap is kept";
            // Asked whether the pilots moved on after heat 2's segment: yes.
            if (row.heat2Segments > 0) r.t.dialogs->answer(mb::Yes);
            r.start();
            ASSERT_TRUE(r.screen());
            EXPECT_EQ(vk::test::runNow(r.session).MangaEnCurso(), 2);
            EXPECT_EQ(r.shown().size(), row.heat2Segments > 0 ? 1 : 0) << r.shown().join('|').toStdString();
            for (const QString& box : r.shown())
                EXPECT_TRUE(box.startsWith(idioma == Arvendo::English ? QStringLiteral("Heat 2") : QStringLiteral("La manga 2")))
                    << box.toStdString();
            const QString driver2 = row.changedInHeat2 ? QStringLiteral("22|P2x2 S") : QStringLiteral("21|P2x1 S");
            r.tool("Inter");
            EXPECT_EQ(r.panels(), (QStringList{"1|11|P1x1 S", "2|" + driver2, "3|31|P3x1 S", "4|41|P4x1 S"}));
            EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiEquip, PilotActual FROM Resum ORDER BY CodiEquip")),
                      (QStringList{"1|P1x1 S", "2|" + driver2.section('|', 1), "3|P3x1 S", "4|P4x1 S"}));

            const int before = r.value(QStringLiteral("SELECT MAX(rowid) FROM Historial")).toInt();
            ASSERT_TRUE(r.drive(2));
            EXPECT_EQ(r.rows(QStringLiteral("SELECT DISTINCT CodiPilot, Pilot FROM Historial WHERE rowid > %1 ORDER BY CodiPilot")
                                 .arg(before)),
                      (QStringList{"1|11", "2|" + driver2.section('|', 0, 0), "3|31", "4|41"}));
            EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Pilot = 0 OR Pilot IS NULL")).toInt(), 0);
            // Each driver's stint stays open across the heats.
            EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiEquip, codipilots FROM HistorialEquips WHERE horasortida IS NULL "
                                            "ORDER BY CodiEquip")),
                      (QStringList{"1|11", "2|" + driver2.section('|', 0, 0), "3|31", "4|41"}));
            const std::map<QString, int> counted = r.countedLaps();
            EXPECT_EQ(counted.at(QStringLiteral("Equipo1")), 4 + row.heat2Segments + 2);
            EXPECT_EQ(r.perPilotLaps(), counted);
            EXPECT_TRUE(r.shown().size() <= 1) << r.shown().join('|').toStdString();
            r.leave();
        }
    }
}

// Laps added ("Vuelta +"), removed ("Vuelta -") and a lane's result typed
// by hand ("Mod. Man.") in a team race count for the driver who drove that
// segment, the later one where a driver change split it: "Por Piloto"
// adds up to the classification's laps of every team.
TEST(TeamDrivers, HandCorrectionsCountForTheDriverOfTheirSegment)
{
    TeamRun r;
    r.start();
    ASSERT_TRUE(r.screen());
    r.tool("Inter");
    for (int team = 1; team <= 4; ++team) r.applyDriver(team, 1);
    ASSERT_TRUE(r.drive(3));
    // Team 1's second pilot takes over at the segment's end, its laps left
    // with the first ("Aplicar cambios desde inicio cambio de carril" off).
    {
        iface::frmInter32* s = r.run->inter32();
        ASSERT_NE(s, nullptr);
        const auto open = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* roster) {
            for (int row = 0; row < roster->TDBGrid1->rowCount(); ++row)
                if (const QTableWidgetItem* name = roster->TDBGrid1->item(row, 0);
                    name && name->text() == QStringLiteral("Equipo1"))
                    roster->TDBGrid1->setCurrentCell(row, 0);
            roster->TDBPilots->setCurrentCell(1, 0);
            roster->chkCambios->setChecked(false);
            roster->CmdOk->click();
            roster->CmdCancel->click();  // "Cerrar"
        });
        s->Command1->click();
    }
    // Two laps added on lane 1 (team 1, driven by 11), one removed on lane 2.
    for (auto [tool, lane, count] : {std::tuple{"mas", "1", "2"}, std::tuple{"menos", "2", "1"}}) {
        bool typed = false;
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
            box->mskMasMenos->setText(QString::fromLatin1(lane));
            box->mskTotal->setText(QString::fromLatin1(count));
            box->Command12->click();
            typed = true;
        });
        r.tool(tool);
        EXPECT_TRUE(typed) << tool;
    }
    r.laneChange();
    ASSERT_TRUE(r.drive(2));
    r.laneChange();
    // Lane 3's result of segment 3 typed by hand before it runs: 6 laps, no
    // time, for team 1 (its second pilot at the wheel).
    bool typed = false;
    {
        const auto open = test::whileModal<frmModMan>([&](frmModMan* manual) {
            manual->GModMan->item(2, 1)->setText(QStringLiteral("6"));
            r.t.dialogs->answer(mb::Yes);
            manual->Command17->click();
            typed = true;
        });
        r.tool("ModMan");
    }
    ASSERT_TRUE(typed);
    EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere continuar?"});

    // Every row carries a driver: the hand rows the one of their segment.
    EXPECT_EQ(r.value(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Pilot = 0 OR Pilot IS NULL")).toInt(), 0);
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiPilot, Carril, CambioCarril, Vuelta, Pilot FROM Historial WHERE tiempototal "
                                    "IS NULL ORDER BY rowid")),
              (QStringList{"1|1|0|0|11", "1|1|0|0|11", "2|2|0|-1|21", "1|3|2|6|12"}));
    // Team 1's driver of segment 2 is the second pilot: his laps there.
    EXPECT_EQ(r.rows(QStringLiteral("SELECT DISTINCT CambioCarril, Pilot FROM Historial WHERE CodiPilot = 1 ORDER BY 1")),
              (QStringList{"0|11", "1|12", "2|12"}));

    // "Por Piloto" adds up to the classification's laps of every team.
    const std::map<QString, int> perPilot = r.perPilotLaps();
    const Table2D& general = r.session.ArrayGeneral;
    for (int team = 1; team <= 4; ++team) {
        int row = -1;
        for (int i = 0; i < general.rowCount(); ++i)
            if (general.text(i, gen::Code) == QString::number(team)) row = i;
        ASSERT_GE(row, 0) << team;
        const auto it = perPilot.find(QStringLiteral("Equipo%1").arg(team));
        EXPECT_EQ(it == perPilot.end() ? 0 : it->second, int(general.number(row, gen::Laps))) << "team " << team;
    }
    EXPECT_EQ(perPilot, r.countedLaps());
    EXPECT_EQ(perPilot.at(QStringLiteral("Equipo1")), 3 + 2 + 2 + 6);
    EXPECT_EQ(perPilot.at(QStringLiteral("Equipo2")), 3 - 1 + 2);
}

// A team race left with "Salir carrera" while a lane segment runs (two laps
// a lane stored, its end never seen) and launched again goes on in that
// segment; the counter runs it again from its countdown (three laps a
// lane): the run the race was left in is void, as an aborted one. The laps
// a team counts in the race, on the race screen, in the classification, in
// the team summary, on the 40 panels and in the race file, are those of the
// rerun: the laps stored before the leave are neither counted a second time
// nor left in the file beside the new ones.
TEST(TeamDrivers, ASegmentGoneOnAfterALeaveCountsItsLanesOnce)
{
    TeamRun r;
    r.start();
    ASSERT_TRUE(r.screen());
    r.tool("Inter");
    for (int team = 1; team <= 4; ++team) r.applyDriver(team, 1);
    ASSERT_TRUE(r.drive(2));
    r.laneChange();
    // The second segment: its countdown and two laps a lane, no end.
    const auto items = r.device.segmentItems(2);
    size_t lastLap = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].isLap) lastLap = i;
    ASSERT_TRUE(r.device.send(items, 0, lastLap + 1));
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= 16; }, 60000));
    r.leave();
    ASSERT_EQ(r.screen(), nullptr);
    r.t.dialogs->clear();

    r.start();
    ASSERT_TRUE(r.screen());
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
    ASSERT_TRUE(r.drive(3, 8));
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CambioCarril, COUNT(*) FROM Historial GROUP BY CambioCarril")),
              (QStringList{"0|8", "1|12"}));
    const Table2D& general = r.session.ArrayGeneral;
    for (int team = 1; team <= 4; ++team) {
        SCOPED_TRACE(team);
        int row = -1;
        for (int i = 0; i < general.rowCount(); ++i)
            if (general.text(i, gen::Code) == QString::number(team)) row = i;
        ASSERT_GE(row, 0);
        EXPECT_EQ(general.number(row, gen::Laps), 2 + 3);
        EXPECT_EQ(general.number(row, gen::RaceLaps), 2 + 3);
        EXPECT_EQ(r.value(QStringLiteral("SELECT VoltesTotals FROM Resum WHERE CodiEquip = %1").arg(team)).toInt(), 2 + 3);
    }
    EXPECT_EQ(r.perPilotLaps(), r.countedLaps());
}

}  // namespace team_drivers_end_to_end_test

namespace team_drivers_end_to_end_test {

// A team race: "Vuelta +" on team 1's lane in the first segment, the race
// left with "Salir carrera" while the segment runs and launched again; the
// counter goes on. The lap added counts with the lane's next laps, for the
// driver of that segment, and the heat's result adds up to its lanes.
TEST(TeamDrivers, ALapAddedBeforeALeaveCountsWithTheLanesNextLaps)
{
    TeamRun r;
    r.start();
    ASSERT_TRUE(r.screen());
    r.tool("Inter");
    for (int team = 1; team <= 4; ++team) r.applyDriver(team, 1);
    const auto items = r.device.segmentItems(3);
    const auto parts = link::test::split(items, link::test::lapItem(items, 4, 2));
    ASSERT_TRUE(r.device.pty.write(parts.first));
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= 8; }, 60000));
    {
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
            box->mskMasMenos->setText(QStringLiteral("1"));
            box->Command12->click();  // "Aceptar"
        });
        r.tool("mas");
    }
    r.leave();
    ASSERT_EQ(r.screen(), nullptr);
    r.t.dialogs->clear();
    r.start();
    ASSERT_TRUE(r.screen());
    ASSERT_TRUE(r.device.pty.write(parts.second));
    ASSERT_TRUE(waitUntil([&] { return r.laps() >= 13 && r.screen()->heatPhase() == HeatPhase::SegmentEnded; }, 60000));
    EXPECT_EQ(r.session.ArrayEntre.number(entre::race::lapsRowOf(0), entre::race::laneColumn(1)), 4);
    r.laneChange();
    ASSERT_TRUE(r.drive(2));
    r.laneChange();
    r.t.dialogs->clear();
    r.tool("finmanga");
    r.screen()->Command9_Click();
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiPilot, TotalVueltas, TVueltas1, TVueltas2 FROM General WHERE Pasada = 1 "
                                    "AND CodiPilot = 1")),
              QStringList{"1|6|4|2"});
    EXPECT_EQ(r.rows(QStringLiteral("SELECT CodiPilot, Pilot, CambioCarril FROM Historial WHERE Vuelta = 0")),
              QStringList{"1|11|0"});
    EXPECT_EQ(r.perPilotLaps(), r.countedLaps());
}

}  // namespace team_drivers_end_to_end_test

namespace team_drivers_end_to_end_test {

// A team race: segment 1 driven by team 1's first driver and ended by the
// counter; before its lane change, in the same program or after a kill and
// a relaunch whose "se dejó al terminar" question is answered "No", team 1's
// second driver takes the car ("Cambio Piloto", with "Aplicar cambios desde
// inicio cambio de carril" ticked as the roster offers it). The change
// reaches back to no run: the laps of the segment that had ended stay with
// the driver who drove them, and his stint ends at the change.
TEST(TeamDrivers, ADriverChangeAfterASegmentsEndLeavesItsLapsWithWhoDroveThem)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed);
        QTemporaryDir scratch;
        QString copy;
        {
            TeamRun r;
            r.start();
            ASSERT_TRUE(r.screen());
            r.tool("Inter");
            for (int team = 1; team <= 4; ++team) r.applyDriver(team, 1);
            ASSERT_TRUE(r.drive(2));  // its lane change is due
            if (!killed) {
                r.t.dialogs->clear();
                r.applyDriver(1, 2);
                EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
                EXPECT_EQ(r.rows(QStringLiteral("SELECT Pilot, COUNT(*) FROM Historial WHERE CodiPilot = 1 GROUP BY Pilot")),
                          QStringList{"11|2"});
                EXPECT_EQ(r.rows(QStringLiteral("SELECT codipilots FROM HistorialEquips WHERE CodiEquip = 1 AND "
                                                "horasortida IS NULL")),
                          QStringList{"12"});
                continue;
            }
            copy = scratch.filePath(QStringLiteral("Equipos.mdb"));
            test::copyAsKilled(r.path, copy);
        }
        TeamRun r(copy, Arvendo::English);
        r.t.dialogs->clear();
        r.t.dialogs->answer(mb::No);  // the drivers stay on the ended segment's lanes
        r.start();
        ASSERT_TRUE(r.screen());
        ASSERT_EQ(r.shown().size(), 1) << r.shown().join('|').toStdString();
        EXPECT_TRUE(r.shown().front().startsWith(QStringLiteral("Heat 1 was left at the end of its lane change 1")));
        EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 0);
        r.tool("Inter");
        r.t.dialogs->clear();
        r.applyDriver(1, 2);
        EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
        EXPECT_EQ(r.rows(QStringLiteral("SELECT Pilot, COUNT(*) FROM Historial WHERE CodiPilot = 1 GROUP BY Pilot")),
                  QStringList{"11|2"});
        EXPECT_EQ(r.rows(QStringLiteral("SELECT codipilots FROM HistorialEquips WHERE CodiEquip = 1 AND horasortida IS NULL")),
                  QStringList{"12"});
        // The next segment is hers.
        ASSERT_TRUE(r.drive(2));
        EXPECT_EQ(r.rows(QStringLiteral("SELECT CambioCarril, Pilot, COUNT(*) FROM Historial WHERE CodiPilot = 1 GROUP BY "
                                        "CambioCarril, Pilot ORDER BY CambioCarril")),
                  (QStringList{"0|11|2", "1|12|2"}));
        EXPECT_EQ(r.perPilotLaps(), r.countedLaps());
    }
}

}  // namespace team_drivers_end_to_end_test
