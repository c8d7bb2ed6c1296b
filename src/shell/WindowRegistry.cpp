#include "WindowRegistry.h"

#include "FollowsLanguage.h"

#include <algorithm>

namespace vk {

void WindowRegistry::add(QObject* window, Actions actions)
{
    if (!window) return;
    for (Entry& e : entries_) {
        if (e.window == window) {
            e.actions = std::move(actions);
            return;
        }
    }
    // Entries of destroyed windows go when a new one comes.
    std::erase_if(entries_, [](const Entry& e) { return e.window.isNull(); });
    entries_.push_back(Entry{window, std::move(actions)});
}

void WindowRegistry::remove(QObject* window)
{
    std::erase_if(entries_, [window](const Entry& e) { return e.window.isNull() || e.window == window; });
}

QList<QObject*> WindowRegistry::windows() const
{
    QList<QObject*> out;
    for (const Entry& e : entries_)
        if (!e.window.isNull()) out << e.window.data();
    return out;
}

QObject* WindowRegistry::find(const QString& name) const
{
    for (const Entry& e : entries_)
        if (!e.window.isNull() && e.window->objectName() == name) return e.window.data();
    return nullptr;
}

const WindowRegistry::Entry* WindowRegistry::entryOf(const QObject* window) const
{
    if (!window) return nullptr;
    for (const Entry& e : entries_)
        if (!e.window.isNull() && e.window == window) return &e;
    return nullptr;
}

bool WindowRegistry::contains(const QObject* window) const { return entryOf(window) != nullptr; }

bool WindowRegistry::isVisible(const QObject* window) const
{
    const Entry* e = entryOf(window);
    return e && e->actions.isVisible && e->actions.isVisible();
}

bool WindowRegistry::close(QObject* window)
{
    const Entry* e = entryOf(window);
    if (!e || !e->actions.close) return false;
    // A copy: the window's close may add or remove windows (a run screen's
    // unload runs CerrarCarrera again).
    const auto close = e->actions.close;
    return close();
}

bool WindowRegistry::closeAllExcept(const QStringList& keep)
{
    // The windows as they are now; each is looked up again before its turn,
    // since closing one may close or open others.
    std::vector<QPointer<QObject>> open;
    for (const Entry& e : entries_)
        if (!e.window.isNull()) open.emplace_back(e.window);
    bool all = true;
    for (const QPointer<QObject>& w : open) {
        if (w.isNull() || !contains(w.data()) || keep.contains(w->objectName())) continue;
        if (!close(w.data())) all = false;
    }
    return all;
}

void followLanguage(const WindowRegistry& registry, uint8_t idioma)
{
    // The windows open at the switch, each reached only while it stands.
    QList<QPointer<QObject>> windows;
    for (QObject* w : registry.windows()) windows << w;
    for (const QPointer<QObject>& w : windows)
        if (auto* f = dynamic_cast<FollowsLanguage*>(w.data())) f->followLanguage(idioma);
}

const QStringList& WindowRegistry::runScreens()
{
    static const QStringList names{QStringLiteral("frmCarreraVPT"), QStringLiteral("frmCrono"),
                                   QStringLiteral("frmEntrena")};
    return names;
}

QObject* WindowRegistry::visibleRunScreen() const
{
    for (QObject* w : windows())
        if (runScreens().contains(w->objectName()) && isVisible(w)) return w;
    return nullptr;
}

}  // namespace vk
