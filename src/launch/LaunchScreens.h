#pragma once
// The run windows a start shows, asked of the one that owns them (the run
// windows), not of the workspace.
#include "ErrorInfo.h"

namespace vk {

class LaunchScreens {
public:
    virtual ~LaunchScreens() = default;
    // The race screen, loaded hidden by the start, shown.
    virtual void showRaceScreen() = 0;
    // The timed-heat screen shown and prepared for `lanes` lanes.
    virtual Status showTimedHeatScreen(int lanes) = 0;
    // The 40-panel screen, loaded when it is not, shown.
    virtual void showInter32() = 0;
    // Element 0 of PantallasInterface, shown.
    virtual void showInterface() = 0;
};

}  // namespace vk
