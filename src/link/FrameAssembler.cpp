#include "FrameAssembler.h"

#include <cstddef>

namespace vk::link {

namespace {

// The last n hexadecimal digits of `value` as a number, or -1 when its
// hexadecimal text is shorter than n digits (it then never equals a check
// byte of n digits).
int lastHexDigits(int32_t value, int n)
{
    const uint32_t v = static_cast<uint32_t>(value);
    if (n == 1) return static_cast<int>(v & 0x0Fu);
    if (v < 0x10u) return -1;
    return static_cast<int>(v & 0xFFu);
}

}  // namespace

CheckResult checkFrame(int32_t sum, uint8_t checkByte, uint8_t adjustment)
{
    const int n = checkByte < 0x10 ? 1 : 2;
    const int t = lastHexDigits(sum, n);
    if (n == 2 && (t == 0xEB || t == 0xE0))
        sum += adjustment;
    else if (adjustment == 1)
        sum += 2;
    return CheckResult{lastHexDigits(sum, n) == checkByte, sum};
}

void FrameAssembler::clear()
{
    Trama.fill(0);
    PosTrama = 0;
    SumaTrama = 0;
    UltimaSecuencia = 0;
    stats = Stats{};
}

bool FrameAssembler::store(uint8_t b)
{
    if (PosTrama < INT16_MAX) ++PosTrama;  // stays at the top while bytes are ignored
    if (b == kStartMarker) {
        PosTrama = 0;
        SumaTrama = 0;
    } else if (b == kEndMarker) {
        PosTrama = MarcaFin;
    }
    if (PosTrama > MarcaFin) return false;
    Trama[static_cast<size_t>(PosTrama)] = b;
    if (PosTrama >= NumContador && PosTrama <= Milesimas) SumaTrama += b;
    if (PosTrama != MarcaFin) return false;
    ++stats.completed;
    return true;
}

bool FrameAssembler::evaluate()
{
    const CheckResult check = checkFrame(SumaTrama, Trama[CheckSum], Trama[SumaBytes]);
    SumaTrama = check.sum;
    if (!check.valid) {
        ++stats.badCheck;
        return false;
    }
    if (Trama[NumContador] == UltimaSecuencia) {
        ++stats.duplicates;
        return false;
    }
    UltimaSecuencia = Trama[NumContador];
    ++stats.accepted;
    return true;
}

}  // namespace vk::link
