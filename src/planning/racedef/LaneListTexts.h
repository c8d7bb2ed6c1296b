#pragma once
// The texts of the lane-change list's boxes that the workspace's message
// table does not hold, in both languages: the title of the wrong-lane box,
// the refusals of the groupings (the race panel's "Generar Agrupaciones",
// the start of a race and the loading of a heat with groupings). Languages
// other than English read Castilian.
#include "LaneList.h"
#include "Texts.h"

#include <cstdint>

namespace vk {

const LanguageTable& laneListTexts();

// Title of the box that names a wrong lane of the list.
QString wrongLaneTitle(uint8_t idioma);
// The refusal of groupings that cannot be made (empty for Ok).
QString groupingsRefusal(Groupings::Verdict verdict, uint8_t idioma);

}  // namespace vk
