#pragma once
// Whether the running heat is still where a box found it: the one rule of
// every box of a running heat. A box that can move the seats, erase laps or
// add them records where the heat was as it opened (BoxTicket: the run, its
// heat, its lane segment, the lap counter's run, the phase and the seats on
// the lanes); its answer applies there, or is refused and the operator told
// what changed. A box that moves the heat (a heat command, the coma, a
// driver change) needs the heat exactly where it was; a box that writes
// laps of its segment (a lap correction, a lane's result) needs that
// segment's run still standing: not erased, and not run again by the lap
// counter since.
#include "RaceSession.h"
#include "Table2D.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace vk {

enum class HeatMove {
    None,            // the heat is where the box found it
    RunEnded,        // the run is over, or another run began
    HeatMoved,       // another heat is on the track
    CounterStarted,  // the counter started a run (the seats may have moved at its start)
    CounterEnded,    // the counter ended the segment
    CounterAborted,  // the counter (or the menu) aborted it
    SegmentMoved,    // the seats moved to another lane segment
    RunVoided,       // the laps of the box's run were erased
    RunWentOn,       // the counter went on with the run a relaunch left running (no start came)
};

// What changed since `asked` was taken; `now` is the run on (null: none).
HeatMove heatMovedSince(const HeatTicket& asked, const ActiveRun* now);

// What a box of the running heat was opened for.
struct BoxTicket {
    HeatTicket heat;
    // The seats on the lanes (ArrayClas in lane order: row L - 1 holds the
    // seat on lane L).
    Table2D seats;
    // The run whose laps the box's segment held (the one running, ended or
    // aborted there, or the last that drove it whose laps were not erased):
    // the laps a box writes go with that run's. 0: none has driven it yet,
    // or none of those that did stands.
    int segmentRun = 0;
    // The run a relaunch left running whose laps had not come on yet as the
    // box opened (the heat waits with no start seen): the counter's next lap
    // goes on with it, on the box's segment. 0: none.
    int runGoingOn = 0;
};
// Where the heat of `run` is now, its seats `clas` (in lane order).
BoxTicket boxTicketOf(const ActiveRun& run, const Table2D& clas);

// What a box's answer does.
enum class BoxAnswer {
    Move,     // moves the heat, its seats or its stage
    Drivers,  // changes a team's driver from the run on
    Laps,     // adds or removes laps of the box's segment, under the seat's pilot
    Result,   // replaces the laps of the box's segment with a result typed by hand
};
// What changed since `asked` that refuses an answer of kind `what`: for
// Move, any move of the heat; for Drivers the same, but the counter going
// on with the run a relaunch left running is the run the box found, not a
// move; for Laps, the run over, another heat, the laps of the box's run
// erased, or the box's segment run again by the lap counter; for Result
// the same, and also the counter going on with the run a relaunch left
// running (its laps came after the result was typed). None: the answer
// applies.
HeatMove answerMovedSince(const BoxTicket& asked, BoxAnswer what, const ActiveRun* now);

// The operator's message for `move` (none for None and RunEnded: with the
// run over no heat is left to tell of), in language `idioma`: what the
// counter did to the heat `now` runs (in lane segment `segment`, the
// running one when none is given), and that the answer changed nothing.
// A box that stays open names the button (`again`, its caption) that does
// it over for the heat as it is now.
QString heatMovedText(HeatMove move, const ActiveRun& now, uint8_t idioma, std::optional<int> segment = std::nullopt,
                      const QString& again = QString());

// The rule a heat command's steps answer through, and cannot do without:
// after the command's boxes, before it changes anything, it decodes what the
// lap counter sent meanwhile, then gives the run when the heat is still
// where the command found it (the command then settles what the last
// segment left pending), null when it is not (the operator was told). The
// step acts on that answer at once, with no frame decoded in between.
class HeatAnswers {
public:
    virtual ~HeatAnswers() = default;
    virtual ActiveRun* commandGoesAhead() = 0;
};

}  // namespace vk
