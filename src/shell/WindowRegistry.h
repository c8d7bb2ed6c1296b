#pragma once
// The windows that are open, MDI children included. The workspace's close
// guard, CerrarCarrera and the main window's close find windows here by the
// form's name instead of scanning the screen's top-level windows, which
// misses every window inside the main window's MDI area.
//
// The registry knows windows only as QObjects with two actions (is it
// shown, close it), so it needs no widgets; the shell's GUI library puts a
// widget on it with registerWindow (OpenWindows.h).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vk {

class WindowRegistry {
public:
    struct Actions {
        std::function<bool()> isVisible;
        // Asks the window to close (its close guard may refuse); true when it
        // closed.
        std::function<bool()> close;
    };

    // Puts `window` on the registry until it is destroyed or removed. A
    // window added again keeps its place and takes the new actions.
    void add(QObject* window, Actions actions);
    void remove(QObject* window);

    // The open windows, in the order they were opened.
    QList<QObject*> windows() const;
    // The first open window whose object name is `name` (the form's name,
    // "frmCarreraVPT"); null when none is open.
    QObject* find(const QString& name) const;
    bool contains(const QObject* window) const;
    bool isVisible(const QObject* window) const;
    // Closes `window`; false when it refused or is not registered.
    bool close(QObject* window);
    // Closes every open window whose name is not in `keep`, the hidden ones
    // too. Windows that refuse stay; returns whether every one closed.
    bool closeAllExcept(const QStringList& keep);

    // The run screens: the race screen, the timed heat and the practice.
    // While one is visible the workspace, and the program, stay open.
    static const QStringList& runScreens();
    // The first visible run screen; null when none is.
    QObject* visibleRunScreen() const;

private:
    struct Entry {
        QPointer<QObject> window;
        Actions actions;
    };
    const Entry* entryOf(const QObject* window) const;
    std::vector<Entry> entries_;
};

}  // namespace vk
