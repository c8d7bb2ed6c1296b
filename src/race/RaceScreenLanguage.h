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
struct RaceScreenStatus;

// What the screen showed before the switch.
struct ShownTexts {
    QString status;     // lblPan
    QString totalWord;  // message 16, the word of the seats' total lines
};
ShownTexts shownTexts(const RaceScreenModel& model, const RaceScreenStatus& status);

// The texts in language `idioma`, once the model's message table is in that
// language: the screen's status, the waiting text or the text of phase
// `statusPhase` (0: none, the status stays) from the workspace's
// `mensajes`; the caption "race, word for heat, heat" of the run's heat; the
// grid's and the printable grid's headings; each seat's total line with
// the new word.
void followLanguage(RaceScreenModel& model, RaceScreenStatus& status, const ShownTexts& before, uint8_t idioma,
                    uint8_t statusPhase, const ActiveRun* run, const QStringList& mensajes);

}  // namespace vk
