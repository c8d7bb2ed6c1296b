#pragma once
// The step of a race lap that follows the run object's tables and lap row,
// as an observer of the race heat (no widgets): the per-team summary row of
// the pilot (ResumAfegirDades), for a seat with a pilot in a race that is no
// quick race.
#include "ErrorInfo.h"
#include "RaceHeatRun.h"

#include <QString>
#include <functional>

namespace vk {

class Arvendo;
class RaceSession;
class RaceTables;
class TeamSummary;

class RaceLapSummary : public RaceHeatObserver {
public:
    // `failed` hears of a summary write that failed.
    RaceLapSummary(Arvendo& app, RaceSession& session, RaceTables& tables, TeamSummary& summary,
                   std::function<void(const ErrorInfo&)> failed);
    void raceLap(const RaceLap& lap) override;

private:
    Arvendo& app_;
    RaceSession& session_;
    RaceTables& tables_;
    TeamSummary& summary_;
    std::function<void(const ErrorInfo&)> failed_;
};

}  // namespace vk
