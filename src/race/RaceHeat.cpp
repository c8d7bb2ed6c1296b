/*
 * Creates the run's race heat on first request, so that later callers for the same run share one
 * object.
 */
#include "RaceHeat.h"

namespace vk {

std::shared_ptr<RaceHeat> raceHeatOf(RaceSession& session)
{
    ActiveRun* run = session.activeRun();
    if (!run) return nullptr;
    std::shared_ptr<RaceHeat> heat = run->piece<RaceHeat>();
    if (!heat) {
        heat = std::make_shared<RaceHeat>(session);
        run->keepPiece(heat);
    }
    return heat;
}

}  // namespace vk
