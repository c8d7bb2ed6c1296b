/*
 * Lets a test make a panel from its plugin library and then drive it by names given as plain text.
 * A class identifier leads through panelClass() and the shared loader to a factory, and
 * makePanel() hands the result to the test as its owner. From there el() finds child widgets by
 * object name, text() and listLines() read what is displayed, and get() and set() go through the
 * panel's properties. A failed look-up or property call is recorded as a test failure that shows
 * the name asked for.
 */
#pragma once
// Panels made through the real libraries, found by class identifier in the
// build's plugin folder.
#include "LanePanel.h"
#include "PanelElements.h"
#include "PanelLibraries.h"
#include "PanelRules.h"
#include "QtPrinters.h"

#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Texts show as texts in failure messages.

namespace vk::panels::test {

inline const QString kPluginDir = QStringLiteral(VELKOR_TEST_PLUGIN_DIR);
inline const QString kInterfaceId = vandrelControl().classId;
inline const QString kEntrenosId = quorvinControl().classId;
inline const QString kCarrilId = QStringLiteral("{9595D590-EE16-404F-8151-B189D8BD2C7F}");

// One loader for the whole run: a library stays loaded while panels exist.
inline PanelLibraries& libraries()
{
    static PanelLibraries libs(kPluginDir);
    return libs;
}

inline const PanelClass& panelClass(const QString& classId)
{
    auto r = libraries().find(classId);
    if (!r.ok()) {
        // The function returns a reference, so without a class there is nothing to return: the
        // failure is recorded first, then the run ends.
        ADD_FAILURE() << r.error().description.toStdString();
        std::abort();
    }
    return **r;
}

inline std::unique_ptr<LanePanel> makePanel(const QString& classId)
{
    // No parent is passed, so the unique_ptr is the panel's owner.
    return std::unique_ptr<LanePanel>(panelClass(classId).create(nullptr));
}

template <class T = QWidget>
T* el(const LanePanel& p, const char* name)
{
    T* w = p.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline QString text(const LanePanel& p, const char* name)
{
    QWidget* w = el(p, name);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
}

inline QVariant get(const LanePanel& p, const char* name)
{
    auto r = p.read(QString::fromUtf8(name));
    EXPECT_TRUE(r.ok()) << name << ": " << r.error().description.toStdString();
    return r.ok() ? *r : QVariant();
}

inline void set(LanePanel& p, const char* name, const QVariant& v)
{
    const Status s = p.write(QString::fromUtf8(name), v);
    EXPECT_TRUE(s.ok()) << name << ": " << s.error().description.toStdString();
}

inline QStringList listLines(const LanePanel& p)
{
    QStringList out;
    auto* l = el<QListWidget>(p, "lstVueltas");
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

inline uint32_t panelBack(const LanePanel& p) { return backColor(&p); }

// Invokes the handler by name, so a test can step the flash without waiting for real time.
inline void fireFlashTimer(LanePanel& p) { QMetaObject::invokeMethod(&p, "Timer1_Timer"); }

// Twips to the pixels the panels use.
inline int px(int t) { return twips(t); }

}  // namespace vk::panels::test
