#pragma once
// The race panel's start, `btnGOC_Click`: the race's timed qualifying heat
// or its current heat. Every check comes before anything is started, so a
// refusal leaves the link stopped and the run state as it was; then the
// link starts, the run state is set, the race screen is loaded with its
// heat and shown with the interface screen that the model and the lanes
// call for, and the race panel is locked until the run screen closes.
//
// The rules live here; what the launch reads and changes on the race panel
// goes through LaunchWorkspace, which the workspace implements; what it does
// to the run's windows and link goes through LaunchWindows (the run's life)
// and LaunchScreens (the run windows).
#include "LaunchScreens.h"
#include "LaunchWindows.h"
#include "RaceServices.h"
#include "CounterModel.h"
#include "ErrorInfo.h"

#include <QString>
#include <optional>

namespace vk {

class Arvendo;
class RaceSession;
class TeamSummary;
struct RunDefinition;

// The race panel's values as the launch reads them when it starts.
struct LaunchPanel {
    bool heatModeChosen = false;  // optMangaC(0) "Automático" or (1) "Personalizado"
    bool planUnsaved = false;     // cmdSaveMangas enabled
    bool chkCrono = false;        // timed heat
    QString txtMangaAct;          // the heat chosen, "" to continue from mangaactual
    QString lanesText;            // txtCursa(1)
    QString laneChangeList;       // txtCambioCarril
    bool chkAgrup = false;        // groupings
    QString txtAgrup;             // number of groupings
    bool repeatPasses = false;    // ChkRepeticion "Repetir Pasadas"
    QString txtRep;               // passes
    CounterModel model;           // cmbContaV(0)
};

// What the race panel's start reads and changes on the workspace's panels
// (the workspace answers for them itself).
class LaunchWorkspace {
public:
    virtual ~LaunchWorkspace() = default;
    virtual LaunchPanel panel() const = 0;
    // Entry n of the workspace's message table.
    virtual QString mensaje(int n) const = 0;
    // ValidaCambioCarril of the race panel: the list checked against the
    // lanes, normalised into the race definition with its additional seats;
    // false (the panel has said why) when it leaves a seat without a lane.
    virtual bool validaCambioCarril() = 0;
    virtual void setGroupingsText(const QString& text) = 0;
    // Command26_Click: PosicionesGrupo and the groupings list.
    virtual void generateGroupings() = 0;
    // The heat grid's row styles on (timed heat).
    virtual void setHeatGridRowStyle() = 0;
    // Command11, frmMangas, btnGOC, TDBCursaP, TDBCursaM disabled, and the
    // controls that change the race's plan or values, until the run ends.
    virtual void lockRacePanel() = 0;
    // txtMangaAct emptied, tab 8 of SSTab1 disabled.
    virtual void commonEnd() = 0;
};

// Heat number stored in mangaactual, stepped back until its seats fit in a
// plan of `planRows` rows (single pass only), and 1 for 0. Always ends.
int fitStoredHeat(int stored, int seatsPerHeat, int planRows, bool singlePass);

// Whether a heat plan of `planRows` rows is laid out in heats of
// `seatsPerHeat` seats (an empty plan is not).
bool planFitsSeats(int planRows, int seatsPerHeat);

// The refusal of heat `heat`, chosen for the start, that the heat plan does
// not hold: the race has `heats` heats (the plan's, times its passes).
QString heatOutsidePlanText(uint8_t idioma, int heat, int heats);

// totalmangas: the heat number of the plan's last row, times the passes
// when "Repetir Pasadas" is checked.
int totalHeats(int lastHeat, bool repeatPasses, int passes);

// The drivers of the teams as the race file's stint log leaves them (each
// team's last stint's pilot) become the run's, and with `summary` the
// team summary's current driver (PilotActual).
Status loadTeamDrivers(RaceSession& session, const QString& raceFile, TeamSummary* summary = nullptr);

// Entrants of the race file of `raceName` coded 0 (a file made before codes
// had to be 1 or more) would drive on the heat plan's empty seats, unseen:
// the operator is told who they are and asked, titled "Atención", whether
// to start all the same (No by default). True when the start goes on: no
// entrant is coded 0, the answer is Yes, or the file cannot be read here
// (the start then tells that itself).
bool acceptZeroCodeEntrants(Arvendo& app, const QString& raceName, bool teams);

// No heat starts on a race file that takes no writes (it, or its folder,
// read-only): its laps, where it stands and its team summary could not be
// kept, and a run that holds them all in memory loses them at the next
// stop. The text to refuse the start with, naming the file, in the
// program's language; none when the race file of `raceName` takes writes
// (a connection opened while it did not is opened again: Database::
// checkWritable) or cannot be looked at here (the start then tells that
// itself).
std::optional<QString> unwritableRaceFile(Arvendo& app, const QString& raceName);
// Nor while what a run did waits to reach a race file (its disk full, the
// file read-only): the waiting laps and steps are written first; when the
// file still refuses them, the text to refuse the start with, naming the
// file, in the program's language. A start over them would rebuild the heat
// from a file older than its laps.
std::optional<QString> heldWritesRefusal(Arvendo& app, RaceSession& session);

// The interface screen a run opens.
enum class InterfaceScreen { None, Interface8, Inter32 };
InterfaceScreen raceInterfaceScreen(int lanes, CounterModel model);
InterfaceScreen timedHeatInterfaceScreen(int lanes, CounterModel model);

class RaceLaunch : public RaceStart {
public:
    enum class Started { Nothing, TimedHeat, Race };

    // `workspace` is the race panel's side of the start; `windows` the
    // run's; `screens` show the run windows.
    RaceLaunch(Arvendo& app, RaceSession& session, TeamSummary& summary, LaunchWorkspace& workspace,
               LaunchWindows& windows, LaunchScreens& screens);

    // btnGOC_Click. Failures of single steps are reported through TrataError
    // and the launch goes on; a refusal starts nothing.
    void btnGOC_Click() override;
    // The race run `fixed` started again on heat `manga` ("Repetir Manga"):
    // from the definition the run fixed at its start, whatever the race
    // panel shows now.
    Started relaunch(const RunDefinition& fixed, int manga);

    // The last refusal's text ("" when the launch went through); for tests
    // and traces.
    QString refusal() const { return refusal_; }

private:
    bool refuse(const QString& text, int flags);
    void report(const Status& s);
    // First row of EstadoCarrera in heat order: the timed heat's state;
    // none when the table has no row or cannot be read.
    std::optional<QString> timedHeatState();
    Started launchTimedHeat(const LaunchPanel& p, int lanes);
    Started launchRace(const LaunchPanel& p, int lanes);
    // The race run `fixed`: heat `chosenHeat` (or, with `storedHeat`, the
    // heat the file's record has under way, else its current heat);
    // `fromPanel` when the race panel started it.
    Started runRace(const RunDefinition& fixed, int chosenHeat, bool storedHeat, bool fromPanel);
    Status writeConfig(const QString& field, int value);
    void restoreStoredSegment(int manga, std::optional<int> actualSegment, std::optional<int> configHeat);

    Arvendo& app_;
    RaceSession& session_;
    TeamSummary& summary_;
    LaunchWorkspace& ws_;
    LaunchWindows& w_;
    LaunchScreens& screens_;
    QString refusal_;
};

}  // namespace vk
