#pragma once
// What a frame says about the lap-counter model, the lane, the lap number
// and the lap time. Pure functions over the frame bytes. What a model code
// means (identification, lane rule) is CounterModel's.
#include "Frame.h"
#include "CounterModel.h"
#include "NoTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk::link {

// Lane decoding of a lap frame. L (lane index, 0 for lane 1) and P (port
// index 0..3) are the decoder tick's variables; a byte that names no lane
// leaves L as it was and the result is false. For lane bit and port, a valid
// port byte sets P even when the lane byte is not a lane bit.
// The first form takes the rule of the identified code `modeloContaVoltes`.
bool decodeLane(uint8_t modeloContaVoltes, uint8_t canal, uint8_t numCarril, uint8_t& L, uint8_t& P);
bool decodeLane(LaneRule rule, uint8_t canal, uint8_t numCarril, uint8_t& L, uint8_t& P);

// Two-digit group: the byte's hexadecimal text, upper case, padded to two.
QString twoDigitGroup(uint8_t b);
// Hexadecimal text without leading zeros ("0" for zero), upper case.
QString hexText(uint32_t v);

// Lap number of the four BCD digits of offsets 11 and 12 (0..9999); -1 when
// a digit is not decimal.
int lapNumber(const FrameBytes& f);
// "0105" for lap 105, "02" for lap 2.
QString lapNumberText(const FrameBytes& f);

// The lap time of a frame.
struct LapTime {
    enum Kind : uint8_t { None, Valid, Unreadable };
    Kind kind = None;
    int32_t value = laptime::NoTime;  // the number of the time text; laptime::NoTime unless Valid
    bool valid() const { return kind == Valid; }
};
// None when no time field is in use; Unreadable when a field in use holds a
// digit that is not decimal (the text would not read as a number).
LapTime lapTime(const FrameBytes& f);
// The time text from the first field in use, joined by points (hh.mm.ss.ccm,
// mm.ss.ccm, ss.ccm or ccm); empty when the frame carries none. Also built
// for an unreadable time, for traces.
QString lapTimeText(const FrameBytes& f);
// The nine characters of all five time fields (hhmmssccm), for traces.
QString lapTimeDigits(const FrameBytes& f);
// The number the lap time digits read, a blank field (0xAA, 0xAB) read as
// zeros, so that it equals the value of the time text; laptime::NoTime when a field
// holds a digit that is not decimal. What a lap row stores as its time.
int32_t lapTimeDigitsValue(const FrameBytes& f);

}  // namespace vk::link
