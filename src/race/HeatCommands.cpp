/*
 * Looks up the kHeatCommands table both ways, from command to button name and from tool name to
 * command.
 */
#include "HeatCommands.h"

namespace vk {

QString heatCommandButton(HeatCommand command)
{
    for (const HeatCommandControls& c : kHeatCommands)
        if (c.command == command) return QString::fromLatin1(c.button);
    return {};
}

std::optional<HeatCommand> heatCommandOfTool(const QString& tool)
{
    for (const HeatCommandControls& c : kHeatCommands)
        if (tool == QLatin1String(c.tool)) return c.command;
    // Case counts: "repmanga" gives RepeatHeat, "RepManga" ends here.
    return std::nullopt;
}

}  // namespace vk
