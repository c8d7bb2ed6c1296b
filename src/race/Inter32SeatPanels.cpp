#include "Inter32SeatPanels.h"

#include "frmInter32.h"

#include <algorithm>
#include <limits>

namespace vk {

namespace {
constexpr int kPanels = 40;

int32_t panelNumber(qint64 v)
{
    return int32_t(std::clamp<qint64>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Laps, times and pilot of the previous heat go.
void emptyFigures(iface::InterfacePanel& p)
{
    p.setVueltas(0);
    p.setVueltasPasada(0);
    p.setTiempo(0);
    p.setFast(0);
    p.setPiloto(QString());
}
}  // namespace

Inter32SeatPanels::Inter32SeatPanels(iface::frmInter32* screen) : screen_(screen) {}

int32_t Inter32SeatPanels::driverOf(int32_t team, int except) const
{
    if (team == 0) return 0;
    for (int i = 0; i < kPanels; ++i) {
        if (i == except) continue;
        if (iface::InterfacePanel* q = screen_->ZelqiInterface1(i); q && q->Dorsal() == team) return q->CodigoPiloto();
    }
    return drivers_.value(team, 0);
}

void Inter32SeatPanels::keepDriverOf(int panel)
{
    iface::InterfacePanel* p = screen_->ZelqiInterface1(panel);
    if (p && p->Dorsal() != 0) drivers_.insert(p->Dorsal(), p->CodigoPiloto());
}

void Inter32SeatPanels::showSeat(int panel, const LanePanelSeat& seat)
{
    if (!screen_ || panel < 0 || panel >= kPanels) return;
    iface::InterfacePanel* p = screen_->ZelqiInterface1(panel);
    if (!p) return;
    const int32_t team = panelNumber(seat.Dorsal);
    if (p->Dorsal() != team) {
        const int32_t driver = driverOf(team, panel);
        keepDriverOf(panel);
        p->setCodigoPiloto(driver);
    }
    p->setCarril(panelNumber(seat.Carril));
    emptyFigures(*p);
    p->setNombre(seat.Nombre);
    p->setPosicion(panelNumber(seat.Posicion));
    p->setDorsal(team);
    p->setVisible(true);
}

void Inter32SeatPanels::hidePanel(int panel)
{
    if (!screen_ || panel < 0 || panel >= kPanels) return;
    iface::InterfacePanel* p = screen_->ZelqiInterface1(panel);
    if (!p) return;
    keepDriverOf(panel);
    p->setCarril(0);
    emptyFigures(*p);
    p->setNombre(QString());
    p->setPosicion(0);
    p->setDorsal(0);
    p->setVisible(false);
}

}  // namespace vk
