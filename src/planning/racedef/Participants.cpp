/*
 * Changes who takes part in a race by writing PilotsCursa and EquipsCursa, and works out the row
 * bands of a list grouped by team. Single pilots and team members go through the same lookup by
 * code, which keeps one code from being added twice. Team members are read from the master
 * database first and then written to the race inside a transaction. A database error ends the
 * operation and is handed to the caller.
 */
#include "Participants.h"

#include "Database.h"

namespace vk {

namespace {

// The count tells "not in the race" (false) from "could not be read" (an error), so callers must
// test ok() before they use the value.
Result<bool> pilotThere(Database& race, const QVariant& codi)
{
    auto n = race.scalar(QStringLiteral("SELECT COUNT(*) FROM PilotsCursa WHERE Codi = ?"), {codi});
    if (!n.ok()) return n.error();
    return n->toInt() > 0;
}

}  // namespace

Result<bool> addRacePilot(Database& race, const PilotEntry& pilot)
{
    auto there = pilotThere(race, pilot.codi);
    if (!there.ok()) return there.error();
    if (*there) return false;
    const Status s = race.exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (?, ?, ?)"),
                               {pilot.codi, pilot.nom, pilot.cognoms});
    if (!s.ok()) return s.error();
    return true;
}

Status replaceRacePilots(Database& race, const std::vector<PilotEntry>& pilots)
{
    return race.transaction([&]() -> Status {
        // The old rows go first so that a pilot who stays can be inserted again. Both steps share
        // the transaction, so a failed insert does not leave the race without its pilots.
        if (Status s = race.exec(QStringLiteral("DELETE FROM PilotsCursa")); !s.ok()) return s;
        for (const PilotEntry& p : pilots) {
            const Status s = race.exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (?, ?, ?)"),
                                       {p.codi, p.nom, p.cognoms});
            if (!s.ok()) return s;
        }
        return Status{};
    });
}

Result<TeamAdded> addRaceTeam(Database& race, Database& master, const TeamEntry& team)
{
    TeamAdded out;
    auto teams = race.scalar(QStringLiteral("SELECT COUNT(*) FROM EquipsCursa WHERE Codi = ?"), {team.codi});
    if (!teams.ok()) return teams.error();
    if (teams->toInt() > 0) return out;

    auto q = master.query(QStringLiteral("SELECT CodiPilot, NomPilot, CognomsPilot, CodiEquip FROM PilotsEquip "
                                         "WHERE CodiEquip = ?"),
                          {team.codi});
    if (!q.ok()) return q.error();
    // The members are copied out of the master query first, so the transaction on the race works
    // from plain values.
    std::vector<std::pair<PilotEntry, QVariant>> members;
    while (q->next()) members.push_back({PilotEntry{q->value(0), q->value(1).toString(), q->value(2).toString()}, q->value(3)});

    const Status st = race.transaction([&]() -> Status {
        if (Status s = race.exec(QStringLiteral("INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (?, ?, ' ')"),
                                 {team.codi, team.nom});
            !s.ok())
            return s;
        for (const auto& [p, codiEquip] : members) {
            // The lookup runs after the earlier inserts of this loop, so a member listed twice in
            // PilotsEquip is added once and counted as kept the second time.
            auto there = pilotThere(race, p.codi);
            if (!there.ok()) return there.status();
            if (*there) {
                ++out.pilotsKept;
                continue;
            }
            if (Status s = race.exec(QStringLiteral("INSERT INTO PilotsCursa (NomEquip, Codi, Nom, Cognoms, CodiEquip) "
                                                    "VALUES (?, ?, ?, ?, ?)"),
                                     {team.nom, p.codi, p.nom, p.cognoms, codiEquip});
                !s.ok())
                return s;
            ++out.pilotsAdded;
        }
        return Status{};
    });
    if (!st.ok()) return st.error();
    // Set only once the transaction has succeeded; on failure the error is returned and the counts
    // in `out` are dropped with it.
    out.added = true;
    return out;
}

Status removeRaceTeam(Database& race, const QVariant& codiEquip)
{
    // In SQL a comparison with NULL matches no row, so without this test the deletes would report
    // success and remove nothing.
    if (!codiEquip.isValid() || codiEquip.isNull())
        return Status::fail(err::NoCurrentRecord, QStringLiteral("No current record."));
    return race.transaction([&]() -> Status {
        // Selects by CodiEquip, so a pilot entered by addRacePilot, which writes no team code,
        // stays in the race even if he is a member of the team.
        if (Status s = race.exec(QStringLiteral("DELETE FROM PilotsCursa WHERE CodiEquip = ?"), {codiEquip}); !s.ok())
            return s;
        return race.exec(QStringLiteral("DELETE FROM EquipsCursa WHERE Codi = ?"), {codiEquip});
    });
}

std::vector<int> teamBands(const QStringList& teams)
{
    std::vector<int> bands;
    bands.reserve(teams.size());
    // Starts at 1 because the first named team flips it to 0. For the rows A, A, blank, A, B the
    // result is 0, 0, -1, 0, 1: the blank row leaves `last` alone, so the third A continues its
    // run.
    int band = 1;
    QString last;
    bool first = true;
    for (const QString& team : teams) {
        if (team.isEmpty()) {
            bands.push_back(-1);
            continue;
        }
        if (first || team != last) band ^= 1;
        first = false;
        last = team;
        bands.push_back(band);
    }
    return bands;
}

}  // namespace vk
