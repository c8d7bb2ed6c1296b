// ZelqiEntrenos: layout classes, lap list, colours and clicks.
#include "PanelTestKit.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// This file's own names, apart from those of the files compiled with it.
namespace entrenos_test {

using namespace vk::panels;
using namespace vk::panels::test;

namespace {

int lineLimit(LanePanel& p)
{
    // The limit shows in the ring: fill well past it from empty.
    p.Clear();
    for (int i = 0; i < 30; ++i) {
        int32_t t = 1000 + i;
        p.Add(t);
    }
    const int n = listLines(p).size();
    p.Clear();
    return n;
}

}  // namespace

TEST(ZelqiEntrenos, ANewPanel)
{
    auto p = makePanel(kEntrenosId);
    EXPECT_EQ(p->size(), QSize(px(1635), px(3360)));
    EXPECT_EQ(get(*p, "Alt").toInt(), 1);
    EXPECT_EQ(get(*p, "Ample").toInt(), 0);
    EXPECT_TRUE(listLines(*p).isEmpty());
    EXPECT_EQ(get(*p, "Posicion").toInt(), 1);
    EXPECT_EQ(text(*p, "lblPosicion"), "32");
    EXPECT_EQ(get(*p, "Carril").toString(), "32");
    for (const char* zero : {"Vueltas", "Tiempo", "Fast", "BackColor"}) EXPECT_EQ(get(*p, zero).toInt(), 0) << zero;
    EXPECT_FALSE(get(*p, "ListaComleta").toBool());
    EXPECT_FALSE(get(*p, "Activado").toBool());
    EXPECT_EQ(get(*p, "Colorlista").toInt(), int(Bgr::Cyan));
    EXPECT_EQ(get(*p, "ColorPosicion").toInt(), int(Bgr::Cyan));
    EXPECT_EQ(get(*p, "ColorVueltas").toInt(), int(Bgr::Green));
    EXPECT_EQ(get(*p, "ColorFast").toInt(), int(Bgr::Green));
    EXPECT_EQ(get(*p, "ColorNombre").toInt(), int(Bgr::Green));
    EXPECT_EQ(get(*p, "ColorTiempo").toInt(), int(Bgr::Yellow));
    EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
    EXPECT_EQ(lineLimit(*p), 10);
}

TEST(ZelqiEntrenos, WidthAndHeightClasses)
{
    struct Row {
        int ample, alt;
        int panelW, panelH, listW, listH, limit;
    };
    const Row rows[] = {
        {0, 0, 1635, 2580, 1515, 1200, 6},  {0, 1, 1635, 3360, 1515, 1980, 10}, {0, 2, 1635, 4335, 1515, 2955, 15},
        {0, 3, 1635, 5310, 1515, 3930, 20}, {1, 0, 1815, 3030, 1695, 1470, 6},  {1, 1, 1815, 3990, 1695, 2430, 10},
        {1, 2, 1815, 5190, 1695, 3630, 15}, {1, 3, 1815, 6390, 1695, 4830, 20}, {2, 0, 2355, 3630, 2235, 1830, 6},
        {2, 1, 2355, 4830, 2235, 3030, 10}, {2, 2, 2355, 6330, 2235, 4530, 15}, {2, 3, 2355, 7830, 2235, 6030, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "Ample " << r.ample << " Alt " << r.alt);
        // Both orders the screen could use end the same.
        for (bool ampleFirst : {true, false}) {
            auto p = makePanel(kEntrenosId);
            if (ampleFirst) {
                set(*p, "Ample", r.ample);
                set(*p, "Alt", r.alt);
            } else {
                set(*p, "Alt", r.alt);
                set(*p, "Ample", r.ample);
            }
            EXPECT_EQ(p->size(), QSize(px(r.panelW), px(r.panelH)));
            EXPECT_EQ(el(*p, "lstVueltas")->size(), QSize(px(r.listW), px(r.listH)));
            EXPECT_EQ(lineLimit(*p), r.limit);
        }
    }
    // The element places of class 2.
    auto p = makePanel(kEntrenosId);
    set(*p, "Ample", 2);
    EXPECT_EQ(el(*p, "lblTiempo")->geometry(), QRect(px(60), px(720), px(2235), px(495)));
    EXPECT_EQ(el(*p, "cmdCarril")->geometry(), QRect(px(60), px(60), px(675), px(375)));
    EXPECT_EQ(el(*p, "lblPosicion")->geometry(), QRect(px(1920), px(120), px(375), px(315)));
    EXPECT_EQ(el(*p, "lblNombre")->font().pixelSize(), 16);  // 12 pt
    EXPECT_EQ(el(*p, "lblTiempo")->font().pixelSize(), 32);  // 24 pt
}

TEST(ZelqiEntrenos, ClassesOutOfRange)
{
    // Alt outside 0 to 3 keeps the class in force.
    auto p = makePanel(kEntrenosId);
    set(*p, "Alt", 7);
    EXPECT_EQ(get(*p, "Alt").toInt(), 1);
    EXPECT_EQ(el(*p, "lstVueltas")->height(), px(1980));
    EXPECT_EQ(lineLimit(*p), 10);
    // Ample outside 0 to 2 moves nothing, reads 0 and sets the class-0 list height.
    set(*p, "Ample", 2);
    set(*p, "Alt", 3);
    const QRect tiempo = el(*p, "lblTiempo")->geometry();
    set(*p, "Ample", 3);
    EXPECT_EQ(get(*p, "Ample").toInt(), 0);
    EXPECT_EQ(el(*p, "lblTiempo")->geometry(), tiempo);
    EXPECT_EQ(el(*p, "lstVueltas")->height(), px(3930));
}

TEST(ZelqiEntrenos, LapListLinesAndTheirRing)
{
    struct Row {
        int vueltas;  // -1: never written
        int time;
        const char* line;
    };
    // One blank between the lap and its time, whatever the time's length: a
    // lap of a minute or more must not read as its lap number's minutes.
    const Row rows[] = {
        {5, 12345, "  5   12.345"},      {12, 987, " 12      987"},       {7, 123456, "  7 1.23.456"},
        {3, 102034, "  3 1.02.034"},     {105, 102034, "105 1.02.034"},   {3, 1234567, "  3 12.34.567"},
        {1234, 12345, "1234   12.345"},  {1234, 102034, "1234 1.02.034"}, {3, 12345678, "  3"},
        {-1, 5, "  0      005"},
    };
    for (const Row& r : rows) {
        auto p = makePanel(kEntrenosId);
        if (r.vueltas >= 0) set(*p, "Vueltas", r.vueltas);
        int32_t t = r.time;
        p->Add(t);
        EXPECT_EQ(t, r.time);
        EXPECT_EQ(listLines(*p), QStringList{r.line}) << r.vueltas << " " << r.time;
    }

    // A full list loses its top entry, the new one goes to the bottom.
    auto p = makePanel(kEntrenosId);
    for (int lap = 1; lap <= 11; ++lap) {
        set(*p, "Vueltas", lap);
        int32_t t = 1000 + lap;
        p->Add(t);
    }
    QStringList lines = listLines(*p);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), "  2   01.002");
    EXPECT_EQ(lines.last(), " 11   01.011");

    // Lowering the class does not cut the list: it keeps its length.
    set(*p, "Alt", 3);
    for (int i = 0; i < 10; ++i) {
        int32_t t = 2000;
        p->Add(t);
    }
    ASSERT_EQ(listLines(*p).size(), 20);
    set(*p, "Alt", 0);
    int32_t t = 3000;
    p->Add(t);
    EXPECT_EQ(listLines(*p).size(), 20);
    EXPECT_EQ(listLines(*p).last(), " 11   03.000");
    p->Clear();
    EXPECT_TRUE(listLines(*p).isEmpty());
}

// The lap list's lines fit its width as they are drawn, in every width
// class: a lap of a minute or more is read whole ("  3 1.02.034"), not cut
// to "  3 1.02.0...".
TEST(ZelqiEntrenos, LapLinesFitTheListAsDrawn)
{
    struct Row {
        int vueltas;
        int time;
    };
    const Row rows[] = {{3, 102034}, {105, 102034}, {3, 1234567}, {1234, 102034}, {5, 12345}};
    for (int ample = 0; ample <= 2; ++ample) {
        for (const Row& r : rows) {
            auto p = makePanel(kEntrenosId);
            set(*p, "Ample", ample);
            set(*p, "Vueltas", r.vueltas);
            int32_t t = r.time;
            p->Add(t);
            p->show();
            auto* list = qobject_cast<QListWidget*>(el(*p, "lstVueltas"));
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->count(), 1);
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            option.font = list->font();
            option.fontMetrics = QFontMetrics(list->font());
            const QModelIndex index = list->model()->index(0, 0);
            const int needed = list->itemDelegate()->sizeHint(option, index).width();
            EXPECT_LE(needed, list->viewport()->width())
                << "class " << ample << ": " << list->item(0)->text().toStdString();
        }
    }
}

TEST(ZelqiEntrenos, ListFontAndCommonBackground)
{
    auto p = makePanel(kEntrenosId);
    set(*p, "Ample", 2);
    set(*p, "Alt", 3);
    auto* list = el(*p, "lstVueltas");
    EXPECT_EQ(list->font().family(), fontFamilyFor("Courier"));
    set(*p, "ListaComleta", true);
    EXPECT_TRUE(get(*p, "ListaComleta").toBool());
    EXPECT_EQ(list->font().family(), fontFamilyFor("Arial"));
    EXPECT_EQ(list->font().pixelSize(), 20);  // 15 pt kept
    EXPECT_EQ(list->height(), px(1980));
    EXPECT_EQ(p->height(), px(7830));
    set(*p, "Alt", 3);
    EXPECT_EQ(list->height(), px(6030));

    set(*p, "BackColor", 0x800000);
    EXPECT_EQ(get(*p, "BackColor").toInt(), 0x800000);
    for (const char* name : {"lblPosicion", "lblVueltas", "lblTiempo", "lblFast", "lblNombre"})
        EXPECT_EQ(backColor(el(*p, name)), 0x800000u) << name;
    EXPECT_NE(backColor(el(*p, "cmdCarril")), 0x800000u);
    EXPECT_EQ(panelBack(*p), Bgr::DarkGrey);
    // The last lap follows the common background through best-lap tracking.
    set(*p, "Tiempo", 5000);
    EXPECT_EQ(foreColor(el(*p, "lblTiempo")), 0x800000u);
    set(*p, "Tiempo", 6000);
    EXPECT_EQ(backColor(el(*p, "lblTiempo")), 0x800000u);

    set(*p, "ColorTiempo", int(Bgr::Red));
    EXPECT_EQ(foreColor(el(*p, "lblTiempo")), Bgr::Red);
    set(*p, "Tiempo", 4000);
    EXPECT_EQ(backColor(el(*p, "lblTiempo")), Bgr::Red);
}

TEST(ZelqiEntrenos, OnlyTheLaneButtonClicks)
{
    auto p = makePanel(kEntrenosId);
    p->show();
    QSignalSpy spy(p.get(), &LanePanel::Click);
    for (const char* name : {"lblTiempo", "lblNombre", "lblVueltas", "lblFast", "lblPosicion", "lstVueltas"})
        QTest::mouseClick(el(*p, name), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    el<QPushButton>(*p, "cmdCarril")->click();
    EXPECT_EQ(spy.count(), 1);
    set(*p, "Carril", "L-07 any text");
    EXPECT_EQ(get(*p, "Carril").toString(), "L-07 any text");
}

}  // namespace entrenos_test
