/*
 * Passes the requests of the two launches and the race screen on to the workspace's tabs, keeping
 * no state but a reference; the workspace creates it before its tabs, so calls must wait until
 * buildTabs has run.
 */
#include "WorkspaceLaunch.h"

#include "RacePanel.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "frmConfig.h"

namespace vk {

QString WorkspaceLaunch::mensaje(int n) const { return w_.mensaje(n); }

LaunchPanel WorkspaceLaunch::panel() const { return w_.tabCurses->launchPanel(w_.counterModel()); }

bool WorkspaceLaunch::validaCambioCarril() { return w_.tabCurses->racePanel->ValidaCambioCarril(); }

void WorkspaceLaunch::setGroupingsText(const QString& text) { w_.tabCurses->setGroupingsText(text); }

void WorkspaceLaunch::generateGroupings() { w_.tabCurses->racePanel->generateGroupings(); }

void WorkspaceLaunch::setHeatGridRowStyle() { w_.tabCurses->styleHeatRows(); }

void WorkspaceLaunch::lockRacePanel() { w_.tabCurses->enableRaceControls(false); }

// The opposite of disableRacesTab: here the quick race's tab is the one closed to the operator.
void WorkspaceLaunch::commonEnd()
{
    w_.tabCurses->clearChosenHeat();
    w_.setTabEnabled(frmConfig::TRapida, false);
}

QuickLaunchPanel WorkspaceLaunch::quickPanel() const
{
    // The races tab's panels count whichever tab is shown.
    return w_.tabRapida->launchPanel(w_.tabCurses->runPanelOpen(), w_.counterModel());
}

void WorkspaceLaunch::hideRunPanels() { w_.tabCurses->hideRunPanels(); }

bool WorkspaceLaunch::validaCambioCarrilR() { return w_.tabRapida->ValidaCambioCarrilR(); }

QString WorkspaceLaunch::quickLaneChangeList() const { return w_.tabRapida->laneChangeList(); }

// applyEstado stores the state and sets the toolbar at once, whichever tab is shown.
void WorkspaceLaunch::quickToolbarOff() { w_.applyEstado(frmConfig::TRapida, estado::Off); }

void WorkspaceLaunch::disableRacesTab() { w_.setTabEnabled(frmConfig::TCurses, false); }

// Returned by value: after applyLanguage replaces Mensajes, a caller must ask again to get the new
// texts.
QStringList WorkspaceLaunch::workspaceMensajes() const { return w_.Mensajes; }

}  // namespace vk
