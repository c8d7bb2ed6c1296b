#pragma once
// The lane-change list's rule lives with the race definition's rules; the
// quick race reads it from here.
#include "LaneList.h"
