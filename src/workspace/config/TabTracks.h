#pragma once
// Tab 2: tracks (table Pistes).
#include "WorkspaceTab.h"

#include <array>

namespace vk {

class TabTracks : public MasterTab {
    Q_OBJECT
public:
    explicit TabTracks(frmConfig& owner);
    TDBGrid* TDBPistes = nullptr;
    std::array<QLineEdit*, 8> txtPistes{};
};

}  // namespace vk
