#pragma once
// The lane panels of the 40-panel interface screen as the live
// classification reaches them: their laps and positions, and the screen's
// Ordena. A panel the screen could not create takes no values; once the
// screen is gone no panel does.
#include "LiveClassification.h"

#include <QPointer>

namespace vk {

namespace iface {
class frmInter32;
}

class Inter32LanePanels : public ClassificationPanels {
public:
    explicit Inter32LanePanels(iface::frmInter32* screen);
    void setVueltas(int panel, int64_t laps) override;
    void setPosicion(int panel, int position) override;
    void Ordena() override;

private:
    QPointer<iface::frmInter32> screen_;
};

}  // namespace vk
