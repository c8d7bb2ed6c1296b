#pragma once
// Builds lap-counter frames as the device sends them: the fields, the
// markers, and a check byte (with its adjustment) that the decoder accepts.
// Shared by the simulator, the tests, the benchmark and the fuzz corpus.
#include "Frame.h"

#include <QByteArray>
#include <optional>

namespace vk::link::sim {

struct FrameFields {
    uint8_t counter = 1;
    uint8_t length = kFrameSize;
    uint8_t model = 3;
    uint8_t canal = 0;
    uint8_t reservado5 = 0;
    uint8_t reservado6 = 0;
    uint8_t tipo = 0;        // 0x1B / 0x1C for a lap
    uint8_t fase = 0;        // 0xA1..0xA9 for a phase
    uint8_t tipoVuelta = 0;
    uint8_t numCarril = 0;
    uint8_t vueltasAlta = 0;
    uint8_t vueltasBaja = 0;
    uint8_t horas = 0;
    uint8_t minutos = 0;
    uint8_t segundos = 0;
    uint8_t centesimas = 0;
    uint8_t milesimas = 0;
};

// The bytes of offsets 0 to 17 and 20; offsets 18 and 19 are left 0.
FrameBytes rawFrame(const FrameFields& f);
// Sum of offsets 1 to 17.
int32_t frameSum(const FrameBytes& f);

// A frame that passes the check. The check byte is the low byte of the sum;
// when that would be a marker the adjustment byte 1 moves it off (E1, EC).
// With `adjustmentOne` the adjustment byte is 1 and the check byte the sum
// plus 2. Nothing when a field at offsets 1 to 17 holds a marker byte or the
// check cannot be built without one.
std::optional<FrameBytes> buildFrame(const FrameFields& f, bool adjustmentOne = false);

inline QByteArray toBytes(const FrameBytes& f)
{
    return QByteArray(reinterpret_cast<const char*>(f.data()), kFrameSize);
}

// BCD of 0..99.
inline uint8_t bcd(int v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }

// The lap time fields of a time in milliseconds (hours, minutes, seconds,
// hundredths, thousandths in the high nibble).
void setLapTime(FrameFields& f, int32_t ms);
// The lap number in four BCD digits.
void setLapNumber(FrameFields& f, int lap);
// The lane of a lap frame as model `model` names it: the lane number for
// model 2, else the lane bit and the port (lanes 1 to 32).
void setLane(FrameFields& f, uint8_t model, int lane);

// The next frame counter after `c`, skipping 0 and the marker values.
uint8_t nextCounter(uint8_t c);

}  // namespace vk::link::sim
