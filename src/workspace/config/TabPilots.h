#pragma once
// Tab 5: pilots (table Pilots), with the header sort and the type-ahead
// search of the pilots grid.
#include "WorkspaceTab.h"

#include <array>

namespace vk {

class TabPilots : public MasterTab {
    Q_OBJECT
public:
    explicit TabPilots(frmConfig& owner);
    TDBGrid* TDBPilots = nullptr;
    std::array<QLineEdit*, 10> txtPilot{};
    DBCombo* DBPilotClub = nullptr;
    DBCombo* DBPilotCotxe = nullptr;

    void refillLists() override;
    // Header click: columns 0, 1, 2 and 10 sort by Codi, Nom, Cognoms, Club.
    void TDBPilots_HeadClick(int column);
    // Type-ahead in the field held in the grid's Tag.
    void TDBPilots_KeyPress(int16_t& keyAscii);

protected:
    // Deletes the current pilot with its team memberships.
    Status deleteRecord() override;
};

// The field a header click of the pilots grid sorts by; empty for columns
// that do not sort.
QString pilotSortField(int column);

}  // namespace vk
