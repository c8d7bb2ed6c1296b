// The timed heat's screen frmCrono as the race panel's start opens it, and
// what that screen asks of the race panel.
#include "RaceRunWindows.h"

#include "HeatPlanPanel.h"
#include "TabRaces.h"
#include "frmCrono.h"
#include "frmInterface.h"

namespace vk {

namespace {

// What the timed heat screen asks of the race panel.
class CronoPanel : public TimedHeatHost {
public:
    CronoPanel(frmConfig& w, RaceRunWindows& windows) : w_(w), windows_(windows) {}
    void refreshHeatGrid() override { w_.tabCurses->heatPlan->Rebind(); }
    void rebuildHeatGrid() override { w_.tabCurses->heatPlan->showStoredAutomaticPlan(); }
    bool mayCloseTimedHeat(const QObject* screen) override { return windows_.askBeforeClosing(screen); }
    void timedHeatClosed() override
    {
        w_.tabCurses->enableRaceControls(true);
        // The 8-lane screens the timed heat fed go with it; the run ends
        // once they have.
        windows_.CerrarCarrera();
    }

private:
    frmConfig& w_;
    RaceRunWindows& windows_;
};

}  // namespace

Status RaceRunWindows::showTimedHeatScreen(int lanes)
{
    return showCronoScreen ? showCronoScreen(lanes) : openCronoScreen(lanes);
}

frmCrono* RaceRunWindows::cronoScreen() const { return crono_; }

Status RaceRunWindows::openCronoScreen(int lanes)
{
    // A screen left from an earlier start goes first (it stays while a
    // pilot's run is under way, and is then shown again).
    if (crono_ && !crono_->close()) {
        crono_->show();
        crono_->raise();
        return {};
    }
    if (!cronoHost_) cronoHost_ = std::make_unique<CronoPanel>(w_, *this);
    auto* screen = new frmCrono(app_, session_, &w_.Link(), cronoHost_.get(), parentForWindow());
    crono_ = screen;
    own(screen);
    screen->laps().interfaceTime = [this](int port, const QString& tiempo, const QString& vuelta, const QString& record,
                                          int activar) {
        if (iface::frmInterface* s = interfaceScreen(port)) {
            s->TiempoInterface(tiempo, vuelta, record, activar);
        }
    };
    screen->show();
    screen->raise();
    screen->activateWindow();
    screen->PreparaTrue(lanes);
    return {};
}

}  // namespace vk
