/*
 * Builds lap-counter frames from plain field values. The setters encode time, lap and lane into a
 * FrameFields; buildFrame() then lays it out with rawFrame(), sums it, adds the check and
 * adjustment bytes, and has checkFrame() confirm the result before handing it out.
 */
#include "FrameBuilder.h"

#include "FrameAssembler.h"

namespace vk::link::sim {

FrameBytes rawFrame(const FrameFields& f)
{
    FrameBytes b{};
    b[MarcaInicio] = kStartMarker;
    b[NumContador] = f.counter;
    b[Longitud] = f.length;
    b[ModeloContador] = f.model;
    b[Canal] = f.canal;
    b[Reservado5] = f.reservado5;
    b[Reservado6] = f.reservado6;
    b[TipoTrama] = f.tipo;
    b[Fase] = f.fase;
    b[TipoVuelta] = f.tipoVuelta;
    b[NumCarril] = f.numCarril;
    b[VueltasAlta] = f.vueltasAlta;
    b[VueltasBaja] = f.vueltasBaja;
    b[Horas] = f.horas;
    b[Minutos] = f.minutos;
    b[Segundos] = f.segundos;
    b[Centesimas] = f.centesimas;
    b[Milesimas] = f.milesimas;
    b[MarcaFin] = kEndMarker;
    return b;
}

int32_t frameSum(const FrameBytes& f)
{
    int32_t s = 0;
    for (int k = NumContador; k <= Milesimas; ++k) s += f[static_cast<size_t>(k)];
    return s;
}

std::optional<FrameBytes> buildFrame(const FrameFields& fields, bool adjustmentOne)
{
    FrameBytes b = rawFrame(fields);
    // A marker value among the fields would read as the start or end of a frame.
    for (int k = NumContador; k <= Milesimas; ++k)
        if (isMarker(b[static_cast<size_t>(k)])) return std::nullopt;
    const int32_t sum = frameSum(b);
    const uint8_t low = static_cast<uint8_t>(sum & 0xFF);
    uint8_t check;
    uint8_t adjust = 0;
    if (low == 0xE0 || low == 0xEB) {
        adjust = 1;
        // A sum of 0x1E0 has the low byte 0xE0, so 0xE1 is sent with adjustment 1.
        check = static_cast<uint8_t>(low + 1);
    } else if (adjustmentOne) {
        adjust = 1;
        check = static_cast<uint8_t>((sum + 2) & 0xFF);
    } else {
        check = low;
    }
    // Reached with adjustmentOne when, for example, the sum 0x1DE plus 2 ends in 0xE0.
    if (isMarker(check)) return std::nullopt;
    b[CheckSum] = check;
    b[SumaBytes] = adjust;
    // The builder only hands out what the decoder accepts.
    if (!checkFrame(check == 0 || sum == 0 ? 2 * sum : sum, check, adjust).valid) return std::nullopt;
    return b;
}

void setLapTime(FrameFields& f, int32_t ms)
{
    if (ms < 0) ms = 0;
    // 83456 ms gives minutes 0x01, seconds 0x23, hundredths 0x45 and thousandths 0x60.
    f.horas = bcd(ms / 3600000);
    f.minutos = bcd(ms / 60000 % 60);
    f.segundos = bcd(ms / 1000 % 60);
    f.centesimas = bcd(ms % 1000 / 10);
    f.milesimas = static_cast<uint8_t>((ms % 10) << 4);
}

void setLapNumber(FrameFields& f, int lap)
{
    // Lap 1234 gives 0x12 and 0x34; higher digits are dropped.
    f.vueltasAlta = bcd(lap / 100 % 100);
    f.vueltasBaja = bcd(lap % 100);
}

void setLane(FrameFields& f, uint8_t model, int lane)
{
    if (model == 2) {
        f.canal = 0;
        f.numCarril = static_cast<uint8_t>(lane);
        return;
    }
    // Port value 1 is never used: lanes 1 to 8 get 0, and lane 11 gets port 2 with bit 0x20.
    const int port = (lane - 1) / 8;
    f.canal = static_cast<uint8_t>(port == 0 ? 0 : port + 1);
    f.numCarril = static_cast<uint8_t>(0x80 >> ((lane - 1) % 8));
}

uint8_t nextCounter(uint8_t c)
{
    // After 255 the cast wraps to 0, which is skipped, so 1 follows.
    do {
        c = static_cast<uint8_t>(c + 1);
    } while (c == 0 || isMarker(c));
    return c;
}

}  // namespace vk::link::sim
