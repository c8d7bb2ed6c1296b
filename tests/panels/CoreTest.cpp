// What the three panels share: time texts, counts, the name cut, best-lap
// tracking and the flash.
#include "PanelTestKit.h"

#include <QSignalSpy>

// This file's own names, apart from those of the files compiled with it.
namespace core_test {

using namespace vk::panels;
using namespace vk::panels::test;

// Runs the same property writes against the three panel types and checks where they agree and
// where they differ. Each test builds fresh panels, writes through set, then reads the property
// back and looks at the label text or colours, since the two can differ. Writing Tiempo can also
// change Fast and the time colours, and writing Activado starts or stops Timer1 and repaints the
// panel. Tables hold the expected values, and loops over the panel ids apply them, with separate
// checks for the panel that behaves differently.
TEST(LanePanelCore, TimeTextsByDigitCount)
{
    struct Row {
        int v;
        const char* twoLeading;  // ZelqiInterface, ZelqiCarril
        const char* oneLeading;  // ZelqiEntrenos
    };
    // The digits are grouped, not converted: 9999999 gives "99.99.999", with no carry at 60. Eight
    // digits stay plain. The negative rows fit a sign that counts towards the length: -12345 has
    // six characters, so it takes the pattern of 123456 and becomes "-00.12.345", or "-0.12.345"
    // with one leading digit.
    const Row rows[] = {
        {0, "", ""},
        {5, "005", "005"},
        {999, "999", "999"},
        {1234, "01.234", "01.234"},
        {12345, "12.345", "12.345"},
        {123456, "01.23.456", "1.23.456"},
        {1234567, "12.34.567", "12.34.567"},
        {9999999, "99.99.999", "99.99.999"},
        {12345678, "12345678", "12345678"},
        {-5, "-005", "-005"},
        {-1234, "-01.234", "-01.234"},
        {-12345, "-00.12.345", "-0.12.345"},
    };
    auto inter = makePanel(kInterfaceId);
    auto entrenos = makePanel(kEntrenosId);
    auto carril = makePanel(kCarrilId);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        // Fast is written before Tiempo, so in ZelqiInterface the new time meets an equal best, a
        // zero or a negative value, and must leave Fast at r.v. ZelqiCarril does not track a best
        // at all.
        for (auto* p : {inter.get(), carril.get()}) {
            set(*p, "Fast", r.v);
            set(*p, "Tiempo", r.v);
            EXPECT_EQ(text(*p, "lblTiempo"), r.twoLeading);
            EXPECT_EQ(text(*p, "lblFast"), r.twoLeading);
            EXPECT_EQ(get(*p, "Tiempo").toInt(), r.v);
            EXPECT_EQ(get(*p, "Fast").toInt(), r.v);
        }
        set(*entrenos, "Fast", r.v);
        set(*entrenos, "Tiempo", r.v);
        EXPECT_EQ(text(*entrenos, "lblTiempo"), r.oneLeading);
        EXPECT_EQ(text(*entrenos, "lblFast"), r.oneLeading);
    }
}

// A positive time becomes the best when there is none yet or when it is strictly lower; zero and
// negative bests count as none. Steps of one case run on the same panel, so each depends on the
// best left by the one before: 5000, 6000, 4000 gives bests 5000, 5000, 4000.
TEST(LanePanelCore, BestLapOnEveryTiempoWrite)
{
    // Normal is highlight on background, Inverse swaps the two for a new best, and Same means the
    // write left the colours as they were.
    enum Colours { Normal, Inverse, Same };
    struct Step {
        int tiempo;
        int fastAfter;
        Colours colours;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int fastWritten = 0;  // a best the host writes first
    };
    const Case cases[] = {
        {"first lap is the best", {{5000, 5000, Inverse}}},
        {"equal is not a new best", {{5000, 5000, Inverse}, {5000, 5000, Normal}}},
        {"slower turns back to normal", {{5000, 5000, Inverse}, {6000, 5000, Normal}}},
        {"faster is a new best", {{5000, 5000, Inverse}, {6000, 5000, Normal}, {4000, 4000, Inverse}}},
        {"zero empties and keeps the best", {{5000, 5000, Inverse}, {0, 5000, Normal}}},
        // A negative value is no lap: it never becomes the best and leaves
        // the colours as they were.
        {"negative is not a best", {{3000, 3000, Inverse}, {-5, 3000, Same}}},
        {"negative on a new panel", {{-5, 0, Same}, {4000, 4000, Inverse}}},
        // A negative best written by the host does not block the real ones.
        {"negative best is none", {{4000, 4000, Inverse}, {4500, 4000, Normal}}, -5},
    };
    for (const QString& id : {kInterfaceId, kEntrenosId}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto p = makePanel(id);
            QWidget* t = el(*p, "lblTiempo");
            // Highlight yellow on black in both panels by default.
            const uint32_t h = Bgr::Yellow, n = Bgr::Black;
            // Zero stands for "write nothing", so a case cannot use this field to write a best of
            // 0.
            if (c.fastWritten) set(*p, "Fast", c.fastWritten);
            for (const Step& s : c.steps) {
                // Taken before the write, as Same compares with the colours the previous step
                // left; on a new panel these are the starting colours.
                const uint32_t foreBefore = foreColor(t), backBefore = backColor(t);
                set(*p, "Tiempo", s.tiempo);
                EXPECT_EQ(get(*p, "Fast").toInt(), s.fastAfter) << s.tiempo;
                switch (s.colours) {
                case Normal:
                    EXPECT_EQ(foreColor(t), h);
                    EXPECT_EQ(backColor(t), n);
                    break;
                case Inverse:
                    EXPECT_EQ(foreColor(t), n);
                    EXPECT_EQ(backColor(t), h);
                    break;
                case Same:
                    EXPECT_EQ(foreColor(t), foreBefore);
                    EXPECT_EQ(backColor(t), backBefore);
                    break;
                }
            }
        }
    }
    // ZelqiCarril tracks no best: the best changes only when written.
    auto p = makePanel(kCarrilId);
    set(*p, "Tiempo", 1234);
    EXPECT_EQ(text(*p, "lblTiempo"), "01.234");
    EXPECT_EQ(get(*p, "Fast").toInt(), 0);
    // Yellow on black is the normal pair, so even a first lap does not invert the colours here.
    EXPECT_EQ(foreColor(el(*p, "lblTiempo")), Bgr::Yellow);
    EXPECT_EQ(backColor(el(*p, "lblTiempo")), Bgr::Black);
}

TEST(LanePanelCore, CountsNamesAndLane)
{
    for (const QString& id : {kInterfaceId, kEntrenosId, kCarrilId}) {
        auto p = makePanel(id);
        set(*p, "Vueltas", 0);
        set(*p, "Posicion", 0);
        // Zero shows as an empty label for laps and position while the property still reads 0, so
        // the text cannot be used to tell the value.
        EXPECT_EQ(text(*p, "lblVueltas"), "");
        EXPECT_EQ(text(*p, "lblPosicion"), "");
        EXPECT_EQ(get(*p, "Vueltas").toInt(), 0);
        EXPECT_EQ(get(*p, "Posicion").toInt(), 0);
        set(*p, "Vueltas", 12);
        set(*p, "Posicion", 3);
        EXPECT_EQ(text(*p, "lblVueltas"), "12");
        EXPECT_EQ(text(*p, "lblPosicion"), "3");
        EXPECT_EQ(get(*p, "Vueltas").toInt(), 12);

        set(*p, "Carril", 0);
        // The lane number is shown even when it is 0, unlike the two counts above.
        EXPECT_EQ(text(*p, "cmdCarril"), "0");

        const QString n23 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVW");
        set(*p, "Nombre", n23);
        EXPECT_EQ(get(*p, "Nombre").toString(), n23);
        set(*p, "Nombre", n23 + "XYZ1234");
        // The write passes 30 characters and is accepted; the name is cut to its first 23, and the
        // getter returns the cut text.
        EXPECT_EQ(get(*p, "Nombre").toString(), n23);
    }
}

TEST(LanePanelCore, FlashIntervalLimits)
{
    struct Row {
        int written, read;
    };
    // A negative interval becomes 1000, not the default of 2000, and anything above 60000 becomes
    // 60000. Zero is kept as it is, because it means a flash without a timer.
    const Row rows[] = {{-5, 1000}, {60001, 60000}, {2000000, 60000}, {60000, 60000}, {0, 0}, {1, 1}, {2000, 2000}};
    for (const QString& id : {kInterfaceId, kEntrenosId, kCarrilId}) {
        auto p = makePanel(id);
        EXPECT_EQ(get(*p, "TiempoActivado").toInt(), 2000);
        for (const Row& r : rows) {
            set(*p, "TiempoActivado", r.written);
            EXPECT_EQ(get(*p, "TiempoActivado").toInt(), r.read) << r.written;
        }
    }
}

// The phases share one panel and their order matters: the interval of 0 set midway stays in force,
// so the later green flash has no timer and the panel ends the test lit.
TEST(LanePanelCore, FlashLightsAndEndsAtTheTimer)
{
    for (const QString& id : {kInterfaceId, kEntrenosId, kCarrilId}) {
        auto p = makePanel(id);
        auto* timer = el<QTimer>(*p, "Timer1");
        EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
        EXPECT_FALSE(get(*p, "Activado").toBool());
        EXPECT_FALSE(timer->isActive());

        set(*p, "Activado", true);
        EXPECT_TRUE(get(*p, "Activado").toBool());
        EXPECT_EQ(panelBack(*p), Bgr::Red);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 2000);

        fireFlashTimer(*p);
        // The timer's end does all that a written False does: it clears the property, restores the
        // idle colour and stops the timer, so the flash does not repeat.
        EXPECT_FALSE(get(*p, "Activado").toBool());
        EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
        EXPECT_FALSE(timer->isActive());

        // The host may end the flash itself.
        set(*p, "Activado", true);
        set(*p, "Activado", false);
        EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
        EXPECT_FALSE(timer->isActive());

        // With an interval of 0 the panel stays lit until the host ends it.
        set(*p, "TiempoActivado", 0);
        set(*p, "Activado", true);
        EXPECT_FALSE(timer->isActive());
        EXPECT_TRUE(get(*p, "Activado").toBool());
        EXPECT_EQ(panelBack(*p), Bgr::Red);
        set(*p, "Activado", false);
        EXPECT_FALSE(get(*p, "Activado").toBool());

        // A value that is neither True nor False changes nothing.
        QSignalSpy spy(p.get(), &LanePanel::PropertyChanged);
        set(*p, "Activado", 5);
        EXPECT_FALSE(get(*p, "Activado").toBool());
        // The spy is made just before the write, so it counts this one alone: PropertyChanged is
        // emitted even though the value was not taken.
        EXPECT_EQ(spy.count(), 1);

        // The new flash colour shows at the next flash.
        set(*p, "ColorActivado", int(Bgr::Green));
        // Writing the flash colour to an idle panel does not repaint it.
        EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
        set(*p, "Activado", true);
        EXPECT_EQ(panelBack(*p), Bgr::Green);
    }
}

TEST(LanePanelCore, IdleColourWrittenWhileIdleWaitsForTheNextFlash)
{
    // ZelqiInterface and ZelqiCarril store it only; ZelqiEntrenos paints at once.
    for (const QString& id : {kInterfaceId, kCarrilId}) {
        auto p = makePanel(id);
        set(*p, "ColorDesActivado", int(Bgr::Cyan));
        EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
        set(*p, "Activado", true);
        fireFlashTimer(*p);
        // The stored idle colour is first used when the flash ends.
        EXPECT_EQ(panelBack(*p), Bgr::Cyan);
    }
    auto p = makePanel(kEntrenosId);
    set(*p, "Activado", true);
    set(*p, "ColorDesActivado", int(Bgr::Cyan));
    // The idle colour replaces the flash colour in the middle of a flash, yet the flash itself
    // goes on: the timer still runs, and Activado clears when it fires.
    EXPECT_EQ(panelBack(*p), Bgr::Cyan);
    EXPECT_TRUE(el<QTimer>(*p, "Timer1")->isActive());
    fireFlashTimer(*p);
    EXPECT_FALSE(get(*p, "Activado").toBool());
    EXPECT_EQ(panelBack(*p), Bgr::Cyan);
}

TEST(LanePanelCore, DesignFacesDrawWithTheInstalledFreeFaces)
{
    struct Row {
        const char* face;
        const char* family;
    };
    const Row rows[] = {{"Arial", "Liberation Sans"},
                        {"Arial Narrow", "Liberation Sans Narrow"},
                        {"Courier New", "Liberation Mono"},
                        {"Courier", "Liberation Mono"},
                        {"Quartz", "DSEG7 Classic"}};
    for (const Row& r : rows) {
        const QFont f = panelFont(r.face, 12, true);
        // QFontInfo gives the family Qt really draws with, not the one asked for, so this fails on
        // a machine without these fonts.
        EXPECT_EQ(QFontInfo(f).family(), r.family) << r.face;
        // Points become pixels at 96 dpi: 12 * 96 / 72 = 16.
        EXPECT_EQ(f.pixelSize(), 16) << r.face;
    }
    auto p = makePanel(kInterfaceId);
    EXPECT_EQ(QFontInfo(el(*p, "lblTiempo")->font()).family(), "Liberation Sans");
    // The fractional point size must survive the conversion: 27.75 * 96 / 72 = 37, while 27 points
    // would give 36.
    EXPECT_EQ(el(*p, "lblTiempo")->font().pixelSize(), 37);  // 27.75 pt
}

}  // namespace core_test
