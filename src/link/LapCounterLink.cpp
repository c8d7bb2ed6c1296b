#include "LapCounterLink.h"

#include "Arvendo.h"
#include "CaptureFile.h"
#include "TrataError.h"

#include <cmath>
#include <utility>

namespace vk::link {

namespace {

// A screen or a store that fails must not stop the decoder.
template <class F>
void guarded(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

// What the decoding stages see of the run, and where their events go.
class LapCounterLink::Host : public DecoderHost {
public:
    Host(LapCounterLink& link, uint64_t resets) : link_(link), run_(link.app_.run), resets_(resets) {}

    bool modelIdentified() const override { return run_.ModeloIdentificado; }
    void setModelIdentified(bool identified) override { run_.ModeloIdentificado = identified; }
    QString configuredModel() const override { return link_.configuredModel_; }
    void modelMismatch(uint8_t) override { link_.mismatchPending_ = true; }

    bool abortGateClosed() const override
    {
        return run_.CarreraAbortada && screenKind(run_.PantallaActiva) == ScreenKind::Race;
    }

    void phase(const PhaseEvent& e) override
    {
        Clock& clock = link_.app_.clock();
        switch (e.phase) {
        case Phase::Fase1: run_.SegundosAcumulados = 0; break;
        case Phase::Fase2: run_.HoraInicio = clock.tickCount(); break;
        case Phase::FaseInicioPausa:
            run_.SegundosAcumulados += static_cast<double>((clock.tickCount() - run_.HoraInicio) / 1000u);
            break;
        default: break;
        }
        const ScreenKind kind = screenKind(run_.PantallaActiva);
        if (kind == ScreenKind::None) return;
        if (kind == ScreenKind::Race && e.phase == Phase::Fase1) {
            run_.CarreraAbortada = false;
            link_.heatStart();
        }
        if (RunScreen* s = link_.screens_.value(run_.PantallaActiva, nullptr)) guarded([&] { s->onPhase(e); });
        if (kind == ScreenKind::Race) {
            if (e.phase == Phase::Fase1)
                link_.writeLaneSegment(run_.CambioCarrilEnCurso + 1);
            else if (e.phase == Phase::FaseFinCarrera || e.phase == Phase::FaseAbortada)
                link_.writeLaneSegment(-1);
        }
    }

    std::optional<double> laneCount() const override
    {
        const QString& text = run_.CarreraRapida == 1 ? link_.quickLanes_ : link_.raceLanes_;
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) return std::nullopt;
        return v;
    }

    void lap(const LapEvent& e) override
    {
        if (screenKind(run_.PantallaActiva) == ScreenKind::None) return;
        if (RunScreen* s = link_.screens_.value(run_.PantallaActiva, nullptr)) guarded([&] { s->onLap(e); });
    }

    bool stopRequested() const override { return link_.resets_ != resets_; }

private:
    LapCounterLink& link_;
    RunState& run_;
    uint64_t resets_;
};

LapCounterLink::LapCounterLink(Arvendo& app, LinkPort* port) : app_(app), port_(port) {}

LapCounterLink::~LapCounterLink() = default;

void LapCounterLink::setConfiguredModelIndex(int index)
{
    const QStringList items = configuredModelItems();
    configuredModel_ = (index >= 0 && index < items.size()) ? items[index] : QString();
}

void LapCounterLink::registerScreen(const QString& name, RunScreen* screen)
{
    if (screen)
        screens_.insert(name, screen);
    else
        screens_.remove(name);
}

void LapCounterLink::unregisterScreen(const QString& name, RunScreen* screen)
{
    if (!screen || screens_.value(name, nullptr) == screen) screens_.remove(name);
}

void LapCounterLink::setTimerEnabled(LinkTimer t, bool on)
{
    bool& flag = t == LinkTimer::Timer1 ? timer1_ : timer2_;
    flag = on;
    if (timerListener_) timerListener_(t, on);
}

QString LapCounterLink::captureFilePath() const { return link::captureFilePath(app_.DirInicial, raceName_); }

void LapCounterLink::storeBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    buffer_.store(escritura_ + 1, bytes);
    escritura_ += bytes.size();
}

void LapCounterLink::Timer1_Timer()
{
    if (inReader_) return;
    if (!port_) {
        readerFailed();
        return;
    }
    const Result<int> waiting = port_->InBufferCount();
    if (!waiting.ok()) {
        readerFailed();
        return;
    }
    if (waiting.value() == 0) return;

    inReader_ = true;
    setTimerEnabled(LinkTimer::Timer1, false);
    const Result<QByteArray> chunk = port_->Input();
    if (!chunk.ok()) {
        inReader_ = false;
        readerFailed();
        return;
    }
    // The bytes go to the buffer first: a capture file that cannot be
    // written must not cost the race a lap.
    storeBytes(chunk.value());
    const Status captured = chunk.value().isEmpty() ? Status() : appendCapture(captureFilePath(), chunk.value().constData(), chunk.value().size());
    inReader_ = false;
    setTimerEnabled(LinkTimer::Timer1, true);
    if (!captured.ok()) reportCaptureFailure(captured.error());
}

void LapCounterLink::readerFailed() { testPort(); }

void LapCounterLink::reportCaptureFailure(const ErrorInfo& e)
{
    if (captureReported_) return;
    captureReported_ = true;
    TrataError(app_, e);
}

void LapCounterLink::Timer2_Timer()
{
    if (inDecoder_) return;
    inDecoder_ = true;
    setTimerEnabled(LinkTimer::Timer2, false);

    const int64_t bound = std::min<int64_t>(escritura_, buffer_.size() - 1);
    const uint64_t resetsBefore = resets_;
    int64_t read = lectura_;
    Host host(*this, resetsBefore);
    decoder_.tick(buffer_, read, bound, host);
    if (resets_ == resetsBefore) lectura_ = read;

    inDecoder_ = false;
    setTimerEnabled(LinkTimer::Timer2, true);
    // Shown once the tick's frames are through; the decoder keeps running
    // while the box is open.
    if (mismatchPending_) {
        mismatchPending_ = false;
        app_.dialogs().msgBox(modelMismatchText(app_.Idioma), mb::OKOnly | mb::Critical);
    }
}

void LapCounterLink::reset()
{
    escritura_ = -1;
    lectura_ = 0;
    ++resets_;
    captureReported_ = false;
    if (port_ && port_->PortOpen()) port_->discardInput();
}

void LapCounterLink::startRun()
{
    reset();
    app_.run.ModeloIdentificado = false;
    setTimerEnabled(LinkTimer::Timer1, true);
    setTimerEnabled(LinkTimer::Timer2, true);
}

void LapCounterLink::resumeRun()
{
    reset();
    setTimerEnabled(LinkTimer::Timer1, true);
    setTimerEnabled(LinkTimer::Timer2, true);
}

void LapCounterLink::stopTimers()
{
    setTimerEnabled(LinkTimer::Timer1, false);
    setTimerEnabled(LinkTimer::Timer2, false);
}

Status LapCounterLink::reopenPort()
{
    const Status st = reconnect();
    // The reader goes on even when the port did not open: its next tick
    // finds the port closed and asks whether to reconnect, so reception is
    // never left off without a word.
    setTimerEnabled(LinkTimer::Timer1, true);
    return st;
}

Status LapCounterLink::reconnect()
{
    setTimerEnabled(LinkTimer::Timer1, false);
    if (!port_) return Status::fail(err::PortNotFound, QStringLiteral("Invalid port number"));
    Status st;
    if (port_->PortOpen()) st = port_->setPortOpen(false);
    if (st.ok()) st = port_->setPortOpen(true);
    if (st.ok()) setTimerEnabled(LinkTimer::Timer1, true);
    return st;
}

void LapCounterLink::testPort()
{
    for (;;) {
        if (reconnect().ok()) return;
        if (app_.ask(reconnectQuestion(), mb::YesNo | mb::Critical, kReconnectTitle) != mb::Yes) return;
    }
}

void LapCounterLink::heatStart()
{
    if (!store_) return;
    const auto manga = static_cast<int16_t>(app_.run.MangaEnCurso);
    guarded([&] {
        const Result<bool> exists = store_->heatRowExists(manga);
        if (!exists.ok() || exists.value()) return;
        store_->setMangaActual(manga);
        store_->addHeatRow(manga, QStringLiteral("Empezada"));
    });
}

void LapCounterLink::writeLaneSegment(int value)
{
    if (!store_) return;
    guarded([&] { store_->setCambioCarrilActual(static_cast<int16_t>(value)); });
}

}  // namespace vk::link
