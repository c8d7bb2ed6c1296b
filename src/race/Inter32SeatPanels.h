#pragma once
// The seats of the heat on the lane panels of the 40-panel interface screen:
// what the race screen's preparation writes into panel k for seat k. Once
// the screen is gone every call does nothing.
//
// In a team race the driver of a team is the run's (the open stint's pilot
// when the run started, then each driver change's), never a panel's: a
// panel given a team shows that team's driver as the run holds it, whatever
// panel the team had before, and no driver when the run knows none. A run
// launched again thus shows the drivers it carries on.
#include "RaceScreenModel.h"

#include <QPointer>
#include <functional>

namespace vk {

namespace iface {
class frmInter32;
}

// A team's driver as a panel shows it: his code and his name.
struct SeatDriver {
    int64_t code = 0;  // 0: none
    QString name;
};

class Inter32SeatPanels : public LanePanels {
public:
    explicit Inter32SeatPanels(iface::frmInter32* screen);
    void showSeat(int panel, const LanePanelSeat& seat) override;
    void hidePanel(int panel) override;

    // The run's driver of a team. Unset: the panels' driver codes are left
    // as they are.
    std::function<SeatDriver(int64_t team)> driverOf;

private:
    QPointer<iface::frmInter32> screen_;
};

}  // namespace vk
