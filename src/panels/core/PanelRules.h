#pragma once
// Rules of the lane panels that need no widget: the time texts, the lines of
// the lap lists and the limits of the numeric properties.
#include <QString>
#include <cstdint>
#include <optional>

namespace vk::panels {

// How the time text writes values of six or seven characters.
enum class LongTimePattern {
    TwoLeading,  // "00.00.000": 123456 -> 01.23.456
    OneLeading,  // "0.00.000":  123456 -> 1.23.456
};

// The text of a lap time in the program's time code ([h][mm][ss][mmm]): empty
// for 0, then chosen by the number of characters of the value (a minus sign
// counts): up to 3 "000", 4 or 5 "00.000", 6 or 7 by `pattern`, 8 or more
// the plain digits. A negative value keeps its sign in front.
QString timeText(int64_t v, LongTimePattern pattern = LongTimePattern::TwoLeading);

// The time part of a lap-list line, eight characters wide for values of up to
// six digits: "     005", "  01.234", "1.23.456"; empty for eight or more
// characters.
QString lapListTime(int64_t v);

// Lap-list line of the interface panel: lap count right-aligned in four,
// " - " (or "  - " after a lap count of four or more characters), the time.
QString interfaceLapLine(const QString& lapTag, int64_t v);
// Lap-list line of the practice panel: lap count right-aligned in three, one
// blank, the time ("  3 1.02.034", " 12      987"): twelve characters for
// laps below 1000 and times below ten minutes, the points in one column.
// A time of eight or more characters shows the lap alone.
QString practiceLapLine(const QString& lapTag, int64_t v);

// Lines an interface panel's lap list keeps.
constexpr int kInterfaceLapLines = 25;

// Names are cut to their first 23 characters.
constexpr int kNameLength = 23;
QString cutName(const QString& s);

// Flash interval: above 60000 ms gives 60000, below 0 gives 1000.
int32_t clampFlashInterval(int64_t ms);
// Size presets 1 to 3: 0 gives 1, above 3 gives 3.
uint8_t clampSizePreset(int v);

// What a write of Tiempo does to the last-lap colours and to the best lap.
enum class LapColours { Normal, Inverse, Unchanged };
struct BestLapStep {
    LapColours colours = LapColours::Normal;
    std::optional<int64_t> newFast;  // the best lap to write, if any
};
// v the lap written, fast the current best (0: none yet). A lap equal to the
// best is not a new one; a negative value (no real lap) is kept as the last
// lap but never becomes the best and leaves the colours as they were, and a
// negative best counts as none.
BestLapStep bestLapStep(int64_t v, int64_t fast);

// Colours are 0x00BBGGRR, red in the low byte.
struct Bgr {
    static constexpr uint32_t Black = 0x000000;
    static constexpr uint32_t Red = 0x0000FF;
    static constexpr uint32_t Yellow = 0x00FFFF;
    static constexpr uint32_t Green = 0x00FF00;
    static constexpr uint32_t Cyan = 0xFFFF00;
    static constexpr uint32_t Magenta = 0xFF00FF;
    static constexpr uint32_t Silver = 0xC0C0C0;
    static constexpr uint32_t DarkGrey = 0x404040;
    static constexpr uint32_t LightViolet = 0xFFC0FF;
};

// Places are in twips, 15 to a pixel.
constexpr int twips(int t) { return (t + 7) / 15; }

}  // namespace vk::panels
