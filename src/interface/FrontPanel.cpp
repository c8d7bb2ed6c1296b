/*
 * Puts a new panel into its idle state, with the differences between the two screen kinds.
 */
#include "FrontPanel.h"

namespace vk::iface {

FrontPanel::FrontPanel(ScreenKind k) : kind(k)
{
    // The tags are state, not display text: InterfaceClock starts a race on CmdGo "1" and stops it
    // on "0", and reads CmdPause the same way for pause and resume.
    CmdGo = {QStringLiteral("go!"), QStringLiteral("1"), colour::Yellow, true, true};
    CmdMode = {QStringLiteral("Mode"), QStringLiteral("1"), colour::Yellow, true, true};
    Cmd0000 = {QStringLiteral("0 0 0 0"), {}, colour::Yellow, true, true};
    Cmd09 = {QStringLiteral("0-9"), {}, colour::Yellow, true, true};
    // Disabled until a race starts; go() enables it.
    CmdPause = {QStringLiteral("Pause"), QStringLiteral("1"), colour::Yellow, false, true};
    if (eightLane())
        CmdLapsTime = {QStringLiteral("Cronos"), QStringLiteral("1"), colour::White, true, true};
    else
        CmdLapsTime = {QStringLiteral("Chronos"), {}, colour::Yellow, true, false};

    // The fill must come first, as entries 0 and 1 are then overwritten with the settings display.
    Label1.fill(QStringLiteral("-"));
    Label1[0] = QStringLiteral("P-TI");
    Label1[1] = QStringLiteral("00.00.0");
    Label1Visible.fill(true);
    valueAlign = eightLane() ? Align::Right : Align::Center;
    caption = eightLane() ? QStringLiteral("KorvatINTERFACE - 1") : QStringLiteral("Interface");

    mskTime = {QStringLiteral("##.##.#"), {}, 6, 7, 0, false};
    mskMinimo = {QStringLiteral("##.##"), {}, 5, 5, 0, false};
    mskVueltas = {QStringLiteral("##.###"), {}, 6, 6, 0, false};
}

}  // namespace vk::iface
