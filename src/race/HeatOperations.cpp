/*
 * Joins the lane change, the heat moves and the coma entry to the world outside by filling their
 * hooks once, at construction. Hooks that need the link or the heat loader ask for the services at
 * each call, so these may be set after the object is built. The screen's own functions are mostly
 * passed on as copies. Failures end in GravedadError through TrataError.
 */
#include "HeatOperations.h"

#include "Arvendo.h"
#include "RaceHeatServices.h"
#include "RaceScreenModel.h"
#include "TrataError.h"

namespace vk {

// The hooks capture `this`, so the object has to stay at the address it was built at.
HeatOperations::HeatOperations(Arvendo& app, RaceSession& session, RaceScreenModel& model, HeatScreenHooks screen)
    : lane(app, session, model), moves(app, session), coma(app, session), app_(app), model_(model), screen_(std::move(screen))
{
    // The order counts: the heat moves copy `lane.report`, and the coma copies that and
    // `moves.mensaje`. Joined earlier, they would copy empty functions.
    joinLaneChange();
    joinHeatMoves();
    joinComa();
}

RaceHeatServices* HeatOperations::services()
{
    if (services_) return services_;
    // The flag is not reset, so services that go missing again later are not reported a second
    // time; the hook then does nothing.
    if (!missingShown_) {
        missingShown_ = true;
        app_.GravedadError = TrataError(
            app_, Status::fail(err::InvalidProcedure, QStringLiteral("The race screen's link and heat loader are not connected.")));
    }
    return nullptr;
}

void HeatOperations::joinLaneChange()
{
    lane.hooks.drainReceiveBuffer = [this](bool empty) {
        if (RaceHeatServices* s = services()) s->drainLink(empty);
    };
    lane.hooks.closeTeamStints = [this] {
        if (RaceHeatServices* s = services()) s->closeTeamStints();
    };
    lane.hooks.movePanels = [this](int seats, const std::vector<uint8_t>& table) {
        if (RaceHeatServices* s = services()) s->moveLanePanels(seats, table);
    };
    lane.hooks.classification = screen_.classification;
    // No pending events are processed inside the heat operations: a timer
    // tick or a click run from there would re-enter them halfway (laps
    // received meanwhile are decoded by the drain instead).
    lane.hooks.busy = screen_.busy;
    lane.report = [this](const ErrorInfo& e) { app_.GravedadError = TrataError(app_, e); };
}

void HeatOperations::joinHeatMoves()
{
    moves.mensaje = [this](int i) { return model_.mensaje(i); };
    moves.hooks.mayLeaveHeat = [this] {
        // A question about laps still held is asked without the hourglass.
        screen_.busy(false);
        const bool leave = screen_.mayLeaveHeat();
        screen_.busy(true);
        return leave;
    };
    moves.hooks.loadHeat = [this](int manga) -> Status {
        // This hook has to answer, so missing services become a failed Status. HeatMoves reports
        // it after the run has already gone to the new heat.
        if (RaceHeatServices* s = services()) return s->loadHeat(manga);
        return Status::fail(err::InvalidProcedure, QStringLiteral("The heat loader is not connected."));
    };
    moves.hooks.ordena = [this] {
        if (RaceHeatServices* s = services()) s->ordena();
    };
    moves.hooks.classification = screen_.classification;
    moves.hooks.processEvents = screen_.repaintGrid;
    moves.hooks.busy = screen_.busy;
    moves.hooks.showGrid = screen_.showGrid;
    moves.hooks.report = lane.report;
}

void HeatOperations::joinComa()
{
    coma.mensaje = moves.mensaje;
    coma.hooks.drainLink = [this] {
        if (RaceHeatServices* s = services()) s->drainLink(false);
    };
    coma.hooks.stopLink = [this] {
        if (RaceHeatServices* s = services()) s->stopLink();
    };
    coma.hooks.resumeLink = [this] {
        if (RaceHeatServices* s = services()) s->resumeLink();
    };
    coma.hooks.activa = screen_.heatFinished;
    coma.hooks.showPanel = screen_.showComaPanel;
    coma.hooks.busy = screen_.busy;
    coma.hooks.report = lane.report;
}

}  // namespace vk
