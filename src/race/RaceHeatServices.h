#pragma once
// What the race screen's heat operations (lane change and its undo, repeat
// lane, next and previous heat, finishing a heat and the coma) ask of the
// link, the heat loader and the 40-panel interface screen. Wired by whoever
// opens the screen; the screen reports a missing service.
#include "ErrorInfo.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vk {

class RaceHeatServices {
public:
    virtual ~RaceHeatServices() = default;
    // The link decodes every complete frame already received (port and
    // receive buffer) under the running segment; with `empty` it then
    // empties the buffer (PunteroEscritura -1, PunteroLectura 0, the port's
    // pending input dropped).
    virtual void drainLink(bool empty) = 0;
    // The workspace's reader and decoder off (the coma panel opens).
    virtual void stopLink() = 0;
    // Frames already received decoded, the buffer emptied, reader and
    // decoder on again (the coma panel closes).
    virtual void resumeLink() = 0;
    // CargaManga("frmCarreraVPT", manga).
    virtual Status loadHeat(int manga) = 0;
    // Ordena of the 40-panel interface screen.
    virtual void ordena() = 0;
    // Lane panel i (0 .. seats - 1) of the 40-panel screen shows the `table`
    // entry of its lane.
    virtual void moveLanePanels(int seats, const std::vector<uint8_t>& table) = 0;
    // GravaOK(True) of the team pilot window: the teams' open stints close.
    virtual void closeTeamStints() = 0;
    // A box that tells a failure of the heat: inside the lap counter's
    // decoder tick it waits for the tick's end (the decoder goes on
    // meanwhile, one box at a time); otherwise it is shown now.
    virtual void tellAfterTick(std::function<void()> tell) = 0;
};

}  // namespace vk
