#pragma once
// The quick race's start, `Command17_Click`: the quick race shown in its tab
// runs on the race screen, with the link, the lap table and the heat loading
// of a race. What marks it as a quick race for the rest of the program is
// the state it leaves: a quick race's run and the races tab disabled.
//
// Every check and the binding of the quick race's own file come before
// anything is started: a refusal, or a file that cannot be bound, leaves the
// link stopped and the run state as it was, so no lap can be written to
// another race's file. The quick race has no additional seats and no
// groupings: those run values are cleared. The run is a quick race's from
// its start, before any event runs, so the first frames of the heat reach
// the race heat. The race screen is loaded before the link starts, so that
// a screen left open by the run before, which stops the link as it unloads,
// cannot leave the new heat unheard.
//
// The rules live here; what the start reads and changes on the workspace
// goes through QuickLaunchWorkspace, which the workspace implements; what it
// does to the run's windows and link through LaunchWindows (the run's life)
// and LaunchScreens (the run windows).
#include "CounterModel.h"
#include "ErrorInfo.h"
#include "LaunchScreens.h"
#include "LaunchWindows.h"
#include "RaceServices.h"

#include <QString>

namespace vk {

class Arvendo;
class RaceSession;
struct RunDefinition;

// The quick race tab and the workspace as the start reads them.
struct QuickLaunchPanel {
    bool runPanelOpen = false;  // the race panel PanCarrera or the practice panel PanEntre is shown
    QString name;               // txtNomCarreraR: the stored name ("Final#")
    QString lanesText;          // txtCarrilesR
    QString heatsText;          // txtMangasR
    QString lblMangaAct;        // the heat to run
    CounterModel model;         // cmbContaV(0)
};

// What the quick race's start reads and changes on the workspace (the
// workspace answers for its tabs itself).
class QuickLaunchWorkspace {
public:
    virtual ~QuickLaunchWorkspace() = default;
    virtual QuickLaunchPanel quickPanel() const = 0;
    // Entry n of the workspace's message table.
    virtual QString mensaje(int n) const = 0;
    // PanCarrera, then PanEntre, hidden.
    virtual void hideRunPanels() = 0;
    // ValidaCambioCarrilR of the quick race tab: the box normalised, its
    // message shown; the normalised list through quickLaneChangeList().
    virtual bool validaCambioCarrilR() = 0;
    virtual QString quickLaneChangeList() const = 0;
    // Estado8 = "333333", applied with BarChk.
    virtual void quickToolbarOff() = 0;
    // Tab 1 ("Carreras") of SSTab1 disabled.
    virtual void disableRacesTab() = 0;
};

class QuickRaceLaunch : public QuickRaceStart {
public:
    // `workspace` is the quick race tab's side of the start; `windows` the
    // run's; `screens` show the run windows.
    QuickRaceLaunch(Arvendo& app, RaceSession& session, QuickLaunchWorkspace& workspace, LaunchWindows& windows,
                    LaunchScreens& screens);

    // Command17_Click: true when the quick race was started.
    bool Command17_Click() override;
    // The quick race run `fixed` started again on heat `manga` (its
    // "Repetir Manga"): from what the run fixed at its start, whatever the
    // quick race tab shows now.
    bool relaunch(const RunDefinition& fixed, int manga);

private:
    // The quick race `fixed`, on heat `heat` (0: the heat of the run state).
    bool runQuickRace(const RunDefinition& fixed, int heat);
    void report(const Status& s);
    Status bindQuickRaceFile(const QString& name);

    Arvendo& app_;
    RaceSession& session_;
    QuickLaunchWorkspace& ws_;
    LaunchWindows& w_;
    LaunchScreens& screens_;
};

}  // namespace vk
