#pragma once
// Key rules of the workspace's boxes: which typed characters a box accepts,
// and the classic character code of a key event.
#include <cstdint>

class QKeyEvent;

namespace vk {

// What a box accepts as typed characters.
enum class Typing {
    Any,          // every character
    Digits,       // 0-9 and Backspace
    DigitsComma,  // 0-9, Backspace and ","
    RaceName,     // A-Z, a-z, 0-9, blank, ",", "-", Enter and Backspace
};

constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyTab = 9;
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyEscape = 27;
// Key codes of key-down events that the workspace looks at.
constexpr int kKeyCodeTab = 9;
constexpr int kKeyCodeDelete = 46;

// Whether a box of kind `typing` accepts the character `keyAscii`.
bool acceptsKey(Typing typing, int16_t keyAscii);

// The character code a key event types (Backspace 8, Enter 13, Escape 27,
// Ctrl+letter its control code), or 0 for keys that type nothing (arrows,
// Delete, function keys, lone modifiers).
int16_t keyAsciiOf(const QKeyEvent* e);

// The classic key code of a key-down event (Delete 46, Tab 9, letters and
// digits their upper-case character), or 0 when it has none.
int keyCodeOf(const QKeyEvent* e);

}  // namespace vk
