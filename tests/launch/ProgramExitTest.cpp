// Leaving the program ("Salir", or the main window's close button) while a
// run screen is open: the workspace keeps every run screen in sight open, so
// the operator is told to leave it first and never asked a question whose
// "Yes" would do nothing.
#include "Database.h"
#include "PracticeScreens.h"
#include "Program.h"
#include "RaceFiles.h"
#include "RaceRunWindows.h"
#include "RaceSession.h"
#include "TabRaces.h"
#include "TestKit.h"
#include "WorkFolder.h"
#include "frmCarreraVPT.h"
#include "frmConfig.h"
#include "frmEntrena.h"
#include "frmPrincipal.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace program_exit_test {

using namespace vk;

namespace {

// The whole program as main starts it: the main window, the splash, the
// workspace inside the main window.
struct ProgramWindow {
    explicit ProgramWindow(uint8_t idioma)
    {
        t.app.Idioma = idioma;
        EXPECT_TRUE(WorkFolder::setup(t.app.DirInicial).ok());
        QFile::link(t.path(QStringLiteral("no-such-device")), t.path(QStringLiteral("COM1")));
        sql(t.path(QStringLiteral("slot.mdb")), QStringLiteral("UPDATE Configuracio SET Port = 1"));
        program = std::make_unique<Program>(t.app, session, QStringLiteral(VELKOR_TEST_PLUGIN_DIR));
        QSignalSpy shown(&principal(), &frmPrincipal::workspaceShown);
        // The load reports the missing device of port 1 once.
        t.dialogs->answer(mb::OK);
        principal().Form_Load(50);
        test::runFor(t, 50);  // the splash's time
        EXPECT_TRUE(!shown.isEmpty() || shown.wait(60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return t.dialogs->shown().size() == 1; }, 60000));
        t.dialogs->clear();
    }
    ~ProgramWindow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    frmPrincipal& principal() { return program->principal(); }
    frmConfig* w() { return program->workspace(); }
    TabRaces& tab() { return *w()->tabCurses; }
    QStringList shown() const { return t.dialogs->texts(); }

    static void sql(const QString& file, const QString& s)
    {
        auto db = Database::open(file);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE((*db)->exec(s).ok()) << s.toStdString();
    }

    // A race of 4 lanes and one heat, started from the race panel.
    frmCarreraVPT* startRace()
    {
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Open"), RaceTemplate::CarreraVPT);
        EXPECT_TRUE(made.ok());
        if (!made.ok()) return nullptr;
        for (int code = 1; code <= 4; ++code) {
            sql(made->path, QStringLiteral("INSERT INTO Manga (Ordre, Manga, Codi, Nom, cognoms) VALUES (%1, 1, %2, 'P%2', 'S%2')")
                                .arg(code - 1)
                                .arg(code));
            sql(made->path, QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, Enmanga) VALUES (%1, 'P%1', 'S%1', true)")
                                .arg(code));
        }
        sql(made->path, QStringLiteral("UPDATE Config SET MangaAuto = true, CambioCarril = '1,2,3,4', Repeticion = 1, "
                                       "mangaactual = 1"));
        sql(made->path, QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (0, 'NO')"));
        w()->showTab(frmConfig::TCurses);
        tab().txtCursa[0]->setText(QStringLiteral("Open"));
        tab().txtCursa[1]->setText(QStringLiteral("4"));
        tab().optCursa[0]->setChecked(true);
        tab().cmdCursaTot->click();
        tab().btnGOC->click();
        EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
        frmCarreraVPT* screen = program->runWindows()->raceScreen();
        EXPECT_TRUE(screen && screen->isVisible());
        return screen;
    }

    // A practice of 4 lanes and four pilots, started from the practice panel.
    frmEntrena* startPractice()
    {
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Tarde"), RaceTemplate::Entrena);
        EXPECT_TRUE(made.ok());
        if (!made.ok()) return nullptr;
        for (int i = 0; i < 4; ++i)
            sql(made->path, QStringLiteral("INSERT INTO PilotsCursa (Codi, Nom, Cognoms, VecesEntre) VALUES (%1, '%2', 'S%2', 0)")
                                .arg(i + 1)
                                .arg(QChar('A' + i)));
        w()->showTab(frmConfig::TCurses);
        tab().txtCursa[0]->setText(QStringLiteral("Tarde"));
        tab().txtCursa[1]->setText(QStringLiteral("4"));
        tab().optCursa[6]->setChecked(true);
        tab().optEntre[0]->setChecked(true);
        tab().cmdCursaTot->click();
        tab().optManga[0]->click();
        tab().btnGO->click();
        EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
        frmEntrena* screen = program->practice()->screen();
        EXPECT_TRUE(screen && screen->isVisible());
        return screen;
    }

    // The operator's two ways out: the tool "Salir" and the main window's
    // close button.
    void exitByTool() { test::fireTool(principal(), QStringLiteral("salir")); }
    void exitByCloseButton() { principal().windowHandle()->close(); }

    test::TestApp t;
    RaceSession session;
    std::unique_ptr<Program> program;
};

const char* const kQuestion[] = {"", "Seguro que quiere salir del programa?", "Are you sure exit program?"};
const char* const kLeaveRace[] = {
    "", "Hay una carrera en pantalla: salga antes de ella (\"Opciones\", \"Salir carrera\") y vuelva a salir del programa.",
    "A race is on screen: leave it first (\"Options\", \"Salir carrera\"), then exit the program again."};
const char* const kLeavePractice[] = {
    "", "Los entrenamientos están abiertos: cierre su pantalla antes de salir del programa.",
    "The practice is open: close its screen before you exit the program."};

using ExitWay = void (ProgramWindow::*)();
const std::pair<const char*, ExitWay> kExitWays[] = {{"Salir", &ProgramWindow::exitByTool},
                                                     {"close button", &ProgramWindow::exitByCloseButton}};

}  // namespace

// With the race screen in sight, "Salir" and the close button say to leave
// the race first and keep everything open; once the race is left
// ("Salir carrera"), the question comes and "Yes" ends the program.
TEST(ProgramExit, ARaceOnScreenIsLeftFirstThenYesEndsTheProgram)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English})
        for (const auto& [way, exit] : kExitWays) {
            SCOPED_TRACE(std::string(way) + (idioma == Arvendo::English ? " English" : " Castilian"));
            ProgramWindow p(idioma);
            QPointer<frmCarreraVPT> screen = p.startRace();
            ASSERT_TRUE(screen);

            p.t.dialogs->answer(mb::OK);
            (p.*exit)();
            EXPECT_EQ(p.shown(), QStringList{QString::fromUtf8(kLeaveRace[idioma])});
            ASSERT_EQ(p.t.dialogs->shown().size(), 1);
            EXPECT_EQ(p.t.dialogs->shown()[0].buttons(), mb::OKOnly);
            EXPECT_TRUE(p.principal().isVisible());
            EXPECT_TRUE(p.w());
            ASSERT_TRUE(screen);
            EXPECT_TRUE(screen->isVisible());
            EXPECT_TRUE(p.session.runActive());

            // "Salir carrera", Sí: the race is left; now the question, Sí.
            p.t.dialogs->clear();
            p.t.dialogs->answer(mb::Yes);
            screen->mnuSalir->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(screen);
            p.t.dialogs->clear();
            p.t.dialogs->answer(mb::Yes);
            (p.*exit)();
            EXPECT_EQ(p.shown(), QStringList{QString::fromUtf8(kQuestion[idioma])});
            EXPECT_FALSE(p.principal().isVisible()) << "Sí ends the program";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(p.w());
        }
}

// A practice screen the operator put out of the way (minimised) is still
// open: it is brought back with the word to close it. One truly hidden
// closes with the program after the question.
TEST(ProgramExit, APracticeOutOfTheWayIsShownAndAHiddenOneClosesWithTheProgram)
{
    for (const uint8_t idioma : {Arvendo::Castellano, Arvendo::English})
        for (const auto& [way, exit] : kExitWays) {
            SCOPED_TRACE(std::string(way) + (idioma == Arvendo::English ? " English" : " Castilian"));
            ProgramWindow p(idioma);
            QPointer<frmEntrena> screen = p.startPractice();
            ASSERT_TRUE(screen);

            screen->showMinimized();
            p.t.dialogs->answer(mb::OK);
            (p.*exit)();
            EXPECT_EQ(p.shown(), QStringList{QString::fromUtf8(kLeavePractice[idioma])});
            EXPECT_TRUE(p.principal().isVisible());
            EXPECT_TRUE(p.w());
            ASSERT_TRUE(screen);
            EXPECT_TRUE(screen->isVisible());
            EXPECT_FALSE(screen->isMinimized()) << "the practice is shown again";

            screen->hide();
            p.t.dialogs->clear();
            p.t.dialogs->answer(mb::Yes);
            (p.*exit)();
            EXPECT_EQ(p.shown(), QStringList{QString::fromUtf8(kQuestion[idioma])});
            EXPECT_FALSE(p.principal().isVisible()) << "Sí ends the program";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(p.w());
            EXPECT_FALSE(p.program->practice() && p.program->practice()->screen());
        }
}

}  // namespace program_exit_test
