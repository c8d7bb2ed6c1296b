/*
 * Rewrites the texts already on the race screen when the language changes, without laying the heat
 * out again. The caller takes shownTexts while the old message table is loaded, switches the
 * table, then calls followLanguage, which uses those old texts to find what to replace. Lap
 * counts, times and lane positions stay as they are.
 */
#include "RaceScreenLanguage.h"

#include "Arvendo.h"
#include "RaceScreenModel.h"
#include "RaceScreenTexts.h"
#include "RaceSession.h"

namespace vk {

namespace {

QString statusIn(const ShownTexts& before, uint8_t idioma, uint8_t statusPhase, StartLights lights, const QStringList& mensajes)
{
    // The waiting text is compared in both languages, since the status shown does not tell which
    // one it was written in.
    const QString waitingText = QStringLiteral("lblPan");
    if (before.status == raceScreenTexts().text(waitingText, Arvendo::Castellano) ||
        before.status == raceScreenTexts().text(waitingText, Arvendo::English))
        return raceScreenTexts().text(waitingText, idioma);
    if (statusPhase != 0) {
        // lights is this function's own copy, so racePhase can light and recolour it while the
        // screen's lamps stay unchanged.
        const RacePhaseEffect e = racePhase(statusPhase, lights, mensajes);
        if (e.setStatus && !e.status.isEmpty()) return e.status;
    }
    return before.status;
}

void relabelGrid(RaceScreenModel& model, const ActiveRun* run)
{
    LaneGrid& g = model.tables.GEntre;
    if (g.rows() > 0)
        for (int c = 0; c < entre::race::FirstLane && c < g.columns(); ++c) g.setText(0, c, model.mensaje(c + 1));
    for (int c = 1; c < entre::race::FirstLane && c < model.TDBEntreColumns.size(); ++c)
        model.TDBEntreColumns[c] = model.mensaje(c + 1);
    for (int n = 1; run && n <= run->NumCarriles(); ++n)
        if (RaceTables::laneColumn(n) < g.columns()) g.setText(0, RaceTables::laneColumn(n), model.mensaje(4) + QString::number(n));
}

void relabelTotals(RaceScreenModel& model, const QString& totalWordLeft)
{
    Table2D& entre = model.tables.ArrayEntre();
    const QString totalWord = model.mensaje(16);
    // An empty old word would match the start of every line and put the new word in front of each,
    // so nothing is done then.
    if (totalWordLeft.isEmpty() || totalWordLeft == totalWord) return;
    for (int r = entre::race::BestRow; r < entre.rowCount(); r += entre::race::RowsPerSeat) {
        const QString line = entre.text(r, entre::race::TotalText);
        if (line.startsWith(totalWordLeft))
            model.tables.setEntre(r, entre::race::TotalText, totalWord + line.mid(totalWordLeft.size()));
    }
}

}  // namespace

ShownTexts shownTexts(const RaceScreenModel& model, const RaceScreenStatus& status)
{
    return {status.lblPan, model.mensaje(16)};
}

void followLanguage(RaceScreenModel& model, RaceScreenStatus& status, const ShownTexts& before, uint8_t idioma,
                    uint8_t statusPhase, const ActiveRun* run, const QStringList& mensajes)
{
    status.lblPan = statusIn(before, idioma, statusPhase, status.Sem, mensajes);
    // The heat's caption: the race, the word for heat, the heat.
    const QString race = run ? run->definition().raceName : QString();
    const QString heat = run ? QString::number(run->MangaEnCurso()) : QString();
    // The caption is rebuilt only while it starts with the race name and ends with the heat
    // number; otherwise it stays as it is.
    if (run && !mensajes.value(1).isEmpty() && model.lblManga.startsWith(race) && model.lblManga.endsWith(heat))
        model.lblManga = race + mensajes.value(1) + heat;
    relabelGrid(model, run);
    relabelTotals(model, before.totalWord);
}

}  // namespace vk
