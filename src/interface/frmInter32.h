#pragma once
// frmInter32: a running race as up to 40 lane panels, one per seat, placed
// in the order of the classification. With the model "Korvat INTERFACE" and
// more than 8 lanes it also carries the device's front panel (go!, the
// settings keys, Pause) with its race clock and settings editor. A close
// request only hides it until the race screen closes.
#include "FollowsLanguage.h"
#include "FrontPanel.h"
#include "Inter32Board.h"
#include "InterfaceClock.h"
#include "RaceSeams.h"
#include "RunClosing.h"
#include "SettingsEditor.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPalette;
class QPushButton;
class QScrollArea;

namespace vk {
class Arvendo;
class RaceSession;
}

namespace vk::iface {

class PanelTimers;

// A lane panel made by the panel library: its widget (a child of the
// screen's panel area) and its members.
struct CreatedPanel {
    QWidget* widget = nullptr;
    std::unique_ptr<InterfacePanel> members;
};

// Where the screen's panels come from: makes one ZelqiInterface panel at a
// time (the library Vandrel in the program, see VandrelPanels.h). A panel
// without a widget or members stands for a library that is missing; the
// screen then goes on without panels.
class InterfacePanelSource {
public:
    virtual ~InterfacePanelSource() = default;
    virtual CreatedPanel createPanel(QWidget* parent) = 0;
};

// What the load reads of the workspace and the race.
struct Inter32Context {
    CounterModel model;   // the run's lap counter
    RaceKind raceKind;    // the run's race kind
};

class frmInter32 : public QWidget, public FollowsLanguage {
    Q_OBJECT
public:
    frmInter32(Arvendo& app, InterfacePanelSource& factory, QWidget* parent = nullptr);
    ~frmInter32() override;

    void setPort(CommandPort* port) { clock_.setPort(port); }
    void setRaceScreen(RaceScreenClock* race) { clock_.setRaceScreen(race); }
    // The session whose run the screen shows and whose clock it moves.
    void setSession(RaceSession* session)
    {
        session_ = session;
        clock_.setSession(session);
    }
    void setCorrections(CorrectionWindows* windows) { corrections_ = windows; }
    void setContext(const Inter32Context& c) { context_ = c; }
    // Whether the run's windows close for good (else a close only hides the
    // screen), held by their owner; unset: the screen's own.
    void setRunClosing(RunClosing* closing) { closing_ = closing ? closing : &ownClosing_; }

    // Centres the window, marks it open, shows the team and front-panel
    // controls the race needs, sizes it by the seats, applies the language
    // and reads the settings.
    void Form_Load();
    // The load's front panel and size again for the run state's lanes and
    // seats now, centred again when the size changes. The launch runs it
    // before it shows a screen that was loaded hidden.
    void refit();

    // Panel i (0 to 39), ZelqiInterface1(i).
    InterfacePanel* ZelqiInterface1(int i) const;
    QWidget* panelWidget(int i) const;

    // A pass from the link for the seat's panel Activar (TiempoInterface),
    // as numbers: the race's laps.
    void showPass(const PanelPass& pass, int Activar);
    void CanviColorPilot();
    // The race screen's clock text as the caption (lap-counter models other
    // than the interface, whose clock is the screen's own).
    void setClockCaption(const QString& text);
    // Places the seats' panels by their positions; hides the rest.
    void Ordena();
    void IdiomaCast();
    void IdiomaEng();
    // The language switched while the screen is loaded; the panels show the
    // race as they did.
    void followLanguage(uint8_t idioma) override;
    QStringList Mensajes;

    // The seven send operations.
    Status Start() { return clock_.Start(); }
    Status Fin() { return clock_.Fin(); }
    Status Abort() { return clock_.Abort(); }
    Status InicioPausa() { return clock_.InicioPausa(); }
    Status FinPausa() { return clock_.FinPausa(); }
    Status Reset() { return clock_.Reset(); }
    Status Pt() { return clock_.Pt(); }

    // Event procedures.
    void Command1_Click();
    void CmdGo_Click();
    void CmdPause_Click();
    void CmdMode_Click();
    void Cmd0000_Click();
    void Cmd09_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    // "+" and "-" typed anywhere on the screen.
    void keyTyped(QChar key);

    FrontPanel& panel() { return panel_; }
    InterfaceClock& clock() { return clock_; }
    SettingsEditor& editor() { return editor_; }
    PanelTimers& timers() { return *timers_; }
    Inter32Board& board() { return *board_; }
    // The size of the panel area the window shows without scrolling (twips).
    QSize designArea() const { return area_; }

    QPushButton *Command1, *CmdGo, *CmdMode, *Cmd0000, *Cmd09, *CmdPause, *CmdLapsTime;
    QFrame* frmPan;
    std::array<QLabel*, 2> Label1{};
    QLabel *Label4, *Label5;
    QLineEdit *mskTime, *mskVueltas, *mskMinimo;
    QScrollArea* scroll;

    void sync();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    RunClosing ownClosing_;
    RunClosing* closing_ = &ownClosing_;
    // The constructor's steps.
    void buildPanelArea(const QPalette& pal);
    void createPanels(InterfacePanelSource& factory);
    void buildKeys();
    void buildModePanel();
    void connectKeys();
    void defineTimers();
    // Front panel visible by the model and the lanes; width by the seats.
    void fitToSeats();
    class Host;
    int seats() const;

    Arvendo& app_;
    FrontPanel panel_;
    SettingsEditor editor_;
    InterfaceClock clock_;
    RaceSession* session_ = nullptr;
    PanelTimers* timers_;
    QWidget* canvas_;
    QFrame* rightLine_ = nullptr;
    QFrame* bottomLine_ = nullptr;
    std::array<std::unique_ptr<Host>, kPanelCount> hosts_;
    std::unique_ptr<Inter32Board> board_;
    CorrectionWindows* corrections_ = nullptr;
    Inter32Context context_;
    QSize area_{11595, 8115};
};

}  // namespace vk::iface
