#include "RaceRunWindows.h"

#include "Arvendo.h"
#include "Inter32LanePanels.h"
#include "Inter32SeatPanels.h"
#include "LiveClassification.h"
#include "RaceSession.h"
#include "TrataError.h"
#include "WindowFit.h"
#include "WindowRegistry.h"
#include "frmCarreraGen.h"
#include "frmCarreraVPT.h"
#include "frmCrono.h"
#include "frmDebug.h"
#include "frmGeneral.h"
#include "frmInter32.h"
#include "frmInterface.h"
#include "LaneDisplays.h"

#include <QEvent>
#include <algorithm>

namespace vk {

using iface::frmInterface;

namespace {
// A run window's property: its owner deletes it once it has closed.
const char* const kDeletedOnClose = "vkDeletedOnClose";

}  // namespace

RaceRunWindows::RaceRunWindows(frmConfig& workspace, iface::InterfacePanelSource& panels,
                               LiveClassification& classification)
    : QObject(nullptr),
      w_(workspace),
      app_(workspace.app()),
      session_(workspace.session()),
      panelSource_(panels),
      classification_(classification),
      interfaces_(std::make_unique<iface::InterfaceScreens>(workspace.app()))
{
    interfaces_->setRaceScreen(this);
    interfaces_->setRunWindows(this);
    interfaces_->setSession(&session_);
    // The language switched on the workspace during a run reaches the race screen.
    connect(&w_, &frmConfig::languageApplied, this, [this] {
        if (raceScreen_) raceScreen_->followLanguage(app_.Idioma);
    });
}

RaceRunWindows::~RaceRunWindows()
{
    // The classification stands longer than the lane panels handed to it.
    classification_.setLanePanels(nullptr);
    // The run windows still standing go with their owner.
    const QList<QPointer<QWidget>> owned = owned_;
    owned_.clear();
    for (const QPointer<QWidget>& p : owned)
        delete p.data();
}

frmCarreraVPT* RaceRunWindows::raceScreen() const { return raceScreen_; }
iface::frmInter32* RaceRunWindows::inter32() const { return inter32_; }
frmCarreraGen* RaceRunWindows::standings() const { return standings_; }

iface::frmInter32* RaceRunWindows::loadedInter32() const { return inter32Loaded() ? inter32_.data() : nullptr; }

void RaceRunWindows::appendTrace(const QString& line)
{
    if (debug_) debug_->appendTrace(line);
}

void RaceRunWindows::report(const Status& s)
{
    if (!s.ok()) app_.GravedadError = TrataError(app_, s);
}

void RaceRunWindows::missing(const QString& what)
{
    report(Status::fail(err::InvalidProcedure, what + QStringLiteral(" is not available in this version")));
}

void RaceRunWindows::endRun()
{
    if (ending_)
        ending_->endRun();
    else
        missing(QStringLiteral("endRun"));
}

QWidget* RaceRunWindows::parentForWindow() const { return windowParent_ ? windowParent_() : nullptr; }

void RaceRunWindows::own(QWidget* w)
{
    if (!w || owned_.contains(w)) return;
    owned_.removeAll(nullptr);
    owned_ << w;
    // Deleted here only: once it has accepted a close (later, by the event
    // loop) when it was made to go at its close, or at the teardown or the
    // end of the workspace (a box kept to be shown again).
    w->setProperty(kDeletedOnClose, w->testAttribute(Qt::WA_DeleteOnClose));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->installEventFilter(this);
}

bool RaceRunWindows::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::Close) return QObject::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !owned_.contains(w)) return false;
    // The window's own close rule decides; a close it accepts hands it back to
    // its owner, which has it deleted once the handler that closed it (the
    // window's own, perhaps) has returned.
    const QPointer<QWidget> p(w);
    static_cast<QObject*>(w)->event(e);
    if (p && e->isAccepted() && w->property(kDeletedOnClose).toBool()) w->deleteLater();
    return true;
}

frmInterface* RaceRunWindows::interfaceScreen(int port)
{
    frmInterface* s = interfaces_->PantallasInterface(port);
    own(s);
    return s;
}

QList<frmInterface*> RaceRunWindows::eightLaneScreens() const
{
    QList<frmInterface*> screens;
    for (int p = 0; p < 4; ++p)
        if (frmInterface* s = interfaces_->loaded(p); s && app_.windows().contains(s)) screens << s;
    return screens;
}

frmCarreraVPT* RaceRunWindows::openRaceScreen() const
{
    frmCarreraVPT* race = raceScreen_;
    return race && app_.windows().contains(race) && !race->unloading() ? race : nullptr;
}

bool RaceRunWindows::mayCloseRun(const QObject* asker)
{
    // Inside a teardown everything was decided before it.
    if (!closing_.isEmpty()) return true;
    // An 8-lane screen whose clock runs keeps every window of the run.
    for (frmInterface* s : eightLaneScreens())
        if (s != asker && s->clockRunning()) return false;
    // So does the race screen during a heat, unless the run closes for good,
    // and the timed heat while a pilot's run is under way.
    if (frmCarreraVPT* race = openRaceScreen(); race && race != asker && !race->Form_QueryUnload()) return false;
    if (crono_ && crono_.data() != asker && app_.windows().contains(crono_.data()) && crono_->laps().pilotRunning())
        return false;
    return true;
}

bool RaceRunWindows::askBeforeClosing(const QObject* asker)
{
    // Inside a teardown nothing is asked: the events a box runs would reach
    // windows half closed.
    if (!closing_.isEmpty()) return true;
    if (!mayCloseRun(asker)) return false;
    // The 8-lane screens' question, once for all of them, of one the
    // operator sees; a hidden one asks nothing. An 8-lane screen whose close
    // starts the teardown has put it already.
    const QList<frmInterface*> eight = eightLaneScreens();
    const bool askedByEightLane = std::any_of(eight.begin(), eight.end(), [asker](frmInterface* s) { return s == asker; });
    if (!askedByEightLane) {
        for (frmInterface* s : eight) {
            if (!s->isVisible()) continue;
            if (!s->askCloseAhead()) {
                for (frmInterface* o : eightLaneScreens()) o->forgetCloseAnswer();
                return false;
            }
            break;
        }
    }
    // The race screen's own questions, when another window starts the close.
    const QPointer<frmCarreraVPT> race = openRaceScreen();
    if (race && race.data() != asker && !race->askCloseAhead()) {
        for (frmInterface* o : eightLaneScreens()) o->forgetCloseAnswer();
        return false;
    }
    // Every window agreed: the teardown closes them all, asking nothing, and
    // the 40-panel screen goes instead of hiding.
    for (frmInterface* s : eightLaneScreens()) s->closeUnasked();
    runClosing_.closeForGood();
    return true;
}

void RaceRunWindows::CerrarCarrera()
{
    // No event runs in here: this is called from inside a window's close
    // (the race screen's, an 8-lane screen's), and whatever closes is deleted
    // by the event loop once that close has returned. The link's reader and
    // decoder are off already (raceScreenUnloaded).
    // Every window open now is visited once, whatever closing them does to
    // the list; a window already closing (the caller, or one whose close
    // started this teardown) is left to finish. A window that accepts its
    // close is unloaded, also one that would only hide.
    WindowRegistry& registry = app_.windows();
    QList<QPointer<QObject>> windows;
    for (QObject* o : registry.windows())
        windows << o;
    for (const QPointer<QObject>& p : windows) {
        QObject* o = p.data();
        if (!o || !registry.contains(o) || closing_.contains(o)) continue;
        const QString name = o->objectName();
        if (name == QLatin1String("frmConfig") || name == QLatin1String("frmPrincipal") || o == &w_) continue;
        if (auto* race = qobject_cast<frmCarreraVPT*>(o); race && race->unloading()) continue;
        // Known before the close: Qt clears WA_DeleteOnClose as it closes.
        auto* w = qobject_cast<QWidget*>(o);
        const bool deletedOnClose =
            w && (w->testAttribute(Qt::WA_DeleteOnClose) || (owned_.contains(w) && w->property(kDeletedOnClose).toBool()));
        // The 8-lane screen's question was put before, or is not put at all.
        if (auto* s = qobject_cast<frmInterface*>(o)) s->closeUnasked();
        closing_.insert(o);
        const bool closed = registry.close(o);
        closing_.remove(o);
        if (closed && p && w && !deletedOnClose) w->deleteLater();
    }
    // Answers given ahead that no close took hold for no later close (once
    // the outermost teardown is through: a close may tear down again inside).
    if (closing_.isEmpty()) {
        for (int port = 0; port < 4; ++port)
            if (frmInterface* s = interfaces_->loaded(port)) s->forgetCloseAnswer();
        if (raceScreen_) raceScreen_->forgetCloseAnswer();
    }
    endRun();
}

frmCarreraVPT* RaceRunWindows::newRaceScreen(const RaceScreenServices& services,
                                             std::function<SeatDriver(int64_t team)> driverOf)
{
    // A screen that closed and waits for its deletion keeps nothing of the
    // new heat's: its model lets the 40-panel seats go before they are replaced.
    if (raceScreen_) raceScreen_->model().setLanePanels(nullptr);
    runClosing_.reopen();
    auto* screen = new frmCarreraVPT(app_, session_, parentForWindow(), services.flow);
    raceScreen_ = screen;
    own(screen);
    screen->setRunClosing(&runClosing_);
    // Its tools' windows and its teardown are these run windows'.
    RaceScreenServices mine = services;
    mine.windows = this;
    screen->setServices(mine);
    screen->setClassification(&classification_);
    const ActiveRun* run = session_.activeRun();
    screen->setInterfaceModel(run && run->definition().model.interfaceUnit());
    // The heat's seats go to the 40-panel screen's panels, which is loaded
    // hidden for them.
    iface::frmInter32* inter = loadInter32();
    seatPanels_ = std::make_unique<Inter32SeatPanels>(inter);
    seatPanels_->driverOf = std::move(driverOf);
    screen->model().setLanePanels(seatPanels_.get());
    // The coma panel keeps in sight: the standings give way to it.
    connect(screen, &frmCarreraVPT::comaPanelShown, this, [this] {
        if (standings_ && standings_->isVisible()) placeStandings();
    });
    return screen;
}

void RaceRunWindows::showRaceScreen()
{
    if (!raceScreen_) return;
    raceScreen_->show();
    raceScreen_->raise();
    raceScreen_->activateWindow();
}

void RaceRunWindows::showDiagnostics()
{
    if (!debug_) {
        debug_ = new link::frmDebug(app_, w_.Link(), session_, parentForWindow());
        debug_->setAttribute(Qt::WA_DeleteOnClose);
        own(debug_);
    }
    debug_->show();
    debug_->raise();
}

frmCarreraGen* RaceRunWindows::loadStandings()
{
    if (!standings_ || !app_.windows().contains(standings_.data())) {
        standings_ = new frmCarreraGen(app_, classification_, parentForWindow());
        own(standings_);
        // Its "+" and "-" open the lap correction box.
        standings_->openLapCorrection = [this](const QString& prompt, const QString& caption) {
            if (corrections_)
                corrections_->showLapCorrection(prompt, caption, QStringLiteral("  "));
            else
                missing(QStringLiteral("frmMasMenos"));
        };
    }
    return standings_;
}

void RaceRunWindows::toggleStandings()
{
    if (standings_ && app_.windows().contains(standings_.data()) && standings_->isVisible()) {
        // Closed as by the operator: the next use loads a fresh window.
        standings_->close();
        return;
    }
    frmCarreraGen* s = loadStandings();
    placeStandings();
    s->show();
    s->raise();
}

void RaceRunWindows::placeStandings()
{
    if (!standings_ || !raceScreen_ || !raceScreen_->isVisible()) return;
    // A few rows of both grids at the least.
    placeBeside(standings_, raceScreen_->sightsOnScreen(), QSize(480, 160));
}

void RaceRunWindows::showGeneral(const GeneralPrintArgs& a)
{
    if (!general_) {
        general_ = new frmGeneral(app_, session_, parentForWindow());
        general_->setAttribute(Qt::WA_DeleteOnClose);
        own(general_);
    }
    general_->quickRaceName = a.quickRaceName;
    general_->PreparaTrue(a.Mirec, a.Miorder, a.Mibase, a.Numcarrils, a.Pasada);
    general_->show();
    general_->raise();
}

bool RaceRunWindows::raceScreenLoaded() const { return raceScreen_ != nullptr; }

void RaceRunWindows::setRaceClockText(const QString& text)
{
    if (raceScreen_) raceScreen_->setClockText(text);
}

}  // namespace vk
