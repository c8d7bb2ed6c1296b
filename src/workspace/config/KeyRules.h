#pragma once
// Key rules of the workspace's boxes: which typed characters a box accepts,
// and the classic character code of a key event.
#include <QChar>
#include <QString>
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

// The printable character a key event types, which is what the boxes' key
// filters judge; 0 for every other key: editing and navigation keys
// (Backspace, Enter, Tab, Escape, arrows, Delete) and shortcuts (Ctrl+A,
// Ctrl+C, Ctrl+V, ...), which always pass.
int16_t typedCharOf(const QKeyEvent* e);
// Whether the key is a shortcut (held with Ctrl or Meta) rather than typing.
bool isShortcut(const QKeyEvent* e);

// The characters of a race name, as typed, pasted or saved: the letters A to
// Z and a to z, digits, blank, comma and hyphen. The first character outside
// that set and its 1-based position in characters; position 0 when there is
// none.
struct RefusedChar {
    char32_t ch = 0;  // the whole character, also one beyond U+FFFF
    int position = 0;
    bool found() const { return position > 0; }
};
RefusedChar firstRefusedInRaceName(const QString& name);
// The operator's message for a race name holding `ch`, in language
// `idioma` (2 English, otherwise Castilian).
QString refusedRaceNameText(uint8_t idioma, char32_t ch);
// The rule of race names, as the messages about them end.
QString raceNameRuleText(uint8_t idioma);
// A race name of `length` characters where at most `maxLength` fit a file
// name; and an empty one.
QString raceNameLengthText(uint8_t idioma, int length, int maxLength);
QString raceNameEmptyText(uint8_t idioma);

// The character code a key event types (Backspace 8, Enter 13, Escape 27,
// Ctrl+letter its control code), or 0 for keys that type nothing (arrows,
// Delete, function keys, lone modifiers).
int16_t keyAsciiOf(const QKeyEvent* e);

// The classic key code of a key-down event (Delete 46, Tab 9, letters and
// digits their upper-case character), or 0 when it has none.
int keyCodeOf(const QKeyEvent* e);

}  // namespace vk
