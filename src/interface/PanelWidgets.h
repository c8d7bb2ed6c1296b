#pragma once
// Helpers the interface windows share to show a FrontPanel on their
// controls: colours, keys, edit boxes, and the timers that follow the
// panel's timer switches.
#include "ClockTimer.h"
#include "FrontPanel.h"

#include <QColor>
#include <QObject>
#include <array>
#include <functional>

#include <QPushButton>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vk::iface {

// A colour of the 0x00BBGGRR layout.
QColor vbColour(uint32_t c);

void showButton(QPushButton* b, const PanelButton& state);
// A masked box: its text with points and blanks, the selected character
// highlighted and focused while the box is shown.
void showBox(QLineEdit* box, const MaskedBox& state);
QLineEdit* makeBox(QWidget* parent, const QString& name);

// A key whose caption wraps onto more lines when it does not fit its width.
class WrapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// One timer on the program's clock per panel timer, switched as the panel
// switches it; each timeout runs its handler. A switch after these timers
// are gone does nothing.
class PanelTimers : public QObject {
public:
    PanelTimers(FrontPanel& panel, Clock& clock, QObject* parent = nullptr);
    void define(int id, int intervalMs, std::function<void()> handler);
    vk::ClockTimer* timer(int id) const { return timers_[static_cast<size_t>(id)]; }

private:
    Clock& clock_;
    std::array<vk::ClockTimer*, TimerCount> timers_{};
};

// Points (twips / 15 at 96 dpi) of a design measure in twips.
constexpr int px(int twips) { return (twips + 7) / 15; }

}  // namespace vk::iface
