#include "KindOptions.h"

namespace vk {

bool kindShown(int k)
{
    return k == kind::TimePilots || k == kind::TimeTeams || k == kind::Practice || k == kind::DigitalPilots;
}

RosterButtons participantsRule(int byTeamsIndex)
{
    RosterButtons b;
    b.pilots = byTeamsIndex == 0;
    b.teams = byTeamsIndex != 0;
    return b;
}

KindEffect kindRule(int k)
{
    KindEffect e;
    switch (k) {
    case kind::TimePilots:
    case kind::DigitalPilots:
        e.participants = 0;
        e.choiceEnabled = false;
        break;
    case kind::TimeTeams:
    case kind::LapsTeams:
        e.participants = 1;
        e.choiceEnabled = false;
        break;
    case kind::Practice:
        // Practice runs by pilots or by teams: it starts by pilots and the
        // choice stays open.
        e.participants = 0;
        e.choiceEnabled = true;
        break;
    default:
        // Kinds that are never offered change nothing but open the choice.
        e.choiceEnabled = true;
        break;
    }
    return e;
}

}  // namespace vk
