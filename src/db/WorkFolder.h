#pragma once
// The working folder: slot.mdb, the templates in bases/ and the race files in
// data/. Setting one up creates only what is missing and never touches an
// existing file; the program checks for slot.mdb before it opens it.
#include "ErrorInfo.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk {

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
};

}  // namespace vk
