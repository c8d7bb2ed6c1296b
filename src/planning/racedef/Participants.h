#pragma once
// The participants of a race in its file: pilots in PilotsCursa, teams of a
// team race in EquipsCursa with their pilots in PilotsCursa. Every value is
// bound; a team and its pilots change together in one transaction.
#include "ErrorInfo.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace vk {

class Database;

struct PilotEntry {
    QVariant codi;
    QString nom;
    QString cognoms;
};

// Adds a pilot by himself; false (nothing written) when his code is already
// in the race.
Result<bool> addRacePilot(Database& race, const PilotEntry& pilot);

// Replaces every pilot of the race by `pilots`, in their order, in one
// transaction (their rankings and teams go with them).
Status replaceRacePilots(Database& race, const std::vector<PilotEntry>& pilots);

struct TeamEntry {
    QVariant codi;
    QString nom;
};

struct TeamAdded {
    bool added = false;     // false: the team's code was already in the race
    int pilotsAdded = 0;
    int pilotsKept = 0;     // members already in the race, left as they were
};

// Adds a team and, from the master table PilotsEquip of `master`, its members
// with the team's code and name. Members already in the race (by code) are
// not added again.
Result<TeamAdded> addRaceTeam(Database& race, Database& master, const TeamEntry& team);

// Removes the team of code `codiEquip` and the pilots that came with it.
Status removeRaceTeam(Database& race, const QVariant& codiEquip);

// The background band of each row of the pilots listed by team: a run of
// rows of one team shares a band and the next run takes the other one, the
// first run band 0. A row without a team has no band (-1) and does not end
// the run around it.
std::vector<int> teamBands(const QStringList& teams);

}  // namespace vk
