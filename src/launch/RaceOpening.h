#pragma once
// Opening a saved race into the race panel: the rules behind "PANTALLA
// CARRERA" without the panel's boxes. The file is checked before anything
// is bound, so a file of an older layout is refused once instead of failing
// step after step; the race data controls are bound with the opening's
// record sources; the stored settings are read as values; and the heat
// table is rebuilt from the stored plan or from the timed-heat list.
#include "ErrorInfo.h"
#include "Table2D.h"

#include <QString>
#include <QVariant>

namespace vk {

class Arvendo;
class DataControl;
class RaceSession;
class Recordset;

// The message of a race file that cannot be opened (both languages).
inline const QString kOlderRaceFileText = QStringLiteral("La carrera es de una version anterior a la actual");

// The race's stored settings (its one Config row).
struct StoredRaceSettings {
    bool crono = false;          // "Manga Cronometrada"
    bool repeat = false;         // Repeticion other than 1 or Null
    int repeticion = 1;          // NumRepeticiones
    QString carrilCrono;         // "" for Null
    QString cambioCarril;        // "" for Null
    bool agrupacions = false;
    QString numAgrupaciones;     // txtAgrup: "0" when groupings are off
    bool mangaAuto = false;
    bool mangaman = false;
    QString nummangas;           // txtNumMangas when mangaman
};

// Checks that `path` opens as a race database holding every table and
// field the opening and the heat loading read. err::Corrupt (3049) names
// what is missing.
Status checkRaceFile(const QString& path, bool byTeams);

// Binds the race data controls of `session` to `path` with the opening's
// record sources (teams swap the participant tables). Historial's control
// is left alone. PilotsCursa ends on its first row.
Status bindRaceControls(RaceSession& session, const QString& path, bool byTeams);

// Reads the Config row. A Repeticion above 255 is refused (err::Overflow).
Result<StoredRaceSettings> readRaceSettings(DataControl& config);

// The heat plan from the Manga rows (in Ordre order), `lanes` +
// `additional` seats per heat; the last heat is padded with rows holding
// only the heat number. More than 255 seats per heat is refused.
Result<Table2D> rebuildHeatPlan(Recordset& manga, int lanes, int additional);

// The timed-heat list from the MangaCrono rows: row Ordre; a row whose
// Ordre lies outside the list is skipped.
Table2D rebuildTimedList(Recordset& mangaCrono, const QString& timedLane);

// A timed-heat time as the list shows it ("" when it has no display form).
QString timedTimeText(const QVariant& stored);

// What an opening leaves for the race panel.
struct OpenedRace {
    StoredRaceSettings settings;
    bool estadoHasRows = false;  // some heat has a state: frmMangas on, chkCrono off
    bool timedHeatPending = false;  // heat 0 is not "Terminada"
};

// Tells a race file that is missing, is no database or is damaged (a
// failure of RaceFiles::checkRaceFile for `path`) by its whole path and for
// what it is, in the running language; false, with nothing shown, for any
// other failure.
bool tellRaceFileProblem(Arvendo& app, const QString& path, const ErrorInfo& e);

// Opens the race named by the session's definition: checks its file, binds
// the race data controls and reads the settings. A failure is shown once
// and the opening is abandoned: a file that is missing, is no database or
// is damaged by its whole path (RaceFiles::problemText, either kind of
// race); any other failure of a race by pilots as kOlderRaceFileText (OK
// only, no title), of a race by teams through the error reporter.
Result<OpenedRace> openRaceFile(Arvendo& app, RaceSession& session, bool byTeams);

// Rebuilds ArrayMangas after the lane-change list has been checked: the
// timed-heat list while a checked timed heat is pending, else the plan from
// Manga when it has rows; nothing without a stored heat mode or with no rows.
// Returns whether the table was replaced.
Result<bool> rebuildHeatTable(RaceSession& session, const OpenedRace& opened, int lanes, const QString& timedLane);

// The default list of a kind-7 race: "1,2,...,N," ("" for no lanes).
QString sequentialLaneList(int lanes);

}  // namespace vk
