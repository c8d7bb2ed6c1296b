/*
 * Decides which characters a field accepts, checks whole race names by the same rule, words the
 * messages for a refused name, and turns Qt key events into character and key codes. The
 * single-character rule sits in acceptsKey, and firstRefusedInRaceName builds on it, so typing and
 * checking agree. Messages are English when idioma is 2 and Spanish otherwise. No state is kept
 * between calls.
 */
#include "KeyRules.h"

#include "RaceFiles.h"

#include <QKeyEvent>

namespace vk {

bool acceptsKey(Typing typing, int16_t k)
{
    switch (typing) {
    case Typing::Any:
        return true;
    case Typing::Digits:
        return (k >= '0' && k <= '9') || k == kKeyBackspace;
    case Typing::DigitsComma:
        return (k >= '0' && k <= '9') || k == kKeyBackspace || k == ',';
    case Typing::RaceName:
        return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || (k >= '0' && k <= '9') || k == ' ' || k == ',' ||
               k == '-' || k == kKeyEnter || k == kKeyBackspace;
    }
    return false;
}

bool isShortcut(const QKeyEvent* e) { return e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier); }

int16_t typedCharOf(const QKeyEvent* e)
{
    if (isShortcut(e)) return 0;
    const QString t = e->text();
    if (t.size() != 1 || !t.at(0).isPrint()) return 0;
    // Codes above 0x7FFF turn negative here, so the range tests in acceptsKey refuse them, while
    // Typing::Any still takes them.
    return static_cast<int16_t>(t.at(0).unicode());
}

RefusedChar firstRefusedInRaceName(const QString& name)
{
    // Whole code points are counted, so a character stored as a surrogate pair advances the
    // position by one.
    const QList<uint> chars = name.toUcs4();
    for (int i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        // The 0x7f test must come before the narrowing cast: U+10041 would shrink to 0x41 and pass
        // as "A". Enter and Backspace are accepted as keystrokes but not inside a name. Positions
        // start at 1, so "Año" yields ñ at 2.
        if (c > 0x7f || c == kKeyEnter || c == kKeyBackspace || !acceptsKey(Typing::RaceName, static_cast<int16_t>(c)))
            return {c, i + 1};
    }
    return {};
}

QString refusedRaceNameText(uint8_t idioma, char32_t ch)
{
    const QString shown = RaceFiles::shownCharacter(ch);
    if (idioma == 2)
        return QStringLiteral("The race name holds the character \"%1\", which is not allowed.\n").arg(shown) +
               raceNameRuleText(idioma);
    return QStringLiteral("El nombre de la carrera contiene el carácter \"%1\", que no se admite.\n").arg(shown) +
           raceNameRuleText(idioma);
}

QString raceNameRuleText(uint8_t idioma)
{
    if (idioma == 2) return QStringLiteral("Use only the letters A to Z without accents, digits, blanks, commas and hyphens.");
    return QStringLiteral("Use solo las letras de la A a la Z sin acentos, números, espacios, comas y guiones.");
}

QString raceNameLengthText(uint8_t idioma, int length, int maxLength)
{
    if (idioma == 2)
        return QStringLiteral("The race name has %1 characters: it may have at most %2, as it names the race's file.\n")
                   .arg(length)
                   .arg(maxLength) +
               raceNameRuleText(idioma);
    return QStringLiteral("El nombre de la carrera tiene %1 caracteres: puede tener como máximo %2, porque da nombre "
                          "al fichero de la carrera.\n")
               .arg(length)
               .arg(maxLength) +
           raceNameRuleText(idioma);
}

QString raceNameEmptyText(uint8_t idioma)
{
    // The parentheses matter: + binds tighter than ?:, so without them the English text would lose
    // the rule sentence.
    return (idioma == 2 ? QStringLiteral("The race name is empty.\n") : QStringLiteral("El nombre de la carrera está vacío.\n")) +
           raceNameRuleText(idioma);
}

int16_t keyAsciiOf(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace: return kKeyBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyEnter;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Tab: return kKeyTab;
    case Qt::Key_Delete: return 0;
    default: break;
    }
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const char16_t c = t.at(0).unicode();
    if (c == 127) return 0;
    return static_cast<int16_t>(c);
}

int keyCodeOf(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Delete: return kKeyCodeDelete;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kKeyCodeTab;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const int k = e->key();
    // Qt numbers these keys like their ASCII characters, so "a" and "A" both give 65.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space) return k;
    return 0;
}

}  // namespace vk
