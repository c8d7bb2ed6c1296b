#pragma once
// Tab 3: clubs (table Clubs).
#include "WorkspaceTab.h"

#include <array>

namespace vk {

class TabClubs : public MasterTab {
    Q_OBJECT
public:
    explicit TabClubs(frmConfig& owner);
    TDBGrid* TDBClubs = nullptr;
    std::array<QLineEdit*, 10> txtClub{};
};

}  // namespace vk
