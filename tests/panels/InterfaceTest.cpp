// ZelqiInterface: its elements, members, lap list and clicks.
#include "PanelTestKit.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// This file's own names, apart from those of the files compiled with it.
namespace interface_test {

using namespace vk::panels;
using namespace vk::panels::test;

// Drives one ZelqiInterface panel from outside: values go in by property name, laps through Add,
// and the results are read back both as properties and from the child elements that display them.
// Each test makes its own panels, so no state passes between tests. Within a test the order of
// writes matters, because a lap line and the best-lap label both use the Vueltas value in force at
// that moment.
TEST(ZelqiInterface, ANewPanel)
{
    auto p = makePanel(kInterfaceId);
    EXPECT_EQ(p->size(), QSize(px(3930), px(1470)));
    EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
    EXPECT_EQ(get(*p, "Carril").toInt(), 32);
    EXPECT_EQ(get(*p, "Posicion").toInt(), 32);
    EXPECT_EQ(get(*p, "Dorsal").toInt(), 99999);
    for (const char* zero : {"Vueltas", "VueltasPasada", "Tiempo", "Fast", "Mas", "Menos", "CodigoPiloto", "ColorFondoPiloto"})
        EXPECT_EQ(get(*p, zero).toInt(), 0) << zero;
    EXPECT_EQ(get(*p, "Nombre").toString(), "");
    EXPECT_EQ(get(*p, "Piloto").toString(), "");
    EXPECT_EQ(get(*p, "Oculto").toString(), "");
    EXPECT_EQ(get(*p, "Tamaño").toInt(), 1);
    EXPECT_EQ(get(*p, "ColorActivado").toInt(), 255);
    EXPECT_EQ(get(*p, "ColorDesActivado").toInt(), 0x404040);
    EXPECT_FALSE(get(*p, "Activado").toBool());
    // The elements show their design texts.
    EXPECT_EQ(text(*p, "lblTiempo"), "00.000");
    EXPECT_EQ(text(*p, "lblVueltas"), "9999");
    EXPECT_EQ(text(*p, "lblVueltasPasada"), "999");
    EXPECT_EQ(text(*p, "lblPosicion"), "32");
    // Hidden at creation; the best-lap label sits on the best lap time.
    for (const char* hidden : {"lstVueltas", "lblLapFast", "lblCodigoPiloto", "lblDorsal", "lblMenos", "lblMas"})
        EXPECT_TRUE(el(*p, hidden)->isHidden()) << hidden;
    EXPECT_EQ(el(*p, "lblLapFast")->pos(), el(*p, "lblFast")->pos());
    EXPECT_EQ(el(*p, "lblTiempo")->geometry(), QRect(px(60), px(600), px(2055), px(615)));
    EXPECT_EQ(foreColor(el(*p, "lblNombre")), Bgr::Cyan);
    EXPECT_EQ(foreColor(el(*p, "lblPiloto")), Bgr::LightViolet);
}

TEST(ZelqiInterface, LapListLinesAndTheirRing)
{
    // vueltas is written before time is added, and line is the exact text expected, blanks
    // included.
    struct Row {
        int vueltas;
        int time;
        const char* line;
    };
    // Times are read as groups of decimal digits, not as a count to be divided: 123456 splits into
    // 1, 23 and 456 and shows as 1.23.456. Below 1000 only the last group shows, padded to three
    // digits, so 5 becomes 005. Eight digits leave the time part empty.
    const Row rows[] = {
        {12, 1234, "  12 -   01.234"},
        {7, 5, "   7 -      005"},
        {1000, 12345, "1000  -   12.345"},
        {3, 123456, "   3 - 1.23.456"},
        {3, 1234567, "   3 - 12.34.567"},
        {3, 12345678, "   3 - "},
        {0, 999, "   0 -      999"},
    };
    auto p = makePanel(kInterfaceId);
    // The rows share one panel, and a new line goes to the top, so first() is the line of the row
    // just added.
    for (const Row& r : rows) {
        set(*p, "Vueltas", r.vueltas);
        int32_t t = r.time;
        ASSERT_TRUE(p->Add(t).ok());
        EXPECT_EQ(t, r.time);
        EXPECT_EQ(listLines(*p).first(), r.line) << r.vueltas << " " << r.time;
    }
    // The last row, lap 0 with 999, has the usual width: four places for the lap, three for the
    // dash and its blanks, eight for the time.
    EXPECT_EQ(listLines(*p).first().size(), 15);

    // Before any Vueltas the lap part is blank.
    auto fresh = makePanel(kInterfaceId);
    int32_t t = 5;
    fresh->Add(t);
    EXPECT_EQ(listLines(*fresh).first(), "     -      005");

    // 25 lines at most, the newest on top; Add and Clear keep the list hidden.
    ASSERT_TRUE(p->Clear().ok());
    // One lap more than the list holds: lap 1 drops off the bottom, leaving 26 at the top and 2 at
    // the end.
    for (int lap = 1; lap <= 26; ++lap) {
        set(*p, "Vueltas", lap);
        int32_t v = 1000 + lap;
        p->Add(v);
    }
    const QStringList lines = listLines(*p);
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines.first(), "  26 -   01.026");
    EXPECT_EQ(lines.last(), "   2 -   01.002");
    EXPECT_TRUE(el(*p, "lstVueltas")->isHidden());
    p->Clear();
    EXPECT_TRUE(listLines(*p).isEmpty());
}

TEST(ZelqiInterface, PilotLineAndHiddenValues)
{
    auto p = makePanel(kInterfaceId);
    auto* piloto = el(*p, "lblPiloto");
    set(*p, "Piloto", "Ana");
    EXPECT_FALSE(piloto->isHidden());
    EXPECT_EQ(piloto->geometry().topLeft(), QPoint(px(660), px(300)));
    // In front of every other element.
    EXPECT_EQ(p->children().last(), piloto);
    set(*p, "Piloto", "");
    EXPECT_TRUE(piloto->isHidden());
    set(*p, "Piloto", QString(30, 'p'));
    // Thirty characters are cut to 23 in the stored value itself, since the property reads back
    // short.
    EXPECT_EQ(get(*p, "Piloto").toString(), QString(23, 'p'));

    set(*p, "ColorFondoPiloto", 0x800000);
    EXPECT_EQ(get(*p, "ColorFondoPiloto").toInt(), 0x800000);

    struct Row {
        const char* prop;
        const char* label;
        int v;
        const char* shown;
    };
    // Menos, Mas and VueltasPasada show nothing at zero, while Dorsal shows 0. The sign is put in
    // front of the number as text, so -2 in Mas shows as +-2. The property still reads back the
    // plain number in each case.
    const Row rows[] = {
        {"Menos", "lblMenos", 3, "-3"}, {"Menos", "lblMenos", 0, ""}, {"Mas", "lblMas", 3, "+3"},
        {"Mas", "lblMas", 0, ""},       {"Mas", "lblMas", -2, "+-2"}, {"VueltasPasada", "lblVueltasPasada", 0, ""},
        {"VueltasPasada", "lblVueltasPasada", 41, "41"}, {"Dorsal", "lblDorsal", 0, "0"},
        {"CodigoPiloto", "lblCodigoPiloto", 17, "17"},
    };
    for (const Row& r : rows) {
        set(*p, r.prop, r.v);
        EXPECT_EQ(text(*p, r.label), r.shown) << r.prop << " " << r.v;
        EXPECT_EQ(get(*p, r.prop).toInt(), r.v) << r.prop;
    }
    // The label was hidden at creation, and writing 3 and then 0 to Menos leaves it so.
    EXPECT_TRUE(el(*p, "lblMenos")->isHidden());

    // Tamaño is clamped and changes nothing else.
    const QRect before = el(*p, "lblTiempo")->geometry();
    for (auto [w, r] : {std::pair{0, 1}, {7, 3}, {2, 2}, {255, 3}}) {
        set(*p, "Tamaño", w);
        EXPECT_EQ(get(*p, "Tamaño").toInt(), r) << w;
    }
    EXPECT_EQ(el(*p, "lblTiempo")->geometry(), before);
    // 255 is accepted and clamped to 3, but 256 does not fit a byte and is refused before any
    // clamping.
    EXPECT_EQ(p->write("Tamaño", 256).error().number, perr::Overflow);
}

TEST(ZelqiInterface, HiddenValueTakesAnyValueAndNullAsEmpty)
{
    auto p = makePanel(kInterfaceId);
    set(*p, "Oculto", 5);
    EXPECT_EQ(get(*p, "Oculto").toString(), "5");
    set(*p, "Oculto", "abc");
    EXPECT_EQ(get(*p, "Oculto").toString(), "abc");
    // A null is stored as an empty text, not half-written.
    set(*p, "Oculto", QVariant());
    EXPECT_EQ(get(*p, "Oculto").toString(), "");
    set(*p, "Oculto", "abc");
    set(*p, "Oculto", QVariant(QMetaType(QMetaType::QString)));
    // The earlier null was a QVariant without a type, this one is a null that carries the QString
    // type. Both must replace the old text.
    EXPECT_EQ(get(*p, "Oculto").toString(), "");
    // A value with no text form is refused and changes nothing.
    set(*p, "Oculto", "keep");
    EXPECT_EQ(p->write("Oculto", QVariant(QPoint(1, 2))).error().number, perr::TypeMismatch);
    EXPECT_EQ(get(*p, "Oculto").toString(), "keep");
}

// The label takes its number when a best lap is set. Fast written before any Vueltas gives a bare
// "Lap "; then 1000 beats 1234, so Fast follows Tiempo and the label picks up lap 8.
TEST(ZelqiInterface, BestLapLabelShowsTheLapOfTheBest)
{
    auto p = makePanel(kInterfaceId);
    set(*p, "Fast", 1234);
    EXPECT_EQ(text(*p, "lblLapFast"), "Lap ");
    set(*p, "Vueltas", 8);
    set(*p, "Tiempo", 1000);  // a new best, written after the lap count
    EXPECT_EQ(text(*p, "lblLapFast"), "Lap 8");
    EXPECT_EQ(get(*p, "Fast").toInt(), 1000);
}

TEST(ZelqiInterface, ClicksRaiseClickAndToggleTheLapList)
{
    auto p = makePanel(kInterfaceId);
    p->show();
    QSignalSpy spy(p.get(), &LanePanel::Click);
    auto* list = el(*p, "lstVueltas");
    // The list is hidden again after each element, so every click starts from the closed state and
    // has to open it by itself.
    for (const char* name : {"lblTiempo", "cmdCarril", "lblNombre", "lblVueltas"}) {
        spy.clear();
        QTest::mouseClick(el(*p, name), Qt::LeftButton);
        EXPECT_EQ(spy.count(), 1) << name;
        EXPECT_FALSE(list->isHidden()) << name;
        list->hide();
    }
    // With the list closed by the loop above, the first click opens it and the second closes it.
    el<QPushButton>(*p, "lblPosicion")->click();
    EXPECT_FALSE(list->isHidden());
    el<QPushButton>(*p, "lblPosicion")->click();
    EXPECT_TRUE(list->isHidden());
    set(*p, "Piloto", "Ana");
    spy.clear();
    QTest::mouseClick(el(*p, "lblPiloto"), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);

    // The best lap shows its lap number on a click, without an event; a click
    // on the label or the end of a flash hides it.
    spy.clear();
    auto* lapFast = el(*p, "lblLapFast");
    QTest::mouseClick(el(*p, "lblFast"), Qt::LeftButton);
    EXPECT_FALSE(lapFast->isHidden());
    QTest::mouseClick(lapFast, Qt::LeftButton);
    EXPECT_TRUE(lapFast->isHidden());
    // Opens the label once more so that the end of the flash has something to hide; the timer is
    // fired by hand instead of waiting for it.
    QTest::mouseClick(el(*p, "lblFast"), Qt::LeftButton);
    set(*p, "Activado", true);
    fireFlashTimer(*p);
    EXPECT_TRUE(lapFast->isHidden());
    QTest::mouseClick(el(*p, "lblVueltasPasada"), Qt::LeftButton);
    // The count was last cleared before the best-lap clicks, so it covers those as well as the
    // click on lblVueltasPasada.
    EXPECT_EQ(spy.count(), 0);
}

}  // namespace interface_test
