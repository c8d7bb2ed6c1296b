#pragma once
// Steps shared by the saving of races and of quick races: the name that
// becomes a file name, the race file created from its template, and the
// workspace's race data controls that may hold an old file open.
#include "ErrorInfo.h"
#include "RaceFiles.h"
#include "Texts.h"

#include <QString>

class QLineEdit;

namespace vk {

class frmConfig;

namespace racesave {

// Texts of these steps in both languages:
//   "Pregunta:Datos"       question before a file holding race data is replaced (%1: file name)
//   "Titulo"               its title
const LanguageTable& texts();

// Whether `typed` may name a race: only the characters that the race-name
// box lets through when typed (a pasted name never went through the box's
// key filter); "#" is kept for the end of a quick race's stored name, and the
// name must also make a file name. Otherwise tells the operator why, gives `box` the focus and returns
// false. `storedName` is the name as stored (typed + "#" for a quick race).
bool acceptName(frmConfig& f, QLineEdit* box, const QString& typed, const QString& storedName);

// Releases every race data control of the workspace bound to `path`, so that
// none of them reads or writes a file that is about to be replaced.
void releaseControlsOn(frmConfig& f, const QString& path);

// Whether two paths name the same file.
bool samePath(const QString& a, const QString& b);

struct NewFile {
    bool declined = false;  // the operator kept an old file that holds data: nothing was done
    RaceFiles::Created created;
};
// Creates data/<storedName>.mdb from `kind`'s template. An empty file of that
// name left behind is replaced; one that holds any race data only when the
// operator agrees, and then it is kept as a backup beside the new one. The workspace's
// controls on the old file are released first; a file that is still in use
// fails (err::FileInUse) and stays as it was.
Result<NewFile> createFile(frmConfig& f, const QString& storedName, RaceTemplate kind);

// Tells why createFile failed: the folder data/ or the template of `kind`
// missing, or the template damaged, by its whole path and with what to do
// (RaceFiles::problemText); any other failure through the error reporter.
void reportFileFailure(frmConfig& f, const ErrorInfo& e, RaceTemplate kind);

// Copies the rows of `tables` (participant tables such as PilotsCursa and
// EquipsCursa) of the race file `sourceName` into the new race file
// `targetPath`, through the master database's connection.
Status copyParticipants(frmConfig& f, const QString& sourceName, const QString& targetPath,
                        const QStringList& tables);

// Undoes a file creation after a later step failed; a failure is reported.
void undoFile(frmConfig& f, const RaceFiles::Created& created);

}  // namespace racesave
}  // namespace vk
