#pragma once
// Tab 6: cars (table Cotxes).
#include "WorkspaceTab.h"

#include <array>

namespace vk {

class TabCars : public MasterTab {
    Q_OBJECT
public:
    explicit TabCars(frmConfig& owner);
    TDBGrid* TDBCotxes = nullptr;
    std::array<QLineEdit*, 17> txtCotxe{};
};

}  // namespace vk
