#pragma once
// frmInterface: the front panel of the interface device for races of up to
// 8 lanes. Eight lane displays show each pass's time for 2 seconds and then
// the lane's lap count; the keys run the race clock (go!/stop!, Pause) and
// the settings editor (Mode, "0 0 0 0", "0-9", Cronos); two lamps follow
// the device's phases.
#include "FrontPanel.h"
#include "InterfaceClock.h"
#include "LaneDisplays.h"
#include "RaceSeams.h"
#include "SettingsEditor.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vk {
class Arvendo;
class RaceSession;
}

namespace vk::iface {

class PanelTimers;

class frmInterface : public QWidget {
    Q_OBJECT
public:
    explicit frmInterface(Arvendo& app, QWidget* parent = nullptr);
    ~frmInterface() override;

    void setPort(CommandPort* port) { clock_.setPort(port); }
    void setRaceScreen(RaceScreenClock* race) { clock_.setRaceScreen(race); }
    // The session whose run the screen shows and whose clock it moves.
    void setSession(RaceSession* session)
    {
        session_ = session;
        clock_.setSession(session);
    }
    // Where the unload closes the run (CerrarCarrera); null: the
    // application's run-close service (RaceServices).
    void setRunWindows(RunWindows* windows) { runWindows_ = windows; }

    // Centres the window, shows the race time, applies the language and
    // reads the settings.
    void Form_Load();

    // A pass of lane index Activar (0 to 7) from the link.
    void TiempoInterface(const QString& tiempo, const QString& Vuelta, const QString& Record, int Activar);
    // The lamps Sh(0) (red) and Sh(1) (green), switched by the link.
    void setLamp(int index, bool visible);
    bool lamp(int index) const { return index == 0 ? panel_.Sh0 : panel_.Sh1; }
    // Both lamps as a device phase (0xA1 to 0xA7) sets them.
    void phaseLamps(uint8_t fase);

    void IdiomaCast();
    void IdiomaEng();
    QStringList Mensajes;

    // The seven send operations.
    Status Start() { return clock_.Start(); }
    Status Fin() { return clock_.Fin(); }
    Status Abort() { return clock_.Abort(); }
    Status InicioPausa() { return clock_.InicioPausa(); }
    Status FinPausa() { return clock_.FinPausa(); }
    Status Reset() { return clock_.Reset(); }
    Status Pt() { return clock_.Pt(); }

    // Event procedures (the keys' clicks and the timers' ticks).
    void CmdGo_Click();
    void CmdPause_Click();
    void CmdMode_Click();
    void Cmd0000_Click();
    void Cmd09_Click();
    void CmdLapsTime_Click();
    void Timer1_Timer();
    void Timer2_Timer(int lane);
    void Timer3_Timer();
    void Timer6_Timer();

    FrontPanel& panel() { return panel_; }
    InterfaceClock& clock() { return clock_; }
    SettingsEditor& editor() { return editor_; }
    PanelTimers& timers() { return *timers_; }

    QPushButton *CmdGo, *CmdMode, *Cmd0000, *Cmd09, *CmdPause, *CmdLapsTime;
    std::array<QLabel*, 8> Label1{};
    std::array<QLabel*, 8> lbl{};
    std::array<QLabel*, 2> Sh{};
    QLineEdit *mskTime, *mskVueltas, *mskMinimo;

    // Copies the panel's state onto the controls.
    void sync();

    // The race clock runs (between go! and stop!): every close is refused.
    bool clockRunning() const;
    // The close question put ahead of the teardown that closes the screen
    // (CerrarCarrera asks nothing): asked now, and its answer kept for the
    // next close; true on Yes. Nothing is asked while the race clock runs
    // (false), nor of a screen closing (true).
    bool askCloseAhead();
    // The next close asks nothing: it takes the answer given ahead, or Yes.
    void closeUnasked();
    // An answer given ahead that no close took is dropped.
    void forgetCloseAnswer() { closeAnswer_.reset(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The constructor's steps.
    void drawRowBackgrounds();
    void buildKeys();
    void buildLaneDisplays(const QFont& displayFont);
    void buildLamps();
    void buildValueBoxes(const QFont& displayFont);
    void connectKeys();
    void defineTimers();
    Arvendo& app_;
    FrontPanel panel_;
    SettingsEditor editor_;
    InterfaceClock clock_;
    RaceSession* session_ = nullptr;
    LaneDisplays displays_;
    PanelTimers* timers_;
    RunWindows* runWindows_ = nullptr;
    bool unloading_ = false;
    std::optional<int> closeAnswer_;  // the close question's answer, given ahead
};

// PantallasInterface: the four instances of the 8-lane screen, one per port
// of a four-port unit, each created on first use.
class InterfaceScreens {
public:
    explicit InterfaceScreens(Arvendo& app) : app_(app) {}
    // Element p (0 to 3), loaded when missing; nullptr for another p.
    frmInterface* PantallasInterface(int p);
    // Element p when it is loaded, without loading it.
    frmInterface* loaded(int p) const;
    void setPort(CommandPort* port) { port_ = port; }
    void setRaceScreen(RaceScreenClock* race) { race_ = race; }
    void setSession(RaceSession* session) { session_ = session; }
    void setRunWindows(RunWindows* windows) { windows_ = windows; }

private:
    Arvendo& app_;
    CommandPort* port_ = nullptr;
    RaceScreenClock* race_ = nullptr;
    RaceSession* session_ = nullptr;
    RunWindows* windows_ = nullptr;
    std::array<QPointer<frmInterface>, 4> screens_;
};

}  // namespace vk::iface
