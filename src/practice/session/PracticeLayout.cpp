/*
 * Works out places only and touches no widget: the result is a plain PracticeLayout for the caller
 * to apply. The screen class and lane count choose a band, and the panels are then laid row by
 * row, each one's left edge following from the panel before it. Panel sizes come from the caller's
 * function, so it must be callable whenever a band applies. Visibility is settled last, apart from
 * placement.
 */
#include "PracticeLayout.h"

namespace vk::practice {

namespace {

// `g` is both the top margin and the gap between rows, `l0` the left edge of the first column and
// `h` the gap between columns.
struct Band {
    int rows, columns, ample, alt, g, l0, h;
};

std::optional<Band> bandOf(ScreenClass cls, int n)
{
    if (n < 1 || n > 32) return std::nullopt;
    if (cls == ScreenClass::Large) {
        if (n <= 8) return Band{2, 4, 2, 1, 16, 24, 24};
        if (n <= 16) return Band{2, 8, 0, 3, 4, 0, 0};
        if (n <= 24) return Band{3, 8, 0, 1, 8, 0, 0};
        return Band{4, 8, 0, 0, 4, 0, 0};
    }
    if (cls == ScreenClass::Small) {
        if (n <= 8) return Band{2, 4, 1, 1, 4, 4, 4};
        // Three rows of five hold only 15 panels; layoutPractice adds the sixteenth itself.
        if (n <= 16) return Band{3, 5, 0, 0, 4, 0, 8};
    }
    return std::nullopt;
}

}  // namespace

ScreenClass screenClass(double w)
{
    if (w == 800.0 || w == 600.0) return ScreenClass::Small;
    if (w >= 1024.0) return ScreenClass::Large;
    return ScreenClass::Design;
}

// Columns are 108 pixels apart and rows 180, starting at 4: panel 9 is at (108, 184).
QPoint designPlace(int k) { return {1620 * (k % 8) / 15, (60 + 2700 * (k / 8)) / 15}; }

PracticeLayout layoutPractice(int n, double screenWidth, const PanelSizeFn& size)
{
    PracticeLayout out;
    out.cls = screenClass(screenWidth);
    // Returns before any place is set, so all panels stay hidden and the side controls keep their
    // own places.
    if (n > 32) {
        out.tooManyLanes = true;
        return out;
    }
    if (out.cls == ScreenClass::Small) {
        out.TDBPos = {620, 82, {}, 270, {}};
        out.TDBTotal = {650, 82, {}, 270, {}};
        out.Command1 = {620, {}, {}, {}, {}};
        out.lblPan = {590, {}, 200, {}, {}};
        out.Label1 = {620, 60, {}, {}, {}};
        out.lblTemps = {740, 60, {}, {}, {}};
    } else if (out.cls == ScreenClass::Large) {
        out.TDBPos = {875, 96, {}, 621, {}};
        out.TDBTotal = {899, 96, {}, 621, {}};
        out.Command1 = {875, 4, {}, {}, {}};
        out.lblPan = {875, 28, {}, {}, {}};
        out.Label1 = {875, 72, {}, {}, {}};
        out.lblTemps = {990, 72, {}, {}, {}};
    }

    if (out.cls == ScreenClass::Small && n >= 17) {
        out.gridFormat = true;
    } else if (const std::optional<Band> b = bandOf(out.cls, n)) {
        int i = 0;
        for (int r = 0; r < b->rows && i < 32; ++r) {
            for (int c = 0; c < b->columns && i < 32; ++c, ++i) {
                PanelPlace& p = out.panels[size_t(i)];
                p.placed = true;
                p.Ample = b->ample;
                p.Alt = b->alt;
                const QSize s = size(p.Ample, p.Alt);
                // With a gap of 16 and panels 100 high, the second row starts at 1 * 116 + 16 =
                // 132.
                p.at.setY(r == 0 ? b->g : r * (s.height() + b->g) + b->g);
                if (c == 0) {
                    p.at.setX(b->l0);
                } else {
                    const PanelPlace& prev = out.panels[size_t(i - 1)];
                    // The panel to the left was placed in the step before. With a left edge of 24,
                    // a gap of 24 and panels 200 wide, the lefts run 24, 248, 472.
                    p.at.setX(prev.at.x() + size(prev.Ample, prev.Alt).width() + b->h);
                }
            }
            // Stops early only when the lanes end with a full row: on a large screen 4 lanes place
            // one row, while 6 place all eight panels and the last two stay hidden.
            if (i == n) break;
        }
        // The small screen's sixteenth lane: beside the third row's fifth.
        if (out.cls == ScreenClass::Small && n == 16) {
            PanelPlace& p = out.panels[15];
            const PanelPlace& prev = out.panels[14];
            p.placed = true;
            p.Ample = b->ample;
            p.Alt = b->alt;
            const QSize s = size(p.Ample, p.Alt);
            p.at = {prev.at.x() + size(prev.Ample, prev.Alt).width() + 8, 2 * (s.height() + 4) + 4};
        }
    }

    // Goes by lane count, not by `placed`: without a band the panels still show, at their design
    // places.
    for (int i = 0; i < 32; ++i) out.panels[size_t(i)].visible = !out.gridFormat && i < n;
    // Comes after the small-screen places because it overrides some of them; the width of lblPan
    // set there still holds.
    if (out.gridFormat) {
        out.TDBPos.visible = false;
        out.TDBTotal.visible = false;
        out.Command1.top = 10;
        out.Command1.left = 10;
        out.lblPan.top = 0;
        out.lblPan.left = 140;
        out.TDBEntre = {4, 50, {}, {}, true};
        out.Label1.left = 460;
        out.Label1.top = 20;
        out.lblTemps.left = 600;
        out.lblTemps.top = 20;
    } else if (n > 0) {
        out.TDBPos.visible = true;
        out.TDBTotal.visible = true;
    }
    return out;
}

}  // namespace vk::practice
