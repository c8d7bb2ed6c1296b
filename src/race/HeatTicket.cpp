#include "HeatTicket.h"

#include "LaneChange.h"
#include "Texts.h"

namespace vk {

HeatMove heatMovedSince(const HeatTicket& asked, const ActiveRun* now)
{
    if (!now || now->serial() != asked.runSerial) return HeatMove::RunEnded;
    if (now->MangaEnCurso() != asked.manga) return HeatMove::HeatMoved;
    if (now->stage().run() != asked.run) return HeatMove::CounterStarted;
    const HeatPhase phase = now->stage().phase();
    if (phase != asked.phase) {
        if (phase == HeatPhase::Running) return HeatMove::CounterStarted;
        if (phase == HeatPhase::SegmentEnded) return HeatMove::CounterEnded;
        if (phase == HeatPhase::Aborted) return HeatMove::CounterAborted;
    }
    if (now->CambioCarrilEnCurso() != asked.segment) return HeatMove::SegmentMoved;
    return HeatMove::None;
}

namespace {

const LanguageTable& movedTexts()
{
    // %1 the heat, %2 where in it (" (cambio de carril 2)" or nothing).
    static const LanguageTable t{
        {QStringLiteral("Started"),
         QStringLiteral("El cuenta vueltas ha dado la salida en la manga %1%2 mientras se esperaba la respuesta: no se "
                        "ha hecho nada, y la manga sigue como la lleva el cuenta vueltas."),
         QStringLiteral("The lap counter started heat %1%2 while the answer was awaited: nothing was done, and the "
                        "heat goes on as the lap counter runs it.")},
        {QStringLiteral("Ended"),
         QStringLiteral("El cuenta vueltas ha terminado la manga %1%2 mientras se esperaba la respuesta: no se ha "
                        "hecho nada."),
         QStringLiteral("The lap counter ended heat %1%2 while the answer was awaited: nothing was done.")},
        {QStringLiteral("Aborted"),
         QStringLiteral("La manga %1%2 se ha abortado mientras se esperaba la respuesta: no se ha hecho nada."),
         QStringLiteral("Heat %1%2 was aborted while the answer was awaited: nothing was done.")},
        {QStringLiteral("Moved"),
         QStringLiteral("Los pilotos han pasado de carril en la manga %1%2 mientras se esperaba la respuesta: no se "
                        "ha hecho nada."),
         QStringLiteral("The drivers moved lanes in heat %1%2 while the answer was awaited: nothing was done.")},
        {QStringLiteral("Heat"),
         QStringLiteral("La manga %1 ha pasado a la pista mientras se esperaba la respuesta: no se ha hecho nada."),
         QStringLiteral("Heat %1 came on the track while the answer was awaited: nothing was done.")},
        {QStringLiteral("Segment"), QStringLiteral(" (cambio de carril %1)"), QStringLiteral(" (lane change %1)")},
    };
    return t;
}

}  // namespace

QString heatMovedText(HeatMove move, const ActiveRun& now, uint8_t idioma)
{
    const uint8_t language = idioma == 2 ? 2 : 1;
    const char* key = nullptr;
    switch (move) {
    case HeatMove::None:
    case HeatMove::RunEnded: return {};
    case HeatMove::HeatMoved: key = "Heat"; break;
    case HeatMove::CounterStarted: key = "Started"; break;
    case HeatMove::CounterEnded: key = "Ended"; break;
    case HeatMove::CounterAborted: key = "Aborted"; break;
    case HeatMove::SegmentMoved: key = "Moved"; break;
    }
    // The segment as the operator counts them, from 1; none at the rest of
    // the rotation, which names no segment.
    const int segment = now.CambioCarrilEnCurso();
    const int limit = LaneRotationIndex::limitOf(now);
    const QString where = segment >= 0 && (limit <= 0 || segment < limit)
                              ? movedTexts().text(QStringLiteral("Segment"), language).arg(segment + 1)
                              : QString();
    QString text = movedTexts().text(QString::fromLatin1(key), language).arg(now.MangaEnCurso());
    if (move != HeatMove::HeatMoved) text = text.arg(where);
    return text;
}

}  // namespace vk
