#pragma once
// Per-driver statistics of a team race: one line per stint (a driver in one
// lane segment on one lane of one heat) with the laps the driver completed
// and the best lap, from the laps Historial recorded with their driver.
#include "ErrorInfo.h"
#include "Table2D.h"

#include <QString>
#include <QVariantList>
#include <cstdint>

namespace vk {

class Recordset;
class SheetExport;

namespace standings {

// The statistics query over the race file; its parameters
// (pilotStatisticsParameters) are the no-time value.
extern const QString kPilotStatisticsQuery;
QVariantList pilotStatisticsParameters(int64_t noTime);

// ArrayEsPilots from every record of the query: team, first name, surname,
// heat, lane, the stint's laps (its highest lap number less that of the row
// before when team, heat and lane are the same, plus its laps added and less
// those removed by hand) and the best lap as stored.
Status fillPilotStatistics(Recordset& rs, Table2D& table);

// The export: banner in A1, headers in row 3, one row per stint from row 4.
Status exportPilotStatistics(Recordset& rs, SheetExport& sheet);

}  // namespace standings
}  // namespace vk
