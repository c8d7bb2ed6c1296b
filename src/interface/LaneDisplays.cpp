/*
 * Keeps the front panel's lane labels and lamps in step with the race. A pass stores the lane's
 * laps, time and record in the panel, shows the time and starts that lane's timer; the tick then
 * swaps the label to the stored laps and stops the timer.
 */
#include "LaneDisplays.h"

#include "Frame.h"
#include "TrataError.h"

namespace vk::iface {

Status LaneDisplays::TiempoInterface(QString tiempo, const QString& Vuelta, const QString& Record, int Activar)
{
    if (tiempo == kNoPassTime) tiempo = QStringLiteral("-");
    Status s;
    bool ok = false;
    // Surrounding blanks are dropped, so " 12 " is kept as "12"; an empty text fails the
    // conversion.
    const int laps = Vuelta.trimmed().toInt(&ok);
    if (Activar < 0 || Activar > 7)
        s = Status::fail(9, QStringLiteral("Subscript out of range"));
    else if (!ok)
        s = Status::fail(err::TypeMismatch, QStringLiteral("Type mismatch"));
    if (!s.ok()) {
        // Returning here leaves the panel and the lane's timer as they were.
        TrataError(app_, s);
        return s;
    }
    const auto k = static_cast<size_t>(Activar);
    panel_.VueltasCarril[k] = QString::number(laps);
    panel_.TiempoCarril[k] = tiempo;
    panel_.RecordCarril[k] = Record;
    panel_.Label1[k] = tiempo;
    // Lane index 3 uses timer LaneSwitch + 3, so the eight lane ids must stay consecutive.
    panel_.setTimer(LaneSwitch + Activar, true);
    return {};
}

void phaseLamps(FrontPanel& panel, uint8_t fase)
{
    switch (static_cast<link::Phase>(fase)) {
    case link::Phase::Fase1: panel.Sh0 = true; break;
    case link::Phase::Fase3:
        panel.Sh0 = false;
        panel.Sh1 = true;
        break;
    case link::Phase::FaseFinCarrera: panel.Sh0 = panel.Sh1 = false; break;
    case link::Phase::FaseFinPausa: panel.Sh0 = false; break;
    default: break;
    }
}

void LaneDisplays::Timer2_Timer(int lane)
{
    if (lane < 0 || lane > 7) return;
    panel_.Label1[static_cast<size_t>(lane)] = panel_.VueltasCarril[static_cast<size_t>(lane)];
    panel_.setTimer(LaneSwitch + lane, false);
}

}  // namespace vk::iface
