#pragma once
// The race screen: the start lights, the clock and status, the lane grid of
// the heat on it, the heat caption, the toolbar "Basic" and the hidden heat
// buttons, in Castilian or English. It draws its RaceScreenModel and redraws
// whenever the model changes; the rules (preparation, lane rotation, heat
// loading, the modes' tool states, the print styles) live in plain classes,
// and what it asks of the run around it goes through its RaceScreenServices.
//
// Its life: constructed = loaded (language, clock, run flags, ArrayComa
// released); activation sets the automatic lane change's interval; a close
// request is refused while a heat runs unless the run's windows close for
// good (RunClosing); the close hands the race panel back to the workspace
// and ends with CerrarCarrera. The window deletes itself when it closes.
#include "ClockTimer.h"
#include "RaceScreenModel.h"
#include "RunClosing.h"
#include "HeatCommands.h"
#include "RaceScreenRules.h"
#include "RaceScreenView.h"
#include "HeatFlow.h"
#include "RaceScreenHost.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBar;

namespace vk {

class Arvendo;
class LiveClassification;
class ComaEntry;
class ComaPanelView;
class RaceSession;
class Table2DModel;

class frmCarreraVPT : public QWidget {
    Q_OBJECT
public:
    // `flow` is the running heat's flow the screen shows (the run's life
    // makes it at the heat's start); a screen shown alone makes one of its
    // own, and starts its heat.
    frmCarreraVPT(Arvendo& app, RaceSession& session, QWidget* parent = nullptr,
                  std::shared_ptr<HeatFlow> flow = nullptr);
    ~frmCarreraVPT() override;

    RaceScreenModel& model() { return flow_->model(); }
    // The heat's flow the screen shows and hands the operator's clicks.
    HeatFlow& flow() { return *flow_; }
    // What the screen asks of the run around it, each service from the part
    // that does the work (RaceScreenHost.h). A screen shown alone hands its
    // own flow the services the flow asks for.
    void setServices(const RaceScreenServices& services);
    // Whether the run's windows close for good, held by their owner; unset:
    // the screen's own.
    void setRunClosing(RunClosing* closing) { closing_ = closing ? closing : &ownClosing_; }
    // The run's windows close for good, this screen first ("Salir carrera");
    // false, and the close box keeps its rule, when the screen stays.
    bool closeForGood();
    // The same for a screen a new one of the run replaces (a new launch):
    // the windows the run keeps are asked nothing.
    bool giveWay();
    // A teardown started by another run window (the 8-lane screen's close):
    // this screen's rule and questions, put ahead with the others'; true
    // when it lets go, and its next close then asks nothing.
    bool askCloseAhead();
    void forgetCloseAnswer() { closeAnsweredAhead_ = false; }

    // ---- heat operations: the flow's, reached by the hidden buttons ------
    void Command2_Click();   // next heat
    void Command3_Click();   // lane change
    void Command4_Click();   // repeat lane
    void Command5_Click();   // previous heat
    void Command6_Click();   // finish the heat: the coma panel
    void Command9_Click();   // accept the coma
    void Command14_Click();  // close the coma panel
    void Command17_Click();  // previous lane change
    QTableWidget* TDBComa() const;
    // The coma entry's state (ComaModificada, visible).
    ComaEntry& comaEntry() { return flow_->coma(); }

    // Captions and message table in each language.
    void IdiomaCast();
    void IdiomaEng();

    // The toolbar tool named `id` (nullptr when unknown).
    QAction* tool(const QString& id) const { return ui_.tools.value(id); }
    QToolBar* ActiveBar1() const { return ui_.ActiveBar1; }
    QLineEdit* txtcambio() const { return ui_.txtcambio; }
    QTableWidget* GEntre() const { return ui_.GEntre; }
    QTableView* TDBEntre() const { return ui_.TDBEntre; }
    QLabel* lblManga() const { return ui_.lblManga; }
    QLabel* lblPan() const { return ui_.lblPan; }
    QLabel* lblTemps() const { return ui_.lblTemps; }
    QLabel* Label3() const { return ui_.Label3; }
    QFrame* PanComa() const;
    // What another window must leave in sight, in global coordinates: the
    // window's top down to the status line (its title, tools, lights, heat,
    // clock and status) and the coma panel while it is open.
    QVector<QRect> sightsOnScreen() const;
    QPushButton* button(const QString& name) const { return ui_.buttons.value(name); }
    QMenu* mnuOpciones() const { return ui_.mnuOpciones; }
    QAction *mnuAbort = nullptr, *mnuReset = nullptr, *mnuSalir = nullptr;
    // Sem(0) to Sem(2) as drawn.
    StartLight Sem(int i) const { return status_.Sem[size_t(i)]; }

    // Laps counted that the race file has not taken yet: lblPendientes says
    // how many wait (hidden while none does). Set by the host.
    void setHeldLaps(size_t held);
    size_t heldLaps() const { return heldLaps_; }
    QLabel* lblPendientes() const { return ui_.lblPendientes; }
    // Before the screen leaves its heat (its close): the held laps are
    // written again; when some still are not, the operator is told how many
    // and may stay (false). The laps of heat `erasedHeat` (0: none) are not
    // counted: they go with that heat.
    bool mayLeaveHeat(int erasedHeat);

    // Redraws the grid, the heat caption, the lights, the status and the
    // lists from the model.
    void refresh();
    // Redraws the three grid rows of seat k after a lap.
    void showSeat(int seat);

    // ---- modes and toolbar ---------------------------------------------
    // The heat's phase: the tools and the heat commands follow it.
    HeatPhase heatPhase() const { return stage().phase(); }
    const HeatStage& heatStage() const { return stage(); }
    // Runs a heat command when the phase allows it; nothing otherwise.
    void runHeatCommand(HeatCommand command);
    // Runs the command of the tool named `name`; an unknown name does nothing.
    void ActiveBar1_ToolClick(const QString& name);

    // ---- commands ---------------------------------------------------------
    void Command1_Click();   // "Repetir manga"
    void Command7_Click();   // prints the race table
    void Command10_Click();  // "Imp General"
    void Command16_Click();  // "Modificar manga manual"
    void mnuAbort_Click();
    void mnuReset_Click();
    void mnuSalir_Click();
    // The printer the race table goes to: false cancels. The default asks
    // with the print dialog; tests print to a file.
    std::function<bool(QPrinter&)> choosePrinter;

    // ---- phases and clock -------------------------------------------------
    // The race screen's share of a phase of the lap counter: the lights, the
    // status and the clock; the heat's flow has moved the stage already.
    // `interfaceModel`: the configured model is "Korvat INTERFACE", whose
    // interface clock drives lblTemps.
    void phase(uint8_t fase);
    void setInterfaceModel(bool on) { interfaceModel_ = on; }
    ClockTimer* Timer1 = nullptr;  // clock, 1000 ms
    ClockTimer* Timer2 = nullptr;  // automatic lane change, one-shot: the flow's
    ClockTimer* Timer3 = nullptr;  // question after an abort, 6000 ms one-shot: the flow's
    ClockTimer* Timer4 = nullptr;  // classification refresh, 1500 ms
    void Timer1_Timer();
    void Timer2_Timer() { flow_->Timer2_Timer(); }
    void Timer3_Timer() { flow_->Timer3_Timer(); }
    // The language switched while the screen is open: the tools, their
    // tips, the messages and the lane headings follow; the status of the
    // heat stays as the lap counter last set it until its next phase.
    void followLanguage(uint8_t idioma);
    // The race clock text, also written by the interface screen's clock.
    void setClockText(const QString& text);

    // The live classification, refreshed by Timer4 (1500 ms, on while the
    // screen is loaded); set by whoever opens the screen.
    void setClassification(LiveClassification* classification);
    LiveClassification* classification() const { return classification_; }
    void Timer4_Timer();

    // Activation: the run's lane-change time from the workspace's as it is
    // now (a time changed during the race takes effect here).
    void Form_Activate();
    // The close rule: false (refused) while a heat runs, unless the run's
    // windows close for good.
    bool Form_QueryUnload() const;
    bool unloading() const { return unloading_; }

Q_SIGNALS:
    // The screen is being unloaded (before the teardown of the other windows).
    void unloaded();
    // The coma panel has opened or closed.
    void comaPanelShown(bool shown);

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The steps of the screen's making.
    void bindControls();
    void bindFlow();
    void load();
    void applyLanguage(uint8_t idioma);
    void Form_Unload();
    bool comaVisible() const { return stage().phase() == HeatPhase::ComaOpen; }
    // The tools and the hidden heat buttons as the phase has them.
    void showHeatPhase();
    // A lap came before the segment's start was seen: the lights and the
    // status of a heat under way.
    void showUnderWay();
    // Before the screen closes over an open coma panel whose comas are not
    // stored: the panel's question; false when the operator stays.
    bool mayCloseComa();
    // The questions of its close: the coma panel's, the laps still held.
    bool askOwnQuestions();
    // Each service as handed over; a missing one is reported by its name.
    RaceScreenHost* host() { return wired(services_.host, "RaceScreenHost"); }
    RaceScreenWindows* screenWindows() { return wired(services_.windows, "RaceScreenWindows"); }
    RaceScreenCorrections* screenCorrections() { return wired(services_.corrections, "RaceScreenCorrections"); }
    // The workspace's message table the phase texts come from (none in a
    // screen made without a workspace).
    QStringList workspaceMessages() const
    {
        return services_.messages ? services_.messages->workspaceMensajes() : QStringList();
    }
    template <class T>
    T* wired(T* service, const char* name)
    {
        if (!service) missingService(name);
        return service;
    }
    void missingService(const char* name);
    void keyTyped(const QString& text);
    // The heat positions the refresh wrote into ArrayEntre, into the grid.
    void showHeatPositions();
    // The coma panel shown with the heat's comas, or hidden.
    void showComaPanel(bool on);
    // The stage the screen draws: its flow's (the run's while the flow runs
    // it, the one it left once retired).
    const HeatStage& stage() const { return flow_->stage(); }

    Arvendo& app_;
    RaceSession& session_;
    // The heat's flow: the run's life's, or the screen's own when shown
    // alone. Shared: the screen may outlive the run's hold on it.
    std::shared_ptr<HeatFlow> flow_;
    bool ownsFlow_ = false;
    RaceScreenServices services_;
    RaceScreenWidgets ui_;
    // The lights, the status and the clock: the screen's own.
    RaceScreenStatus status_;
    uint8_t statusPhase_ = 0;  // the phase whose text the status shows (0: none)
    size_t heldLaps_ = 0;
    // The operator already chose to leave the held laps (at "Repetir manga"):
    // the close that follows does not ask again.
    bool heldLapsLeft_ = false;
    // The run goes on with a new screen (a repeated heat, a new launch).
    bool runGoesOn_ = false;
    // Its rule and questions were put ahead of a teardown (askCloseAhead).
    bool closeAnsweredAhead_ = false;
    Table2DModel* entreModel_ = nullptr;
    LiveClassification* classification_ = nullptr;
    bool classificationMissingShown_ = false;
    bool hostMissingShown_ = false;
    // The window widens for every lane of the grid once, at the first showing.
    bool widenedForLaneGrid_ = false;
    bool interfaceModel_ = false;
    bool unloading_ = false;
    bool quickRace_ = false;  // the screen shows a quick race's run
    RunClosing ownClosing_;
    RunClosing* closing_ = &ownClosing_;
    // The coma panel that shows the flow's coma.
    ComaPanelView* comaPanel_ = nullptr;
};

}  // namespace vk
