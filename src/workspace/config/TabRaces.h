#pragma once
// Tab 1: the races. The race list and the race's header (name, track, lanes,
// championship, kind, pilots or teams), the race buttons, and four panels
// that open over the tab: the race panel PanCarrera (race values and heat
// plan), the practice panel PanEntre, and the participant panels PanPilots
// and PanEquips. The race definition and the launch fill the panels'
// behaviour; this tab builds them and carries the toolbar commands.
#include "RaceKind.h"
#include "RaceLaunch.h"
#include "WorkspaceTab.h"

#include <array>
#include <vector>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vk::sheets {
class SpreadsheetImport;
}

namespace vk {

class HeatPlanPanel;
class Table2DModel;
struct OpenedRace;
struct StoredRaceSettings;
class PracticePanel;
class RacePanel;

class TabRaces : public WorkspaceTab {
    Q_OBJECT
public:
    explicit TabRaces(frmConfig& owner);

    // Race list and header.
    TDBGrid* TDBCursa = nullptr;
    std::array<QLineEdit*, 3> txtCursa{};  // name, lanes, championship
    QLineEdit* mskCursa = nullptr;         // date, hidden
    DBCombo* DBCursa = nullptr;            // track
    QGroupBox* Frame1 = nullptr;           // race kind
    std::array<QRadioButton*, 9> optCursa{};
    QButtonGroup* optCursaGroup = nullptr;
    QFrame* SSPanel1 = nullptr;
    std::array<QRadioButton*, 2> optEntre{};  // by pilots, by teams
    QButtonGroup* optEntreGroup = nullptr;
    QFrame* PanBotoCursa = nullptr;
    QPushButton* cmdCursaPilots = nullptr;
    QPushButton* cmdCursaEquips = nullptr;
    QPushButton* cmdCursaTot = nullptr;
    QPushButton* cmdDuplicar = nullptr;
    QLabel* lblDuplicar = nullptr;
    QLineEdit* txtDuplicar = nullptr;
    CoverPanel* PCurses = nullptr;
    QWidget* editArea = nullptr;

    // Race panel.
    OverlayPanel* PanCarrera = nullptr;
    QPushButton* cmdSaveCarrera = nullptr;
    QPushButton* cmdSaveMangas = nullptr;
    QPushButton* Command15 = nullptr;  // add heat
    QPushButton* Command20 = nullptr;  // delete heat
    QPushButton* Command11 = nullptr;  // closes the panel
    QPushButton* Command10 = nullptr;  // statistics
    QPushButton* btnGOC = nullptr;     // start
    QGroupBox* frmMangas = nullptr;
    std::array<QRadioButton*, 2> optMangaC{};
    QPushButton* cmdTodosPilotos = nullptr;
    QCheckBox* chkCrono = nullptr;
    QCheckBox* ChkRepeticion = nullptr;
    QCheckBox* chkAgrup = nullptr;
    QPushButton* Command26 = nullptr;  // generate groups
    QPushButton* Command28 = nullptr;  // add a pilot by hand
    QComboBox* cmbAgrup = nullptr;
    QLineEdit* txtCambioCarril = nullptr;
    QLineEdit* txtCambioCarrilOculto = nullptr;  // hidden
    QLineEdit* txtCarrilCrono = nullptr;
    QLineEdit* txtRep = nullptr;
    QLineEdit* txtAgrup = nullptr;
    QLineEdit* txtNumMangas = nullptr;
    QLineEdit* txtMangaAct = nullptr;  // hidden, locked
    TDBGrid* TDBCursaM = nullptr;      // heat plan
    TDBGrid* TDBCursaP = nullptr;      // pilots not yet placed
    TDBGrid* TDBGrid4 = nullptr;       // heat states
    std::array<QPushButton*, 8> SSCommand2{};  // scroll buttons of the heat and practice grids
    std::array<QPushButton*, 9> cmdPrintMangasC{};  // only element 8 exists

    // Practice panel.
    OverlayPanel* PanEntre = nullptr;
    QPushButton* Command8 = nullptr;  // pilot statistics
    QPushButton* Command7 = nullptr;  // general statistics
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> optManga{};
    QPushButton* Command4 = nullptr;  // closes the panel
    QPushButton* btnGO = nullptr;
    QPushButton* SSCommand1 = nullptr;  // next turn
    QLabel* lblTitoEntre = nullptr;
    TDBGrid* TDBCursaA = nullptr;  // lane assignment
    TDBGrid* TDBEntreP = nullptr;  // practice pilots

    // Pilots panel.
    OverlayPanel* PanPilots = nullptr;
    QPushButton* Command9 = nullptr;  // copy all
    QPushButton* btnPilotsPrint = nullptr;
    QPushButton* Command5 = nullptr;   // closes the panel
    QPushButton* Command21 = nullptr;  // spreadsheet import
    QPushButton* Command22 = nullptr;  // text-file import, hidden
    QPushButton* Command27 = nullptr;  // add a pilot by hand
    TDBGrid* TDBCursaPilots = nullptr;  // available pilots (Pilots)
    TDBGrid* TDBGrid1 = nullptr;        // pilots of the race

    // Teams panel.
    OverlayPanel* PanEquips = nullptr;
    QPushButton* Command12 = nullptr;  // show or hide pilots by team
    QPushButton* btnEquipsPrint = nullptr;
    QPushButton* Command6 = nullptr;   // closes the panel
    QPushButton* Command24 = nullptr;  // spreadsheet import
    QPushButton* Command23 = nullptr;  // hidden
    TDBGrid* TDBGrid7 = nullptr;       // pilots by team, hidden
    TDBGrid* TDBGrid2 = nullptr;       // available teams (Equips)
    TDBGrid* TDBGrid3 = nullptr;       // teams of the race

    // The race definition: the race panel's values, the participants and the
    // heat choice.
    RacePanel* racePanel = nullptr;
    // The heat plan: its grid, its buttons, drag and drop, save and print.
    HeatPlanPanel* heatPlan = nullptr;
    // The practice panel: its opening, lane table, rotation and grids.
    PracticePanel* practice = nullptr;

    CoverPanel* cover() const override { return PCurses; }
    DataControl* dataControl() const override;
    void onShown() override;
    void nuevo() override;
    void borrar() override;
    void cancelar() override;

    // The heat grids, the heats frame, the start button and the panel's close
    // button, disabled while a run owns them.
    // The race's plan and values are locked too, and come back as they were.
    void enableRaceControls(bool on);
    // A run owns the race panel: nothing there changes the race's plan.
    bool runOwnsPanel() const { return runOwnsPanel_; }

    // What the race panel's start reads of the panel (`model`: the
    // lap-counter model chosen on the general parameters tab).
    LaunchPanel launchPanel(CounterModel model) const;
    // The race's name and lanes as typed in the header (txtCursa(0), (1)).
    QString raceName() const;
    QString lanesText() const;
    // The race kind selected (optCursa), None when none is.
    RaceKind raceKind() const;
    // Whether the race or the practice panel is open; both closed.
    bool runPanelOpen() const;
    void hideRunPanels();
    // The groupings count box txtAgrup.
    void setGroupingsText(const QString& text);
    // The heat grid colours its rows by their state from now on.
    void styleHeatRows();
    // The heat chosen by hand (txtMangaAct) is used up.
    void clearChosenHeat();
    // The next start runs heat `manga` (txtMangaAct).
    void chooseHeat(int manga);

    // Shows the current race of the list in the header boxes.
    void showRace();
    // The track combo's change: the track's lanes into txtCursa(1).
    void DBCursa_Change();
    // Empties and hides the box of the race being duplicated.
    void clearDuplicate();

    // "DUPLICAR CARRERA": the current race becomes the source of a new one.
    void cmdDuplicar_Click();
    // "Pilotos" and "Equipos": bind the race's participant tables and open
    // the pilots or the teams panel over the tab.
    void cmdCursaPilots_Click();
    // "PANTALLA CARRERA": opens the selected race into the race panel.
    void cmdCursaTot_Click();
    void cmdCursaEquips_Click();

    // "Importar Excel" of the pilots panel and of the teams panel: the
    // operator picks a workbook, whose list replaces the master pilots (and
    // teams) and the participants of the race open in the panel.
    void Command21_Click();
    // Hidden "Importar CSV": adds the pilots of a text file by their own codes.
    void Command22_Click();
    void Command24_Click();
    // The open-file dialog of the imports (title, file pattern) -> the chosen
    // path, empty when cancelled. Tests put their own chooser here.
    using FileChooser = std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
    FileChooser CmDlg1;

private:
    void buildHeader();
    void buildRacePanel(QWidget* page);
    void buildPracticePanel(QWidget* page);
    void buildPilotsPanel(QWidget* page);
    void buildTeamsPanel(QWidget* page);
    bool bindParticipants(bool teams);
    void importWorkbook(bool teams);
    void runImport(const QString& filterKey, bool teamsChange,
                   const std::function<Status(sheets::SpreadsheetImport&, const QString&)>& importFile);
    void refreshAfterImport(bool teams);
    // cmdCursaTot_Click's steps.
    void resetQuickRaceTab();
    void openRacePractice();
    void showOpenedRacePanel(bool teams, bool estadoHasRows);
    Table2DModel* heatTableModel();
    void showStoredRaceSettings(const StoredRaceSettings& s, RaceKind kind, int lanes);
    void showStoredHeatPlan(const OpenedRace& opened, int lanes, bool teams);
    void fixOpenedRaceDefinition(const StoredRaceSettings& s, bool estadoHasRows);
    bool showing_ = false;
    bool runOwnsPanel_ = false;
    std::vector<bool> heldEnabled_;  // the plan controls' own states when a run took the panel
};

// Characters the race-name box accepts: letters A to Z, digits, blank,
// comma, hyphen, Enter and Backspace.
bool raceNameAccepts(int16_t keyAscii);

}  // namespace vk
