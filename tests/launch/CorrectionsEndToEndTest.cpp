// Corrections during a heat of a team race run by the lap-counter simulator
// on a pseudo-terminal: a driver change before the heat; at the end of the
// first lane segment laps added and removed on two lanes through the
// correction box; after the lane change a lane's result typed by hand and a
// second driver change. Afterwards Historial, the lane grid, the
// classification and the stint log agree.
#include "LiveClassification.h"
#include "PtyKit.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "frmInter32.h"
#include "Inter32Board.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmPilotsEquips.h"
#include "TestRun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace corrections_end_to_end_test {

using namespace vk;
using vk::link::test::waitForLine;
using vk::link::test::waitUntil;
using vk::test::RaceRun;

namespace {

constexpr int kLanes = 10;
constexpr int kLaps = 3;

}  // namespace

TEST(CorrectionsEndToEnd, DuringATeamHeatRunByTheSimulator)
{
    RaceRun r(kLanes, 1, QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    r.t.dialogs->setDefaultAnswer(mb::No);  // a lost port must never loop on the question
    {
        auto db = Database::open(r.path);
        ASSERT_TRUE(db.ok());
        // The seats' codes 1 to 10 are the teams; team 1 has two drivers.
        ASSERT_TRUE((*db)->exec("CREATE TABLE HistorialEquips (Conta INTEGER PRIMARY KEY AUTOINCREMENT, CodiEquip INTEGER, "
                                "codipilots INTEGER, CodiPilotE INTEGER, horaentrada DATETIME, horasortida DATETIME)").ok());
        for (int team = 1; team <= kLanes; ++team)
            ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO EquipsCursa (Codi, Nom) VALUES (%1, 'T%2')")
                                        .arg(team).arg(team, 2, 10, QLatin1Char('0'))).ok());
        ASSERT_TRUE((*db)->exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip) VALUES "
                                "(101, 'Marta', 'Vidal', 1, 'T01'), (102, 'Pau', 'Mas', 1, 'T01')").ok());
    }
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(1);           // model 3
    r.w->tabGeneral->Text2->setText(QStringLiteral("60"));      // the automatic lane change waits

    QProcess sim;
    sim.start(QStringLiteral(LAPSIM_PATH),
              {QStringLiteral("--link"), r.t.path(QStringLiteral("COM1")), QStringLiteral("--wait"), QStringLiteral("--fast"),
               QStringLiteral("--model"), QStringLiteral("3"), QStringLiteral("--lanes"), QString::number(kLanes),
               QStringLiteral("--laps"), QString::number(kLaps), QStringLiteral("--lap-ms"), QStringLiteral("4000")});
    ASSERT_TRUE(sim.waitForStarted(60000));
    QByteArray out;
    ASSERT_TRUE(waitForLine(sim, QStringLiteral("ready"), out, 60000)) << out.toStdString();
    ASSERT_TRUE(r.w->openPort(1, QStringLiteral("56000,N,8,1")).ok());

    r.session.definition.kind = RaceKind::TimeTeams;
    r.tab.btnGOC->click();
    r.session.definition.kind = RaceKind::TimeTeams;  // the team race's rules from here on
    ASSERT_TRUE(r.screen());
    frmCarreraVPT& screen = *r.screen();
    iface::frmInter32* inter = r.run->inter32();
    ASSERT_TRUE(inter);
    r.t.dialogs->clear();

    // Marta takes team 1's car before the start.
    {
        const auto open = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* roster) {
            roster->TDBGrid1->setCurrentCell(0, 0);  // T01
            roster->TDBPilots->setCurrentCell(0, 0);  // Marta
            roster->CmdOk->click();
            roster->CmdCancel->click();  // "Cerrar"
        });
        inter->Command1_Click();
    }

    // The heat's first segment: 3 laps on each of 10 lanes.
    sim.write("go\n");
    auto count = [&](const QString& where) {
        return r.value(QStringLiteral("SELECT count(*) FROM Historial WHERE ") + where).toInt();
    };
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("1 = 1")) >= kLanes * kLaps && screen.Timer2->isActive(); }, 30000))
        << count(QStringLiteral("1 = 1"));
    sim.write("bye\n");
    sim.closeWriteChannel();
    if (!sim.waitForFinished(5000)) sim.kill();
    r.link().stopTimers();
    EXPECT_EQ(count(QStringLiteral("CodiPilot = 1 AND Pilot = 101")), kLaps);
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 0);

    // Two laps added on lane 3, one removed on lane 4.
    for (auto [tool, lane, laps] : {std::tuple{"mas", "3", "2"}, std::tuple{"menos", "4", "1"}}) {
        QAction* a = screen.tool(QString::fromLatin1(tool));
        ASSERT_TRUE(a && a->isEnabled()) << tool;
        const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
            box->mskMasMenos->setText(QString::fromLatin1(lane));
            box->mskTotal->setText(QString::fromLatin1(laps));
            box->Command12->click();
        });
        a->trigger();
    }
    // The lane change at its time: every seat one lane on (seat 3, team 4,
    // to lane 5).
    EXPECT_TRUE(runToTimeout(r.t, *screen.Timer2));
    ASSERT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    ASSERT_EQ(r.screen()->model().tables.seatOnLane(5), 3);
    // Lane 5's result of this segment by hand: 7 laps, the fastest the 2nd at 4.1 s.
    QAction* modMan = screen.tool(QStringLiteral("ModMan"));
    ASSERT_TRUE(modMan && modMan->isEnabled());
    {
        const auto open = test::whileModal<frmModMan>([&](frmModMan* manual) {
            manual->GModMan->item(4, 1)->setText(QStringLiteral("7"));
            manual->GModMan->item(4, 2)->setText(QStringLiteral("4.1"));
            manual->GModMan->item(4, 3)->setText(QStringLiteral("2"));
            r.t.dialogs->answer(mb::Yes);
            manual->Command17->click();
        });
        modMan->trigger();
    }
    EXPECT_EQ(vk::test::runNow(r.session).CambioCarrilEnCurso(), 1);
    // Pau takes over in the second segment; the first segment's laps stay Marta's.
    {
        const auto open = test::whileModal<frmPilotsEquips>([&](frmPilotsEquips* roster) {
            roster->TDBPilots->setCurrentCell(1, 0);
            ASSERT_TRUE(roster->chkCambios->isChecked());
            roster->CmdOk->click();
            roster->CmdCancel->click();  // "Cerrar"
        });
        inter->Command1_Click();
    }
    EXPECT_EQ(r.shown(), QStringList{"Seguro que quiere continuar?"});
    EXPECT_EQ(r.link().faultCount(), 0u);

    // Historial.
    EXPECT_EQ(count(QStringLiteral("CodiPilot = 1 AND Pilot = 101 AND CambioCarril = 0")), kLaps);
    EXPECT_EQ(count(QStringLiteral("Pilot = 102")), 0);
    EXPECT_EQ(count(QStringLiteral("CodiPilot = 3 AND Carril = 3 AND Vuelta = 0 AND Tiempo = 9999999 AND CambioCarril = 0")), 2);
    EXPECT_EQ(count(QStringLiteral("CodiPilot = 4 AND Carril = 4 AND Vuelta = -1 AND Tiempo = 9999999 AND CambioCarril = 0")), 1);
    EXPECT_EQ(r.value(QStringLiteral("SELECT group_concat(Vuelta || ':' || Tiempo, ' ') FROM Historial WHERE CodiPilot = 4 "
                                     "AND CambioCarril = 1"))
                  .toString(),
              QStringLiteral("2:4100 7:9999999"));
    // The stint log: Marta's stint closed by Pau, Pau's open.
    EXPECT_EQ(r.value(QStringLiteral("SELECT group_concat(codipilots || '>' || IFNULL(CodiPilotE, '') || ':' || "
                                     "(horasortida IS NULL), ' ') FROM HistorialEquips WHERE CodiEquip = 1"))
                  .toString(),
              QStringLiteral("101>102:0 102>:1"));

    // The lane grid and the classification agree with Historial: on each
    // lane an entrant has the highest lap number plus the added laps less the
    // removed ones; the heat's laps are the sum over its lanes.
    QTableWidget* g = screen.GEntre();
    const Table2D& general = r.session.ArrayGeneral;
    EXPECT_EQ(g->item(RaceTables::gridRow(entre::race::lapsRowOf(2)), entre::race::laneColumn(3))->text().trimmed(),
              QStringLiteral("5"));  // team 3 on lane 3
    EXPECT_EQ(g->item(RaceTables::gridRow(entre::race::lapsRowOf(3)), entre::race::laneColumn(4))->text().trimmed(),
              QStringLiteral("2"));  // team 4 on lane 4
    EXPECT_EQ(g->item(RaceTables::gridRow(entre::race::lapsRowOf(3)), entre::race::laneColumn(5))->text().trimmed(),
              QStringLiteral("7"));  // team 4 on lane 5
    for (int code = 1; code <= kLanes; ++code) {
        const int seat = code - 1;
        int heatLaps = 0;
        for (int lane = 1; lane <= kLanes; ++lane) {
            const QVariant v = r.value(QStringLiteral("SELECT IFNULL(max(CASE WHEN Tiempo > 0 AND Vuelta > 0 THEN Vuelta END), 0) "
                                                      "+ IFNULL(sum(Vuelta = 0), 0) - IFNULL(sum(Vuelta < 0), 0), count(*) "
                                                      "FROM Historial WHERE CodiPilot = %1 AND Carril = %2")
                                           .arg(code)
                                           .arg(lane));
            const int laps = v.toInt();
            heatLaps += laps;
            const QTableWidgetItem* cell =
                g->item(RaceTables::gridRow(entre::race::lapsRowOf(seat)), entre::race::laneColumn(lane));
            const QString shown = cell ? cell->text().trimmed() : QString();
            if (laps != 0 || !shown.isEmpty()) {
                EXPECT_EQ(shown, QString::number(laps)) << "grid, team " << code << " lane " << lane;
            }
        }
        const int expected = code == 3 ? kLaps + 2 : code == 4 ? kLaps - 1 + 7 : kLaps;
        EXPECT_EQ(heatLaps, expected) << "team " << code;
        int row = -1;
        for (int i = 0; i < general.rowCount(); ++i)
            if (general.text(i, gen::Code) == QString::number(code)) row = i;
        ASSERT_GE(row, 0) << code;
        EXPECT_EQ(general.number(row, gen::Laps), expected) << "classification, team " << code;
    }
}

}  // namespace corrections_end_to_end_test
