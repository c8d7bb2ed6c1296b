/*
 * Turns a set of heat options into a timed list of frames, and that list into bytes for the line.
 * buildHeat works out when each lap ends, sorts the laps of all lanes into one sequence and slips
 * the pause in while it walks them. heatPieces then puts garbage and repeats around the finished
 * frames, and heatStream joins the pieces.
 */
#include "HeatScript.h"

#include <algorithm>

namespace vk::link::sim {

// With the default options, lane 2 and lap 3 give 5000 + 137 + (133 % 50) = 5170 ms.
int32_t scriptedLapMs(const HeatOptions& o, int lane, int lap)
{
    // A small deterministic wobble so that no two laps look alike.
    return o.lapMs + (lane - 1) * o.spreadMs + ((lap * 37 + lane * 11) % 50);
}

namespace {

struct Pending {
    int64_t at;
    int lane;
    int lap;
    int32_t ms;
};

}  // namespace

std::vector<ScriptItem> buildHeat(const HeatOptions& o)
{
    std::vector<ScriptItem> items;
    if (isMarker(o.model)) return items;  // no frame can carry it
    uint8_t counter = o.firstCounter;
    if (counter == 0 || isMarker(counter)) counter = nextCounter(counter);
    // Frames are numbered as they are added, so the calls to add must come in sending order.
    auto add = [&](ScriptItem it, FrameFields f) {
        f.counter = counter;
        f.model = o.model;
        it.frame = *buildFrame(f);
        counter = nextCounter(counter);
        items.push_back(it);
    };
    auto phase = [&](Phase p, int64_t at) {
        ScriptItem it;
        it.phase = p;
        it.atMs = at;
        FrameFields f;
        f.tipo = 0x10;
        f.fase = static_cast<uint8_t>(p);
        add(it, f);
    };

    phase(Phase::Fase1, 0);
    phase(Phase::Fase2, 1000);
    phase(Phase::Fase3, 2000);
    const int64_t green = 2000;

    std::vector<Pending> laps;
    int64_t last = green;
    for (int lane = 1; lane <= o.lanes; ++lane) {
        int64_t t = green;
        for (int lap = 1; lap <= o.laps; ++lap) {
            const int32_t ms = scriptedLapMs(o, lane, lap);
            t += ms;
            laps.push_back({t, lane, lap, ms});
            last = std::max(last, t);
        }
    }
    // Laps ending in the same millisecond go by lane, the lower first, which keeps the script
    // repeatable.
    std::stable_sort(laps.begin(), laps.end(), [](const Pending& a, const Pending& b) {
        return a.at != b.at ? a.at < b.at : a.lane < b.lane;
    });
    // With a last lap at 27000 the pause starts at 14500; a lap due at 15000 is then sent at
    // 17000, its lap time unchanged.
    const int64_t pauseAt = green + (last - green) / 2;
    const int64_t pauseMs = 2000;
    // Starting as already paused is what keeps the pause out when none is wanted.
    bool paused = !o.pause;
    int64_t shift = 0;
    for (const Pending& p : laps) {
        if (!paused && p.at >= pauseAt) {
            phase(Phase::FaseInicioPausa, pauseAt);
            phase(Phase::FaseFinPausa, pauseAt + pauseMs);
            shift = pauseMs;
            paused = true;
        }
        ScriptItem it;
        it.isLap = true;
        it.lane = p.lane;
        it.lap = p.lap;
        it.lapMs = p.ms;
        it.atMs = p.at + shift;
        FrameFields f;
        f.tipo = (p.lane % 2) ? kLapFrame1 : kLapFrame2;
        setLane(f, o.model, p.lane);
        setLapNumber(f, p.lap);
        setLapTime(f, p.ms);
        add(it, f);
    }
    const int64_t end = last + shift + 500;
    phase(o.abort ? Phase::FaseAbortada : Phase::FaseFinCarrera, end);
    if (!o.abort && o.abortAfterEndMs >= 0) phase(Phase::FaseAbortada, end + o.abortAfterEndMs);
    return items;
}

std::vector<QByteArray> heatPieces(const std::vector<ScriptItem>& items, const StreamOptions& s)
{
    std::vector<QByteArray> out;
    // A zero state would stay zero through every shift and xor, so seed 0 runs as seed 1.
    uint32_t x = s.seed ? s.seed : 1;
    auto garbageByte = [&]() {
        for (;;) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const auto b = static_cast<uint8_t>(x >> 24);
            if (!isMarker(b)) return b;
        }
    };
    for (const ScriptItem& it : items) {
        QByteArray piece;
        for (int i = 0; i < s.garbage; ++i) piece.append(static_cast<char>(garbageByte()));
        piece += toBytes(it.frame);
        if (s.duplicate) piece += toBytes(it.frame);
        out.push_back(piece);
    }
    return out;
}

QByteArray heatStream(const std::vector<ScriptItem>& items, const StreamOptions& s)
{
    QByteArray all;
    for (const QByteArray& p : heatPieces(items, s)) all += p;
    return all;
}

}  // namespace vk::link::sim
