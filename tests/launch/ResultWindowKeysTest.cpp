// Keys of the result and statistics windows: Esc closes each of them, as it
// closes a dialog, from the grid the operator is reading.
#include "RunFixture.h"
#include "frmCronoR.h"
#include "frmEntrenaGen.h"
#include "frmEsPilots.h"
#include "frmGeneral.h"

#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace result_window_keys_test {

using namespace vk;

TEST(ResultWindows, EscClosesEachOfThem)
{
    test::RaceRun r;
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"classification", [&] { return new frmGeneral(r.t.app, r.session); }},
        {"timed results", [&] { return new frmCronoR(r.t.app, r.session); }},
        {"practice statistics", [&] { return new frmEntrenaGen(r.t.app, r.session); }},
        {"per-pilot statistics", [&] { return new frmEsPilots(r.t.app, r.path); }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name);
        QPointer<QWidget> w = make();
        w->show();
        QApplication::setActiveWindow(w);
        auto* grid = w->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!w || !w->isVisible());
        delete w.data();
    }
    EXPECT_TRUE(r.shown().isEmpty()) << r.shown().join(" / ").toStdString();
}

}  // namespace result_window_keys_test
