#pragma once
// Tab 8: the quick race. The list of saved quick races, the panel of the
// quick race's values and its heat grid; the race definition fills their
// behaviour (selection, heat generation, start, printing).
#include "QuickRaceLaunch.h"
#include "WorkspaceTab.h"

#include <functional>

class QLabel;
class QPushButton;

namespace vk {

class TabQuickRace : public WorkspaceTab {
    Q_OBJECT
public:
    explicit TabQuickRace(frmConfig& owner);

    DBList* DBList1 = nullptr;
    QFrame* PRapida1 = nullptr;  // values and buttons of the quick race
    CoverPanel* PRapida = nullptr;
    QLineEdit* txtNomCarreraR = nullptr;
    QLineEdit* txtCarrilesR = nullptr;
    QLineEdit* txtMangasR = nullptr;
    QLineEdit* txtCambioCarrilR = nullptr;
    QLabel* lblMangaAct = nullptr;
    QPushButton* Command16 = nullptr;  // generate heats
    QPushButton* Command17 = nullptr;  // start ("Carrera")
    QPushButton* Command18 = nullptr;  // save heats
    QPushButton* Command19 = nullptr;  // print
    TDBGrid* TDBRapida = nullptr;

    CoverPanel* cover() const override { return PRapida; }
    DataControl* dataControl() const override;
    void nuevo() override;
    void borrar() override;
    void cancelar() override;

    // Replaces the heat table ArrayMangas by a new empty one and rebinds
    // the grid TDBRapida to it.
    void resetHeats();
    // The heat table ArrayMangas shown again in TDBRapida.
    void rebindHeats();

    // The list's click: the quick race chosen in DBList1 loaded into the
    // panel, the race data controls bound to its own file.
    void DBList1_Click();
    // "Generar mangas": numbered pilots, one per seat of every heat.
    void Command16_Click();
    // "Guardar mangas": the plan stored as the file's pilots and heats.
    void Command18_Click();
    // "Imp. General": the classification of the quick race's first pass.
    void Command19_Click();
    // Opens frmGeneral with PreparaTrue's arguments; wired by the run
    // windows (the standings lie above the workspace).
    struct GeneralArgs {
        QString Mirec, Miorder, Mibase, Numcarrils;
        int Pasada = 1;
        QString raceName;  // the quick race the caption names
    };
    std::function<void(const GeneralArgs& args)> openGeneral;

    // The number of heats given and not 0: otherwise the operator is told
    // which box is wrong, it gets the focus and the result is false.
    bool CompruebaMangas();
    // Checks the lane-change list against the lanes, after rewriting the box
    // in its stored form; tells the operator what is wrong and returns false.
    bool ValidaCambioCarrilR();
    // What the quick race's start reads of the tab (`runPanelOpen`: the
    // races tab's race or practice panel is open; `model`: the
    // lap-counter model chosen).
    QuickLaunchPanel launchPanel(bool runPanelOpen, CounterModel model) const;
    QString raceName() const;
    QString lanesText() const;
    QString laneChangeList() const;
    // The heat the quick race's start begins at, shown in lblMangaAct.
    void showStartHeat(int manga);
};

}  // namespace vk
