#include "HeatRepeat.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "HeatSeats.h"
#include "RaceFiles.h"
#include "RaceScreenRules.h"
#include "RaceSession.h"
#include "SharedTables.h"

namespace vk {

QStringList heatSeatCodes(const Table2D& plan, const ActiveRun& run, int manga)
{
    const bool quick = run.definition().quick();
    const int perHeat = seatsPerHeat(run.NumCarriles(), run.definition().additionalSeats, quick);
    QStringList codes;
    for (int k = 0; manga >= 1 && k < perHeat; ++k)
        if (const int r = heatPlanRow(manga, k, perHeat, plan.rowCount(), quick); r >= 0)
            codes << plan.text(r, mangas::seat::Codi);
    return codes;
}

Status eraseHeatRecords(Arvendo& app, const RaceSession& session, const ActiveRun& run, int manga)
{
    const QStringList codes = heatSeatCodes(session.ArrayMangas, run, manga);
    Result<QString> file = RaceFiles(app.DirInicial).raceDatabasePath(run.definition().raceName);
    if (!file.ok()) return file.status();
    Result<std::shared_ptr<Database>> db = Database::open(*file);
    if (!db.ok()) return db.status();
    return deleteHeatRecords(**db, manga, codes);
}

void rereadRaceControls(RaceSession& session)
{
    for (DataControl* dc : {session.Carrera, session.Estado, session.General})
        if (dc && !dc->DatabaseName().isEmpty()) (void)dc->Refresh();
}

}  // namespace vk
