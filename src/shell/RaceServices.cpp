#include "RaceServices.h"

#include "TrataError.h"

namespace vk {

class RaceServices::Unwired : public RunLauncher, public HeatLoad, public RunWindows {
public:
    explicit Unwired(Arvendo& app) : app_(app) {}
    void startRace() override { report(QStringLiteral("btnGOC_Click")); }
    void startQuickRace() override { report(QStringLiteral("Command17_Click")); }
    Status loadHeat(const QString&, int) override { return Status(unwired(QStringLiteral("CargaManga"))); }
    void CerrarCarrera() override { report(QStringLiteral("CerrarCarrera")); }
    // No run windows, no laps counted: nothing is held.
    bool mayCloseWorkspace() override { return true; }

private:
    void report(const QString& procedure) { TrataError(app_, unwired(procedure)); }
    Arvendo& app_;
};

RaceServices::RaceServices(Arvendo& app) : unwired_(std::make_unique<Unwired>(app)) {}

RaceServices::~RaceServices() = default;

RunLauncher& RaceServices::launcher() { return launcher_ ? *launcher_ : *unwired_; }
HeatLoad& RaceServices::heatLoad() { return heatLoad_ ? *heatLoad_ : *unwired_; }
RunWindows& RaceServices::runWindows() { return runWindows_ ? *runWindows_ : *unwired_; }

ErrorInfo RaceServices::unwired(const QString& procedure)
{
    return ErrorInfo{err::InvalidProcedure, procedure + QStringLiteral(": not available (service not wired)")};
}

}  // namespace vk
