#pragma once
// A port that records the command frames written to it and can be told to
// fail, and the context of the interface screens' rules.
#include "CommandFrames.h"
#include "FrontPanel.h"
#include "InterfaceClock.h"
#include "LaneDisplays.h"
#include "PanelWidgets.h"
#include "SettingsEditor.h"
#include "TestKit.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

namespace vk::iface::test {

class RecordingPort : public CommandPort {
public:
    Status Output(const QByteArray& bytes) override
    {
        ++attempts;
        if (failFrom >= 0 && attempts > failFrom) return Status::fail(8018, QStringLiteral("Operation valid only when the port is open"));
        writes.append(bytes);
        return {};
    }
    // The frames written, as upper-case hexadecimal.
    QStringList hex() const
    {
        QStringList out;
        for (const QByteArray& w : writes) out << QString::fromLatin1(w.toHex(' ').toUpper());
        return out;
    }
    // The command byte (offset 8) of every frame written.
    QList<int> codes() const
    {
        QList<int> out;
        for (const QByteArray& w : writes) out << static_cast<uint8_t>(w.at(8));
        return out;
    }
    void clear() { writes.clear(); attempts = 0; }

    QList<QByteArray> writes;
    int attempts = 0;
    int failFrom = -1;  // writes after this many fail; -1 never
};

// The timers of `panel` on the program's clock of `app`, as the screens set
// them: each timeout runs the tick of the rule given (the edit's end, the race
// clock, its start delay and repeats, the lane switches), so that a test moves
// the clock and the ticks come at their time.
inline std::unique_ptr<PanelTimers> ruleTimers(Arvendo& app, FrontPanel& panel, SettingsEditor* editor,
                                               InterfaceClock* clock = nullptr, LaneDisplays* displays = nullptr)
{
    auto timers = std::make_unique<PanelTimers>(panel, app.clock());
    if (editor) timers->define(EditTimer, kEditTimeoutMs, [editor] { editor->Timer1_Timer(); });
    if (clock) {
        timers->define(ClockTimer, InterfaceClock::kClockMs, [clock] { clock->Timer3_Timer(); });
        timers->define(StartDelay, clock->startDelayMs(), [clock] { clock->StartDelay_Timer(); });
        timers->define(PauseRepeat, InterfaceClock::kRepeatMs, [clock] { clock->PauseRepeat_Timer(); });
        timers->define(FinRepeat, InterfaceClock::kRepeatMs, [clock] { clock->FinRepeat_Timer(); });
    }
    if (displays)
        for (int k = 0; k < 8; ++k)
            timers->define(LaneSwitch + k, kLaneSwitchMs, [displays, k] { displays->Timer2_Timer(k); });
    return timers;
}

// The frame of a command as the table gives it, repeated `times` times.
inline QStringList repeated(const QString& hex, int times = 3)
{
    QStringList out;
    for (int i = 0; i < times; ++i) out << hex;
    return out;
}

}  // namespace vk::iface::test
