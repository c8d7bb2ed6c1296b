#pragma once
// Next and previous heat of the race screen (Command2 / Command5, tools
// "sigmanga" / "antemanga"), without widgets: the heat-exists rule with
// passes, the race file's Config.mangaactual and the heat's load, which
// runs only once the race file holds the heat moved to.
#include "ErrorInfo.h"

#include <QString>
#include <functional>

namespace vk {

class Arvendo;
class Database;
class HeatAnswers;
class RaceSession;

// Heat `manga` exists in a race whose plan has `planRows` rows: manga x
// seats per heat within passes x planRows (a race); manga x lanes within
// planRows (a quick race, which has no passes).
bool heatExists(int manga, int lanes, int additional, int passes, int planRows, bool quick);

// The laps of heat `manga` in Historial when General holds no result of
// it (its coma was never accepted); 0 when it has none or has its result.
int heatLapsWithoutResult(Database& db, int manga);

// Config.mangaactual of the race file = `manga`, through a bound update, as
// a step of the session's journal: after the entries still held, and held
// with them while the file or its disk refuses it (the failure is returned
// all the same; HistorialWriter::passingFault tells that it waits).
Status setMangaActual(RaceSession& session, int manga);

struct HeatMoveHooks {
    // Before the screen leaves its heat for another: false keeps it (laps
    // the race file has not taken yet, and the operator stays with them).
    std::function<bool()> mayLeaveHeat;
    // CargaManga("frmCarreraVPT", manga).
    std::function<Status(int manga)> loadHeat;
    // Ordena of the 40-panel interface screen.
    std::function<void()> ordena;
    // CarregaGen(CambioCarrilEnCurso).
    std::function<void(int cambioCarril)> classification;
    std::function<void()> processEvents;
    // Hourglass on (true) and off.
    std::function<void(bool)> busy;
    // Shows the lane grid.
    std::function<void()> showGrid;
    // Reports a failed step (TrataError).
    std::function<void(const ErrorInfo&)> report;
};

// After the operator's answers, before the heat moves, `answers` says
// whether the heat is still where the command found it (it stays if not).
class HeatMoves {
public:
    HeatMoves(Arvendo& app, RaceSession& session, HeatAnswers& answers) : app_(app), session_(session), answers_(answers) {}
    HeatMoveHooks hooks;
    // `mensajes`: the race screen's message table (entries 6, 10 and 24).
    std::function<QString(int)> mensaje;

    // True when the heat moved.
    bool Command2_Click();
    bool Command5_Click();

private:
    bool moveTo(int manga);
    // The heat being left has laps but no result (its coma was never
    // accepted: the program stopped over the coma panel, or the heat was not
    // finished): its laps would count nowhere. The operator is asked; No
    // (the default) keeps the heat.
    bool mayLeaveWithoutResult();
    void finish();

    Arvendo& app_;
    RaceSession& session_;
    HeatAnswers& answers_;
    bool running_ = false;
};

}  // namespace vk
