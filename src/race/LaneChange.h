#pragma once
// The lane change between two segments of a heat and its undo, without
// widgets: the lane-change index's rotation, the seats' moves over the
// next-lane or previous-lane table (lanes, hand-correction counts, carried
// laps, ArrayClas) and the lane grid's paint as data.
//
// The index runs 0 .. limit - 1 over the segments of a heat. The rotation's
// rest has two spellings that each say where the seats are: -1 once the
// last segment is over (reached going forward; the seats stay on the last
// segment's lanes) and `limit` before the first segment (a step back from
// 0; the seats stay on the first segment's lanes). The heat's take-back
// never makes that step: in the first segment it is refused, since a lap
// stamped `limit` would land in a segment the heat does not have. From either
// rest both directions lead back into 0 .. limit - 1 and the seats always
// sit on the lanes of the segment the index names, so every lap is stamped
// with the segment it was driven in. The index never leaves [-1, limit].
#include "ErrorInfo.h"
#include "LaneGrid.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

class ActiveRun;
class Arvendo;
class HeatAnswers;
class RaceScreenModel;
class RaceSession;
class RaceTables;

class LaneRotationIndex {
public:
    // Segments of one rotation: the seats per grouping with groupings on,
    // else every seat of the heat.
    static int limitFor(bool groupings, int posicionesGrupo, int seats) { return groupings ? posicionesGrupo : seats; }
    // The same for the heat loaded in `run`, by the groupings it fixed.
    static int limitOf(const ActiveRun& run);

    struct Step {
        int index = 0;               // the new CambioCarrilEnCurso
        bool move = false;           // the seats move one lane
        bool rotationEnds = false;   // the step reached the rest (team stints close)
        bool operator==(const Step&) const = default;
    };
    // One lane change forward from `index`.
    static Step advance(int index, int limit);
    // One lane change back from `index`.
    static Step retreat(int index, int limit);
    static bool atRest(int index, int limit) { return index < 0 || index >= limit; }
};

// One paint of a range of the lane grid: rows r0..r1, columns c0..c1; the
// fields that are set are applied to every cell of the range.
struct GridPaint {
    int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    std::optional<uint32_t> back;
    std::optional<uint32_t> fore;
    std::optional<bool> bold;
    bool operator==(const GridPaint&) const = default;
};
using PaintPlan = std::vector<GridPaint>;
void applyPaint(LaneGrid& g, const PaintPlan& plan);

// Moves every seat of the heat to the `table` entry of its lane: the lane
// cell and ArrayClas's lane; ArrayClas ends in lane order. What the seats
// count on their new lanes is the tally's to show (showHeatCounts). Returns
// the grid's paint: the lane columns reset, then each seat's block as the
// seat's new lane asks (a real lane yellow with its column highlighted; an
// additional seat grey).
PaintPlan moveSeats(RaceTables& t, const std::vector<uint8_t>& table, int lanes);

// The paint of one seat's block for its lane (grid rows of seat s begin at
// 3s + 1). `lastColumn` is the grid's last column.
PaintPlan seatPaint(int seat, int lane, int lanes, int lastColumn);

// What the lane change asks of the world around the race screen.
struct LaneChangeHooks {
    // Decode every complete frame still pending (port and receive buffer)
    // under the current segment; with `empty` then empty the buffer.
    std::function<void(bool empty)> drainReceiveBuffer;
    // GravaOK(True) of the team pilot window: the teams' open stints close.
    std::function<void()> closeTeamStints;
    // Each lane panel of the 40-panel screen takes the entry of its lane.
    std::function<void(int seats, const std::vector<uint8_t>& table)> movePanels;
    // CarregaGen of the race screen with the new index.
    std::function<void(int cambioCarril)> classification;
    // Hourglass on (true) and off.
    std::function<void(bool)> busy;
};

// Command3_Click (lane change) and Command17_Click (previous lane change),
// Command4_Click (repeat lane) and what the lap counter's start does to the
// segment before it. Each asks first and changes nothing until the
// operator has answered and `answers` lets it go on where it began.
class LaneChangeFlow {
public:
    LaneChangeFlow(Arvendo& app, RaceSession& session, RaceScreenModel& screen, HeatAnswers& answers)
        : app_(app), session_(session), screen_(screen), answers_(answers) {}
    LaneChangeHooks hooks;

    // The race kind without lane changes' message.
    static QString noLaneChangeText();
    // The take-back refused in the heat's first lane segment, in language
    // `idioma` (%1: the heat).
    static QString noPreviousLaneChangeText(uint8_t idioma);

    // True when the seats moved.
    bool Command3_Click();
    // The lane change made at the lap counter's start of the next segment,
    // from within the decoding of that start: the frames before it are
    // decoded already and those after it belong to the new segment, so
    // nothing is drained or discarded, and nothing is asked.
    bool changeAtStart();
    // Message 7 comes before anything moves: a seat goes back to a lane
    // where it has laps. In the heat's first lane segment it is refused and
    // the operator told: no segment comes before it.
    bool Command17_Click();
    // Command4_Click (repeat lane), after its question: true when the lane
    // was erased. After an abort the rows erased are those of the void run
    // only. Failed steps go to `report`.
    bool Command4_Click();
    // The lap counter runs an aborted segment again on the same seats: the
    // laps of the aborted run `voidRun` are erased as a repeated lane's are,
    // from within the decoding of that start (nothing drained, nothing
    // asked). A heat launched again on an aborted segment erases them the
    // same way.
    bool repeatAtStart(int voidRun);
    std::function<void(const ErrorInfo&)> report;

private:
    bool change(bool forward, bool atStart = false);
    // Whether moving back puts a seat on a lane where it has laps.
    bool backOntoLaps(const std::vector<uint8_t>& table, int lanes) const;
    // The running segment's laps of the seats on real lanes leave the file
    // and the tables.
    void eraseLane(int voidRun);
    // The word of the seats' total-laps lines in the running language.
    QString totalWord() const;

    Arvendo& app_;
    RaceSession& session_;
    RaceScreenModel& screen_;
    HeatAnswers& answers_;
};

}  // namespace vk
