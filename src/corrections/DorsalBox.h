#pragma once
// The dorsal boxes of the pilot windows: a key typed into the box withdraws
// the last check's verdict before the box sees the key.
#include <functional>

class QLineEdit;

namespace vk {

// Calls `onKey` for every key that types or edits in `box` (characters,
// including refused ones, Backspace, Delete), before the box handles it.
// Focus keys (Tab), cursor keys and lone modifiers are left alone.
void onEveryDorsalKey(QLineEdit* box, std::function<void()> onKey);

}  // namespace vk
