#pragma once
// The layouts of the session's shared tables (RaceSession::ArrayMangas,
// ArrayEntre, ArrayEntreG, ArrayClas, ArrayGeneral, ArrayTotal, ArrayComa,
// ArrayPunts): one namespace per table, and one per layout where the kind of
// run decides the layout. Every reader and writer of these tables, and every
// grid bound to one of them, names its rows and columns from here.

namespace vk {

// ---- ArrayMangas: the heat plan --------------------------------------------
namespace mangas {

// The columns the race plan, the timed-heat list and the quick race's plan
// share: whoever reads a seat's entrant in any of them reads these.
namespace seat {
constexpr int Codi = 2;     // participant code as text (the dorsal in a quick race); empty = empty seat
constexpr int Nom = 3;      // first name (a team's name in a team race)
constexpr int Cognoms = 4;  // surname
}  // namespace seat

// The race plan: one row per seat, the seats of a heat together (lanes, then
// the additional seats), heat after heat.
namespace race {
constexpr int Heat = 0;                   // heat number, from 1
constexpr int Lane = 1;                   // lane of the seat; empty for an additional seat
constexpr int Codi = seat::Codi;          // participant code as text; empty = empty seat
constexpr int Nom = seat::Nom;
constexpr int Cognoms = seat::Cognoms;
constexpr int Columns = 5;
}  // namespace race

// The timed-heat list: one row per pilot in driving order, the pilot on the
// lane first.
namespace timed {
constexpr int Done = 0;                   // "X" once the pilot has laps, else 0
constexpr int TimedLane = 1;              // the timed lane, on the first row only
constexpr int Codi = seat::Codi;          // pilot code
constexpr int Nom = seat::Nom;
constexpr int Cognoms = seat::Cognoms;
constexpr int Time1 = 5;                  // fastest lap, as shown
constexpr int Time2 = 6;                  // second fastest lap, as shown
constexpr int Laps = 7;                   // laps of his run
constexpr int Columns = 8;
// Rows.
constexpr int OnLaneRow = 0;              // the pilot on the timed lane
}  // namespace timed

// The quick race's plan: H heats of L seats, one pilot of its own per seat.
namespace quick {
constexpr int Heat = 0;                   // heat number (as typed when there is one heat)
constexpr int Order = 1;                  // position within the heat, 1 to L
constexpr int Dorsal = seat::Codi;        // the pilot's dorsal, his code
constexpr int Nom = seat::Nom;
constexpr int Cognoms = seat::Cognoms;
constexpr int Columns = 5;
}  // namespace quick

// The practice's lane table: one row per placed pilot in placement order,
// the first N rows on lanes 1 to N and the rest waiting for a turn.
namespace practice {
constexpr int Carril = 0;                 // lane number; empty for a waiting pilot
constexpr int Codi = 1;                   // pilot code
constexpr int Nom = 2;                    // first name
constexpr int Cognoms = 3;                // surname
constexpr int NomEquip = 4;               // team name, by teams only
constexpr int PilotColumns = 4;           // the layout by pilots
constexpr int Columns = 5;                // the layout by teams
}  // namespace practice

}  // namespace mangas

// ---- ArrayEntre: the display table of the running heat -----------------------
namespace entre {

// The race screen: three rows per seat, a column per lane. The lane grid
// shows ArrayEntre(r, c) at row r + 1 (below its caption row), column c.
namespace race {
// Rows of a seat, from its first row RowsPerSeat x seat.
constexpr int LapsRow = 0;                // laps per lane
constexpr int BestRow = 1;                // best lap per lane
constexpr int LastRow = 2;                // last lap per lane
constexpr int RowsPerSeat = 3;
// Column 0.
constexpr int Position = 0;               // LapsRow: position in the heat
constexpr int Added = 0;                  // BestRow: laps added by hand (the grid shows "+n")
constexpr int Removed = 0;                // LastRow: laps removed by hand, negative (the grid shows "-n")
// Column 1.
constexpr int Name = 1;                   // LapsRow: "surname, name (code)"
constexpr int TotalText = 1;              // BestRow: the total-laps text
constexpr int SeatBest = 1;               // LastRow: none; the grid shows the seat's best lap there, "(03) 05.123"
// Column 2.
constexpr int Carried = 2;                // LapsRow: laps carried from the seat's other lanes
constexpr int TimeSum = 2;                // BestRow: sum of the seat's lap times (its time key)
constexpr int CurrentLane = 2;            // LastRow: the seat's current lane (above the real lanes: an additional seat)
// Lane n (1 to lanes) is column LaneBase + n.
constexpr int LaneBase = 2;
constexpr int FirstLane = LaneBase + 1;

constexpr int seatRow(int seat) { return RowsPerSeat * seat; }
constexpr int lapsRowOf(int seat) { return seatRow(seat) + LapsRow; }
constexpr int bestRowOf(int seat) { return seatRow(seat) + BestRow; }
constexpr int lastRowOf(int seat) { return seatRow(seat) + LastRow; }
constexpr int laneColumn(int lane) { return LaneBase + lane; }
// The lane of a lane column.
constexpr int laneOfColumn(int column) { return column - LaneBase; }
// Columns of a table of `lanes` lanes.
constexpr int columns(int lanes) { return FirstLane + lanes; }
}  // namespace race

// The timed heat's queue: the pilot on the lane, a blank row, then the
// pilots waiting in the list's order.
namespace timed {
constexpr int Carril = 0;                 // the lane label ("Carril 3"), on the lane row only
constexpr int Codi = 1;                   // pilot code
constexpr int Piloto = 2;                 // "surname, name"
constexpr int Vueltas = 3;                // laps
constexpr int Anterior = 4;               // last lap
constexpr int Rapida = 5;                 // fastest lap
constexpr int Rapida2 = 6;                // second fastest lap
constexpr int Columns = 7;
// Rows.
constexpr int OnLaneRow = 0;              // the pilot on the lane
constexpr int GapRow = 1;                 // blank
constexpr int FirstWaitingRow = 2;        // list row 1, and so on
}  // namespace timed

// The practice: one row per lane.
namespace practice {
constexpr int Carril = 0;                 // "Carril " and the lane number
constexpr int Codi = 1;                   // the pilot's code; empty for a lane without pilot
constexpr int Piloto = 2;                 // surname, ", ", first name
constexpr int Vueltas = 3;                // lap count text ("02")
constexpr int Anterior = 4;               // last lap time text, "99.99.999" for none
constexpr int Rapida = 5;                 // best lap time text, "99.99.999" for none
constexpr int Columns = 6;
}  // namespace practice

}  // namespace entre

// ---- ArrayEntreG: the practice's statistics ----------------------------------
// One row per pilot; two columns per lane after the pilot's.
namespace entreg {
constexpr int Codi = 0;
constexpr int Nom = 1;
constexpr int Cognoms = 2;
constexpr int PilotColumns = 3;
constexpr int lapsColumn(int lane) { return 2 * lane + 1; }  // laps on lane 1..lanes
constexpr int bestColumn(int lane) { return 2 * lane + 2; }  // best lap text on the lane
constexpr int columns(int lanes) { return PilotColumns + 2 * lanes; }
// Whether a column past the pilot's holds laps (else a best lap).
constexpr bool isLapsColumn(int column) { return column % 2 == lapsColumn(0) % 2; }
}  // namespace entreg

// ---- ArrayClas: the running heat's ranking, one row per seat ----------------
// In lane order between the laps (row L - 1: the seat on lane L), the
// refresh sorts it by laps and time for a moment.
namespace clas {
constexpr int Seat = 0;                   // the seat k (its ArrayEntre rows from 3k)
constexpr int Lane = 1;                   // the seat's current lane
constexpr int Laps = 2;                   // total laps of the seat in the heat
constexpr int TimeKey = 3;                // tick of the latest pass (the lap-time sum once a heat is reloaded)
constexpr int SegmentLaps = 4;            // laps on the current lane in the running segment
constexpr int Columns = 5;
}  // namespace clas

// ---- ArrayGeneral: the race's general classification --------------------------
// One row per competitor of the plan.
namespace gen {
constexpr int Pos = 0;                    // position
constexpr int Name = 1;                   // "surname,name (code)"
constexpr int Ahead = 2;                  // laps behind the competitor ahead
constexpr int Laps = 3;                   // laps of the lane segments counted in the running pass
constexpr int Leader = 4;                 // laps behind the leader
constexpr int Lane = 5;                   // lane of his latest lap; empty until he laps after a recomputation
constexpr int SegmentLaps = 6;            // laps in the running lane segment
constexpr int LastLap = 7;                // last lap time text
constexpr int BestLap = 8;                // best lap time text
constexpr int Passed = 9;                 // "x": passed since the previous refresh
constexpr int LastPass = 10;              // tick of his latest pass
constexpr int Entry = 11;                 // entry order (plan row + 1)
constexpr int LapsBase = 12;              // Laps before the running segment's lane laps
constexpr int Code = 13;                  // competitor code
constexpr int RaceLaps = 14;              // laps of the whole race
constexpr int RaceLapsBase = 15;          // RaceLaps before the running segment's lane laps
constexpr int RaceBest = 16;              // best lap of the race, as a number (no time: laptime::NoTime)
constexpr int Added = 17;                 // laps added by hand in the race
constexpr int Removed = 18;               // laps removed by hand in the race
constexpr int Columns = 19;
constexpr int Shown = Passed + 1;         // the standings grids show Pos to Passed
}  // namespace gen

// ---- ArrayTotal: the race's total standings ------------------------------------
namespace tot {
constexpr int Pos = 0;                    // position
constexpr int Name = 1;                   // as ArrayGeneral's
constexpr int RaceLaps = 2;               // laps of the whole race
constexpr int LastPass = 3;               // tick of the latest pass
constexpr int Code = 4;                   // competitor code
constexpr int Columns = 5;
constexpr int Shown = RaceLaps + 1;       // the standings grids show Pos to RaceLaps
}  // namespace tot

// ---- ArrayComa: the coma entry at the end of a heat, one row per seat -----------
namespace coma {
constexpr int Code = 0;                   // pilot code; empty for an empty seat
constexpr int Name = 1;                   // "surname, name"
constexpr int TotalLaps = 2;              // laps over the real lanes
constexpr int Lane = 3;                   // the seat's final lane
constexpr int Coma = 4;                   // the coma typed ("0" until then)
constexpr int Columns = 5;
}  // namespace coma

// ---- ArrayPunts: a championship's points per position ---------------------------
// (as the championship tab's grid holds them).
namespace punts {
constexpr int Position = 0;               // 1 to Positions, not editable
constexpr int Points = 1;                 // the points of that position
constexpr int Columns = 2;
constexpr int Positions = 50;             // rows: row i holds position i + 1
}  // namespace punts

}  // namespace vk
