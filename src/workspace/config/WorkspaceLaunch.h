#pragma once
// The workspace's side of a run's start and of its race screen: what the
// race panel's start (RaceLaunch) and the quick race's (QuickRaceLaunch)
// read and change on the workspace's tabs, and the message table the race
// screen shows its phases with. Owned by the workspace; the program hands it
// to the launches and to the run's life, which hands it to each race screen.
#include "QuickRaceLaunch.h"
#include "RaceLaunch.h"
#include "RaceScreenHost.h"

namespace vk {

class frmConfig;

class WorkspaceLaunch : public LaunchWorkspace, public QuickLaunchWorkspace, public WorkspaceMessages {
public:
    explicit WorkspaceLaunch(frmConfig& workspace) : w_(workspace) {}

    // ---- both starts -------------------------------------------------------
    QString mensaje(int n) const override;

    // ---- the race panel (tab "Carreras") -------------------------------------
    LaunchPanel panel() const override;
    bool validaCambioCarril() override;
    void setGroupingsText(const QString& text) override;
    void generateGroupings() override;
    void setHeatGridRowStyle() override;
    void lockRacePanel() override;
    void commonEnd() override;

    // ---- the quick race's tab ------------------------------------------------
    QuickLaunchPanel quickPanel() const override;
    void hideRunPanels() override;
    bool validaCambioCarrilR() override;
    QString quickLaneChangeList() const override;
    void quickToolbarOff() override;
    void disableRacesTab() override;

    // ---- the race screen -----------------------------------------------------
    QStringList workspaceMensajes() const override;

private:
    frmConfig& w_;
};

}  // namespace vk
