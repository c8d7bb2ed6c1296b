#pragma once
// What joins the practice to the workspace: the practice screen frmEntrena
// shown and laid out by the practice start (btnGO), the practice run object
// registered with the link under "frmEntrena" while the screen is loaded,
// the next turn (the panel's rotation, then its start again), the screen's
// unload, and the practice statistics frmEntrenaGen opened by "Estadística
// general". One instance per workspace (main, tests).
#include "ErrorInfo.h"
#include "HistorialWriter.h"
#include "PracticeRun.h"
#include "RaceServices.h"
#include "frmEntrena.h"
#include "frmEntrenaGen.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace vk::panels {
class PanelLibraries;
}
namespace vk::iface {
class frmInterface;
}

namespace vk {

class frmConfig;

class PracticeScreens : public QObject, public practice::PracticeObserver {
    Q_OBJECT
public:
    // `runWindows` closes the run's windows when the practice screen unloads;
    // `writer` writes the practice's laps (the program's: the laps its file
    // cannot take yet wait with the race's, tried again until it can).
    PracticeScreens(frmConfig& workspace, panels::PanelLibraries& libraries, RunWindows& runWindows,
                    HistorialWriter& writer);
    ~PracticeScreens() override;

    // The practice start's screen step: loads frmEntrena when it is not
    // loaded, prepares it for `lanes` lanes and shows it. A lane count
    // outside 1 to 32 is refused with a message (the refusal is reported
    // here, so it returns no failure for the caller to report again).
    Status showPracticeScreen(int lanes);
    // "Estadística general": the statistics of the practice in `file`.
    void openStatistics(const QString& file);

    frmEntrena* screen() const { return screen_; }
    frmEntrenaGen* statistics() const { return statistics_; }
    practice::PracticeRun& run() { return *run_; }
    HistorialWriter& writer() { return writer_; }

    // The 8-lane interface screen of port p (models 4 and 64); unset: none.
    std::function<iface::frmInterface*(int port)> interfaceScreen;
    // The link diagnostics window (the screen's Ctrl+Alt+D); unset: none.
    std::function<void()> showDebug;
    // "Siguiente turno" of the practice screen: the running practice's next
    // turn (the run windows').
    std::function<void()> nextTurn;
    // A lap the practice file did not take waits in the writer: its retry
    // runs (the held laps').
    std::function<void()> lapsHeld;
    // Where new windows go (the main window's area); unset: top-level.
    std::function<QWidget*()> windowParent;
    // Called on each window made (tests size and place them).
    std::function<void(QWidget*)> prepareWindow;

    // practice::PracticeObserver: the interface screen's lap, and its lamps
    // at the device's phases.
    void practiceLap(const practice::PracticeLap& lap) override;
    void practicePhase(const link::PhaseEvent& e) override;

private:
    // A lap or phase that finds no 8-lane screens wired.
    void unwiredOnTheLapRoad();
    void screenUnloaded();

    frmConfig& w_;
    panels::PanelLibraries& libraries_;
    RunWindows& runWindows_;
    HistorialWriter& writer_;
    std::unique_ptr<practice::PracticeRun> run_;
    QPointer<frmEntrena> screen_;
    QPointer<frmEntrenaGen> statistics_;
};

}  // namespace vk
