#pragma once
// CerrarCarrera over the registry of open windows: every window but the
// workspace and the main window is unloaded, hidden ones too, wherever it
// sits (top-level or inside the main window's MDI area).
#include "RaceServices.h"

namespace vk {

class WindowRegistry;

class RunWindowsCloser : public RunWindows {
public:
    explicit RunWindowsCloser(WindowRegistry& registry) : registry_(registry) {}
    // Knows no window whose close refuses or asks: nothing to ask.
    bool mayCloseRun(const QObject*) override { return true; }
    bool askBeforeClosing(const QObject*) override { return true; }
    void CerrarCarrera() override;

private:
    WindowRegistry& registry_;
};

}  // namespace vk
