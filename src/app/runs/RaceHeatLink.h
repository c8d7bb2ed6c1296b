#pragma once
// The race screen's heat operations joined to the workspace's link, the
// heat loader of the run's life and the 40-panel interface screen.
#include "RaceHeatServices.h"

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

    void drainLink(bool empty) override;
    void stopLink() override;
    void resumeLink() override;
    Status loadHeat(int manga) override;
    void ordena() override;
    void moveLanePanels(int seats, const std::vector<uint8_t>& table) override;
    void closeTeamStints() override;
    void tellAfterTick(std::function<void()> tell) override;

private:
    frmConfig& w_;
    RaceRunLife& life_;
    RunScreens& screens_;
};

}  // namespace vk
