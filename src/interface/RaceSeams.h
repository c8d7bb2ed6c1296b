#pragma once
// What the interface screens need of the windows around them, as small typed
// interfaces wired by whoever opens the screens: the race screen's clock
// label, the closing of the run windows, and the correction windows.
#include "RaceServices.h"

#include <QString>

namespace vk::iface {

class RaceScreenClock {
public:
    virtual ~RaceScreenClock() = default;
    // Whether the race screen is loaded; the interface clock never loads it.
    virtual bool raceScreenLoaded() const = 0;
    // Writes the race screen's clock label lblTemps.
    virtual void setRaceClockText(const QString& text) = 0;
};

// CerrarCarrera: the application's run-close service (RaceServices.h).
using RunWindows = vk::RunWindows;

class CorrectionWindows {
public:
    virtual ~CorrectionWindows() = default;
    // frmMasMenos, modal, with its prompt lblMasMenos, its caption
    // ("++++++++++" adds, "----------" removes) and its lane box mskMasMenos.
    virtual void showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox) = 0;
    // frmPilotsEquips, modal: the pilot change of a team.
    virtual void showPilotChange() = 0;
};

}  // namespace vk::iface
