#pragma once
// The one list of the race screen's controls that carry the heat commands:
// each command's hidden button and toolbar tool.
#include "HeatStage.h"

#include <QString>
#include <array>
#include <optional>

namespace vk {

// A heat command with the hidden button and the toolbar tool that carry it.
struct HeatCommandControls {
    HeatCommand command;
    const char* button;
    const char* tool;
};
// Every heat command, once.
inline constexpr std::array<HeatCommandControls, 7> kHeatCommands{{
    {HeatCommand::RepeatHeat, "Command1", "repmanga"},
    {HeatCommand::NextHeat, "Command2", "sigmanga"},
    {HeatCommand::LaneChange, "Command3", "cambiocarril"},
    {HeatCommand::RepeatLane, "Command4", "repecarril"},
    {HeatCommand::PreviousHeat, "Command5", "antemanga"},
    {HeatCommand::FinishHeat, "Command6", "finmanga"},
    {HeatCommand::PreviousLaneChange, "Command17", "cambioant"},
}};
// The hidden button's name of a command.
QString heatCommandButton(HeatCommand command);
// The command of the tool named `tool` (exact name), if it carries one.
std::optional<HeatCommand> heatCommandOfTool(const QString& tool);

}  // namespace vk
