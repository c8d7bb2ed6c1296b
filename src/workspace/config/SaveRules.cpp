/*
 * Works out the values behind the boxes: text to numbers and back, the next free code, and
 * repeated or dropped races in lists of slots. The functions keep no state and show no message; a
 * parser that refuses its text returns no value, and the caller decides what to report. parseWhole
 * is the base for lane counts, lane-change seconds and points, so these share its limits.
 */
#include "SaveRules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vk::saverules {

namespace {
// ASCII digits only: QChar::isDigit also accepts digits of other scripts, which the subtraction of
// '0' in parseWhole would turn into wrong values.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool sameRace(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool containsRace(const QStringList& list, const QString& race)
{
    for (const QString& r : list)
        if (sameRace(r, race)) return true;
    return false;
}
}  // namespace

// Takes unsigned digits only, so "-5", "+5" and "1 000" give no value and a result is never
// negative.
std::optional<int32_t> parseWhole(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int64_t v = 0;
    for (QChar c : t) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        // Tested after each digit, so v stays far below the int64_t limit however long the text
        // is.
        if (v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    }
    return static_cast<int32_t>(v);
}

// Comma and point both mean the decimal separator: "3,5" and "3.5" give 3.5, ",5" gives 0.5. Two
// separators are refused, so "1.234,5" has no value.
std::optional<double> parseDecimal(const QString& text)
{
    QString t = text.trimmed();
    int separators = 0, digits = 0;
    for (QChar& c : t) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            ++separators;
            c = QLatin1Char('.');
        } else if (isDigit(c)) {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || separators > 1) return std::nullopt;
    if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

QString decimalText(double value)
{
    if (!std::isfinite(value)) return QLocale::c().toString(value);
    // 12.5 becomes "12.500000", then "12.5", then "12,5". The six decimals guarantee a point,
    // which stops the trimming of zeros: 100 stays "100".
    QString t = QString::number(value, 'f', 6);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

TrackNumbers trackDefaults(const QString& recorregut, const QString& amplada, const QString& llargada,
                           const QString& numCarrils)
{
    TrackNumbers n{recorregut, amplada, llargada, numCarrils, true};
    for (QString* s : {&n.recorregut, &n.amplada, &n.llargada})
        if (s->isEmpty()) *s = QStringLiteral("0");
    const auto lanes = parseWhole(numCarrils);
    // Also false for an empty box; a typed 0 counts as a number, yet still becomes "2".
    n.lanesWasNumber = lanes.has_value();
    if (!lanes || *lanes == 0) n.numCarrils = QStringLiteral("2");
    return n;
}

std::optional<int> laneChangeSeconds(const QString& text)
{
    const auto v = parseWhole(text);
    if (!v) return std::nullopt;
    // Too large a value is cut to the maximum, but one beyond int32_t was already refused by
    // parseWhole.
    return *v > kMaxLaneChangeSeconds ? kMaxLaneChangeSeconds : *v;
}

QString serialSettings(const QString& speed) { return speed + QStringLiteral(",N,8,1"); }

std::optional<int32_t> nextCode(int64_t largest)
{
    if (largest < 0) largest = 0;
    if (largest >= std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(largest + 1);
}

// With last 5 and codes 6, 6, 7 and 9 held, the answer is 8. If maxCode is 7, the search restarts
// at 1 and gives 1.
std::optional<int32_t> proposedCode(int64_t last, std::vector<int64_t> unavailable, int64_t maxCode)
{
    maxCode = std::clamp<int64_t>(maxCode, 0, std::numeric_limits<int32_t>::max());
    std::sort(unavailable.begin(), unavailable.end());
    // After the last code: the next one that nothing holds.
    int64_t code = std::max<int64_t>(last, 0) + 1;
    auto it = std::lower_bound(unavailable.begin(), unavailable.end(), code);
    while (code <= maxCode && it != unavailable.end() && *it == code) {
        ++code;
        // Steps over every copy of the value, since the list may hold duplicates.
        it = std::upper_bound(it, unavailable.end(), *it);
    }
    if (code <= maxCode) return static_cast<int32_t>(code);
    // Nothing is left above: the lowest gap from 1.
    code = 1;
    for (it = std::lower_bound(unavailable.begin(), unavailable.end(), code);
         it != unavailable.end() && *it == code && code <= maxCode;
         it = std::upper_bound(it, unavailable.end(), *it))
        ++code;
    if (code <= maxCode) return static_cast<int32_t>(code);
    return std::nullopt;
}

RepeatedSlot firstRepeatedSlot(const QStringList& races)
{
    for (int n = 1; n < races.size(); ++n) {
        const QString& race = races[n];
        if (race.isEmpty()) continue;
        // Slots are numbered from 1, the later one first: "A", "", "a" gives {3, 1}.
        for (int k = 0; k < n; ++k)
            if (sameRace(races[k], race)) return {n + 1, k + 1};
    }
    return {};
}

RaceMarks raceMarks(const QStringList& oldSlots, const QStringList& newSlots)
{
    RaceMarks m;
    for (const QString& race : newSlots)
        if (!race.isEmpty() && !containsRace(m.mark, race)) m.mark << race;
    // Needs m.mark complete: old A, B and new b, C mark b and C and release only A.
    for (const QString& race : oldSlots)
        if (!race.isEmpty() && !containsRace(m.mark, race) && !containsRace(m.release, race)) m.release << race;
    return m;
}

std::optional<int32_t> parsePoints(const QString& text)
{
    // Blank counts as 0 points, where parseWhole alone would give no value.
    if (text.trimmed().isEmpty()) return 0;
    return parseWhole(text);
}

}  // namespace vk::saverules
