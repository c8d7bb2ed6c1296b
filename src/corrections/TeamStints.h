#pragma once
// The stint log of a team race (HistorialEquips): who drove each team's car
// from when to when. A driver change closes the team's open stint and opens
// the new driver's; the end of a heat's lane rotation closes every open
// stint of the teams on the track. Without widgets: the roster window and
// the race screen call these with what they show.
#include "ErrorInfo.h"

#include <QDateTime>
#include <cstdint>
#include <map>
#include <vector>

namespace vk {

class Database;

namespace corrections {

struct DriverChange {
    int64_t team = 0;      // the team's code (EquipsCursa.Codi)
    int64_t pilot = 0;     // the new driver (PilotsCursa.Codi)
    bool onTrack = true;   // the team has a lane panel in the running heat
    int heat = 0;          // MangaEnCurso
    int segment = 0;       // CambioCarrilEnCurso
    bool reattribute = true;  // "Aplicar cambios desde inicio cambio de carril"
};

// One driver change, in one transaction. When the team is on the track: its
// last stint, if still open, is closed at `now` with the new driver in
// CodiPilotE, and a new open stint of the new driver begins at `now`. With
// `reattribute`, the team's laps of this heat and lane segment are credited
// to the new driver (Historial.Pilot); laps of other heats and segments keep
// their driver. A driver or team code below 1 changes nothing and fails.
Status recordDriverChange(Database& db, const DriverChange& change, const QDateTime& now);

// The end of a heat's lane rotation: the last stint of each team in `teams`,
// if still open, is closed at `now`. A closed stint keeps its times and its
// successor; no lap changes driver. Codes below 1 are passed over.
Status closeOpenStints(Database& db, const std::vector<int64_t>& teams, const QDateTime& now);

// The drivers of the open stints: team -> the pilot of its last stint when
// that stint has no end yet. A file without a stint log has none.
Result<std::map<int64_t, int64_t>> openStintDrivers(Database& db);

}  // namespace corrections
}  // namespace vk
