#pragma once
// The steps of a race lap that follow the run object's tables and lap row,
// as observers of the race heat (no widgets):
//   RaceLapTexts    the seat's total-laps text in the table and the grid, and
//                   the seat's best lap of the heat in the grid, "(03) 12.345";
//   RaceLapSummary  the per-team summary row of the pilot (ResumAfegirDades),
//                   for a seat with a pilot in a race that is no quick race.
#include "ErrorInfo.h"
#include "RaceHeatRun.h"

#include <QString>
#include <functional>

namespace vk {

class Arvendo;
class RaceSession;
class RaceTables;
class TeamSummary;

class RaceLapTexts : public RaceHeatObserver {
public:
    // `totalWord`: the workspace's message 93 ("Total vueltas:" / "Total laps:").
    RaceLapTexts(RaceTables& tables, std::function<QString()> totalWord);
    void raceLap(const RaceLap& lap) override;

private:
    RaceTables& tables_;
    std::function<QString()> totalWord_;
};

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
