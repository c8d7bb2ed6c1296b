#pragma once
// The import of pilots, or of pilots with their teams, from a workbook into
// the master database and the open race's database. An import replaces, it
// does not merge: it asks first, then empties the tables and enters every
// pilot of the list, numbered 1, 2, 3 in row order.
//
// The import changes both files or neither, also on a disk that fills up
// on the way: the race's change is written whole into a copy of its file,
// which takes the race file's place (a rename, needing no room) together
// with the master's commit; when that commit fails the old file takes its
// place back. A failed import names the file it could not write.
//
// An import into a race that holds results (laps, started or finished
// heats, classification, timed heat laps) is refused: it would number the
// entrants anew while the results keep the old codes.
#include "Arvendo.h"
#include "Database.h"
#include "ErrorInfo.h"
#include "ImportRows.h"
#include "Texts.h"
#include "Workbook.h"

#include <QString>
#include <memory>
#include <optional>

namespace vk {
class Recordset;
}

namespace vk::sheets {

class SpreadsheetImport {
public:
    // `race` may be null: then only the master tables are written.
    SpreadsheetImport(Arvendo& app, std::shared_ptr<Database> master, std::shared_ptr<Database> race);

    // Pilots import: replaces the master Pilots and the race's PilotsCursa.
    // The members of the master teams (PilotsEquip) follow their pilots to
    // the new codes by first name and surnames; members that are not in
    // the list, or not uniquely, are taken out of their teams.
    Status ImportaPilotsExcel(const QString& path);
    // Teams import: replaces the master PilotsEquip, Pilots and Equips and
    // the race's EquipsCursa and PilotsCursa.
    Status ImportaEquipsExcel(const QString& path);

    // Text-file import (the hidden "Importar CSV"): adds the file's pilots
    // under their own codes to Pilots and PilotsCursa, emptying nothing; a
    // code Pilots already holds is told and skipped. One transaction per
    // database, as the other imports.
    Status ImportaPilotsTexto(const QString& path);

    // After a call: the operator answered No to the question, nothing changed.
    bool declined() const { return declined_; }
    // After a call: the import was refused, the operator was told why (the
    // race holds results, or a cell of the list is longer than its field
    // takes) and nothing changed.
    bool refused() const { return refused_; }
    // After a failed call: the file (slot.mdb or the race's) that could not
    // be written, empty when the failure came before any writing; and, in
    // the unlikely case that the old race file could not take its place
    // back after the master's commit failed, notRestored() (the race then
    // holds the imported entrants; notRestoredText tells it).
    const QString& failedFile() const { return failedFile_; }
    bool notRestored() const { return notRestored_; }
    // After a call: the connections to the race file that did not open
    // again once its new file was in place (both files hold the import).
    const std::optional<ErrorInfo>& reopenFailure() const { return reopenFailure_; }
    // After a failed call: the workbook could not be read (the status
    // carries the error), and why, for unreadableText().
    bool unreadable() const { return !problem_.key.isEmpty(); }
    const WorkbookProblem& workbookProblem() const { return problem_; }
    int pilotsImported() const { return pilots_; }
    int teamsImported() const { return teams_; }

    // The texts of the import in both languages:
    //   "Pregunta:Pilots", "Pregunta:Equips"            questions with a race
    //   "Pregunta:PilotsMaestro", "Pregunta:EquipsMaestro"  without a race
    //   "Titulo"                                         title of the questions
    static const LanguageTable& texts();
    // "El código " & n & " ya existe. No se añadirá el piloto." (both languages).
    static QString codeExistsText(qint64 code);
    // The question before an import: how many pilots (and teams) it enters,
    // then what it replaces.
    static QString questionText(uint8_t idioma, bool teams, bool withRace, int pilots, int teamCount);
    // The operator's message for a workbook that cannot be read: its name
    // and why, and that nothing has been imported.
    static QString unreadableText(uint8_t idioma, const QString& path, const WorkbookProblem& why);
    // Why a list with the cell `cell` too long is refused: the workbook's
    // name, the row, the column, its length and the limit.
    static QString tooLongText(uint8_t idioma, const QString& path, const TooLongCell& cell);
    // Why an import into the race `race`, which holds results, is refused.
    static QString resultsText(uint8_t idioma, bool teams, const QString& race);
    // The old race file could not take its place back after the master's
    // commit failed: the race holds the imported participants.
    static QString notRestoredText(uint8_t idioma, const QString& race);
    // A failed import: the file it could not write and why (`why` the
    // failure), and that both files stay as they were (`race` the race's
    // name, empty without a race).
    static QString notWrittenText(uint8_t idioma, const QString& file, const ErrorInfo& why, const QString& race);

    // For tests, never set by the program: the commit of the second file
    // (the master) fails with `error`, rolled back as a failed commit is.
    void failSecondCommitForTest(ErrorInfo error) { secondCommitFault_ = std::move(error); }

private:
    enum class Kind { Pilots, Teams };
    Status run(const QString& path, Kind kind);
    // Runs `write` on the master and on a copy of the race file, then puts
    // the copy in the race file's place together with the master's commit:
    // all or nothing across both files.
    template <class F>
    Status transact(F&& write);
    Status masterCommit();
    // Which file a failed step of `write` was writing.
    enum class FileRole { None, Master, Race };
    Status inMaster(Status st);
    Status inRace(Status st);
    uint8_t idioma() const;
    QString raceName() const;  // of the race file, "" without a race
    Status write(const QList<ImportRow>& rows, Kind kind);
    Status emptyImportTables(bool teams);
    Status enterImportRows(const QList<ImportRow>& rows, bool teams);
    Status followRenumberedPilots(const QList<ImportRow>& rows);
    // The master Pilots and, with a race, its PilotsCursa, open for writing.
    struct PilotTables {
        std::unique_ptr<Recordset> pilots;
        std::unique_ptr<Recordset> pilotsCursa;  // null without a race
    };
    Result<PilotTables> pilotTables();
    // A pilot into the master Pilots (a code already there is told and
    // skipped) and into the race's PilotsCursa when missing there.
    Status enterMasterPilot(Recordset& pilots, qint64 code, const QString& nom, const QString& cognoms,
                            const QString& club);
    Status enterRacePilot(Recordset* pilotsCursa, qint64 code, const QString& nom, const QString& cognoms);

    Arvendo& app_;
    std::shared_ptr<Database> master_;
    std::shared_ptr<Database> race_;
    bool declined_ = false;
    bool refused_ = false;
    WorkbookProblem problem_;
    std::optional<ErrorInfo> secondCommitFault_;
    FileRole writeFailedIn_ = FileRole::None;
    QString failedFile_;
    bool notRestored_ = false;
    std::optional<ErrorInfo> reopenFailure_;
    int pilots_ = 0;
    int teams_ = 0;
};

// Entry points for the workspace's "Importar Excel" buttons of the pilots
// panel (Command21) and of the teams panel (Command24). They open the
// workbook, ask before anything is replaced and import. Declining the
// question returns success with nothing changed. On failure nothing changed
// and the status carries the error for TrataError.
//
// Pass the connections the window's data controls use (`Pilots.database()`
// for the master, `PilotsCursa.database()` for the open race, null when no
// race is open); afterwards refresh Pilots and PilotsCursa, and after the
// teams import also Equips, PilotsE and EquipsCursa.
Status importPilotsFromWorkbook(const QString& path, std::shared_ptr<Database> master,
                                std::shared_ptr<Database> race, Arvendo& app);
Status importTeamsFromWorkbook(const QString& path, std::shared_ptr<Database> master,
                               std::shared_ptr<Database> race, Arvendo& app);

}  // namespace vk::sheets
