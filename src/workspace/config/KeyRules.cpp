#include "KeyRules.h"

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
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space) return k;
    return 0;
}

}  // namespace vk
