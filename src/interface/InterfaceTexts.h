#pragma once
// Captions and messages of the interface screens in both languages.
#include "Texts.h"

namespace vk::iface {

// frmInterface: Mensajes entry 0, the close question.
const LanguageTable& interfaceTexts();
// frmInter32: the pilot change button and Mensajes entries 1 and 2, the
// prompts of the add-lap and remove-lap windows.
const LanguageTable& inter32Texts();

inline const QString kAddLapCaption = QStringLiteral("++++++++++");
inline const QString kRemoveLapCaption = QStringLiteral("----------");
inline const QString kEmptyLaneBox = QStringLiteral("  ");

}  // namespace vk::iface
