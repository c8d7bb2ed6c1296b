#pragma once
// "Repetir manga" without the window: the heat's records leave the race file
// of the run, all of them or none, and the race file's controls read it
// again. The screen asks the operator first and starts the heat again after.
#include "ErrorInfo.h"
#include "LapRowWriter.h"

#include <QStringList>

namespace vk {

class Arvendo;
class RaceSession;
class Table2D;
class ActiveRun;

// The codes of the seats of heat `manga` in the heat plan `plan`, as the
// run lays its heats out (its lanes and additional seats; a quick race's
// heats have no additional seat).
QStringList heatSeatCodes(const Table2D& plan, const ActiveRun& run, int manga);

// Deletes every record of heat `manga` (its laps, its seats' results, its
// state back to "Empezada" and to its first segment) from the race file the
// run fixed at its start, in one step of the session's journal
// (LapRowWriter::eraseHeat): all of it or nothing, held in order while the
// file or its disk refuses it; the run's tally lets the heat's laps go at
// once. A run whose race file is not the one the journal writes to erases
// nothing.
HandWrite eraseHeatRecords(Arvendo& app, RaceSession& session, const ActiveRun& run, int manga);

// The race file's controls (Carrera, Estado, General) read it again.
void rereadRaceControls(RaceSession& session);

}  // namespace vk
