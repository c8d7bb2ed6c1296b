#pragma once
// The working folder: slot.mdb, the templates in bases/ and the race files in
// data/. Setting one up creates only what is missing and never touches an
// existing file; the program checks for slot.mdb before it opens it.
#include "ErrorInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace vk {

class Database;
class LanguageTable;

// What keeps the program from working on the master database.
enum class MasterProblem {
    None,
    Missing,     // no file slot.mdb
    Unreadable,  // the file cannot be read (permissions, I/O)
    Damaged,     // not a database, damaged, or not the master database
    Unwritable,  // the file or its folder cannot be written
    DiskFull,    // the disk has no room for the database's log
};

class WorkFolder {
public:
    struct Report {
        QStringList created;  // full paths of the files and folders made
        QStringList kept;     // full paths that existed and were left alone
    };

    // Creates `dir` (when missing), `dir`/slot.mdb, `dir`/bases/ with
    // carreravpt.mdb, CarreraVET.mdb and entrena.mdb, and `dir`/data/, each
    // only where missing. Each file is built aside and moved into place, so a
    // failure never leaves a half-built file under its final name.
    static Result<Report> setup(const QString& dir);

    // dir/slot.mdb, dir/bases, dir/data.
    static QString masterPath(const QString& dir);
    static QString basesPath(const QString& dir);
    static QString dataPath(const QString& dir);

    // Whether the master database is there: err::FileNotFoundDb (3024) with
    // the description "Couldn't find file '<full path>'." when it is not.
    static Status checkMasterDatabase(const QString& dir);
    // The operator's message for a missing master database, with the full
    // path, in language `idioma` (1 Castilian, 2 English).
    static QString missingMasterText(uint8_t idioma, const QString& dir);

    // The tables the master database holds.
    static const QStringList& masterTables();

    // Opens the master database of `dir` for the program: the shared
    // connection that the data controls use. Before anything is written the
    // file is read as it is, on a read-only connection: a file that is no
    // database, fails the database's own check or lacks a master table is
    // Damaged, and nothing is written to it. A sound file is then opened for
    // writing, and a write is begun and rolled back, so that a file or
    // folder that cannot be written is found at once (Unwritable, or
    // DiskFull when the disk has no room left).
    struct MasterOpen {
        std::shared_ptr<Database> db;  // null unless problem is None
        MasterProblem problem = MasterProblem::None;
        ErrorInfo error;               // the failure behind the problem
    };
    static MasterOpen openMaster(const QString& dir);

    // The operator's message for `problem`: which file, what is wrong and
    // what to do, in language `idioma` (2 English, otherwise Castilian).
    static QString masterProblemText(uint8_t idioma, const QString& dir, MasterProblem problem);
    static const LanguageTable& texts();
};

}  // namespace vk
