#pragma once
// The practice's lane table: the practice layout of ArrayMangas, one row per
// placed pilot in placement order, the first N rows on lanes 1 to N and the
// rest waiting for a turn. Column 0 the lane (empty for a waiting pilot),
// 1 the code, 2 the first name, 3 the surname and, by teams, 4 the team
// (mangas::practice).
// The rules of the practice panel: automatic and custom assignment, the
// rotation "Siguiente turno", the exchange of two rows, the Delete key, the
// row colours and the team bands of the pilot list, the header sorts.
#include "SharedTables.h"
#include "Table2D.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

namespace vk::practice {

// The most lanes the practice screen has panels for.
constexpr int kMaxLanes = 32;

// One pilot of the pilot list (PilotsCursa), as the list shows it; a Null
// field is an invalid QVariant.
struct PracticePilot {
    QVariant Codi;
    QVariant Nom;
    QVariant Cognoms;
    QVariant NomEquip;
};

// The lane count of the practice (txtCursa(1)): a whole number from 1 to
// kMaxLanes; none for an empty text, a text that is not a number, or a
// count outside that range.
std::optional<int> laneCount(const QString& text);

// Columns of the practice layout: 4 by pilots, 5 by teams.
inline int layoutColumns(bool teams) { return teams ? mangas::practice::Columns : mangas::practice::PilotColumns; }

// "Automático": every pilot of `pilots`, in their order; the first `lanes`
// on lanes 1 to N, the rest waiting. An empty list leaves the table as it
// was and returns false.
bool assignAutomatic(Table2D& t, const std::vector<PracticePilot>& pilots, int lanes, bool teams);

// "Personalizado": the table without rows.
void assignCustom(Table2D& t);

// A pilot dropped from the pilot list: appended as a new row, with the next
// lane when one is free. Returns the new row.
int addPilot(Table2D& t, const PracticePilot& p, int lanes, bool teams);

// A row of the lane grid dropped on another: the two exchange their pilots
// (columns 1 to 3, and 4 by teams); the lanes stay where they are. False
// when either row is outside the table or both are the same.
bool exchangeRows(Table2D& t, int from, int to, bool teams);

// The Delete key on `row`: the row goes and the lanes are numbered again
// from the top (whatever row is current afterwards). False when the row is
// outside the table.
bool deleteRow(Table2D& t, int row, int lanes);

// Lane numbers 1..N on the first N rows, the rest without a lane.
void numberLanes(Table2D& t, int lanes);

enum class Rotation { Empty, Unchanged, Rotated };
// "Siguiente turno": the last row moves to the top and takes lane 1; every
// other row moves one place down and the lanes are numbered again. Empty
// for a table without rows (the caller shows its message), Unchanged for a
// single row.
Rotation rotate(Table2D& t, int lanes, bool teams);

// Background of a lane-grid row: light green for a row with a lane, none
// (the window's own) for a waiting pilot.
constexpr uint32_t kOnLaneColour = 0xC0FFC0;  // blue in the high byte
std::optional<uint32_t> laneRowColour(const Table2D& t, int row);

// The team bands of the pilot list: consecutive cells of one team share a
// colour, which switches between light orange and light yellow at every
// change of team, in drawing order.
class TeamBands {
public:
    static constexpr uint32_t kOrange = 0xC0E0FF;
    static constexpr uint32_t kYellow = 0xC0FFFF;
    // The background of a team cell of text `team`; none for an empty text.
    std::optional<uint32_t> colour(const QString& team);
    void reset();

    QString UltimoTextoCelda;
    uint32_t UltimoColorCelda = 0;
};

// The bands of a whole list, top to bottom (what a painted grid shows).
std::vector<std::optional<uint32_t>> teamBands(const std::vector<QString>& teams);

// The record source of a header click on column `column` of the pilot list
// ("Dorsal", "Nombre", "Apellidos"); none for "Veces" and "Equipo", which
// keep the order.
std::optional<QString> sortSource(int column);
// The data field of a pilot-list column (the type-ahead's search field).
QString columnField(int column);

// The record source of the pilot list at opening.
QString pilotSource(bool teams);

}  // namespace vk::practice
