// What the quick race's start and its classification ask of the workspace's
// windows; the start's rules are QuickRaceLaunch's.
#include "RaceRunWindows.h"

#include "TabQuickRace.h"
#include "TabRaces.h"
#include "frmConfig.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace vk {

void RaceRunWindows::wireQuickRace()
{
    quickLaunch_ = std::make_unique<QuickRaceLaunch>(app_, session_, *this);
    w_.tabRapida->openGeneral = [this](const TabQuickRace::GeneralArgs& a) {
        showGeneral(GeneralPrintArgs{a.Mirec, a.Miorder, a.Mibase, a.Numcarrils, a.Pasada});
    };
}

QuickLaunchPanel RaceRunWindows::quickPanel() const
{
    const TabQuickRace& q = *w_.tabRapida;
    QuickLaunchPanel p;
    // The panels' own visibility, whichever tab is shown.
    p.runPanelOpen = !w_.tabCurses->PanCarrera->isHidden() || !w_.tabCurses->PanEntre->isHidden();
    p.name = q.txtNomCarreraR->text();
    p.lanesText = q.txtCarrilesR->text();
    p.heatsText = q.txtMangasR->text();
    p.lblMangaAct = q.lblMangaAct->text();
    p.modelIndex = w_.modelIndex();
    return p;
}

void RaceRunWindows::hideRunPanels()
{
    w_.tabCurses->PanCarrera->hide();
    w_.tabCurses->PanEntre->hide();
}

bool RaceRunWindows::validaCambioCarrilR() { return w_.tabRapida->ValidaCambioCarrilR(); }

QString RaceRunWindows::quickLaneChangeList() const { return w_.tabRapida->txtCambioCarrilR->text(); }

void RaceRunWindows::quickToolbarOff() { w_.applyEstado(frmConfig::TRapida, estado::Off); }

void RaceRunWindows::letEventsRun() { QApplication::processEvents(); }

void RaceRunWindows::disableRacesTab() { w_.setTabEnabled(frmConfig::TCurses, false); }

}  // namespace vk
