#pragma once
// The eight lane displays of the 8-lane screen: each pass shows its time on
// the lane's display for 2000 ms (the lane's switch timer), then the lane's
// lap count until the next pass.
#include "ErrorInfo.h"
#include "FrontPanel.h"

#include <QString>

namespace vk {
class Arvendo;
}

namespace vk::iface {

constexpr int kLaneSwitchMs = 2000;
// The pass time the link gives for a pilot's first pass on a lane.
inline const QString kNoPassTime = QStringLiteral("99.99.999");

// The lamps at the device's phases: the first start step lights the red
// lamp, green swaps it for the green one, the end puts both out and the end
// of a pause puts out the red one. Other phases leave them.
void phaseLamps(FrontPanel& panel, uint8_t fase);

class LaneDisplays {
public:
    LaneDisplays(Arvendo& app, FrontPanel& panel) : app_(app), panel_(panel) {}

    // A pass on lane index `Activar` (0 to 7). An index above 7 or a lap
    // number that is not a number is reported and ends the pass.
    Status TiempoInterface(QString tiempo, const QString& Vuelta, const QString& Record, int Activar);
    // Tick of the lane's switch timer: the display shows the lap count.
    void Timer2_Timer(int lane);

private:
    Arvendo& app_;
    FrontPanel& panel_;
};

}  // namespace vk::iface
