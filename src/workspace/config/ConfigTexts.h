#pragma once
// The workspace's captions and message table in both languages, as data
// (frmConfig::texts() and frmConfig::designTexts() apply them).
#include "Texts.h"

namespace vk {

const LanguageTable& workspaceTexts();
// Captions the window carries before either language has been applied.
const LanguageTable& workspaceDesignTexts();
// Messages of the workspace beyond its message table (keys "Aviso:..."),
// with %1, %2 for the names they carry; frmConfig::aviso gives them.
const LanguageTable& workspaceNotices();

}  // namespace vk
