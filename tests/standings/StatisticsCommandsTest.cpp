// The workspace's statistics commands open the result windows on the race
// open in the workspace.
#include "DataControl.h"
#include "Database.h"
#include "RaceFiles.h"
#include "StatisticsCommands.h"
#include "TabRaces.h"
#include "WorkspaceFixture.h"
#include "frmCronoR.h"
#include "frmEsPilots.h"
#include "frmGeneral.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace statistics_commands_test {

using namespace vk;

namespace {

QAction* entry(frmConfig& w, const char* name)
{
    for (QAction* a : w.mnuEsta->actions())
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

}  // namespace

TEST(StatisticsCommands, EachEntryOpensItsWindowOnTheOpenRace)
{
    test::Workspace ws;
    ws.t.dialogs->clear();  // the fixture's port, which does not exist
    auto made = RaceFiles(ws.t.app.DirInicial).createRaceDatabase(QStringLiteral("Liga"), RaceTemplate::CarreraVPT);
    ASSERT_TRUE(made.ok());
    {
        auto db = Database::open(made->path);
        ASSERT_TRUE(RaceFiles::addLaneColumns(**db, 2, true).ok());
        ASSERT_TRUE((*db)->exec("INSERT INTO PilotsCursa (Codi, Nom, Cognoms) VALUES (1, 'Ana', 'Ruiz')").ok());
        ASSERT_TRUE((*db)->exec("INSERT INTO General (CodiPilot, TotalVueltas, Coma, Pasada, TVueltas1, Carril1, Tiempo1) "
                                "VALUES (1, 20, 0.5, 1, 20, 1, 5100)").ok());
    }
    ASSERT_TRUE(ws.session.bindRaceFile(made->path).ok());
    ws.session.definition.name = QStringLiteral("Liga");
    ws.session.definition.lanes = 2;
    StatisticsCommands cmds(ws.t.app, ws.session, *ws.w);
    std::vector<QWidget*> windows;
    cmds.prepareWindow = [&](QWidget* w) { windows.push_back(w); };

    EXPECT_TRUE(ws.w->tabCurses->Command8->isHidden());

    // "Estadística general": the practice statistics of the file open in the workspace.
    QStringList practiceFiles;
    cmds.openPracticeStatistics = [&](const QString& file) { practiceFiles << file; };
    ws.w->tabCurses->Command7->click();
    EXPECT_EQ(practiceFiles, QStringList{ws.session.PilotsCursa->DatabaseName()});
    EXPECT_FALSE(practiceFiles.value(0).isEmpty());

    ASSERT_NE(entry(*ws.w, "mnuGeneral"), nullptr);
    entry(*ws.w, "mnuGeneral")->trigger();  // no heat has run: heat 1
    ASSERT_NE(cmds.general(), nullptr);
    EXPECT_TRUE(cmds.general()->isVisible());
    EXPECT_EQ(cmds.general()->Label1->text(), QStringLiteral("Manga1"));
    EXPECT_EQ(cmds.general()->ArrayPasada.rowCount(), 1);

    entry(*ws.w, "mnuCrono")->trigger();
    ASSERT_NE(cmds.crono(), nullptr);
    EXPECT_EQ(cmds.crono()->ArrayCronoR.rowCount(), 0);

    entry(*ws.w, "mnuPiloto")->trigger();  // a race by pilots: nothing
    EXPECT_EQ(cmds.pilots(), nullptr);
    ws.session.definition.kind = RaceKind::TimeTeams;
    entry(*ws.w, "mnuPiloto")->trigger();
    ASSERT_NE(cmds.pilots(), nullptr);
    EXPECT_TRUE(ws.shown().isEmpty()) << ws.shown().join(" / ").toStdString();

    // A race whose file is missing: reported, no window left behind.
    delete cmds.crono();
    ws.session.definition.name = QStringLiteral("Otra");
    ws.t.dialogs->answer(mb::OK);
    entry(*ws.w, "mnuCrono")->trigger();
    EXPECT_EQ(cmds.crono(), nullptr);
    EXPECT_EQ(ws.shown().size(), 1);
    delete cmds.general();
    delete cmds.pilots();
}

}  // namespace statistics_commands_test
