#pragma once
// The race screen's texts when the language switches while it is open: the
// status the lap counter's last phase set, the heat caption, the grid's
// headings and the seats' total-laps lines follow; nothing else changes.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vk {

class ActiveRun;
class RaceScreenModel;

// What the screen showed before the switch.
struct ShownTexts {
    QString status;     // lblPan
    QString totalWord;  // message 16, the word of the seats' total lines
};
ShownTexts shownTexts(const RaceScreenModel& model);

// The model's texts in language `idioma`, once its message table is in that
// language: the waiting status, or the status of phase `statusPhase` (0:
// none, the status stays) from the workspace's `mensajes`; the caption "race,
// word for heat, heat" of the run's heat; the grid's and the printable
// grid's headings; each seat's total line with the new word.
void followLanguage(RaceScreenModel& model, const ShownTexts& before, uint8_t idioma, uint8_t statusPhase,
                    const ActiveRun* run, const QStringList& mensajes);

}  // namespace vk
