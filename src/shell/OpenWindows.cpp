/*
 * Ties a window's life on the registry to its showing and closing. registerWindow gives the window
 * one ShowWatcher and adds it at once; a successful close through the registry's action removes
 * it, and the watcher's event filter adds it again at the next show. closeOnEscape is independent
 * and hangs a second kind of filter on the window. Both filters are children of the window and end
 * with it.
 */
#include "OpenWindows.h"

#include "WindowRegistry.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace vk {

namespace {

// Puts the window back on the registry when it is shown again after a close
// that left the object alive.
class ShowWatcher : public QObject {
public:
    ShowWatcher(WindowRegistry& registry, QWidget* window) : QObject(window), registry_(registry), window_(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }
    static inline const QString kName = QStringLiteral("vkOpenWindowWatcher");

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A window can be shown many times while registered; the contains check keeps it from
        // being added again.
        if (o == window_ && e->type() == QEvent::Show && !registry_.contains(window_)) add();
        return false;
    }

    void add()
    {
        // The actions may outlive the window, so they hold a guarded pointer. The registry is held
        // by plain address and must outlive them.
        QPointer<QWidget> w = window_;
        WindowRegistry* registry = &registry_;
        registry_.add(window_, WindowRegistry::Actions{
                                   [w] { return w && w->isVisible(); },
                                   [w, registry] {
                                       if (!w) return true;
                                       QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                                       QWidget* target = frame ? frame : w.data();
                                       const bool closed = target->close();
                                       // A refused close keeps the entry. w is tested again
                                       // because closing may have destroyed the window.
                                       if (closed && w) registry->remove(w);
                                       return closed;
                                   }});
    }

private:
    WindowRegistry& registry_;
    QWidget* window_;
};

// Esc that no control of the window took closes the window.
class EscapeCloser : public QObject {
public:
    explicit EscapeCloser(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != window_ || e->type() != QEvent::KeyPress) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // Esc with Shift, Ctrl or Alt passes on; the keypad flag is ignored.
        if (k->key() != Qt::Key_Escape || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        QWidget* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
        (frame ? frame : window_)->close();
        return true;
    }

private:
    QWidget* window_;
};

}  // namespace

void closeOnEscape(QWidget* window)
{
    if (window) new EscapeCloser(window);
}

void registerWindow(WindowRegistry& registry, QWidget* window)
{
    if (!window) return;
    // Found by object name and then cast, since ShowWatcher has no Q_OBJECT for findChild to match
    // its type.
    auto* watcher = dynamic_cast<ShowWatcher*>(window->findChild<QObject*>(ShowWatcher::kName, Qt::FindDirectChildrenOnly));
    if (!watcher) watcher = new ShowWatcher(registry, window);
    watcher->add();
}

}  // namespace vk
