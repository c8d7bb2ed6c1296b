#pragma once
// What a frame says about the lap-counter model, the lane, the lap number
// and the lap time. Pure functions over the frame bytes.
#include "Frame.h"
#include "NoTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk::link {

// Items of the model list of the general parameters, by index.
QStringList configuredModelItems();  // "Korvat 200", "Korvat 300", "Korvat INTERFACE"

// How a model code takes part in the identification.
struct ModelRule {
    bool known = false;       // the code identifies the model for the run
    bool setsModel = false;   // ModeloContaVoltes takes the code
    QStringList expected;     // configured texts that match; empty: never a mismatch
};
ModelRule modelRule(uint8_t code);
// True when the configured model text calls for the mismatch message with a
// frame of model `code` (exact comparison, case and blanks count).
bool modelMismatch(uint8_t code, const QString& configuredModel);

enum class LaneRule { None, LaneNumber, LaneBitAndPort };
LaneRule laneRule(uint8_t modeloContaVoltes);
// The rule of the identified model; while no model has been identified since
// the workspace loaded (ModeloContaVoltes 0: the run's frames carry codes
// that leave the model unchanged), the rule of the configured model:
// "Korvat 200" the lane number, "Korvat 300" and "Korvat INTERFACE" the lane
// bit and port.
LaneRule laneRule(uint8_t modeloContaVoltes, const QString& configuredModel);

// Lane decoding of a lap frame. L (lane index, 0 for lane 1) and P (port
// index 0..3) are the decoder tick's variables; a byte that names no lane
// leaves L as it was and the result is false. For lane bit and port, a valid
// port byte sets P even when the lane byte is not a lane bit.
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
