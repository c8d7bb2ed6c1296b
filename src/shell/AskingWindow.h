#pragma once
// Which window a box belongs to.
#include <QPointer>
#include <QWidget>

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

// While it stands, a box belongs to `window` (or to a dialog open over it),
// whatever window is active: a question a window's own timer asks is that
// window's, and brings it in front of the others.
class AskingFor {
public:
    explicit AskingFor(QWidget* window);
    ~AskingFor();
    AskingFor(const AskingFor&) = delete;
    AskingFor& operator=(const AskingFor&) = delete;

private:
    QPointer<QWidget> previous_;
};

}  // namespace vk
