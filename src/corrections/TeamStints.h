#pragma once
// The stint log of a team race (HistorialEquips): who drove each team's car
// from when to when. A driver change closes the team's open stint and opens
// the new driver's; a stint stays open across heats, and the end of the
// race closes every open stint. Without widgets: the roster window and
// the race screen call these with what they show.
#include "ErrorInfo.h"

#include <QDateTime>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vk {

class Database;

namespace corrections {

struct DriverChange {
    int64_t team = 0;      // the team's code (EquipsCursa.Codi)
    int64_t pilot = 0;     // the new driver (PilotsCursa.Codi)
    bool onTrack = true;   // the team has a lane panel in the running heat
    int heat = 0;          // MangaEnCurso
    // The run of the lap counter the new driver took the car at: the one
    // running as the change is made (none between segments: the driver
    // takes the car at the next start).
    std::optional<int> run;
    bool reattribute = true;  // "Aplicar cambios desde inicio cambio de carril"
};

// One driver change, in one transaction. When the team is on the track: its
// last stint, if still open, is closed at `now` with the new driver in
// CodiPilotE, and a new open stint of the new driver begins at `now`. With
// `reattribute`, the team's laps of this heat in the run the new driver took
// the car at are credited to him (Historial.Pilot): the laps of the lane
// segment running, since its start; laps of runs that had ended keep their
// driver. A driver or team code below 1 changes nothing and fails.
Status recordDriverChange(Database& db, const DriverChange& change, const QDateTime& now);

// Every team's last stint in `teams`, if still open, is closed at `now`. A
// closed stint keeps its times and its successor; no lap changes driver.
// Codes below 1 are passed over.
Status closeOpenStints(Database& db, const std::vector<int64_t>& teams, const QDateTime& now);

// The end of a heat's lane rotation. A driver stays at the wheel across
// heats: his stint stays open until a driver change or the race's end. In
// the race's last heat (`heat` at or past Config.totalmangas) the race ends
// and every open stint closes (those of `teams` and of every team in the
// log); in an earlier heat nothing changes.
Status closeStintsAtRotationEnd(Database& db, const std::vector<int64_t>& teams, int heat, const QDateTime& now);

// The driver at the wheel of each team: team -> the pilot of its last
// stint (open, or closed by the race's end or, in files written before, by
// a heat's end). A file without a stint log has none.
Result<std::map<int64_t, int64_t>> currentDrivers(Database& db);

}  // namespace corrections
}  // namespace vk
