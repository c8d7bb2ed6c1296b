#pragma once
// The workspace's captions and message table in both languages, as data
// (frmConfig::texts() and frmConfig::designTexts() apply them).
#include "Texts.h"

namespace vk {

const LanguageTable& workspaceTexts();
// Captions the window carries before either language has been applied.
const LanguageTable& workspaceDesignTexts();

}  // namespace vk
