#include "HeldLaps.h"

#include "Arvendo.h"
#include "Clock.h"
#include "DataControl.h"
#include "HistorialWriter.h"
#include "LapCounterLink.h"
#include "RaceScreenRules.h"
#include "RaceScreenTexts.h"
#include "RaceSession.h"
#include "TrataError.h"
#include "frmCarreraVPT.h"

#include <QPointer>
#include <QTimer>

namespace vk {

HeldLaps::HeldLaps(Arvendo& app, RaceSession& session, HistorialWriter& writer, LapScreens& screens,
                   link::LapCounterLink& link)
    : QObject(nullptr), app_(app), session_(session), writer_(writer), screens_(screens), link_(link)
{
    heldLapsTimer_ = new ClockTimer(app_.clock(), this);
    heldLapsTimer_->setObjectName(QStringLiteral("heldLapsTimer"));
    heldLapsTimer_->setInterval(kHeldLapsRetryMs);
    connect(heldLapsTimer_, &ClockTimer::timeout, this, &HeldLaps::retryHeldLaps);
    // A step held (the heat's record, its finish, its result) is tried again
    // like the laps, also when no lap waits.
    writer_.setOnHeld([timer = QPointer<ClockTimer>(heldLapsTimer_)] {
        if (timer && !timer->isActive()) timer->start();
    });
}

HeldLaps::~HeldLaps() { writer_.setOnHeld({}); }

bool HeldLaps::mayCloseWorkspace()
{
    if (writer_.waiting()) (void)writer_.flush();
    showHeldLaps();
    const QStringList texts = raceScreenTexts().mensajes(app_.Idioma, kRaceScreenMessages);
    return goOnWithHeldWrites(app_, {writer_.held(), writer_.heldSteps()}, texts.value(22), texts.value(26));
}

void HeldLaps::retryHeldLaps()
{
    // The lap whose write failed first has said why; the tries go on without
    // a word, and the race screen shows how many laps wait.
    if (lossBoxOpen_) return;
    if (writer_.waiting()) (void)writer_.flush();
    showHeldLaps();
}

void HeldLaps::showHeldLaps()
{
    if (writer_.lost() > lostTold_ && !tellingLost_ && !lossQueued_) {
        // Laps given up (their race file cannot be opened any more, or more
        // wait than are kept) are told however the screens stand: once while
        // laps keep waiting, again only after the waiting laps were written.
        // Never inside the decoder's tick: the box waits for its end.
        lossQueued_ = true;
        const QPointer<HeldLaps> self(this);
        link_.tellAfterTick([self] {
            if (self) self->tellLoss();
        });
    }
    if (tellingLost_ && !lossBoxOpen_ && writer_.held() == 0) {
        tellingLost_ = false;
        lostTold_ = writer_.lost();
    }
    const size_t held = writer_.held();
    const uint64_t written = writer_.written() + writer_.stepsWritten();
    if (writer_.waiting()) {
        writableSince_ = -1;
    } else if (written > writtenSeen_ && session_.Carrera) {
        // The race file takes the laps again: once it has taken every write
        // for a while, the next time it cannot be written is told again.
        writtenSeen_ = written;
        const int64_t now = app_.clock().monotonicMs();
        if (writableSince_ < 0) writableSince_ = now;
        if (now - writableSince_ >= kWritableAgainMs) fileWritable(app_, session_.Carrera->DatabaseName());
    }
    frmCarreraVPT* raceScreen = screens_.raceScreen();
    if (raceScreen && !raceScreen->unloading()) raceScreen->setHeldLaps(held);
    if (!writer_.waiting())
        heldLapsTimer_->stop();
    else if (!heldLapsTimer_->isActive())
        heldLapsTimer_->start();
}

void HeldLaps::tellLoss()
{
    lossQueued_ = false;
    if (tellingLost_ || writer_.lost() <= lostTold_) return;
    tellingLost_ = true;
    const uint64_t lost = writer_.lost() - lostTold_;
    const QString text = raceScreenTexts().mensajes(app_.Idioma, kRaceScreenMessages).value(23);
    const QPointer<HeldLaps> self(this);
    lossBoxOpen_ = true;
    app_.dialogs().msgBox(QString(text).replace(QStringLiteral("%1"), QString::number(lost)), mb::Critical);
    if (!self) return;
    lossBoxOpen_ = false;
    // The laps written while the box was open.
    showHeldLaps();
}

HeldWrites HeldLaps::writeHeldLaps(int erasedHeat)
{
    // The workspace's close has tried them and asked about them already.
    if (closingWithWorkspace_) return {};
    if (writer_.waiting()) (void)writer_.flush();
    showHeldLaps();
    const QString file = session_.Carrera ? session_.Carrera->DatabaseName() : QString();
    const size_t erased = erasedHeat > 0 ? writer_.heldOf(file, erasedHeat) : 0;
    const size_t erasedSteps = erasedHeat > 0 ? writer_.heldStepsOf(file, erasedHeat) : 0;
    return {writer_.held() - erased, writer_.heldSteps() - erasedSteps};
}

void HeldLaps::heatErased(int manga)
{
    // Its laps (not its steps: the erase itself may wait among them).
    const QString file = session_.Carrera ? session_.Carrera->DatabaseName() : QString();
    writer_.forgetRows(file, [manga](const HistorialRow& r) { return r.Manga == manga; });
    showHeldLaps();
}

}  // namespace vk
