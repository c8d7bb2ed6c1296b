#pragma once
// The code of an entrant: a pilot of a race by pilots, a team of a race by
// teams, a dorsal of a quick race's heats. The heat plan keeps it in its
// seat, and a seat whose code is 0 is an empty seat: an entrant coded 0
// would drive on an empty seat, his laps neither shown nor stored. So the
// codes typed for pilots and teams, and the dorsals of a quick race, are 1
// or more; a race file made before that was so is told at its start.
#include "ErrorInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk {

class Database;

// The codes an entrant may have: 1 to 9999999, what the code boxes take.
constexpr int64_t kMaxEntrantCode = 9999999;
constexpr bool entrantCodeUsable(int64_t code) { return code >= 1 && code <= kMaxEntrantCode; }

// The refusal of a code 0 typed in the box named `field` ("CODIGO DEL
// PILOTO"), in language `idioma` (2 English, otherwise Castilian).
QString zeroCodeText(uint8_t idioma, const QString& field);

// The refusal of dorsal 0 on the quick race's heat `heat`, order `order`.
QString zeroDorsalText(uint8_t idioma, const QString& heat, const QString& order);

// The entrants of the race file `race` whose code is 0 (from a file made
// before codes had to be 1 or more): the teams of EquipsCursa when `teams`,
// else the pilots of PilotsCursa, each as "first name surnames" trimmed.
Result<QStringList> zeroCodeEntrants(Database& race, bool teams);

// The question at the start of a race whose entrants `names` have code 0:
// their laps would not count; whether to start all the same.
QString zeroCodeQuestion(uint8_t idioma, bool teams, const QStringList& names);

}  // namespace vk
