#pragma once
// The lane-change list of a race: lane numbers separated by commas, one
// entry per seat of a heat, stored with a trailing comma ("1,2,3,4,"); a 0
// marks an additional seat. The rule behind the quick race's check of the
// list, without any box or message.
#include <QString>

namespace vk {

// The list in its stored form: runs of commas become one comma, a leading
// comma is dropped, and a comma is appended when the text does not end with
// one. Blank or empty text stays as it is; commas alone become empty.
QString normaliseLaneChangeList(const QString& text);

struct LaneChangeCheck {
    enum class Verdict {
        Ok,
        Empty,         // nothing entered
        BadLane,       // an entry that is no lane of the race (a number above the lanes, or no number)
        MoreEntries,   // more entries than lanes
        FewerEntries,  // fewer entries than lanes
    };
    Verdict verdict = Verdict::Ok;
    QString normalised;  // the list in its stored form
    QString badEntry;    // BadLane: the entry as written
    int badStart = 0;    // BadLane: where the entry starts in `normalised`
    int entries = 0;     // entries counted (0 counts as one)
};

// Checks `text` against a race of `lanes` lanes: every entry must be a whole
// number from 0 to `lanes`, and there must be as many entries as lanes.
LaneChangeCheck checkLaneChangeList(const QString& text, int lanes);

}  // namespace vk
