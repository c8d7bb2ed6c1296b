// Windows inside the room they have: the placement rule, a top-level window
// on the screen's available area, a window put in a sub-window of the main
// window's area after its load, a child window in its parent, and a window
// of fixed size larger than its room.
#include "WindowFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// This file's own names, apart from those of the files compiled with it.
namespace window_fit_test {

using namespace vk;

namespace {

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

}  // namespace

TEST(WindowFit, PlacementClampsTheClientAndCentresTheFrame)
{
    struct Case {
        QRect room;
        QSize wanted, frame;
        QSize client;
        QPoint at;
    };
    const Case cases[] = {
        // The race screen's design size on 1024x768: as designed, centred.
        {{0, 0, 1024, 768}, {870, 638}, {16, 40}, {870, 638}, {69, 45}},
        // 1280x800 on 1024x768: clamped so that the frame fits, at the corner.
        {{0, 0, 1024, 768}, {1280, 800}, {16, 40}, {1008, 728}, {0, 0}},
        // A panel along the top of the screen: the room starts below it.
        {{0, 30, 1024, 738}, {1280, 800}, {4, 4}, {1020, 734}, {0, 30}},
        // A second screen to the right.
        {{1024, 0, 1280, 800}, {600, 400}, {0, 0}, {600, 400}, {1364, 200}},
        // Nothing wanted: one pixel, never a negative size.
        {{0, 0, 1024, 768}, {0, 0}, {16, 40}, {1, 1}, {503, 363}},
    };
    for (const Case& c : cases) {
        const FittedPlace p = fittedPlace(c.room, c.wanted, c.frame);
        EXPECT_EQ(p.client, c.client) << text(c.room);
        EXPECT_EQ(p.frameTopLeft, c.at) << text(c.room);
    }
}

// A window beside what the operator must keep reaching in another: in the
// part of the room that holds it whole, else in the one that holds the most
// of it, next to the sights; never over them while a part is of use.
TEST(WindowFit, BesideTheSightsOfAnotherWindow)
{
    struct Case {
        const char* what;
        QRect room;
        QSize wanted, frame;
        QVector<QRect> sights;
        QSize client;
        QPoint at;
    };
    const QSize least(480, 160);
    const Case cases[] = {
        {"nothing to keep: centred", {0, 0, 1024, 768}, {600, 400}, {16, 40}, {}, {600, 400}, {204, 164}},
        // The race screen's head on 1024x768: below it, as high as is left.
        {"below the head", {0, 0, 1024, 768}, {1020, 693}, {16, 40}, {{69, 45, 886, 160}}, {1008, 523}, {0, 205}},
        // The head and the coma panel under it: below both.
        {"below the coma", {0, 0, 1024, 768}, {1020, 693}, {16, 40}, {{69, 45, 886, 160}, {300, 215, 420, 230}},
         {1008, 283}, {0, 445}},
        // A wide screen: whole below the head, centred under it.
        {"whole below", {0, 0, 1920, 1080}, {1020, 693}, {16, 40}, {{525, 100, 870, 200}}, {1020, 693}, {441, 300}},
        // No room below: beside it, to the right.
        {"right", {0, 0, 1920, 1080}, {600, 700}, {0, 0}, {{0, 0, 1000, 1080}}, {600, 700}, {1000, 189}},
        // To the left when only the left has the room.
        {"left", {0, 0, 1920, 1080}, {600, 700}, {0, 0}, {{900, 0, 1020, 1080}}, {600, 700}, {300, 189}},
        // Above when the sights sit at the bottom.
        {"above", {0, 0, 1024, 768}, {800, 300}, {0, 0}, {{0, 500, 1024, 268}}, {800, 300}, {111, 200}},
        // No part holds the least size: the least size at the bottom.
        {"no room", {0, 0, 1024, 768}, {1020, 693}, {16, 40}, {{0, 0, 1024, 700}}, {480, 160}, {264, 568}},
    };
    for (const Case& c : cases) {
        const FittedPlace p = fittedBeside(c.room, c.wanted, c.frame, c.sights, least);
        EXPECT_EQ(p.client, c.client) << c.what;
        EXPECT_EQ(p.frameTopLeft, c.at) << c.what;
        const QRect outer(p.frameTopLeft, p.client + c.frame);
        EXPECT_TRUE(c.room.contains(outer)) << c.what << ": " << text(outer);
        if (std::string(c.what) != "no room") {
            for (const QRect& r : c.sights) EXPECT_FALSE(outer.intersects(r)) << c.what << ": " << text(outer);
        }
    }
}

TEST(WindowFit, TopLevelWindowLargerThanTheScreenOpensInsideIt)
{
    QWidget w;
    fitWindow(&w, 30000, 20000);  // 2000 x 1333 pixels
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(available().contains(w.frameGeometry())) << text(w.frameGeometry()) << " on " << text(available());
    EXPECT_EQ(roomFor(&w), available());

    // The design size where it fits, centred.
    QWidget small;
    fitWindow(&small, 6000, 4500);
    EXPECT_EQ(small.size(), QSize(400, 300));
    const QRect a = available();
    EXPECT_NEAR(small.pos().x() - a.x(), a.right() - (small.pos().x() + 400 + kFrameAllowance.width() - 1), 1);
}

TEST(WindowFit, AWindowPutInASubWindowAfterItsLoadKeepsInsideTheArea)
{
    QMdiArea area;
    area.resize(700, 500);
    area.show();
    QApplication::processEvents();
    // Loaded on its own (top-level) at the design size of the race screen...
    auto* form = new QWidget;
    form->setMinimumSize(300, 200);  // what its layout needs
    fitWindow(form, 13050, 9570);
    EXPECT_EQ(form->size(), QSize(870, 638).boundedTo(available().size() - kFrameAllowance));
    // ...then given to the area and shown: the sub-window fits the area.
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->show();
    QApplication::processEvents();
    const QRect inside = area.viewport()->rect();
    EXPECT_TRUE(inside.contains(sub->geometry())) << text(sub->geometry()) << " in " << text(inside);
    EXPECT_EQ(roomFor(form), inside);
    // As large as the area allows for its design size, not its minimum.
    EXPECT_EQ(sub->width(), inside.width());
    EXPECT_EQ(sub->height(), inside.height());
    // Fitted again in the sub-window: clamped to the area, centred in it.
    fitWindow(form, 13050, 9570);
    EXPECT_TRUE(inside.contains(sub->geometry())) << text(sub->geometry());
    EXPECT_LE(form->width(), inside.width());
}

TEST(WindowFit, ChildWindowFitsItsParentAndAFixedSizeGivesWay)
{
    QWidget parent;
    parent.resize(600, 400);
    auto* child = new QWidget(&parent);
    child->setFixedSize(900, 700);
    clampToRoom(child);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 600, 400));

    auto* small = new QWidget(&parent);
    fitWindow(small, 3000, 1500);  // 200 x 100
    EXPECT_EQ(small->geometry(), QRect(200, 150, 200, 100));
    EXPECT_EQ(roomForClient(small), QSize(600, 400));
}

}  // namespace window_fit_test
