#pragma once
// The laps the race file has not taken yet (a full disk, a file that cannot
// be opened): the race laps' writer keeps them, in the order they came, and
// this part of the run's life writes them again every kHeldLapsRetryMs, also
// after the race screen has gone, shows on the race screen how many wait,
// tells the laps given up, and asks before the workspace closes while some
// still wait. The loss is told after the decoder's tick that found it, as
// the link's own faults are: frames go on being decoded, and their laps
// written, while the box waits for the operator.
#include "ClockTimer.h"
#include "RaceServices.h"
#include "RunRoles.h"

#include <QObject>
#include <cstddef>
#include <cstdint>

class QTimer;

namespace vk {

class Arvendo;
class HistorialWriter;
class RaceSession;
namespace link {
class LapCounterLink;
}

class HeldLaps : public QObject, public HeldLapsDisplay, public WorkspaceCloseGuard, public HeatHeldLaps {
    Q_OBJECT
public:
    // `screens` shows the count on the race screen; `link` shows the loss
    // after its tick.
    HeldLaps(Arvendo& app, RaceSession& session, HistorialWriter& writer, LapScreens& screens, link::LapCounterLink& link);
    ~HeldLaps() override;

    // WorkspaceCloseGuard: the workspace closes: laps and steps the race
    // file has not taken yet are tried once more, and the operator is asked
    // (message 22 of the race screen, 26 when steps wait) while some still
    // wait.
    bool mayCloseWorkspace() override;
    void setClosingWithWorkspace(bool on) override { closingWithWorkspace_ = on; }

    // HeldLapsDisplay: the held laps' count to the race screen; the retry
    // timer on while laps are held.
    void showHeldLaps() override;

    // HeatHeldLaps, for the race screen: writes the held laps and steps
    // again, in the order they came, and returns how many are still held,
    // not counting those of heat `erasedHeat` of the race file (0: none),
    // which are erased with that heat.
    HeldWrites writeHeldLaps(int erasedHeat) override;
    // The records of heat `manga` were erased from the race file: its laps
    // still held go with them.
    void heatErased(int manga) override;

    static constexpr int kHeldLapsRetryMs = 1000;
    // How long the race file must take every write before a refusal of it
    // is told again: a disk that is nearly full takes one write and refuses
    // the next, and is told once, not at every refusal.
    static constexpr int64_t kWritableAgainMs = 60000;
    ClockTimer* heldLapsTimer() const { return heldLapsTimer_; }
    // Its tick; none while the loss's box is open.
    void retryHeldLaps();
    HistorialWriter& historial() { return writer_; }

private:
    // The laps given up since the last loss told, in a box.
    void tellLoss();

    Arvendo& app_;
    RaceSession& session_;
    HistorialWriter& writer_;
    LapScreens& screens_;
    link::LapCounterLink& link_;
    ClockTimer* heldLapsTimer_ = nullptr;
    bool closingWithWorkspace_ = false;
    uint64_t writtenSeen_ = 0;  // laps the race file had taken at the last count shown
    // Since when (the clock's monotonic ms) the race file has taken every
    // write; -1 while something waits.
    int64_t writableSince_ = -1;
    uint64_t lostTold_ = 0;     // laps given up before the loss being told
    bool tellingLost_ = false;  // a loss told while laps still wait
    bool lossQueued_ = false;   // its box waits for the tick's end
    bool lossBoxOpen_ = false;
};

}  // namespace vk
