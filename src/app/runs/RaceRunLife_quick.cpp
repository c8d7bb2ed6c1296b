// What the quick race's start and its classification ask of the workspace's
// windows; the start's rules are QuickRaceLaunch's.
#include "RaceRunLife.h"

#include "TabQuickRace.h"
#include "TabRaces.h"
#include "frmConfig.h"


namespace vk {

void RaceRunLife::wireQuickRace()
{
    quickLaunch_ = std::make_unique<QuickRaceLaunch>(app_, session_, *this, screens_);
    w_.tabRapida->openGeneral = [this](const TabQuickRace::GeneralArgs& a) {
        screens_.showGeneral(GeneralPrintArgs{a.Mirec, a.Miorder, a.Mibase, a.Numcarrils, a.Pasada, a.raceName});
    };
}

QuickLaunchPanel RaceRunLife::quickPanel() const
{
    // The races tab's panels count whichever tab is shown.
    return w_.tabRapida->launchPanel(w_.tabCurses->runPanelOpen(), w_.counterModel());
}

void RaceRunLife::hideRunPanels() { w_.tabCurses->hideRunPanels(); }

bool RaceRunLife::validaCambioCarrilR() { return w_.tabRapida->ValidaCambioCarrilR(); }

QString RaceRunLife::quickLaneChangeList() const { return w_.tabRapida->laneChangeList(); }

void RaceRunLife::quickToolbarOff() { w_.applyEstado(frmConfig::TRapida, estado::Off); }

void RaceRunLife::disableRacesTab() { w_.setTabEnabled(frmConfig::TCurses, false); }

}  // namespace vk
