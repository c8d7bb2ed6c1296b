/*
 * Passes laps and positions from the live classification to the numbered panels of the interface
 * screen, dropping a call when the screen or panel is missing.
 */
#include "Inter32LanePanels.h"

#include "frmInter32.h"

#include <algorithm>
#include <limits>

namespace vk {

namespace {
constexpr int kPanels = 40;
}

Inter32LanePanels::Inter32LanePanels(iface::frmInter32* screen) : screen_(screen) {}

void Inter32LanePanels::setVueltas(int panel, int64_t laps)
{
    if (!screen_ || panel < 0 || panel >= kPanels) return;
    // The panel takes 32 bits: laps below 0 go as 0, and larger counts stop at 2147483647.
    if (iface::InterfacePanel* p = screen_->ZelqiInterface1(panel))
        p->setVueltas(static_cast<int32_t>(std::clamp<int64_t>(laps, 0, std::numeric_limits<int32_t>::max())));
}

void Inter32LanePanels::setPosicion(int panel, int position)
{
    if (!screen_ || panel < 0 || panel >= kPanels) return;
    if (iface::InterfacePanel* p = screen_->ZelqiInterface1(panel)) p->setPosicion(position);
}

void Inter32LanePanels::Ordena()
{
    if (screen_) screen_->Ordena();
}

}  // namespace vk
