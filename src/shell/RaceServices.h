#pragma once
// Typed services between the subsystems: what the workspace and the run
// screens ask of the race launch and of the run windows. Plain interfaces
// with typed arguments; the composition root (Program) hands each caller the
// ones it needs, in its constructor or through a setter. A caller that was
// handed none never stays silent: it reports the call through TrataError
// with unwiredService(procedure) (or returns that failure, where the call
// returns a Status), so that a missing piece shows at once.
#include "ErrorInfo.h"

#include <QString>

class QObject;

namespace vk {

// The race panel's start (btnGOC_Click): the race or its timed heat
// (the race launch).
class RaceStart {
public:
    virtual ~RaceStart() = default;
    virtual void btnGOC_Click() = 0;
};

// The start of the quick race shown in its tab (Command17_Click; the quick
// race's launch): true when it started.
class QuickRaceStart {
public:
    virtual ~QuickRaceStart() = default;
    virtual bool Command17_Click() = 0;
};

// CargaManga: loads heat `manga` into the run screen named `formulario`
// ("frmCarreraVPT", "Crono", "frmEntrena").
class HeatLoad {
public:
    virtual ~HeatLoad() = default;
    virtual Status loadHeat(const QString& formulario, int manga) = 0;
};

// CerrarCarrera: unloads every window but the workspace and the main window.
// It asks nothing. A run's windows close together or not at all: the window
// whose close starts the teardown (`asker`, which has put its own rule and
// question already; nullptr: none) first learns whether the others let go
// by their own rules, asking nothing (mayCloseRun: a race screen during a
// heat, an 8-lane screen whose clock runs), then puts their questions once,
// while nothing closes yet (askBeforeClosing: the 8-lane screens' question,
// of a screen the operator sees, and the race screen's own). Either false:
// the asker keeps its window too, and nothing closes.
class RunWindows {
public:
    virtual ~RunWindows() = default;
    virtual bool mayCloseRun(const QObject* asker) = 0;
    virtual bool askBeforeClosing(const QObject* asker) = 0;
    virtual void CerrarCarrera() = 0;
};

// The workspace's close and the laps a run still holds.
class WorkspaceCloseGuard {
public:
    virtual ~WorkspaceCloseGuard() = default;
    // Before the workspace closes, and the program with it: laps counted in
    // a run that the race file has not taken yet are written again; when
    // some still are not, the operator is told how many and may stay
    // (false). A run that never ran a heat holds none: true.
    virtual bool mayCloseWorkspace() = 0;
    // While on, the workspace's close has had the operator's answer to the
    // laps still held: the run screens it closes do not ask again.
    virtual void setClosingWithWorkspace(bool on) = 0;
};

// The error of a call to a service nobody was handed: err::InvalidProcedure
// with the procedure's name ("btnGOC_Click", "CargaManga", ...).
ErrorInfo unwiredService(const QString& procedure);

}  // namespace vk
