#pragma once
// Tab 4: teams (table Equips) and their members (table PilotsEquip).
#include "WorkspaceTab.h"

class QPushButton;

namespace vk {

class TabTeams : public MasterTab {
    Q_OBJECT
public:
    explicit TabTeams(frmConfig& owner);
    TDBGrid* TDBEquips = nullptr;
    QLineEdit* txtCodiEquip = nullptr;
    QLineEdit* txtNomEquip = nullptr;
    DBCombo* DBEquipCotxe = nullptr;
    TDBGrid* TDBPilotE = nullptr;       // all pilots, shares the data control Pilots
    TDBGrid* TDBPilotsEquip = nullptr;  // members of the team (PilotsE)
    QPushButton* Command2 = nullptr;    // add the pilot to the team
    QPushButton* Command3 = nullptr;    // remove the member

    void refillLists() override;
    void Command2_Click();
    void Command3_Click();
    // Points PilotsE at the members of team `code` (-1: none).
    void showMembers(const QString& code);

protected:
    void emptyBoxes(bool forNew) override;
    void afterLoadRecord() override;
    void afterNew() override;
    void afterCancel() override;
    Status deleteRecord() override;

private:
    void enableMembers(bool on);
};

}  // namespace vk
