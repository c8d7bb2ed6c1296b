/*
 * Builds an error whose description starts with the procedure's name.
 */
#include "RaceServices.h"

namespace vk {

ErrorInfo unwiredService(const QString& procedure)
{
    return ErrorInfo{err::InvalidProcedure, procedure + QStringLiteral(": not available (service not wired)")};
}

}  // namespace vk
