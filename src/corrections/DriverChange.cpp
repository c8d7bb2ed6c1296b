/*
 * Applies a driver change in a fixed order: check the choice, find the team's panel, write the
 * stint through ctx.writeStep, and only after that succeeds update the run, the panel and the
 * summary.
 */
#include "DriverChange.h"

#include "Inter32Board.h"
#include "TeamStints.h"

#include <algorithm>

namespace vk::corrections {

Status changeDriver(const std::optional<ChosenDriver>& driver, bool reattribute, const DriverChangeContext& ctx)
{
    if (!driver || driver->codi < 1 || driver->codiEquip < 1)
        return Status::fail(err::InvalidProcedure, QStringLiteral("No driver of a team is chosen"));
    if (!ctx.writeStep) return Status::fail(err::InvalidProcedure, QStringLiteral("The race file is not open"));
    iface::InterfacePanel* panel = nullptr;
    for (iface::InterfacePanel* p : ctx.panels)
        if (p && p->Dorsal() == driver->codiEquip) {
            panel = p;
            break;
        }
    // A given team list outranks the panels: a team in it is on track even without a panel.
    const bool onTrack = ctx.teamsOnTrack.empty()
                             ? panel != nullptr
                             : std::find(ctx.teamsOnTrack.begin(), ctx.teamsOnTrack.end(), driver->codiEquip) !=
                                   ctx.teamsOnTrack.end();
    const DriverChange change{driver->codiEquip, driver->codi, onTrack, ctx.heat, ctx.run, reattribute};
    // Captured by value, so the work stays valid if writeStep runs it after this function has
    // returned.
    const auto work = [change, now = ctx.now](Database& db) { return recordDriverChange(db, change, now); };
    if (Status st = ctx.writeStep(work); !st.ok()) return st;
    if (onTrack && ctx.driverChanged) ctx.driverChanged(driver->codiEquip, driver->codi);
    const QString name = driver->nom + QLatin1Char(' ') + driver->cognoms;
    if (panel) {
        panel->setPiloto(name);
        panel->setCodigoPiloto(int32_t(driver->codi));
        panel->setColorFondoPiloto(0);
    }
    // A failure here comes after the write step succeeded and the panel changed; neither is
    // undone.
    if (ctx.resumAfegirPilot) return ctx.resumAfegirPilot(int32_t(driver->codiEquip), name);
    return {};
}

}  // namespace vk::corrections
