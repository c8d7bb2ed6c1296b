#pragma once
// The common error reporter: chooses a box by error number and language.
#include "Dialogs.h"
#include "ErrorInfo.h"

#include <QString>
#include <cstdint>

namespace vk {

class Arvendo;

// Line break inside the reporter's boxes: LF then CR.
inline const QString kErrLineBreak = QStringLiteral("\n\r");

struct ErrorReport {
    bool show = false;
    QString text;
    QString title;  // empty: the application title
    int flags = mb::OKOnly;
    int16_t severity = 0;
};

// What the reporter shows for `e` in language `idioma`, without showing it.
ErrorReport buildErrorReport(uint8_t idioma, const ErrorInfo& e);

// Shows the report (if any), stores the severity in GravedadError and
// returns it.
int16_t TrataError(Arvendo& app, const ErrorInfo& e);
inline int16_t TrataError(Arvendo& app, const Status& s) { return s.ok() ? 0 : TrataError(app, s.error()); }

// The same for the steps a run takes by itself (the lap counter's laps and
// phases, the heat's moves and stored state, the classification's refresh),
// which all meet the run's race file: a file that cannot be written
// (err::ReadOnlyDb naming it) or whose disk refused a write (full or
// failing, err::DiskFullDb and err::DiskIoDb naming it) is told once,
// however many of them meet it, until fileWritable() says it took writes
// again.
int16_t TrataErrorOnce(Arvendo& app, const ErrorInfo& e);
inline int16_t TrataErrorOnce(Arvendo& app, const Status& s) { return s.ok() ? 0 : TrataErrorOnce(app, s.error()); }
// The file `path` took writes again: the next time it cannot be written is
// told.
void fileWritable(Arvendo& app, const QString& path);
}  // namespace vk
