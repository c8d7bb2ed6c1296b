#pragma once
// The race kinds of the races tab (the option index is the stored code) and
// what choosing one switches on and off: the "Pilotos" and "Equipos" roster
// buttons, the by-pilots / by-teams choice and whether it may be changed.
#include "RaceKind.h"

#include <optional>

namespace vk {

// The kinds by their codes (RaceKind::TimePilots ...).
namespace kind {
using enum RaceKind::Code;
constexpr int Count = RaceKind::Count;
}  // namespace kind

// Whether the kind's option is offered on the tab.
bool kindShown(int k);

// The roster buttons for a participants choice (0 by pilots, 1 by teams).
struct RosterButtons {
    bool pilots = false;  // cmdCursaPilots
    bool teams = false;   // cmdCursaEquips
};
RosterButtons participantsRule(int byTeamsIndex);

// What the click of a kind option leaves. Unset fields stay as they were.
struct KindEffect {
    bool choiceEnabled = true;                 // SSPanel1
    std::optional<int> participants;           // optEntre index selected (its rule applied)
};
KindEffect kindRule(int k);

}  // namespace vk
