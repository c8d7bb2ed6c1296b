/*
 * Records where a heat stands when a box opens, decides later whether the box's answer may still
 * act, and words the refusal for the operator. boxTicketOf takes the record, answerMovedSince
 * compares it with the run as it is now, and the HeatMove that results can be given to
 * heatMovedText. The run is only read here, never changed, so the comparison holds for the moment
 * of the call. The ticket must therefore be taken before the box waits, and checked right before
 * the answer acts.
 */
#include "HeatTicket.h"

#include "LaneChange.h"
#include "Texts.h"

namespace vk {

// The tests go from the widest change to the narrowest and the first difference wins. With a
// ticket of run 4 and the counter now at run 5, already ended, the result is CounterStarted, not
// CounterEnded: the new run matters more than its phase.
HeatMove heatMovedSince(const HeatTicket& asked, const ActiveRun* now)
{
    if (!now || now->serial() != asked.runSerial) return HeatMove::RunEnded;
    if (now->MangaEnCurso() != asked.manga) return HeatMove::HeatMoved;
    if (now->stage().run() != asked.run) return HeatMove::CounterStarted;
    const HeatPhase phase = now->stage().phase();
    // The run number is equal here, so a change to Running means the same run came on. A phase
    // other than the three named falls through to the segment test.
    if (phase != asked.phase) {
        if (phase == HeatPhase::Running) return HeatMove::CounterStarted;
        if (phase == HeatPhase::SegmentEnded) return HeatMove::CounterEnded;
        if (phase == HeatPhase::Aborted) return HeatMove::CounterAborted;
    }
    if (now->CambioCarrilEnCurso() != asked.segment) return HeatMove::SegmentMoved;
    return HeatMove::None;
}

BoxTicket boxTicketOf(const ActiveRun& run, const Table2D& clas)
{
    BoxTicket t;
    t.heat = run.ticket();
    t.seats = clas;
    const HeatStage& stage = run.stage();
    // While a run is on, ended or aborted, the stage's own run holds the segment's laps. In the
    // other phases an interrupted run comes first, then the last run on this heat and segment.
    // With interruptedRun() 7 both segmentRun and runGoingOn are 7; with 0 and a last run of 5
    // they are 5 and 0.
    switch (stage.phase()) {
    case HeatPhase::Running:
    case HeatPhase::SegmentEnded:
    case HeatPhase::Aborted: t.segmentRun = stage.run(); break;
    default:
        t.segmentRun = stage.interruptedRun() != 0 ? stage.interruptedRun()
                                                   : run.lastRunOn(run.MangaEnCurso(), run.CambioCarrilEnCurso());
        t.runGoingOn = stage.interruptedRun();
        break;
    }
    return t;
}

namespace {

// The run a relaunch left running, which the box found waiting, went on:
// the counter sent its laps with no start.
bool runWentOn(const BoxTicket& asked, const ActiveRun& now)
{
    const HeatStage& stage = now.stage();
    // The stage must still be on that run and no longer hold it as interrupted, its phase must
    // have changed, and its laps must stand.
    return asked.runGoingOn != 0 && stage.run() == asked.runGoingOn && stage.interruptedRun() == 0 &&
           stage.phase() != asked.heat.phase && !stage.runErased(asked.runGoingOn);
}

}  // namespace

HeatMove answerMovedSince(const BoxTicket& asked, BoxAnswer what, const ActiveRun* now)
{
    HeatMove move = heatMovedSince(asked.heat, now);
    // CounterStarted is returned only past the null test, so `now` can be dereferenced here.
    if (move == HeatMove::CounterStarted && runWentOn(asked, *now)) move = HeatMove::RunWentOn;
    if (what == BoxAnswer::Move) return move;
    if (what == BoxAnswer::Drivers) return move == HeatMove::RunWentOn ? HeatMove::None : move;
    // RunEnded also covers a null `now`, so it must leave before the lines below read the run. The
    // other moves do not refuse laps by themselves: a segment that ended, or seats that moved on,
    // can still have its laps corrected.
    if (move == HeatMove::RunEnded || move == HeatMove::HeatMoved) return move;
    // Laps of the box's segment: its run must stand.
    if (now->stage().runErased(asked.segmentRun)) return HeatMove::RunVoided;
    // A result typed by hand replaces the segment's laps: laps the counter
    // sent on the box's segment since, in the run a relaunch left running,
    // came after it.
    if (what == BoxAnswer::Result && move != HeatMove::None && runWentOn(asked, *now)) return HeatMove::RunWentOn;
    // No run the lap counter began since may have driven the box's segment.
    for (int r = asked.heat.run + 1; r <= now->stage().run(); ++r) {
        // With the ticket at run 3 and the counter at run 5, runs 4 and 5 are looked up. A run
        // whose segment is unknown refuses the answer, as it may have been this one; a run known
        // to be on another segment does not.
        const std::optional<std::pair<int, int>> driven = now->segmentOfRun(r);
        if (!driven || *driven == std::pair<int, int>{asked.heat.manga, asked.heat.segment}) return HeatMove::CounterStarted;
    }
    return HeatMove::None;
}

namespace {

// The keys must match those heatMovedText picks. "Again" and "Segment" begin with a space because
// they are joined onto other text.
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
        {QStringLiteral("Voided"),
         QStringLiteral("Las vueltas de la manga %1%2 se han anulado mientras se esperaba la respuesta: no se ha "
                        "hecho nada."),
         QStringLiteral("The laps of heat %1%2 were voided while the answer was awaited: nothing was done.")},
        {QStringLiteral("WentOn"),
         QStringLiteral("El cuenta vueltas ha seguido con la manga %1%2 mientras se esperaba la respuesta: no se ha "
                        "hecho nada, y la manga sigue como la lleva el cuenta vueltas."),
         QStringLiteral("The lap counter went on with heat %1%2 while the answer was awaited: nothing was done, and "
                        "the heat goes on as the lap counter runs it.")},
        {QStringLiteral("Again"),
         QStringLiteral(" Pulse \"%1\" de nuevo para hacerlo en la manga tal como está ahora."),
         QStringLiteral(" Press \"%1\" again to do it in the heat as it is now.")},
        {QStringLiteral("Heat"),
         QStringLiteral("La manga %1 ha pasado a la pista mientras se esperaba la respuesta: no se ha hecho nada."),
         QStringLiteral("Heat %1 came on the track while the answer was awaited: nothing was done.")},
        {QStringLiteral("Segment"), QStringLiteral(" (cambio de carril %1)"), QStringLiteral(" (lane change %1)")},
    };
    return t;
}

}  // namespace

QString heatMovedText(HeatMove move, const ActiveRun& now, uint8_t idioma, std::optional<int> segmentShown,
                      const QString& again)
{
    const uint8_t language = idioma == 2 ? 2 : 1;
    const char* key = nullptr;
    // Each HeatMove either returns or sets a key. A new value needs a case here and a row in
    // movedTexts, or `key` stays null.
    switch (move) {
    case HeatMove::None:
    case HeatMove::RunEnded: return {};
    case HeatMove::HeatMoved: key = "Heat"; break;
    case HeatMove::CounterStarted: key = "Started"; break;
    case HeatMove::CounterEnded: key = "Ended"; break;
    case HeatMove::CounterAborted: key = "Aborted"; break;
    case HeatMove::SegmentMoved: key = "Moved"; break;
    case HeatMove::RunVoided: key = "Voided"; break;
    case HeatMove::RunWentOn: key = "WentOn"; break;
    }
    // The segment as the operator counts them, from 1; none at the rest of
    // the rotation, which names no segment.
    const int segment = segmentShown.value_or(now.CambioCarrilEnCurso());
    const int limit = LaneRotationIndex::limitOf(now);
    // With a limit of 4, segments 0 to 3 read as 1 to 4, while -1 and 4 add nothing. A limit of 0
    // or below leaves out the upper test.
    const QString where = segment >= 0 && (limit <= 0 || segment < limit)
                              ? movedTexts().text(QStringLiteral("Segment"), language).arg(segment + 1)
                              : QString();
    QString text = movedTexts().text(QString::fromLatin1(key), language).arg(now.MangaEnCurso());
    // arg() fills the lowest placeholder left, so the heat number must go in before the segment.
    // The "Heat" text has no second placeholder.
    if (move != HeatMove::HeatMoved) text = text.arg(where);
    if (!again.isEmpty()) text += movedTexts().text(QStringLiteral("Again"), language).arg(again);
    return text;
}

}  // namespace vk
