// Pictures of the race panel and the participant panels with a race open,
// in both languages: racedef_shots OUTDIR [WIDTHxHEIGHT]. Runs offscreen.
#include "Arvendo.h"
#include "DataAccess.h"
#include "DataControl.h"
#include "Database.h"
#include "RaceFiles.h"
#include "RacePanel.h"
#include "RaceSession.h"
#include "TDBGrid.h"
#include "TabGeneral.h"
#include "TabRaces.h"
#include "WorkFolder.h"
#include "frmConfig.h"
#include "frmPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

// Builds a throwaway work folder with a seeded club database and one race file, opens the main
// window on it and saves three panel pictures for each of the two languages. Data goes in by SQL
// first, because the application loads from the same folder afterwards; the heats are added later,
// once the race has been saved through its own button. From then on the panels are driven by
// clicks and emitted signals in place of an operator. The exit code is 2 for a missing argument, 1
// when the setup or the window fails, and 0 otherwise.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: racedef_shots OUTDIR [WIDTHxHEIGHT]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QSize size(1024, 768);
    if (argc > 2) {
        // "1280x800" gives two parts and replaces the default; "1280" alone gives one part and
        // leaves 1024x768.
        const auto parts = QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'));
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    // The folder is deleted when main returns, so the pictures go to OUTDIR and not here.
    QTemporaryDir tmp;
    const QString work = tmp.path();
    if (!vk::WorkFolder::setup(work).ok()) return 1;
    {
        auto db = vk::Database::open(QDir(work).filePath(QStringLiteral("slot.mdb")));
        if (!db.ok()) return 1;
        // A doubled quote inside an SQL text stands for one: 'O''Connor' is stored as O'Connor.
        const char* const seed[] = {
            "UPDATE Configuracio SET NomClub = 'Slot Club Montseny', Port = 1",
            "INSERT INTO Pistes (Codi, NomPista, NumCarrils) VALUES (1, 'Montseny Raceway', 6)",
            "INSERT INTO Pilots (Codi, Nom, Cognoms) VALUES (1, 'Marta', 'Sala Puig'), (2, 'Joan', 'Vila Roca'), "
            "(3, 'Ana', 'Ruiz Mas'), (4, 'Pere', 'Font Serra'), (5, 'Núria', 'O''Connor'), (6, 'Ángel', 'Muñoz')",
            "INSERT INTO Equips (Codi, NomEquip) VALUES (1, 'Rojo Racing'), (2, 'Azul Team'), (3, 'L''Escudería')",
            "INSERT INTO PilotsEquip (CodiEquip, CodiPilot, NomPilot, CognomsPilot) VALUES "
            "(1, 1, 'Marta', 'Sala Puig'), (1, 4, 'Pere', 'Font Serra'), (2, 2, 'Joan', 'Vila Roca'), "
            "(3, 5, 'Núria', 'O''Connor'), (3, 6, 'Ángel', 'Muñoz')",
            "INSERT INTO Curses (NomCursa, Pista, Data, TipusCursa, Carrils, Pilot, NomCampeonat) VALUES "
            "('Gran Premio Montseny', 'Montseny Raceway', '2026-03-14', '0', 6, -1, 'Liga 2026')",
        };
        // A statement that fails is reported and the next ones still run, so a picture can lack
        // rows without the run stopping.
        for (const char* sql : seed)
            if (!(*db)->exec(QString::fromUtf8(sql)).ok()) std::fprintf(stderr, "seed failed: %s\n", sql);
    }
    // The name must match NomCursa in the row seeded into Curses, which is the race this file
    // belongs to.
    auto file = vk::RaceFiles(work).createRaceDatabase(QStringLiteral("Gran Premio Montseny"), vk::RaceTemplate::CarreraVPT);
    if (!file.ok()) return 1;
    {
        auto db = vk::Database::open(file->path);
        const char* const race[] = {
            "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking, NomEquip, CodiEquip) VALUES "
            "(1, 'Marta', 'Sala Puig', 3, 'Rojo Racing', 1), (4, 'Pere', 'Font Serra', 1, 'Rojo Racing', 1), "
            "(2, 'Joan', 'Vila Roca', 2, 'Azul Team', 2), (5, 'Núria', 'O''Connor', 0, 'L''Escudería', 3)",
            // Two pilots the plan leaves out: the list of the unplaced shows them.
            "INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Ranking) VALUES (3, 'Ana', 'Ruiz Mas', 4), (6, 'Ángel', 'Muñoz', 5)",
            "INSERT INTO EquipsCursa (Codi, Nom, Cognoms) VALUES (1, 'Rojo Racing', ' '), (2, 'Azul Team', ' '), "
            "(3, 'L''Escudería', ' ')",
        };
        for (const char* sql : race) (*db)->exec(QString::fromUtf8(sql));
    }
    // The seed sets port 1, and COM1 is made to point at a name that does not exist, so this entry
    // leads to no real device.
    QFile::link(QDir(work).filePath(QStringLiteral("no-such-device")), QDir(work).filePath(QStringLiteral("COM1")));
    auto dialogs = std::make_shared<vk::ScriptedDialogs>();
    vk::Arvendo app(dialogs, std::make_shared<vk::SystemClock>());
    app.Main(work);
    vk::RaceSession session;
    vk::frmConfig* ws = nullptr;
    // ws stays null until the main window calls this function; the workspace it makes is owned by
    // the window passed in.
    vk::frmPrincipal principal(app, [&](vk::frmPrincipal& p) -> QWidget* {
        ws = new vk::frmConfig(app, session, &p);
        ws->Form_Load();
        return ws;
    });
    principal.setMinimumSize(size);
    principal.setMaximumSize(size);
    QSignalSpy shown(&principal, &vk::frmPrincipal::workspaceShown);
    principal.Form_Load(1);
    // wait() counts only a signal that arrives while it runs the event loop, for at most 60
    // seconds. The check of ws covers a window that never built its workspace.
    if (!shown.wait(60000) || !ws) return 1;
    principal.setFixedSize(size);
    principal.resize(size);
    if (QWidget* child = ws->parentWidget()) child->showMaximized();
    QApplication::processEvents();
    vk::TabRaces& t = *ws->tabCurses;
    // The race file is bound before the record sources are set, so that both queries read its
    // tables.
    session.bindRaceFile(file->path);
    vk::dc::setRecordSource(session.Estado, QStringLiteral("Select * from estadocarrera order by manga"));
    vk::dc::setRecordSource(session.PilotsCursa1, QStringLiteral("Select * from pilotscursa where Enmanga = false"));
    ws->SSTab1->setCurrentIndex(vk::frmConfig::TCurses);
    Q_EMIT t.TDBCursa->GotFocus();
    // Eight entries: lanes 1 to 6 and two zeros, matching the eight seats written for each heat
    // below.
    t.txtCambioCarril->setText(QStringLiteral("1,0,2,3,4,0,5,6"));
    t.chkAgrup->setChecked(true);
    t.Command26->click();
    t.cmdSaveCarrera->click();
    {
        // Two saved heats of 6 lanes and 2 additional seats; the first one chosen.
        auto db = vk::Database::open(file->path);
        (*db)->exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (1, 'Pendiente'), (2, 'Pendiente')"));
        const char* const names[][2] = {{"Marta", "Sala Puig"}, {"Pere", "Font Serra"}, {"Joan", "Vila Roca"},
                                        {"Núria", "O'Connor"}};
        const int codes[] = {1, 4, 2, 5};
        for (int i = 0; i < 16; ++i) {
            // Heat 2 starts one pilot later: i = 0 to 3 gives p = 0, 1, 2, 3 (codes 1, 4, 2, 5),
            // and i = 8 to 11 gives 1, 2, 3, 0 (codes 4, 2, 5, 1).
            const int p = i % 8 < 4 ? (i + i / 8) % 4 : -1;  // the last four seats of a heat stay empty
            (*db)->exec(QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (?, ?, ?, ?, ?)"),
                        {i, i / 8 + 1, p < 0 ? 0 : codes[p], p < 0 ? QString() : QString::fromUtf8(names[p][0]),
                         p < 0 ? QString() : QString::fromUtf8(names[p][1])});
        }
    }
    // Set again because the heats were inserted through a separate database handle after the first
    // query.
    vk::dc::setRecordSource(session.Estado, QStringLiteral("Select * from estadocarrera order by manga"));
    vk::dc::setRecordSource(session.Mangas, QStringLiteral("Select * from manga order by ordre"));
    for (vk::DataControl* c : {session.Estado, session.PilotsCursa1}) ws->syncGrids(c);
    // DblClick carries no row, so the current cell is set before it is emitted.
    t.TDBGrid4->setCurrentIndex(t.TDBGrid4->model()->index(1, 0));
    Q_EMIT t.TDBGrid4->DblClick();
    for (const auto& m : dialogs->shown()) std::fprintf(stderr, "box: %s\n", qPrintable(m.text));
    // The size is part of the file name, as in racedef-PanCarrera-es-1024x768.png, so runs at
    // several sizes can share one folder.
    const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    for (int lang : {0, 1}) {
        ws->tabGeneral->Combo1->setCurrentIndex(lang == 0 ? 1 : 0);
        ws->SSTab1->setCurrentIndex(vk::frmConfig::TCurses);
        const QString l = lang == 0 ? QStringLiteral("es") : QStringLiteral("en");
        t.PanCarrera->show();
        QApplication::processEvents();
        principal.grab().save(QStringLiteral("%1/racedef-PanCarrera-%2-%3.png").arg(out, l, tag));
        t.PanCarrera->hide();
        // click() does nothing on a disabled button, so it is enabled first.
        t.cmdCursaPilots->setEnabled(true);
        t.cmdCursaPilots->click();
        QApplication::processEvents();
        principal.grab().save(QStringLiteral("%1/racedef-PanPilots-%2-%3.png").arg(out, l, tag));
        t.Command5->click();
        t.cmdCursaEquips_Click();
        t.Command12->click();
        QApplication::processEvents();
        principal.grab().save(QStringLiteral("%1/racedef-PanEquips-%2-%3.png").arg(out, l, tag));
        t.Command12->click();
        t.Command6->click();
    }
    return 0;
}
