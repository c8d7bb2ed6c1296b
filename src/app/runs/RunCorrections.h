#pragma once
// The corrections of a running heat: the lap correction box (frmMasMenos),
// the manual entry (frmModMan) and the team roster's driver change
// (frmPilotsEquips), and what each does to the heat's tables and to the race
// file. Each box records where the heat was as it opened (its BoxTicket) and
// its answer goes through the heat flow's one rule (HeatFlow::answerApplies):
// a lap correction or a lane's result lands in the segment the box was
// opened for, under the pilot of the seat on the typed lane then, with the
// run whose laps that segment held, or is refused (that run erased, or the
// segment run again by the lap counter since); a driver change applies to
// the heat as the roster found it, or is refused. The boxes are handed to
// the run windows, their one owner; the heat is read again through the
// race screen's heat services. One instance per workspace, made by Program.
#include "ErrorInfo.h"
#include "HeatTicket.h"
#include "LapRowWriter.h"
#include "RaceSeams.h"
#include "RaceSession.h"
#include "RunRoles.h"
#include "Table2D.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmPilotsEquips.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;

namespace vk {

class Arvendo;
class Database;
class HistorialWriter;
class LiveClassification;
class RaceHeatServices;
class RaceSession;
class TeamSummary;

// The teams of the running heat's seats (their codes in the plan the run
// started with): the teams on the track. None without a run.
std::vector<int64_t> teamsOnTrack(const RaceSession& session);

class RunCorrections : public HeatCorrections, public iface::CorrectionWindows {
public:
    // `screens` owns the boxes and places them; `heat` reloads the heat and
    // moves the 40-panel screen's lane panels; `flows` gives the running
    // heat's flow, whose rule the boxes answer through; `writer` writes the
    // laps recorded so far before a correction touches the race file.
    RunCorrections(Arvendo& app, RaceSession& session, RunScreens& screens, RaceHeatServices& heat,
                   HeatFlowOwner& flows, TeamSummary& summary, LiveClassification& classification,
                   HistorialWriter& writer);

    // ---- the correction boxes ------------------------------------------------
    // frmMasMenos, the lap correction box of the race screen's "+" / "-", of
    // the standings window's and of the 40-panel screen's keys.
    void showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox) override;
    // frmModMan, the manual entry window of the race screen's tool ModMan.
    void showManualEntry() override;
    // "Cambio Piloto" of the 40-panel screen shows the team roster window
    // frmPilotsEquips, made at its first opening and unloaded with the run
    // windows.
    void showPilotChange() override;
    frmPilotsEquips* pilotsEquips() const { return pilotsEquips_; }
    frmMasMenos* masMenos() const { return masMenos_; }
    frmModMan* modMan() const { return modMan_; }
    // Shows a correction window modally, with where the heat was as it
    // opened recorded: its answer applies there, or is refused.
    void execCorrection(QDialog* dialog);

    // ---- HeatCorrections ---------------------------------------------------
    SeatDriver teamDriver(int64_t team) override;
    void restoreSegment(int segment) override;

private:
    // A correction's rows have a heat to go to and a race file.
    Status correctionsOpen();
    // The open box's answer of kind `what`, through the lap rows' writer,
    // which asks the heat flow's rule once: the run and where the rows go;
    // none when it no longer applies (the operator was told).
    std::optional<LapRowWriter::Answer> rowsAnswer(BoxAnswer what);
    // The rows wait for the race file's disk (or an earlier entry failed):
    // told once.
    void tellHeld(const Status& written);
    // The run's driver of a team, for the corrections of a team race; unset
    // in another race.
    std::function<int64_t(int64_t)> teamDriverOfRun();
    void report(const Status& s);
    // GravaOK(False): the chosen driver now drives his team.
    Status changeDriver(const std::optional<corrections::ChosenDriver>& driver, bool reattribute);
    // The manual entry: the rows, folded into the tally, and what shows it.
    corrections::ManualEntryResult applyManualEntry(const std::vector<corrections::ManualLane>& entries);
    // The heat's seats and the standings as the tally counts after a
    // lane's result.
    void showResultCounts();
    corrections::LapCorrectionResult correctLaps(const QString& lane, const QString& count, bool add, const QString& totalWord);
    QWidget* parentForWindow() const { return screens_.parentForWindow(); }
    void own(QWidget* w) { screens_.own(w); }
    iface::frmInter32* inter32() const { return screens_.inter32(); }
    frmCarreraVPT* raceScreen() const { return screens_.raceScreen(); }

    Arvendo& app_;
    RaceSession& session_;
    RunScreens& screens_;
    RaceHeatServices& heat_;
    HeatFlowOwner& flows_;
    TeamSummary& summary_;
    LiveClassification& classification_;
    HistorialWriter& writer_;
    QPointer<frmPilotsEquips> pilotsEquips_;
    QPointer<frmMasMenos> masMenos_;
    QPointer<frmModMan> modMan_;
    // Where the heat was as the open correction box was opened.
    std::optional<BoxTicket> typedFor_;
    // The run, when the open box's answer of kind `what` still applies
    // (the heat flow's rule); null when it does not (the operator was told,
    // and, for a box that stays open, to press `again` once more).
    ActiveRun* answerFor(BoxAnswer what, const QString& again = QString());
    // Whether the heat is no longer exactly where the box found it (the
    // counter or a lane change moved it, the seats moved): the rows are then
    // written for the box's segment and the heat read again from the file.
    bool movedSinceTyped(const ActiveRun& run);
};

}  // namespace vk
