#pragma once
// The race screen's heat operations joined to the workspace's link, the
// heat loader of the run's life and the 40-panel interface screen.
#include "RaceHeatServices.h"

#include <functional>

namespace vk {

class frmConfig;
class RaceRunLife;
class RunScreens;

class RaceHeatLink : public RaceHeatServices {
public:
    RaceHeatLink(frmConfig& workspace, RaceRunLife& life, RunScreens& screens)
        : w_(workspace), life_(life), screens_(screens)
    {
    }

    // GravaOK(True) of the team pilot window, set once that window exists;
    // unset, the end of a team rotation closes the open stints of the teams
    // on the 40-panel screen itself.
    std::function<void()> gravaOK;

    void drainLink(bool empty) override;
    void stopLink() override;
    void resumeLink() override;
    Status loadHeat(int manga) override;
    void ordena() override;
    void moveLanePanels(int seats, const std::vector<uint8_t>& table) override;
    void closeTeamStints() override;

private:
    frmConfig& w_;
    RaceRunLife& life_;
    RunScreens& screens_;
};

}  // namespace vk
