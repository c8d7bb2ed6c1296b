#pragma once
// Rules of the race screen that need no window: the start lights and status
// text of the phases, the enabled state of the toolbar's tools in the two
// modes, the automatic lane change's interval, the race table's print
// styles, the rows a heat repeat deletes, the arguments of the heat's
// classification window and the laps the race file has not taken yet.
#include "ErrorInfo.h"
#include "HeatStage.h"
#include "RaceKind.h"
#include "LaneGrid.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <cstdint>
#include <vector>

namespace vk {

class Arvendo;
class Table2D;
class Database;
class ActiveRun;
class RaceTables;

// One start light Sem(i): lit (solid fill) or dark, and its fill colour.
struct StartLight {
    bool lit = false;
    uint32_t colour = 0xFF0000;
    bool operator==(const StartLight&) const = default;
};
using StartLights = std::array<StartLight, 3>;
// The lights as the screen opens: dark, red, red and green.
StartLights initialLights();

// What the race screen shows of the lap counter's last phase, its own:
// the start lights Sem(0) to Sem(2), the status text lblPan and the clock
// lblTemps.
struct RaceScreenStatus {
    StartLights Sem = initialLights();
    QString lblPan = QStringLiteral("Esperando principio de carrera");
    QString lblTemps = QStringLiteral("00");
};

// What a phase of the lap counter does on the race screen (the race
// screen's column of the phase table): the lights, the status text, and
// the clock and follow-up timers it switches.
struct RacePhaseEffect {
    bool known = false;           // a phase with steps (link::isActivePhase)
    bool setStatus = false;
    QString status;               // lblPan
    bool clockOn = false;         // Timer1 on
    bool clockOff = false;        // Timer1 off
    bool laneChangeTimer = false; // Timer2 on
    bool abortTimer = false;      // Timer3 on
    bool desactiva = false;       // heat-running mode
};
// `mensajes` is the workspace's message table (entries 26 to 34).
RacePhaseEffect racePhase(uint8_t fase, StartLights& lights, const QStringList& mensajes);
// The operator's abort: every light dark, the first two red again.
void abortLights(StartLights& lights);

// The clock text: minutes and seconds with two digits each, hours in front
// when there are any ("05:07", "1:02:03").
QString raceClockText(int64_t seconds);

// Tool names of the band "Basic" whose state the modes set.
// Desactiva (heat running): "exit", "Inter", "carreragen", "mas" and "menos"
// are enabled unless the coma panel is visible; every other tool is off.
// Activa (between heats): "mas" and "menos" off, every other tool on.
bool toolEnabledRunning(const QString& tool, bool comaVisible);
bool toolEnabledBetween(const QString& tool);
// A tool in a phase. While the coma panel shows nothing may move the heat
// or its lanes or change its laps: only the options menu, the prints and
// the standings and interface windows.
bool toolEnabled(const QString& tool, HeatPhase phase);

// Timer2's interval from the workspace's lane-change time: 1 ms (ask the
// operator first) for "" or 0, the seconds x 1000 for 1 to 60, and the
// default 6 s for a text that is no number or out of 0 to 60.
int laneChangeInterval(const QString& text);
// The same for the seconds the race session keeps (empty text as 0, a text
// that is no number as -1).
int laneChangeInterval(int seconds);

// The style of cell (r, c) of the printed race table over ArrayEntre
// (columns 0 to lanes + 2) and ArrayClas (in lane order).
struct CellStyle {
    uint32_t back = rgb::White;
    uint32_t fore = rgb::Black;
    bool bold = false;
};
constexpr uint32_t kSilver = 0xC0C0C0;
CellStyle raceTableCellStyle(const Table2D& entre, const Table2D& clas, int r, int c);
// The race table as an HTML table for printing, with those styles; the
// first row holds the column captions.
QString raceTableHtml(const QString& title, const QStringList& captions, const Table2D& entre, const Table2D& clas);

// "Repetir manga": deletes the heat's laps of Historial, its General rows
// of the seats' codes, sets its EstadoCarrera row to "Empezada" and its
// stored state (HeatRun) back to its first segment, in one transaction of
// the race file: all or nothing.
Status deleteHeatRecords(Database& db, int manga, const QStringList& seatCodes);
// The same statements inside a transaction the caller holds open (a step of
// the session's journal, LapRowWriter::eraseHeat).
Status eraseHeatRecordsIn(Database& db, int manga, const QStringList& seatCodes);

// The arguments of frmGeneral's PreparaTrue for "Imp General".
struct GeneralPrintArgs {
    QString Mirec;
    QString Miorder;
    QString Mibase;
    QString Numcarrils;
    int Pasada = 0;
    // The quick race the caption names, when the classification is not
    // the workspace's race (the quick race tab's); unset: that race.
    std::optional<QString> quickRaceName;
};
GeneralPrintArgs generalPrintArgs(bool quickRace, RaceKind raceKind, const QString& base, const QString& lanesText, int manga);
// "Imp General" of the run's heat, over the race file `base`: a race's, or a
// quick race's that has a name; none for any other run.
std::optional<GeneralPrintArgs> generalPrintOfRun(const ActiveRun& run, const QString& base);

// The heat positions the refresh wrote into ArrayEntre, into the lane grid:
// the leader of the heat white on black, the others black on yellow.
void markHeatPositions(RaceTables& t);

// Laps the screen counted that the race file has not taken yet (a full
// disk): they are held in memory and written again as soon as it takes them.
// The caption that says how many wait: `words` (the race screen's message
// 20) and the count; empty when none waits.
QString heldLapsCaption(const QString& words, size_t held);
// Before the operator leaves `held` such laps behind (another heat, the race
// screen, the program), after one more try to write them: `question` (%1
// the count) tells him and asks whether to go on, No being the default.
// True when he goes on, false when he stays; nothing is asked while none is
// held.
bool goOnWithHeldLaps(Arvendo& app, size_t held, const QString& question);
// What waits to be written in the race file: lap rows, and the heat's other
// writes (its record with the Config fields that follow it, its finish, its
// result in General).
struct HeldWrites {
    size_t laps = 0;
    size_t steps = 0;
    bool operator==(const HeldWrites&) const = default;
};
// The same before leaving `held` behind: with laps alone waiting,
// `lapsQuestion` (%1 the laps); with other writes waiting too,
// `writesQuestion` (%1 the laps, %2 the other writes).
bool goOnWithHeldWrites(Arvendo& app, HeldWrites held, const QString& lapsQuestion, const QString& writesQuestion);

}  // namespace vk
