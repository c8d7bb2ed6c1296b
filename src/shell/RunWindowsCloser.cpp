/*
 * Asks the registry to close its windows, sparing frmConfig and frmPrincipal.
 */
#include "RunWindowsCloser.h"

#include "WindowRegistry.h"

namespace vk {

void RunWindowsCloser::CerrarCarrera()
{
    registry_.closeAllExcept({QStringLiteral("frmConfig"), QStringLiteral("frmPrincipal")});
}

}  // namespace vk
