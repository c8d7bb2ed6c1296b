// The interface screens of a run: the 8-lane screens of the four ports and
// the 40-panel screen, on the command port the program hands over.
#include "RaceRunWindows.h"

#include "Arvendo.h"
#include "Inter32LanePanels.h"
#include "LiveClassification.h"
#include "RaceSession.h"
#include "WindowRegistry.h"
#include "frmInter32.h"
#include "frmInterface.h"

namespace vk {

void RaceRunWindows::setCommandPort(iface::CommandPort* port)
{
    commandPort_ = port;
    interfaces_->setPort(port);
    for (int p = 0; p < 4; ++p)
        if (iface::frmInterface* s = interfaces_->loaded(p)) s->setPort(port);
    if (inter32_) inter32_->setPort(port);
}

bool RaceRunWindows::inter32Loaded() const
{
    // A screen unloaded by a teardown and not yet deleted is no longer there.
    return inter32_ && app_.windows().contains(inter32_.data());
}

iface::frmInter32* RaceRunWindows::loadInter32()
{
    if (inter32Loaded()) return inter32_;
    auto* screen = new iface::frmInter32(app_, panelSource_, parentForWindow());
    inter32_ = screen;
    own(screen);
    screen->setPort(commandPort_);
    screen->setRaceScreen(this);
    screen->setCorrections(corrections_);
    screen->setSession(&session_);
    screen->setRunClosing(&runClosing_);
    // Loaded by a run's start, after the run was made.
    const ActiveRun* run = session_.activeRun();
    screen->setContext(run ? iface::Inter32Context{run->definition().model, run->definition().raceKind}
                           : iface::Inter32Context{});
    screen->Form_Load();
    lanePanels_ = std::make_unique<Inter32LanePanels>(screen);
    classification_.setLanePanels(lanePanels_.get());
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

void RaceRunWindows::setInter32Caption(const QString& text)
{
    // The clock's tick writes to the screen the race screen loaded; it never
    // loads one (a tick of a screen on its way out would).
    if (inter32Loaded()) inter32_->setClockCaption(text);
}

void RaceRunWindows::showInterface()
{
    if (iface::frmInterface* s = interfaceScreen(0)) {
        s->show();
        s->raise();
    }
}

}  // namespace vk
