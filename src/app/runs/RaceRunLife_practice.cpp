// The practice panel's start: the race file bound, the practice screen
// shown for the lanes, the 8-lane screen for the interface model.
#include "RaceRunLife.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "LapCounterLink.h"
#include "RaceSession.h"
#include "PracticePanel.h"
#include "TabRaces.h"
#include "RaceFiles.h"
#include "TrataError.h"

namespace vk {

void RaceRunLife::btnGO_Click()
{
    // A run already on keeps its files: it is closed first.
    if (w_.refuseWhileRunning(w_.tabCurses->raceName())) return;
    // The practice, its file and its lanes fixed for as long as it runs: the
    // races the workspace shows meanwhile do not touch it. A practice is no
    // quick race, whatever ran before it.
    const TabRaces& t = *w_.tabCurses;
    bool ok = false;
    const int lanes = t.lanesText().trimmed().toInt(&ok);
    RunDefinition fixed;
    fixed.kind = RunDefinition::Kind::Practice;
    fixed.raceName = t.raceName();
    fixed.lanes = ok ? lanes : 0;
    fixed.raceKind = session_.definition.kind;
    fixed.byTeams = session_.definition.byTeams;
    fixed.model = w_.counterModel();
    startPractice(fixed, ok, t.lanesText());
}

void RaceRunLife::practiceNextTurn()
{
    // The turn after this one, of the practice that runs: its own lanes and
    // participants, whatever the race panel shows now.
    const ActiveRun* run = session_.activeRun();
    if (!run || run->definition().kind != RunDefinition::Kind::Practice) return;
    // A copy: the next turn starts a new run.
    const RunDefinition fixed = run->definition();
    if (!w_.tabCurses->practice->rotateTurn(fixed.lanes, fixed.byTeams)) return;
    startPractice(fixed, true, QString::number(fixed.lanes));
}

void RaceRunLife::startPractice(const RunDefinition& fixed, bool lanesRead, const QString& lanesText)
{
    session_.beginRun(fixed);
    const int lanes = fixed.lanes;
    // 1. Link start; 2. the practice file's lap table; 3. to 5. the screen.
    startLink();
    // A name that makes no race file binds no file: nothing is written elsewhere.
    const Result<QString> raceFile = RaceFiles(app_.DirInicial).raceDatabasePath(fixed.raceName);
    if (!raceFile.ok()) report(raceFile.status());
    session_.Carrera->setDatabaseName(raceFile.ok() ? raceFile.value() : QString());
    session_.Carrera->setRecordSource(QStringLiteral("historial"));
    report(session_.Carrera->Refresh());
    if (!lanesRead || lanes < 0 || lanes > 255)
        report(Status::fail(err::TypeMismatch, QStringLiteral("txtCursa(1): '") + lanesText + QLatin1Char('\'')));
    else if (showPracticeScreen)
        report(showPracticeScreen(lanes));
    else
        missing(QStringLiteral("frmEntrena"));
    // 6. The 8-lane interface screen for the interface model, whatever the lanes.
    if (fixed.model.interfaceUnit()) screens_.showInterface();
}

}  // namespace vk
