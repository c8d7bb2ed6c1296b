#pragma once
// The configuration workspace: the program's home window. Nine tabs over the
// master database (championships, races, tracks, clubs, teams, pilots, cars,
// general parameters, quick race), the toolbar of record commands with its
// six-digit state strings, the serial port of the lap counter and the timers
// of the link. Other subsystems reach it through the public members below.
#include "ClockTimer.h"
#include "CounterModel.h"
#include "ErrorInfo.h"
#include "RaceServices.h"
#include "Texts.h"
#include "WorkFolder.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;

namespace vk::link {
class LapCounterLink;
class LinkTimers;
class MSComm;
}

namespace vk {

class Arvendo;
class RaceSession;
class DataControl;
class RecordSearch;
class TDBGrid;
class frmPrincipal;
class WorkspaceTab;
class TabChampionships;
class TabRaces;
class TabTracks;
class TabClubs;
class TabTeams;
class TabPilots;
class TabCars;
class TabGeneral;
class TabQuickRace;
class WorkspaceLaunch;

// Toolbar state strings: one digit per tool (nuevo, abrir, guardar, borrar,
// cancelar, imprimir); "2" on, "3" off.
namespace estado {
inline const QString Browsing = QStringLiteral("233232");
inline const QString Editing = QStringLiteral("332323");
inline const QString GeneralChanged = QStringLiteral("332333");
inline const QString Off = QStringLiteral("333333");
}  // namespace estado

class frmConfig : public QWidget {
    Q_OBJECT
public:
    // Tab indexes of SSTab1, used by every per-tab array and by GuardaDatos.
    enum : int16_t {
        TCampeonats = 0,
        TCurses = 1,
        TPistes = 2,
        TClubs = 3,
        TEquips = 4,
        TPilots = 5,
        TCotxes = 6,
        TGeneral = 7,
        TRapida = 8,
        NumTabs = 9
    };
    static constexpr int kMensajes = 101;

    // `principal` is re-captioned by the language switch; it may be null.
    // `session` is the open race that the race tab fills and the run windows
    // read; the race data controls below are the session's.
    frmConfig(Arvendo& app, RaceSession& session, frmPrincipal* principal = nullptr, QWidget* parent = nullptr);
    ~frmConfig() override;

    Arvendo& app() const { return app_; }
    RaceSession& session() const { return session_; }

    // ---- Load and close -------------------------------------------------
    // The load sequence: language, upgrade of the master database, binding of
    // the data controls, general parameters, serial port, initial state.
    void Form_Load();
    // Close guard: unloads hidden run screens; false while one is visible,
    // or when laps the race file has not taken yet still wait and the
    // operator stays with them.
    bool Form_QueryUnload();
    // Unload: the save question per dirty tab, then the port is closed.
    // False when the window must stay (Cancel, or a save that did not happen).
    bool Form_Unload();

    // ---- Languages ------------------------------------------------------
    static const LanguageTable& texts();
    static const LanguageTable& designTexts();
    void IdiomaCast();
    void IdiomaEng();
    QStringList Mensajes;  // 101 entries, index 0 to 100
    QString mensaje(int n) const { return Mensajes.value(n); }
    // A message beyond the table ("Aviso:..."), in the current language.
    static const LanguageTable& notices();
    QString aviso(const QString& key) const;
    // While a run is on, a command that would open, choose or change another
    // race than the running one (`race`) in the workspace, and so rebind the
    // files and the plan the run works on, is refused with a box naming the
    // running race: true then.
    bool refuseWhileRunning(const QString& race);
    // Language list of the general tab: 0 English, 1 Espanol.
    void Combo1_Click();

    // ---- Toolbar and tab state -----------------------------------------
    QToolBar* ActiveBar1 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QAction* tool(const QString& name) const;
    void BarChk(const QString& Valor);
    void ActiveBar1_ToolClick(const QString& toolName);
    void SSTab1_Click();
    int currentTab() const;
    void showTab(int t);

    // Per-tab state: RegistroNuevo(t) (a new record is being entered),
    // Modificado(t) (unsaved changes) and the toolbar state string EstadoN
    // of tab N. Kept here; the tabs change them through these methods.
    bool registroNuevo(int t) const { return validTab(t) && RegistroNuevo[t]; }
    bool modificado(int t) const { return validTab(t) && Modificado[t]; }
    QString estado(int t) const { return validTab(t) ? Estados[t] : QString(); }
    void setRegistroNuevo(int t, bool on);
    void setModificado(int t, bool on);
    void setEstado(int t, const QString& Valor);
    // Stores the state string of tab t and applies it with BarChk.
    void applyEstado(int t, const QString& Valor);
    // Clears RegistroNuevo(t) and Modificado(t); the state string stays.
    void clearFlags(int t);
    // Puts tab t in the editing state (flag, state string, toolbar) when
    // the operator changes one of its fields.
    void markModified(int t);
    // Puts tab t back in browsing: flags cleared, "233232" applied.
    void markBrowsing(int t);

    int32_t UltimoCodiPistes = 0;
    int32_t UltimoCodiClubs = 0;
    int32_t UltimoCodiEquips = 0;
    int32_t UltimoCodiPilots = 0;
    int32_t UltimoCodiCotxes = 0;

    // ---- Saving ---------------------------------------------------------
    // Checks and stores the record of tab `Valor`; true when it was stored.
    bool GuardaDatos(int16_t Valor);
    bool GuardaCampeonato();              // tab 0
    bool GuardaCarrera();                 // tab 1
    bool GuardaMaestro(int16_t Valor);    // tabs 2 to 6
    bool GuardaGeneral();                 // tab 7
    bool GuardaRapida();           // tab 8

    // ---- Tabs -------------------------------------------------------------
    TabChampionships* tabCampeonats = nullptr;
    TabRaces* tabCurses = nullptr;
    TabTracks* tabPistes = nullptr;
    TabClubs* tabClubs = nullptr;
    TabTeams* tabEquips = nullptr;
    TabPilots* tabPilots = nullptr;
    TabCars* tabCotxes = nullptr;
    TabGeneral* tabGeneral = nullptr;
    TabQuickRace* tabRapida = nullptr;
    WorkspaceTab* tabAt(int t) const;

    // ---- Data controls ---------------------------------------------------
    // Master database (bound by the load).
    DataControl* CursesRapid = nullptr;
    DataControl* PilotsCampeon = nullptr;
    DataControl* CursesCampeon = nullptr;
    DataControl* PilotsE = nullptr;
    DataControl* Cotxes = nullptr;
    DataControl* Curses = nullptr;
    DataControl* Campeon = nullptr;
    DataControl* Pistes = nullptr;
    DataControl* Clubs = nullptr;
    DataControl* Pilots = nullptr;
    DataControl* Equips = nullptr;
    DataControl* Data1 = nullptr;
    // Race database (bound when a race, practice or quick race is opened):
    // the race session's controls.
    DataControl* PilotsCursa = nullptr;
    DataControl* PilotsCursa1 = nullptr;
    DataControl* EquipsCursa = nullptr;
    DataControl* EquipsCursa1 = nullptr;
    DataControl* Config = nullptr;
    DataControl* Estado = nullptr;
    DataControl* Mangas = nullptr;
    DataControl* MangaCrono = nullptr;
    DataControl* General = nullptr;
    DataControl* ResumDb = nullptr;
    DataControl* Carrera = nullptr;
    // Path of the master database.
    QString masterPath() const;
    // Why the load could not open the master database (None when it did):
    // the data controls then stay unbound, and a save is refused with
    // reportMasterProblem(), the box of the load (which file, what is wrong,
    // what to do), instead of one that names no file.
    MasterProblem masterProblem() const { return masterProblem_; }
    void reportMasterProblem();
    // The type-ahead search over a data control.
    RecordSearch* searchOf(DataControl* control) const;
    RecordSearch* pilotsSearch() const { return searchOf(Pilots); }
    // Grids bound to data controls share the control's current record:
    // a grid's move moves the control, and the other grids follow.
    void bindGrid(TDBGrid* grid, DataControl* control);
    void gridMoved(TDBGrid* grid);
    void syncGrids(DataControl* control, TDBGrid* origin = nullptr);

    // ---- Lap-counter link ------------------------------------------------
    // The serial port of the lap counter, open while the workspace is loaded.
    link::MSComm& MSComm1() const { return *port_; }
    ClockTimer* Timer1 = nullptr;  // serial reader, 20 ms
    ClockTimer* Timer2 = nullptr;  // frame decoder, 50 ms
    ClockTimer* Timer3 = nullptr;  // type-ahead ageing of the practice grid
    ClockTimer* Timer4 = nullptr;  // type-ahead ageing of the pilot grids
    // The lap-counter link: its reader and decoder run on Timer1 and Timer2
    // and follow the model, race name and lane count boxes of the workspace.
    link::LapCounterLink& Link() const { return *lapLink_; }
    void testPort();
    // Opens MSComm1 with `commPort` and the settings text; failures are
    // reported (reportPortFailure). Returns the outcome.
    Status openPort(int commPort, const QString& settings);
    // A failure to open the port as the operator is told it: a port that
    // names no device or no serial device says so in the running language.
    // The port is `commPort`, or the one the port object names (-1).
    Status explainPortFailure(const Status& s, int commPort = -1) const;
    // A failure to open the port told to the operator: one the program
    // explains (in use, missing, no serial device, none chosen) is his to
    // mend, told plainly in his language; any other goes to TrataError.
    // Returns the failure as explained (GravedadError holds its severity).
    Status reportPortFailure(const Status& s, int commPort = -1);
    void closePort();
    // The run's services this workspace calls, handed over by the program
    // that joins the run windows to it (null: none). A procedure whose
    // service was not handed over is reported, never skipped in silence.
    struct RunServices {
        RaceStart* raceStart = nullptr;
        QuickRaceStart* quickStart = nullptr;
        HeatLoad* heatLoad = nullptr;
        RunWindows* runWindows = nullptr;
        WorkspaceCloseGuard* closeGuard = nullptr;
    };
    void setRunServices(const RunServices& services) { runServices_ = services; }
    const RunServices& runServices() const { return runServices_; }
    // The workspace's side of the starts and of the race screen: its tabs'
    // values and locks, and its message table.
    WorkspaceLaunch& launchSide() const { return *launchSide_; }
    // Procedures of the race launch, run through those services.
    void btnGOC_Click();      // start of the race or of its timed heat
    void Command17_Click();   // start of the quick race
    // Loads heat `Manga` into the run screen named `Formulario`; a failure
    // is reported through TrataError. True when the heat was loaded.
    bool CargaManga(const QString& Formulario, int Manga);
    // Unloads every window but the main window and the workspace.
    void CerrarCarrera();
    // The quick race list's click: reloads the quick race panel.
    void DBList1_Click();
    // Tabs disabled and enabled again around runs.
    void setTabEnabled(int t, bool on);
    // The lap-counter model code: selection of cmbContaV(0), -1 for none.
    int modelIndex() const;
    // The lap counter the general parameters name.
    CounterModel counterModel() const { return CounterModel::fromIndex(modelIndex()); }
    // The lane-change time box of the general tab, as the race screen reads it.
    QString laneChangeTimeText() const;

    // ---- Type-ahead ------------------------------------------------------
    void Timer3_Timer();
    void Timer4_Timer();
    static constexpr int64_t kTypeAheadPauseMs = 1500;

    // Statistics menu (hidden until the standings show it).
    QMenu* mnuEsta = nullptr;

Q_SIGNALS:
    void languageApplied();
    // First thing the destructor does: whoever joined windows and objects
    // to the workspace lets them go while its link and tabs still stand.
    void aboutToBeDestroyed();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildToolbar();
    void createLink();
    void buildTabs();
    void createDataControls();
    void applyLanguage(uint8_t idioma);
    void upgradeMasterDatabase();
    Status ensureConfigRow();
    // Form_Load's steps.
    void applyStoredLanguage();
    void bindMasterData();
    void readGeneralParameters();
    void showCoversOfEmptyTables();
    void readLastCodes();
    void showFirstRecords();
    // GuardaMaestro's steps.
    struct MasterSave;
    bool describeMasterSave(int16_t Valor, MasterSave& s);
    bool masterRecordMayBeStored(int16_t Valor, const MasterSave& s);
    bool readTrackNumbers(MasterSave& s);
    bool writeMasterRecord(const MasterSave& s, bool isNew);
    void afterMasterSaved(int16_t Valor, const MasterSave& s, bool isNew);
    // GuardaCampeonato's steps.
    struct ChampionshipSave;
    bool championshipMayBeStored(bool isNew);
    bool readChampionshipSlots(ChampionshipSave& c);
    bool readChampionshipPoints(ChampionshipSave& c);
    bool writeChampionship(const ChampionshipSave& c);
    void afterChampionshipSaved(const ChampionshipSave& c);
    struct GridBinding {
        TDBGrid* grid;
        DataControl* control;
    };
    std::vector<GridBinding> bindings_;

    Arvendo& app_;
    RunServices runServices_;
    std::unique_ptr<WorkspaceLaunch> launchSide_;
    RaceSession& session_;
    QPointer<frmPrincipal> principal_;
    std::vector<std::shared_ptr<DataControl>> dataControls_;  // shared: the type stays opaque here
    std::unique_ptr<link::MSComm> port_;
    std::unique_ptr<link::LapCounterLink> lapLink_;
    link::LinkTimers* linkTimers_ = nullptr;
    bool loading_ = false;
    MasterProblem masterProblem_ = MasterProblem::None;

    static bool validTab(int t) { return t >= 0 && t < NumTabs; }
    std::array<bool, NumTabs> RegistroNuevo{};
    std::array<bool, NumTabs> Modificado{};
    std::array<QString, NumTabs> Estados;  // Estado0 .. Estado8
};

}  // namespace vk
