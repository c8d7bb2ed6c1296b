#include "LaneList.h"

#include <cmath>
#include <limits>
#include <set>

namespace vk {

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
    if (!ok || !std::isfinite(v)) return std::numeric_limits<double>::infinity();
    return std::nearbyint(v);  // the default rounding: half to even
}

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

RaceLaneCheck checkRaceLaneList(const QString& text, int lanes)
{
    using V = RaceLaneCheck::Verdict;
    RaceLaneCheck r;
    r.normalised = normaliseLaneChangeList(text);
    if (r.normalised.trimmed().isEmpty()) {
        r.verdict = V::Empty;
        return r;
    }
    if (lanes <= 0) {
        r.verdict = V::NoLanes;
        return r;
    }
    const std::vector<LaneEntry> entries = laneEntries(r.normalised);
    int position = 0;
    for (const LaneEntry& e : entries) {
        ++position;
        if (e.value == 0) {
            ++r.additionalSeats;
            r.additionalPositions.push_back(position);
            continue;
        }
        if (e.value > lanes || e.value < 0) {
            r.verdict = V::BadLane;
            r.badValue = e.value;
            r.badStart = e.start;
            return r;
        }
        ++r.laneEntries;
    }
    if (r.laneEntries > lanes) {
        r.verdict = V::MoreLanes;
        return r;
    }
    if (r.laneEntries < lanes) {
        r.verdict = V::FewerLanes;
        return r;
    }
    // As many lane entries as lanes, all in range: a repeat is the only way
    // a lane can be missing.
    std::set<int> seen;
    for (const LaneEntry& e : entries) {
        if (e.value == 0) continue;
        if (!seen.insert(int(e.value)).second) {
            r.verdict = V::RepeatedLane;
            r.badValue = e.value;
            r.badStart = e.start;
            return r;
        }
    }
    return r;
}

LaneChangeCheck checkLaneChangeList(const QString& text, int lanes)
{
    LaneChangeCheck r;
    r.normalised = normaliseLaneChangeList(text);
    if (r.normalised.trimmed().isEmpty()) {
        r.verdict = LaneChangeCheck::Verdict::Empty;
        return r;
    }
    int start = 0;
    while (start < r.normalised.size()) {
        int end = int(r.normalised.indexOf(QLatin1Char(','), start));
        if (end < 0) end = int(r.normalised.size());
        const QString entry = r.normalised.mid(start, end - start);
        const QString digits = entry.trimmed();
        bool number = !digits.isEmpty();
        for (const QChar c : digits) number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // More than 9 digits is above any lane count; toInt would overflow.
        if (!number || digits.size() > 9 || digits.toInt() > lanes) {
            r.verdict = LaneChangeCheck::Verdict::BadLane;
            r.badEntry = entry;
            r.badStart = start;
            return r;
        }
        ++r.entries;
        start = end + 1;
    }
    if (r.entries == 0) r.verdict = LaneChangeCheck::Verdict::Empty;
    else if (r.entries > lanes) r.verdict = LaneChangeCheck::Verdict::MoreEntries;
    else if (r.entries < lanes) r.verdict = LaneChangeCheck::Verdict::FewerEntries;
    return r;
}

Groupings makeGroupings(const QString& normalised, int lanes, int additionalSeats, int groups)
{
    Groupings g;
    g.groups = groups <= 0 ? 2 : groups;
    if (lanes % g.groups != 0) {
        g.verdict = Groupings::Verdict::LanesNotMultiple;
        return g;
    }
    if ((lanes + additionalSeats) % g.groups != 0) {
        g.verdict = Groupings::Verdict::SeatsNotMultiple;
        return g;
    }
    g.positionsPerGroup = (lanes + additionalSeats) / g.groups;
    if (g.positionsPerGroup <= 0) return g;
    QString item;
    int inItem = 0;
    for (const LaneEntry& e : laneEntries(normalised)) {
        item += QString::number(qint64(e.value)) + QLatin1Char(',');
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
    if (!(v < 32768.0) || v < -32768.0) return 0;
    return int(v);
}

}  // namespace vk
