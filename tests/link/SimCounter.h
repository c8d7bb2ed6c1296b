#pragma once
// The lap counter played by the simulator on a pseudo-terminal: model 3,
// its frame counter carried on from one segment (or turn, or run) to the
// next, as a real counter's runs on between heats.
#include "FrameBuilder.h"
#include "HeatScript.h"
#include "PtyKit.h"

#include <QByteArray>
#include <utility>
#include <vector>

namespace vk::link::test {

struct SimCounter {
    explicit SimCounter(int lanes = 4, int lapMs = 4000) : lanes(lanes), lapMs(lapMs) {}

    Pty pty;
    uint8_t counter = 1;
    int lanes;
    int lapMs;  // the first lane's lap time; each lane after it a little slower

    // One segment's frames: the countdown (A1 A2 A3), `laps` laps on each
    // lane, the end (A4), or the abort (A7) when `abort`.
    std::vector<sim::ScriptItem> segmentItems(int laps, bool abort = false)
    {
        auto items = sim::buildHeat(options(laps, abort));
        if (!items.empty()) counter = sim::nextCounter(items.back().frame[NumContador]);
        return items;
    }
    // The simulator's options of that segment, from the counter's frame counter now.
    sim::HeatOptions options(int laps, bool abort = false) const
    {
        sim::HeatOptions o;
        o.model = 3;
        o.lanes = lanes;
        o.laps = laps;
        o.lapMs = lapMs;
        o.pause = false;
        o.abort = abort;
        o.firstCounter = counter;
        return o;
    }
    // The same segment as the bytes on the line.
    QByteArray segment(int laps, bool abort = false) { return sim::heatStream(segmentItems(laps, abort), {}); }
    bool sendSegment(int laps, bool abort = false) { return pty.write(segment(laps, abort)); }
    // Items [from, to) of `items` on the line.
    bool send(const std::vector<sim::ScriptItem>& items, size_t from, size_t to)
    {
        QByteArray bytes;
        for (size_t i = from; i < to && i < items.size(); ++i) bytes += sim::toBytes(items[i].frame);
        return pty.write(bytes);
    }
    // A phase frame alone (an abort, a start).
    bool phase(Phase p)
    {
        if (counter == 0 || isMarker(counter)) counter = sim::nextCounter(counter);
        sim::FrameFields f;
        f.counter = counter;
        f.model = 3;
        f.tipo = 0x10;
        f.fase = static_cast<uint8_t>(p);
        counter = sim::nextCounter(counter);
        return pty.write(sim::toBytes(*sim::buildFrame(f)));
    }
};

// The item of lap `lap` on `lane` in `items` (items.size() when none).
inline size_t lapItem(const std::vector<sim::ScriptItem>& items, int lane, int lap)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].isLap && items[i].lane == lane && items[i].lap == lap) return i;
    return items.size();
}

// The bytes of `items` in two parts: up to and with item `splitAt`, and the rest.
inline std::pair<QByteArray, QByteArray> split(const std::vector<sim::ScriptItem>& items, size_t splitAt)
{
    std::pair<QByteArray, QByteArray> parts;
    const std::vector<QByteArray> pieces = sim::heatPieces(items, {});
    for (size_t i = 0; i < pieces.size(); ++i) (i <= splitAt ? parts.first : parts.second) += pieces[i];
    return parts;
}

}  // namespace vk::link::test
