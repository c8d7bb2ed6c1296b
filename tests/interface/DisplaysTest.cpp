// The 8-lane screen's lane displays and the 40-panel board.
#include "Arvendo.h"
#include "Inter32Board.h"
#include "InterfaceTexts.h"
#include "InterfaceTestKit.h"
#include "LaneDisplays.h"
#include "RaceSession.h"
#include "TestRun.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace displays_test {

using namespace vk;
using namespace vk::iface;

// Each lane has its own timer, numbered LaneSwitch plus the lane. With lane 5 passing at 0 s and
// lane 0 at 1 s, lane 5 changes to its lap count at 2 s and lane 0 at 3 s. The checks in between
// show that one lane's change leaves the other's timer running.
TEST(LaneDisplays, APassShowsItsTimeThenTheLapCount)
{
    vk::test::TestApp t;
    FrontPanel panel(ScreenKind::EightLane);
    LaneDisplays d(t.app, panel);
    const auto timers = iface::test::ruleTimers(t.app, panel, nullptr, nullptr, &d);
    // Lane 5 passes, lane 0 a second later: each shows its time for two
    // seconds of its own.
    ASSERT_TRUE(d.TiempoInterface(QStringLiteral("4.512"), QStringLiteral("007"), QStringLiteral("4.512"), 5).ok());
    vk::test::runFor(t, 1000);
    ASSERT_TRUE(d.TiempoInterface(kNoPassTime, QStringLiteral("0001"), QStringLiteral(""), 0).ok());
    EXPECT_EQ(panel.Label1[0], QStringLiteral("-")) << "a first pass has no time";
    EXPECT_EQ(panel.Label1[5], QStringLiteral("4.512"));
    EXPECT_TRUE(panel.timer(LaneSwitch + 0));
    EXPECT_TRUE(panel.timer(LaneSwitch + 5));
    vk::test::runFor(t, 1000);
    EXPECT_EQ(panel.Label1[5], QStringLiteral("7")) << "007 shows as 7";
    EXPECT_EQ(panel.Label1[0], QStringLiteral("-")) << "each lane has its own switch";
    EXPECT_FALSE(panel.timer(LaneSwitch + 5));
    EXPECT_TRUE(panel.timer(LaneSwitch + 0));
    vk::test::runFor(t, 1000);
    EXPECT_EQ(panel.Label1[0], QStringLiteral("1"));
    EXPECT_FALSE(panel.timer(LaneSwitch + 0));
    // The record keeps the third argument of the pass after the lane's label has gone over to the
    // lap count.
    EXPECT_EQ(panel.RecordCarril[5], QStringLiteral("4.512"));

    t.dialogs->answer(mb::OK);
    // The lanes run from 0 to 7, so 8 is the first one outside. The next call has a valid lane but
    // a lap count that is no number. Each of the two fails and shows a box of its own, so each
    // needs its own queued answer.
    EXPECT_FALSE(d.TiempoInterface(QStringLiteral("5.000"), QStringLiteral("3"), {}, 8).ok());
    t.dialogs->answer(mb::OK);
    EXPECT_FALSE(d.TiempoInterface(QStringLiteral("5.000"), QStringLiteral("x"), {}, 2).ok());
    EXPECT_EQ(t.dialogs->shown().size(), 2);
    EXPECT_EQ(panel.Label1[2], QStringLiteral("-")) << "nothing written for a bad pass";
}

namespace {

// Stands in for a lane panel and keeps what the board writes, for the tests to read. The setters
// for lane, name, pilot and number drop their value, as the board tests don't look at them.
struct FakePanel : InterfacePanel {
    int32_t Carril() const override { return 0; }
    void setCarril(int32_t) override {}
    QString Nombre() const override { return {}; }
    void setNombre(const QString&) override {}
    void setPiloto(const QString&) override {}
    int32_t Dorsal() const override { return 0; }
    void setDorsal(int32_t) override {}
    int32_t CodigoPiloto() const override { return 0; }
    void setCodigoPiloto(int32_t) override {}
    void setPosicion(int32_t v) override { posicion = v; }
    void Clear() override { added.clear(); }
    int32_t Vueltas() const override { return vueltas; }
    void setVueltas(int32_t v) override { vueltas = v; }
    int32_t Tiempo() const override { return tiempo; }
    void setTiempo(int32_t v) override { tiempo = v; }
    int32_t VueltasPasada() const override { return pasada; }
    void setVueltasPasada(int32_t v) override { pasada = v; }
    void setFast(int32_t v) override { fast = v; }
    void Add(int32_t e) override { added.push_back(e); }
    void setActivado(bool on) override { activado = on; }
    int32_t Posicion() const override { return posicion; }
    void setColorFondoPiloto(uint32_t c) override { colour = c; }
    void moveTo(int l, int tp) override { left = l; top = tp; }
    void setVisible(bool on) override { visible = on; }

    // The starting values are chosen so that a change shows: `visible` is true, so hiding can be
    // seen, and left and top are -1, which is no slot's place.
    int32_t vueltas = 0, tiempo = 0, pasada = 0, fast = 0, posicion = 0;
    std::vector<int32_t> added;
    bool activado = false, visible = true;
    uint32_t colour = 0;
    int left = -1, top = -1;
};

// The board gets pointers into `panels`, so a Board has to stay where it was built. `board` is
// declared last and so destroyed first, while the panels and the app it was given still exist.
struct Board {
    Board()
    {
        std::array<InterfacePanel*, kPanelCount> p{};
        for (int i = 0; i < kPanelCount; ++i) p[static_cast<size_t>(i)] = &panels[static_cast<size_t>(i)];
        board = std::make_unique<Inter32Board>(t.app, p);
    }
    vk::test::TestApp t;
    std::array<FakePanel, kPanelCount> panels;
    std::unique_ptr<Inter32Board> board;
};

}  // namespace

// Slots fill a column of eight from the top, then go on to the next column. Rows are 1260 apart,
// so slot 7 has its top at 540 + 7 * 1260 = 9360. Columns are 3840 apart, so slot 39, in the
// fifth, has its left at 60 + 4 * 3840 = 15420.
TEST(Inter32Board, SlotsAndWidthBySeats)
{
    EXPECT_EQ(designSlot(0).left, 60);
    EXPECT_EQ(designSlot(0).top, 540);
    EXPECT_EQ(designSlot(7).top, 9360);
    EXPECT_EQ(designSlot(8).left, 3900);
    EXPECT_EQ(designSlot(8).top, 540);
    EXPECT_EQ(designSlot(39).left, 15420);

    // The pairs sit on both sides of each column change: 8 and 9, 16 and 17, 24 and 25, 32 and 33.
    const std::pair<int, int> widths[] = {{1, 3940}, {8, 3940}, {9, 7680}, {12, 7680}, {16, 7680}, {17, 11520},
                                          {24, 11520}, {25, 15435}, {32, 15435}, {33, 19275}, {40, 19275}};
    for (const auto& [seats, width] : widths) {
        EXPECT_EQ(inter32Width(seats, true, 11595), width) << seats;
        // The window shows the fifth column whole.
        EXPECT_GE(inter32Width(seats, true, 11595), designSlot(seats - 1).left + kPanelWidth) << seats;
        // The lowest panel is in the first column, at slot 7 from eight seats on. The height
        // passed in, 8115, is less than that slot's top of 9360, so the result has to grow with
        // the seats.
        EXPECT_GE(inter32Height(seats, 8115), designSlot(std::min(seats, 8) - 1).top + kPanelHeight) << seats;
    }
    EXPECT_EQ(inter32Width(12, false, 11595), 11595) << "other models keep the width";
}

TEST(Inter32Board, OrdenaPlacesPanelsByPosition)
{
    Board b;
    const int seats = 12;
    // Seat 3 leads, seat 0 is ninth, seat 5 has no position yet.
    for (int i = 0; i < seats; ++i) b.panels[static_cast<size_t>(i)].posicion = i + 1;
    // Seats 0, 3 and 8 trade the positions 1, 4 and 9 among themselves, so no two seats share one.
    // Position p belongs in slot p - 1: position 9 goes to slot 8, the top of the second column.
    b.panels[3].posicion = 1;
    b.panels[0].posicion = 9;
    b.panels[8].posicion = 4;
    b.panels[5].posicion = 0;
    // A place that is no slot's, so any move of this panel would show.
    b.panels[5].left = 1234;
    b.board->Ordena(seats);
    EXPECT_EQ(b.panels[3].left, 60);
    EXPECT_EQ(b.panels[3].top, 540) << "the leader stands top left";
    EXPECT_EQ(b.panels[0].left, 3900);
    EXPECT_EQ(b.panels[0].top, 540) << "the ninth at the top of the second column";
    EXPECT_EQ(b.panels[5].left, 1234) << "position 0 keeps its place";
    for (int i = seats; i < kPanelCount; ++i) EXPECT_FALSE(b.panels[static_cast<size_t>(i)].visible) << i;
    EXPECT_TRUE(b.panels[11].visible) << "Ordena shows nothing and hides only the panels beyond the seats";
}

// A race lap reaches its panel as numbers.
TEST(Inter32Board, PassesReachTheirPanel)
{
    Board b;
    FakePanel& p = b.panels[4];
    // The pass holds, in this order, the lap time, the lap count, the best time and the value for
    // VueltasPasada.
    ASSERT_TRUE(b.board->showPass({4321, 12, 4321, 3}, 4).ok());
    EXPECT_EQ(p.vueltas, 12);
    EXPECT_EQ(p.tiempo, 4321);
    EXPECT_EQ(p.pasada, 3);
    EXPECT_EQ(p.fast, 4321) << "a time equal to the best sets the best lap";
    EXPECT_EQ(p.added, std::vector<int32_t>{4321});
    EXPECT_TRUE(p.activado);

    // Cleared so that a write to the best lap would show: 103022 is slower than the best of 4321,
    // and the 0 has to stay.
    p.fast = 0;
    ASSERT_TRUE(b.board->showPass({103022, 13, 4321, 4}, 4).ok());
    EXPECT_EQ(p.tiempo, 103022);
    EXPECT_EQ(p.fast, 0) << "a slower lap leaves the best alone";
    EXPECT_EQ(p.added, (std::vector<int32_t>{4321, 103022}));

    // One answer is queued for two bad calls. The indexes 40 and -1 lie just outside 0 to 39; both
    // calls fail, but only the first shows a box.
    b.t.dialogs->answer(mb::OK);
    EXPECT_FALSE(b.board->showPass({1, 1, 0, 1}, 40).ok());
    EXPECT_FALSE(b.board->showPass({1, 1, 0, 1}, -1).ok());
    EXPECT_EQ(b.t.dialogs->shown().size(), 1) << "a bad seat index once, not per pass";
}

TEST(Inter32Board, CanviColorPilotDarkensEveryPilotLine)
{
    Board b;
    b.panels[17].colour = 0;
    b.board->CanviColorPilot();
    // All forty panels take the colour, with or without a seat, as the call is given no seat
    // count.
    for (const FakePanel& p : b.panels) EXPECT_EQ(p.colour, kIdlePilotColour);
}

TEST(LaneDisplays, LampsFollowThePhases)
{
    FrontPanel panel(ScreenKind::EightLane);
    // One panel goes through all the rows, so their order matters. Phase A6 has green lit after A5
    // but both lamps dark after A1: the outcome depends on what was lit before, and a row can't be
    // moved or tested alone.
    const struct {
        uint8_t fase;
        bool red, green;
    } steps[] = {{0xA1, true, false}, {0xA2, true, false}, {0xA3, false, true}, {0xA5, false, true},
                 {0xA6, false, true}, {0xA4, false, false}, {0xA1, true, false}, {0xA6, false, false}};
    for (const auto& s : steps) {
        phaseLamps(panel, s.fase);
        // The cast makes the phase print as a number; a uint8_t would go to the stream as a
        // character.
        EXPECT_EQ(panel.Sh0, s.red) << std::hex << int(s.fase);
        EXPECT_EQ(panel.Sh1, s.green) << std::hex << int(s.fase);
    }
}

TEST(Inter32Board, WhatTheLoadShowsAndWhatTheKeysOpen)
{
    EXPECT_TRUE(pilotChangeShown(RaceKind::TimeTeams));
    EXPECT_TRUE(pilotChangeShown(RaceKind::DigitalTeams));
    for (int kind : {0, 1, 3, 4, 7, 9}) EXPECT_FALSE(pilotChangeShown(RaceKind::fromIndex(kind))) << kind;
    // The front panel needs both the interface model and more than eight lanes: 9 is the first
    // count that shows it, and 12 lanes with another model don't.
    EXPECT_TRUE(frontPanelShown(CounterModel::Interface, 9));
    EXPECT_FALSE(frontPanelShown(CounterModel::Interface, 8));
    EXPECT_FALSE(frontPanelShown(CounterModel::Korvat300, 12));
    EXPECT_EQ(inter32Seats(nullptr), 0) << "no run, no panels";
    ActiveRun run{RunDefinition{}};
    // Seats are the lanes plus the additional ones, 12 + 2 = 14, limited to the forty panels: 40 +
    // 3 gives 40.
    vk::test::facts(run).NumCarriles = 12;
    vk::test::facts(run).AdicionalsManga = 2;
    EXPECT_EQ(inter32Seats(&run), 14);
    vk::test::facts(run).NumCarriles = 40;
    vk::test::facts(run).AdicionalsManga = 3;
    EXPECT_EQ(inter32Seats(&run), 40);

    const QStringList mensajes = inter32Texts().mensajes(2, 3);
    const auto add = lapCorrectionFor(QLatin1Char('+'), mensajes);
    // Has to be an ASSERT, as the lines below read through `add`. A key other than plus or minus
    // gives an empty result, as the last check shows.
    ASSERT_TRUE(add);
    EXPECT_EQ(add->prompt, QStringLiteral("Enter lane to add lap."));
    EXPECT_EQ(add->caption, QStringLiteral("++++++++++"));
    EXPECT_EQ(add->laneBox, QStringLiteral("  "));
    const auto remove = lapCorrectionFor(QLatin1Char('-'), inter32Texts().mensajes(1, 3));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->prompt, QStringLiteral("Entre el carril en el que restar una vuelta."));
    EXPECT_EQ(remove->caption, QStringLiteral("----------"));
    EXPECT_FALSE(lapCorrectionFor(QLatin1Char('x'), mensajes));
}

TEST(InterfaceTexts, BothLanguagesHaveEveryKey)
{
    // Goes through every entry of both tables, so a new text that lacks one of its languages fails
    // here under its key.
    for (const LanguageTable* t : {&interfaceTexts(), &inter32Texts()})
        for (const TextEntry& e : t->entries()) {
            EXPECT_FALSE(e.cast.isEmpty()) << e.key.toStdString();
            EXPECT_FALSE(e.eng.isEmpty()) << e.key.toStdString();
        }
    // Language 1 is Spanish and language 2 English.
    EXPECT_EQ(inter32Texts().text(QStringLiteral("Command1"), 1), QStringLiteral("Cambio Piloto"));
    EXPECT_EQ(inter32Texts().text(QStringLiteral("Command1"), 2), QStringLiteral("Change Pilot"));
}

}  // namespace displays_test
