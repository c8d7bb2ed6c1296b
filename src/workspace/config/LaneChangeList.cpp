/*
 * Cleans up a typed lane-change list and judges it against a race's lane count. The check
 * normalises first and then walks the comma-separated entries, stopping at the first bad one. Only
 * when all of them pass does the number of entries decide the verdict.
 */
#include "LaneChangeList.h"

namespace vk {

QString normaliseLaneChangeList(const QString& text)
{
    if (text.trimmed().isEmpty()) return text;
    QString out;
    out.reserve(text.size() + 1);
    for (const QChar c : text) {
        // Drops leading and repeated commas, so ",1,,2" becomes "1,2" here and "1,2," once the
        // closing comma is added.
        if (c == QLatin1Char(',') && (out.isEmpty() || out.endsWith(QLatin1Char(',')))) continue;
        out += c;
    }
    if (out.isEmpty()) return out;  // commas only: nothing entered
    if (!out.endsWith(QLatin1Char(','))) out += QLatin1Char(',');
    return out;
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
            // The offset counts in r.normalised, not in the text passed in, from which commas may
            // have been dropped.
            r.badStart = start;
            return r;
        }
        ++r.entries;
        start = end + 1;
    }
    // A count equal to lanes leaves the verdict at its initial value.
    if (r.entries == 0) r.verdict = LaneChangeCheck::Verdict::Empty;
    else if (r.entries > lanes) r.verdict = LaneChangeCheck::Verdict::MoreEntries;
    else if (r.entries < lanes) r.verdict = LaneChangeCheck::Verdict::FewerEntries;
    return r;
}

}  // namespace vk
