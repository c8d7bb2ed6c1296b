// What the quick race's start and its classification ask of the workspace's
// windows; the start's rules are QuickRaceLaunch's.
#include "RaceRunWindows.h"

#include "TabQuickRace.h"
#include "TabRaces.h"
#include "frmConfig.h"


namespace vk {

void RaceRunWindows::wireQuickRace()
{
    quickLaunch_ = std::make_unique<QuickRaceLaunch>(app_, session_, *this);
    w_.tabRapida->openGeneral = [this](const TabQuickRace::GeneralArgs& a) {
        showGeneral(GeneralPrintArgs{a.Mirec, a.Miorder, a.Mibase, a.Numcarrils, a.Pasada, a.raceName});
    };
}

QuickLaunchPanel RaceRunWindows::quickPanel() const
{
    // The races tab's panels count whichever tab is shown.
    return w_.tabRapida->launchPanel(w_.tabCurses->runPanelOpen(), w_.modelIndex());
}

void RaceRunWindows::hideRunPanels() { w_.tabCurses->hideRunPanels(); }

bool RaceRunWindows::validaCambioCarrilR() { return w_.tabRapida->ValidaCambioCarrilR(); }

QString RaceRunWindows::quickLaneChangeList() const { return w_.tabRapida->laneChangeList(); }

void RaceRunWindows::quickToolbarOff() { w_.applyEstado(frmConfig::TRapida, estado::Off); }

void RaceRunWindows::disableRacesTab() { w_.setTabEnabled(frmConfig::TCurses, false); }

}  // namespace vk
