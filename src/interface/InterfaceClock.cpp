/*
 * Runs the race clock of an interface screen, keeping the device, the panel's keys and the timers
 * in step. The tags of CmdGo and CmdPause choose between go and stop, pause and resume. go() arms
 * StartDelay; when it fires, StartDelay_Timer fixes the start time and switches on ClockTimer,
 * whose tick shows the time run and stops the race at its set length. Pauses never move the start
 * time: their seconds gather in SegundosPausa, which is taken off the display and added to the
 * limit. When a command fails, the handler reports it and keeps or restores the earlier race
 * state.
 */
#include "InterfaceClock.h"

#include "Arvendo.h"
#include "RaceSession.h"
#include "SettingsEditor.h"
#include "TrataError.h"

namespace vk::iface {

namespace {

// Refuses signs and inner blanks. The callers pass at most two characters, so v cannot overflow.
Result<int32_t> digits(const QString& s)
{
    const QString t = s.trimmed();
    if (t.isEmpty()) return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch")};
    int32_t v = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return ErrorInfo{err::TypeMismatch, QStringLiteral("Type mismatch")};
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

QString two(int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

QString clockText(int64_t s)
{
    if (s < 60) return QStringLiteral("00:") + two(s);
    // Exactly one hour still shows as "60:00"; the hours part starts at 3601, "01:00:01". 75 gives
    // "01:15".
    if (s <= 3600) return two(s / 60) + QLatin1Char(':') + two(s % 60);
    return two(s / 3600) + QLatin1Char(':') + two((s % 3600) / 60) + QLatin1Char(':') + two(s % 60);
}

Result<int32_t> raceSeconds(const QString& tiempoCarrera)
{
    // The last digit counts tens of seconds: "01.30.2" is 3600 + 1800 + 20 = 5420. The separators
    // at indexes 2 and 5 are not read.
    const Result<int32_t> t = digits(tiempoCarrera.mid(6, 1));
    if (!t.ok()) return t;
    const Result<int32_t> mm = digits(tiempoCarrera.mid(3, 2));
    if (!mm.ok()) return mm;
    const Result<int32_t> hh = digits(tiempoCarrera.mid(0, 2));
    if (!hh.ok()) return hh;
    return hh.value() * 3600 + mm.value() * 60 + t.value() * 10;
}

int64_t wholeSeconds(const QDateTime& from, const QDateTime& to)
{
    // Each time drops its fraction before the subtraction, so 10.9 to 12.1 counts as 2 seconds.
    // Epoch seconds keep a daylight saving change out of the result.
    return to.toSecsSinceEpoch() - from.toSecsSinceEpoch();
}

InterfaceClock::InterfaceClock(Arvendo& app, FrontPanel& panel, SettingsEditor& editor)
    : app_(app), panel_(panel), editor_(editor)
{
}

// TiempoMinimo is read at each send, so Pt carries the current setting. A null port_ comes back as
// an ordinary failed status.
Status InterfaceClock::send(Command c) { return sendCommand(port_, c, app_.run.TiempoMinimo); }

void InterfaceClock::report(const Status& s) { TrataError(app_, s); }

void InterfaceClock::setEditorKeys(bool on)
{
    panel_.CmdMode.enabled = panel_.Cmd0000.enabled = panel_.Cmd09.enabled = panel_.CmdLapsTime.enabled = on;
}

ActiveRun* InterfaceClock::activeRun() const { return session_ ? session_->activeRun() : nullptr; }

void InterfaceClock::CmdGo_Click()
{
    if (panel_.CmdGo.tag == QLatin1String("1"))
        go();
    else if (panel_.CmdGo.tag == QLatin1String("0"))
        stop();
}

void InterfaceClock::go()
{
    // Runs the end of a settings edit now instead of waiting for its timer, so that the race
    // length below is read after it.
    editor_.Timer1_Timer();
    const Result<int32_t> seconds = raceSeconds(app_.run.TiempoCarrera);
    // Checked before anything changes, so an unreadable length leaves the screen idle and the
    // device untouched.
    if (!seconds.ok()) {
        report(seconds.status());
        return;
    }
    ActiveRun* run = activeRun();
    // Kept so that a failed start can take back the seconds added below.
    const double acumulados = run ? run->SegundosAcumulados() : 0;
    if (panel_.eightLane()) {
        if (run) run->addSeconds(3);
        for (size_t k = 0; k < 8; ++k) {
            panel_.Label1[k] = QStringLiteral("-");
            panel_.TiempoCarril[k].clear();
            panel_.VueltasCarril[k].clear();
            panel_.RecordCarril[k].clear();
        }
        for (size_t k = 2; k < 8; ++k) panel_.Label1Visible[k] = true;
    }
    setEditorKeys(false);
    panel_.CmdPause.enabled = true;
    panel_.CmdGo.tag = QStringLiteral("0");

    // Pt goes first so that the device has the minimum time before it starts; if Pt fails, Start
    // is not sent.
    Status s = Pt();
    if (s.ok()) s = Start();
    if (!s.ok()) {
        // The device has not started: the screen goes back to idle.
        panel_.CmdGo.tag = QStringLiteral("1");
        if (run) run->restoreSeconds(acumulados);
        setEditorKeys(true);
        panel_.CmdPause.enabled = false;
        report(s);
        return;
    }
    // Fin still being repeated from the last stop would end the new race.
    enviosFin_ = 0;
    panel_.setTimer(FinRepeat, false);
    // Tells StartDelay_Timer that the next firing begins a race and does not end a pause.
    primerInicio_ = true;
    app_.run.SegundosPausa = 0;
    // The race keeps this copy, so a later change of TiempoCarrera does not move its end.
    segundosCarrera_ = seconds.value();
    panel_.setTimer(StartDelay, true);
    panel_.CmdGo.caption = QStringLiteral("stop!");
    panel_.CmdGo.color = colour::Green;
    if (!panel_.eightLane()) panel_.frmPanVisible = false;
}

bool InterfaceClock::stop()
{
    // Saved because they are cleared before Fin is known to have worked.
    const bool delayWasOn = panel_.timer(StartDelay);
    const bool sh0 = panel_.Sh0, sh1 = panel_.Sh1;
    panel_.setTimer(StartDelay, false);
    panel_.CmdGo.tag = QStringLiteral("1");
    if (panel_.eightLane()) panel_.Sh0 = panel_.Sh1 = false;

    const Status s = Fin();
    if (!s.ok()) {
        // The device still runs: the race stays on, so stop! can be pressed again.
        panel_.CmdGo.tag = QStringLiteral("0");
        panel_.Sh0 = sh0;
        panel_.Sh1 = sh1;
        // Switching the timer on starts its interval anew, so the start delay runs again in full.
        if (delayWasOn) panel_.setTimer(StartDelay, true);
        report(s);
        return false;
    }
    if (!panel_.eightLane()) {
        enviosFin_ = 0;
        panel_.setTimer(FinRepeat, true);
    }
    setEditorKeys(true);
    panel_.CmdPause.enabled = false;
    panel_.CmdGo.color = colour::Yellow;
    panel_.CmdGo.caption = QStringLiteral("go!");
    panel_.setTimer(ClockTimer, false);
    return true;
}

void InterfaceClock::CmdPause_Click()
{
    if (panel_.CmdPause.tag == QLatin1String("1")) {
        // A pause within the start delay of a resume continues the pause
        // before it: the clock has not run since that pause began.
        const bool inResumeDelay = panel_.timer(StartDelay) && !primerInicio_;
        // Sent before any state changes, so a failed pause leaves the race running as it was.
        const Status s = InicioPausa();
        if (!s.ok()) {
            report(s);
            return;
        }
        if (!panel_.eightLane()) {
            enviosPausa_ = 0;
            panel_.setTimer(PauseRepeat, true);
        }
        panel_.CmdPause.tag = QStringLiteral("0");
        if (ActiveRun* r = activeRun()) r->addSeconds(panel_.eightLane() ? 1 : 3);
        // A paused race cannot be stopped with this key; the resume enables it again.
        panel_.CmdGo.enabled = false;
        if (panel_.eightLane()) panel_.Sh0 = panel_.Sh1 = true;
        panel_.CmdGo.color = panel_.CmdMode.color = panel_.Cmd0000.color = panel_.Cmd09.color = colour::Grey;
        if (!inResumeDelay) app_.run.HoraPausa = app_.clock().now();
        panel_.setTimer(ClockTimer, false);
        // A pause within a start delay holds the start back until the
        // resume, so the clock never runs while paused.
        panel_.setTimer(StartDelay, false);
    } else if (panel_.CmdPause.tag == QLatin1String("0")) {
        const Status s = FinPausa();
        if (!s.ok()) {
            report(s);
            return;
        }
        // InicioPausa still being repeated would pause the device again.
        enviosPausa_ = 0;
        panel_.setTimer(PauseRepeat, false);
        panel_.CmdGo.enabled = true;
        panel_.CmdPause.tag = QStringLiteral("1");
        panel_.CmdGo.color = colour::Green;
        panel_.CmdMode.color = panel_.Cmd0000.color = panel_.Cmd09.color = colour::Yellow;
        panel_.setTimer(StartDelay, true);
    }
}

void InterfaceClock::StartDelay_Timer()
{
    panel_.setTimer(StartDelay, false);
    const QDateTime now = app_.clock().now();
    // Still true when a pause fell within the first start delay. The race then begins now, and
    // that pause is not counted, since the clock had not started.
    if (primerInicio_) {
        horaInicio_ = now;
        panel_.setTimer(ClockTimer, true);
        primerInicio_ = false;
    } else {
        // The start delay counts as pause too. With the 8-lane delay of 3 s, a pause at second 100
        // resumed at 130 adds 33 at second 133. Paused again at 131 and resumed at 150, it adds 53
        // at 153, because HoraPausa stayed at 100.
        app_.run.SegundosPausa += static_cast<int32_t>(wholeSeconds(app_.run.HoraPausa, now));
        panel_.setTimer(ClockTimer, true);
    }
}

void InterfaceClock::Timer3_Timer()
{
    const int64_t elapsed = wholeSeconds(horaInicio_, app_.clock().now());
    const QString text = clockText(elapsed - app_.run.SegundosPausa);
    panel_.caption = text;
    if (race_) {
        // The 8-lane screen's clock is the race screen's while a race's heat
        // runs, not during a timed heat or a practice.
        const ActiveRun* run = activeRun();
        const bool write = panel_.eightLane() ? run && run->definition().raceHeat() : true;
        if (write && race_->raceScreenLoaded()) race_->setRaceClockText(text);
    }
    // A tick may come late, hence >=. A 300 s race with 33 s of pauses ends at elapsed 333, when
    // the display reads 333 - 33 = 300, "05:00".
    if (elapsed >= segundosCarrera_ + app_.run.SegundosPausa) {
        if (running()) stop();
        // Needed when stop() fails, as it then leaves the clock on: the automatic stop is not
        // tried again each second, and the operator can still press stop!.
        panel_.setTimer(ClockTimer, false);
    }
}

void InterfaceClock::PauseRepeat_Timer()
{
    ++enviosPausa_;
    const Status s = InicioPausa();
    if (!s.ok()) {
        enviosPausa_ = 0;
        panel_.setTimer(PauseRepeat, false);
        report(s);
        return;
    }
    panel_.Label4 = QStringLiteral("Envio Pausa") + QString::number(enviosPausa_);
    // With the call in CmdPause_Click, InicioPausa is called three times for one pause.
    if (enviosPausa_ >= 2) {
        enviosPausa_ = 0;
        panel_.setTimer(PauseRepeat, false);
        panel_.Label4 = QStringLiteral("Fin envio Pausa");
    }
}

void InterfaceClock::FinRepeat_Timer()
{
    ++enviosFin_;
    const Status s = Fin();
    if (!s.ok()) {
        enviosFin_ = 0;
        panel_.setTimer(FinRepeat, false);
        report(s);
        return;
    }
    panel_.Label5 = QStringLiteral("Envio Fin") + QString::number(enviosFin_);
    // Twelve repeats at 500 ms follow the call in stop(), about six seconds in all. go() cuts them
    // short.
    if (enviosFin_ >= 12) {
        enviosFin_ = 0;
        panel_.setTimer(FinRepeat, false);
        panel_.Label5 = QStringLiteral("Fin envio Fin");
    }
}

void InterfaceClock::stopAll()
{
    // Only these timers stop: the lane switch timers and the key tags keep their state, and the
    // device is sent nothing.
    for (int t : {EditTimer, ClockTimer, StartDelay, PauseRepeat, FinRepeat}) panel_.setTimer(t, false);
}

}  // namespace vk::iface
