#pragma once
// The lap counter's 21-byte frame: field offsets, markers and the small
// text helpers that the decoding rules share.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vk::link {

constexpr int kFrameSize = 21;
using FrameBytes = std::array<uint8_t, kFrameSize>;

// Field offsets of a frame (the same layout in both directions).
enum Offset : int {
    MarcaInicio = 0,     // start marker 0xE0
    NumContador = 1,     // frame counter of the device
    Longitud = 2,        // frame length
    ModeloContador = 3,  // lap-counter model code
    Canal = 4,           // 0 single unit, 1..4 port of a four-port unit
    Reservado5 = 5,
    Reservado6 = 6,
    TipoTrama = 7,       // 0x1B or 0x1C: a car passed the line
    Fase = 8,            // race phase 0xA1..0xA9
    TipoVuelta = 9,      // 0xA8 fast lap
    NumCarril = 10,      // lane number (model 2) or one lane bit
    VueltasAlta = 11,    // lap number, high BCD digits
    VueltasBaja = 12,    // lap number, low BCD digits
    Horas = 13,
    Minutos = 14,        // 0xAA blank
    Segundos = 15,       // 0xAB blank
    Centesimas = 16,     // 0xAA blank
    Milesimas = 17,      // thousandths digit in the high nibble
    CheckSum = 18,
    SumaBytes = 19,      // check adjustment
    MarcaFin = 20,       // end marker 0xEB
};

constexpr uint8_t kStartMarker = 0xE0;
constexpr uint8_t kEndMarker = 0xEB;
constexpr uint8_t kLapFrame1 = 0x1B;
constexpr uint8_t kLapFrame2 = 0x1C;
constexpr uint8_t kBlankMinutes = 0xAA;
constexpr uint8_t kBlankSeconds = 0xAB;
constexpr uint8_t kBlankHundredths = 0xAA;

// Race phase codes carried at offset 8.
enum class Phase : uint8_t {
    Fase1 = 0xA1,            // first step of the start countdown
    Fase2 = 0xA2,            // second step; the run's time starts
    Fase3 = 0xA3,            // green
    FaseFinCarrera = 0xA4,   // end of the run
    FaseInicioPausa = 0xA5,  // pause
    FaseFinPausa = 0xA6,     // end of the pause
    FaseAbortada = 0xA7,     // aborted by the device
    FaseLider = 0xA8,        // leader: no action
    FaseReservada = 0xA9,    // no action
};

inline bool isMarker(uint8_t b) { return b == kStartMarker || b == kEndMarker; }
inline bool isLapKind(uint8_t tipo) { return tipo == kLapFrame1 || tipo == kLapFrame2; }
// True for the phase codes that have steps (0xA1 to 0xA7).
inline bool isActivePhase(uint8_t fase) { return fase >= 0xA1 && fase <= 0xA7; }

// A byte read as two BCD digits; -1 when a nibble is not a decimal digit.
inline int bcdValue(uint8_t b)
{
    const int hi = b >> 4, lo = b & 0x0F;
    return (hi > 9 || lo > 9) ? -1 : hi * 10 + lo;
}

}  // namespace vk::link
