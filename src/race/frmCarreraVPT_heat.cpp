// The race screen's share of the heat's flow: it shows the flow's stage and
// coma panel, and hands the flow the clicks of its hidden heat buttons and
// of the coma panel's buttons. The flow (HeatFlow) decides.
#include "frmCarreraVPT.h"

#include "Arvendo.h"
#include "AskingWindow.h"
#include "ComaPanelView.h"
#include "Dialogs.h"
#include "HeatRunStore.h"
#include "LiveClassification.h"
#include "RaceSession.h"
#include "Frame.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace vk {

void frmCarreraVPT::bindFlow()
{
    connect(flow_.get(), &HeatFlow::stageChanged, this, [this] {
        showHeatPhase();
        refresh();
    });
    connect(flow_.get(), &HeatFlow::runningWithoutStart, this, &frmCarreraVPT::showUnderWay);
    connect(flow_.get(), &HeatFlow::comaPanelShown, this, &frmCarreraVPT::showComaPanel);
    connect(flow_.get(), &HeatFlow::busy, this, [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    // "Repetir manga" carried out: this screen goes, the heat starts again
    // on a new one once the click has returned. The held laps were asked
    // about already.
    connect(flow_.get(), &HeatFlow::heatRestarting, this, [this] {
        heldLapsLeft_ = true;
        runGoesOn_ = true;
        if (!close()) runGoesOn_ = false;
    });
    // The flow's boxes are this screen's, whatever window the operator is in
    // when its timer comes due.
    const QPointer<frmCarreraVPT> self(this);
    flow_->boxOwner = [self]() -> std::shared_ptr<void> {
        return self ? std::make_shared<AskingFor>(self.data()) : nullptr;
    };
    Timer2 = flow_->Timer2;
    Timer3 = flow_->Timer3;
    // The coma panel, shown at the end of a heat.
    comaPanel_ = new ComaPanelView(*this, flow_->coma(), session_.ArrayComa);
    connect(comaPanel_->accept(), &QPushButton::clicked, this, &frmCarreraVPT::Command9_Click);
    connect(comaPanel_->close(), &QPushButton::clicked, this, &frmCarreraVPT::Command14_Click);
}

void frmCarreraVPT::setServices(const RaceScreenServices& services)
{
    services_ = services;
    // A screen shown alone runs its own flow, which asks the same services.
    if (!ownsFlow_) return;
    HeatFlowServices forFlow = flow_->services();
    forFlow.heat = services.heat;
    forFlow.heldLaps = services.heldLaps;
    forFlow.host = services.host;
    flow_->setServices(forFlow);
}

void frmCarreraVPT::showComaPanel(bool on)
{
    if (on) comaPanel_->fill();
    comaPanel_->frame()->setVisible(on);
    if (on) comaPanel_->placeOver(ui_.GEntre->geometry());
    showHeatPhase();
    Q_EMIT comaPanelShown(on);
}

QFrame* frmCarreraVPT::PanComa() const { return comaPanel_->frame(); }

QTableWidget* frmCarreraVPT::TDBComa() const { return comaPanel_->grid(); }

void frmCarreraVPT::showUnderWay()
{
    // The lights and the status of a race under way.
    phase(uint8_t(link::Phase::Fase3));
}

void frmCarreraVPT::runHeatCommand(HeatCommand command)
{
    // A screen unloaded commands no run, neither its own nor the next.
    if (unloading_) return;
    flow_->command(command);
}

void frmCarreraVPT::Command2_Click() { runHeatCommand(HeatCommand::NextHeat); }
void frmCarreraVPT::Command3_Click() { runHeatCommand(HeatCommand::LaneChange); }
void frmCarreraVPT::Command4_Click() { runHeatCommand(HeatCommand::RepeatLane); }
void frmCarreraVPT::Command5_Click() { runHeatCommand(HeatCommand::PreviousHeat); }
void frmCarreraVPT::Command6_Click() { runHeatCommand(HeatCommand::FinishHeat); }
void frmCarreraVPT::Command17_Click() { runHeatCommand(HeatCommand::PreviousLaneChange); }
void frmCarreraVPT::Command1_Click() { runHeatCommand(HeatCommand::RepeatHeat); }

void frmCarreraVPT::Command9_Click()
{
    // The edit in progress goes into the table first.
    comaPanel_->commitEdit();
    flow_->acceptComa();
}

void frmCarreraVPT::Command14_Click() { flow_->closeComa(); }

bool frmCarreraVPT::mayCloseComa()
{
    if (!comaVisible() || !flow_->coma().unsaved()) return true;
    comaPanel_->commitEdit();
    // The panel's own question: the comas typed and the heat's result are
    // kept, dropped, or the screen stays.
    const int a = app_.ask(flow_->mensaje(13), mb::YesNoCancel | mb::Information);
    if (a == mb::Cancel) return false;
    if (a == mb::Yes) flow_->acceptComa();
    return true;
}

}  // namespace vk
