// The race's tally as the standings read it over the passes of the heat
// plan: the laps up to a lane segment and those of the segment now, which
// count only the heats of the pass the running heat lies in; and the watch
// that tells the views of every change.
#include "HeatTally.h"
#include "NoTime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vk {
namespace {

constexpr int64_t kPilot = 101;

// Laps of one pilot: `laps` counted by the counter (1 to laps) on `lane` of
// heat `manga`, segment `segment`; `hand` rows added (positive) or removed
// (negative) by hand there.
struct Stint {
    int manga;
    int segment;
    int lane;
    int laps;
    int hand = 0;
};

void fill(HeatTally& tally, const std::vector<Stint>& stints)
{
    int64_t tick = 1000;
    for (const Stint& s : stints) {
        for (int v = 1; v <= s.laps; ++v)
            tally.add(TallyRow{kPilot, s.manga, s.segment, s.lane, 1, v, v == 1 ? int64_t(laptime::NoTime) : 5123, tick += 5000});
        for (int h = 0; h < std::abs(s.hand); ++h)
            tally.add(TallyRow{kPilot, s.manga, s.segment, s.lane, 1, s.hand > 0 ? 0 : -1, int64_t(laptime::NoTime), -1});
    }
}

struct PassCase {
    const char* name;
    std::vector<Stint> stints;
    int lastSegment;
    PassHeats pass;
    int64_t laps;         // the standings' "Nº Vueltas", segments 0 to lastSegment
    int64_t segmentLaps;  // the segment now
};

// A plan of one heat run three times: heat h is pass h.
const PassCase kPassCases[] = {
    {"third pass counts its own heat, not the sum of the passes before",
     {{1, 0, 1, 5}, {2, 0, 2, 5}, {3, 0, 1, 2}}, 0, {3, 3}, 12, 2},
    {"second pass with no lap in the segment in the first pass",
     {{1, 0, 1, 5}, {2, 0, 2, 4}, {2, 1, 1, 3}}, 1, {2, 2}, 12, 3},
    {"the hand laps of an earlier pass stay in its segment",
     {{1, 0, 1, 5, 2}, {2, 0, 2, 3}}, 0, {2, 2}, 10, 3},
    {"hand laps of the running pass count in the segment now",
     {{1, 0, 1, 5}, {2, 0, 2, 3, -1}}, 0, {2, 2}, 7, 2},
    {"the running pass not yet in the segment: none now, the earlier ones in the standings",
     {{1, 0, 1, 5}, {1, 1, 2, 4}, {2, 0, 2, 6}}, 1, {2, 2}, 15, 0},
    {"first pass: his first heat and its hand laps",
     {{1, 0, 1, 4, -1}}, 0, {1, 1}, 3, 3},
    {"back in the first pass, a later pass's heat is no part of the segment now",
     {{1, 0, 1, 4}, {2, 0, 2, 6, 1}}, 0, {1, 1}, 5, 4},
    {"a race of one pass: every heat is the running pass's",
     {{1, 0, 1, 4}}, 0, {}, 4, 4},
};

TEST(HeatTallyPasses, TheSegmentNowCountsTheRunningPassOnly)
{
    for (const PassCase& c : kPassCases) {
        SCOPED_TRACE(c.name);
        HeatTally tally;
        fill(tally, c.stints);
        const CompetitorFigures f = tally.figures(kPilot, c.lastSegment, c.pass);
        EXPECT_EQ(f.laps, c.laps) << "Nº Vueltas";
        EXPECT_EQ(f.segmentLaps, c.segmentLaps) << "the segment now";
    }
}

TEST(HeatTallyWatch, EveryChangeIsToldWhileTheWatchIsKept)
{
    HeatTally tally;
    std::vector<std::string> told;
    auto watch = std::make_shared<const std::function<void()>>([&] { told.push_back("changed"); });
    tally.watch(watch);
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a lap", [&] { tally.add(TallyRow{kPilot, 1, 0, 1, 1, 1, int64_t(laptime::NoTime), 10}); }},
        {"a lap added by hand", [&] { tally.add(TallyRow{kPilot, 1, 0, 1, 1, 0, int64_t(laptime::NoTime), -1}); }},
        {"a lane erased", [&] { tally.eraseLane(kPilot, 1, 1, 0); }},
        {"a segment's lane erased", [&] { tally.eraseSegmentLane(kPilot, 1, 0, 1); }},
        {"a heat erased", [&] { tally.eraseHeat(1); }},
        {"emptied", [&] { tally.clear(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        told.clear();
        c.make();
        EXPECT_EQ(told.size(), 1u);
    }
    // A row that counts nowhere changes nothing.
    told.clear();
    tally.add(TallyRow{kPilot, 1, 0, 1, 1, 1, 0, 10});
    EXPECT_TRUE(told.empty());
    // Dropped, the watch is told no more.
    watch.reset();
    tally.add(TallyRow{kPilot, 1, 0, 1, 1, 2, 5123, 20});
    EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace vk
