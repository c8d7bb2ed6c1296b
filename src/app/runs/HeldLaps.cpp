#include "HeldLaps.h"

#include "Arvendo.h"
#include "DataControl.h"
#include "HistorialWriter.h"
#include "RaceScreenRules.h"
#include "RaceScreenTexts.h"
#include "RaceSession.h"
#include "frmCarreraVPT.h"

#include <QTimer>

namespace vk {

HeldLaps::HeldLaps(Arvendo& app, RaceSession& session, HistorialWriter& writer, LapScreens& screens)
    : QObject(nullptr), app_(app), session_(session), writer_(writer), screens_(screens)
{
    heldLapsTimer_ = new ClockTimer(app_.clock(), this);
    heldLapsTimer_->setObjectName(QStringLiteral("heldLapsTimer"));
    heldLapsTimer_->setInterval(kHeldLapsRetryMs);
    connect(heldLapsTimer_, &ClockTimer::timeout, this, &HeldLaps::retryHeldLaps);
}

bool HeldLaps::mayCloseWorkspace()
{
    if (writer_.held() > 0) (void)writer_.flush();
    showHeldLaps();
    const QString question = raceScreenTexts().mensajes(app_.Idioma, kRaceScreenMessages).value(22);
    return goOnWithHeldLaps(app_, writer_.held(), question);
}

void HeldLaps::retryHeldLaps()
{
    // The lap whose write failed first has said why; the tries go on without
    // a word, and the race screen shows how many laps wait.
    if (writer_.held() > 0) (void)writer_.flush();
    showHeldLaps();
}

void HeldLaps::showHeldLaps()
{
    if (writer_.lost() > lostTold_ && !tellingLost_) {
        // Laps given up (their race file cannot be opened any more, or more
        // wait than are kept) are told however the screens stand: once while
        // laps keep waiting, again only after the waiting laps were written.
        tellingLost_ = true;
        const uint64_t lost = writer_.lost() - lostTold_;
        const QString text = raceScreenTexts().mensajes(app_.Idioma, kRaceScreenMessages).value(23);
        app_.dialogs().msgBox(QString(text).replace(QStringLiteral("%1"), QString::number(lost)), mb::Critical);
    }
    if (tellingLost_ && writer_.held() == 0) {
        tellingLost_ = false;
        lostTold_ = writer_.lost();
    }
    const size_t held = writer_.held();
    frmCarreraVPT* raceScreen = screens_.raceScreen();
    if (raceScreen && !raceScreen->unloading()) raceScreen->setHeldLaps(held);
    if (held == 0)
        heldLapsTimer_->stop();
    else if (!heldLapsTimer_->isActive())
        heldLapsTimer_->start();
}

size_t HeldLaps::writeHeldLaps(int erasedHeat)
{
    // The workspace's close has tried them and asked about them already.
    if (closingWithWorkspace_) return 0;
    if (writer_.held() > 0) (void)writer_.flush();
    showHeldLaps();
    const QString file = session_.Carrera ? session_.Carrera->DatabaseName() : QString();
    const size_t erased = erasedHeat > 0 ? writer_.heldOf(file, erasedHeat) : 0;
    return writer_.held() - erased;
}

void HeldLaps::heatErased(int manga)
{
    const QString file = session_.Carrera ? session_.Carrera->DatabaseName() : QString();
    writer_.forget(file, manga);
    showHeldLaps();
}

}  // namespace vk
