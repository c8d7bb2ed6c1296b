/*
 * Puts an event filter on a line edit that runs a callback on typing and editing keys, then lets
 * the event continue.
 */
#include "DorsalBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace vk {

namespace {

class DorsalKeys : public QObject {
public:
    // The box is the filter's parent, so Qt deletes the filter along with it.
    DorsalKeys(QLineEdit* box, std::function<void()> onKey) : QObject(box), onKey_(std::move(onKey)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool focusKey = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
            // Tab carries text of its own, hence the separate focusKey test.
            const bool edits = !k->text().isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
            if (!focusKey && edits && onKey_) onKey_();
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> onKey_;
};

}  // namespace

void onEveryDorsalKey(QLineEdit* box, std::function<void()> onKey)
{
    box->installEventFilter(new DorsalKeys(box, std::move(onKey)));
}

}  // namespace vk
