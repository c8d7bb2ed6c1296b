// The race screen's heat operations: the lane change and its undo, the
// repeat of a lane, next and previous heat, finishing a heat and the coma
// panel. The rules are the plain flows (HeatOperations: LaneChangeFlow,
// HeatMoves, ComaEntry); this file binds them to the screen's controls.
#include "frmCarreraVPT.h"

#include "ComaPanelView.h"
#include "HeatOperations.h"
#include "LiveClassification.h"
#include "RaceSession.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTableWidget>

namespace vk {

void frmCarreraVPT::bindHeatOperations()
{
    HeatScreenHooks screen;
    screen.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
    screen.mayLeaveHeat = [this] { return mayLeaveHeat(0); };
    screen.classification = [this](int c) {
        if (classification_) classification_->CarregaGen(c);
    };
    screen.repaintGrid = [this] { ui_.GEntre->repaint(); };
    screen.showGrid = [this] { ui_.GEntre->setVisible(true); };
    screen.showComaPanel = [this](bool on) { showComaPanel(on); };
    screen.heatFinished = [this] { setHeatPhase(HeatPhase::Finished); };
    heat_ = std::make_unique<HeatOperations>(app_, session_, model_, std::move(screen));
    // The coma panel, shown at the end of a heat.
    comaPanel_ = new ComaPanelView(*this, heat_->coma, session_.ArrayComa);
    connect(comaPanel_->accept(), &QPushButton::clicked, this, &frmCarreraVPT::Command9_Click);
    connect(comaPanel_->close(), &QPushButton::clicked, this, &frmCarreraVPT::Command14_Click);
}

void frmCarreraVPT::setHeatServices(RaceHeatServices* services) { heat_->setServices(services); }

void frmCarreraVPT::showComaPanel(bool on)
{
    if (on) {
        comaPanel_->fill();
        // Nothing moves the heat, its lanes or its laps over the coma panel.
        setHeatPhase(HeatPhase::ComaOpen);
    }
    comaPanel_->frame()->setVisible(on);
    if (on) comaPanel_->placeOver(ui_.GEntre->geometry());
    Q_EMIT comaPanelShown(on);
}

QFrame* frmCarreraVPT::PanComa() const { return comaPanel_->frame(); }

QTableWidget* frmCarreraVPT::TDBComa() const { return comaPanel_->grid(); }

ComaEntry& frmCarreraVPT::comaEntry() { return heat_->coma; }

void frmCarreraVPT::heatCommand(HeatCommand command)
{
    if (!stage().allows(command)) return;
    switch (command) {
    case HeatCommand::NextHeat: Command2_Click(); break;
    case HeatCommand::LaneChange: Command3_Click(); break;
    case HeatCommand::RepeatLane: Command4_Click(); break;
    case HeatCommand::PreviousHeat: Command5_Click(); break;
    case HeatCommand::FinishHeat: Command6_Click(); break;
    case HeatCommand::PreviousLaneChange: Command17_Click(); break;
    case HeatCommand::RepeatHeat: break;  // runs on the screen itself
    }
}

void frmCarreraVPT::Command2_Click()
{
    // Another heat on the screen waits for its start.
    if (heat_->moves.Command2_Click()) setHeatPhase(HeatPhase::Waiting);
}

void frmCarreraVPT::Command5_Click()
{
    if (heat_->moves.Command5_Click()) setHeatPhase(HeatPhase::Waiting);
}

void frmCarreraVPT::Command3_Click()
{
    // The automatic lane change is armed for this segment only.
    Timer2->stop();
    heat_->lane.Command3_Click();
    refresh();
}

void frmCarreraVPT::changeLanesAtStart() { heat_->lane.changeAtStart(); }

void frmCarreraVPT::repeatLaneAtStart(int voidRun) { heat_->lane.repeatAtStart(voidRun); }

bool frmCarreraVPT::eraseAbortedRun(int voidRun)
{
    const bool erased = heat_->lane.repeatAtStart(voidRun);
    refresh();
    return erased;
}

void frmCarreraVPT::Command17_Click()
{
    heat_->lane.Command17_Click();
    refresh();
}

void frmCarreraVPT::Command4_Click()
{
    if (heat_->lane.Command4_Click())
        if (ActiveRun* run = runOn()) run->laneRepeated();
    refresh();
}

void frmCarreraVPT::Command6_Click() { heat_->coma.Command6_Click(); }

void frmCarreraVPT::Command9_Click()
{
    // The edit in progress goes into the table first.
    comaPanel_->commitEdit();
    heat_->coma.Command9_Click();
}

void frmCarreraVPT::Command14_Click() { heat_->coma.Command14_Click(); }

}  // namespace vk
