#pragma once
// What a start (the race panel's or the quick race's) does to the run's own
// windows and link: the hourglass, the link's start, the race screen left
// from an earlier run closed, the new one loaded with its heat and its seats
// put back on a stored lane segment. The run's life implements it; what the
// start reads and changes on the workspace's panels goes through the
// workspace's own interface (LaunchWorkspace, QuickLaunchWorkspace).
#include "ErrorInfo.h"
#include "HeatLoading.h"

#include <functional>

namespace vk {

class LaunchWindows {
public:
    virtual ~LaunchWindows() = default;
    // The hourglass on or off.
    virtual void setBusy(bool busy) = 0;
    // Link start: receive buffer emptied, pending input dropped, model
    // identification reset, reader and decoder on.
    virtual void startLink() = 0;
    // A race screen left from an earlier run closed, before this run
    // begins: its unload ends the run it showed.
    virtual void closeEarlierRaceScreen() = 0;
    // The race heat's run begun (the run begun first): its flow, its lap's
    // run object joined to the link and its heat loader, which live until
    // the run ends, whatever screen shows the heat meanwhile; its first
    // segment, the abort gate open.
    virtual void beginHeatRun() = 0;
    // The race screen loaded and hidden, showing the heat's run.
    virtual Status loadRaceScreen() = 0;
    // CargaManga("frmCarreraVPT", manga); problems are reported there.
    virtual Status cargaManga(int manga) = 0;
    // The seats of the loaded heat moved on to lane segment `segment` (-1:
    // the rotation's end), as that many lane changes would move them, and
    // the classification recomputed.
    virtual void restoreLaneSegment(int segment) = 0;
    // The loaded heat resumed on a segment aborted while it ran: the laps of
    // its void run leave the file and the screen (the race screen's lane
    // change erases them); true when they did.
    virtual bool eraseAbortedRun(int voidRun) = 0;
    // A box of the loaded heat opened (the resume's question): returned is
    // what says, once it is answered, whether the answer still applies, the
    // operator told when the counter has moved the heat meanwhile.
    virtual std::function<bool()> openHeatBox() = 0;
};

// The resume of a heat done through `w`.
inline ResumeHands resumeHands(LaunchWindows& w)
{
    return ResumeHands{[&w](int segment) { w.restoreLaneSegment(segment); },
                       [&w](int voidRun) { return w.eraseAbortedRun(voidRun); }, [&w] { return w.openHeatBox(); }};
}

}  // namespace vk
