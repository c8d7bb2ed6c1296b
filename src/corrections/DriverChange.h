#pragma once
// The driver change of a team race as the roster window applies it: the
// stint log, the team's lane panel on the 40-panel screen (driver's name and
// code, label colour) and the team summary's current driver. Without
// widgets of its own: the panels and the summary come from the caller.
#include "ErrorInfo.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vk {

class Database;

namespace iface {
class InterfacePanel;
}

namespace corrections {

// The pilot chosen in the roster window's pilots list.
struct ChosenDriver {
    int64_t codi = 0;       // PilotsCursa.Codi
    QString nom;
    QString cognoms;
    int64_t codiEquip = 0;  // PilotsCursa.CodiEquip
};

struct DriverChangeContext {
    // The lane panels of the running heat's seats, in panel order.
    std::vector<iface::InterfacePanel*> panels;
    // Writes the change's rows (recordDriverChange's work) to the race file:
    // in the program, one step of its journal, after the laps before it. An
    // error only when the change is given up (held for the disk, it goes on).
    std::function<Status(std::function<Status(Database&)> work)> writeStep;
    int heat = 0;            // MangaEnCurso
    // The run of the lap counter the new driver takes the car at (the one
    // running now; none between segments).
    std::optional<int> run;
    QDateTime now;
    // The teams of the running heat's seats, as the run holds them: a team
    // among them is on the track. Empty: the teams on the panels.
    std::vector<int64_t> teamsOnTrack;
    // The run takes the team's new driver (a team on the track only).
    std::function<void(int64_t team, int64_t driver)> driverChanged;
    // ResumAfegirPilot of the team summary; unset while a quick race runs.
    std::function<Status(int32_t codi, const QString& nom)> resumAfegirPilot;
};

// Without a chosen driver nothing is written and the change fails. With one:
// the stint log and, with `reattribute`, the team's laps of the running run
// (recordDriverChange, one transaction, or one step of the journal); then the first panel
// carrying the team's code shows the driver ("Nom Cognoms", his code, label
// colour 0); then the summary's current driver. A failing stint log leaves
// panels and summary as they were.
Status changeDriver(const std::optional<ChosenDriver>& driver, bool reattribute, const DriverChangeContext& ctx);

}  // namespace corrections
}  // namespace vk
