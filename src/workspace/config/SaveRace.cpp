// Saving a race (tab 1): GuardaDatos hands the tab here.
#include "frmConfig.h"

namespace vk {

// Checks and stores the record being edited; returns whether it was stored.
// Nothing is stored yet: the toolbar and the close keep the tab's edits.
bool frmConfig::GuardaCarrera()
{
    return false;
}

}  // namespace vk
