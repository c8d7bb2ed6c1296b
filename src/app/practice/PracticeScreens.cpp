#include "PracticeScreens.h"

#include "ConfigTexts.h"

#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "LapCounterLink.h"
#include "LinkTexts.h"
#include "PanelLibraries.h"
#include "PracticeLanes.h"
#include "RaceServices.h"
#include "RaceSession.h"
#include "TabRaces.h"
#include "TrataError.h"
#include "frmConfig.h"
#include "frmEntrena.h"
#include "frmEntrenaGen.h"
#include "frmInterface.h"

#include <QPushButton>

namespace vk {

PracticeScreens::PracticeScreens(frmConfig& workspace, panels::PanelLibraries& libraries, RunWindows& runWindows,
                                 HistorialWriter& writer)
    : QObject(&workspace),
      w_(workspace),
      libraries_(libraries),
      runWindows_(runWindows),
      writer_(writer),
      run_(std::make_unique<practice::PracticeRun>(workspace.app(), workspace.session(), writer_))
{
    run_->addObserver(this);
}

PracticeScreens::~PracticeScreens()
{
    w_.Link().unregisterRun(link::RunKind::Practice, run_.get());
    delete screen_.data();
    delete statistics_.data();
}

Status PracticeScreens::showPracticeScreen(int lanes)
{
    Arvendo& app = w_.app();
    if (lanes < 1 || lanes > practice::kMaxLanes) {
        // The operator is told here; the start has nothing more to report.
        app.dialogs().msgBox(frmEntrena::texts().text(QStringLiteral("Lanes"), app.Idioma == Arvendo::English ? 2 : 1),
                             mb::Exclamation);
        return {};
    }
    if (!screen_) {
        const panels::PanelClass* cls = libraries_.require(app, panels::quorvinControl());
        QWidget* parent = windowParent ? windowParent() : nullptr;
        screen_ = new frmEntrena(app, w_.session(), *run_, cls, parent);
        screen_->workspaceMensaje = [&app](int n) {
            return workspaceTexts().text(QStringLiteral("Mensajes:%1").arg(n), app.Idioma);
        };
        screen_->nextTurn = nextTurn;
        // The questions of the windows the teardown closes, while nothing
        // closes yet and the link still takes the laps.
        screen_->mayUnload = [this] { return runWindows_.askBeforeClosing(screen_.data()); };
        screen_->unloaded = [this] { screenUnloaded(); };
        screen_->showDebug = [this, &app] {
            if (showDebug) showDebug();
            else TrataError(app, unwiredService(QStringLiteral("PracticeScreens::showDebug")));
        };
        w_.Link().registerRun(link::RunKind::Practice, run_.get());
        if (prepareWindow) prepareWindow(screen_);
    }
    screen_->PreparaTrue(lanes);
    screen_->show();
    screen_->raise();
    return {};
}

void PracticeScreens::screenUnloaded()
{
    Arvendo& app = w_.app();
    w_.Link().stopTimers();
    w_.Link().unregisterRun(link::RunKind::Practice, run_.get());
    (void)writer_.flush();
    // The screen's turn ends: a practice started again begins a new one.
    if (Status st = run_->leave(); !st.ok()) app.GravedadError = TrataError(app, st);
    if (Status st = dc::refresh(w_.session().PilotsCursa); !st.ok()) app.GravedadError = TrataError(app, st);
    w_.syncGrids(w_.session().PilotsCursa);
    runWindows_.CerrarCarrera();
}

void PracticeScreens::practiceLap(const practice::PracticeLap& lap)
{
    // The row the practice file refused waits, and is tried again every
    // second, whether or not more laps come (told once by the link).
    if (lap.pilot && !lap.written.ok()) {
        const QString name = QStringLiteral("PracticeScreens::lapsHeld");
        if (lapsHeld)
            lapsHeld();
        else
            w_.Link().fault(name, unwiredService(name));
    }
    if (!counter_code::fourPort(w_.Link().ModeloContaVoltes())) return;
    if (!interfaceScreen) return unwiredOnTheLapRoad();
    // The 8-lane screen has lanes 1 to 8: laps on higher lanes reach none.
    if (lap.lane > 7) return;
    if (iface::frmInterface* s = interfaceScreen(lap.event.port))
        s->TiempoInterface(lap.interfaceTime(), lap.lapsText, lap.interfaceRecord(), lap.lane);
}

void PracticeScreens::practicePhase(const link::PhaseEvent& e)
{
    // The lamps of the 8-lane screen of the tick's port follow the countdown,
    // the green, the end of the pause and the end, as in a race.
    if (!e.lamps()) return;
    if (!interfaceScreen) return unwiredOnTheLapRoad();
    if (iface::frmInterface* s = interfaceScreen(e.port)) s->phaseLamps(static_cast<uint8_t>(e.phase));
}

void PracticeScreens::unwiredOnTheLapRoad()
{
    // Told after the decoder's tick, once, as the link's own faults are.
    const QString name = QStringLiteral("PracticeScreens::interfaceScreen");
    w_.Link().fault(name, unwiredService(name));
}

void PracticeScreens::openStatistics(const QString& file)
{
    Arvendo& app = w_.app();
    if (!statistics_) {
        QWidget* parent = windowParent ? windowParent() : nullptr;
        statistics_ = new frmEntrenaGen(app, w_.session(), parent);
        if (prepareWindow) prepareWindow(statistics_);
    }
    DataControl* c = statistics_->Carrera();
    c->setDatabaseName(file);
    c->setRecordSource(QStringLiteral("Agrupar_Tiempos"));
    if (Status st = c->Refresh(); !st.ok()) app.GravedadError = TrataError(app, st);
    statistics_->PreparaTrue();
    statistics_->show();
    statistics_->raise();
}

}  // namespace vk
