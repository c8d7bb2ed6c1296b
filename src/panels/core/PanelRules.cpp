#include "PanelRules.h"

namespace vk::panels {

namespace {

// The digits of |v| padded with zeros to `places`, with a point before the
// last three and, when `secondPoint`, before the last five.
QString digitsWithPoints(int64_t v, int places, bool secondPoint)
{
    const uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    QString s = QString::number(mag).rightJustified(places, QLatin1Char('0'));
    s.insert(s.size() - 3, QLatin1Char('.'));
    if (secondPoint) s.insert(s.size() - 6, QLatin1Char('.'));
    return v < 0 ? QLatin1Char('-') + s : s;
}

QString threeDigits(int64_t v)
{
    const uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    const QString s = QString::number(mag).rightJustified(3, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + s : s;
}

}  // namespace

QString timeText(int64_t v, LongTimePattern pattern)
{
    if (v == 0) return {};
    const auto n = QString::number(v).size();
    if (n <= 3) return threeDigits(v);
    if (n <= 5) return digitsWithPoints(v, 5, false);
    if (n <= 7) return digitsWithPoints(v, pattern == LongTimePattern::TwoLeading ? 7 : 6, true);
    return QString::number(v);
}

QString lapListTime(int64_t v)
{
    const auto n = QString::number(v).size();
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    const int64_t mag = v < 0 ? -v : v;
    if (n <= 3) return sign + QStringLiteral("     ") + threeDigits(mag);
    if (n <= 5) return sign + QStringLiteral("  ") + digitsWithPoints(mag, 5, false);
    if (n <= 7) return digitsWithPoints(v, 6, true);
    return {};
}

QString interfaceLapLine(const QString& lapTag, int64_t v)
{
    const QString lap = lapTag.rightJustified(4, QLatin1Char(' '));
    const QString sep = lapTag.size() <= 3 ? QStringLiteral(" - ") : QStringLiteral("  - ");
    return lap + sep + lapListTime(v);
}

QString practiceLapLine(const QString& lapTag, int64_t v)
{
    // A blank always stands between the lap and its time: a time of a
    // minute or more fills its eight places, and would run into the lap
    // ("  31.02.034" read as 31 minutes).
    const QString lap = lapTag.rightJustified(3, QLatin1Char(' '));
    const QString time = lapListTime(v);
    return time.isEmpty() ? lap : lap + QLatin1Char(' ') + time;
}

QString cutName(const QString& s)
{
    return s.size() > kNameLength ? s.left(kNameLength) : s;
}

int32_t clampFlashInterval(int64_t ms)
{
    if (ms > 60000) return 60000;
    if (ms < 0) return 1000;
    return int32_t(ms);
}

uint8_t clampSizePreset(int v)
{
    if (v <= 0) return 1;
    if (v > 3) return 3;
    return uint8_t(v);
}

BestLapStep bestLapStep(int64_t v, int64_t fast)
{
    if (v == 0) return {LapColours::Normal, std::nullopt};
    if (v < 0) return {LapColours::Unchanged, std::nullopt};
    // A best below zero (written by the host) is no lap either: the next
    // real lap replaces it.
    if (fast > 0 && v >= fast) return {LapColours::Normal, std::nullopt};
    return {LapColours::Inverse, v};
}

}  // namespace vk::panels
