#pragma once
// Texts of the lap-counter link: the model mismatch message, the phase
// status texts of the run screens and the port reconnection question.
#include "Frame.h"

#include "Texts.h"

#include <QString>

namespace vk::link {

// The run screens whose status line shows the phases.
enum class ScreenKind { None, Race, Crono, Entrena };

// Entries 25 to 36 of the workspace's message table.
const LanguageTable& linkTexts();
QString linkMessage(int entry, uint8_t idioma);

// Message 25, shown once per run when the lap counter is not the configured
// model.
QString modelMismatchText(uint8_t idioma);

// The status text a run screen shows for a phase: "Start en 2" and
// "Start en 1" in both languages, otherwise entries 26 to 36. Empty for the
// phases without a text and for ScreenKind::None.
QString phaseStatusText(Phase phase, ScreenKind screen, uint8_t idioma);

// The reconnection question, the same in both languages.
inline const QString kReconnectTitle = QStringLiteral("Atención");
QString reconnectQuestion();
// The reconnection question when another program holds the port's device
// (`commPort` n of "COMn", `device` its device): that is said, in the
// operator's language, with what to do before answering; and its title.
QString portInUseQuestion(uint8_t idioma, int commPort, const QString& device);
QString portInUseTitle(uint8_t idioma);

}  // namespace vk::link
