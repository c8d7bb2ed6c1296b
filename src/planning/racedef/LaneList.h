#pragma once
// The lane-change list of a race: lane numbers separated by commas, one entry
// per seat of a heat, stored with a trailing comma ("1,3,2,4,"). A 0 entry is
// an additional seat above the real lanes. Normalising, reading the entries,
// the race's check and the groupings, with no box or message.
#include <QString>
#include <QStringList>
#include <vector>

namespace vk {

// The list in its stored form: runs of commas become one comma, a leading
// comma is dropped, and a comma is appended when the text does not end with
// one. Blank or empty text stays as it is; commas alone become empty.
QString normaliseLaneChangeList(const QString& text);

// One entry of a normalised list.
struct LaneEntry {
    double value = 0;  // the number the entry reads, rounded half to even
    int start = 0;     // position of its first character in the list, from 0
    QString text;      // the entry as written
};

// The number an entry begins with: blanks, tabs and line breaks anywhere are
// ignored, a sign and a decimal point are taken, reading stops at the first
// character that cannot continue the number, and no number reads 0. The
// value is rounded half to even ("2.5" reads 2, "3.5" reads 4).
double laneEntryValue(const QString& entry);

// The entries of a normalised list, left to right.
std::vector<LaneEntry> laneEntries(const QString& normalised);

// The one reading of a lane-change list that a run makes (the launch, the
// heat loading, the lane rotation): each entry's lane as the checks read it
// (laneEntryValue), 0 for an additional seat and for an entry that reads no
// lane. The text is normalised first.
std::vector<int> readLaneOrder(const QString& list);
// A lane order in the list's stored form: "1,3,0,2,"; empty for none.
QString laneOrderText(const std::vector<int>& order);

// The race panel's check of its list against a race of `lanes` lanes.
struct RaceLaneCheck {
    enum class Verdict {
        Ok,
        Empty,         // nothing but blanks or commas
        NoLanes,       // the race has no usable lane count
        BadLane,       // an entry above the lanes, or negative
        RepeatedLane,  // a lane named twice (so another is missing)
        MoreLanes,     // more lane entries than lanes
        FewerLanes,    // fewer lane entries than lanes
    };
    Verdict verdict = Verdict::Ok;
    QString normalised;
    double badValue = 0;  // BadLane / RepeatedLane: the value read
    int badStart = 0;     // BadLane / RepeatedLane: where the entry starts
    int laneEntries = 0;
    // The additional seats ("0" entries) read up to where the check stopped,
    // and their 1-based positions in the list.
    int additionalSeats = 0;
    std::vector<int> additionalPositions;

    bool ok() const { return verdict == Verdict::Ok; }
};

// Every entry must be a lane from 1 to `lanes` or 0; each lane 1 to `lanes`
// must appear exactly once. The scan stops at the first entry out of range;
// the counts are compared before the repeats are looked for.
RaceLaneCheck checkRaceLaneList(const QString& text, int lanes);

// The quick race's check: every entry is a seat and must be a whole number
// from 1 to `lanes` (a quick race has no additional seats, so a 0 would
// seat a car on no lane), as many entries as lanes, each lane once (a
// repeated lane would put two cars on one lane).
struct LaneChangeCheck {
    enum class Verdict {
        Ok,
        Empty,         // nothing entered
        BadLane,       // an entry that is no lane of the race (0, above the lanes, no number, or a lane repeated)
        MoreEntries,   // more entries than lanes
        FewerEntries,  // fewer entries than lanes
    };
    Verdict verdict = Verdict::Ok;
    QString normalised;  // the list in its stored form
    QString badEntry;    // BadLane: the entry as written
    int badStart = 0;    // BadLane: where the entry starts in `normalised`
    int entries = 0;     // entries counted
};
LaneChangeCheck checkLaneChangeList(const QString& text, int lanes);

// The groupings of a checked list: runs of consecutive entries of equal
// length, shown as "1,4,2," per grouping.
struct Groupings {
    enum class Verdict {
        Ok,
        LanesNotMultiple,  // the lanes do not split into that many groupings
        SeatsNotMultiple,  // lanes plus additional seats do not
    };
    Verdict verdict = Verdict::Ok;
    int groups = 0;              // the count used (0 read as 2)
    int positionsPerGroup = 0;   // PosicionesGrupo
    QStringList items;           // one text per complete grouping
};
// `groups` of 0 or below is taken as 2.
Groupings makeGroupings(const QString& normalised, int lanes, int additionalSeats, int groups);

// A box's whole number as the race panel reads it ("" and text read 0).
int wholeNumber(const QString& text);

}  // namespace vk
