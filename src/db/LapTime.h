#pragma once
// Lap times as the race databases store them: a whole number whose decimal
// digits read, from the right, three digits of thousandths, two of seconds,
// two of minutes and the hours ([h][mm][ss][mmm]): 1 min 23.456 s is 123456.
// Screens show them through the masks "&&.&&&", "&&.&&.&&&" and
// "&&.&&.&&.&&&", chosen by the number of digits.
#include "NoTime.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace vk::laptime {

// A timed-heat pilot without a time (MangaCrono.Temps1 / Temps2).
constexpr int64_t NoTimeCrono = 999999;

inline const QString kMask5 = QStringLiteral("&&.&&&");
inline const QString kMask7 = QStringLiteral("&&.&&.&&&");
inline const QString kMask9 = QStringLiteral("&&.&&.&&.&&&");

// Lays `chars` into `mask`: each "&" takes one character, filled from the
// right; other mask characters stand where they are; placeholders left
// without a character show nothing, and so do the literals to their left:
// applyMask("9876", "&&.&&&") == "9.876". Characters beyond the mask's
// placeholders are dropped from the left.
QString applyMask(const QString& chars, const QString& mask);

// The mask for a time of `digits` digits: 4-5 kMask5, 6-7 kMask7, 8-9
// kMask9; empty for any other count (3 digits show unchanged).
QString maskForDigits(int digits);

// The display text of stored digits: 3 digits unchanged, 4 to 9 masked by
// their count; any other count (an empty text included) has none.
std::optional<QString> format(const QString& digits);
// The same for a stored value (a number or its text); Null has none.
std::optional<QString> format(const QVariant& stored);
// format() or the empty text.
QString formatOrEmpty(const QVariant& stored);

// A stored time as the race screen shows a lap as it comes: the lap
// counter's fields, each of two digits from the seconds up ("03.022" for
// 3022, "01.03.022" for 103022), as the frames write them. A time read back
// from the race file shows the same as when its lap came. 3 digits stay as
// they are; fewer than 3 or more than 9, and Null, have none.
std::optional<QString> formatAsCounted(const QVariant& stored);

// The lap-time number of a time text: its digits once the points are
// removed ("01.23.456" -> 123456). None when the text holds anything but
// digits and points, or no digit.
std::optional<int64_t> value(const QString& text);
// The digits of a time as a table cell holds it: a text without its points
// and outer blanks ("05.183" -> "05183"), a number's decimal digits; empty
// for a cell without a value.
QString digits(const QVariant& cell);
// The lap-time number of a table cell: a number as it is, a text as value()
// reads it once trimmed; 0 for a cell without a value or a text that reads
// no number.
int64_t cellValue(const QVariant& cell);

// The stored number of a time given in parts; none when a part is out of
// range (minutes and seconds 0-59, thousandths 0-999, hours 0-99).
std::optional<int64_t> fromParts(int hours, int minutes, int seconds, int thousandths);
// Milliseconds of stored digits (123456 -> 83456); none for a negative value
// or minutes/seconds above 59.
std::optional<int64_t> toMilliseconds(int64_t digits);
// Stored digits of a duration in milliseconds (83456 -> 123456).
int64_t fromMilliseconds(int64_t ms);

}  // namespace vk::laptime
