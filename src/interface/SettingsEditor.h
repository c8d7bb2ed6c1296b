#pragma once
// The front panel's settings editor: "Mode" chooses the setting shown,
// "0 0 0 0" opens it in its masked box and moves a one-digit cursor from
// right to left, "0-9" counts the selected digit up and saves the four
// settings to Interface.dat, and the edit timer ends an edit after 6000 ms
// without a press. The settings are the run state's TiempoMinimo,
// TiempoCarrera, VueltasCarrera and VueltasF1.
#include "ErrorInfo.h"
#include "FrontPanel.h"

#include <QString>
#include <optional>

namespace vk {
class Arvendo;
}

namespace vk::iface {

// Values a setting takes when its record is empty.
inline const QString kDefaultTiempoMinimo = QStringLiteral("01.00");
inline const QString kDefaultTiempoCarrera = QStringLiteral("00.03.0");
inline const QString kDefaultVueltasCarrera = QStringLiteral("00.010");
inline const QString kDefaultVueltasF1 = QStringLiteral("00.050");

constexpr int kEditTimeoutMs = 6000;

class SettingsEditor {
public:
    SettingsEditor(Arvendo& app, FrontPanel& panel);

    QString filePath() const;

    // The settings load step of a screen's load: the value label first shows
    // the race time held before the file is read; then the file's four
    // records, with a value for every record that is empty or could not be
    // read (a read failure is reported once, and the editor works on).
    void load();

    // Mode state, the Tag of CmdMode: 1 race time, 4 minimum time, 5 panel
    // hidden (40-panel).
    int mode() const { return panel_.CmdMode.tag.toInt(); }

    void CmdMode_Click();
    void Cmd0000_Click();
    void Cmd09_Click();
    void CmdLapsTime_Click();  // "Cronos" of the 8-lane screen
    // The edit timeout (also run by go! before it reads the race time).
    void Timer1_Timer();

    // Writes the four settings as they stand; failures are reported.
    Status save();

private:
    void showMode(bool setGo);
    void dashLanes();
    void restartEditTimer() { panel_.setTimer(EditTimer, true); }
    void alignByText(const QString& text);
    // Counts up the selected digit of `box` by the table of `limits`;
    // false (reported) when the place holds no digit.
    bool countDigit(MaskedBox& box, const int* cursors, const int* places, const int* limits, int n);

    Arvendo& app_;
    FrontPanel& panel_;
};

// The selected character counted up: a digit equal to `limit` becomes "0",
// any other digit d becomes the first character of d + 1. Nothing when the
// character is not a digit.
std::optional<QChar> countedDigit(QChar c, int limit);

}  // namespace vk::iface
