#pragma once
// The run in progress as the tests set it up: a race's run begun when none
// is on, and the run begun again with its definition changed, its live
// facts kept.
#include "RaceSession.h"

#include <gtest/gtest.h>

namespace vk::test {

// A test sets up the facts of a run as a heat left them, without the
// operations that lead there: the run lets the tests write them.
struct RunFacts {
    static auto& of(ActiveRun& run) { return run.facts_; }
    static const auto& of(const ActiveRun& run) { return run.facts_; }
};
inline auto& facts(ActiveRun& run) { return RunFacts::of(run); }

// The session's run; a race's run is begun when none is on.
inline ActiveRun& liveRun(RaceSession& s)
{
    if (ActiveRun* run = s.activeRun()) return *run;
    RunDefinition race;
    race.kind = RunDefinition::Kind::Race;
    return s.beginRun(race);
}

// The facts of the session's run, begun as liveRun begins it.
inline auto& liveFacts(RaceSession& s) { return RunFacts::of(liveRun(s)); }

// The run in progress as the program left it; with none the test fails
// and reads an empty run.
inline ActiveRun& runNow(RaceSession& s)
{
    if (ActiveRun* run = s.activeRun()) return *run;
    ADD_FAILURE() << "no run is in progress";
    static ActiveRun none{RunDefinition{}};
    return none;
}

// The run begun again with its definition as `change` leaves it (a race's
// when none is on); every live fact of the run stays as it was.
template <class F>
ActiveRun& refixRun(RaceSession& s, F&& change)
{
    const ActiveRun was = liveRun(s);
    RunDefinition d = was.definition();
    change(d);
    ActiveRun& run = s.beginRun(d);
    RunFacts::of(run) = RunFacts::of(was);
    // The lane-change time follows the definition changed, as a run begun
    // with it takes it.
    if (d.laneChangeSeconds != was.definition().laneChangeSeconds) RunFacts::of(run).laneChangeSeconds = d.laneChangeSeconds;
    return run;
}

}  // namespace vk::test

namespace vk::test {

// The run begun again as a run of kind `kind` (a race's heat, a quick race's,
// a timed heat, a practice), its live facts kept: what the link routes the
// events by.
inline ActiveRun& runAs(RaceSession& s, RunDefinition::Kind kind)
{
    return refixRun(s, [kind](RunDefinition& d) { d.kind = kind; });
}

}  // namespace vk::test
