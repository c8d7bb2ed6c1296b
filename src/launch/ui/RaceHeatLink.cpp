/*
 * Passes the race screen's heat operations on to the workspace's link and to the windows of the
 * run. Without a loaded 40-panel screen, ordena and moveLanePanels do nothing. Team stints go to
 * the gravaOK callback when it is set.
 */
#include "RaceHeatLink.h"

#include "LapCounterLink.h"
#include "RaceRunWindows.h"
#include "TrataError.h"
#include "frmConfig.h"
#include "frmInter32.h"

namespace vk {

void RaceHeatLink::drainLink(bool empty)
{
    if (empty)
        w_.Link().drainThenReset();
    else
        w_.Link().drain();
}

void RaceHeatLink::stopLink() { w_.Link().stopTimers(); }

void RaceHeatLink::resumeLink()
{
    w_.Link().drain();
    w_.Link().resumeRun();
}

Status RaceHeatLink::loadHeat(int manga) { return windows_.cargaManga(manga); }

void RaceHeatLink::ordena()
{
    if (iface::frmInter32* s = windows_.inter32()) s->Ordena();
}

void RaceHeatLink::moveLanePanels(int seats, const std::vector<uint8_t>& table)
{
    iface::frmInter32* s = windows_.inter32();
    if (!s) return;
    for (int i = 0; i < seats && i < 40; ++i) {
        iface::InterfacePanel* p = s->ZelqiInterface1(i);
        if (!p) continue;
        const int32_t lane = p->Carril();
        // The table is indexed by the present lane: with {0, 2, 3, 1}, a panel on lane 3 goes to
        // lane 1. A lane outside the table becomes 0.
        p->setCarril(lane >= 0 && size_t(lane) < table.size() ? table[size_t(lane)] : 0);
    }
}

void RaceHeatLink::closeTeamStints()
{
    if (gravaOK) {
        gravaOK();
        return;
    }
    TrataError(w_.app(), Status::fail(err::InvalidProcedure, QStringLiteral("frmPilotsEquips is not available in this version")));
}

}  // namespace vk
