#pragma once
// The interface screens' race clock: go! sends Pt and Start and, after the
// start delay, counts the race time; Pause and its second press send the
// pause commands; stop! (or the end of the race time plus the pauses) sends
// Fin. The 40-panel screen repeats the pause and end commands every 500 ms;
// a new start ends the repeats of Fin, a resume those of the pause.
// The clock text goes to the screen's caption and to the race screen's
// clock label.
#include "CommandFrames.h"
#include "FrontPanel.h"
#include "RaceSeams.h"

#include <QDateTime>
#include <QString>

namespace vk {
class ActiveRun;
class Arvendo;
class RaceSession;
}

namespace vk::iface {

class SettingsEditor;

// The clock text of s seconds: "00:ss" below a minute, "mm:ss" up to 3600 s
// inclusive, "hh:mm:ss" above.
QString clockText(int64_t s);

// The race time of TiempoCarrera (hh.mm.t) in seconds; a type mismatch when
// characters 1-2, 4-5 or 7 are not numbers.
Result<int32_t> raceSeconds(const QString& tiempoCarrera);

// Whole seconds from `from` to `to`, as the clock counts them (second marks
// passed).
int64_t wholeSeconds(const QDateTime& from, const QDateTime& to);

class InterfaceClock {
public:
    InterfaceClock(Arvendo& app, FrontPanel& panel, SettingsEditor& editor);

    void setPort(CommandPort* port) { port_ = port; }
    CommandPort* port() const { return port_; }
    void setRaceScreen(RaceScreenClock* race) { race_ = race; }
    // The session whose run's clock the start and the pause move (nothing
    // moves with no run).
    void setSession(RaceSession* session) { session_ = session; }

    int startDelayMs() const { return panel_.eightLane() ? 3000 : 2000; }
    static constexpr int kClockMs = 1000;
    static constexpr int kRepeatMs = 500;

    // The seven send operations: the frame, three times, to the port.
    Status Start() { return send(Command::Start); }
    Status Fin() { return send(Command::Fin); }
    Status Abort() { return send(Command::Abort); }
    Status InicioPausa() { return send(Command::InicioPausa); }
    Status FinPausa() { return send(Command::FinPausa); }
    Status Reset() { return send(Command::Reset); }
    Status Pt() { return send(Command::Pt); }

    void CmdGo_Click();
    void CmdPause_Click();
    // Start delay (Timer6 of the 8-lane screen, Timer5 of the 40-panel one).
    void StartDelay_Timer();
    // Clock tick, Timer3.
    void Timer3_Timer();
    // 40-panel repeats: Timer2 (pause), Timer4 (end).
    void PauseRepeat_Timer();
    void FinRepeat_Timer();
    // Unloading the screen: every timer of the clock off.
    void stopAll();

    bool running() const { return panel_.CmdGo.tag == QLatin1String("0"); }
    bool paused() const { return panel_.CmdPause.tag == QLatin1String("0"); }
    int32_t SegundosCarrera() const { return segundosCarrera_; }
    QDateTime HoraInicioInterface() const { return horaInicio_; }
    bool PrimerInicio() const { return primerInicio_; }
    int EnviosPausa() const { return enviosPausa_; }
    int EnviosFin() const { return enviosFin_; }

private:
    Status send(Command c);
    void go();
    // The stop of CmdGo; false when Fin could not be sent (the race then
    // goes on, reported, so stop! can be pressed again).
    bool stop();
    void setEditorKeys(bool on);
    void report(const Status& s);

    Arvendo& app_;
    FrontPanel& panel_;
    SettingsEditor& editor_;
    CommandPort* port_ = nullptr;
    RaceScreenClock* race_ = nullptr;
    RaceSession* session_ = nullptr;
    ActiveRun* activeRun() const;

    int32_t segundosCarrera_ = 0;
    QDateTime horaInicio_;
    bool primerInicio_ = false;
    int enviosPausa_ = 0;
    int enviosFin_ = 0;
};

}  // namespace vk::iface
