#pragma once
// The colours of the heat grid (ColoresManga): every heat of the race plan
// gets a light colour of its own the first time one of its rows is painted,
// kept until the plan is regenerated, reshaped or reloaded. Colours are
// 24-bit values with red in the low byte (0x00BBGGRR).
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vk::heatplan {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kYellow = 0x00FFFF;

class HeatColours {
public:
    // `random` draws uniformly from [0, 1).
    explicit HeatColours(std::function<double()> random);

    // A new light colour: red, green and blue drawn in that order, each
    // 100 to 255.
    uint32_t newColour();
    // Back to one element holding 0 (no heat coloured yet).
    void reset() { ColoresManga.assign(1, 0); }

    // The row-style rule for a row whose heat-number text is `heat`; no
    // value leaves the row as it is.
    std::optional<uint32_t> rowColour(const QString& heat);
    // The cell-style rule for the heat-number cell.
    uint32_t cellColour(const QString& heat);

    std::vector<uint32_t> ColoresManga{0};
    QString UltimaMangaFila;
    QString UltimaMangaCelda;

private:
    // The stored colour of heat `t`, white stored in place of 0.
    uint32_t storedOrWhite(int t);
    void grow(int t);

    std::function<double()> random_;
};

// A colour as red, green and blue.
struct Rgb {
    int red, green, blue;
};
inline Rgb rgbOf(uint32_t c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

}  // namespace vk::heatplan
