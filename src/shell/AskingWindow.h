#pragma once
// Which window a box belongs to.
class QWidget;

namespace vk {

// The window a box opened now belongs to: the window the operator is working
// in (the open modal dialog, else the active window), or `fallback` when the
// program has no active window. A notice in front gives way to its own
// window. The box is made that window's child (so transient for it), and the
// window manager keeps the window in front of every other of the program
// while the box is open and gives it back the focus when the box closes.
QWidget* askingWindow(QWidget* fallback = nullptr);

// After a box: its window is again the active one, in front, as when the
// box was asked. Nothing when the window has gone or is hidden.
void giveBackTo(QWidget* owner);

}  // namespace vk
