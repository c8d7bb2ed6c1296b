#pragma once
// The race screen's lane grid `GEntre` as plain data: text cells with a
// background and text colour, bold and alignment per cell, column widths
// and the header row's height in twips. The window draws it; the rules
// write it, so a heat can be prepared and checked without a screen.
#include <QString>
#include <cstdint>
#include <vector>

namespace vk {

// Colours as 0xRRGGBB.
namespace rgb {
constexpr uint32_t Yellow = 0xFFFF00;
constexpr uint32_t Blue = 0x0000FF;
constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t LightGrey = 0xC0C0C0;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Black = 0x000000;
}  // namespace rgb

struct GridCell {
    enum class HAlign : uint8_t { Left, Center };
    enum class VAlign : uint8_t { Top, Center };
    QString text;
    uint32_t back = rgb::White;
    uint32_t fore = rgb::Black;
    bool bold = false;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    bool operator==(const GridCell&) const = default;
};

class LaneGrid {
public:
    // Rows and columns; cells that still fit keep their contents and format.
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool contains(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < columns_; }

    // The cell; a shared empty cell outside the grid (writes there are lost).
    GridCell& cell(int r, int c);
    const GridCell& cell(int r, int c) const;
    QString text(int r, int c) const { return cell(r, c).text; }
    void setText(int r, int c, const QString& t) { cell(r, c).text = t; }

    // Empties the text of every cell below the header row.
    void blankBelowHeader();

    // Column widths (twips) and the header row's height.
    std::vector<int> columnWidths;
    int headerHeight = 0;
    bool wordWrap = false;

    bool operator==(const LaneGrid&) const = default;

private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<GridCell> cells_;
    GridCell scratch_;
};

}  // namespace vk
