#pragma once
// The heats of a quick race: H heats of L seats, one pilot of its own per
// seat, numbered in order. The plan (ArrayMangas in the quick race's layout,
// mangas::quick) has H·L rows of five columns: heat, position within the
// heat (1 to L), dorsal, first name, surname. It is generated, read back from the race
// file's Manga rows, and stored as the file's PilotsCursa and Manga rows.
#include "ErrorInfo.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <QString>
#include <cstdint>

namespace vk {
class Database;
}

namespace vk::heatplan {

// The heats a quick race may have: 1 to 99, what its box takes. 0 heats make
// a quick race of no seat, where no lap is counted.
constexpr int kMaxQuickHeats = 99;
// The refusal of 0 heats typed in the box named `field` ("Nº MANGAS"), in
// language `idioma` (2 English, otherwise Castilian).
QString zeroHeatsText(uint8_t idioma, const QString& field);

// The first row of the plan whose dorsal is 0, the heat plan's empty seat
// (see EntrantCodes.h); -1 when there is none.
int firstZeroDorsal(const Table2D& plan);

// "Generar mangas": `heats` heats of `lanes` seats; seat k (from 1) gets
// dorsal k, first name `driverName` and surname k. With a single heat the
// heat column holds `heatsText` as typed; with no heat or no lane the plan
// has no row.
Table2D generateQuickPlan(int heats, int lanes, const QString& heatsText, const QString& driverName);

// The stored plan: the file's Manga rows in the order the table holds them,
// as texts (a Null reads empty), at most heats·lanes of them; the plan has
// heats·lanes rows whatever the file holds, and rows beyond the file's stay
// empty.
Result<Table2D> readQuickPlan(Database& race, int heats, int lanes);

// "Guardar mangas": an empty first name or surname becomes "-" in the plan;
// then, in one transaction with bound values, every PilotsCursa and Manga row
// of the file is replaced by one pilot (ranking 0, placed) and one Manga row
// per plan row, in plan order. A heat, position or dorsal that is not a
// number fails before anything is written; a failure writes nothing.
Status saveQuickPlan(Database& race, Table2D& plan);

}  // namespace vk::heatplan
