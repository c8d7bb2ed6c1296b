/*
 * Converts lap times between packed decimal digits, the dotted text on screen and milliseconds.
 * For display, the digit count picks a mask and applyMask() fills it from the right. In the other
 * direction the points are stripped and the remaining digits are read as one number. The functions
 * share no state, and input they cannot read gives an empty optional, an empty text or 0.
 */
#include "LapTime.h"

#include "Table2D.h"

namespace vk::laptime {

QString applyMask(const QString& chars, const QString& mask)
{
    QString out;
    int c = int(chars.size()) - 1;
    for (int m = int(mask.size()) - 1; m >= 0 && c >= 0; --m) {
        if (mask[m] == QLatin1Char('&')) out.prepend(chars[c--]);
        else out.prepend(mask[m]);
    }
    return out;
}

QString maskForDigits(int digits)
{
    // An even count leaves the leftmost placeholder unfilled: 103022 has six digits, takes kMask7
    // and shows "1.03.022".
    switch (digits) {
    case 4:
    case 5: return kMask5;
    case 6:
    case 7: return kMask7;
    case 8:
    case 9: return kMask9;
    default: return {};
    }
}

std::optional<QString> format(const QString& digits)
{
    const int n = int(digits.size());
    if (n == 3) return digits;
    const QString mask = maskForDigits(n);
    if (mask.isEmpty()) return std::nullopt;
    return applyMask(digits, mask);
}

std::optional<QString> format(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull()) return std::nullopt;
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float) {
        const double d = stored.toDouble();
        // A whole double goes through qint64 so that the digit count sees digits alone, with no
        // exponent.
        if (d == double(qint64(d))) return format(QString::number(qint64(d)));
    }
    return format(stored.toString());
}

QString formatOrEmpty(const QVariant& stored) { return format(stored).value_or(QString()); }

std::optional<QString> formatAsCounted(const QVariant& stored)
{
    const std::optional<QString> shown = format(stored);
    if (!shown) return std::nullopt;
    // Every placeholder of the mask gets a digit: the fields keep two digits.
    QString digits = *shown;
    digits.remove(QLatin1Char('.'));
    if (digits.size() == 3) return digits;
    // Each mask has an odd number of placeholders, so an even count lacks one digit: 3022 becomes
    // 03022 and shows "03.022".
    if (digits.size() % 2 == 0) digits.prepend(QLatin1Char('0'));
    return applyMask(digits, maskForDigits(int(digits.size())));
}

std::optional<int64_t> value(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c == QLatin1Char('.')) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        digits += c;
    }
    // Up to 18 digits fit in 64 bits, so the conversion below cannot overflow.
    if (digits.isEmpty() || digits.size() > 18) return std::nullopt;
    return digits.toLongLong();
}

QString digits(const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull()) return {};
    if (cell.typeId() != QMetaType::QString) return QString::number(Table2D::toNumber(cell));
    QString s = cell.toString().trimmed();
    s.remove(QLatin1Char('.'));
    return s;
}

int64_t cellValue(const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull()) return 0;
    if (cell.typeId() != QMetaType::QString) return Table2D::toNumber(cell);
    return value(cell.toString().trimmed()).value_or(0);
}

std::optional<int64_t> fromParts(int hours, int minutes, int seconds, int thousandths)
{
    if (hours < 0 || hours > 99 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 || thousandths < 0 ||
        thousandths > 999)
        return std::nullopt;
    // 0 h, 1 min, 23 s and 456 give 100000 + 23000 + 456 = 123456.
    return int64_t(hours) * 10000000 + int64_t(minutes) * 100000 + int64_t(seconds) * 1000 + thousandths;
}

std::optional<int64_t> toMilliseconds(int64_t digits)
{
    if (digits < 0) return std::nullopt;
    const int64_t ms = digits % 1000;
    const int64_t s = (digits / 1000) % 100;
    const int64_t m = (digits / 100000) % 100;
    const int64_t h = digits / 10000000;
    // Two decimal digits can hold 60 to 99, which no clock field shows. Hours have no upper limit
    // here.
    if (s > 59 || m > 59) return std::nullopt;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

int64_t fromMilliseconds(int64_t ms)
{
    if (ms < 0) ms = 0;
    // Hours do not wrap: 360000000 ms is 100 h and gives 1000000000, ten digits, for which
    // format() has no mask.
    const int64_t h = ms / 3600000;
    const int64_t m = (ms / 60000) % 60;
    const int64_t s = (ms / 1000) % 60;
    return h * 10000000 + m * 100000 + s * 1000 + ms % 1000;
}

}  // namespace vk::laptime
