#pragma once
// The seats of the heat on the lane panels of the 40-panel interface screen:
// what the race screen's preparation writes into panel k for seat k. Once
// the screen is gone every call does nothing.
#include "RaceScreenModel.h"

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
    QPointer<iface::frmInter32> screen_;
};

}  // namespace vk
