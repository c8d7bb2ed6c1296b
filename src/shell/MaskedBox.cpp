/*
 * Changes how a line edit takes clicks and keys through an event filter placed on it. A left click
 * into an empty box is handled here whole; a printable key is handled only when the box is full,
 * and everything else goes on to the line edit. Returning true from the filter swallows the event.
 */
#include "MaskedBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QValidator>

namespace vk {

namespace {

// Nothing typed yet: only blanks and, with an input mask, its separators.
bool isEmptyBox(const QLineEdit* box)
{
    const QString text = box->text();
    if (box->inputMask().isEmpty()) return text.trimmed().isEmpty();
    // An untouched "99/99/9999" box reads "//", which has no letter or digit and so counts as
    // empty.
    for (const QChar c : text)
        if (c.isLetterOrNumber()) return false;
    return true;
}

// The box is its parent, so the filter lives exactly as long as the box it points to.
class MaskedBoxFilter : public QObject {
public:
    explicit MaskedBoxFilter(QLineEdit* box) : QObject(box), box_(box) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != box_) return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && isEmptyBox(box_)) {
                if (!box_->hasFocus() && (box_->focusPolicy() & Qt::ClickFocus)) box_->setFocus(Qt::MouseFocusReason);
                box_->deselect();
                box_->setCursorPosition(0);
                return true;
            }
            return false;
        case QEvent::KeyPress:
            return typeIntoPlace(static_cast<QKeyEvent*>(e));
        default:
            return false;
        }
    }

private:
    // A character into a box whose places are all there: it takes a place.
    bool typeIntoPlace(const QKeyEvent* k)
    {
        if (box_->isReadOnly() || !box_->inputMask().isEmpty() || box_->hasSelectedText()) return false;
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString typed = k->text();
        if (typed.size() != 1 || !typed.at(0).isPrint()) return false;
        const QString text = box_->text();
        const int places = box_->maxLength();
        if (text.size() < places) return false;  // room enough: typed as usual
        int at = box_->cursorPosition();
        // With two places holding "5 " and the caret at 2, the blank at index 1 is taken.
        if (at >= places) at = int(text.indexOf(QLatin1Char(' ')));
        if (at < 0 || at >= text.size()) return true;  // every place taken
        QString changed = text;
        changed[at] = typed.at(0);
        if (const QValidator* v = box_->validator()) {
            int pos = at + 1;
            // Tried on a copy, so a refused key leaves text, caret and selection alone.
            if (v->validate(changed, pos) == QValidator::Invalid) return true;
        }
        // Selecting the old character makes insert replace it; a full box would drop a plain
        // insertion.
        box_->setSelection(at, 1);
        box_->insert(typed);
        return true;
    }

    QLineEdit* box_;
};

}  // namespace

void makeMaskedBox(QLineEdit* box)
{
    if (!box) return;
    box->installEventFilter(new MaskedBoxFilter(box));
}

}  // namespace vk
