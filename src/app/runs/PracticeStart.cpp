// The practice panel's start: the race file bound, the practice screen
// shown for the lanes, the 8-lane screen for the interface model.
#include "RaceRunWindows.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "LapCounterLink.h"
#include "RaceSession.h"
#include "TabRaces.h"
#include "TrataError.h"

namespace vk {

void RaceRunWindows::btnGO_Click()
{
    // 1. Link start; 2. the practice file's lap table; 3. to 5. the screen.
    w_.Link().startRun();
    const TabRaces& t = *w_.tabCurses;
    session_.Carrera->setDatabaseName(app_.path(QStringLiteral("data\\") + t.raceName() + QStringLiteral(".mdb")));
    session_.Carrera->setRecordSource(QStringLiteral("historial"));
    report(session_.Carrera->Refresh());
    bool ok = false;
    const int lanes = t.lanesText().trimmed().toInt(&ok);
    if (!ok || lanes < 0 || lanes > 255)
        report(Status::fail(err::TypeMismatch, QStringLiteral("txtCursa(1): '") + t.lanesText() + QLatin1Char('\'')));
    else if (showPracticeScreen)
        report(showPracticeScreen(lanes));
    else
        missing(QStringLiteral("frmEntrena"));
    // 6. The 8-lane interface screen for the interface model, whatever the lanes.
    if (w_.modelIndex() == 2) {
        showInterface();
        app_.run.ModeloInterface = 0;
    }
}

}  // namespace vk
