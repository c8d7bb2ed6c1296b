// The quick race's start through its rules: the run state it leaves, the
// order of its steps against the windows, and every way it refuses.
#include "Arvendo.h"
#include "DataControl.h"
#include "QuickRaceLaunch.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "TestKit.h"
#include "TestRun.h"
#include "Database.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace quick_race_launch_test {

using namespace vk;

namespace {

// The windows of the start, recording what is asked of them and the active
// screen at the moments that matter.
struct RecordingWindows : QuickLaunchWorkspace, LaunchWindows, LaunchScreens {
    explicit RecordingWindows(Arvendo& a) : app(a) {}
    Arvendo& app;
    QuickLaunchPanel panel;
    bool listValid = true;
    QString list = QStringLiteral("3,1,2,");
    QStringList calls;
    // The run that is on when the screen shows: what the first events reach.
    RaceSession* session = nullptr;
    bool raceHeatAtEvents = false;

    QuickLaunchPanel quickPanel() const override { return panel; }
    QString mensaje(int n) const override
    {
        return n == 15 ? QStringLiteral("Ya tiene una carrera empezada, quiere terminarla?") : QString::number(n);
    }
    void hideRunPanels() override { calls << "hideRunPanels"; }
    void restoreLaneSegment(int segment) override { calls << QStringLiteral("restoreLaneSegment %1").arg(segment); }
    void setBusy(bool) override {}
    bool eraseAbortedRun(int voidRun) override
    {
        calls << QStringLiteral("eraseAbortedRun %1").arg(voidRun);
        return false;
    }
    std::function<bool()> openHeatBox() override { return {}; }
    bool validaCambioCarrilR() override
    {
        calls << "validaCambioCarrilR";
        return listValid;
    }
    QString quickLaneChangeList() const override { return list; }
    void quickToolbarOff() override { calls << "toolbarOff"; }
    void startLink() override { calls << "startLink"; }
    void closeEarlierRaceScreen() override
    {
        // No run of this start is on yet: an earlier screen's unload ends its own.
        calls << (session && session->runActive() ? "closeEarlierRaceScreen (a run on)" : "closeEarlierRaceScreen");
    }
    void beginHeatRun() override { calls << "beginHeatRun"; }
    Status loadRaceScreen() override
    {
        calls << "loadRaceScreen";
        return {};
    }
    Status cargaManga(int manga) override
    {
        calls << QStringLiteral("cargaManga %1").arg(manga);
        return {};
    }
    void showRaceScreen() override
    {
        calls << "showRaceScreen";
        const ActiveRun* run = session ? session->activeRun() : nullptr;
        raceHeatAtEvents = run && run->definition().raceHeat();
    }
    void disableRacesTab() override { calls << "disableRacesTab"; }
    void showInterface() override { calls << "showInterface"; }
    Status showTimedHeatScreen(int lanes) override
    {
        calls << QStringLiteral("showTimedHeatScreen %1").arg(lanes);
        return {};
    }
    void showInter32() override { calls << "showInter32"; }
};

struct QuickStart {
    QuickStart()
    {
        EXPECT_TRUE(test::makeWorkFolder(t.app.DirInicial));
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Noche#"), RaceTemplate::CarreraVPT);
        EXPECT_TRUE(made.ok());
        path = made->path;
        w.panel = {false, QStringLiteral("Noche#"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"),
                   CounterModel::Korvat200};
        w.session = &session;
        // What the last race left behind: its run is over; the quick race's
        // file last started heat 5.
        auto db = Database::open(path);
        EXPECT_TRUE(db.ok() && (*db)->exec(QStringLiteral("UPDATE Config SET mangaactual = 5")).ok());
        session.definition.name = QStringLiteral("Copa");
        session.definition.additionalSeats = 2;
        session.definition.additionalPositions = {5, 6};
        session.definition.groupings = true;
        session.definition.groupingSize = 4;
        session.definition.passes = 3;
    }
    test::TestApp t;
    RaceSession session;
    RecordingWindows w{t.app};
    QuickRaceLaunch launch{t.app, session, w, w, w};
    QString path;
};

}  // namespace

TEST(QuickRaceLaunch, StartsTheHeatOnTheRaceScreenWithTheRunStateOfAQuickRace)
{
    QuickStart s;
    ASSERT_TRUE(s.launch.Command17_Click());
    // The screen loads before the link starts: an earlier screen's unload
    // stops the link, and ends its own run before this one begins.
    EXPECT_EQ(s.w.calls, (QStringList{"validaCambioCarrilR", "closeEarlierRaceScreen", "beginHeatRun", "loadRaceScreen", "toolbarOff", "startLink", "cargaManga 1",
                                      "showRaceScreen", "disableRacesTab"}));
    EXPECT_TRUE(s.t.dialogs->shown().isEmpty());
    const ActiveRun& run = test::runNow(s.session);
    EXPECT_TRUE(run.quick());
    EXPECT_EQ(run.NumCarriles(), 3);
    EXPECT_EQ(run.OrdenCambioCarril(), "3,1,2,");
    EXPECT_EQ(run.NumRepeticiones(), 1);
    EXPECT_EQ(run.MangaEnCurso(), 1);
    // The first events after the link started already go to the race heat.
    EXPECT_TRUE(s.w.raceHeatAtEvents);
    // No additional seats, no groupings.
    EXPECT_EQ(run.PosicionesGrupo(), 0);
    const RaceDefinition& def = s.session.definition;
    EXPECT_EQ(def.name, "Noche#");
    EXPECT_EQ(def.additionalSeats, 0);
    EXPECT_TRUE(def.additionalPositions.empty());
    EXPECT_FALSE(def.groupings);
    EXPECT_TRUE(def.quickRace);
    // Every race control, the lap table's included, on the quick race's own file.
    for (DataControl* c : {s.session.PilotsCursa, s.session.PilotsCursa1, s.session.Config, s.session.Estado,
                           s.session.MangaCrono, s.session.Mangas, s.session.General, s.session.Carrera})
        EXPECT_EQ(c->DatabaseName(), s.path) << c->RecordSource().toStdString();
    EXPECT_EQ(s.session.PilotsCursa1->RecordSource(), "Select * from pilotscursa where Enmanga = false");
    EXPECT_EQ(s.session.Mangas->RecordSource(), "Select * from manga order by ordre");
}

TEST(QuickRaceLaunch, HeatInterfaceScreenAndRacePanelQuestion)
{
    const struct {
        const char* lbl;
        int model;
        const char* lanes;
        int heat;
        bool interface;
    } cases[] = {
        {"3", 2, "12", 3, true},   // "Repetir manga" at heat 3; the 8-lane screen whatever the lanes
        {"0", 0, "3", 5, false},   // no heat in the label: the one the file last started
        {"", 1, "3", 5, false},
        {"x", 2, "3", 5, true},
    };
    for (const auto& c : cases) {
        QuickStart s;
        s.w.panel.lblMangaAct = QString::fromLatin1(c.lbl);
        s.w.panel.model = CounterModel::fromIndex(c.model);
        s.w.panel.lanesText = QString::fromLatin1(c.lanes);
        ASSERT_TRUE(s.launch.Command17_Click()) << c.lbl;
        EXPECT_EQ(test::runNow(s.session).MangaEnCurso(), c.heat) << c.lbl;
        EXPECT_EQ(s.w.calls.contains("showInterface"), c.interface) << c.lbl;
    }
    // A race panel open: message 15; Yes hides the panels and goes on.
    QuickStart s;
    s.w.panel.runPanelOpen = true;
    s.t.dialogs->answer(mb::Yes);
    ASSERT_TRUE(s.launch.Command17_Click());
    ASSERT_EQ(s.t.dialogs->shown().size(), 1);
    EXPECT_EQ(s.t.dialogs->shown()[0].text, "Ya tiene una carrera empezada, quiere terminarla?");
    EXPECT_EQ(s.t.dialogs->shown()[0].flags, mb::YesNo | mb::Question);
    EXPECT_TRUE(s.t.dialogs->shown()[0].title.isEmpty());
    EXPECT_EQ(s.w.calls.first(), "hideRunPanels");
}

TEST(QuickRaceLaunch, ARefusalStartsNothing)
{
    enum Case { PanelNo, NoName, BadList, NoFile, BadName };
    for (Case c : {PanelNo, NoName, BadList, NoFile, BadName}) {
        QuickStart s;
        switch (c) {
        case PanelNo:
            s.w.panel.runPanelOpen = true;
            s.t.dialogs->answer(mb::No);
            break;
        case NoName: s.w.panel.name.clear(); break;
        case BadList: s.w.listValid = false; break;
        case NoFile:  // the file went away after the selection: reported, and no lap can go elsewhere
            s.w.panel.name = QStringLiteral("Otra#");
            s.t.dialogs->answer(mb::OK);
            break;
        case BadName:
            s.w.panel.name = QStringLiteral("../slot#");
            s.t.dialogs->answer(mb::OK);
            break;
        }
        EXPECT_FALSE(s.launch.Command17_Click()) << c;
        EXPECT_FALSE(s.session.runActive()) << c;
        EXPECT_EQ(s.session.definition.name, "Copa") << c;
        for (const char* step : {"startLink", "closeEarlierRaceScreen", "loadRaceScreen", "toolbarOff", "hideRunPanels"})
            EXPECT_FALSE(s.w.calls.contains(step)) << c << step;
        EXPECT_EQ(s.t.dialogs->shown().size(), (c == NoName || c == BadList) ? 0 : 1) << c;
    }
}

// A quick race stored before dorsal 0 was refused: the dorsal 0, the
// heats' empty seat, is named and asked about first (No by default), and
// only Yes starts.
TEST(QuickRaceLaunch, AQuickRaceStoredWithDorsalZeroSaysSoFirst)
{
    for (int answer : {mb::No, mb::Yes}) {
        for (uint8_t idioma : {Arvendo::Castellano, Arvendo::English}) {
            QuickStart s;
            s.t.app.Idioma = idioma;
            auto db = Database::open(s.path);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE((*db)->exec(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES "
                                                   "(1, 'Ana', 'Puig'), (0, 'Piloto Nº', '2'), (3, 'Eva', 'Roca')"))
                            .ok());
            db->reset();
            s.t.dialogs->answer(answer);
            EXPECT_EQ(s.launch.Command17_Click(), answer == mb::Yes);
            EXPECT_EQ(s.session.runActive(), answer == mb::Yes);
            EXPECT_EQ(s.w.calls.contains("startLink"), answer == mb::Yes);
            ASSERT_EQ(s.t.dialogs->shown().size(), 1);
            const MessageBoxRequest& asked = s.t.dialogs->shown()[0];
            EXPECT_EQ(asked.text, idioma == Arvendo::English
                                      ? QStringLiteral("Drivers of the race with code 0: Piloto Nº 2.\r\nIn the heats "
                                                       "code 0 is an empty seat: their laps will be neither shown nor "
                                                       "stored. Give them another code before starting.\r\nDo you want "
                                                       "to start all the same?")
                                      : QStringLiteral("Pilotos de la carrera con el código 0: Piloto Nº 2.\r\nEn las "
                                                       "mangas el código 0 es un lugar vacío: sus vueltas no se mostrarán "
                                                       "ni se grabarán. Deles otro código antes de empezar.\r\n¿Quiere "
                                                       "empezar igualmente?"));
            EXPECT_EQ(asked.title, idioma == Arvendo::English ? "Attention" : "Atención");
            EXPECT_EQ(asked.buttons(), mb::YesNo);
            EXPECT_EQ(asked.icon(), mb::Exclamation);
            EXPECT_TRUE(asked.secondIsDefault());
            if (s.session.runActive()) s.session.endRun();
        }
    }
}

// A quick race stored with 0 heats (before they were refused) has no seat:
// "Carrera" starts nothing and names the box to correct.
TEST(QuickRaceLaunch, AQuickRaceStoredWithZeroHeatsStartsNothing)
{
    for (const char* heats : {"0", "00"}) {
        QuickStart s;
        s.w.panel.heatsText = QString::fromLatin1(heats);
        s.t.dialogs->answer(mb::OK);
        EXPECT_FALSE(s.launch.Command17_Click());
        EXPECT_FALSE(s.session.runActive());
        EXPECT_FALSE(s.w.calls.contains("startLink"));
        EXPECT_FALSE(s.w.calls.contains("loadRaceScreen"));
        ASSERT_EQ(s.t.dialogs->shown().size(), 1);
        EXPECT_TRUE(s.t.dialogs->shown()[0].text.startsWith("El campo 67 no puede ser 0: la carrera rápida ha de tener al "
                                                            "menos una manga"))
            << s.t.dialogs->shown()[0].text.toStdString();
        EXPECT_EQ(s.t.dialogs->shown()[0].icon(), mb::Exclamation);
    }
}

}  // namespace quick_race_launch_test
