/*
 * Connects the race panel's buttons and the popup menu's actions to handlers that read the session
 * at the moment of the click, so each opening follows the race that is open then. The result
 * windows are held in QPointers, which turn null once a window is deleted; null therefore means a
 * new one must be made. The prepareWindow hook, when set, runs once for each new window, before it
 * is shown.
 */
#include "StatisticsCommands.h"

#include "Arvendo.h"
#include "Classification.h"
#include "DataControl.h"
#include "RaceSession.h"
#include "TabRaces.h"
#include "TimedHeat.h"
#include "RaceFiles.h"
#include "TrataError.h"
#include "frmConfig.h"
#include "frmCronoR.h"
#include "frmEsPilots.h"
#include "frmGeneral.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

namespace vk {

namespace {

// The heat the classification opens on: the running heat, or with no run
// the race file's current heat (Config.mangaactual); heat 1 before any
// heat has run.
int classificationHeat(const RaceSession& session)
{
    if (const ActiveRun* run = session.activeRun()) return run->MangaEnCurso() > 0 ? run->MangaEnCurso() : 1;
    Recordset* config = session.Config ? session.Config->recordset() : nullptr;
    // The order matters: the record count and the move are only tried on a recordset that exists
    // and is open.
    if (!config || !config->isOpen() || config->RecordCount() == 0 || !config->MoveFirst().ok()) return 1;
    const Result<QVariant> v = config->field(QStringLiteral("mangaactual"));
    // A failed read counts as 0, and so does a null or non-numeric value, so each of them ends as
    // heat 1; a stored 3 gives 3.
    const int heat = v.ok() ? v->toInt() : 0;
    return heat > 0 ? heat : 1;
}

// Compares absolute paths as text, without resolving symbolic links. Two spellings of one file may
// count as different, which only makes mnuPiloto_Click load the race again.
bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}  // namespace

StatisticsCommands::StatisticsCommands(Arvendo& app, RaceSession& session, frmConfig& workspace)
    : QObject(&workspace), app_(app), session_(session), ws_(workspace)
{
    TabRaces* races = ws_.tabCurses;
    connect(races->Command7, &QPushButton::clicked, this, &StatisticsCommands::Command7_Click);
    connect(races->Command10, &QPushButton::clicked, this, &StatisticsCommands::Command10_Click);
    // "Estadística piloto" has no statistics behind it: it is not offered.
    races->Command8->hide();
    races->Command8->setEnabled(false);
    // Actions are matched by object name, so the menu must be filled and named before this
    // constructor runs; an action with another name stays unconnected.
    for (QAction* a : ws_.mnuEsta->actions()) {
        if (a->objectName() == QLatin1String("mnuCrono"))
            connect(a, &QAction::triggered, this, &StatisticsCommands::mnuCrono_Click);
        else if (a->objectName() == QLatin1String("mnuGeneral"))
            connect(a, &QAction::triggered, this, &StatisticsCommands::mnuGeneral_Click);
        else if (a->objectName() == QLatin1String("mnuPiloto"))
            connect(a, &QAction::triggered, this, &StatisticsCommands::mnuPiloto_Click);
    }
}

void StatisticsCommands::Command10_Click() { ws_.mnuEsta->popup(QCursor::pos()); }

void StatisticsCommands::Command7_Click()
{
    // Calling an empty std::function would throw, so a missing handler is reported as an error
    // instead.
    if (!openPracticeStatistics) {
        TrataError(app_, Status::fail(err::InvalidProcedure, QStringLiteral("Estadística general")));
        return;
    }
    openPracticeStatistics(session_.PilotsCursa->DatabaseName());
}

void StatisticsCommands::mnuCrono_Click()
{
    const Result<QString> path = RaceFiles(app_.DirInicial).raceDatabasePath(session_.definition.name);
    if (!path.ok()) {
        TrataError(app_, path.status());
        return;
    }
    const QString file = path.value();
    const bool fresh = crono_.isNull();
    frmCronoR* w = fresh ? new frmCronoR(app_, session_) : crono_.data();
    if (fresh && prepareWindow) prepareWindow(w);
    // The file and the query are set before Refresh, which reads through them. If it fails, a
    // window that was already open stays open.
    w->MangaCrono()->setDatabaseName(file);
    w->MangaCrono()->setRecordSource(timed::kRankingQuery);
    if (Status st = w->MangaCrono()->Refresh(); !st.ok()) {
        TrataError(app_, st);
        // A window that cannot show its race is not left behind hidden.
        if (fresh) delete w;
        return;
    }
    // Stored only after Refresh succeeded, so a new window that failed and was deleted never gets
    // here.
    crono_ = w;
    w->show();
    w->raise();
    w->Form_Activate();
}

void StatisticsCommands::mnuGeneral_Click()
{
    const bool fresh = general_.isNull();
    frmGeneral* w = fresh ? new frmGeneral(app_, session_) : general_.data();
    if (fresh && prepareWindow) prepareWindow(w);
    general_ = w;
    const bool teams = session_.definition.kind.teamRace();
    const int heat = classificationHeat(session_);
    // The lambda keeps a pointer and reads the lane count whenever it is called, so the session
    // must outlive its use by the window.
    RaceSession* s = &session_;
    w->PreparaTrue(teams ? standings::kTeamsRec : standings::kPilotsRec, teams ? standings::kOrderLeading : standings::kOrder,
                   session_.General->DatabaseName(), [s] { return QString::number(s->definition.lanes); }, heat);
    w->show();
    w->raise();
}

void StatisticsCommands::mnuPiloto_Click()
{
    if (!session_.definition.kind.teamRace()) return;
    const QString file = session_.PilotsCursa->DatabaseName();
    if (pilots_.isNull()) {
        pilots_ = new frmEsPilots(app_, file);
        if (prepareWindow) prepareWindow(pilots_);
    } else if (!sameFile(pilots_->raceFile(), file)) {
        // The window open on another race: it shows the race open now.
        pilots_->showRace(file);
    }
    pilots_->show();
    pilots_->raise();
}

}  // namespace vk
