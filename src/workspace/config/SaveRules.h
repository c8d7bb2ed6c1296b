#pragma once
// Rules of the workspace's saves that need no window and no database: how
// typed numbers are read, the defaults of a track, the lane-change time, the
// serial settings text, and the race slots of a championship.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vk::saverules {

// A whole number typed in a box: digits only (blanks around allowed), within
// 0 .. 2147483647. Signs, separators and letters are not numbers here, so
// "1,5" or "1.5" never turn into 1, 15 or 2 by the machine's locale.
std::optional<int32_t> parseWhole(const QString& text);

// A decimal number typed in a box: digits with at most one decimal separator,
// comma or point ("12,5", "12.5", "12", ",5"). Grouping separators are not
// accepted, so "1.234,5" is no number.
std::optional<double> parseDecimal(const QString& text);

// How a decimal number is shown, in the boxes and in the grids alike: the
// form the boxes take and parseDecimal reads back, a decimal comma and no
// grouping, at most six decimals, no trailing zeros ("12,5", "12", "0,25").
QString decimalText(double value);

// The track's boxes as the save leaves them: an empty lap length, width or
// length becomes "0"; a lane count whose value is 0 ("0", "00") or that is no
// whole number becomes "2" (`lanesWasNumber` tells which).
struct TrackNumbers {
    QString recorregut, amplada, llargada, numCarrils;
    bool lanesWasNumber = true;
};
TrackNumbers trackDefaults(const QString& recorregut, const QString& amplada, const QString& llargada,
                           const QString& numCarrils);

// A box's text as it is stored: an empty box gives an empty text, never a
// Null (an empty combo reports a null string).
inline QString storedText(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// Lane-change time in seconds as typed: a whole number, at most 60; no value
// when the text is not a whole number (empty, letters, a decimal).
std::optional<int> laneChangeSeconds(const QString& text);
inline constexpr int kMaxLaneChangeSeconds = 60;

// Settings text of the serial port for a speed: "56000" -> "56000,N,8,1".
QString serialSettings(const QString& speed);

// The next proposed code after the largest one; no value when it would not
// fit a 32-bit code.
std::optional<int32_t> nextCode(int64_t largest);

// The codes of tracks, clubs, teams, pilots and cars: what their boxes hold,
// seven digits.
inline constexpr int64_t kMaxCode = 10000000 - 1;  // the largest of seven digits

// The code that "nuevo" proposes. `last` is the last code used; `unavailable`
// holds the codes that a record has or that another table still names (any
// order, repeats allowed). The proposal is the first available code after
// `last` that fits `maxCode`; past it, the lowest available code from 1; no
// value when every code from 1 to `maxCode` is unavailable. A proposal never
// has more digits than the code box takes.
std::optional<int32_t> proposedCode(int64_t last, std::vector<int64_t> unavailable, int64_t maxCode = kMaxCode);

// Race slots of a championship (slot n at index n-1).
// The first slot that repeats the race of an earlier slot: {n, k} (1-based)
// with k the first earlier slot holding the same race; {0, 0} when every
// filled slot is different. Empty slots never repeat. Race names compare
// without regard to case, as the database does.
struct RepeatedSlot {
    int slot = 0;
    int earlier = 0;
    bool found() const { return slot != 0; }
};
RepeatedSlot firstRepeatedSlot(const QStringList& races);

// What a championship save does to the race marks: the races that leave the
// championship are released, every race in a slot afterwards is marked. A
// race that only moves from one slot to another stays marked.
struct RaceMarks {
    QStringList release;
    QStringList mark;
};
RaceMarks raceMarks(const QStringList& oldSlots, const QStringList& newSlots);

// Points of one finishing position as typed in the points grid: empty is 0,
// otherwise a whole number (see parseWhole).
std::optional<int32_t> parsePoints(const QString& text);

}  // namespace vk::saverules
