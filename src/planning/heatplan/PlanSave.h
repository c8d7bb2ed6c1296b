#pragma once
// "Guardar mangas": the heat plan written to the race file in one
// transaction, with every value bound. The race plan replaces table Manga
// (one row per seat, Ordre from 0, an empty seat as code 0 and "0"), the
// timed-heat list replaces MangaCrono; Config records how the plan was made;
// the participants' placed flags (Enmanga) of the participant table in use
// are derived from the saved plan. A failure writes nothing.
// Also the printed plan: an HTML table for a text document.
#include "ErrorInfo.h"
#include "Table2D.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace vk {
class Database;
}

namespace vk::heatplan {

enum class PlanMode { None, Automatic, Hand };  // optMangaC: none selected, (0), (1)
enum class ParticipantTable { Pilots, Teams };   // PilotsCursa, or EquipsCursa in a team race

struct PlanSaveInput {
    PlanMode mode = PlanMode::None;
    bool timedList = false;      // the grid holds the timed-heat list
    QString numMangas;           // txtNumMangas (stored for a hand-composed race plan)
    ParticipantTable participants = ParticipantTable::Pilots;
};

enum class PlanSaveVerdict {
    Saved,
    Empty,  // nothing to save: message 11, nothing written
};

// A time of the timed-heat list as its stored number: a number as it is, a
// shown time ("12.345") read back by its digits, an empty cell 0.
Result<qint64> storedTime(const QVariant& cell);

Result<PlanSaveVerdict> savePlan(Database& race, const Table2D& plan, const PlanSaveInput& in);

// Participants flagged as placed whom the plan in memory no longer places
// get their flag cleared at once (a flag is only ever set by a save, so an
// unsaved close can hide nobody). Returns how many were released.
Result<int> releaseUnplaced(Database& race, ParticipantTable table, const QSet<QString>& placedInMemory);

// Page margins of the printed plan: 600 twips.
constexpr int kPrintMarginTwips = 600;

// The plan as an HTML table: a title, the captions and the cells of
// `columns` (table columns) row by row.
QString planHtml(const Table2D& plan, const QString& title, const QStringList& captions, const std::vector<int>& columns);

}  // namespace vk::heatplan
