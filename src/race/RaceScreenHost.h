#pragma once
// What the race screen asks of the parts of the run around it, each through
// its own interface: the workspace (its message table), the run's life (the
// hand-back at its unload, the port, the repeat of a heat), the run windows
// (the windows its tools open, the teardown), the corrections (the boxes of
// its correction tools) and the held laps. Handed over by whoever opens the
// screen (the run windows); the screen reports a missing one by its name.
#include "ErrorInfo.h"
#include "RaceScreenRules.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>

class QObject;

namespace vk {

class HeatFlow;
class RaceHeatServices;

// The workspace's message table (the phases' status texts are there), as
// the race screen reads it (the workspace). The running race itself is the
// session's fixed run, never a box.
class WorkspaceMessages {
public:
    virtual ~WorkspaceMessages() = default;
    virtual QStringList workspaceMensajes() const = 0;
};

// What the race screen asks of the run's life.
class RaceScreenHost {
public:
    virtual ~RaceScreenHost() = default;

    // ---- unload ------------------------------------------------------------
    // The race panel unlocked, the link's reader and decoder off, tab 1
    // enabled and, after a quick race, the quick-race toolbar state.
    virtual void raceScreenUnloaded(bool quickRace) = 0;

    // ---- the link --------------------------------------------------------
    // "Resetear puerto": the port closed and opened again; the reader is
    // switched on only when `readerOn` (the coma panel keeps it off). A
    // port that does not open is told to the operator there.
    virtual Status resetPort(bool readerOn) = 0;

    // ---- heat sequencing -------------------------------------------------
    // A repeated heat starts again: btnGOC_Click for a race, lblMangaAct = manga
    // and Command17_Click for a quick race. Asked from inside the screen's
    // own click: the host queues it, so it runs once that click has returned
    // and leaves the old screen's deletion to the event loop.
    virtual void restartHeat(bool quickRace, int manga) = 0;
};

// The run windows the race screen's tools open, and their teardown (the
// run windows' owner).
class RaceScreenWindows {
public:
    virtual ~RaceScreenWindows() = default;
    // CerrarCarrera: every window but the workspace and the main window; it
    // asks nothing. Before it, the screen learns whether the other run
    // windows let go by their own rules (mayCloseRun), then their questions
    // are put, while nothing closes yet (askBeforeClosing); either false
    // keeps the screen too (vk::RunWindows).
    virtual bool mayCloseRun(const QObject* asker) = 0;
    virtual bool askBeforeClosing(const QObject* asker) = 0;
    virtual void CerrarCarrera() = 0;
    virtual void showDiagnostics() = 0;        // frmDebug
    // The "carreragen" tool: shows the provisional standings, or closes
    // them when they are shown.
    virtual void toggleStandings() = 0;        // frmCarreraGen
    virtual void showInter32() = 0;            // frmInter32
    virtual void showGeneral(const GeneralPrintArgs& args) = 0;  // frmGeneral, modeless
    // The race clock on the 40-panel screen's caption, while that screen is
    // loaded (never loading it).
    virtual void setInter32Caption(const QString& text) = 0;
};

// The correction boxes of the race screen's tools (the corrections of a
// running heat).
class RaceScreenCorrections {
public:
    virtual ~RaceScreenCorrections() = default;
    // frmMasMenos, modal: prompt, caption ("++++++++++" / "----------") and lane box.
    virtual void showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox) = 0;
    // frmModMan, modal.
    virtual void showManualEntry() = 0;
};

// The laps (and the heat's other writes) the race file has not taken yet.
class HeatHeldLaps {
public:
    virtual ~HeatHeldLaps() = default;
    // Writes the held laps and steps again, in the order they came, and
    // returns how many are still held, not counting those of heat
    // `erasedHeat` of the race file (0: none), which are erased with that
    // heat.
    virtual HeldWrites writeHeldLaps(int erasedHeat) = 0;
    // The records of heat `manga` were erased from the race file: its laps
    // still held go with them.
    virtual void heatErased(int manga) = 0;
};

// What a race screen is handed as it is made: each service by the part of
// the run that does the work. A service left null is reported by its name
// at the screen's first use of it.
struct RaceScreenServices {
    // The running heat's flow the screen shows (null: the screen runs one of
    // its own, as a screen shown alone does).
    std::shared_ptr<HeatFlow> flow;
    WorkspaceMessages* messages = nullptr;  // null: the phases show no status text
    RaceScreenHost* host = nullptr;
    RaceScreenWindows* windows = nullptr;
    RaceScreenCorrections* corrections = nullptr;
    HeatHeldLaps* heldLaps = nullptr;
    RaceHeatServices* heat = nullptr;
};

}  // namespace vk
