#include "QuickRaceLaunch.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "Dialogs.h"
#include "HeatLoading.h"
#include "HeatMoves.h"
#include "HeatSeats.h"
#include "LaneList.h"
#include "QuickPlan.h"
#include "RaceLaunch.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "TrataError.h"

namespace vk {

namespace {


// The record sources of the race controls during a quick race.
struct QuickSource {
    DataControl* RaceSession::*control;
    const char* recordSource;
};
constexpr QuickSource kQuickSources[] = {
    {&RaceSession::PilotsCursa, "Select * from pilotscursa"},
    {&RaceSession::PilotsCursa1, "Select * from pilotscursa where Enmanga = false"},
    {&RaceSession::Config, "Select * from config"},
    {&RaceSession::Estado, "Select * from estadocarrera order by manga"},
    {&RaceSession::MangaCrono, "Select * from mangacrono order by ordre"},
    {&RaceSession::Mangas, "Select * from manga order by ordre"},
    {&RaceSession::General, "SELECT General.* From [General] ORDER BY General.CodiPilot"},
};

}  // namespace

QuickRaceLaunch::QuickRaceLaunch(Arvendo& app, RaceSession& session, QuickLaunchWorkspace& workspace,
                                 LaunchWindows& windows, LaunchScreens& screens)
    : app_(app), session_(session), ws_(workspace), w_(windows), screens_(screens)
{
}

void QuickRaceLaunch::report(const Status& s)
{
    if (!s.ok()) app_.GravedadError = TrataError(app_, s);
}

Status QuickRaceLaunch::bindQuickRaceFile(const QString& name)
{
    auto path = RaceFiles(app_.DirInicial).raceDatabasePath(name);
    if (!path.ok()) return path.status();
    // Every race control follows the quick race's file, the lap table too.
    if (Status s = session_.bindRaceFile(*path); !s.ok()) return s;
    for (const QuickSource& q : kQuickSources) {
        DataControl* c = session_.*q.control;
        c->setRecordSource(QString::fromLatin1(q.recordSource));
        if (Status s = c->Refresh(); !s.ok()) {
            session_.releaseRaceFile();
            return s;
        }
    }
    return {};
}

bool QuickRaceLaunch::Command17_Click()
{
    QuickLaunchPanel p = ws_.quickPanel();

    // 1. A race or practice open in the workspace is finished first.
    if (p.runPanelOpen) {
        if (app_.ask(ws_.mensaje(15), mb::YesNo | mb::Question) != mb::Yes) return false;
        ws_.hideRunPanels();
    }
    // 2. and 3.
    if (p.name.isEmpty()) return false;
    if (!ws_.validaCambioCarrilR()) return false;
    // A quick race stored with 0 heats (before they were refused) has no
    // seat to run.
    if (wholeNumber(p.heatsText) == 0) {
        app_.dialogs().msgBox(heatplan::zeroHeatsText(app_.Idioma, ws_.mensaje(67)), mb::Exclamation);
        return false;
    }
    // Dorsals 0 (stored before they were refused) drive on empty seats.
    if (!acceptZeroCodeEntrants(app_, p.name, false)) return false;

    // What the run reads while it runs, and what its repeat starts from.
    RunDefinition fixed;
    fixed.kind = RunDefinition::Kind::QuickRace;
    fixed.raceName = p.name;
    fixed.lanes = wholeNumber(p.lanesText);
    fixed.laneChangeList = ws_.quickLaneChangeList();
    fixed.model = p.model;
    fixed.laneChangeSeconds = session_.definition.laneChangeSeconds;
    fixed.heats = wholeNumber(p.heatsText);
    // 10. and 11. The heat shown on the tab.
    bool whole = false;
    const int heat = p.lblMangaAct.trimmed().toInt(&whole);
    return runQuickRace(fixed, whole && heat > 0 ? heat : 0);
}

bool QuickRaceLaunch::relaunch(const RunDefinition& fixed, int manga)
{
    if (fixed.kind != RunDefinition::Kind::QuickRace || fixed.raceName.isEmpty()) return false;
    return runQuickRace(fixed, manga);
}

bool QuickRaceLaunch::runQuickRace(const RunDefinition& fixed, int heat)
{
    if (const std::optional<QString> unwritable = unwritableRaceFile(app_, fixed.raceName)) {
        app_.dialogs().msgBox(*unwritable, mb::Exclamation);
        return false;
    }
    if (const std::optional<QString> held = heldWritesRefusal(app_, session_)) {
        app_.dialogs().msgBox(*held, mb::Exclamation);
        return false;
    }
    // The quick race's own file, before anything starts.
    if (Status s = bindQuickRaceFile(fixed.raceName); !s.ok()) {
        report(s);
        return false;
    }

    // 9. The race screen, hidden. It is loaded before the link starts: a
    // screen still open from the run before goes first, before this run
    // begins, and its unload ends that run and stops the link, which must
    // run for the new heat. The run is fixed before the screen: the screens
    // it loads hidden (the 40 panels) read its lanes.
    const int lanes = fixed.lanes;
    w_.closeEarlierRaceScreen();
    session_.beginRun(fixed);
    w_.beginHeatRun();
    report(w_.loadRaceScreen());

    // 4. to 7. The run state (the run itself started with the list and no
    // groupings).
    ws_.quickToolbarOff();
    RaceDefinition& def = session_.definition;
    def.name = fixed.raceName;
    def.lanes = lanes;
    def.laneChangeList = fixed.laneChangeList;
    def.heats = fixed.heats;
    def.quickRace = true;
    def.additionalSeats = 0;
    def.additionalPositions.clear();
    def.groupings = false;
    def.groupingSize = 0;
    def.timedHeat = false;
    def.byTeams = false;
    def.passes = 1;
    def.repeatPasses = false;
    session_.definitionChanged();

    // 8. The link.
    w_.startLink();

    // 10. and 11. (a quick race's run has one pass)
    ActiveRun* active = session_.activeRun();
    if (!active) return false;
    // No heat named: the heat the quick race's file has under way goes on,
    // else the one it last started.
    std::optional<int> configHeat;
    if (heat > 0) {
        active->goToHeat(heat);
    } else {
        configHeat = storedCurrentHeat(session_);
        int resumed = *configHeat;
        if (auto db = session_.Config->openDatabase(); db.ok()) {
            const int seats = seatsPerHeat(lanes, 0, true), rows = session_.ArrayMangas.rowCount();
            resumed = heatUnderWay(**db, resumed, [&](int h) { return heatInPlan(h, seats, rows, 1, true); });
        }
        // Config.mangaactual follows the record.
        if (resumed != *configHeat) report(setMangaActual(session_, resumed));
        active->goToHeat(resumed);
    }
    const int manga = active->MangaEnCurso();

    // 12. to 15. The heat, then the screen named active before any event runs.
    const std::optional<int> actualSegment = storedActualSegment(session_);
    w_.cargaManga(manga);
    report(resumeStoredSegment(app_, session_, manga, actualSegment, configHeat, resumeHands(w_)));
    // (No events run in between: the screen is shown as soon as the heat is
    // on it, and nothing of the start is re-entered meanwhile.)
    screens_.showRaceScreen();

    // 16. to 18.
    if (Recordset* mangas = session_.Mangas->recordset(); mangas->isOpen() && mangas->RecordCount() > 0)
        report(mangas->MoveFirst());
    ws_.disableRacesTab();
    if (fixed.model.interfaceUnit()) screens_.showInterface();
    return true;
}

}  // namespace vk
