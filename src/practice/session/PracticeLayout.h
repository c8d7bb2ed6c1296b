#pragma once
// Where the practice screen puts its 32 lane panels and its side controls
// for a lane count and a screen width, in pixels. Screens exactly 800 or 600
// wide are small, 1024 or more large; any other width keeps the design
// places. The panels are laid in bands by lane count; a small screen with 17
// to 32 lanes shows one grid row per lane instead of panels.
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>
#include <vector>

namespace vk::practice {

enum class ScreenClass { Small, Large, Design };
ScreenClass screenClass(double widthPixels);

// A panel's size for its width class (Ample 0..2) and height class (Alt 0,
// 1 or 3), as the panel gives it once both are set.
using PanelSizeFn = std::function<QSize(int ample, int alt)>;

struct PanelPlace {
    bool placed = false;   // false: the panel keeps its design place and size classes
    int Ample = 0;
    int Alt = 0;
    QPoint at;             // Left, Top
    bool visible = false;  // shows a lane of the practice
};

// Optional place values of a side control; an unset value keeps its own.
struct SidePlace {
    std::optional<int> left, top, width, height;
    std::optional<bool> visible;
};

struct PracticeLayout {
    ScreenClass cls = ScreenClass::Design;
    bool gridFormat = false;   // ModoCuadricula: one grid row per lane, no panels
    bool tooManyLanes = false; // over 32 lanes: nothing is laid out
    std::vector<PanelPlace> panels = std::vector<PanelPlace>(32);
    // TDBPos, TDBTotal, Command1, lblPan, Label1, lblTemps, TDBEntre.
    SidePlace TDBPos, TDBTotal, Command1, lblPan, Label1, lblTemps, TDBEntre;
};

// Design place of panel k (4 rows of 8), in pixels.
QPoint designPlace(int k);

PracticeLayout layoutPractice(int lanes, double screenWidth, const PanelSizeFn& size);

}  // namespace vk::practice
