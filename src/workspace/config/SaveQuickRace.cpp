// Saving a quick race (tab 8): GuardaDatos hands the tab here.
#include "frmConfig.h"

namespace vk {

// Checks and stores the record being edited; returns whether it was stored.
// Nothing is stored yet: the toolbar and the close keep the tab's edits.
bool frmConfig::GuardaCarreraRapida()
{
    return false;
}

}  // namespace vk
