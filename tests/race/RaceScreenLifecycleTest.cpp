// The race screen's life, modes, toolbar, keys, options menu and print,
// with a host that records what the screen asks of the workspace.
#include "Arvendo.h"
#include "RaceScreenHost.h"
#include "RaceHeatServices.h"
#include "RaceScreenRules.h"
#include "RaceSession.h"
#include "TestKit.h"
#include "frmCarreraVPT.h"
#include "TestRun.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace race_screen_lifecycle_test {

using namespace vk;

namespace {

// The workspace's messages, the run's life, the run windows, the
// corrections and the held laps as the screen asks them, recording each call
// in order.
struct RecordingHost : WorkspaceMessages, RaceScreenHost, RaceScreenWindows, RaceScreenCorrections, HeatHeldLaps {
    QStringList calls;
    Status portResult;
    QStringList workspaceMensajes() const override
    {
        QStringList m;
        for (int i = 0; i < 101; ++i)
            m << QStringLiteral("M%1").arg(i);
        return m;
    }
    void raceScreenUnloaded(bool quick) override { calls << QStringLiteral("unloaded %1").arg(quick); }
    // What the other run windows answer before the teardown.
    bool othersLetGo = true, othersAgree = true;
    bool mayCloseRun(const QObject*) override
    {
        calls << QStringLiteral("mayCloseRun");
        return othersLetGo;
    }
    bool askBeforeClosing(const QObject*) override
    {
        calls << QStringLiteral("askBeforeClosing");
        return othersAgree;
    }
    void CerrarCarrera() override { calls << QStringLiteral("CerrarCarrera"); }
    Status resetPort(bool readerOn) override
    {
        calls << QStringLiteral("resetPort %1").arg(readerOn);
        return portResult;
    }
    void showDiagnostics() override { calls << QStringLiteral("frmDebug"); }
    void toggleStandings() override { calls << QStringLiteral("frmCarreraGen"); }
    void showInter32() override { calls << QStringLiteral("frmInter32"); }
    void showLapCorrection(const QString& prompt, const QString& caption, const QString& box) override
    {
        calls << QStringLiteral("frmMasMenos ") + caption + QLatin1Char('|') + prompt + QLatin1Char('|') + box;
    }
    void showManualEntry() override { calls << QStringLiteral("frmModMan"); }
    void showGeneral(const GeneralPrintArgs& a) override
    {
        calls << QStringLiteral("frmGeneral ") + a.Numcarrils + QLatin1Char(' ') + QString::number(a.Pasada);
        general = a;
    }
    GeneralPrintArgs general;
    void setInter32Caption(const QString& text) override { calls << QStringLiteral("caption ") + text; }
    void restartHeat(bool quick, int manga) override { calls << QStringLiteral("restart %1 %2").arg(quick).arg(manga); }
    // Laps the race file has not taken yet: `held` are still held after each
    // try; the tries (the heat whose laps go with it) and the erased heats.
    size_t held = 0;
    std::vector<int> heldTries, erasedHeats;
    HeldWrites writeHeldLaps(int erasedHeat) override
    {
        heldTries.push_back(erasedHeat);
        return {held, 0};
    }
    void heatErased(int manga) override { erasedHeats.push_back(manga); }
};

// The link, the heat loader and the 40-panel screen as the screen's heat
// operations ask them: what each heat command did.
struct RecordingHeat : RaceHeatServices {
    QStringList calls;
    void drainLink(bool empty) override { calls << QStringLiteral("drainLink %1").arg(empty); }
    void stopLink() override { calls << QStringLiteral("stopLink"); }
    void resumeLink() override { calls << QStringLiteral("resumeLink"); }
    Status loadHeat(int manga) override
    {
        calls << QStringLiteral("loadHeat %1").arg(manga);
        return {};
    }
    void ordena() override { calls << QStringLiteral("ordena"); }
    void moveLanePanels(int seats, const std::vector<uint8_t>&) override
    {
        calls << QStringLiteral("moveLanePanels %1").arg(seats);
    }
    void closeTeamStints() override { calls << QStringLiteral("closeTeamStints"); }
    void tellAfterTick(std::function<void()> tell) override { tell(); }
};

struct Screen {
    test::TestApp t;
    RaceSession session;
    RecordingHost host;
    RecordingHeat heat;
    RunClosing closing;
    QPointer<frmCarreraVPT> w;
    explicit Screen(uint8_t idioma = Arvendo::Castellano, RunDefinition::Kind kind = RunDefinition::Kind::Race)
    {
        t.app.Idioma = idioma;
        vk::test::runAs(session, kind);
        vk::test::liveRun(session).closeAbortGate();
        vk::test::liveFacts(session).CambioCarrilEnCurso = 3;
        session.ArrayComa.resize(2, coma::Columns);
        w = new frmCarreraVPT(t.app, session);
        w->setServices(RaceScreenServices{nullptr, &host, &host, &host, &host, &host, &heat});
        w->setRunClosing(&closing);
    }
    ~Screen()
    {
        closing.closeForGood();
        delete w.data();
    }
    // A phase of the lap counter as the link hands it: the run's flow
    // first, then the screen.
    void counter(uint8_t fase)
    {
        w->flow().counterPhase(fase);
        w->phase(fase);
    }
    // The heat's own flow reaches `phase` (a heat loaded, between segments,
    // the coma panel).
    void reach(HeatPhase phase)
    {
        ASSERT_TRUE(vk::test::liveRun(session).phaseReached(phase)) << int(phase);
        Q_EMIT w->flow().stageChanged();
    }
    bool enabled(const QString& tool) const { return w->tool(tool)->isEnabled(); }
    bool button(const char* name) const { return w->button(QString::fromLatin1(name))->isEnabled(); }
};

// Both follow-up timers fire once more though nothing armed them (a tick
// already queued when the phase withdrew it).
void strayTicks(Screen& s)
{
    s.w->Timer2->start();
    s.w->Timer3->start();
    vk::test::runFor(s.t, std::max(s.w->Timer2->interval(), s.w->Timer3->interval()));
}

// The visible tools (the hidden "contcarrera" cannot be used in any mode).
const QStringList kTools = {"exit", "cambiocarril", "cambioant", "repecarril", "sigmanga",
                            "antemanga", "repmanga", "finmanga", "general", "Inter", "carreragen",
                            "mas", "menos", "ModMan", "print"};

}  // namespace

TEST(RaceScreenLoad, ResetsTheRunFlagsAndShowsItsDesignState)
{
    Screen s;
    EXPECT_EQ(vk::test::liveRun(s.session).CambioCarrilEnCurso(), 0);
    EXPECT_FALSE(vk::test::liveRun(s.session).stage().CarreraAbortada());
    EXPECT_EQ(s.session.ArrayComa.rowCount(), 0);
    EXPECT_EQ(s.w->lblTemps()->text(), "00");
    EXPECT_EQ(s.w->lblPan()->text(), "Esperando principio de carrera");
    EXPECT_EQ(s.w->Sem(0), (StartLight{false, 0xFF0000}));
    EXPECT_EQ(s.w->Sem(2), (StartLight{false, 0x00FF00}));
    // Every visible tool and all heat buttons on at load.
    for (const QString& t : kTools)
        EXPECT_TRUE(s.enabled(t)) << t.toStdString();
    EXPECT_FALSE(s.w->tool("contcarrera")->isVisible());
    EXPECT_TRUE(s.w->Timer4->isActive());
    EXPECT_FALSE(s.w->Timer1->isActive());
    Screen e(Arvendo::English);
    EXPECT_EQ(e.w->lblPan()->text(), "Waiting race start");
    EXPECT_EQ(e.w->windowTitle(), "Race");
    // The menu's captions stay Castilian.
    EXPECT_EQ(e.w->mnuSalir->text(), "Salir carrera");
}

TEST(RaceScreenModes, ToolsAndHeatButtonsPerMode)
{
    Screen s;
    s.counter(0xA1);
    for (const QString& t : kTools) {
        const bool on = t == "exit" || t == "Inter" || t == "carreragen" || t == "mas" || t == "menos";
        EXPECT_EQ(s.enabled(t), on) << t.toStdString();
    }
    for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"})
        EXPECT_FALSE(s.button(b)) << b;
    EXPECT_FALSE(s.w->Form_QueryUnload());

    // With the coma panel showing, nothing that moves the heat, its lanes or
    // its laps; the options menu, the prints and the windows stay.
    s.counter(0xA4);
    s.reach(HeatPhase::Waiting);
    s.reach(HeatPhase::ComaOpen);
    for (const QString& t : kTools) {
        const bool on = t == "exit" || t == "Inter" || t == "carreragen" || t == "general" || t == "print";
        EXPECT_EQ(s.enabled(t), on) << t.toStdString();
    }
    for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"})
        EXPECT_FALSE(s.button(b)) << b;
    EXPECT_TRUE(s.w->Form_QueryUnload());

    s.reach(HeatPhase::Finished);
    for (const QString& t : kTools)
        EXPECT_EQ(s.enabled(t), t != "mas" && t != "menos") << t.toStdString();
    for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6"})
        EXPECT_TRUE(s.button(b)) << b;
    EXPECT_TRUE(s.w->Form_QueryUnload());
}

TEST(RaceScreenToolbar, DispatchesByExactNameAndRefusesDisabledTools)
{
    // Each heat tool runs its own command on the screen (this screen has no
    // race file): the next heat reads the file, the previous heat is refused
    // at the first, the lane changes drain the link, the repeat of a lane
    // asks, the end of the heat reads the standings' file.
    Screen s;
    s.t.dialogs->answer(mb::OK);
    s.t.dialogs->answer(mb::OK);
    s.t.dialogs->answer(mb::No);
    s.t.dialogs->answer(mb::OK);
    s.w->ActiveBar1_ToolClick("sigmanga");
    s.w->ActiveBar1_ToolClick("antemanga");
    s.w->ActiveBar1_ToolClick("cambiocarril");
    s.w->ActiveBar1_ToolClick("cambioant");
    s.w->ActiveBar1_ToolClick("repecarril");
    s.w->ActiveBar1_ToolClick("finmanga");
    s.w->ActiveBar1_ToolClick("carreragen");
    s.w->ActiveBar1_ToolClick("Inter");
    s.w->ActiveBar1_ToolClick("ModMan");
    s.w->ActiveBar1_ToolClick("inter");       // case matters
    s.w->ActiveBar1_ToolClick("contcarrera");  // no command
    s.w->ActiveBar1_ToolClick("txtcambio");
    const QStringList boxes = s.t.dialogs->texts();
    ASSERT_EQ(boxes.size(), 4) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Config"))) << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], QStringLiteral("Se encuentra en la primera manga"));
    EXPECT_EQ(boxes[2], QStringLiteral("Seguro que quiere eliminar los datos del carril?"));
    EXPECT_TRUE(boxes[3].contains(QStringLiteral("General"))) << boxes[3].toStdString();
    // The next heat and both lane changes decode what waits in the link as
    // they ask the heat's rule.
    EXPECT_EQ(s.heat.calls, (QStringList{"drainLink 0", "drainLink 0", "drainLink 0"}));
    EXPECT_EQ(s.host.calls, (QStringList{"frmCarreraGen", "frmInter32", "frmModMan"}));
    // A click on a disabled tool runs nothing.
    s.host.calls.clear();
    s.heat.calls.clear();
    s.t.dialogs->clear();
    s.counter(0xA1);
    s.w->tool("sigmanga")->trigger();
    s.w->tool("cambiocarril")->trigger();
    EXPECT_TRUE(s.host.calls.isEmpty());
    EXPECT_TRUE(s.heat.calls.isEmpty());
    EXPECT_TRUE(s.t.dialogs->texts().isEmpty());
    s.w->tool("carreragen")->trigger();
    EXPECT_EQ(s.host.calls, QStringList{"frmCarreraGen"});
}

// Each heat command has its toolbar tool and its hidden button on the
// screen, and both carry it, and only it, to the run ("Repetir manga" asks
// first); a command that lost its tool or its button, or whose control
// carries another command, shows here.
TEST(RaceScreenToolbar, EachHeatCommandHasItsToolAndItsButton)
{
    const struct {
        const char* tool;
        const char* button;
        HeatCommand runs;  // the command the screen runs
    } table[] = {
        {"repmanga", "Command1", HeatCommand::RepeatHeat},
        {"sigmanga", "Command2", HeatCommand::NextHeat},
        {"cambiocarril", "Command3", HeatCommand::LaneChange},
        {"repecarril", "Command4", HeatCommand::RepeatLane},
        {"antemanga", "Command5", HeatCommand::PreviousHeat},
        {"finmanga", "Command6", HeatCommand::FinishHeat},
        {"cambioant", "Command17", HeatCommand::PreviousLaneChange},
    };
    Screen s;
    s.t.dialogs->setDefaultAnswer(mb::No);
    std::vector<HeatCommand> commands;  // what the screen ran
    QObject::connect(&s.w->flow(), &HeatFlow::heatCommandRun, [&](HeatCommand c) { commands.push_back(c); });
    const auto ran = [&] {
        std::vector<HeatCommand> r;
        r.swap(commands);
        s.host.calls.clear();
        s.heat.calls.clear();
        s.t.dialogs->clear();
        return r;
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.tool);
        QAction* tool = s.w->tool(QString::fromLatin1(row.tool));
        QPushButton* button = s.w->button(QString::fromLatin1(row.button));
        ASSERT_TRUE(tool);
        ASSERT_TRUE(button);
        s.reach(HeatPhase::Waiting);
        ASSERT_TRUE(tool->isEnabled());
        tool->trigger();
        EXPECT_EQ(ran(), std::vector<HeatCommand>{row.runs});
        s.reach(HeatPhase::Waiting);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(ran(), std::vector<HeatCommand>{row.runs});
        // While a segment runs neither carries it.
        s.counter(0xA1);
        EXPECT_FALSE(tool->isEnabled());
        EXPECT_FALSE(button->isEnabled());
        s.counter(0xA4);
    }
}

TEST(RaceScreenKeys, PlusAndMinusOnlyWhileTheirToolsAreOnAndCtrlAltDOpensTheDiagnostics)
{
    Screen s;
    s.w->show();
    QWidget* grid = reinterpret_cast<QWidget*>(s.w->GEntre());
    // Between heats the correction tools are off: the keys open nothing.
    s.reach(HeatPhase::Waiting);
    QTest::keyClick(grid, Qt::Key_Plus);
    QTest::keyClick(grid, Qt::Key_Minus);
    EXPECT_TRUE(s.host.calls.isEmpty()) << s.host.calls.join('|').toStdString();
    // During a heat they open the correction dialog.
    s.counter(0xA1);
    QTest::keyClick(grid, Qt::Key_Plus);
    QTest::keyClick(grid, Qt::Key_Minus);
    EXPECT_EQ(s.host.calls, (QStringList{"frmMasMenos ++++++++++|Entre el carril en el que sumar una vuelta.|  ",
                                         "frmMasMenos ----------|Entre el carril en el que restar una vuelta.|  "}));
    // Over the coma panel, nothing.
    s.host.calls.clear();
    s.counter(0xA4);
    s.reach(HeatPhase::Waiting);
    s.reach(HeatPhase::ComaOpen);
    QTest::keyClick(grid, Qt::Key_Plus);
    EXPECT_TRUE(s.host.calls.isEmpty());

    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(s.host.calls.isEmpty());
    QTest::keyClick(grid, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(s.host.calls, QStringList{"frmDebug"});
}

TEST(RaceScreenActivation, LaneChangeIntervalFromTheSessionsTime)
{
    struct Case {
        const char* text;
        int seconds;  // as the session keeps the text
        int ms;
    } cases[] = {{"0", 0, 1},       {"", 0, 1},         {"6", 6, 6000}, {"60", 60, 60000},
                 {"61", 61, 6000}, {"-1", -1, 6000}, {"x", -1, 6000}};
    Screen s;
    for (const Case& c : cases) {
        // The run starts with another time; the activation takes the
        // session's, and the end of a segment arms the lane change with it.
        vk::test::refixRun(s.session, [&](RunDefinition& d) { d.laneChangeSeconds = 30; });
        s.session.definition.laneChangeSeconds = c.seconds;
        s.w->Form_Activate();
        s.w->flow().counterPhase(0xA1);
        s.w->flow().counterPhase(0xA4);
        EXPECT_TRUE(s.w->Timer2->isActive()) << c.text;
        EXPECT_EQ(s.w->Timer2->interval(), c.ms) << c.text;
        s.w->Timer2->stop();
        EXPECT_EQ(laneChangeInterval(QString::fromLatin1(c.text)), c.ms);
    }
}

// A screen closed for good waits for its deletion while the next run may
// already be on (the new screen of a repeated heat): it keeps the phase it
// had, never the next run's, and its tools command neither that run nor
// its host.
TEST(RaceScreenClose, AScreenWaitingForItsDeletionKeepsOutOfTheNextRun)
{
    Screen s;
    s.w->show();
    s.reach(HeatPhase::ComaOpen);
    s.reach(HeatPhase::Finished);
    EXPECT_TRUE(s.w->close());
    ASSERT_FALSE(s.w.isNull());
    ASSERT_TRUE(s.w->unloading());
    s.session.endRun();
    ActiveRun& next = vk::test::liveRun(s.session);
    next.phaseReached(HeatPhase::Waiting);
    s.host.calls.clear();
    EXPECT_EQ(s.w->heatPhase(), HeatPhase::Finished);
    s.w->tool(QStringLiteral("sigmanga"))->trigger();
    s.w->button(QStringLiteral("Command3"))->click();
    EXPECT_TRUE(s.host.calls.isEmpty()) << s.host.calls.join('|').toStdString();
    EXPECT_EQ(next.stage().phase(), HeatPhase::Waiting);
}

TEST(RaceScreenClose, RefusedDuringAHeatExitMenuAsksAndTheUnloadHandsBack)
{
    Screen s(Arvendo::Castellano, RunDefinition::Kind::QuickRace);  // a quick race's screen
    s.w->show();
    s.counter(0xA1);
    // The close box during a heat: nothing, no message.
    EXPECT_FALSE(s.w->close());
    EXPECT_TRUE(s.w->isVisible());
    EXPECT_TRUE(s.t.dialogs->texts().isEmpty());
    // "Salir carrera", No: nothing.
    s.t.dialogs->answer(mb::No);
    s.w->mnuSalir->trigger();
    EXPECT_EQ(s.t.dialogs->texts(), QStringList{"Seguro que quiere cerrar la carrera?"});
    EXPECT_EQ(s.t.dialogs->shown().last().title, "Atención");
    EXPECT_TRUE(s.w->isVisible());
    EXPECT_FALSE(s.closing.forGood());
    // Yes: the screen closes and hands the run back.
    s.session.ArrayComa.resize(3, coma::Columns);
    s.t.dialogs->answer(mb::Yes);
    s.w->mnuSalir->trigger();
    EXPECT_TRUE(s.closing.forGood());
    EXPECT_EQ(s.host.calls, (QStringList{"mayCloseRun", "askBeforeClosing", "unloaded 1", "CerrarCarrera"}));
    EXPECT_EQ(s.session.ArrayComa.rowCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.w.isNull());
}

// The run's windows close together or not at all: "Salir carrera", Sí,
// while another run window keeps the run (its own rule, or its question
// answered No) keeps the screen, hands nothing back, and leaves the close
// box's rule as it was: still refused during the heat.
TEST(RaceScreenClose, AnotherRunWindowThatStaysKeepsTheScreen)
{
    struct Case {
        bool letGo, agree;
        const char* calls;
    };
    for (const Case& c : {Case{false, true, "mayCloseRun"}, Case{true, false, "mayCloseRun|askBeforeClosing"}}) {
        SCOPED_TRACE(c.calls);
        Screen s;
        s.w->show();
        s.counter(0xA1);
        s.host.othersLetGo = c.letGo;
        s.host.othersAgree = c.agree;
        s.t.dialogs->answer(mb::Yes);
        s.w->mnuSalir->trigger();
        EXPECT_EQ(s.host.calls.join('|'), QString::fromUtf8(c.calls));
        EXPECT_TRUE(s.w->isVisible());
        EXPECT_FALSE(s.w->unloading());
        EXPECT_FALSE(s.closing.forGood()) << "the close box keeps its rule";
        s.host.calls.clear();
        s.host.othersLetGo = s.host.othersAgree = true;
        EXPECT_FALSE(s.w->close());
        EXPECT_TRUE(s.host.calls.isEmpty());
        EXPECT_EQ(s.t.dialogs->shown().size(), 1);
    }
}

TEST(RaceScreenMenu, AbortAndPortReset)
{
    Screen s;
    s.counter(0xA1);
    s.counter(0xA2);
    s.counter(0xA3);
    EXPECT_TRUE(s.w->Timer1->isActive());
    s.w->mnuAbort->trigger();
    EXPECT_TRUE(vk::test::liveRun(s.session).stage().CarreraAbortada());
    EXPECT_EQ(s.w->lblPan()->text(), "Carrera abortada");
    EXPECT_EQ(s.w->Sem(0), (StartLight{false, 0xFF0000}));
    EXPECT_EQ(s.w->Sem(1), (StartLight{false, 0xFF0000}));
    EXPECT_EQ(s.w->Sem(2), (StartLight{false, 0x00FF00}));
    EXPECT_FALSE(s.w->Timer1->isActive());
    EXPECT_TRUE(s.w->Timer3->isActive());
    s.w->Timer3->stop();

    // A port that does not open is told by the host, once (the screen adds
    // nothing); the coma panel keeps the reader off.
    s.host.portResult = Status::fail(err::PortNotFound, QStringLiteral("no port"));
    s.w->mnuReset->trigger();
    EXPECT_EQ(s.host.calls.last(), "resetPort 1");
    EXPECT_EQ(s.t.dialogs->shown().size(), 0);
    s.host.portResult = {};
    s.reach(HeatPhase::Waiting);
    s.reach(HeatPhase::ComaOpen);
    s.w->mnuReset->trigger();
    EXPECT_EQ(s.host.calls.last(), "resetPort 0");
    EXPECT_EQ(s.t.dialogs->shown().size(), 0);
}

TEST(RaceScreenPhases, LightsStatusAndClockFollowTheDevice)
{
    Screen s;
    s.t.clock->setTick(100000);
    s.counter(0xA1);
    EXPECT_EQ(s.w->lblPan()->text(), "Start en 2");
    EXPECT_EQ(s.w->Sem(0), (StartLight{true, 0xFF0000}));
    EXPECT_FALSE(s.button("Command1"));  // heat-running mode
    vk::test::liveFacts(s.session).HoraInicio = s.t.clock->tickCount();
    s.counter(0xA2);
    EXPECT_EQ(s.w->lblPan()->text(), "Start en 1");
    EXPECT_EQ(s.w->Sem(1), (StartLight{true, 0xFF0000}));
    EXPECT_TRUE(s.w->Timer1->isActive());
    s.counter(0xA3);
    EXPECT_EQ(s.w->lblPan()->text(), "M26");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.w->Sem(i), (StartLight{true, 0x00FF00})) << i;
    // The clock ticks every second while the heat runs.
    s.t.clock->advance(64999);
    EXPECT_EQ(s.w->lblTemps()->text(), "01:04");
    s.t.clock->advance(1);
    EXPECT_EQ(s.w->lblTemps()->text(), "01:05");
    s.counter(0xA5);
    EXPECT_EQ(s.w->lblPan()->text(), "M32");
    EXPECT_EQ(s.w->Sem(1).colour, 0xFF0000u);
    EXPECT_FALSE(s.w->Timer1->isActive());
    s.counter(0xA6);
    EXPECT_EQ(s.w->Sem(1).colour, 0x00FF00u);
    s.counter(0xA4);
    EXPECT_EQ(s.w->lblPan()->text(), "M29");
    EXPECT_FALSE(s.w->Sem(0).lit);
    EXPECT_EQ(s.w->Sem(0).colour, 0xFF0000u);
    EXPECT_TRUE(s.w->Timer2->isActive());
    s.w->Timer2->stop();
    s.counter(0xA8);
    EXPECT_EQ(s.w->lblPan()->text(), "M29");
    EXPECT_EQ(raceClockText(3600), "60:00");
    EXPECT_EQ(raceClockText(3725), "01:02:05");
    EXPECT_EQ(raceClockText(7), "00:07");
}

// Each tick of the race clock shows the running time on the screen and in
// the caption of the 40-panel screen; with the interface model the
// interface screen's own clock writes the time and the tick writes nothing.
TEST(RaceScreenClock, TheTickWritesTheClockAndTheFortyPanelCaptionButNotForTheInterfaceModel)
{
    Screen s;
    s.t.clock->setTick(200000);
    // The start lights start the clock; the heat began 10 s ago, after
    // 3590 s of earlier segments.
    for (uint8_t fase : {uint8_t(0xA1), uint8_t(0xA2), uint8_t(0xA3)}) s.counter(fase);
    ASSERT_TRUE(s.w->Timer1->isActive());
    vk::test::liveFacts(s.session).HoraInicio = s.t.clock->tickCount() - 10000;
    vk::test::liveFacts(s.session).SegundosAcumulados = 3590;
    s.host.calls.clear();
    vk::test::runFor(s.t, 1000);
    EXPECT_EQ(s.w->lblTemps()->text(), "01:00:01");
    EXPECT_EQ(s.host.calls, QStringList{"caption 01:00:01"});

    s.host.calls.clear();
    s.w->setInterfaceModel(true);
    vk::test::runFor(s.t, 5000);
    EXPECT_EQ(s.w->lblTemps()->text(), "01:00:01");
    EXPECT_TRUE(s.host.calls.isEmpty()) << s.host.calls.join('|').toStdString();
}

TEST(RaceScreenPrint, TheRaceTablePrintsLandscapeWithRealTextAndItsStyles)
{
    Screen s;
    Table2D& e = s.session.ArrayEntre;
    Table2D& c = s.session.ArrayClas;
    // Two lanes and one additional seat: 3 seats, columns 0 to 4.
    e.resize(entre::race::seatRow(3), entre::race::columns(2));
    c.resize(3, clas::Columns);
    e.set(entre::race::lapsRowOf(0), entre::race::Position, 1);
    e.set(entre::race::lapsRowOf(0), entre::race::Name, QStringLiteral("Zubiri, Ana (7)"));
    e.set(entre::race::lastRowOf(0), entre::race::CurrentLane, 1);
    e.set(entre::race::lapsRowOf(1), entre::race::Position, 2);
    e.set(entre::race::lastRowOf(1), entre::race::CurrentLane, 2);
    e.set(entre::race::lastRowOf(2), entre::race::CurrentLane, 3);  // waiting on the additional seat
    c.set(0, clas::Laps, 5);
    c.set(1, clas::Laps, 0);
    // Leader white on black; a seat without laps yellow text; its own lane
    // yellow and bold; a waiting seat silver across the lanes.
    const int lane1 = entre::race::laneColumn(1), lane2 = entre::race::laneColumn(2);
    CellStyle lead = raceTableCellStyle(e, c, entre::race::lapsRowOf(0), entre::race::Position);
    EXPECT_EQ(lead.back, rgb::Black);
    EXPECT_EQ(lead.fore, rgb::White);
    EXPECT_EQ(raceTableCellStyle(e, c, entre::race::lapsRowOf(1), entre::race::Position).fore, rgb::Yellow);
    EXPECT_TRUE(raceTableCellStyle(e, c, entre::race::bestRowOf(0), lane1).bold);
    EXPECT_EQ(raceTableCellStyle(e, c, entre::race::bestRowOf(0), lane1).back, rgb::Yellow);
    EXPECT_EQ(raceTableCellStyle(e, c, entre::race::bestRowOf(0), lane2).back, rgb::White);
    EXPECT_EQ(raceTableCellStyle(e, c, entre::race::bestRowOf(2), lane1).back, kSilver);
    EXPECT_EQ(raceTableCellStyle(e, c, entre::race::bestRowOf(2), lane2).back, kSilver);

    const QString pdf = s.t.path(QStringLiteral("race.pdf"));
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    s.w->choosePrinter = [&](QPrinter& p) {
        orientation = p.pageLayout().orientation();
        EXPECT_NEAR(p.pageLayout().margins(QPageLayout::Point).left(), 30.0, 0.01);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    s.w->tool("print")->trigger();
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Zubiri, Ana (7)")));
}

TEST(RaceScreenGeneral, ImpGeneralOpensTheHeatsClassificationOnlyForARunningRace)
{
    Screen s;
    vk::test::liveFacts(s.session).MangaEnCurso = 3;
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.kind = RunDefinition::Kind::Race; });
    s.session.definition.kind = RaceKind::TimeTeams;
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.raceKind = RaceKind::TimeTeams; });
    s.session.definition.lanes = 8;
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.lanes = 8; });
    s.w->tool("general")->trigger();
    ASSERT_EQ(s.host.calls, QStringList{"frmGeneral 8 3"});
    EXPECT_TRUE(s.host.general.Mirec.contains("equipsCursa"));
    EXPECT_EQ(s.host.general.Miorder, " ORDER BY General.TotalVueltas DESC , General.Coma DESC ");
    s.session.definition.kind = RaceKind::TimePilots;
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.raceKind = RaceKind::TimePilots; });
    s.w->Command10_Click();
    EXPECT_TRUE(s.host.general.Mirec.contains("PilotsCursa"));
    EXPECT_EQ(s.host.general.Miorder, "ORDER BY General.TotalVueltas DESC , General.Coma DESC ");
    // A run that is no race of the race panel: nothing opens.
    s.host.calls.clear();
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.kind = RunDefinition::Kind::Practice; });
    s.w->Command10_Click();
    EXPECT_TRUE(s.host.calls.isEmpty());
    // A quick race: its lanes as its start fixed them, and the leading blank.
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.kind = RunDefinition::Kind::QuickRace; });
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.raceName = QStringLiteral("Rapida"); });
    vk::test::refixRun(s.session, [&](RunDefinition& d) { d.lanes = 4; });
    s.w->Command10_Click();
    EXPECT_EQ(s.host.calls, QStringList{"frmGeneral 4 3"});
    EXPECT_EQ(s.host.general.Miorder, " ORDER BY General.TotalVueltas DESC , General.Coma DESC ");
}

TEST(RaceScreenLaneList, TheToolShowsTheHeatsListWhateverIsTyped)
{
    Screen s;
    s.w->model().setCambioCarrilOculto(QStringLiteral("1,3,2,4,"));
    s.w->refresh();
    EXPECT_EQ(s.w->txtcambio()->text(), "1,3,2,4,");
    s.w->txtcambio()->setText(QStringLiteral("9,9"));
    Q_EMIT s.w->txtcambio()->editingFinished();
    EXPECT_EQ(s.w->txtcambio()->text(), "1,3,2,4,");
}

// Laps the race file has not taken yet (a full disk): the screen says how
// many wait, in the operator's language, and nothing while none waits.
TEST(RaceScreenHeldLaps, TheCountOfWaitingLapsShowsInBothLanguages)
{
    struct Case {
        uint8_t idioma;
        const char* text;
    };
    for (const Case& c : {Case{Arvendo::Castellano, "Vueltas pendientes de grabar: 92"},
                          Case{Arvendo::English, "Laps waiting to be stored: 92"}}) {
        Screen s(c.idioma);
        s.w->show();
        EXPECT_FALSE(s.w->lblPendientes()->isVisible());
        s.w->setHeldLaps(92);
        EXPECT_TRUE(s.w->lblPendientes()->isVisible());
        EXPECT_EQ(s.w->lblPendientes()->text(), c.text);
        EXPECT_EQ(s.w->heldLaps(), 92u);
        s.w->setHeldLaps(0);
        EXPECT_FALSE(s.w->lblPendientes()->isVisible());
    }
}

// Leaving the screen with laps still held after one more try tells the
// operator how many and that freeing space keeps them; "No" keeps the screen
// (and the laps), "Yes" leaves; with none held nothing is asked.
TEST(RaceScreenHeldLaps, LeavingWithLapsStillHeldAsksAndNoKeepsTheScreen)
{
    struct Case {
        uint8_t idioma;
        size_t held;
        int answer;  // 0: no question
        bool closes;
        const char* start;
        const char* freeing;
    };
    const Case cases[] = {
        {Arvendo::Castellano, 3, mb::No, false, "Vueltas contadas que no se han podido grabar en el archivo de la carrera: 3.\r\n",
         "Libere espacio en el disco y vuelva a intentarlo para conservarlas."},
        {Arvendo::English, 3, mb::No, false, "Counted laps that could not be stored in the race file: 3.\r\n",
         "Free space on the disk and try again to keep them."},
        {Arvendo::Castellano, 1, mb::Yes, true, "Vueltas contadas que no se han podido grabar en el archivo de la carrera: 1.",
         "¿Quiere continuar de todos modos?"},
        {Arvendo::Castellano, 0, 0, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Screen s(c.idioma);
        s.w->show();
        s.reach(HeatPhase::Waiting);  // between heats
        s.host.held = c.held;
        if (c.answer) s.t.dialogs->answer(c.answer);
        EXPECT_EQ(s.w->close(), c.closes);
        EXPECT_EQ(s.host.heldTries, std::vector<int>{0});
        ASSERT_EQ(s.t.dialogs->shown().size(), c.answer ? 1 : 0);
        if (c.answer) {
            const MessageBoxRequest& box = s.t.dialogs->shown().first();
            EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.start))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.freeing))) << box.text.toStdString();
            EXPECT_EQ(box.flags, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
        }
        if (c.closes) {
            EXPECT_EQ(s.host.calls, (QStringList{"mayCloseRun", "askBeforeClosing", "unloaded 0", "CerrarCarrera"}));
        } else {
            EXPECT_TRUE(s.w->isVisible());
            EXPECT_EQ(s.host.calls, QStringList{"mayCloseRun"}) << "nothing handed back";
            EXPECT_FALSE(s.w->unloading());
        }
    }
}

// "Repetir manga" with laps of other heats still held asks before anything
// is erased; "No" erases nothing and keeps the screen on its heat.
TEST(RaceScreenHeldLaps, RepeatingTheHeatWithLapsStillHeldAsksFirst)
{
    Screen s;
    s.w->show();
    s.reach(HeatPhase::Waiting);
    vk::test::liveFacts(s.session).MangaEnCurso = 4;
    s.host.held = 2;
    s.t.dialogs->answer(mb::Yes);  // erase every record of this heat
    s.t.dialogs->answer(mb::No);   // the held laps: stay
    s.w->Command1_Click();
    EXPECT_EQ(s.host.heldTries, std::vector<int>{4}) << "the heat's own laps go with it";
    ASSERT_EQ(s.t.dialogs->shown().size(), 2);
    EXPECT_TRUE(s.t.dialogs->shown().last().text.startsWith(
        "Vueltas contadas que no se han podido grabar en el archivo de la carrera: 2."));
    EXPECT_TRUE(s.host.erasedHeats.empty());
    EXPECT_TRUE(s.host.calls.isEmpty()) << s.host.calls.join('|').toStdString();
    EXPECT_TRUE(s.w->isVisible());
}

TEST(RaceScreenPhases, TheToolsFollowEveryPhaseTheLapCounterSends)
{
    // The counter ends or aborts a segment: the heat tools go off with the
    // phase, and the lane change or the question is what turns them on
    // again.
    for (uint8_t end : {uint8_t(0xA4), uint8_t(0xA7)}) {
        Screen s;
        s.w->show();
        ASSERT_TRUE(s.enabled("sigmanga"));
        s.counter(0xA1);
        s.counter(end);
        for (const char* tool : {"sigmanga", "antemanga", "repmanga", "finmanga", "cambiocarril", "cambioant", "repecarril"})
            EXPECT_FALSE(s.enabled(tool)) << tool << ' ' << int(end);
        for (const char* b : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Command17"})
            EXPECT_FALSE(s.button(b)) << b;
        s.w->tool("cambiocarril")->trigger();
        EXPECT_TRUE(s.heat.calls.isEmpty()) << s.heat.calls.join('|').toStdString();
        // A close request waits for the follow-up.
        EXPECT_FALSE(s.w->close());
        // The follow-up comes 6 s after the phase (the lane change's time,
        // the question's delay): the tools are on and run their commands.
        s.t.dialogs->answer(mb::No);
        vk::test::runFor(s.t, 5999);
        EXPECT_TRUE(s.heat.calls.isEmpty()) << s.heat.calls.join('|').toStdString();
        EXPECT_FALSE(s.enabled("sigmanga"));
        vk::test::runFor(s.t, 1);
        // (The tick decodes what waits in the link before it takes the
        // change, or the question's answer does; the lane change decodes
        // again as it asks the heat's rule.)
        EXPECT_EQ(s.heat.calls, (QStringList{"drainLink 0", "drainLink 0"}));
        EXPECT_TRUE(s.enabled("sigmanga"));
        s.w->tool("cambiocarril")->trigger();
        EXPECT_EQ(s.heat.calls, (QStringList{"drainLink 0", "drainLink 0", "drainLink 0"}));
        // A second tick of either timer finds nothing pending.
        s.heat.calls.clear();
        strayTicks(s);
        EXPECT_TRUE(s.heat.calls.isEmpty()) << s.heat.calls.join('|').toStdString();
    }
}

TEST(RaceScreenPhases, AStartSettlesWhatTheSegmentBeforeLeftPending)
{
    // The end, then the counter's start before the lane-change time: the
    // lane change is made at the start (the screen's own flow, not a
    // command), the timer is off, the tools are those of a running heat.
    Screen s;
    s.counter(0xA1);
    s.counter(0xA4);
    EXPECT_TRUE(s.w->Timer2->isActive());
    s.counter(0xA1);
    EXPECT_FALSE(s.w->Timer2->isActive());
    EXPECT_EQ(s.w->heatPhase(), HeatPhase::Running);
    EXPECT_FALSE(s.w->heatStage().laneChangePending());
    // No second lane change at the timer's tick.
    QStringList madeAtStart = s.heat.calls;
    vk::test::runFor(s.t, 60000);
    strayTicks(s);
    EXPECT_EQ(s.heat.calls, madeAtStart);
    EXPECT_TRUE(s.host.calls.isEmpty()) << s.host.calls.join('|').toStdString();
    // The end, an abort, then a start: the question is withdrawn; the
    // ended segment's laps stay, and the start is the next segment's, after
    // the lane change the end armed, made once. (An abort that cuts a
    // running segment short voids its laps at the start: the end-to-end
    // tests'.)
    s.counter(0xA4);
    s.counter(0xA7);
    EXPECT_TRUE(s.w->Timer3->isActive());
    EXPECT_FALSE(s.w->Timer2->isActive());
    s.counter(0xA1);
    EXPECT_FALSE(s.w->Timer3->isActive());
    EXPECT_FALSE(s.w->heatStage().laneChangePending()) << "made at the start";
    madeAtStart = s.heat.calls;
    vk::test::runFor(s.t, 60000);
    strayTicks(s);
    EXPECT_TRUE(s.t.dialogs->texts().isEmpty()) << s.t.dialogs->texts().join('|').toStdString();
    EXPECT_EQ(s.heat.calls, madeAtStart);
    EXPECT_TRUE(s.host.calls.isEmpty()) << s.host.calls.join('|').toStdString();
    // The end, then an abort: the lane change is withdrawn, the question
    // alone decides.
    s.counter(0xA4);
    s.counter(0xA7);
    EXPECT_FALSE(s.w->Timer2->isActive());
    s.heat.calls.clear();
    s.w->Timer2->start();  // a stray lane-change tick, due with the question
    vk::test::runFor(s.t, 5999);
    EXPECT_TRUE(s.heat.calls.isEmpty()) << s.heat.calls.join('|').toStdString();
    s.t.dialogs->answer(mb::No);
    vk::test::runFor(s.t, 1);
    EXPECT_EQ(s.heat.calls, (QStringList{"drainLink 0", "drainLink 0"}))
        << "the lane change, once the question is answered (what waits decoded as the answer comes, and as the change "
           "asks the rule)";
    EXPECT_TRUE(s.host.calls.isEmpty()) << s.host.calls.join('|').toStdString();
}

}  // namespace race_screen_lifecycle_test
