#pragma once
// The race that is open: its file and the data controls bound to it, the race
// definition as values, and the shared in-memory tables of the run. One
// instance, created in main and handed to the workspace and to every run
// window; tests build their own. The workspace's race tab fills the
// definition and reads it back; run windows and run objects read it here,
// never from another window's boxes.
#include "CounterModel.h"
#include "ErrorInfo.h"
#include "HeatSeats.h"
#include "HeatStage.h"
#include "RaceKind.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vk {

class DataControl;
class Database;
class HistorialWriter;
struct StoredHeatRun;

// The race's values as the race panel stores them.
struct RaceDefinition {
    QString name;                 // race name (txtCursa(0)); the file is data/<name>.mdb
    QString date;                 // race date as the race panel shows it (mskCursa)
    int lanes = 0;                // real lanes (txtCursa(1))
    RaceKind kind;                // race kind (Curses.TipusCursa / optCursa index)
    bool byTeams = false;         // optEntre(1): participants are teams
    QString laneChangeList;       // txtCambioCarril: "1,3,5,2,4,6"
    int passes = 1;               // txtRep / NumRepeticiones when ChkRepeticion is on
    bool repeatPasses = false;    // ChkRepeticion
    bool groupings = false;       // chkAgrup
    int groupingSize = 0;         // txtAgrup / PosicionesGrupo
    QString groupingsText;        // txtAgrup as typed: the number of groupings
    bool timedHeat = false;       // chkCrono
    int timedLane = 0;            // txtCarrilCrono
    int heats = 0;                // txtNumMangas
    int currentHeat = 0;          // txtMangaAct / Config.mangaactual
    int additionalSeats = 0;      // CarrilesAdicionales: "0" entries of the list
    std::vector<int> additionalPositions;  // PosAdicionales: 1-based positions in the list of the "0" entries
    int laneChangeSeconds = 6;    // general parameters' lane-change time (Text2): 0 = on acknowledgement,
                                  // -1 = a text that reads as no number
    bool quickRace = false;       // a quick race ("#" name, its own tab)

    int seatsPerHeat() const { return vk::seatsPerHeat(lanes, additionalSeats, false); }
};

// What a run (a race, a quick race, a timed heat or a practice) fixed when it
// started, read by the link, the run screens and the corrections while it
// runs, and what a repeat of its heat starts from again. The workspace's
// boxes and lists may show another race meanwhile: nothing done there
// changes where the run's laps go.
struct RunDefinition {
    enum class Kind { None, Race, QuickRace, TimedHeat, Practice };
    Kind kind = Kind::None;
    QString raceName;             // the race: its file data/<name>.mdb and its capture file
    int lanes = 0;                // real lanes: a lap on a lane above them is dropped
    int additionalSeats = 0;      // the plan's additional seats per heat (its "0" entries)
    RaceKind raceKind;            // Curses.TipusCursa
    bool byTeams = false;
    bool groupings = false;
    QString groupingsText;        // the number of groupings as saved
    int timedLane = 0;            // the timed heat's lane
    // What a repeat or a heat move of the run starts from again, as the
    // start checked it: the lane-change list (normalised), the passes, the
    // lap counter's model and the lane-change time.
    QString laneChangeList;
    bool repeatPasses = false;
    int passes = 1;
    CounterModel model;           // the lap counter configured at the start
    int laneChangeSeconds = 6;    // 0 = on acknowledgement, -1 = no number
    int heats = 0;                // a quick race's heats (txtMangasR)

    // What a start of kind `kind` fixes of the race `def` as the workspace
    // holds it (a quick race has no additional seats).
    static RunDefinition of(const RaceDefinition& def, Kind kind)
    {
        RunDefinition d;
        d.kind = kind;
        d.raceName = def.name;
        d.lanes = def.lanes;
        d.additionalSeats = kind == Kind::QuickRace ? 0 : def.additionalSeats;
        d.raceKind = def.kind;
        d.byTeams = def.byTeams;
        d.groupings = def.groupings;
        d.groupingsText = def.groupingsText;
        d.timedLane = def.timedLane;
        d.laneChangeList = def.laneChangeList;
        d.repeatPasses = def.repeatPasses;
        d.passes = def.passes;
        d.laneChangeSeconds = def.laneChangeSeconds;
        d.heats = def.heats;
        return d;
    }

    bool active() const { return kind != Kind::None; }
    bool quick() const { return kind == Kind::QuickRace; }
    // The heat of a race or of a quick race runs on the race screen.
    bool raceHeat() const { return kind == Kind::Race || kind == Kind::QuickRace; }
    bool practice() const { return kind == Kind::Practice; }
    // The seats of a heat in the plan: a quick race has no additional seats.
    int seatsPerHeat() const { return vk::seatsPerHeat(lanes, additionalSeats, quick()); }
};

// The drivers of the teams on the track, a live fact of a team race's run:
// team code -> the pilot who drives its car now (the open stint's pilot of
// HistorialEquips). Filled from the stint log when the run starts and on
// every driver change; the lap rows take their driver from here, the lane
// panels only show it.
class TeamDrivers {
public:
    int64_t driverOf(int64_t team) const
    {
        const auto it = drivers_.find(team);
        return it == drivers_.end() ? 0 : it->second;
    }
    void set(int64_t team, int64_t driver)
    {
        if (team != 0) drivers_[team] = driver;
    }
    void clear() { drivers_.clear(); }
    bool empty() const { return drivers_.empty(); }

private:
    std::map<int64_t, int64_t> drivers_;
};

namespace test {
struct RunFacts;
}

// What a kind of run keeps beside its facts, made by the layer that runs
// it: the race heat's lane order, rotation and working tables (RaceHeat).
class RunPiece {
public:
    virtual ~RunPiece() = default;
};

// The run in progress (a race, a quick race, a timed heat or a practice):
// made by its start from the definition it fixes, gone when it ends. It owns
// the live facts of the heat; the screens, the link and the corrections read
// them here and move them only through the operations below, each the one
// writer of the facts it changes. With no run there is no object: nothing
// of a run is read then.
// What a box of the running heat was opened for: the run, its heat, its
// lane segment, the lap counter's run and the heat's phase. The box's
// answer applies there; whether the heat is still there when it comes is
// told by heatMovedSince (HeatTicket.h).
struct HeatTicket {
    uint64_t runSerial = 0;  // which run (0: none was on)
    int manga = 0;
    int segment = 0;
    int run = 0;
    HeatPhase phase = HeatPhase::Loaded;
    bool operator==(const HeatTicket&) const = default;
};

class ActiveRun {
public:
    explicit ActiveRun(const RunDefinition& fixed) : definition_(fixed), serial_(nextSerial())
    {
        facts_.NumCarriles = fixed.lanes;
        facts_.OrdenCambioCarril = fixed.laneChangeList;
        facts_.NumRepeticiones = fixed.quick() ? 1 : fixed.passes;
        facts_.laneChangeSeconds = fixed.laneChangeSeconds;
    }

    // What the start fixed; a repeat of the heat starts from it again.
    const RunDefinition& definition() const { return definition_; }
    // This run among every run the program has made (a run made anew has
    // another, whatever it fixed).
    uint64_t serial() const { return serial_; }
    // Where the heat is now, as a box opened now records it.
    HeatTicket ticket() const
    {
        return HeatTicket{serial_, facts_.MangaEnCurso, facts_.CambioCarrilEnCurso, facts_.stage.run(),
                          facts_.stage.phase()};
    }
    bool quick() const { return definition_.quick(); }

    // ---- the live facts, read ---------------------------------------------
    int NumCarriles() const { return facts_.NumCarriles; }                   // lanes of the running race
    int AdicionalsManga() const { return facts_.AdicionalsManga; }           // additional seats of the running heat
    int MangaEnCurso() const { return facts_.MangaEnCurso; }                 // running heat
    int CambioCarrilEnCurso() const { return facts_.CambioCarrilEnCurso; }   // lane segment of the heat
    const QString& OrdenCambioCarril() const { return facts_.OrdenCambioCarril; }  // lane-change list of the heat
    int NumRepeticiones() const { return facts_.NumRepeticiones; }           // passes over the plan (a quick race has one)
    int PosicionesGrupo() const { return facts_.PosicionesGrupo; }           // seats per grouping, 0 without groupings
    uint32_t HoraInicio() const { return facts_.HoraInicio; }                // tick count at the start of the heat
    double SegundosAcumulados() const { return facts_.SegundosAcumulados; }  // seconds run before a pause
    // The drivers of the teams on the track.
    const TeamDrivers& teamDrivers() const { return facts_.teamDrivers; }
    // The lane-change time in seconds (0: the operator acknowledges first;
    // -1: no number, the default time): the start's, then the general
    // parameters' as each activation of the race screen finds them. The end
    // of a segment arms the lane change with it.
    int laneChangeSeconds() const { return facts_.laneChangeSeconds; }
    // The heat's phase and what its last segment left pending (the lane
    // change, the question after an abort), its abort (the void run, the
    // menu's gate) and the number of its run: the race screen's tools and
    // timers follow it, the link and the heat's load read it, and the race
    // file keeps it (save). Only the operations below move it.
    const HeatStage& stage() const { return facts_.stage; }

    // The seats of the running heat: its lanes and its additional seats.
    int heatSeats() const { return seatsPerHeat(facts_.NumCarriles, facts_.AdicionalsManga, false); }

    // ---- the heat and its lane segment ------------------------------------
    // The run is on heat `manga` (chosen at the launch, moved to, loaded).
    void goToHeat(int manga) { facts_.MangaEnCurso = manga; }
    // Heat `manga` is loaded with `additionalSeats` additional seats.
    void loadHeat(int manga, int additionalSeats)
    {
        goToHeat(manga);
        facts_.AdicionalsManga = additionalSeats;
    }
    // The heat is on lane segment `index` (-1: the rotation has ended).
    void toSegment(int index) { facts_.CambioCarrilEnCurso = index; }
    // The race heat's run begins: its heat starts at the first segment, the
    // menu's abort gate open.
    void heatRunBegun()
    {
        toSegment(0);
        facts_.stage.setCarreraAbortada(false);
    }

    // ---- the heat's stage -------------------------------------------------
    // The heat's own flow reached `phase`: a heat loaded or moved to
    // (Loaded, Waiting), a segment under way on the screen (Running), the
    // coma panel opened (ComaOpen) or closed (Finished). The lap counter's
    // phases and the abort come through their own operations.
    // A phase the stage does not allow from where it is is refused (false)
    // and nothing changes.
    bool phaseReached(HeatPhase phase) { return facts_.stage.reach(phase); }
    // The lap counter starts a segment: it runs as the next run, and what
    // the segment before left pending is settled (what to do about it is
    // returned).
    HeatStage::Start segmentStarted() { return facts_.stage.segmentStarted(); }
    // A lap came with no start seen: the segment runs (`taken` when it did
    // not run yet), the lap in the run it belongs to.
    HeatStage::Start lapWithoutStart() { return facts_.stage.lapWithoutStart(); }
    // The lap counter ended the segment: its lane change is due (false: no
    // segment ran, nothing changed).
    bool segmentEnded() { return facts_.stage.segmentEnded(); }
    // The lap counter or the menu aborted the heat: the question is due
    // (false over the coma panel, where nothing changes).
    bool aborted() { return facts_.stage.aborted(); }
    // The menu's abort closes the gate: until the counter's next start the
    // link drops every frame of the race screen but a start.
    void closeAbortGate() { facts_.stage.setCarreraAbortada(true); }
    // The counter's start phase opens it again.
    void openAbortGate() { facts_.stage.setCarreraAbortada(false); }
    // A heat command: refused (false, the stage as it was) in a phase that
    // does not allow it; run, it settles what the last segment left pending.
    bool commandRun(HeatCommand command)
    {
        if (!facts_.stage.allows(command)) return false;
        facts_.stage.commandRun(command);
        return true;
    }
    // A heat resumed on an ended segment: its lane change is still to come.
    void laneChangeDue() { facts_.stage.laneChangeDue(); }
    // A heat resumed on an aborted segment: run `voidRun`'s laps stay void.
    void abortedRunDue(int voidRun) { facts_.stage.abortedRunDue(voidRun); }
    // A heat resumed in a segment that was running: its laps go on in run
    // `run`, void if the counter starts the segment again.
    void runInterruptedDue(int run)
    {
        facts_.stage.runInterruptedDue(run);
        segmentRunning();
    }
    // The run in progress drives the lane segment the seats are on now (its
    // start has settled what the segment before left pending).
    void segmentRunning() { facts_.runSegments[facts_.stage.run()] = {facts_.MangaEnCurso, facts_.CambioCarrilEnCurso}; }
    // The heat and lane segment run `run` drove, as this run knows it (none
    // for a run before it began).
    std::optional<std::pair<int, int>> segmentOfRun(int run) const
    {
        const auto it = facts_.runSegments.find(run);
        if (it == facts_.runSegments.end()) return std::nullopt;
        return it->second;
    }
    // The last run that drove lane segment `segment` of heat `manga` and
    // whose laps were not erased (0: none this run knows of).
    int lastRunOn(int manga, int segment) const
    {
        for (auto it = facts_.runSegments.rbegin(); it != facts_.runSegments.rend(); ++it)
            if (it->second == std::pair<int, int>{manga, segment} && !facts_.stage.runErased(it->first))
                return it->first;
        return 0;
    }
    // The lane change's time came: true when it was still pending (then it
    // is taken, and no longer pending).
    bool takeLaneChange() { return facts_.stage.takeLaneChange(); }
    // The same for the question after an abort.
    bool takeQuestion() { return facts_.stage.takeQuestion(); }
    // The repeated lane's laps have left the file: no run is void any more.
    void laneRepeated() { facts_.stage.laneRepeated(); }
    // The lanes a practice runs on.
    void setLanes(int lanes) { facts_.NumCarriles = lanes; }
    // The lane-change time from now on.
    void setLaneChangeSeconds(int seconds) { facts_.laneChangeSeconds = seconds; }
    // The seats of each grouping as the start checked them.
    void setGroupingSeats(int seats) { facts_.PosicionesGrupo = seats; }

    // ---- the heat clock ---------------------------------------------------
    // A start phase: nothing has run yet.
    void clockReset() { facts_.SegundosAcumulados = 0; }
    // The clock runs from tick `tick`.
    void clockStarted(uint32_t tick) { facts_.HoraInicio = tick; }
    // A pause at tick `tick`: the whole seconds run since the clock started
    // are kept.
    void clockPaused(uint32_t tick)
    {
        facts_.SegundosAcumulados += static_cast<double>((tick - facts_.HoraInicio) / 1000u);
    }
    // `seconds` more are counted as run (the interface unit's own delays).
    void addSeconds(double seconds) { facts_.SegundosAcumulados += seconds; }
    // A start that did not take: the seconds go back to `seconds`.
    void restoreSeconds(double seconds) { facts_.SegundosAcumulados = seconds; }

    // ---- the teams' drivers -----------------------------------------------
    // The drivers as the stint log has them at the start.
    void setTeamDrivers(const TeamDrivers& drivers) { facts_.teamDrivers = drivers; }
    // `team`'s car is driven by `driver` from now on.
    void changeDriver(int64_t team, int64_t driver) { facts_.teamDrivers.set(team, driver); }

    // ---- what the kind of run keeps beside the facts -----------------------
    // The piece of kind T, null when the run keeps none of that kind.
    template <class T>
    std::shared_ptr<T> piece() const
    {
        return std::dynamic_pointer_cast<T>(facts_.piece);
    }
    // The run keeps `piece` (the one it kept before goes).
    void keepPiece(std::shared_ptr<RunPiece> piece) { facts_.piece = std::move(piece); }

    // ---- the race file ----------------------------------------------------
    // What decides where the next lap goes (HeatRunStore) written to `db`,
    // whose table is added when missing.
    Status save(Database& db) const;
    // The run numbers go on from the highest `db` knows of (its table is
    // added when missing: once per heat load, before any save).
    Status continueRunNumbers(Database& db);
    // The run goes on from `record`, its heat's stored state as the heat's
    // load checked it, in a rotation of `limit` segments: what the record
    // left pending is pending again, as it was when the heat was left (the
    // lane change after a segment's end, an aborted run's void laps, the run
    // the program was stopped in), so that the counter's next start settles
    // it as it would have then. Returned is the segment the seats go back to
    // (-1: the rotation is over, the seats on its last segment). What the
    // record asks the operator (resumeQuestionOf) comes after, as a command.
    int restore(const StoredHeatRun& record, int limit);

private:
    static uint64_t nextSerial()
    {
        static uint64_t last = 0;
        return ++last;
    }
    friend struct test::RunFacts;
    struct Facts {
        int NumCarriles = 0;
        int AdicionalsManga = 0;
        int MangaEnCurso = 0;
        int CambioCarrilEnCurso = 0;
        QString OrdenCambioCarril;
        int NumRepeticiones = 1;
        int PosicionesGrupo = 0;
        uint32_t HoraInicio = 0;
        double SegundosAcumulados = 0;
        int laneChangeSeconds = 6;
        TeamDrivers teamDrivers;
        HeatStage stage;
        // Each run of the lap counter and the heat and segment it drove.
        std::map<int, std::pair<int, int>> runSegments;
        std::shared_ptr<RunPiece> piece;
    };
    RunDefinition definition_;
    uint64_t serial_ = 0;
    Facts facts_;
};

class RaceSession : public QObject {
    Q_OBJECT
public:
    explicit RaceSession(QObject* parent = nullptr);
    ~RaceSession() override;

    // ---- the race definition -------------------------------------------
    RaceDefinition definition;
    // Tell observers that the definition changed (after a fill or a save).
    void definitionChanged() { Q_EMIT raceChanged(); }

    // ---- the run in progress ---------------------------------------------
    // Made by each start before anything of the run begins (its screens
    // included), gone when the run's screens close. Null with no run.
    ActiveRun* activeRun() { return run_.get(); }
    const ActiveRun* activeRun() const { return run_.get(); }
    bool runActive() const { return run_ != nullptr; }
    // The run starts with `fixed`; its live facts start empty. A run still
    // on is replaced.
    ActiveRun& beginRun(const RunDefinition& fixed)
    {
        run_ = std::make_unique<ActiveRun>(fixed);
        return *run_;
    }
    // The run is over.
    void endRun() { run_.reset(); }

    // ---- the race file ---------------------------------------------------
    // Path of the open race file ("" when none).
    QString fileName() const { return fileName_; }
    // Binds every race data control to `path` with its default record
    // source and refreshes them; on failure the controls stay unbound.
    Status bindRaceFile(const QString& path);
    // Releases the connections to the race file (before it is replaced).
    void releaseRaceFile();
    // Gives the lap table of `db` the look-up indexes of the templates.
    static Status ensureLapIndexes(Database& db);

    // Data controls of the race file (the workspace binds them when a race,
    // practice or quick race is opened). Never null.
    DataControl* Config = nullptr;        // Config
    DataControl* Estado = nullptr;        // EstadoCarrera
    DataControl* General = nullptr;       // General
    DataControl* PilotsCursa = nullptr;   // PilotsCursa
    DataControl* PilotsCursa1 = nullptr;  // PilotsCursa (second view)
    DataControl* EquipsCursa = nullptr;   // EquipsCursa
    DataControl* EquipsCursa1 = nullptr;  // EquipsCursa (second view)
    DataControl* Mangas = nullptr;        // Manga
    DataControl* MangaCrono = nullptr;    // MangaCrono
    DataControl* ResumDb = nullptr;       // Resum
    DataControl* Carrera = nullptr;       // Historial

    // The journal of what the runs write to the race file (the laps, a
    // heat's record, its finish and results), in order, held whole while
    // the file or its disk refuses them. Rows go to the file Carrera is
    // bound to as each is written.
    HistorialWriter& journal() { return *journal_; }

    // ---- shared tables of the run (layouts in SharedTables.h) -------------
    Table2D ArrayMangas;   // heat plan (race, timed list, practice, quick race layouts)
    Table2D ArrayEntre;    // display table of the running heat (race: 3 rows per seat; timed queue; practice)
    Table2D ArrayEntreG;   // the practice's statistics
    Table2D ArrayClas;     // one row per seat of the running heat
    Table2D ArrayGeneral;  // general classification of the running race
    Table2D ArrayTotal;    // total standings of the running race
    Table2D ArrayComa;     // coma entry, one row per seat
    Table2D ArrayPunts;    // championship points
    // Releases the tables the main window releases at shutdown.
    void releaseTables();

Q_SIGNALS:
    void raceChanged();

private:
    std::unique_ptr<ActiveRun> run_;
    std::vector<std::unique_ptr<DataControl>> controls_;
    std::unique_ptr<HistorialWriter> journal_;
    QString fileName_;
};

}  // namespace vk
