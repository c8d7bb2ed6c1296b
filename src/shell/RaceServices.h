#pragma once
// Typed services between the subsystems: what the workspace and the run
// screens ask of the race launch and of each other. Plain interfaces with
// typed arguments, wired in main (tests wire their own) on the application
// context's RaceServices. A service nobody wired is never silent: its calls
// are reported through TrataError (or return the failure, where the call
// returns a Status) so that a missing piece shows at once.
#include "ErrorInfo.h"

#include <QString>
#include <memory>

namespace vk {

class Arvendo;

// Starting runs from the workspace (race loading and launch).
class RunLauncher {
public:
    virtual ~RunLauncher() = default;
    // btnGOC_Click: the race panel's start of the race or of its timed heat;
    // the race screen's "Repetir manga" starts a race's heat again through it.
    virtual void startRace() = 0;
    // Command17_Click: the start of the quick race shown in its tab.
    virtual void startQuickRace() = 0;
};

// CargaManga: loads heat `manga` into the run screen named `formulario`
// ("frmCarreraVPT", "Crono", "frmEntrena").
class HeatLoad {
public:
    virtual ~HeatLoad() = default;
    virtual Status loadHeat(const QString& formulario, int manga) = 0;
};

// CerrarCarrera: unloads every window but the workspace and the main window.
class RunWindows {
public:
    virtual ~RunWindows() = default;
    virtual void CerrarCarrera() = 0;
    // Before the workspace closes, and the program with it: laps counted in
    // a run that the race file has not taken yet are written again; when
    // some still are not, the operator is told how many and may stay
    // (false). Run windows that never ran a heat hold none: true.
    virtual bool mayCloseWorkspace() = 0;
    // While on, the workspace's close has had the operator's answer to the
    // laps still held: the run screens it closes do not ask again.
    virtual void setClosingWithWorkspace(bool) {}
};

class RaceServices {
public:
    explicit RaceServices(Arvendo& app);
    ~RaceServices();
    RaceServices(const RaceServices&) = delete;
    RaceServices& operator=(const RaceServices&) = delete;

    // Wiring; null unwires. The services must outlive the context or be
    // unwired first.
    void setLauncher(RunLauncher* s) { launcher_ = s; }
    void setHeatLoad(HeatLoad* s) { heatLoad_ = s; }
    void setRunWindows(RunWindows* s) { runWindows_ = s; }

    // The wired service, or a stand-in that reports every call as an
    // invalid procedure naming the procedure that is missing.
    RunLauncher& launcher();
    HeatLoad& heatLoad();
    RunWindows& runWindows();

    bool hasLauncher() const { return launcher_ != nullptr; }
    bool hasHeatLoad() const { return heatLoad_ != nullptr; }
    bool hasRunWindows() const { return runWindows_ != nullptr; }

    // The error of a call to an unwired service: err::InvalidProcedure with
    // the procedure's name ("btnGOC_Click", "CargaManga", ...).
    static ErrorInfo unwired(const QString& procedure);

private:
    class Unwired;
    RunLauncher* launcher_ = nullptr;
    HeatLoad* heatLoad_ = nullptr;
    RunWindows* runWindows_ = nullptr;
    std::unique_ptr<Unwired> unwired_;
};

}  // namespace vk
