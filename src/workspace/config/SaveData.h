#pragma once
// Data steps of the workspace's saves that read or write more than the
// current record of a data control.
#include "ErrorInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vk {

class DataControl;

// The largest `Codi` of the table behind the control, read from the file (so
// rows the control has not re-read yet count too); 0 for an empty table.
Result<int64_t> largestCode(DataControl* c);

// The codes a new record of the control's table must not take: the codes of
// its records and those that other tables of the file still name (a team's
// members name their team and their pilots, a championship's standings its
// pilots). Read from the file; any order.
Result<std::vector<int64_t>> codesInUse(DataControl* c);

// The championship that race `name` belongs to ("" for none, a Null read as
// ""); no value when no race has that name. Looked up in the file of the
// control.
Result<std::optional<QString>> raceChampionship(DataControl* c, const QString& name);

// Deletes the current race of the control (a race or a quick race) and
// empties the championship slots that name it, in one transaction.
Status deleteRace(DataControl* races);

// Deletes the current pilot of the control and the team memberships that
// name it, in one transaction.
Status deletePilot(DataControl* pilots);

// Re-reads the control and makes the record whose `keyField` equals `key`
// current again (the first record when it is gone). Nothing moves when `key`
// is empty.
Status refreshKeeping(DataControl* c, const QString& keyField, const QVariant& key);

}  // namespace vk
