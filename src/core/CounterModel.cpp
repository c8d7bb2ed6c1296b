/*
 * Keeps the model names in one set of constants and answers from them by switching on the list
 * index or on a frame's code. The mismatch test builds on the expected names, and the lane rule
 * falls back on the configured name only while the code is 0.
 */
#include "CounterModel.h"

namespace vk {

namespace {
const QString kKorvat200 = QStringLiteral("Korvat 200");
const QString kKorvat300 = QStringLiteral("Korvat 300");
const QString kKorvat4Ports = QStringLiteral("Korvat 4 PORTS");
const QString kKorvatInterface = QStringLiteral("Korvat INTERFACE");
const QString kKorvatInterfacePro = QStringLiteral("Korvat INTERFACE PRO");
}  // namespace

// The order must follow CounterModel::Index, since fromIndex takes a list position as the enum
// value.
QStringList CounterModel::items() { return {kKorvat200, kKorvat300, kKorvatInterface}; }

QString CounterModel::text() const
{
    switch (index_) {
    case Korvat200: return kKorvat200;
    case Korvat300: return kKorvat300;
    case Interface: return kKorvatInterface;
    case NoModel: break;
    }
    return {};
}

namespace counter_code {

bool known(uint8_t code)
{
    switch (code) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 16: case 64: return true;
    default: return false;
    }
}

bool setsModel(uint8_t code) { return known(code) && code != 6 && code != 7 && code != 16; }

QStringList expectedModels(uint8_t code)
{
    switch (code) {
    case 2: return {kKorvat200};
    case 3: return {kKorvat300, kKorvat4Ports};
    case 5: return {kKorvat4Ports};
    case 8: return {kKorvatInterface};
    case 64: return {kKorvatInterfacePro};
    // Code 4 also lands here: it sets the model, yet has no expected name and so never mismatches.
    default: return {};
    }
}

bool mismatch(uint8_t code, const QString& configuredModel)
{
    const QStringList expected = expectedModels(code);
    // Code 3 with "Korvat 300" gives false and with "Korvat 200" true; code 2 with an empty text
    // is a mismatch too.
    return !expected.isEmpty() && !expected.contains(configuredModel, Qt::CaseSensitive);
}

LaneRule laneRule(uint8_t code)
{
    switch (code) {
    case 2: return LaneRule::LaneNumber;
    case 3:
    case 4:
    case 5:
    case 8:
    case 64: return LaneRule::LaneBitAndPort;
    default: return LaneRule::None;
    }
}

LaneRule laneRule(uint8_t code, const QString& configuredModel)
{
    // Any nonzero code decides alone: code 6 gives None even when "Korvat 200" is configured.
    if (code != 0) return laneRule(code);
    if (configuredModel == kKorvat200) return LaneRule::LaneNumber;
    if (configuredModel == kKorvat300 || configuredModel == kKorvatInterface) return LaneRule::LaneBitAndPort;
    return LaneRule::None;
}

}  // namespace counter_code

}  // namespace vk
