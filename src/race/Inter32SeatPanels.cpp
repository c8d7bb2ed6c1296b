/*
 * Writes a seat onto its lane panel, or blanks and hides the panel; both paths clear the previous
 * heat's figures through emptyFigures, so a reused panel keeps none of them.
 */
#include "Inter32SeatPanels.h"

#include "frmInter32.h"

#include <algorithm>
#include <limits>

namespace vk {

namespace {
constexpr int kPanels = 40;

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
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

void Inter32SeatPanels::showSeat(int panel, const LanePanelSeat& seat)
{
    // Panels run from 0 to 39; the screen pointer turns null once the screen is destroyed.
    if (!screen_ || panel < 0 || panel >= kPanels) return;
    iface::InterfacePanel* p = screen_->ZelqiInterface1(panel);
    if (!p) return;
    const int32_t team = panelNumber(seat.Dorsal);
    p->setCarril(panelNumber(seat.Carril));
    emptyFigures(*p);
    p->setNombre(seat.Nombre);
    p->setPosicion(panelNumber(seat.Posicion));
    p->setDorsal(team);
    // emptyFigures has already blanked the driver's name, so with no driver known it stays blank.
    if (driverOf) {
        // The team's driver as the run holds it, shown as a driver change
        // shows him.
        const SeatDriver d = team != 0 ? driverOf(team) : SeatDriver{};
        // Written even when the code is 0, so the driver of the panel's previous team does not
        // remain.
        p->setCodigoPiloto(panelNumber(d.code));
        if (d.code != 0) {
            p->setPiloto(d.name);
            p->setColorFondoPiloto(0);
        }
    }
    p->setVisible(true);
}

void Inter32SeatPanels::hidePanel(int panel)
{
    if (!screen_ || panel < 0 || panel >= kPanels) return;
    iface::InterfacePanel* p = screen_->ZelqiInterface1(panel);
    if (!p) return;
    p->setCarril(0);
    emptyFigures(*p);
    p->setNombre(QString());
    p->setPosicion(0);
    p->setDorsal(0);
    p->setVisible(false);
}

}  // namespace vk
