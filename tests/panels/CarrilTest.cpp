// ZelqiCarril: size presets and its own members.
#include "PanelTestKit.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// This file's own names, apart from those of the files compiled with it.
namespace carril_test {

using namespace vk::panels;
using namespace vk::panels::test;

namespace {

// Checks one panel type from outside: a test builds it with makePanel, writes properties by name
// and compares what reads back with what the child widgets show. The size tests hold a table of
// expected places per preset, and expectPlaces finds each child by name and compares its geometry
// and font. The member tests cover starting values, rejected writes, signed labels and clicks.
// Steps within a test share one panel, so each starts from the state the last one left.
struct Place {
    const char* name;
    // Design units relative to the panel; px converts them before the comparison, while pixelSize
    // is compared as it stands.
    int left, top, width, height;
    int pixelSize;  // the preset's points at 96 dpi
};

// Uses EXPECT, so one wrong child does not hide the others; the streamed name tells which entry of
// the table failed.
void expectPlaces(const LanePanel& p, std::initializer_list<Place> places)
{
    for (const Place& e : places) {
        QWidget* w = el(p, e.name);
        EXPECT_EQ(w->geometry(), QRect(px(e.left), px(e.top), px(e.width), px(e.height))) << e.name;
        EXPECT_EQ(w->font().pixelSize(), e.pixelSize) << e.name;
    }
}

}  // namespace

TEST(ZelqiCarril, SizePresets)
{
    auto p = makePanel(kCarrilId);
    const QSize own = p->size();
    EXPECT_EQ(own, QSize(px(6255), px(2490)));
    // A new panel shows preset 1, the hidden value at its design size.
    EXPECT_EQ(get(*p, "Tamaño").toInt(), 1);
    const std::initializer_list<Place> preset1 = {
        {"cmdCarril", 60, 60, 495, 435, 27},     {"lblNombre", 600, 60, 2415, 195, 11},
        {"lblVueltas", 3000, 60, 975, 255, 13},  {"lblTiempo", 2160, 240, 1815, 315, 21},
        {"lblFast", 2160, 540, 1815, 255, 16},   {"lblPosicion", 240, 540, 315, 255, 13},
        {"lblMas", 600, 420, 1575, 195, 13},     {"lblMenos", 600, 600, 1575, 195, 13},
        {"lblOculto", 600, 240, 2415, 195, 11},
    };
    const std::initializer_list<Place> preset2 = {
        {"cmdCarril", 60, 60, 555, 495, 29},     {"lblNombre", 660, 60, 3495, 255, 13},
        {"lblVueltas", 3420, 60, 1095, 255, 16}, {"lblTiempo", 2580, 300, 1935, 375, 24},
        {"lblFast", 2580, 660, 1935, 315, 19},   {"lblPosicion", 240, 660, 375, 315, 19},
        {"lblMas", 660, 480, 1935, 255, 16},     {"lblMenos", 660, 720, 1935, 255, 16},
        {"lblOculto", 660, 300, 2475, 195, 13},
    };
    const std::initializer_list<Place> preset3 = {
        {"cmdCarril", 60, 60, 615, 555, 32},     {"lblNombre", 780, 60, 3495, 315, 16},
        {"lblVueltas", 4260, 60, 1215, 315, 19}, {"lblTiempo", 3180, 360, 2295, 435, 27},
        {"lblFast", 3180, 780, 2295, 315, 21},   {"lblPosicion", 240, 720, 435, 375, 21},
        {"lblMas", 780, 480, 2415, 315, 19},     {"lblMenos", 780, 780, 2415, 315, 19},
        {"lblOculto", 780, 360, 2475, 195, 13},
    };
    expectPlaces(*p, preset1);

    struct Row {
        int written, read;
        // Copying an initializer_list does not copy its elements, so these rows point into the
        // arrays behind preset2 and preset3, which must stay in scope while the loop runs.
        std::initializer_list<Place> places;
    };
    // The second 2 checks that repeating a preset changes nothing. Out of range values are
    // clamped: 0 reads back as 1, 4 and 255 as 3. The row for 0 has no places because the hidden
    // value still has the 13 pixel font of preset 3, not the 11 that preset1 lists.
    const Row rows[] = {{2, 2, preset2}, {2, 2, preset2}, {3, 3, preset3}, {0, 1, {}}, {4, 3, preset3}, {255, 3, preset3}};
    for (const Row& r : rows) {
        set(*p, "Tamaño", r.written);
        EXPECT_EQ(get(*p, "Tamaño").toInt(), r.read) << r.written;
        if (r.places.size()) expectPlaces(*p, r.places);
        // Presets rearrange the children and leave the panel's size alone; even preset 3 ends at
        // 3180 + 2295 = 5475, inside the width of 6255.
        EXPECT_EQ(p->size(), own);
    }
    // Preset 2 runs the name under the lap count: the count is drawn over it.
    const QObjectList stack = p->children();
    // Qt draws later siblings over earlier ones, so the index in children() is the stacking order.
    // In preset 2 the name ends at 660 + 3495 = 4155 but the count begins at 3420.
    EXPECT_GT(stack.indexOf(el(*p, "lblVueltas")), stack.indexOf(el(*p, "lblNombre")));
    EXPECT_GT(stack.indexOf(el(*p, "lblTiempo")), stack.indexOf(el(*p, "lblOculto")));
    // Back at preset 1 the hidden value keeps the size of the last preset.
    set(*p, "Tamaño", 1);
    EXPECT_EQ(el(*p, "lblOculto")->font().pixelSize(), 13);
    EXPECT_EQ(el(*p, "lblTiempo")->geometry(), QRect(px(2160), px(240), px(1815), px(315)));
    // A byte only.
    EXPECT_EQ(p->write("Tamaño", 256).error().number, perr::Overflow);
    // Unlike 4 or 255, which fit a byte and are clamped, these writes fail and leave the preset at
    // 1.
    EXPECT_EQ(p->write("Tamaño", -1).error().number, perr::Overflow);
    EXPECT_EQ(get(*p, "Tamaño").toInt(), 1);
}

TEST(ZelqiCarril, ANewPanelAndItsMembers)
{
    auto p = makePanel(kCarrilId);
    EXPECT_EQ(get(*p, "Carril").toInt(), 1);
    EXPECT_EQ(get(*p, "Posicion").toInt(), 1);
    // Before the first write the labels show starting texts that do not follow the properties: the
    // position reads 1 under "32", the laps 0 under "99999".
    EXPECT_EQ(text(*p, "lblPosicion"), "32");
    EXPECT_EQ(get(*p, "Vueltas").toInt(), 0);
    EXPECT_EQ(text(*p, "lblVueltas"), "99999");
    EXPECT_EQ(text(*p, "lblTiempo"), "00.00.000");
    EXPECT_EQ(get(*p, "Nombre").toString().size(), 23);
    EXPECT_EQ(get(*p, "Oculto").toString(), "");
    EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);

    set(*p, "Carril", 7);
    EXPECT_EQ(text(*p, "cmdCarril"), "7");
    EXPECT_EQ(get(*p, "Carril").toInt(), 7);
    EXPECT_EQ(p->write("Carril", 300).error().number, perr::Overflow);
    EXPECT_EQ(get(*p, "Carril").toInt(), 7);

    set(*p, "Mas", 3);
    set(*p, "Menos", 3);
    // The label adds the sign itself: both properties were written as plain 3. Zero empties the
    // label rather than showing "+0".
    EXPECT_EQ(text(*p, "lblMas"), "+3");
    EXPECT_EQ(text(*p, "lblMenos"), "-3");
    set(*p, "Mas", 0);
    EXPECT_EQ(text(*p, "lblMas"), "");
    EXPECT_EQ(get(*p, "Mas").toInt(), 0);

    set(*p, "Oculto", 5);
    EXPECT_EQ(get(*p, "Oculto"), QVariant(QStringLiteral("5")));
    set(*p, "Oculto", QVariant());  // a null: empty, not an error half-way
    EXPECT_EQ(get(*p, "Oculto").toString(), "");

    // Only the lane button clicks.
    p->show();
    QSignalSpy spy(p.get(), &LanePanel::Click);
    for (const char* name : {"lblTiempo", "lblNombre", "lblVueltas", "lblOculto", "lblMas"})
        QTest::mouseClick(el(*p, name), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    el<QPushButton>(*p, "cmdCarril")->click();
    // The count is still 0 after the label clicks, so this 1 comes from the button alone.
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace carril_test
