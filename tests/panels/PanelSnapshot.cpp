// Draws the two panel screens as the program fills them and saves pictures:
//   panels_snapshot OUTDIR
// inter32.png: 40 ZelqiInterface panels in five columns of eight;
// entrena.png: 32 ZelqiEntrenos panels in four rows of eight;
// entrena_large.png and carril.png: the larger classes and the presets.
#include "LanePanel.h"
#include "PanelElements.h"
#include "PanelLibraries.h"
#include "PanelRules.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

using namespace vk::panels;

namespace {

// Builds three windows of panels and saves each as a picture, to be judged by eye. The panel
// classes come from the plugin folder through PanelLibraries; main creates the panels inside a
// parent widget, writes their properties by name, adds laps through feed and passes the parent to
// save. The values are computed from the loop counters, so each run fills the panels alike. The
// exit code is 1 if a class cannot be found or a picture cannot be written.
const char* const kNames[] = {"Ferran Puigdomènech Soler", "Anna Vidal", "J. Martínez", "Ludovic Meunier",
                              "Marta Casals i Roig", "Pere Bosch", "Olga Sáez", "Xavier Miró Fuster"};

const PanelClass* load(PanelLibraries& libs, const ExternalControl& c)
{
    auto r = libs.find(c);
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error().description));
        return nullptr;
    }
    return *r;
}

bool save(QWidget& w, const QString& path)
{
    // The window is shown and its pending events handled before the grab, so that layout and
    // painting have taken effect.
    w.show();
    QApplication::processEvents();
    const bool ok = w.grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// Vueltas has to come first: the best-lap label and the line made by Add both use the lap number
// in force. Add needs a variable of its own to refer to.
void feed(LanePanel& p, int lap, int time)
{
    p.write("Vueltas", lap);
    p.write("Tiempo", time);
    int32_t t = time;
    p.Add(t);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    PanelLibraries libs(QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
    const PanelClass* inter = load(libs, vandrelControl());
    const PanelClass* entrenos = load(libs, quorvinControl());
    auto carril = libs.find(QStringLiteral("{9595D590-EE16-404F-8151-B189D8BD2C7F}"));
    if (!inter || !entrenos || !carril.ok()) return 1;

    // 40 interface panels, as the 40-panel screen lays them out.
    QWidget screen;
    setBackColor(&screen, 0x000000);
    screen.resize(twips(19260), twips(10800));
    for (int i = 0; i < 40; ++i) {
        LanePanel* p = inter->create(&screen);
        // Panels run down the columns: i / 8 is the column and i % 8 the row, so panel 10 sits in
        // column 1, row 2, at 3900, 3060 twips. The row step of 1260 is 15 less than the height,
        // so neighbours overlap slightly.
        p->setGeometry(twips(60 + 3840 * (i / 8)), twips(540 + 1260 * (i % 8)), twips(3735), twips(1275));
        p->write("Carril", i + 1);
        p->write("Dorsal", 100 + i);
        p->write("Nombre", QString::fromUtf8(kNames[i % 8]));
        p->write("Piloto", i % 5 == 0 ? QString::fromUtf8(kNames[(i + 3) % 8]) : QString());
        p->write("Posicion", i + 1);
        p->write("VueltasPasada", i % 3 == 0 ? 0 : 40 - i);
        // Times stay between 4000 and 6499; panel 0 gets 4311, 4622 and 4933.
        for (int lap = 1; lap <= 3; ++lap) feed(*p, 120 - i + lap, 4000 + (i * 137 + lap * 311) % 2500);
        if (i % 7 == 3) p->write("Activado", true);
        // The last two panels end on longer times, 12.345 and 12.34.567, to show how wide values
        // fit.
        if (i == 38) p->write("Tiempo", 12345);
        if (i == 39) p->write("Tiempo", 1234567);
        // Two panels with their lap list opened, as after a click.
        if (i == 1 || i == 10)
            if (auto* list = p->findChild<QWidget*>(QStringLiteral("lstVueltas"))) list->show();
    }
    bool ok = save(screen, out + "/inter32.png");

    // 32 practice panels, classes 0 and 0, four rows of eight.
    QWidget practice;
    setBackColor(&practice, 0x404040);
    // Eight panels of 1635 by four of 2580, the size of class 0 and 0, with a margin of 60 on each
    // side.
    practice.resize(twips(8 * 1635 + 120), twips(4 * 2580 + 120));
    for (int i = 0; i < 32; ++i) {
        LanePanel* p = entrenos->create(&practice);
        p->write("Ample", 0);
        p->write("Alt", 0);
        p->move(twips(60 + 1635 * (i % 8)), twips(60 + 2580 * (i / 8)));
        p->Clear();
        p->write("Carril", QString::number(i + 1));
        p->write("Nombre", QString::fromUtf8(kNames[i % 8]));
        // The last column's lanes lap in a minute or more.
        const int base = i % 8 == 7 ? 102034 : 5000;
        // Seven laps overfill the six lines of this class, so the first one drops out. In the last
        // column the factor 14 also gives three-digit laps: panel 7 runs from 99 to 105.
        for (int lap = 1; lap <= 7; ++lap) feed(*p, lap + i * (i % 8 == 7 ? 14 : 1), base + (i * 97 + lap * 421) % 3000);
        p->write("Posicion", i + 1);
        if (i % 9 == 4) p->write("Activado", true);
    }
    // save stands before the && so that this picture is written even when the one before it
    // failed.
    ok = save(practice, out + "/entrena.png") && ok;

    // The larger practice classes and the three presets of ZelqiCarril.
    QWidget large;
    setBackColor(&large, 0x202020);
    large.resize(twips(60 + 1815 + 60 + 2355 + 60 + 6255 + 60), twips(60 + 7830 + 60));
    int x = 60;
    for (auto [ample, alt] : {std::pair{1, 1}, {2, 3}}) {
        LanePanel* p = entrenos->create(&large);
        p->write("Ample", ample);
        p->write("Alt", alt);
        p->move(twips(x), twips(60));
        p->write("Carril", "12");
        p->write("Nombre", QString::fromUtf8(kNames[0]));
        // 22 laps are more than either list holds: the first panel keeps laps 13 to 22, the second
        // 3 to 22.
        for (int lap = 1; lap <= 22; ++lap) feed(*p, lap, 123456 + lap * 1001);
        // Moves on by the panel's width plus a gap of 60: 1815 for class 1, 2355 for class 2.
        x += ample == 1 ? 1875 : 2415;
    }
    for (int preset = 1; preset <= 3; ++preset) {
        LanePanel* p = (*carril)->create(&large);
        p->move(twips(x), twips(60 + (preset - 1) * 2550));
        p->write("Tamaño", preset);
        p->write("Carril", preset * 4);
        // Preset 2 gets the first name, the longest in the table; the others take the name at
        // their own index.
        p->write("Nombre", QString::fromUtf8(kNames[preset == 2 ? 0 : preset]));
        p->write("Vueltas", 57);
        p->write("Tiempo", 5321);
        p->write("Fast", 4987);
        p->write("Mas", 2);
        p->write("Menos", 1);
        p->write("Posicion", preset);
        p->write("Oculto", 77);
    }
    ok = save(large, out + "/panels_large.png") && ok;
    return ok ? 0 : 1;
}
