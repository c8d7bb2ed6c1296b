#pragma once
// A scripted heat as the lap counter would send it: the countdown (A1 A2
// A3), the laps of every lane with their times, a pause (A5 A6) halfway, and
// the end (A4) or the device's abort (A7). Also the byte stream of a script,
// with optional garbage between frames.
#include "FrameBuilder.h"

#include <QByteArray>
#include <vector>

namespace vk::link::sim {

struct HeatOptions {
    uint8_t model = 3;
    int lanes = 4;          // 1..32
    int laps = 5;           // laps per lane
    int lapMs = 5000;       // base lap time
    int spreadMs = 137;     // each lane is this much slower than the one before
    bool pause = true;      // A5 and A6 halfway through the heat
    bool abort = false;     // end with A7 instead of A4
    int abortAfterEndMs = -1;  // >= 0: the end A4, then the abort A7 this long after it
    uint8_t firstCounter = 1;
};

struct ScriptItem {
    bool isLap = false;
    Phase phase = Phase::Fase1;  // for a phase frame
    int lane = 0;                // 1-based, for a lap
    int lap = 0;                 // device lap number
    int32_t lapMs = 0;           // lap time
    int64_t atMs = 0;            // when the frame is sent, from the first frame
    FrameBytes frame{};
};

// The heat, in sending order. Laps of all lanes are merged by the time they
// cross the line.
std::vector<ScriptItem> buildHeat(const HeatOptions& o);

// The lap time in ms of lap `lap` on `lane`.
int32_t scriptedLapMs(const HeatOptions& o, int lane, int lap);

struct StreamOptions {
    int garbage = 0;         // bytes of garbage before every frame (never a marker)
    uint32_t seed = 1;       // garbage generator seed
    bool duplicate = false;  // every frame sent twice in a row
};

// The bytes of the script's frames, in order, as they go on the line.
// The stream is a function of the script and the options alone.
QByteArray heatStream(const std::vector<ScriptItem>& items, const StreamOptions& s);
// The same, split per frame (garbage included with the frame it precedes).
std::vector<QByteArray> heatPieces(const std::vector<ScriptItem>& items, const StreamOptions& s);

}  // namespace vk::link::sim
