#pragma once
// Whether the run's windows are closing for good. Until then the race
// screen refuses its close box during a heat and the 40-panel screen's close
// only hides it; once the run's windows close for good (the race screen's
// "Salir carrera" or its unload, a race screen replaced by a new run's, the
// workspace going) both close for real. One instance, held by the run
// windows' owner, which clears it as it makes a new race screen and hands it
// to the windows that follow it.
namespace vk {

class RunClosing {
public:
    bool forGood() const { return forGood_; }
    void closeForGood() { forGood_ = true; }
    void reopen() { forGood_ = false; }

private:
    bool forGood_ = false;
};

}  // namespace vk
