/*
 * Creates, connects and tears down the windows of a run, and is the host that the launch, the
 * screens and the corrections call back into. loadRaceScreen builds the race screen together with
 * its heat loader, seat panels and run object, and cargaManga works only after it. Laps and phases
 * then come in through raceLap and racePhase and are passed on to the screens. Manual corrections
 * flush the lap writer first, then change the race file and the tables. When the race screen goes,
 * the run object goes with it and the workspace gets its controls back.
 */
#include "RaceRunWindows.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "HeatLoading.h"
#include "RaceHeatLink.h"
#include "HistorialWriter.h"
#include "RaceLapSteps.h"
#include "Inter32LanePanels.h"
#include "Inter32SeatPanels.h"
#include "LapCounterLink.h"
#include "LiveClassification.h"
#include "RacePanel.h"
#include "RaceSession.h"
#include "RaceTables.h"
#include "TDBGrid.h"
#include "TabQuickRace.h"
#include "TabRaces.h"
#include "HeatPlanPanel.h"
#include "TeamSummary.h"
#include "TrataError.h"
#include "WindowRegistry.h"
#include "frmCarreraGen.h"
#include "frmCarreraVPT.h"
#include "frmCrono.h"
#include "frmDebug.h"
#include "frmGeneral.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "Clock.h"
#include "Database.h"
#include "DriverChange.h"
#include "LapCorrection.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "LaneChange.h"
#include "ManualEntry.h"
#include "RaceScreenModel.h"
#include "Inter32Board.h"
#include "LaneDisplays.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace vk {

namespace {
// The run object is registered and unregistered with the link under this name, and loadHeat
// compares with it to decide whether a heat is really loaded, so the uses must stay the same text.
const QString kRaceScreen = QStringLiteral("frmCarreraVPT");

// What the timed heat screen asks of the race panel.
class CronoPanel : public TimedHeatHost {
public:
    explicit CronoPanel(frmConfig& w) : w_(w) {}
    void refreshHeatGrid() override { w_.tabCurses->heatPlan->Rebind(); }
    void rebuildHeatGrid() override
    {
        // Neither option, then "Automático", whose click builds the grid
        // from the new Manga rows.
        TabRaces& t = *w_.tabCurses;
        for (QRadioButton* b : t.optMangaC) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusiveness is lifted for the moment of clearing and then put back.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
        t.optMangaC[0]->setChecked(true);
        // setChecked does not emit clicked, so the click procedure has to be called by hand.
        t.heatPlan->optMangaC_Click(0);
        t.cmdSaveMangas->setEnabled(false);  // the grid shows the plan just stored
    }
    void timedHeatClosed() override { w_.tabCurses->enableRaceControls(true); }

private:
    frmConfig& w_;
};
}  // namespace

// Members are initialised in the order of their declaration, not of this list. classification_
// takes *summary_, so summary_ must be declared before it.
RaceRunWindows::RaceRunWindows(frmConfig& workspace, iface::InterfacePanelSource& panels)
    : QObject(&workspace),
      w_(workspace),
      app_(workspace.app()),
      session_(workspace.session()),
      panelSource_(panels),
      summary_(std::make_unique<TeamSummary>(workspace.session())),
      classification_(std::make_unique<LiveClassification>(workspace.app(), workspace.session(), *summary_)),
      interfaces_(std::make_unique<iface::InterfaceScreens>(workspace.app())),
      writer_(std::make_unique<HistorialWriter>(workspace.session().Carrera))
{
    launch_ = std::make_unique<RaceLaunch>(app_, session_, *summary_, *this);
    wireQuickRace();
    interfaces_->setRaceScreen(this);
    interfaces_->setRunWindows(this);
    RaceServices& services = app_.services();
    // The same object fills three roles in the services. The destructor withdraws each one
    // separately, since another object may have taken over any of them in the meantime.
    services.setLauncher(this);
    services.setHeatLoad(this);
    services.setRunWindows(this);
    connect(w_.tabCurses->btnGO, &QPushButton::clicked, this, &RaceRunWindows::btnGO_Click);
    heatLink_ = std::make_unique<RaceHeatLink>(w_, *this);
    // Default for the race screen's buttons. heatCommand calls whatever is stored here, so it can
    // be replaced without touching the screen.
    heatOperation = [](frmCarreraVPT& screen, const QString& button) { screen.heatCommand(button); };
}

RaceRunWindows::~RaceRunWindows()
{
    // The services go with the workspace, unless someone else holds them now.
    RaceServices& services = app_.services();
    // The cast selects the base whose address was registered, since the bases of one object can
    // lie at different addresses.
    if (&services.launcher() == static_cast<RunLauncher*>(this)) services.setLauncher(nullptr);
    if (&services.heatLoad() == static_cast<HeatLoad*>(this)) services.setHeatLoad(nullptr);
    if (&services.runWindows() == static_cast<vk::RunWindows*>(this)) services.setRunWindows(nullptr);
    // The windows go before the tables and the classification they show.
    dropHeatRun();
    // A window that was deleted earlier has left a null pointer here, and deleting null does
    // nothing. The same holds for a window listed twice.
    for (const QPointer<QWidget>& p : tracked_)
        delete p.data();
    // Usually empty by now, because deleting the current race screen runs its destroyed handler,
    // which resets the loader too.
    loader_.reset();
}

void RaceRunWindows::dropHeatRun()
{
    // Can be called repeatedly: with no run object there is nothing to undo.
    if (!heatRun_) return;
    // Unregistered before it is destroyed, so the link is not left with a pointer to a dead run.
    // The lap summary and the trace go after the run object, which was given plain pointers to
    // them as observers.
    w_.Link().unregisterRun(kRaceScreen, heatRun_.get());
    heatRun_.reset();
    lapSummary_.reset();
    trace_.reset();
}

void RaceRunWindows::setCommandPort(iface::CommandPort* port)
{
    // Kept for a 40-panel screen created later, which gets it in loadInter32. The calls below
    // bring the screens that are already loaded up to date, over the four port numbers 0 to 3.
    commandPort_ = port;
    interfaces_->setPort(port);
    for (int p = 0; p < 4; ++p)
        if (iface::frmInterface* s = interfaces_->loaded(p)) s->setPort(port);
    if (inter32_) inter32_->setPort(port);
}

frmCarreraVPT* RaceRunWindows::raceScreen() const { return raceScreen_; }
iface::frmInter32* RaceRunWindows::inter32() const { return inter32_; }
frmCarreraGen* RaceRunWindows::standings() const { return standings_; }

void RaceRunWindows::report(const Status& s)
{
    // An ok status passes silently, so a call can be wrapped in report without testing it first.
    if (!s.ok()) app_.GravedadError = TrataError(app_, s);
}

void RaceRunWindows::missing(const QString& what)
{
    report(Status::fail(err::InvalidProcedure, what + QStringLiteral(" is not available in this version")));
}

QWidget* RaceRunWindows::parentForWindow() const { return windowParent_ ? windowParent_() : nullptr; }

void RaceRunWindows::track(QWidget* w)
{
    // Pointers to deleted windows are cleared out whenever a window is added. The list may hold a
    // window more than once.
    tracked_.removeAll(nullptr);
    tracked_ << w;
}

// ---------------------------------------------------------------------------
// The workspace's procedures

void RaceRunWindows::btnGOC_Click() { launch_->btnGOC_Click(); }

void RaceRunWindows::startQuickRace() { quickLaunch_->Command17_Click(); }

void RaceRunWindows::openPractice() { missing(QStringLiteral("CargaEntrenos")); }

Status RaceRunWindows::loadHeat(const QString& formulario, int manga)
{
    if (formulario == kRaceScreen) return cargaManga(manga);
    // For another screen the heat number is merely noted; no rows are read.
    app_.run.MangaEnCurso = manga;
    return {};
}

void RaceRunWindows::btnGO_Click()
{
    // 1. Link start; 2. the practice file's lap table; 3. to 5. the screen.
    w_.Link().startRun();
    TabRaces& t = *w_.tabCurses;
    session_.Carrera->setDatabaseName(app_.path(QStringLiteral("data\\") + t.txtCursa[0]->text() + QStringLiteral(".mdb")));
    session_.Carrera->setRecordSource(QStringLiteral("historial"));
    // A failure is reported but does not end the procedure: the lane check and the screens still
    // follow.
    report(session_.Carrera->Refresh());
    bool ok = false;
    const int lanes = t.txtCursa[1]->text().trimmed().toInt(&ok);
    // An empty or non-numeric text converts to 0 with ok false, so the flag and not the value
    // shows bad input. A typed 0 is accepted, 256 is not.
    if (!ok || lanes < 0 || lanes > 255)
        report(Status::fail(err::TypeMismatch, QStringLiteral("txtCursa(1): '") + t.txtCursa[1]->text() + QLatin1Char('\'')));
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

void RaceRunWindows::CerrarCarrera()
{
    // Pending events and link ticks run first.
    QCoreApplication::processEvents();
    // Every window open now is visited once, whatever closing them does to
    // the list; a window already closing (the caller, or one whose close
    // started this teardown) is left to finish. A window that accepts its
    // close is unloaded, also one that would only hide.
    WindowRegistry& registry = app_.windows();
    QList<QPointer<QObject>> windows;
    // Copied before anything is closed, as closing a window may change the registry's own list.
    // The guarded pointers turn null for windows deleted along the way.
    for (QObject* o : registry.windows())
        windows << o;
    for (const QPointer<QObject>& p : windows) {
        QObject* o = p.data();
        // Closing one window can take others with it, so each is looked up again when its turn
        // comes.
        if (!o || !registry.contains(o) || closing_.contains(o)) continue;
        const QString name = o->objectName();
        if (name == QLatin1String("frmConfig") || name == QLatin1String("frmPrincipal") || o == &w_) continue;
        if (auto* race = qobject_cast<frmCarreraVPT*>(o); race && race->unloading()) continue;
        // Marked for the duration of the close, so a teardown started from within that close skips
        // this window instead of closing it a second time.
        closing_.insert(o);
        const bool closed = registry.close(o);
        closing_.remove(o);
        // Read from the guarded pointer again, since the close may have deleted the object. A
        // window that deletes itself on close needs no help; deleteLater serves the others once
        // the events under way are done.
        auto* w = qobject_cast<QWidget*>(p.data());
        if (closed && w && !w->testAttribute(Qt::WA_DeleteOnClose)) w->deleteLater();
    }
}

// ---------------------------------------------------------------------------
// LaunchWindows

LaunchPanel RaceRunWindows::panel() const
{
    // A snapshot of the race tab, taken without changing it. The texts are handed over as typed,
    // neither trimmed nor converted, so whoever uses them has to validate them.
    const TabRaces& t = *w_.tabCurses;
    LaunchPanel p;
    p.heatModeChosen = t.optMangaC[0]->isChecked() || t.optMangaC[1]->isChecked();
    // The state of the save button is the mark for unsaved changes. rebuildHeatGrid disables it
    // for this reason once the plan is stored.
    p.planUnsaved = t.cmdSaveMangas->isEnabled();
    p.chkCrono = t.chkCrono->isChecked();
    p.txtMangaAct = t.txtMangaAct->text();
    p.lanesText = t.txtCursa[1]->text();
    p.laneChangeList = t.txtCambioCarril->text();
    p.chkAgrup = t.chkAgrup->isChecked();
    p.txtAgrup = t.txtAgrup->text();
    p.repeatPasses = t.ChkRepeticion->isChecked();
    p.txtRep = t.txtRep->text();
    p.modelIndex = w_.modelIndex();
    return p;
}

QString RaceRunWindows::mensaje(int n) const { return w_.mensaje(n); }

void RaceRunWindows::setBusy(bool busy)
{
    // Qt stacks override cursors, and each one set needs its own restore. The flag lets repeated
    // calls with the same value pass without effect; being static, it is shared by all instances,
    // like the cursor itself.
    static bool shown = false;
    if (busy && !shown) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && shown) QApplication::restoreOverrideCursor();
    shown = busy;
}

void RaceRunWindows::validaCambioCarril() { w_.tabCurses->racePanel->ValidaCambioCarril(); }

void RaceRunWindows::setGroupingsText(const QString& text) { w_.tabCurses->txtAgrup->setText(text); }

void RaceRunWindows::generateGroupings() { w_.tabCurses->racePanel->Command26_Click(); }

void RaceRunWindows::startLink() { w_.Link().startRun(); }

Status RaceRunWindows::loadRaceScreen()
{
    // A screen already unloading is left to finish; closing it again from here would start its
    // teardown twice.
    if (raceScreen_ && !raceScreen_->unloading()) {
        // A screen left from an earlier run goes first.
        app_.run.CerrandoCarrera = true;
        raceScreen_->close();
    }
    auto* screen = new frmCarreraVPT(app_, session_, parentForWindow());
    raceScreen_ = screen;
    // Remembered beside raceScreen_ so that the destroyed handler below can tell whether the
    // screen going away is still the current one.
    liveScreen_ = screen;
    track(screen);
    screen->setHost(this);
    screen->setHeatServices(heatLink_.get());
    screen->setClassification(classification_.get());
    screen->setInterfaceModel(w_.modelIndex() == 2);
    // The heat's seats go to the 40-panel screen's panels, which is loaded
    // hidden for them.
    iface::frmInter32* inter = loadInter32();
    // The adapter stays owned here and the model gets a plain pointer, so it has to be in place
    // before a heat is loaded into that model.
    seatPanels_ = std::make_unique<Inter32SeatPanels>(inter);
    screen->model().setLanePanels(seatPanels_.get());
    // Tied to the model of this very screen. A new screen therefore needs a new loader, and
    // cargaManga refuses to work while there is none.
    loader_ = std::make_unique<HeatLoader>(app_, session_, screen->model(),
                                           HeatLoader::Words{w_.mensaje(1), w_.mensaje(93)});
    loader_->setClassification([this](int segment) { classification_->CarregaGen(segment); });
    // The laps of the heat: the run object applies them to the screen's
    // tables and writes Historial; the steps after it, then the windows.
    dropHeatRun();
    // The run object works on these tables by reference, and they belong to the screen's model. It
    // must not outlive the screen, which is why the destroyed handler drops it.
    RaceTables& tables = screen->model().tables;
    heatRun_ = std::make_unique<RaceHeatRun>(app_, session_, tables, *writer_);
    heatRun_->driverOfSeat = [this](int seat) -> int64_t {
        // The team's driver is the one the pilot change put on the seat's
        // lane panel; until a change is made the panel has none (0).
        iface::frmInter32* s = inter32();
        iface::InterfacePanel* p = s ? s->ZelqiInterface1(seat) : nullptr;
        return p ? p->CodigoPiloto() : 0;
    };
    heatRun_->totalVueltas = w_.mensaje(93);
    lapSummary_ = std::make_unique<RaceLapSummary>(app_, session_, tables, *summary_, [this](const ErrorInfo& e) {
        w_.Link().fault(QStringLiteral("team summary"), e);
    });
    heatRun_->addObserver(lapSummary_.get());
    heatRun_->addObserver(this);
    // The diagnostics window's trace of the laps, while it is open.
    trace_ = std::make_unique<RaceTrace>(app_, [this](const QString& line) {
        if (debug_) debug_->appendTrace(line);
    });
    heatRun_->addObserver(trace_.get());
    // Registered last, with the callbacks set and the observers attached, so the first lap from
    // the link already finds them.
    w_.Link().registerRun(kRaceScreen, heatRun_.get());
    connect(screen, &QObject::destroyed, this, [this, screen] {
        // A screen replaced by a new one goes later than the new one came:
        // the run object and the loader are the new screen's by then.
        // (Compared as plain objects: the screen is no longer one by now.)
        if (liveScreen_ != screen) return;
        liveScreen_ = nullptr;
        dropHeatRun();
        loader_.reset();
    });
    return {};
}

Status RaceRunWindows::cargaManga(int manga)
{
    if (!loader_) return Status::fail(err::InvalidProcedure, QStringLiteral("CargaManga: the race screen is not loaded"));
    return loader_->CargaManga(kRaceScreen, manga);
}

void RaceRunWindows::showRaceScreen()
{
    if (!raceScreen_) return;
    raceScreen_->show();
    raceScreen_->raise();
    raceScreen_->activateWindow();
}

Status RaceRunWindows::showTimedHeatScreen(int lanes)
{
    // A callback, when set, takes the place of the built-in screen altogether and its status is
    // returned as it is.
    return showCronoScreen ? showCronoScreen(lanes) : openCronoScreen(lanes);
}

frmCrono* RaceRunWindows::cronoScreen() const { return crono_; }

Status RaceRunWindows::openCronoScreen(int lanes)
{
    // A screen left from an earlier start goes first (it stays while a
    // pilot's run is under way, and is then shown again).
    if (crono_ && !crono_->close()) {
        crono_->show();
        crono_->raise();
        return {};
    }
    // Made once and reused by later timed heat screens, since it holds nothing but the workspace.
    if (!cronoHost_) cronoHost_ = std::make_unique<CronoPanel>(w_);
    auto* screen = new frmCrono(app_, session_, &w_.Link(), cronoHost_.get(), parentForWindow());
    crono_ = screen;
    track(screen);
    // The timed heat names a port, and its times go to that port's 8-lane screen. If there is no
    // such screen the time is dropped without an error.
    screen->laps().interfaceTime = [this](int port, const QString& tiempo, const QString& vuelta, const QString& record,
                                          int activar) {
        if (iface::frmInterface* s = interfaces_->PantallasInterface(port)) {
            track(s);
            s->TiempoInterface(tiempo, vuelta, record, activar);
        }
    };
    screen->show();
    screen->raise();
    screen->activateWindow();
    screen->PreparaTrue(lanes);
    return {};
}

iface::frmInter32* RaceRunWindows::loadInter32()
{
    // A screen unloaded by a teardown and not yet deleted is no longer there.
    if (inter32_ && app_.windows().contains(inter32_.data())) return inter32_;
    auto* screen = new iface::frmInter32(app_, panelSource_, parentForWindow());
    inter32_ = screen;
    track(screen);
    // Port, hosts and context are set before Form_Load, so they are available to the loading code.
    screen->setPort(commandPort_);
    screen->setRaceScreen(this);
    screen->setCorrections(this);
    screen->setContext(iface::Inter32Context{w_.modelIndex(), session_.definition.kind});
    screen->Form_Load();
    // The assignment destroys the adapter of the previous screen. The classification was given a
    // plain pointer to it, so the new one must be passed on at once.
    lanePanels_ = std::make_unique<Inter32LanePanels>(screen);
    classification_->setLanePanels(lanePanels_.get());
    return screen;
}

void RaceRunWindows::showInter32()
{
    iface::frmInter32* s = loadInter32();
    // Loaded hidden with the heat, perhaps before this run's seats were known.
    if (!s->isVisible()) s->refit();
    s->show();
    s->raise();
}

// Creates the screen, still hidden, when it is not there, so a caption can be set before the
// screen is first shown.
void RaceRunWindows::setInter32Caption(const QString& text) { loadInter32()->setClockCaption(text); }

void RaceRunWindows::showInterface()
{
    if (iface::frmInterface* s = interfaces_->PantallasInterface(0)) {
        track(s);
        s->show();
        s->raise();
    }
}

void RaceRunWindows::setHeatGridRowStyle() { w_.tabCurses->TDBCursaM->FetchRowStyle = true; }

void RaceRunWindows::lockRacePanel() { w_.tabCurses->enableRaceControls(false); }

void RaceRunWindows::commonEnd()
{
    w_.tabCurses->txtMangaAct->clear();
    // The disabled quick race tab is also the sign that raceStartedFromPanel reads, so enabling it
    // during a race would change that answer.
    w_.setTabEnabled(frmConfig::TRapida, false);
}

// ---------------------------------------------------------------------------
// RaceScreenHost

bool RaceRunWindows::quickRaceRunning() const { return !w_.SSTab1->isTabEnabled(frmConfig::TCurses); }

bool RaceRunWindows::raceStartedFromPanel() const { return !w_.SSTab1->isTabEnabled(frmConfig::TRapida); }

QString RaceRunWindows::quickRaceName() const { return w_.tabRapida->txtNomCarreraR->text(); }

QString RaceRunWindows::quickRaceLanesText() const { return w_.tabRapida->txtCarrilesR->text(); }

QString RaceRunWindows::raceLanesText() const { return w_.tabCurses->txtCursa[1]->text(); }

QStringList RaceRunWindows::workspaceMensajes() const { return w_.Mensajes; }

void RaceRunWindows::raceScreenUnloaded(bool quickRace)
{
    // The run object is taken from the link first, so no lap reaches its tables while the controls
    // are being given back.
    dropHeatRun();
    w_.tabCurses->enableRaceControls(true);
    w_.Link().stopTimers();
    w_.setTabEnabled(frmConfig::TCurses, true);
    if (quickRace) {
        w_.applyEstado(frmConfig::TRapida, QStringLiteral("332323"));
    }
}

Status RaceRunWindows::resetPort(bool readerOn)
{
    const Status s = w_.Link().reopenPort();
    // Done after the reopening and whatever its outcome, so with the reader off the timer ends up
    // stopped. The status returned is that of the reopening.
    if (!readerOn) w_.Link().setTimerEnabled(link::LinkTimer::Timer1, false);
    return s;
}

void RaceRunWindows::showDiagnostics()
{
    // The window deletes itself when closed, so the next call builds a new one; while it is open
    // it is only brought to the front.
    if (!debug_) {
        debug_ = new link::frmDebug(app_, w_.Link(), session_, parentForWindow());
        debug_->setAttribute(Qt::WA_DeleteOnClose);
        track(debug_);
    }
    debug_->show();
    debug_->raise();
}

frmCarreraGen* RaceRunWindows::loadStandings()
{
    // A window closed by CerrarCarrera may still exist until its deferred deletion. It has then
    // left the registry, and that counts as gone; the other reused windows are tested the same
    // way.
    if (!standings_ || !app_.windows().contains(standings_.data())) {
        standings_ = new frmCarreraGen(app_, *classification_, parentForWindow());
        track(standings_);
        // Its "+" and "-" open the lap correction box.
        standings_->openLapCorrection = [this](const QString& prompt, const QString& caption) {
            showLapCorrection(prompt, caption, QStringLiteral("  "));
        };
    }
    return standings_;
}

void RaceRunWindows::showStandings()
{
    frmCarreraGen* s = loadStandings();
    s->show();
    s->raise();
}

void RaceRunWindows::showLapCorrection(const QString& prompt, const QString& caption, const QString& laneBox)
{
    if (lapCorrection) {
        lapCorrection(prompt, caption, laneBox);
        return;
    }
    if (!masMenos_ || !app_.windows().contains(masMenos_.data())) {
        masMenos_ = new frmMasMenos(app_, parentForWindow());
        track(masMenos_);
        frmMasMenos* box = masMenos_;
        // The box is captured as a plain pointer. That holds because the callback is stored in the
        // box itself and cannot outlive it.
        box->correct = [this, box](const QString& lane, const QString& count, bool add) {
            // The word for the total comes from the box's own messages, with the Spanish text as a
            // fallback when the list has no entry 16.
            return correctLaps(lane, count, add, box->Mensajes.value(16, QStringLiteral("Total vueltas:")));
        };
        box->corrected = [this](const corrections::LapCorrectionResult& r) {
            // A negative seat means there is no single seat to redraw. The standings are marked as
            // changed in either case.
            if (raceScreen_ && r.seat >= 0) raceScreen_->showSeat(r.seat);
            app_.run.ClasificacionCambiada = true;
        };
    }
    // The box is reused between calls, so its texts are set each time, not just when it is
    // created.
    masMenos_->lblMasMenos->setText(prompt);
    masMenos_->setWindowTitle(caption);
    masMenos_->mskMasMenos->setText(laneBox);
    // exec blocks until the box is closed. A showModal callback, when set, runs the window in its
    // place.
    if (showModal)
        showModal(masMenos_);
    else
        masMenos_->exec();
}

Result<std::shared_ptr<Database>> RaceRunWindows::correctionDatabase()
{
    // correctLaps and applyManualEntry use raceScreen_ without a test of their own once this has
    // succeeded, so this check must stay.
    if (!raceScreen_) return Status::fail(err::InvalidProcedure, QStringLiteral("No heat is running"));
    // The laps recorded so far are in the file before the manual rows.
    (void)writer_->flush();
    if (!session_.Carrera) return Status::fail(err::InvalidProcedure, QStringLiteral("The race file is not open"));
    return session_.Carrera->openDatabase();
}

corrections::LapCorrectionResult RaceRunWindows::correctLaps(const QString& lane, const QString& count, bool add,
                                                             const QString& totalWord)
{
    auto db = correctionDatabase();
    if (!db.ok()) {
        corrections::LapCorrectionResult failed;
        failed.outcome = corrections::LapCorrectionOutcome::Failed;
        failed.status = db.status();
        return failed;
    }
    const bool quick = app_.run.CarreraRapida == 1;
    corrections::LapCorrectionContext ctx;
    ctx.tables = &raceScreen_->model().tables;
    ctx.arrayMangas = &session_.ArrayMangas;
    ctx.arrayGeneral = &session_.ArrayGeneral;
    // A plain pointer: the local db keeps the connection alive and has to last until the
    // correction returns.
    ctx.db = db->get();
    // A quick race has no team summary to correct, so the pointer is null for it.
    ctx.summary = quick ? nullptr : summary_.get();
    ctx.numCarriles = app_.run.NumCarriles;
    // A race from the panel counts its additional seats: 6 lanes and 2 additional make 8 seats per
    // heat. A quick race with 6 lanes has 6.
    ctx.seatsPerHeat = quick ? quickRaceLanesText().trimmed().toInt()
                             : raceLanesText().trimmed().toInt() + session_.definition.additionalSeats;
    ctx.heat = app_.run.MangaEnCurso;
    ctx.segment = app_.run.CambioCarrilEnCurso;
    ctx.totalWord = totalWord;
    return corrections::applyLapCorrection(lane, count, add, ctx);
}

void RaceRunWindows::showManualEntry()
{
    if (manualEntry) {
        manualEntry();
        return;
    }
    // The running race's lanes: a quick race's, else the race panel's.
    const int lanes = (app_.run.CarreraRapida == 1 ? quickRaceLanesText() : raceLanesText()).trimmed().toInt();
    // A new window for each call, because the lane count is fixed when it is constructed.
    auto* window = new frmModMan(app_, lanes, parentForWindow());
    track(window);
    modMan_ = window;
    window->apply = [this](const std::vector<corrections::ManualLane>& entries) { return applyManualEntry(entries); };
    if (showModal)
        showModal(window);
    else
        window->exec();
}

corrections::ManualEntryResult RaceRunWindows::applyManualEntry(const std::vector<corrections::ManualLane>& entries)
{
    auto db = correctionDatabase();
    if (!db.ok()) {
        corrections::ManualEntryResult failed;
        failed.status = db.status();
        return failed;
    }
    const bool quick = app_.run.CarreraRapida == 1;
    corrections::ManualEntryContext ctx;
    ctx.db = db->get();
    ctx.arrayMangas = &session_.ArrayMangas;
    ctx.arrayClas = &raceScreen_->model().tables.ArrayClas();
    ctx.seatsPerHeat = quick ? quickRaceLanesText().trimmed().toInt()
                             : raceLanesText().trimmed().toInt() + session_.definition.additionalSeats;
    ctx.heat = app_.run.MangaEnCurso;
    ctx.segment = app_.run.CambioCarrilEnCurso;
    corrections::ManualEntryResult r = corrections::applyManualEntry(entries, ctx);
    // With nothing written to the file the tables still agree with it, so the heat is not loaded
    // again.
    if (!r.applied) return r;
    // The heat again from the file, back at the same lane segment.
    const int segment = app_.run.CambioCarrilEnCurso;
    if (Status st = cargaManga(app_.run.MangaEnCurso); !st.ok()) {
        // The entries are already in the file at this point, so applied stays true while the
        // status carries the failure of the reload.
        r.status = st;
        return r;
    }
    restoreSegment(segment);
    // Comes after the seats are back in place, so the standings are built for the restored
    // segment.
    classification_->CarregaGen(app_.run.CambioCarrilEnCurso);
    return r;
}

void RaceRunWindows::restoreSegment(int segment)
{
    if (!raceScreen_) return;
    RaceScreenModel& m = raceScreen_->model();
    RunState& run = app_.run;
    const int seats = run.NumCarriles + run.AdicionalsManga;
    const int limit = LaneRotationIndex::limitFor(session_.definition.groupings, run.PosicionesGrupo, seats);
    // The seats move as the lane changes would move them, without their
    // other effects (no link reset, no stints closed, no message).
    const bool back = segment == limit;
    // The guard ends the loop even if the segment is never met: with a limit of 6 it allows 8
    // steps at most.
    for (int guard = 0; run.CambioCarrilEnCurso != segment && guard <= limit + 1; ++guard) {
        const LaneRotationIndex::Step step = back ? LaneRotationIndex::retreat(run.CambioCarrilEnCurso, limit)
                                                  : LaneRotationIndex::advance(run.CambioCarrilEnCurso, limit);
        run.CambioCarrilEnCurso = step.index;
        // Some steps change just the index and leave the seats on their lanes.
        if (!step.move) continue;
        const std::vector<uint8_t>& table = back ? m.CarrilAnterior() : m.CarrilSiguiente();
        // The lane panels and the seat tables must move by the same table, or a panel would show
        // another seat's lane.
        heatLink_->moveLanePanels(seats, table);
        applyPaint(m.tables.GEntre, moveSeats(m.tables, table, run.NumCarriles));
    }
    // The reload restored every lane's laps, those of the running segment
    // too: a seat carries the laps of its other lanes only, or the lane it
    // is on now would count twice at its next lap.
    const Table2D& entre = m.tables.ArrayEntre();
    // A seat takes three rows, so 18 rows are 6 seats. Column 2 holds the current lane in the
    // seat's third row and the carried laps in its first.
    for (int s = 0; s < entre.rowCount() / 3; ++s) {
        const int k = RaceTables::seatRow(s);
        // A seat without a current lane is passed over and keeps its value.
        if (entre.isEmptyCell(k + 2, 2)) continue;
        const int current = int(entre.number(k + 2, 2));
        // With 10, 12 and 11 laps on lanes 1 to 3 and the seat now on lane 2, it carries 10 + 11 =
        // 21. Empty lane cells add nothing.
        int64_t carried = 0;
        for (int n = 1; n <= run.NumCarriles; ++n)
            if (n != current && !entre.isEmptyCell(k, RaceTables::laneColumn(n)))
                carried += entre.number(k, RaceTables::laneColumn(n));
        m.tables.setEntre(k, 2, qlonglong(carried));
    }
    // Announced once, after all seats are consistent, so no half-restored table is shown.
    m.notifyChanged();
}

void RaceRunWindows::showPilotChange()
{
    if (!pilotsEquips_ || !app_.windows().contains(pilotsEquips_.data())) {
        const int kind = session_.definition.kind;
        const QString file = session_.PilotsCursa ? session_.PilotsCursa->DatabaseName() : QString();
        // File, kind and tab are read when the window is created. A window that is still
        // registered is shown again with those values.
        pilotsEquips_ = new frmPilotsEquips(app_, file, kind, w_.currentTab() == frmConfig::TRapida, parentForWindow());
        track(pilotsEquips_);
        pilotsEquips_->gravaOK = [this](const std::optional<corrections::ChosenDriver>& driver, bool reattribute) {
            return changeDriver(driver, reattribute);
        };
    }
    if (showModal)
        showModal(pilotsEquips_);
    else
        pilotsEquips_->exec();
}

Status RaceRunWindows::changeDriver(const std::optional<corrections::ChosenDriver>& driver, bool reattribute)
{
    corrections::DriverChangeContext ctx;
    if (iface::frmInter32* s = inter32()) {
        const int seats = iface::inter32Seats(app_.run.NumCarriles, app_.run.AdicionalsManga);
        // Added without filtering, null or not, so the position in the list stays equal to the
        // seat number. With no 40-panel screen the list is empty.
        for (int i = 0; i < seats && i < 40; ++i) ctx.panels.push_back(s->ZelqiInterface1(i));
    }
    // The laps recorded so far are in the file before they change driver.
    (void)writer_->flush();
    if (!session_.Carrera) return Status::fail(err::InvalidProcedure, QStringLiteral("The race file is not open"));
    auto db = session_.Carrera->openDatabase();
    if (!db.ok()) return db.status();
    ctx.db = db->get();
    ctx.heat = app_.run.MangaEnCurso;
    ctx.segment = app_.run.CambioCarrilEnCurso;
    ctx.now = app_.clock().now();
    // Left unset for a quick race, which does not use the team summary; correctLaps makes the same
    // distinction.
    if (app_.run.CarreraRapida != 1)
        ctx.resumAfegirPilot = [this](int32_t codi, const QString& nom) { return summary_->ResumAfegirPilot(codi, nom); };
    return corrections::changeDriver(driver, reattribute, ctx);
}

void RaceRunWindows::showGeneral(const GeneralPrintArgs& a)
{
    if (!general_) {
        general_ = new frmGeneral(app_, session_, parentForWindow());
        general_->setAttribute(Qt::WA_DeleteOnClose);
        track(general_);
    }
    // Prepared on each call, so a window that is already open changes over to the new arguments.
    general_->PreparaTrue(a.Mirec, a.Miorder, a.Mibase, a.Numcarrils, a.Pasada);
    general_->show();
    general_->raise();
}

void RaceRunWindows::restartHeat(bool quickRace, int manga)
{
    // The heat number is used for a quick race alone, and is written to its tab before the start
    // procedure runs. A race from the panel restarts from what the panel holds.
    if (quickRace) {
        w_.tabRapida->lblMangaAct->setText(QString::number(manga));
        w_.Command17_Click();
    } else {
        w_.btnGOC_Click();
    }
}

void RaceRunWindows::heatCommand(const QString& button)
{
    if (heatOperation && raceScreen_)
        heatOperation(*raceScreen_, button);
    else
        missing(button + QStringLiteral("_Click"));
}

void RaceRunWindows::raceLap(const RaceLap& lap)
{
    const Table2D& entre = session_.ArrayEntre;
    // In the lane's column the seat's three rows hold, from r0 down, the lap count, the record and
    // the time, which the 8-lane screen takes as vuelta, record and tiempo.
    const int r0 = RaceTables::seatRow(lap.seat);
    const int c = lap.laneColumn;
    // 13. The 8-lane screen of the frame's port, for the four-port models.
    const uint8_t model = lap.event.model;
    // A race with more than 8 lanes does not fit this screen, so it is passed over even for these
    // models.
    if ((model == 4 || model == 64) && app_.run.NumCarriles <= 8) {
        if (iface::frmInterface* s = interfaces_->PantallasInterface(lap.event.port)) {
            track(s);
            // A pilot's first pass on the lane has no time yet.
            const QString tiempo = entre.isEmptyCell(r0 + 2, c) ? iface::kNoPassTime : entre.text(r0 + 2, c);
            s->TiempoInterface(tiempo, entre.text(r0, c), entre.text(r0 + 1, c), lap.event.lane);
        }
    }
    // 15. The 40-panel screen, whenever it is loaded.
    if (app_.run.Inter32Abierto && inter32_) {
        const Inter32Pass p = inter32Pass(lap, entre, session_.ArrayGeneral, app_.run.NumCarriles);
        inter32_->TiempoInterface(p.tiempo, p.vuelta, p.record, lap.seat, p.vueltasActual);
    }
    if (raceScreen_) raceScreen_->showSeat(lap.seat);
}

void RaceRunWindows::racePhase(const link::PhaseEvent& e)
{
    const uint8_t fase = static_cast<uint8_t>(e.phase);
    // (B) The standings back to the current lane change, before the screen
    // enters heat-running mode.
    if (fase == 0xA1) {
        // Loads the window when it is absent, without showing it. The toggle is pressed only while
        // its tag reads "Actual"; pressing it regardless would switch away from the current view
        // half of the time.
        frmCarreraGen* s = loadStandings();
        if (s->toggleTag() == QLatin1String("Actual")) s->Command2_Click();
    }
    // The lamps of the 8-lane screen of the tick's port.
    if (e.lamps())
        if (iface::frmInterface* s = interfaces_->PantallasInterface(e.port)) {
            track(s);
            s->phaseLamps(fase);
        }
    // The race screen receives the phase whatever its value, after the standings have been put
    // back.
    if (raceScreen_) raceScreen_->phase(fase);
    // (D) The end of the heat darkens the pilots' names of the 40 panels.
    if (fase == 0xA4) loadInter32()->CanviColorPilot();
}

bool RaceRunWindows::raceScreenLoaded() const { return raceScreen_ != nullptr; }

void RaceRunWindows::setRaceClockText(const QString& text)
{
    // Without a race screen the text is dropped; it is not kept for a screen loaded later.
    if (raceScreen_) raceScreen_->setClockText(text);
}

}  // namespace vk
