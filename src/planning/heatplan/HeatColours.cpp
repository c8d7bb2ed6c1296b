/*
 * Gives each heat number a colour for the rows and cells of a grid, drawing a random one when a
 * heat lies past the end of ColoresManga. Rows and cells share that vector, indexed by heat
 * number, but each remembers its own last heat text.
 */
#include "HeatColours.h"

#include "Table2D.h"

#include <algorithm>

namespace vk::heatplan {

HeatColours::HeatColours(std::function<double()> random) : random_(std::move(random)) {}

uint32_t HeatColours::newColour()
{
    auto component = [this] {
        // The clamp favours bright components: a draw of 0 gives 100, 0.5 gives 227, and 0.9 gives
        // 329, cut to 255.
        const int v = int(random_() * 255 + 100);
        return uint32_t(std::clamp(v, 100, 255));
    };
    const uint32_t r = component();
    const uint32_t g = component();
    const uint32_t b = component();
    return r | (g << 8) | (b << 16);
}

void HeatColours::grow(int t)
{
    // New slots hold 0, meaning no colour yet; rowColour later turns such a 0 into white.
    if (t >= 0 && t >= int(ColoresManga.size())) ColoresManga.resize(size_t(t) + 1, 0);
}

uint32_t HeatColours::storedOrWhite(int t)
{
    if (t < 0) return kWhite;
    grow(t);
    uint32_t& c = ColoresManga[size_t(t)];
    if (c == 0) c = kWhite;
    return c;
}

std::optional<uint32_t> HeatColours::rowColour(const QString& heat)
{
    const int t = int(Table2D::toNumber(heat));
    if (heat == UltimaMangaFila) {
        if (UltimaMangaFila.isEmpty()) return std::nullopt;
        return storedOrWhite(t);
    }
    UltimaMangaFila = heat;
    if (t > int(ColoresManga.size()) - 1) {
        grow(t);
        const uint32_t c = newColour();
        ColoresManga[size_t(t)] = c;
        return c;
    }
    return storedOrWhite(t);
}

uint32_t HeatColours::cellColour(const QString& heat)
{
    const int t = int(Table2D::toNumber(heat));
    if (t < 0) return 0;
    if (heat != UltimaMangaCelda) {
        UltimaMangaCelda = heat;
        if (t > int(ColoresManga.size()) - 1) {
            grow(t);
            const uint32_t c = newColour();
            ColoresManga[size_t(t)] = c;
            return c;
        }
    }
    grow(t);
    return ColoresManga[size_t(t)];
}

}  // namespace vk::heatplan
