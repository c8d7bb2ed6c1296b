#pragma once
// Tab 0: championships (table Campeonats): name, ten race slots, the points
// table and the initial classification.
#include "SharedTables.h"
#include "WorkspaceTab.h"

#include <array>

class QHBoxLayout;
class QPushButton;
class QStandardItemModel;

namespace vk {

class TabChampionships : public WorkspaceTab {
    Q_OBJECT
public:
    explicit TabChampionships(frmConfig& owner);

    TDBGrid* TDBCampeon = nullptr;
    std::array<QLineEdit*, 1> txtCampeon{};
    std::array<DBCombo*, 10> DBCurses{};
    QPushButton* cmdPuntos = nullptr;
    QPushButton* btnClasPilots = nullptr;
    QPushButton* Command13 = nullptr;
    QFrame* PanPunts = nullptr;
    TDBGrid* TDBPunts = nullptr;
    QPushButton* Command14 = nullptr;
    QFrame* PanClasIni = nullptr;
    TDBGrid* TDBClasIni = nullptr;
    QPushButton* Command1 = nullptr;
    CoverPanel* PCampeonats = nullptr;
    QWidget* editArea = nullptr;
    // Points per position: 50 rows, column 0 the position, column 1 the points
    // (punts).
    QStandardItemModel* ArrayPunts = nullptr;

    CoverPanel* cover() const override { return PCampeonats; }
    DataControl* dataControl() const override;
    void onShown() override;
    void nuevo() override;
    void borrar() override;
    void cancelar() override;

    // Shows the current championship (grid focus and row change).
    void loadChampionship();
    // Rows 0 to 49 with position i + 1; points from `points` (0 when absent).
    void fillPoints(const QList<int>& points);
    void releasePoints();
    // After race marks changed: the slot lists offer the races of no
    // championship, and the race list re-reads its marks, staying on its race.
    void refreshRaceLists();
    // A race was deleted and its slots emptied: the championships are read
    // again, and the one shown shows its slots again unless it is being
    // edited; the race lists follow.
    void raceDeleted();
    void markChanged() override;
    // A saved championship keeps its name (it is the championship's key):
    // the name box takes typing only while a new championship is entered.
    void lockName();

private:
    // The constructor's steps.
    void buildEditArea(QHBoxLayout* bottom);
    void buildSidePanels(QHBoxLayout* bottom);
    void bindPointsGrid();
    void bindRaceSlots();
    void connectControls();
    void hidePanels();
};

}  // namespace vk
