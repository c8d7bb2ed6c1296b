#pragma once
// Windows on the application context's registry of open windows
// (WindowRegistry): every form puts itself there when it is loaded.
class QWidget;

namespace vk {

class WindowRegistry;

// Registers `window` until it is destroyed. Its close goes through its MDI
// sub-window when it has one, so the frame closes with it; a window that
// accepts its close leaves the registry (it is unloaded) and comes back when
// it is shown again.
void registerWindow(WindowRegistry& registry, QWidget* window);

// Esc closes `window` (through its MDI sub-window when it has one), as it
// closes a dialog: for result windows, whose controls leave Esc alone.
void closeOnEscape(QWidget* window);

}  // namespace vk
