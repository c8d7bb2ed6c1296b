#pragma once
// One row of a control's table of display elements, and the step that builds
// a label from it.
#include "PanelElements.h"

#include <optional>

namespace vk::panels {

struct LabelRow {
    const char* name;
    const char* text;
    const char* tag;
    std::optional<uint32_t> fore;  // none: the system's
    enum Back { System, Transparent, Colour } back;
    uint32_t backColour;
    int left, top, width, height;
    const char* face;  // nullptr: the default font
    double points;
    bool bold;
    Qt::Alignment align;
    bool visible;
};

// Builds a text label as the row says; labels wrap their text inside their
// own rectangle, from its top.
PanelLabel* makeLabel(QWidget* parent, const LabelRow& s);
// Applies the colours, place, font and visibility of the row to an element
// of another kind (buttons, lists).
void applyRow(QWidget* w, const LabelRow& s);

}  // namespace vk::panels
