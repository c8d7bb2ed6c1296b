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

}  // namespace vk
