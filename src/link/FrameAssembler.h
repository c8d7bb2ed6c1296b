#pragma once
// Cuts the received byte stream into frames: assembly between the markers,
// resynchronisation from the buffer, the check against the check byte and
// the duplicate filter. Plain state, no timers: the decoder tick hands it the
// buffer and the range to read.
#include "Frame.h"

#include <cstdint>

namespace vk::link {

// Outcome of the check of one completed frame, with the sum as it ends.
struct CheckResult {
    bool valid = false;
    int32_t sum = 0;
};

// The check as the device defines it: only the last one or two hexadecimal
// digits of the sum take part (as many as the check byte has), a sum ending
// in EB or E0 is moved by the adjustment byte, and an adjustment byte of 1
// otherwise adds 2. `sum` is the running sum of offsets 1 to 17.
CheckResult checkFrame(int32_t sum, uint8_t checkByte, uint8_t adjustment);

class FrameAssembler {
public:
    // Counters for the diagnostics and the tests.
    struct Stats {
        uint64_t completed = 0;   // end markers (or offset 20) reached
        uint64_t resynced = 0;    // frames rebuilt from the buffer
        uint64_t badCheck = 0;
        uint64_t duplicates = 0;
        uint64_t accepted = 0;
    };

    // Reads buffer[readIndex .. bound] (inclusive), advancing readIndex.
    // `buffer` is anything indexed by a 64-bit position (the receive buffer,
    // or a plain byte pointer). `onFrame(const FrameBytes&)` is called for
    // every accepted frame and returns false to take the early exit: the
    // tick then ends at that frame's last byte, readIndex stays on it and the
    // running sum is kept. Returns false after an early exit, true when the
    // range was read.
    template <class Bytes, class OnFrame>
    bool run(const Bytes& buffer, int64_t& readIndex, int64_t bound, OnFrame&& onFrame)
    {
        for (; readIndex <= bound; ++readIndex) {
            if (!step(buffer, readIndex)) continue;
            if (!onFrame(static_cast<const FrameBytes&>(Trama))) return false;
            SumaTrama = 0;
        }
        return true;
    }

    // One byte at buffer[index]. True when it completed a frame that passed
    // the check and the duplicate filter (the caller then clears SumaTrama
    // unless it takes the early exit); frames that fail clear it here.
    template <class Bytes>
    bool step(const Bytes& buffer, int64_t index)
    {
        if (!store(buffer[index])) return false;
        if (Trama[CheckSum] == 0 || SumaTrama == 0) {
            // Rebuild offsets 1 to 19 from the 19 bytes before the end marker.
            ++stats.resynced;
            for (int k = NumContador; k <= SumaBytes; ++k) {
                const int64_t at = index - MarcaFin + k;
                if (at >= 0) Trama[static_cast<size_t>(k)] = buffer[at];
            }
            for (int k = NumContador; k <= Milesimas; ++k) SumaTrama += Trama[static_cast<size_t>(k)];
        }
        if (evaluate()) return true;
        SumaTrama = 0;
        return false;
    }

    // Back to the state of a freshly loaded workspace.
    void clear();

    FrameBytes Trama{};        // frame being assembled; never cleared
    int16_t PosTrama = 0;      // offset of the last stored byte
    int32_t SumaTrama = 0;     // running sum of offsets 1 to 17
    int16_t UltimaSecuencia = 0;  // counter of the last accepted frame
    Stats stats;

private:
    // Stores the byte in the frame; true when it completed one (the end
    // marker or offset 20 reached).
    bool store(uint8_t b);
    // The check and the duplicate filter of the completed frame.
    bool evaluate();
};

}  // namespace vk::link
