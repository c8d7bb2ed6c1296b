// Saving tracks, clubs, teams, pilots and cars (tabs 2 to 6): GuardaDatos hands the tab here.
#include "frmConfig.h"

namespace vk {

// Checks and stores the record being edited; returns whether it was stored.
// Nothing is stored yet: the toolbar and the close keep the tab's edits.
bool frmConfig::GuardaMaestro(int16_t Valor)
{
    return false;
}

}  // namespace vk
