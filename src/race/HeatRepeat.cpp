/*
 * Takes a heat's records out of the race file so that the heat can be run again. The seats' codes
 * come from the heat plan, and the erasing goes through the session's journal, once the run's race
 * file has proved to be the one the journal writes to. The data controls are read again in a
 * separate call, which belongs after the erasing.
 */
#include "HeatRepeat.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "HeatSeats.h"
#include "RaceFiles.h"
#include "RaceHeat.h"
#include "RaceScreenRules.h"
#include "RaceSession.h"
#include "SharedTables.h"

#include <QFileInfo>

namespace vk {

QStringList heatSeatCodes(const Table2D& plan, const ActiveRun& run, int manga)
{
    const bool quick = run.definition().quick();
    const int perHeat = seatsPerHeat(run.NumCarriles(), run.definition().additionalSeats, quick);
    QStringList codes;
    // A heat below 1 gives an empty list, and a seat without a plan row is skipped: 4 planned
    // seats out of 6 give 4 codes.
    for (int k = 0; manga >= 1 && k < perHeat; ++k)
        if (const int r = heatPlanRow(manga, k, perHeat, plan.rowCount(), quick); r >= 0)
            codes << plan.text(r, mangas::seat::Codi);
    return codes;
}

HandWrite eraseHeatRecords(Arvendo& app, RaceSession& session, const ActiveRun& run, int manga)
{
    HandWrite refused;
    const QStringList codes = heatSeatCodes(session.ArrayMangas, run, manga);
    Result<QString> file = RaceFiles(app.DirInicial).raceDatabasePath(run.definition().raceName);
    if (!file.ok()) {
        refused.status = file.status();
        return refused;
    }
    // The run's race file is the one its laps go to.
    HistorialWriter& journal = session.journal();
    const QString laps = journal.currentFile();
    if (laps.isEmpty() || QFileInfo(*file).absoluteFilePath() != QFileInfo(laps).absoluteFilePath()) {
        // Opened just to choose the message: a file that cannot be opened is told with its own
        // error, one that opens as a mismatch.
        Result<std::shared_ptr<Database>> db = Database::open(*file);
        refused.status = db.ok() ? Status::fail(err::InvalidProcedure,
                                                QStringLiteral("The laps of the run do not go to the race file '%1'.")
                                                    .arg(*file))
                                 : db.status();
        return refused;
    }
    const std::shared_ptr<RaceHeat> heat = raceHeatOf(session);
    if (!heat) {
        refused.status = Status::fail(err::InvalidProcedure, QStringLiteral("No heat is running"));
        return refused;
    }
    return LapRowWriter(journal, heat->tally).eraseHeat(manga, codes);
}

void rereadRaceControls(RaceSession& session)
{
    // A control not bound to a file is passed over, and a failed refresh does not keep the others
    // from being read.
    for (DataControl* dc : {session.Carrera, session.Estado, session.General})
        if (dc && !dc->DatabaseName().isEmpty()) (void)dc->Refresh();
}

}  // namespace vk
