#pragma once
// The seats of the heat on the lane panels of the 40-panel interface screen:
// what the race screen's preparation writes into panel k for seat k. Once
// the screen is gone every call does nothing.
//
// In a team race a panel's driver code (CodigoPiloto) goes into Historial
// with every lap of its seat. It belongs to the team, not to the panel: a
// panel that keeps its team keeps its driver, and one that gets another
// team takes that team's driver as the panels last had it (0 when none had
// it), never the driver of the team that sat there before.
#include "RaceScreenModel.h"

#include <QHash>
#include <QPointer>

namespace vk {

namespace iface {
class frmInter32;
}

class Inter32SeatPanels : public LanePanels {
public:
    explicit Inter32SeatPanels(iface::frmInter32* screen);
    void showSeat(int panel, const LanePanelSeat& seat) override;
    void hidePanel(int panel) override;

private:
    // The team's driver as the panels last showed it: first a panel that
    // still has the team, then what was kept when its panel was reused.
    int32_t driverOf(int32_t team, int except) const;
    void keepDriverOf(int panel);

    QPointer<iface::frmInter32> screen_;
    QHash<int32_t, int32_t> drivers_;  // team -> driver, of teams whose panel went to another
};

}  // namespace vk
