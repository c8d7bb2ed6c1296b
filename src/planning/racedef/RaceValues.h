#pragma once
// Saving the race values of the race panel into the race file: the
// lane-change list, the timed heat and its lane, the passes and the
// groupings. The first save of a race also prepares its file for running
// (the per-lane columns of General and the first EstadoCarrera row); it is
// one transaction, so a failure leaves the file as it was.
#include "ErrorInfo.h"

#include <QString>
#include <QVariant>

namespace vk {

class Database;

// Whether the timed heat's lane (a number, already checked as such) is a
// lane of the race: 1 to `lanes`.
bool timedLaneFits(const QString& text, int lanes);

struct RaceValuesInput {
    int lanes = 0;           // txtCursa(1)
    QString list;            // txtCambioCarril, normalised and checked
    bool timed = false;      // chkCrono
    QString timedLane;       // txtCarrilCrono
    bool repeat = false;     // ChkRepeticion
    QString passes;          // txtRep
    bool groupings = false;  // chkAgrup
    QString groups;          // txtAgrup
};

struct SavedRaceValues {
    bool firstSave = false;
    bool crono = false;      // Config.crono as stored
    QVariant carrilCrono;    // Config.CarrilCrono as stored
    int passes = 1;          // NumRepeticiones
    int groups = 0;          // NumAgrupacions
};

// The passes and groupings as they will be stored, or the error that stops
// the save (type mismatch for a text that is no number, overflow outside a
// byte; passes run from 1).
Result<int> passesOf(const RaceValuesInput& in);
Result<int> groupsOf(const RaceValuesInput& in);

// Writes the values into `db` (the race file) in one transaction.
Result<SavedRaceValues> saveRaceValues(Database& db, const RaceValuesInput& in);

}  // namespace vk
