#pragma once
// What the race screen asks of the windows around it: the workspace's
// values it reads, the hand-back at its unload, the teardown of the run
// windows, and the windows its tools open. Wired by whoever opens the
// screen (the launch's windows); the screen reports a missing host.
#include "ErrorInfo.h"
#include "HeatCommands.h"
#include "RaceScreenRules.h"

#include <QString>
#include <QStringList>
#include <cstddef>

namespace vk {

class RaceScreenHost {
public:
    virtual ~RaceScreenHost() = default;

    // ---- the workspace's values --------------------------------------
    // (The running race itself is the session's fixed run, never a box.)
    // The workspace's message table (the phases' status texts are there).
    virtual QStringList workspaceMensajes() const = 0;

    // ---- unload and teardown -------------------------------------------
    // The race panel unlocked, the link's reader and decoder off, tab 1
    // enabled and, after a quick race, the quick-race toolbar state.
    virtual void raceScreenUnloaded(bool quickRace) = 0;
    // CerrarCarrera: every window but the workspace and the main window.
    // The questions of the run windows whose close asks are put before it,
    // while nothing closes yet (askBeforeClosing); it asks nothing.
    virtual void askBeforeClosing() = 0;
    virtual void CerrarCarrera() = 0;

    // ---- laps the race file has not taken yet -----------------------------
    // Writes the held laps again, in the order they came, and returns how
    // many are still held, not counting those of heat `erasedHeat` of the
    // race file (0: none), which are erased with that heat.
    virtual size_t writeHeldLaps(int erasedHeat) = 0;
    // The records of heat `manga` were erased from the race file: its laps
    // still held go with them.
    virtual void heatErased(int manga) = 0;

    // ---- the link --------------------------------------------------------
    // "Resetear puerto": the port closed and opened again; the reader is
    // switched on only when `readerOn` (the coma panel keeps it off).
    virtual Status resetPort(bool readerOn) = 0;

    // ---- windows the tools open -----------------------------------------
    virtual void showDiagnostics() = 0;        // frmDebug
    // The "carreragen" tool: shows the provisional standings, or closes
    // them when they are shown.
    virtual void toggleStandings() = 0;        // frmCarreraGen
    virtual void showInter32() = 0;            // frmInter32
    // frmMasMenos, modal: prompt, caption ("++++++++++" / "----------") and lane box.
    virtual void showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox) = 0;
    virtual void showManualEntry() = 0;        // frmModMan, modal
    virtual void showGeneral(const GeneralPrintArgs& args) = 0;  // frmGeneral, modeless

    // ---- the race clock ----------------------------------------------------
    // The 40-panel screen's caption shows the race time; the screen is
    // loaded, hidden, when it is not loaded yet.
    virtual void setInter32Caption(const QString& text) = 0;

    // ---- heat sequencing -------------------------------------------------
    // A repeated heat starts again: btnGOC_Click for a race, lblMangaAct = manga
    // and Command17_Click for a quick race. Asked from inside the screen's
    // own click: the host queues it, so it runs once that click has returned
    // and leaves the old screen's deletion to the event loop.
    virtual void restartHeat(bool quickRace, int manga) = 0;
    // The heat operations of the lane rotation, the heat moves and the coma
    // (every heat command but "Repetir manga").
    virtual void heatCommand(HeatCommand command) = 0;
};

}  // namespace vk
