#pragma once
// What an interface screen shows of the device's front panel, as plain
// values: its keys, the settings and lane displays, the lamps, the edit
// boxes and the screen's timers. The settings editor, the race clock and the
// lane displays change it; the window copies it onto its controls after
// every handler. One instance per screen.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace vk::iface {

enum class ScreenKind { EightLane, FortyPanel };

// Colours as the controls take them (0x00BBGGRR).
namespace colour {
constexpr uint32_t Yellow = 0x80FFFF;   // keys while idle
constexpr uint32_t Green = 0x00FF00;    // go! while running
constexpr uint32_t Grey = 0xC8D0D8;     // keys while paused
constexpr uint32_t White = 0xFFFFFF;
}  // namespace colour

// The screen's timers. Switching a timer on (again) starts its interval anew.
enum PanelTimer : int {
    EditTimer = 0,     // Timer1, 6000 ms: end of a settings edit
    ClockTimer = 1,    // Timer3, 1000 ms: the race clock
    StartDelay = 2,    // Timer6 (8-lane, 3000 ms) / Timer5 (40-panel, 2000 ms)
    PauseRepeat = 3,   // Timer2 of the 40-panel screen, 500 ms
    FinRepeat = 4,     // Timer4 of the 40-panel screen, 500 ms
    LaneSwitch = 8,    // Timer2(0..7) of the 8-lane screen, 2000 ms: LaneSwitch + lane index
    TimerCount = 16,
};

enum class Align { Left, Right, Center };

struct PanelButton {
    QString caption;
    QString tag;
    uint32_t color = colour::Yellow;
    bool enabled = true;
    bool visible = true;
};

// A masked edit box of the settings editor. `cursor` is the 1-based place
// the next "0 0 0 0" press selects (0: the first character is selected;
// closedCursor: the box is closed). `selected` is the character shown
// highlighted (1-based), 0 for none.
struct MaskedBox {
    QString mask;
    QString text;
    int cursor = 0;
    int closedCursor = 0;
    int selected = 0;
    bool visible = false;
};

struct FrontPanel {
    explicit FrontPanel(ScreenKind k);

    ScreenKind kind;
    bool eightLane() const { return kind == ScreenKind::EightLane; }

    PanelButton CmdGo, CmdMode, Cmd0000, Cmd09, CmdPause, CmdLapsTime;
    // Label1(0) mode name, Label1(1) value; on the 8-lane screen Label1(k)
    // is also the display of lane k + 1.
    std::array<QString, 8> Label1;
    std::array<bool, 8> Label1Visible{};
    Align valueAlign = Align::Right;
    bool frmPanVisible = true;  // 40-panel settings frame
    MaskedBox mskTime, mskMinimo, mskVueltas;
    bool Sh0 = false, Sh1 = false;  // lamps, red and green (8-lane)
    QString caption;                // the window's caption
    QString Label4, Label5;         // hidden labels of the repeat timers (40-panel)

    // Per-lane texts of the 8-lane screen (index = lane - 1).
    std::array<QString, 8> TiempoCarril, VueltasCarril, RecordCarril;

    // ---- timers -----------------------------------------------------------
    bool timer(int t) const { return timers_[static_cast<size_t>(t)]; }
    void setTimer(int t, bool on)
    {
        timers_[static_cast<size_t>(t)] = on;
        if (timerSwitch) timerSwitch(t, on);
    }
    // Told every time a timer is switched (the window's QTimers follow).
    std::function<void(int, bool)> timerSwitch;

private:
    std::array<bool, TimerCount> timers_{};
};

}  // namespace vk::iface
