#pragma once
// Finishing a heat and its coma entry, without widgets: the heat marked
// "Terminada", the column General.Pasada added where the race file lacks it,
// the coma table ArrayComa (one row per seat), its key rule, the heat's
// rows of General written on accepting, and the panel's open and closed
// states with the link stopped and resumed around them.
#include "ErrorInfo.h"
#include "SharedTables.h"
#include "Table2D.h"

#include <QString>
#include <functional>
#include <optional>

namespace vk {

class Arvendo;
class Database;
class HeatAnswers;
class HeatTally;
class RaceSession;

// The coma stored in General for a pilot and a heat; none when the pilot
// has no row for it. A stored Null reads as an empty text.
using StoredComa = std::function<std::optional<QString>(const QString& code, int manga)>;

// ArrayComa for heat `manga`: one row per seat of ArrayEntre (three rows
// each); the seat's plan row gives code and name, ArrayEntre its total over
// the real lanes and its final lane, `stored` its coma (0 when none). An
// empty seat's row stays empty.
Table2D comaRows(const Table2D& plan, const Table2D& entre, int manga, int seatsPerHeat, int lanes, bool quick,
                 const StoredComa& stored);

// The coma grid's key rule: Enter, Backspace and the digits pass.
bool comaKeyAccepted(QChar key);

// Adds General.Pasada (Integer, not required) when the file lacks it, and
// the lanes' columns TVueltas, Carril and Tiempo 1 .. lanes likewise.
Status ensurePasadaColumn(Database& db, int lanes);

// Writes pilot `row` of ArrayComa into General for heat `manga`: the row
// (CodiPilot, Pasada) made when missing, Coma, per real lane TVueltas,
// Carril and Tiempo (Null without laps) as the race's `tally` counts them,
// and TotalVueltas the sum of the lanes' laps. One transaction.
Status saveComaRow(Database& db, const Table2D& arrayComa, int row, int manga, int lanes, const HeatTally& tally);
// The same inside a transaction of the caller's.
Status writeComaRow(Database& db, const Table2D& arrayComa, int row, int manga, int lanes, const HeatTally& tally);
// Every pilot's row of `arrayComa`, the heat's columns added first where the
// file lacks them: the heat's result, inside a transaction of the caller's.
Status writeComaRows(Database& db, const Table2D& arrayComa, int manga, int lanes, const HeatTally& tally);

struct ComaHooks {
    // The workspace's reader and decoder off (the panel opens) ...
    std::function<void()> stopLink;
    // ... and, when it closes, what the port took meanwhile captured but
    // never decoded, the buffer emptied, both on again.
    std::function<void()> resumeLink;
    // Activa of the race screen.
    std::function<void()> activa;
    // The panel shown or hidden.
    std::function<void(bool)> showPanel;
    std::function<void(bool)> busy;
    std::function<void(const ErrorInfo&)> report;
};

// Before the heat is finished, `answers` says whether the heat is still
// where the command found it (nothing is done if not).
class ComaEntry {
public:
    ComaEntry(Arvendo& app, RaceSession& session, HeatAnswers& answers) : app_(app), session_(session), answers_(answers) {}
    ComaHooks hooks;
    // The race screen's message table (entries 11 and 13).
    std::function<QString(int)> mensaje;

    // Command6_Click: true when the panel opened.
    bool Command6_Click();
    // Command9_Click: saves every pilot's row and closes.
    void Command9_Click();
    // Command14_Click: asks about unsaved edits, closes; false when the
    // operator cancelled.
    bool Command14_Click();
    // The lap counter ran the heat on over the panel: it closes without a
    // result and without finishing the heat, the link on again.
    void withdraw();

    bool visible() const { return visible_; }
    // A key pressed in the grid: marks the panel modified; false discards it.
    // A null `key` stands for a key that types nothing (arrows, Tab,
    // Delete): it marks the panel and passes.
    bool keyPress(QChar key);
    // After a cell edit: a blank coma becomes 0.
    void afterEdit(int row);
    // The panel is open with comas the race file does not hold: edited and
    // not accepted, or never accepted for this heat (no pilot of it has a
    // result row).
    bool unsaved();
    bool ComaModificada = false;

private:
    Result<std::shared_ptr<Database>> database();
    void report(const Status& s);

    Arvendo& app_;
    RaceSession& session_;
    HeatAnswers& answers_;
    bool visible_ = false;
};

}  // namespace vk
