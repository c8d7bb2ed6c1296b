// Pictures of the race screen with a loaded heat, one per language, for
// looking at the lane grid: race_shots OUTDIR [WIDTHxHEIGHT]. Runs offscreen.
#include "Arvendo.h"
#include "Database.h"
#include "HeatLoading.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "WorkFolder.h"
#include "frmCarreraVPT.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

using namespace vk;

namespace {
// Empty overrides let the window's model have a lane panel target while this program draws no
// panels of its own.
struct NoPanels : LanePanels {
    void showSeat(int, const LanePanelSeat&) override {}
    void hidePanel(int) override {}
};

// Appends one row to the recordset, which the caller must already have opened on Historial. Every
// row goes to heat 1 with no lane change.
void addLap(Recordset& rs, int pilot, int lane, int vuelta, int tiempo)
{
    rs.AddNew();
    rs.setField(QStringLiteral("CodiPilot"), pilot);
    rs.setField(QStringLiteral("Pilot"), pilot);
    rs.setField(QStringLiteral("Carril"), lane);
    rs.setField(QStringLiteral("Manga"), 1);
    rs.setField(QStringLiteral("CambioCarril"), 0);
    rs.setField(QStringLiteral("Vuelta"), vuelta);
    rs.setField(QStringLiteral("Tiempo"), tiempo);
    // The running total is a made-up figure, not the sum of the lap times: lap 3 stores 3000
    // whatever its tiempo is.
    rs.setField(QStringLiteral("tiempototal"), vuelta * 1000);
    rs.Update();
}
}  // namespace

int main(int argc, char** argv)
{
    // This has to come before QApplication, whose constructor picks the platform plugin. A
    // platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: race_shots OUTDIR [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QSize size(1280, 800);
    if (argc > 2) {
        const auto parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        // "1920x1080" gives two parts and replaces the size; text that does not split into exactly
        // two parts keeps 1280x800.
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    QTemporaryDir tmp;
    if (!WorkFolder::setup(tmp.path()).ok()) return 1;
    auto made = RaceFiles(tmp.path()).createRaceDatabase(QStringLiteral("Open Primavera"), RaceTemplate::CarreraVPT);
    if (!made.ok()) return 1;
    {
        // The recordset and the database handle live only in this block, so both are gone before
        // the windows are built.
        auto db = Database::open(made->path);
        Recordset rs;
        rs.open(db.value(), QStringLiteral("Historial"));
        for (int lane = 1; lane <= 8; ++lane) {
            addLap(rs, 100 + lane, lane, 1, 9999999);
            // Lap counts and times differ by lane so that the columns can be told apart: lane 3
            // runs to lap 6 and its lap 2 is 11222, while lane 4 stops at lap 3.
            for (int v = 2; v <= 3 + lane % 4; ++v) addLap(rs, 100 + lane, lane, v, 11000 + 37 * lane * v);
        }
        // Rows outside the regular pattern: laps numbered 0 and -1, and a second pilot, 109, on
        // lane 3, whose lap 2 of 10987 beats the 11222 of pilot 103.
        addLap(rs, 102, 2, 0, 9999999);
        addLap(rs, 105, 5, -1, 9999999);
        addLap(rs, 109, 3, 1, 9999999);
        addLap(rs, 109, 3, 2, 10987);
    }
    const char* names[][2] = {{"Ana", "Zubiri Echevarria"}, {"Bea", "Alonso"}, {"Carla", "Mas"}, {"Dora", "Puig"},
                              {"Eva", "Roca"}, {"Fina", "Soler"}, {"Gala", "Vidal"}, {"Hugo", "Ferrer"}, {"Ivo", "Llull"},
                              {"Joan", "Serra"}};
    // Each language gets its own application object, session and window, all reading the same race
    // file made above.
    for (uint8_t idioma : {uint8_t(1), uint8_t(2)}) {
        Arvendo app(std::make_shared<QtDialogs>(), std::make_shared<SystemClock>());
        app.DirInicial = tmp.path();
        app.Idioma = idioma;
        RaceSession session;
        session.definition.name = QStringLiteral("Open Primavera");
        session.definition.lanes = 8;
        session.definition.additionalSeats = 2;
        session.definition.laneChangeList = QStringLiteral("1,3,5,7,0,2,4,6,8,0,");
        session.beginRun(RunDefinition::of(session.definition, RunDefinition::Kind::Race));
        // Ten rows are the 8 lanes plus the 2 additional seats.
        session.ArrayMangas.resize(10, mangas::race::Columns);
        for (int r = 0; r < 10; ++r) {
            session.ArrayMangas.set(r, mangas::race::Heat, 1);
            // Codes run from 101 to 110 and must match the pilots in Historial, or the laps would
            // belong to nobody in the heat. 110 has no laps.
            session.ArrayMangas.set(r, mangas::race::Codi, QString::number(101 + r));
            session.ArrayMangas.set(r, mangas::race::Nom, QString::fromUtf8(names[r][0]));
            session.ArrayMangas.set(r, mangas::race::Cognoms, QString::fromUtf8(names[r][1]));
        }
        frmCarreraVPT w(app, session);
        NoPanels panels;
        w.model().setLanePanels(&panels);
        HeatLoader loader(app, session, w.model(),
                          {idioma == 1 ? QStringLiteral(" Manga ") : QStringLiteral(" Heat "),
                           idioma == 1 ? QStringLiteral("Total vueltas:") : QStringLiteral("Total laps:")});
        loader.setClassification([](int) {});
        loader.CargaManga(QStringLiteral("frmCarreraVPT"), 1);
        w.resize(size);
        w.show();
        // Lets the pending show, layout and paint events run before the window is grabbed.
        qapp.processEvents();
        const QString file = out + QStringLiteral("/race_%1.png").arg(idioma == 1 ? QStringLiteral("es") : QStringLiteral("en"));
        w.grab().save(file);
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
