/*
 * Parses and checks comma-separated lane lists, and cuts them into groups. Text is first
 * normalised so that each entry ends in one comma, then split into entries with a value and a
 * start offset. Two public checks share one scanner and differ only in the rule flags they pass
 * and in how they translate its verdict. Offsets reported for a bad entry refer to the normalised
 * text, not to what was typed.
 */
#include "LaneList.h"
#include "HeatSeats.h"

#include <cmath>
#include <limits>
#include <set>

namespace vk {

// Drops leading and doubled commas and adds the closing one, so ",1,,2" becomes "1,2,". Blank text
// comes back unchanged, and text of commas alone becomes empty.
QString normaliseLaneChangeList(const QString& text)
{
    if (text.trimmed().isEmpty()) return text;
    QString out;
    out.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c == QLatin1Char(',') && (out.isEmpty() || out.endsWith(QLatin1Char(',')))) continue;
        out += c;
    }
    if (out.isEmpty()) return out;  // commas only: nothing entered
    if (!out.endsWith(QLatin1Char(','))) out += QLatin1Char(',');
    return out;
}

// Reads the leading number and ignores what follows: "3x" gives 3, and "2.5" rounds to 2. Blanks
// are removed first, so "1 2" reads as 12. Text with no digit at the front gives 0.
double laneEntryValue(const QString& entry)
{
    QString s;
    for (const QChar c : entry)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) s += c;
    int i = 0;
    QString number;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) number += s[i++];
    bool point = false;
    bool digits = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // QChar::isDigit also accepts digits of other scripts, so the limit to ASCII keeps out
        // characters that should end the number.
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A number too large for a double becomes infinity, which compares above any lane count, so
    // the scanner rejects it as a bad lane.
    if (!ok || !std::isfinite(v)) return std::numeric_limits<double>::infinity();
    return std::nearbyint(v);  // the default rounding: half to even
}

// The closing comma ends the last entry and does not open an empty one: "1,2," yields two entries,
// starting at 0 and 2. Text without a closing comma is read to its end.
std::vector<LaneEntry> laneEntries(const QString& normalised)
{
    std::vector<LaneEntry> out;
    int start = 0;
    while (start < normalised.size()) {
        int end = int(normalised.indexOf(QLatin1Char(','), start));
        if (end < 0) end = int(normalised.size());
        LaneEntry e;
        e.text = normalised.mid(start, end - start);
        e.start = start;
        e.value = laneEntryValue(e.text);
        out.push_back(e);
        start = end + 1;
    }
    return out;
}

std::vector<int> readLaneOrder(const QString& list)
{
    std::vector<int> out;
    if (list.trimmed().isEmpty()) return out;
    for (const LaneEntry& e : laneEntries(normaliseLaneChangeList(list))) {
        // The range is that of a 16-bit integer. A value outside it becomes 0 and is not dropped,
        // so the entries after it keep their positions.
        const bool fits = std::isfinite(e.value) && e.value >= -32768.0 && e.value <= 32767.0;
        out.push_back(fits ? int(e.value) : 0);
    }
    return out;
}

// Writes the form the normaliser produces, so {1, 2, 0} becomes "1,2,0," and readLaneOrder gives
// the same values back, as long as they fit its range.
QString laneOrderText(const std::vector<int>& order)
{
    QString out;
    for (int v : order) out += QString::number(v) + QLatin1Char(',');
    return out;
}

namespace {

// The one reading of a list behind both checks.
struct LaneScanRule {
    bool zeroIsAdditional;  // a 0 entry is an extra seat (race) or counts as a lane entry (quick race)
    bool strictEntries;     // an entry must be digits alone, else it is a bad lane
    bool eachLaneOnce;      // lanes 1 to N appear once each
    bool needLanes;         // a race without lanes fails before the entries are read
    bool zeroAllowed;       // a 0 entry is allowed at all
};

// The result of one scan. The bad fields are filled only for BadLane and RepeatedLane. After a
// BadLane, the counts and positions cover just the entries before the bad one.
struct LaneScan {
    enum class Verdict { Ok, Empty, NoLanes, BadLane, RepeatedLane, More, Fewer };
    Verdict verdict = Verdict::Ok;
    QString normalised;
    double badValue = 0;
    QString badEntry;
    int badStart = 0;
    int counted = 0;
    int additionalSeats = 0;
    std::vector<int> additionalPositions;
};

// Outer blanks are allowed but inner ones are not, so "1 2" fails here although laneEntryValue
// would read it as 12. Signs and decimal points fail too.
bool digitsOnly(const QString& entry)
{
    const QString d = entry.trimmed();
    if (d.isEmpty() || d.size() > 9) return false;  // more than 9 digits is above any lane count
    for (const QChar c : d)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The checks run in a fixed order and the first failure is reported: empty list, no lanes, bad
// entry, wrong count, repeated lane. A list that is both short and repetitive, such as "1,1" on 3
// lanes, is therefore reported as Fewer.
LaneScan scanLaneList(const QString& text, int lanes, const LaneScanRule& rule)
{
    using V = LaneScan::Verdict;
    LaneScan r;
    r.normalised = normaliseLaneChangeList(text);
    if (r.normalised.trimmed().isEmpty()) {
        r.verdict = V::Empty;
        return r;
    }
    if (rule.needLanes && lanes <= 0) {
        r.verdict = V::NoLanes;
        return r;
    }
    const std::vector<LaneEntry> entries = laneEntries(r.normalised);
    int position = 0;
    for (const LaneEntry& e : entries) {
        // Positions count from 1 and include the zero entries, so "1,0,2" records its additional
        // seat at position 2.
        ++position;
        const bool bad = (rule.strictEntries && !digitsOnly(e.text)) || e.value > lanes || e.value < 0 ||
                         (e.value == 0 && !rule.zeroAllowed);
        if (bad) {
            r.verdict = V::BadLane;
            r.badValue = e.value;
            r.badEntry = e.text;
            r.badStart = e.start;
            return r;
        }
        if (e.value == 0 && rule.zeroIsAdditional) {
            ++r.additionalSeats;
            r.additionalPositions.push_back(position);
            continue;
        }
        ++r.counted;
    }
    if (r.counted > lanes) {
        r.verdict = V::More;
        return r;
    }
    if (r.counted < lanes) {
        r.verdict = V::Fewer;
        return r;
    }
    if (rule.eachLaneOnce) {
        // As many lane entries as lanes, all in range: a repeat is the only
        // way a lane can be missing.
        std::set<int> seen;
        // Runs only once the count equals the number of lanes. On 3 lanes "1,1,2" has the right
        // count, and the second 1 is the entry reported. Additional seats are skipped because 0
        // may repeat.
        for (const LaneEntry& e : entries) {
            if (e.value == 0) continue;
            if (!seen.insert(int(e.value)).second) {
                r.verdict = V::RepeatedLane;
                r.badValue = e.value;
                r.badEntry = e.text;
                r.badStart = e.start;
                return r;
            }
        }
    }
    return r;
}

}  // namespace

RaceLaneCheck checkRaceLaneList(const QString& text, int lanes)
{
    using V = RaceLaneCheck::Verdict;
    // The flags follow the field order of LaneScanRule: zeros are additional seats, entries are
    // read leniently, each lane appears once, and a race without lanes is refused first. The
    // braces carry no names, so reordering the fields would silently change both checks.
    const LaneScan s = scanLaneList(text, lanes, {true, false, true, true, true});
    RaceLaneCheck r;
    r.normalised = s.normalised;
    r.badValue = s.badValue;
    r.badStart = s.badStart;
    r.laneEntries = s.counted;
    r.additionalSeats = s.additionalSeats;
    r.additionalPositions = s.additionalPositions;
    switch (s.verdict) {
    case LaneScan::Verdict::Ok: r.verdict = V::Ok; break;
    case LaneScan::Verdict::Empty: r.verdict = V::Empty; break;
    case LaneScan::Verdict::NoLanes: r.verdict = V::NoLanes; break;
    case LaneScan::Verdict::BadLane: r.verdict = V::BadLane; break;
    case LaneScan::Verdict::RepeatedLane: r.verdict = V::RepeatedLane; break;
    case LaneScan::Verdict::More: r.verdict = V::MoreLanes; break;
    case LaneScan::Verdict::Fewer: r.verdict = V::FewerLanes; break;
    }
    return r;
}

LaneChangeCheck checkLaneChangeList(const QString& text, int lanes)
{
    using V = LaneChangeCheck::Verdict;
    // Here entries must be plain digits and 0 is refused. Having no lanes is not tested
    // beforehand, so with 0 lanes the first entry already fails as a bad lane.
    const LaneScan s = scanLaneList(text, lanes, {false, true, true, false, false});
    LaneChangeCheck r;
    r.normalised = s.normalised;
    r.badEntry = s.badEntry;
    r.badStart = s.badStart;
    r.entries = s.counted;
    switch (s.verdict) {
    case LaneScan::Verdict::Ok: r.verdict = V::Ok; break;
    case LaneScan::Verdict::Empty: r.verdict = V::Empty; break;
    // This check has no verdict of its own for a repeated lane, so it is reported as a bad one,
    // with its text and offset. NoLanes cannot arise under the rule above and is listed to keep
    // the switch complete.
    case LaneScan::Verdict::NoLanes:
    case LaneScan::Verdict::BadLane:
    case LaneScan::Verdict::RepeatedLane: r.verdict = V::BadLane; break;
    case LaneScan::Verdict::More: r.verdict = V::MoreEntries; break;
    case LaneScan::Verdict::Fewer: r.verdict = V::FewerEntries; break;
    }
    return r;
}

// Cuts the list into runs of equal length, one per group. With 4 lanes, 2 additional seats and 2
// groups there are 6 seats, 3 per group, and "1,2,0,3,4,0," gives "1,2,0," and "3,4,0,".
Groupings makeGroupings(const QString& normalised, int lanes, int additionalSeats, int groups)
{
    Groupings g;
    // Zero or a negative number of groups means 2, which also keeps the remainders below from
    // dividing by zero.
    g.groups = groups <= 0 ? 2 : groups;
    if (lanes % g.groups != 0) {
        g.verdict = Groupings::Verdict::LanesNotMultiple;
        return g;
    }
    const int seats = seatsPerHeat(lanes, additionalSeats, false);
    if (seats % g.groups != 0) {
        g.verdict = Groupings::Verdict::SeatsNotMultiple;
        return g;
    }
    g.positionsPerGroup = seats / g.groups;
    if (g.positionsPerGroup <= 0) return g;
    QString item;
    int inItem = 0;
    for (const LaneEntry& e : laneEntries(normalised)) {
        item += QString::number(qint64(e.value)) + QLatin1Char(',');
        // An item is stored only when full, so entries left over at the end of the list are
        // dropped.
        if (++inItem == g.positionsPerGroup) {
            g.items << item;
            item.clear();
            inItem = 0;
        }
    }
    return g;
}

int wholeNumber(const QString& text)
{
    const double v = laneEntryValue(text);
    // The negated test also catches infinity, so the cast to int sees only values in the 16-bit
    // range. "40000" gives 0 and "12 x" gives 12.
    if (!(v < 32768.0) || v < -32768.0) return 0;
    return int(v);
}

}  // namespace vk
