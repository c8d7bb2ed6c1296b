/*
 * Turns the bytes of a frame into a lane, a lap number and a lap time, as numbers and as text. The
 * numbers go through bcdValue(), whose negative result makes the whole reading fail, while the
 * texts write each half byte as a hexadecimal digit unchecked. lapTime() and lapTimeText() both
 * start at the field firstTimeField() finds; the two lapTimeDigits functions take all four fields.
 */
#include "LapValues.h"

namespace vk::link {

namespace {
QChar hexDigit(unsigned v) { return QLatin1Char("0123456789ABCDEF"[v & 0x0F]); }
}  // namespace

bool decodeLane(uint8_t modeloContaVoltes, uint8_t canal, uint8_t numCarril, uint8_t& L, uint8_t& P)
{
    return decodeLane(counter_code::laneRule(modeloContaVoltes), canal, numCarril, L, P);
}

bool decodeLane(LaneRule rule, uint8_t canal, uint8_t numCarril, uint8_t& L, uint8_t& P)
{
    switch (rule) {
    case LaneRule::LaneNumber:
        // Lanes count from 1 in the frame and from 0 in L, so 3 gives 2; a 0 would wrap to 255. P
        // is not written under this rule.
        if (numCarril == 0) return false;
        L = static_cast<uint8_t>(numCarril - 1);
        return true;
    case LaneRule::LaneBitAndPort: {
        // Both bytes are compared through their hexadecimal text read as a
        // decimal number, which for the listed values is the byte itself.
        uint8_t port;
        switch (canal) {
        case 0:
        case 1: port = 0; break;
        case 2: port = 1; break;
        case 3: port = 2; break;
        case 4: port = 3; break;
        default: return false;
        }
        // Written before the lane byte is checked, so P may have changed even when the result is
        // false.
        P = port;
        int bit;
        // Exactly one bit may be set, counted from the top: 0x20 gives 2, while 0x30 is refused.
        switch (numCarril) {
        case 0x80: bit = 0; break;
        case 0x40: bit = 1; break;
        case 0x20: bit = 2; break;
        case 0x10: bit = 3; break;
        case 0x08: bit = 4; break;
        case 0x04: bit = 5; break;
        case 0x02: bit = 6; break;
        case 0x01: bit = 7; break;
        default: return false;
        }
        // Eight lanes per port: canal 3 (port 2) with 0x10 (bit 3) gives 8 * 2 + 3 = 19; the
        // highest is 31.
        L = static_cast<uint8_t>(8 * port + bit);
        return true;
    }
    case LaneRule::None: break;
    }
    return false;
}

QString twoDigitGroup(uint8_t b)
{
    QString s(2, QLatin1Char('0'));
    s[0] = hexDigit(b >> 4);
    s[1] = hexDigit(b);
    return s;
}

QString hexText(uint32_t v) { return QString::number(v, 16).toUpper(); }

int lapNumber(const FrameBytes& f)
{
    const int hi = bcdValue(f[VueltasAlta]), lo = bcdValue(f[VueltasBaja]);
    return (hi < 0 || lo < 0) ? -1 : hi * 100 + lo;
}

QString lapNumberText(const FrameBytes& f)
{
    const QString low = twoDigitGroup(f[VueltasBaja]);
    // A zero high byte is left out: 0x00 and 0x07 give "07", 0x01 and 0x07 give "0107".
    return f[VueltasAlta] != 0 ? twoDigitGroup(f[VueltasAlta]) + low : low;
}

namespace {

// Index of the first time field in use: 0 hours, 1 minutes, 2 seconds,
// 3 hundredths; -1 when none is.
int firstTimeField(const FrameBytes& f)
{
    // Thousandths are not looked at, so a frame with nothing but those counts as having no time.
    if (f[Horas] != 0) return 0;
    if (f[Minutos] != 0 && f[Minutos] != kBlankMinutes) return 1;
    if (f[Segundos] != 0 && f[Segundos] != kBlankSeconds) return 2;
    if (f[Centesimas] != 0 && f[Centesimas] != kBlankHundredths) return 3;
    return -1;
}

}  // namespace

LapTime lapTime(const FrameBytes& f)
{
    const int first = firstTimeField(f);
    if (first < 0) return {};
    // The value is the time's digits in a row, not a count of milliseconds: 1 minute, 23 seconds,
    // 45 hundredths and 6 thousandths make 100000 + 23000 + 450 + 6 = 123456.
    static constexpr int32_t kScale[4] = {10000000, 100000, 1000, 10};
    int32_t value = 0;
    for (int i = first; i < 4; ++i) {
        const int v = bcdValue(f[static_cast<size_t>(Horas + i)]);
        if (v < 0) return {LapTime::Unreadable, laptime::NoTime};
        value += v * kScale[i];
    }
    // Only the upper half of the byte is the thousandths digit; the lower half is ignored.
    const int m = f[Milesimas] >> 4;
    if (m > 9) return {LapTime::Unreadable, laptime::NoTime};
    return {LapTime::Valid, value + m};
}

QString lapTimeText(const FrameBytes& f)
{
    const int first = firstTimeField(f);
    if (first < 0) return {};
    QString s;
    s.reserve(12);
    for (int i = first; i < 4; ++i) {
        if (i > first) s += QLatin1Char('.');
        s += twoDigitGroup(f[static_cast<size_t>(Horas + i)]);
    }
    // Joins the hundredths without a dot, as in "01.23.456".
    s += hexDigit(f[Milesimas] >> 4);
    return s;
}

QString lapTimeDigits(const FrameBytes& f)
{
    QString s;
    s.reserve(9);
    for (int i = Horas; i <= Centesimas; ++i) s += twoDigitGroup(f[static_cast<size_t>(i)]);
    s += hexDigit(f[Milesimas] >> 4);
    return s;
}

int32_t lapTimeDigitsValue(const FrameBytes& f)
{
    static constexpr int32_t kScale[4] = {10000000, 100000, 1000, 10};
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = f[static_cast<size_t>(Horas + i)];
        // Blanks count as zero wherever they stand, whereas lapTime() skips only those before the
        // first field in use. A frame of zeros gives 0 here, not NoTime.
        const bool blank = (i == 1 && b == kBlankMinutes) || (i == 2 && b == kBlankSeconds) || (i == 3 && b == kBlankHundredths);
        if (blank) continue;
        const int v = bcdValue(b);
        if (v < 0) return laptime::NoTime;
        value += v * kScale[i];
    }
    const int m = f[Milesimas] >> 4;
    if (m > 9) return laptime::NoTime;
    return value + m;
}

}  // namespace vk::link
