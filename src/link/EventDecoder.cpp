#include "EventDecoder.h"

namespace vk::link {

void EventDecoder::clear()
{
    assembler.clear();
    ModeloContaVoltes = 0;
    L = 0;
    P = 0;
    stats = Stats{};
}

bool EventDecoder::handleFrame(const FrameBytes& f, DecoderHost& host)
{
    // Model identification, once per run.
    if (!host.modelIdentified()) {
        const uint8_t code = f[ModeloContador];
        host.setModelIdentified(counter_code::known(code));
        if (counter_code::mismatch(code, host.configuredModel())) host.modelMismatch(code);
        if (counter_code::setsModel(code)) ModeloContaVoltes = code;
    }

    // Abort gate: after an operator's abort only a new countdown passes.
    const uint8_t fase = f[Fase];
    if (fase != static_cast<uint8_t>(Phase::Fase1) && host.abortGateClosed()) return false;

    if (isActivePhase(fase)) {
        ++stats.phases;
        host.phase(PhaseEvent{static_cast<Phase>(fase), P, ModeloContaVoltes, f});
        if (host.stopRequested()) return false;
    }

    if (!isLapKind(f[TipoTrama])) return true;

    LapEvent lap{f, L, P, ModeloContaVoltes};
    if (!decodeLane(counter_code::laneRule(ModeloContaVoltes, host.configuredModel()), f[Canal], f[NumCarril], lap.lane, lap.port)) {
        // A lane byte that names no lane credits no lane at all; a valid
        // port byte still selects the port for the rest of the tick.
        P = lap.port;
        ++stats.droppedLane;
        host.lapDropped(lap, LapDrop::UnknownLane);
        return true;
    }
    L = lap.lane;
    P = lap.port;

    // Lane count filter: a lap beyond the race's lanes ends the tick here.
    const std::optional<double> lanes = host.laneCount();
    if (!lanes || *lanes < L + 1) return false;

    if (lap.lapNumber() < 0) {
        ++stats.droppedLapNumber;
        host.lapDropped(lap, LapDrop::BadLapNumber);
        return true;
    }
    ++stats.laps;
    host.lap(lap);
    return !host.stopRequested();
}

}  // namespace vk::link
