/*
 * Carries the state of a FrontPanel over to Qt widgets and timers. The show functions copy a
 * button's or box's state onto its control, while PanelTimers hooks the panel's timerSwitch so
 * that the panel's code can start and stop timers by id alone.
 */
#include "PanelWidgets.h"

#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace vk::iface {

// Red is in the lowest byte: 0x000000FF gives pure red, 0x00FF0000 pure blue.
QColor vbColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void showButton(QPushButton* b, const PanelButton& state)
{
    b->setText(state.caption);
    b->setEnabled(state.enabled);
    b->setVisible(state.visible);
    const QColor bg = vbColour(state.color);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: black; border: 1px solid #202020; }"
                                    "QPushButton:disabled { color: #707070; }")
                         .arg(bg.name()));
}

void WrapButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws the key without its text, because the caption is drawn below with word wrap;
    // leaving it would show it twice.
    opt.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect().adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, text());
}

QLineEdit* makeBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    box->setReadOnly(true);  // digits change only through "0-9"
    box->setAlignment(Qt::AlignCenter);
    box->hide();
    return box;
}

void showBox(QLineEdit* box, const MaskedBox& state)
{
    // setText drops the selection and moves the cursor, so it is called only for a changed text.
    if (box->text() != state.text) box->setText(state.text);
    box->setVisible(state.visible);
    // The selected place counts from 1 and 0 means none; place 5 becomes a selection of one
    // character at index 4.
    if (state.visible && state.selected > 0 && state.selected <= state.text.size()) {
        box->setFocus();
        box->setSelection(state.selected - 1, 1);
    } else {
        box->deselect();
    }
}

PanelTimers::PanelTimers(FrontPanel& panel, Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock)
{
    // The panel may keep this function longer than the timers live; the QPointer then turns null
    // and the switch is ignored.
    panel.timerSwitch = [self = QPointer<PanelTimers>(this)](int id, bool on) {
        if (!self) return;
        vk::ClockTimer* t = self->timers_[static_cast<size_t>(id)];
        // A switch for an id not yet defined is dropped, not remembered, so define must come
        // before the panel starts that timer.
        if (!t) return;
        if (on)
            t->start();
        else
            t->stop();
    };
}

void PanelTimers::define(int id, int intervalMs, std::function<void()> handler)
{
    auto* t = new vk::ClockTimer(clock_, this);
    t->setInterval(intervalMs);
    t->setObjectName(QStringLiteral("Timer%1").arg(id));
    connect(t, &vk::ClockTimer::timeout, this, std::move(handler));
    // The id is used as an index without a check and must lie from 0 to below TimerCount.
    timers_[static_cast<size_t>(id)] = t;
}

}  // namespace vk::iface
