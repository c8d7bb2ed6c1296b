#include "HeatMoves.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Database.h"
#include "HeatTicket.h"
#include "HistorialWriter.h"
#include "RaceSession.h"

#include <algorithm>

namespace vk {

bool heatExists(int manga, int lanes, int additional, int passes, int planRows, bool quick)
{
    return heatInPlan(manga, seatsPerHeat(lanes, additional, quick), planRows, passes, quick);
}

Status setMangaActual(RaceSession& session, int manga)
{
    if (!session.Config) return Status::fail(err::NoCurrentRecord, QStringLiteral("No race file is open."));
    // A file that cannot be opened at all is told as the Config's.
    if (Result<std::shared_ptr<Database>> db = session.Config->openDatabase(); !db.ok()) return db.status();
    // No heat's rows: a heat erased meanwhile does not take it with it.
    JournalStep step;
    step.what = QStringLiteral("Config");
    step.write = [manga](Database& db) -> Status {
        if (Status s = db.exec(QStringLiteral("UPDATE Config SET mangaactual = ?"), {manga}); !s.ok()) return s;
        auto rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Config WHERE mangaactual = ?"), {manga});
        if (!rows.ok()) return rows.status();
        if (rows->toInt() == 0)
            return Status::fail(err::NoCurrentRecord, QStringLiteral("The race file has no Config row."));
        return {};
    };
    const Status stored = session.journal().writeStep(std::move(step));
    // The data control shows the stored value from now on.
    (void)session.Config->Refresh();
    return stored;
}

int heatLapsWithoutResult(Database& db, int manga)
{
    auto laps = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Historial WHERE Manga = ? AND CodiPilot <> 0"), {manga});
    if (!laps.ok() || laps->toInt() == 0) return 0;
    // A file whose heats were never finished has no Pasada column yet.
    auto results = db.scalar(QStringLiteral("SELECT COUNT(*) FROM General WHERE Pasada = ?"), {manga});
    return results.ok() && results->toInt() > 0 ? 0 : laps->toInt();
}

bool HeatMoves::mayLeaveWithoutResult()
{
    const ActiveRun* run = session_.activeRun();
    if (!run || !session_.General) return true;
    const int manga = run->MangaEnCurso();
    Result<std::shared_ptr<Database>> db = session_.General->openDatabase();
    if (!db.ok() || heatLapsWithoutResult(**db, manga) == 0) return true;
    if (hooks.busy) hooks.busy(false);
    const QString text = (mensaje ? mensaje(24) : QString()).arg(manga);
    const bool leave = app_.ask(text, mb::YesNo | mb::Exclamation | mb::DefaultButton2) == mb::Yes;
    if (hooks.busy) hooks.busy(true);
    return leave;
}

bool HeatMoves::moveTo(int manga)
{
    if (!session_.runActive()) return false;
    if (hooks.mayLeaveHeat && !hooks.mayLeaveHeat()) return false;
    if (!mayLeaveWithoutResult()) return false;
    if (!answers_.commandGoesAhead()) return false;
    const Status stored = setMangaActual(session_, manga);
    if (!stored.ok()) {
        if (hooks.report) hooks.report(stored.error());
        // Refused for good, the heat stays where the race file says it is:
        // a launch reads mangaactual, so the screen must not run a heat the
        // file does not name. Held by the file or its disk, the move waits
        // in the journal with the heat's record after it, and no launch
        // reads the file before they are written.
        if (!HistorialWriter::passingFault(stored.error())) return false;
    }
    // The questions above may have ended the run.
    ActiveRun* run = session_.activeRun();
    if (!run) return false;
    run->goToHeat(manga);
    if (hooks.loadHeat) {
        const Status loaded = hooks.loadHeat(manga);
        if (!loaded.ok() && hooks.report) hooks.report(loaded.error());
    }
    if (hooks.processEvents) hooks.processEvents();
    if (hooks.ordena) hooks.ordena();
    return true;
}

void HeatMoves::finish()
{
    if (const ActiveRun* run = session_.activeRun(); run && hooks.classification)
        hooks.classification(run->CambioCarrilEnCurso());
    if (hooks.busy) hooks.busy(false);
    if (hooks.showGrid) hooks.showGrid();
    if (hooks.processEvents) hooks.processEvents();
}

bool HeatMoves::Command2_Click()
{
    if (running_) return false;
    running_ = true;
    if (hooks.processEvents) hooks.processEvents();
    if (hooks.showGrid) hooks.showGrid();
    if (hooks.busy) hooks.busy(true);
    const ActiveRun* run = session_.activeRun();
    const int next = run ? run->MangaEnCurso() + 1 : 0;
    bool moved = false;
    if (!run) {
        // No run, no heat to move to.
    } else if (!heatExists(next, run->NumCarriles(), run->definition().additionalSeats, run->NumRepeticiones(),
                           session_.ArrayMangas.rowCount(), run->quick())) {
        app_.dialogs().msgBox(mensaje ? mensaje(6) : QString(), mb::OKOnly | mb::Information);
    } else {
        moved = moveTo(next);
    }
    finish();
    running_ = false;
    return moved;
}

bool HeatMoves::Command5_Click()
{
    if (running_) return false;
    running_ = true;
    if (hooks.showGrid) hooks.showGrid();
    if (hooks.processEvents) hooks.processEvents();
    if (hooks.busy) hooks.busy(true);
    ActiveRun* run = session_.activeRun();
    const int previous = run ? run->MangaEnCurso() - 1 : 0;
    bool moved = false;
    if (!run) {
        // No run, no heat to move to.
    } else if (previous < 1) {
        run->goToHeat(1);
        app_.dialogs().msgBox(mensaje ? mensaje(10) : QString(), mb::OKOnly | mb::Information);
    } else {
        moved = moveTo(previous);
    }
    finish();
    running_ = false;
    return moved;
}

}  // namespace vk
