#pragma once
// The decoder tick's stages for every accepted frame: model identification,
// the abort gate, the phase, the lap test, the lane decoding and the lane
// count filter. What the stages need of the run, and where phases and laps
// go, is the host's: the decoder itself keeps only the frame assembly, the
// identified model and the tick's lane and port.
#include "FrameAssembler.h"
#include "LapValues.h"

#include <optional>

namespace vk::link {

struct PhaseEvent {
    Phase phase = Phase::Fase1;
    uint8_t port = 0;   // P of the tick: which 8-lane interface screen's lamps
    uint8_t model = 0;  // ModeloContaVoltes
    FrameBytes frame{};
    // The lamps of the 8-lane interface screen follow the phases only on the
    // four-port units.
    bool lamps() const { return counter_code::fourPort(model); }
};

struct LapEvent {
    FrameBytes frame{};
    uint8_t lane = 0;   // L: 0 for lane 1
    uint8_t port = 0;   // P: 0..3
    uint8_t model = 0;  // ModeloContaVoltes

    // A lap of a four-port unit: it shows on the 8-lane interface screen of
    // its port.
    bool fourPort() const { return counter_code::fourPort(model); }
    int laneNumber() const { return lane + 1; }
    int lapNumber() const { return link::lapNumber(frame); }           // device lap number
    QString lapNumberText() const { return link::lapNumberText(frame); }
    QString vueltasAltaText() const { return hexText(frame[VueltasAlta]); }
    QString vueltasBajaText() const { return hexText(frame[VueltasBaja]); }
    // The time: the text is empty unless the time is valid; the value is the
    // lap time number, laptime::NoTime when the frame carries no readable time. The
    // value is what a lap stores and compares.
    LapTime time() const { return lapTime(frame); }
    bool hasTime() const { return time().valid(); }
    QString timeText() const { return hasTime() ? lapTimeText(frame) : QString(); }
    int32_t timeValue() const { return time().value; }
    QString timeDigits() const { return lapTimeDigits(frame); }
    uint8_t horas() const { return frame[Horas]; }
    uint8_t minutos() const { return frame[Minutos]; }
    uint8_t segundos() const { return frame[Segundos]; }
    uint8_t centesimas() const { return frame[Centesimas]; }
    uint8_t milesimas() const { return frame[Milesimas]; }
};

enum class LapDrop : uint8_t {
    UnknownLane,   // the lane or port byte names no lane for the model
    BadLapNumber,  // the lap number's digits are not decimal
};

class DecoderHost {
public:
    virtual ~DecoderHost() = default;
    // ModeloIdentificado of the run.
    virtual bool modelIdentified() const = 0;
    virtual void setModelIdentified(bool identified) = 0;
    // Selected text of the configured model list.
    virtual QString configuredModel() const = 0;
    // The frame's model differs from the configured one. Called inside the
    // tick; the host shows the message when the tick is over.
    virtual void modelMismatch(uint8_t code) = 0;
    // True while the race screen ignores the lap counter after an abort.
    virtual bool abortGateClosed() const = 0;
    virtual void phase(const PhaseEvent& e) = 0;
    // Lane count of the race; nullopt when its text is not a number.
    virtual std::optional<double> laneCount() const = 0;
    virtual void lap(const LapEvent& e) = 0;
    virtual void lapDropped(const LapEvent& e, LapDrop why) {}
    // True when a phase or lap handler has reset the link: the tick then
    // ends after that frame.
    virtual bool stopRequested() const { return false; }
};

class EventDecoder {
public:
    struct Stats {
        uint64_t phases = 0;
        uint64_t laps = 0;
        uint64_t droppedLane = 0;
        uint64_t droppedLapNumber = 0;
        uint64_t earlyExits = 0;
    };

    // One decoder tick over buffer[readIndex .. bound] (see
    // FrameAssembler::run for `buffer`). L and P start at 0. Returns false
    // when a stage took the early exit.
    template <class Bytes>
    bool tick(const Bytes& buffer, int64_t& readIndex, int64_t bound, DecoderHost& host)
    {
        L = 0;
        P = 0;
        const bool ran = assembler.run(buffer, readIndex, bound, [&](const FrameBytes& f) { return handleFrame(f, host); });
        if (!ran) ++stats.earlyExits;
        return ran;
    }
    // The stages for one accepted frame; false for the early exit.
    bool handleFrame(const FrameBytes& f, DecoderHost& host);

    // Back to the state of a freshly loaded workspace.
    void clear();

    FrameAssembler assembler;
    uint8_t ModeloContaVoltes = 0;
    uint8_t L = 0;  // lane index of the tick's last decoded lap
    uint8_t P = 0;  // port index of the tick's last decoded lap
    Stats stats;
};

}  // namespace vk::link
