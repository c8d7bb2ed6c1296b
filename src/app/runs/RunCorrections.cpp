#include "RunCorrections.h"

#include "Arvendo.h"
#include "Clock.h"
#include "DataControl.h"
#include "AskingWindow.h"
#include "Database.h"
#include "DriverChange.h"
#include "HeatFlow.h"
#include "HeatLoading.h"
#include "HeatRepeat.h"
#include "HeatTicket.h"
#include "HistorialWriter.h"
#include "LapCorrection.h"
#include "LapRowWriter.h"
#include "LaneChange.h"
#include "LiveClassification.h"
#include "ManualEntry.h"
#include "RaceFiles.h"
#include "RaceHeat.h"
#include "RaceHeatServices.h"
#include "RaceScreenModel.h"
#include "RaceScreenRules.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TallyViews.h"
#include "TeamSummary.h"
#include "TrataError.h"
#include "WindowRegistry.h"
#include "frmCarreraVPT.h"
#include "frmInter32.h"
#include "Inter32Board.h"
#include "Inter32SeatPanels.h"
#include "RosterPilots.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmPilotsEquips.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace vk {

RunCorrections::RunCorrections(Arvendo& app, RaceSession& session, RunScreens& screens, RaceHeatServices& heat,
                               HeatFlowOwner& flows, TeamSummary& summary, LiveClassification& classification,
                               HistorialWriter& writer)
    : app_(app),
      session_(session),
      screens_(screens),
      heat_(heat),
      flows_(flows),
      summary_(summary),
      classification_(classification),
      writer_(writer)
{
}

void RunCorrections::report(const Status& s)
{
    if (!s.ok()) app_.GravedadError = TrataError(app_, s);
}

namespace {
// The same seat on every lane (ArrayClas in lane order), whatever laps came.
bool sameSeats(const Table2D& a, const Table2D& b)
{
    if (a.rowCount() != b.rowCount()) return false;
    for (int r = 0; r < a.rowCount(); ++r)
        if (a.number(r, clas::Seat) != b.number(r, clas::Seat) || a.number(r, clas::Lane) != b.number(r, clas::Lane))
            return false;
    return true;
}
}  // namespace

void RunCorrections::execCorrection(QDialog* dialog)
{
    QPointer<frmCarreraVPT> screen = raceScreen();
    // The box belongs to the window that opened it (the race screen, the
    // interface screen), which is in front again once it closes.
    const QPointer<QWidget> owner = askingWindow(screen);
    if (owner && owner != dialog && dialog->parentWidget() != owner) dialog->setParent(owner, dialog->windowFlags());
    // Where the heat is as the box opens, unless an outer box recorded it.
    const bool outer = !typedFor_;
    if (outer)
        if (HeatFlow* flow = flows_.heatFlow()) typedFor_ = flow->openBox();
    dialog->exec();
    if (outer) typedFor_.reset();
    giveBackTo(owner);
}

ActiveRun* RunCorrections::answerFor(BoxAnswer what, const QString& again)
{
    // A box opened with no race heat running applies nowhere.
    HeatFlow* flow = flows_.heatFlow();
    if (!flow || !typedFor_) return nullptr;
    return flow->answerApplies(*typedFor_, what, again);
}

bool RunCorrections::movedSinceTyped(const ActiveRun& run)
{
    // The seats as the box found them, also within the same segment (a
    // start that runs an aborted segment again keeps them; a lane change
    // undone and made again moves them back).
    return !typedFor_ || typedFor_->heat != run.ticket() ||
           !sameSeats(typedFor_->seats, raceHeatOf(session_)->tables.ArrayClas());
}

void RunCorrections::showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox)
{
    if (!masMenos_ || !app_.windows().contains(masMenos_.data())) {
        masMenos_ = new frmMasMenos(app_, parentForWindow());
        own(masMenos_);
        frmMasMenos* box = masMenos_;
        box->correct = [this, box](const QString& lane, const QString& count, bool add) {
            return correctLaps(lane, count, add, box->Mensajes.value(16, QStringLiteral("Total vueltas:")));
        };
        box->corrected = [this](const corrections::LapCorrectionResult& r) {
            if (raceScreen() && r.seat >= 0) raceScreen()->showSeat(r.seat);
            app_.run.ClasificacionCambiada = true;
        };
    }
    masMenos_->lblMasMenos->setText(prompt);
    masMenos_->setWindowTitle(caption);
    masMenos_->mskMasMenos->setText(laneBox);
    execCorrection(masMenos_);
}

Status RunCorrections::correctionsOpen()
{
    if (!flows_.heatFlow() || !session_.runActive())
        return Status::fail(err::InvalidProcedure, QStringLiteral("No heat is running"));
    if (!session_.Carrera) return Status::fail(err::InvalidProcedure, QStringLiteral("The race file is not open"));
    return {};
}

std::optional<LapRowWriter::Answer> RunCorrections::rowsAnswer(BoxAnswer what)
{
    // A box opened with no race heat running applies nowhere.
    HeatFlow* flow = flows_.heatFlow();
    if (!flow || !typedFor_) return std::nullopt;
    return LapRowWriter::boxAnswer(*flow, *typedFor_, what);
}

void RunCorrections::tellHeld(const Status& written)
{
    // The rows wait for the race file's disk, in order with the laps: told
    // once, as what it is, until the file takes writes again.
    if (!written.ok()) app_.GravedadError = TrataErrorOnce(app_, written);
}

corrections::LapCorrectionResult RunCorrections::correctLaps(const QString& lane, const QString& count, bool add,
                                                             const QString& totalWord)
{
    if (Status open = correctionsOpen(); !open.ok()) {
        corrections::LapCorrectionResult failed;
        failed.outcome = corrections::LapCorrectionOutcome::Failed;
        failed.status = open;
        return failed;
    }
    // The heat flow's rule, asked once by the lap rows' writer: the box's
    // segment and its run still stand; the rows go there.
    const std::optional<LapRowWriter::Answer> answer = rowsAnswer(BoxAnswer::Laps);
    if (!answer) {
        corrections::LapCorrectionResult refused;
        refused.outcome = corrections::LapCorrectionOutcome::Refused;
        return refused;
    }
    ActiveRun* run = answer->run;
    const BoxTicket& typed = *typedFor_;
    const bool quick = run->quick();
    const std::shared_ptr<RaceHeat> heat = raceHeatOf(session_);
    LapRowWriter rows(writer_, heat->tally);
    corrections::LapCorrectionContext ctx;
    ctx.tables = &heat->tables;
    ctx.tally = &heat->tally;
    ctx.arrayMangas = &session_.ArrayMangas;
    ctx.arrayGeneral = &session_.ArrayGeneral;
    ctx.rows = &rows;
    ctx.summary = quick ? nullptr : &summary_;
    ctx.numCarriles = run->NumCarriles();
    ctx.seatsPerHeat = run->definition().seatsPerHeat();
    ctx.quick = quick;
    ctx.heat = answer->stamp.manga;
    ctx.segment = answer->stamp.segment;
    ctx.run = answer->stamp.run;
    ctx.totalWord = totalWord;
    ctx.runningSegment = run->CambioCarrilEnCurso();
    ctx.standingsSegment = standingsSegment(*run);
    ctx.pass = runningPass(*run, session_.ArrayMangas.rowCount());
    ctx.teamDriver = teamDriverOfRun();
    // The laps go to the pilot of the seat on the typed lane as the box was
    // opened, in its segment, whatever the lap counter or a lane change did
    // meanwhile; the tally shows every seat as they count then.
    ctx.typedClas = &typed.seats;
    corrections::LapCorrectionResult r = corrections::applyLapCorrection(lane, count, add, ctx);
    if (r.outcome == corrections::LapCorrectionOutcome::Done) tellHeld(r.written);
    // The seats moved since: the whole grid was redrawn.
    if (r.outcome == corrections::LapCorrectionOutcome::Done && movedSinceTyped(*run)) r.seat = -1;
    return r;
}

std::function<int64_t(int64_t)> RunCorrections::teamDriverOfRun()
{
    // A team race's corrections count for the driver who drove the segment.
    const ActiveRun* run = session_.activeRun();
    if (!run || !run->definition().raceKind.teamRace() || run->quick()) return {};
    return [this](int64_t team) -> int64_t {
        const ActiveRun* r = session_.activeRun();
        return r ? r->teamDrivers().driverOf(team) : 0;
    };
}

void RunCorrections::showManualEntry()
{
    // The running race's lanes, as its start fixed them.
    const ActiveRun* run = session_.activeRun();
    if (!run) return;
    const int lanes = run->definition().lanes;
    auto* window = new frmModMan(app_, lanes, parentForWindow());
    own(window);
    modMan_ = window;
    window->apply = [this](const std::vector<corrections::ManualLane>& entries) { return applyManualEntry(entries); };
    execCorrection(window);
}

corrections::ManualEntryResult RunCorrections::applyManualEntry(const std::vector<corrections::ManualLane>& entries)
{
    if (Status open = correctionsOpen(); !open.ok()) {
        corrections::ManualEntryResult failed;
        failed.status = open;
        return failed;
    }
    // The heat flow's rule, asked once by the lap rows' writer: the box's
    // segment and its run still stand, and the counter has sent no lap on it
    // since the result was typed.
    const std::optional<LapRowWriter::Answer> answer = rowsAnswer(BoxAnswer::Result);
    if (!answer) {
        corrections::ManualEntryResult refused;
        refused.refused = true;
        return refused;
    }
    const ActiveRun* run = answer->run;
    const BoxTicket& typed = *typedFor_;
    const std::shared_ptr<RaceHeat> heat = raceHeatOf(session_);
    LapRowWriter rows(writer_, heat->tally);
    corrections::ManualEntryContext ctx;
    ctx.rows = &rows;
    ctx.arrayMangas = &session_.ArrayMangas;
    // The lanes typed are those of the segment the box was opened for.
    ctx.arrayClas = &typed.seats;
    ctx.seatsPerHeat = run->definition().seatsPerHeat();
    ctx.heat = answer->stamp.manga;
    ctx.segment = answer->stamp.segment;
    ctx.run = answer->stamp.run;
    ctx.segments = LaneRotationIndex::limitOf(*run);
    ctx.teamDriver = teamDriverOfRun();
    corrections::ManualEntryResult r = corrections::applyManualEntry(entries, ctx);
    if (!r.applied) return r;
    tellHeld(r.written);
    showResultCounts();
    return r;
}

void RunCorrections::showResultCounts()
{
    // The tally folded the result: the heat's seats show it as they stand,
    // their ranking keys as a heat's load leaves them, and the standings
    // count it.
    const ActiveRun* run = session_.activeRun();
    HeatFlow* flow = flows_.heatFlow();
    if (!run || !flow) return;
    const std::shared_ptr<RaceHeat> heat = raceHeatOf(session_);
    showHeatCounts(heat->tables, heat->tally, heatSeatCodes(session_.ArrayMangas, *run, run->MangaEnCurso()),
                   HeatShown{run->MangaEnCurso(), run->NumCarriles(), run->CambioCarrilEnCurso(), flow->model().mensaje(16)},
                   true);
    flow->model().notifyChanged();
    // The classification as the lanes stand: after the rotation's last lane
    // change (index -1) the lanes still show the last segment, and the
    // standings count every segment of the heat, as they did before.
    const int segments = LaneRotationIndex::limitOf(*run);
    const int index = run->CambioCarrilEnCurso();
    classification_.CarregaGen(index < 0 ? std::max(segments - 1, 0) : index);
    // The heat's positions and the standings' marks as the laps left them.
    app_.run.ClasificacionCambiada = true;
}

void RunCorrections::restoreSegment(int segment)
{
    ActiveRun* active = session_.activeRun();
    HeatFlow* flow = flows_.heatFlow();
    if (!flow || !active) return;
    ActiveRun& run = *active;
    const std::shared_ptr<RaceHeat> heat = raceHeatOf(session_);
    RaceTables& t = heat->tables;
    const int seats = run.heatSeats();
    const int limit = LaneRotationIndex::limitOf(run);
    // The seats move as the lane changes would move them, without their
    // other effects (no link reset, no stints closed, no message).
    const bool back = segment == limit;
    for (int guard = 0; run.CambioCarrilEnCurso() != segment && guard <= limit + 1; ++guard) {
        const LaneRotationIndex::Step step = back ? LaneRotationIndex::retreat(run.CambioCarrilEnCurso(), limit)
                                                  : LaneRotationIndex::advance(run.CambioCarrilEnCurso(), limit);
        run.toSegment(step.index);
        if (!step.move) continue;
        const std::vector<uint8_t>& table = back ? heat->rotation.CarrilAnterior : heat->rotation.CarrilSiguiente;
        heat_.moveLanePanels(seats, table);
        applyPaint(t.GEntre, moveSeats(t, table, run.NumCarriles()));
    }
    // The seats on the lanes of the segment count as the tally has it.
    showHeatCounts(t, heat->tally, heatSeatCodes(session_.ArrayMangas, run, run.MangaEnCurso()),
                   HeatShown{run.MangaEnCurso(), run.NumCarriles(), run.CambioCarrilEnCurso(), flow->model().mensaje(16)});
    flow->model().notifyChanged();
}

void RunCorrections::showPilotChange()
{
    const ActiveRun* run = session_.activeRun();
    if (!run) return;
    if (!pilotsEquips_ || !app_.windows().contains(pilotsEquips_.data())) {
        const QString file = session_.PilotsCursa ? session_.PilotsCursa->DatabaseName() : QString();
        pilotsEquips_ = new frmPilotsEquips(app_, file, run->definition().raceKind, run->quick(), parentForWindow());
        own(pilotsEquips_);
        pilotsEquips_->gravaOK = [this](const std::optional<corrections::ChosenDriver>& driver, bool reattribute) {
            return changeDriver(driver, reattribute);
        };
    }
    execCorrection(pilotsEquips_);
}

std::vector<int64_t> teamsOnTrack(const RaceSession& session)
{
    // The running heat's seats in the plan the run started with.
    std::vector<int64_t> teams;
    const ActiveRun* run = session.activeRun();
    if (!run) return teams;
    const RunDefinition& fixed = run->definition();
    const Table2D& plan = session.ArrayMangas;
    const int seats = fixed.seatsPerHeat();
    for (int seat = 0; seat < seats; ++seat) {
        const int r = heatPlanRow(run->MangaEnCurso(), seat, seats, plan.rowCount(), fixed.quick());
        bool numeric = false;
        const qlonglong team = r >= 0 ? plan.text(r, mangas::seat::Codi).trimmed().toLongLong(&numeric) : 0;
        if (numeric && team > 0) teams.push_back(team);
    }
    return teams;
}

Status RunCorrections::changeDriver(const std::optional<corrections::ChosenDriver>& driver, bool reattribute)
{
    // The heat flow's rule: the heat is where the roster found it, or the
    // change is refused (the operator was told). The roster stays open: its
    // next answer applies to the heat as it is now, and the operator is
    // told to press "Aplicar" again.
    const QString again = pilotsEquips_ ? pilotsEquips_->CmdOk->text() : QString();
    ActiveRun* run = answerFor(BoxAnswer::Drivers, again);
    if (!run) {
        if (HeatFlow* flow = flows_.heatFlow(); flow && typedFor_) typedFor_ = flow->openBox();
        return {};
    }
    corrections::DriverChangeContext ctx;
    if (iface::frmInter32* s = inter32()) {
        const int seats = iface::inter32Seats(run);
        for (int i = 0; i < seats && i < 40; ++i) ctx.panels.push_back(s->ZelqiInterface1(i));
    }
    if (!session_.Carrera) return Status::fail(err::InvalidProcedure, QStringLiteral("The race file is not open"));
    ctx.heat = run->MangaEnCurso();
    // The stint log and the laps' new driver are one step of the race
    // file's journal, after the laps recorded so far: held with them while
    // the disk refuses, the change goes on (told once).
    ctx.writeStep = [this, manga = ctx.heat](std::function<Status(Database&)> work) -> Status {
        JournalStep step;
        step.what = QStringLiteral("driver change");
        step.manga = manga;
        step.write = std::move(work);
        StepFate fate = StepFate::GivenUp;
        const Status written = session_.journal().writeStep(std::move(step), fate);
        if (fate == StepFate::GivenUp) return written;
        tellHeld(written);
        return {};
    };
    // The laps re-attributed are those of the run the new driver takes the
    // car at: the one running now (or the one a relaunch goes on with).
    // Between segments no run is running: the laps of the runs that ended
    // stay with who drove them, and the driver takes the car at the next
    // start.
    const HeatStage& stage = run->stage();
    if (stage.phase() == HeatPhase::Running)
        ctx.run = stage.run();
    else if (stage.interruptedRun() != 0)
        ctx.run = stage.interruptedRun();
    ctx.now = app_.clock().now();
    ctx.teamsOnTrack = teamsOnTrack(session_);
    ctx.driverChanged = [this](int64_t team, int64_t pilot) {
        if (ActiveRun* r = session_.activeRun()) r->changeDriver(team, pilot);
    };
    if (!run->quick())
        ctx.resumAfegirPilot = [this](int32_t codi, const QString& nom) { return summary_.ResumAfegirPilot(codi, nom); };
    const Status changed = corrections::changeDriver(driver, reattribute, ctx);
    // The roster stays open for another change: its answer applies to the
    // heat as this change left it.
    if (changed.ok())
        if (HeatFlow* flow = flows_.heatFlow()) typedFor_ = flow->openBox();
    return changed;
}

SeatDriver RunCorrections::teamDriver(int64_t team)
{
    const ActiveRun* run = session_.activeRun();
    SeatDriver d{run ? run->teamDrivers().driverOf(team) : 0, QString()};
    if (d.code == 0) return d;
    // The name from the run's own race file: the heat being loaded may not
    // have bound the session's laps control to it yet (a program just
    // started binds it while the heat loads, after the panels).
    const Result<QString> file = RaceFiles(app_.DirInicial).raceDatabasePath(run->definition().raceName);
    if (!file.ok()) {
        report(file.status());
        return d;
    }
    auto db = Database::shared(file.value());
    if (!db.ok()) {
        report(db.status());
        return d;
    }
    Result<QString> name = corrections::driverName(**db, d.code);
    if (!name.ok()) report(name.status());
    else d.name = *name;
    return d;
}

}  // namespace vk
