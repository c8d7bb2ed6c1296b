// The interface screens of the program as it ships, with "Korvat INTERFACE"
// as the lap counter: the simulator listens on the pseudo-terminal linked as
// COM1 and prints every command frame the program writes. A race launched
// from the race panel opens the 8-lane screen (6 lanes) or the 40-panel
// screen (12 lanes, first launch after start); their go! and stop! reach
// the line, and the 40 panels show the laps' times.
#include "HeatScript.h"
#include "LaneDisplays.h"
#include "PanelWidgets.h"
#include "PtyKit.h"
#include "RunFixture.h"
#include "TabGeneral.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "TestRun.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace interface_line_end_to_end_test {

using namespace vk;
using vk::link::test::waitForLine;
using vk::link::test::waitUntil;
using vk::test::RaceRun;

namespace {

const QString kLapsim = QStringLiteral(LAPSIM_PATH);
const QString kPt = QStringLiteral("E0 06 15 04 00 00 00 00 AA 01 00 00 00 00 00 00 00 00 CA 00 EB");
const QString kStart = QStringLiteral("E0 01 15 04 00 00 00 00 A0 00 00 00 00 00 00 00 00 00 BA 00 EB");
const QString kFin = QStringLiteral("E0 02 15 04 00 00 00 00 A4 00 00 00 00 00 00 00 00 00 BF 00 EB");

QStringList thrice(const QString& frame) { return {frame, frame, frame}; }

// The simulator as the device on COM1 of the race's working folder,
// listening; the port of the workspace opened on it with the interface
// model chosen.
struct Device {
    explicit Device(RaceRun& r)
    {
        r.t.dialogs->setDefaultAnswer(mb::No);  // a lost port must never loop on the question
        r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);  // "Korvat INTERFACE"
        sim.start(kLapsim, {QStringLiteral("--listen"), QStringLiteral("--link"), r.t.path(QStringLiteral("COM1"))});
        ready = sim.waitForStarted(60000) && waitForLine(sim, QStringLiteral("ready"), out, 60000) &&
                r.w->openPort(1, QStringLiteral("56000,N,8,1")).ok();
    }
    ~Device()
    {
        if (sim.state() != QProcess::NotRunning) sim.kill();
        sim.waitForFinished(5000);
    }
    // The frames printed so far, once `count` of them have come (or the
    // wait ran out).
    QStringList frames(int count)
    {
        waitUntil(
            [&] {
                out += sim.readAllStandardOutput();
                return parse().size() >= count;
            },
            10000);
        return parse();
    }
    QStringList parse() const
    {
        QStringList result;
        for (const QByteArray& l : out.split('\n')) {
            if (l.startsWith("frame ")) result << QString::fromLatin1(l.mid(6)).trimmed();
            if (l.startsWith("bytes ")) result << QStringLiteral("stray ") + QString::fromLatin1(l.mid(6));
        }
        return result;
    }
    QProcess sim;
    QByteArray out;
    bool ready = false;
};

RaceRun::SavedRace lanesRace(int lanes)
{
    QStringList list;
    for (int l = 1; l <= lanes; ++l) list << QString::number(l);
    return RaceRun::numberedRace(lanes, 1, list.join(QLatin1Char(',')));
}

// Two laps on every lane of a heat on the interface model, through the link
// as the port hands them over; the second lap of lane 1 takes `lapMs`.
void feed(RaceRun& r, int lanes, int lapMs)
{
    link::sim::HeatOptions o;
    o.model = 4;
    o.lanes = lanes;
    o.laps = 2;
    o.spreadMs = 0;
    o.pause = false;
    o.lapMs = lapMs - (link::sim::scriptedLapMs(o, 1, 2) - o.lapMs);
    EXPECT_EQ(link::sim::scriptedLapMs(o, 1, 2), lapMs);
    for (const QByteArray& piece : link::sim::heatPieces(link::sim::buildHeat(o), {})) r.decode(piece);
}

QString panelTime(iface::frmInter32& s, int seat, const char* label)
{
    QLabel* l = s.panelWidget(seat) ? s.panelWidget(seat)->findChild<QLabel*>(QString::fromLatin1(label)) : nullptr;
    return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(label));
}

}  // namespace

TEST(InterfaceLineEndToEnd, GoAndStopOfTheEightLaneScreenReachTheDevice)
{
    RaceRun r(lanesRace(6));
    Device device(r);
    ASSERT_TRUE(device.ready) << device.out.toStdString();
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    ASSERT_TRUE(r.screen());
    iface::frmInterface* s = r.run->interfaceScreens().loaded(0);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->isVisible());

    s->CmdGo->click();
    EXPECT_EQ(s->CmdGo->text(), QStringLiteral("stop!"));
    EXPECT_EQ(device.frames(6), thrice(kPt) + thrice(kStart));
    s->CmdGo->click();
    EXPECT_EQ(device.frames(9), thrice(kPt) + thrice(kStart) + thrice(kFin));
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

// Twelve lanes, the first race after the program started: the 40 panels in
// two columns with the device's front panel; go! and stop! on the line; the
// laps' times on the panels as the panel writes them.
TEST(InterfaceLineEndToEnd, TheFortyPanelScreenOfTheFirstLaunchHasItsLanesItsKeysAndItsTimes)
{
    RaceRun r(lanesRace(12));
    ASSERT_FALSE(r.session.runActive());
    Device device(r);
    ASSERT_TRUE(device.ready) << device.out.toStdString();
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    iface::frmInter32* s = r.run->inter32();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->isVisible());
    EXPECT_EQ(s->width(), iface::px(7680));
    for (QWidget* key : {static_cast<QWidget*>(s->CmdGo), static_cast<QWidget*>(s->CmdMode),
                         static_cast<QWidget*>(s->Cmd0000), static_cast<QWidget*>(s->Cmd09),
                         static_cast<QWidget*>(s->CmdPause)})
        EXPECT_TRUE(key->isVisible()) << key->objectName().toStdString();
    for (int i = 0; i < 40; ++i) {
        if (QWidget* p = s->panelWidget(i)) {
            EXPECT_EQ(p->isVisible(), i < 12) << "panel " << i;
        }
    }

    s->CmdGo->click();
    EXPECT_EQ(s->CmdGo->text(), QStringLiteral("stop!"));
    EXPECT_EQ(device.frames(6), thrice(kPt) + thrice(kStart));
    s->CmdGo->click();
    EXPECT_EQ(device.frames(9), thrice(kPt) + thrice(kStart) + thrice(kFin));

    // A lap of 5.183 s on lane 1 (its first pass has no time).
    feed(r, 12, 5183);
    EXPECT_EQ(panelTime(*s, 0, "lblTiempo"), QStringLiteral("05.183"));
    EXPECT_EQ(panelTime(*s, 0, "lblFast"), QStringLiteral("05.183"));
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join('|').toStdString();
}

TEST(InterfaceLineEndToEnd, ALapOverAMinuteShowsItsMinutesOnTheFortyPanels)
{
    RaceRun r(lanesRace(12));
    r.w->tabGeneral->cmbContaV[0]->setCurrentIndex(2);
    r.t.dialogs->clear();
    r.tab.btnGOC->click();
    iface::frmInter32* s = r.run->inter32();
    ASSERT_TRUE(s);
    r.readerOff();  // no counter plugged in: the test stores the frames
    feed(r, 12, 62034);
    EXPECT_EQ(panelTime(*s, 0, "lblTiempo"), QStringLiteral("01.02.034"));
}

}  // namespace interface_line_end_to_end_test
