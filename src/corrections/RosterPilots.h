#pragma once
// The race's roster (PilotsCursa) as the two windows that add a pilot by
// hand read and write it: whether a dorsal is taken, and the new row,
// written only if the dorsal is still free at that moment.
#include "ErrorInfo.h"

#include <QString>
#include <optional>

namespace vk {

class Database;

namespace corrections {

// The dorsals a pilot may have: 1 to 9999999, what the dorsal box takes.
// 0 is the heat plan's empty seat: a pilot 0 would never race.
constexpr qlonglong kMaxDorsal = 9999999;
constexpr bool dorsalUsable(qlonglong codi) { return codi >= 1 && codi <= kMaxDorsal; }

// Whether a pilot of the race has the dorsal `codi`.
Result<bool> dorsalTaken(Database& db, qlonglong codi);

struct NewPilot {
    qlonglong codi = 0;
    QString nom;
    QString cognoms;
    // The team the pilot joins; none: no team.
    std::optional<qlonglong> codiEquip;
    QString nomEquip;
};

// Checks the dorsal and adds the row in one transaction: true when added,
// false when the dorsal was taken meanwhile (nothing written). A dorsal that
// is not usable is refused (err::InvalidProcedure), nothing written.
Result<bool> addPilot(Database& db, const NewPilot& p);

// The name a team's driver shows on his lane panel: Nom, a blank, Cognoms.
// Empty when the race has no pilot `codi`.
Result<QString> driverName(Database& db, qlonglong codi);

}  // namespace corrections
}  // namespace vk
