#pragma once
// A workspace with a saved race of 4 lanes and a saved plan of two heats,
// opened into the race panel through "PANTALLA CARRERA", in the whole
// program built by its composition root.
#include "DataControl.h"
#include "Database.h"
#include "LapCounterLink.h"
#include "Program.h"
#include "RaceFiles.h"
#include "HeatRepeat.h"
#include "HeldLaps.h"
#include "RaceHeat.h"
#include "TallyViews.h"
#include "RaceRunLife.h"
#include "RaceRunWindows.h"
#include "RunCorrections.h"
#include "TDBGrid.h"
#include "TabGeneral.h"
#include "TabRaces.h"
#include "TestKit.h"
#include "TestRun.h"
#include <QGroupBox>
#include "WorkspaceFixture.h"
#include "frmCarreraVPT.h"
#include "frmInter32.h"
#include "frmPilotsEquips.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <vector>

namespace vk::test {

struct RaceRun : Workspace {
    RaceRunWindows* run = program->runWindows();
    RaceRunLife* life = program->runLife();
    RunCorrections* corrections = program->runCorrections();
    HeldLaps* held = program->heldLaps();
    TabRaces& tab = *w->tabCurses;
    QString path;

    // The lane change the end of a segment armed, at its time.
    void laneChange()
    {
        ASSERT_TRUE(screen()->Timer2->isActive()) << "no lane change is due";
        runFor(t, screen()->Timer2->remainingTime());
    }
    // A phase of the lap counter as the link hands it to the race heat's run
    // object (its flow first, then the windows), no counter plugged in.
    void counterPhase(uint8_t fase)
    {
        ASSERT_TRUE(life->heatRun()) << "no race heat runs";
        link::PhaseEvent e;
        e.phase = static_cast<link::Phase>(fase);
        (void)life->heatRun()->onPhase(e);
    }
    // The lane-change time typed on the general parameters, taken by the
    // race screen's activation ("0": the change waits for the operator).
    void laneChangeTime(const QString& seconds)
    {
        w->tabGeneral->Text2->setText(seconds);
        screen()->Form_Activate();
    }
    // Laps the test wrote into the race file itself are counted: the run's
    // tally is built from the file again and the heat's seats show it, as
    // the heat's load does.
    void countedFromFile()
    {
        ActiveRun& r = vk::test::runNow(session);
        const std::shared_ptr<RaceHeat> heat = raceHeatOf(session);
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(heat->tally.load(**db, r.MangaEnCurso()).ok());
        showHeatCounts(heat->tables, heat->tally, heatSeatCodes(session.ArrayMangas, r, r.MangaEnCurso()),
                       HeatShown{r.MangaEnCurso(), r.NumCarriles(), r.CambioCarrilEnCurso(), QStringLiteral("Total vueltas:")});
        if (screen()) screen()->refresh();
    }
    // No counter plugged in: the reader is off, the decoder runs on the test's
    // clock over the bytes the test stores.
    void readerOff() { link().setTimerEnabled(link::LinkTimer::Timer1, false); }
    // Bytes of the counter into the link's buffer, and the time of one
    // decoder tick on the test's clock.
    void decode(const QByteArray& bytes)
    {
        link().storeBytes(bytes);
        runFor(t, kDecoderTickMs);
    }
    // "Opciones" > "Salir carrera" > "Sí".
    void leave()
    {
        t.dialogs->answer(mb::Yes);
        screen()->mnuSalir->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A saved race of kind 0 and its plan: heat h of `plan` lists the
    // codes of its seats in order; `pilots` are the race's pilots.
    struct SavedRace {
        QString name;
        int lanes = 4;
        std::vector<std::vector<int>> plan;
        std::vector<int> pilots;
        QString list;
        int passes = 1;
        // A race file to take as it stands (with its write-ahead log) in
        // place of a new one seeded with the plan, the pilots and the list.
        QString copyFrom;
        // The boxes the opening shows (none by default).
        QStringList openingShows;
    };

    // `lanes` lanes, `heats` heats of `lanes` seats each (codes 1, 2, ...),
    // the lane-change list `list`.
    explicit RaceRun(int lanes = 4, int heats = 2, const QString& list = QStringLiteral("1,2,3,4"),
                     uint8_t idioma = Arvendo::Castellano)
        : RaceRun(numberedRace(lanes, heats, list), idioma)
    {
    }

    explicit RaceRun(const SavedRace& race, uint8_t idioma = Arvendo::Castellano) : RaceRun(race, idioma, {}) {}

    // `beforeOpening` is done to the race file copied from `copyFrom` before
    // the race panel opens it, and returns the boxes the opening then shows
    // besides `openingShows`.
    RaceRun(const SavedRace& race, uint8_t idioma, const std::function<QStringList(const QString& path)>& beforeOpening)
        : Workspace(WholeProgram{}, idioma)
    {
        if (!race.copyFrom.isEmpty()) {
            path = t.path(QStringLiteral("data/") + race.name + QStringLiteral(".mdb"));
            for (const char* part : {"", "-wal", "-shm"}) {
                if (QFile::exists(race.copyFrom + QLatin1String(part))) {
                    EXPECT_TRUE(QFile::copy(race.copyFrom + QLatin1String(part), path + QLatin1String(part)));
                }
            }
            if (beforeOpening) {
                SavedRace opened = race;
                opened.openingShows += beforeOpening(path);
                openPanel(opened);
                return;
            }
            openPanel(race);
            return;
        }
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(race.name, RaceTemplate::CarreraVPT);
        EXPECT_TRUE(made.ok());
        path = made.ok() ? made->path : QString();
        int ordre = 0;
        for (size_t h = 0; h < race.plan.size(); ++h)
            for (int code : race.plan[h])
                sql(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, %2, %3, 'Pilot%3', 'S%3')")
                        .arg(ordre++)
                        .arg(h + 1)
                        .arg(code));
        for (int code : race.pilots)
            sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, 'Pilot%1', 'S%1', true)")
                    .arg(code));
        sql(QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '%1', Repeticion = %2, mangaactual = 1")
                .arg(race.list)
                .arg(race.passes));
        sql(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')"));
        openPanel(race);
    }
    // "PANTALLA CARRERA" on the race.
    void openPanel(const SavedRace& race)
    {
        tab.txtCursa[0]->setText(race.name);
        tab.txtCursa[1]->setText(QString::number(race.lanes));
        tab.optCursa[0]->setChecked(true);
        t.dialogs->clear();
        for (int i = 0; i < race.openingShows.size(); ++i) t.dialogs->answer(mb::OK);
        tab.cmdCursaTot->click();
        EXPECT_EQ(shown(), race.openingShows) << shown().join('|').toStdString();
        t.dialogs->clear();
    }
    static SavedRace numberedRace(int lanes, int heats, const QString& list)
    {
        SavedRace r{QStringLiteral("Open"), lanes, {}, {}, list, 1, QString(), {}};
        int code = 0;
        for (int h = 0; h < heats; ++h) {
            r.plan.emplace_back();
            for (int k = 0; k < lanes; ++k) r.plan.back().push_back(++code);
        }
        r.pilots = r.plan.empty() ? std::vector<int>{} : r.plan.front();
        return r;
    }

    // The race's entrants are teams 1 to 4 of two pilots each (1x1 and 1x2
    // drive for team 1, ...), with the table of their stints.
    void addFourTeamsOfTwo()
    {
        sql(QStringLiteral("CREATE TABLE IF NOT EXISTS HistorialEquips (Conta INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "CodiEquip INTEGER, codipilots INTEGER, CodiPilotE INTEGER, horaentrada DATETIME, horasortida DATETIME)"));
        for (int team = 1; team <= 4; ++team) {
            sql(QStringLiteral("INSERT INTO EquipsCursa (Codi, Nom) VALUES (%1, 'Equipo%1')").arg(team));
            for (int k = 1; k <= 2; ++k)
                sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, CodiEquip, NomEquip, Enmanga) "
                                   "VALUES (%1%2, 'P%1x%2', 'S', %1, 'Equipo%1', true)")
                        .arg(team)
                        .arg(k));
        }
    }

    // The race's pilots become `names` (codes 1, 2, ...), listed in that
    // order for a timed heat on `lane`.
    void seedTimedList(const QStringList& names, int lane)
    {
        sql(QStringLiteral("DELETE FROM PilotsCursa"));
        for (int i = 0; i < names.size(); ++i) {
            sql(QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, '%2', 'S%1', true)")
                    .arg(i + 1)
                    .arg(names[i]));
            sql(QStringLiteral("INSERT INTO MangaCrono (Ordre, Codi, Nom, cognoms, Temps1, Temps2, NVoltes) "
                               "VALUES (%1, %2, '%3', 'S%2', 0, 0, 0)")
                    .arg(i)
                    .arg(i + 1)
                    .arg(names[i]));
        }
        sql(QStringLiteral("UPDATE Config SET crono = true, CarrilCrono = %1").arg(lane));
    }
    void sql(const QString& s)
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->Execute(s).ok()) << s.toStdString();
    }
    QVariant value(const QString& s)
    {
        auto db = Database::open(path);
        if (!db.ok()) return {};
        auto v = (*db)->scalar(s);
        return v.ok() ? *v : QVariant();
    }
    link::LapCounterLink& link() { return w->Link(); }
    frmCarreraVPT* screen() const { return run->raceScreen(); }
    // After "Repetir Manga": the start runs once the tool's click has
    // returned, and the event loop deletes the old screen. True once `old`
    // is gone and a screen holds the heat.
    bool waitForRestart(const QPointer<frmCarreraVPT>& old, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return !old && screen() && !screen()->unloading(); }, ms);
    }
    // A tool of the race screen's toolbar, clicked as the operator does:
    // it must be there and enabled.
    void tool(const char* name)
    {
        QAction* a = screen()->tool(QString::fromLatin1(name));
        ASSERT_TRUE(a);
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // "Resumida" > "Cambio Piloto" on the 40-panel screen: team `team`'s
    // pilot in row `row` of the roster takes the car, "Aplicar", "Cerrar".
    void chooseDriver(int team, int row = 0)
    {
        iface::frmInter32* s = run->inter32();
        ASSERT_NE(s, nullptr);
        const auto roster = whileModal<frmPilotsEquips>([&](frmPilotsEquips* shown) {
            for (int r = 0; r < shown->TDBGrid1->rowCount(); ++r)
                if (const QTableWidgetItem* name = shown->TDBGrid1->item(r, 0);
                    name && name->text() == QStringLiteral("Equipo%1").arg(team))
                    shown->TDBGrid1->setCurrentCell(r, 0);
            ASSERT_GT(shown->TDBPilots->rowCount(), row);
            shown->TDBPilots->setCurrentCell(row, 0);
            shown->CmdOk->click();
            shown->CmdCancel->click();
        });
        s->Command1->click();
    }
};

}  // namespace vk::test
