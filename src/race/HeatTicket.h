#pragma once
// Whether the running heat is still where a box found it. A box that can
// move the seats, erase laps or add them records where the heat was as it
// opened (ActiveRun::ticket: the run, its heat, its lane segment, the lap
// counter's run and the phase); its answer applies there. When the lap
// counter has moved the heat meanwhile (a start, an end, an abort, the
// seats moved at a start), a command the answer would run is refused, and
// the operator is told what changed.
#include "RaceSession.h"

#include <QString>
#include <cstdint>

namespace vk {

enum class HeatMove {
    None,            // the heat is where the box found it
    RunEnded,        // the run is over, or another run began
    HeatMoved,       // another heat is on the track
    CounterStarted,  // the counter started a run (the seats may have moved at its start)
    CounterEnded,    // the counter ended the segment
    CounterAborted,  // the counter (or the menu) aborted it
    SegmentMoved,    // the seats moved to another lane segment
};

// What changed since `asked` was taken; `now` is the run on (null: none).
HeatMove heatMovedSince(const HeatTicket& asked, const ActiveRun* now);

// The operator's message for `move` (none for None and RunEnded: with the
// run over no heat is left to tell of), in language `idioma`: what the
// counter did to the heat `now` runs, and that the answer changed nothing.
QString heatMovedText(HeatMove move, const ActiveRun& now, uint8_t idioma);

}  // namespace vk
