// Every control of the windows a screen reader (and an end-to-end test
// through the accessibility tree) finds by name carries the name its
// caption or label shows, in the running language: no control without a
// name, none named after its object ("Command9") and no box named after the
// frame it sits in.
#include "RunFixture.h"
#include "TabTeams.h"
#include "frmCronoR.h"
#include "frmEntrenaGen.h"
#include "frmEsPilots.h"
#include "frmGeneral.h"
#include "frmMasMenos.h"
#include "frmModMan.h"
#include "frmPilots.h"
#include "frmPilotsEquips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace accessible_names_test {

using namespace vk;

namespace {

bool isBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

bool isControl(const QWidget* w)
{
    if (qobject_cast<const QHeaderView*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) || isBox(w);
}

// Parts of a composite control (a combo's edit and list, a grid's editor or
// corner button, a spin box's edit, the tab bar's scroll arrows): the
// composite is walked, not its parts.
bool isPartOfAControl(const QWidget* w, const QWidget* root)
{
    if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

// The names of the form's designer: Command9, txtPilot(1), TDBComa, GEntre, ...
bool isInternalName(const QString& name)
{
    static const QRegularExpression internal(QStringLiteral(
        "^(Command|cmd|btn|txt|msk|lbl|Label|TDB|DB|chk|opt|cmb|Text|Frame|SSCommand|G[A-Z])[A-Za-z0-9_]*(\\(\\d+\\))?$"));
    return internal.match(name).hasMatch();
}

// "class objectName: 'name' (why)" for every control below `root` whose
// accessible name is missing, internal or its frame's.
QStringList badNames(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!isControl(w) || w->isHidden() || isPartOfAControl(w, root)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
        QString why;
        if (name.isEmpty())
            why = QStringLiteral("no name");
        else if (name == w->objectName() || isInternalName(name))
            why = QStringLiteral("internal name");
        else if (isBox(w))
            for (const QWidget* p = w->parentWidget(); p && p != root->parentWidget(); p = p->parentWidget())
                if (auto* g = qobject_cast<const QGroupBox*>(p); g && g->title().remove(QLatin1Char('&')).trimmed() == name)
                    why = QStringLiteral("named after its frame");
        if (!why.isEmpty())
            out << QStringLiteral("%1 %2: '%3' (%4)").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                                          name, why);
    }
    return out;
}

}  // namespace

TEST(AccessibleNames, TheWindowsOfARaceNameEveryControl)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
        SCOPED_TRACE(int(idioma));
        test::RaceRun r(4, 2, QStringLiteral("1,2,3,4"), idioma);
        std::vector<std::pair<QString, QPointer<QWidget>>> windows;
        windows.emplace_back(QStringLiteral("teams tab"), r.w->tabEquips);

        r.tab.btnGOC->click();
        r.t.dialogs->clear();
        ASSERT_NE(r.screen(), nullptr);
        r.link().stopTimers();
        windows.emplace_back(QStringLiteral("race screen"), r.screen());
        const size_t made = windows.size();  // the windows the test makes come after these
        // The correction boxes, looked at while they are open.
        {
            const auto open = test::whileModal<frmMasMenos>([&](frmMasMenos* box) {
                EXPECT_EQ(badNames(box).join(QStringLiteral("\n")).toStdString(), "") << "lap correction";
                box->Command13->click();  // "Cancelar"
            });
            r.tool("mas");
        }
        {
            const auto open = test::whileModal<frmModMan>([&](frmModMan* box) {
                EXPECT_EQ(badNames(box).join(QStringLiteral("\n")).toStdString(), "") << "manual entry";
                box->Command18->click();  // "Cancelar"
            });
            r.tool("ModMan");
        }
        windows.emplace_back(QStringLiteral("add pilot"), new frmPilots(r.t.app, r.path, RaceKind::fromIndex(0), false));
        windows.emplace_back(QStringLiteral("team roster"), new frmPilotsEquips(r.t.app, r.path, RaceKind::fromIndex(2), false));
        windows.emplace_back(QStringLiteral("classification"), new frmGeneral(r.t.app, r.session));
        windows.emplace_back(QStringLiteral("timed results"), new frmCronoR(r.t.app, r.session));
        windows.emplace_back(QStringLiteral("practice statistics"), new frmEntrenaGen(r.t.app, r.session));
        windows.emplace_back(QStringLiteral("per-pilot statistics"), new frmEsPilots(r.t.app, r.path));

        for (const auto& [name, w] : windows) {
            ASSERT_TRUE(w) << name.toStdString();
            EXPECT_EQ(badNames(w).join(QStringLiteral("\n")).toStdString(), "") << name.toStdString();
        }
        for (size_t i = made; i < windows.size(); ++i) delete windows[i].second.data();
        r.t.dialogs->clear();
    }
}

}  // namespace accessible_names_test
