#pragma once
// The practice screen's turn, kept in the practice file beside its laps: the
// table PracticeTurn (one row: the turn's number, the pilots on its lanes
// and whether the turn is still on the screen) and Historial.Run, the turn
// of each lap row. A turn ends when the practice screen closes or the next
// turn takes its place; one the program never ended (it was killed, or the
// machine stopped) is still on in the file, and the practice started again
// on the same lanes with the same pilots goes on with it.
//
// Files made before have neither: ensurePracticeTurnSchema adds them, and
// their lap rows (without a turn) belong to no turn.
#include "ErrorInfo.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vk {
class Database;
}

namespace vk::practice {

struct StoredTurn {
    int turn = 0;
    QString pilots;  // the pilot codes of lanes 1, 2, ... joined by ","; "" for a lane without one
    bool on = false;
    bool operator==(const StoredTurn&) const = default;
};

// The table and the column, added when missing.
Status ensurePracticeTurnSchema(Database& db);
// None when the file has never stored a turn.
Result<std::optional<StoredTurn>> loadTurn(Database& db);
Status saveTurn(Database& db, const StoredTurn& turn);
// The turn `turn` is no longer on the screen.
Status endTurn(Database& db, int turn);
// A number above every turn the file knows of (the table's and the laps').
Result<int> nextTurnNumber(Database& db);

// A lap row of a turn, as Historial holds it.
struct TurnLap {
    int carril = 0;
    QString codi;
    int64_t vuelta = 0;
    int64_t tiempo = 0;
};
// The lap rows of turn `turn` in the order they were written.
Result<std::vector<TurnLap>> turnLaps(Database& db, int turn);

// The lap count text the counter's frame gives lap `lap`: two digits below
// 100 ("02"), four from 100 on ("0105").
QString lapCountText(int64_t lap);

}  // namespace vk::practice
