/*
 * Creates a race database in a fresh work folder, binds a session to it and checks that the listed
 * data controls share that one file. The folder has to be set up before the database can be
 * created, and the path returned by the creation is the one bound. A second session shows a bind
 * that fails, and the first one then shows which tables releaseTables empties.
 */
#include "DataControl.h"
#include "RaceFiles.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "TestKit.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace race_session_test {

using namespace vk;

TEST(RaceSession, BindsEveryRaceControlToTheFileAndReleasesTheTables)
{
    test::TestApp t;
    ASSERT_TRUE(test::makeWorkFolder(t.app.DirInicial));
    auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Copa"), RaceTemplate::CarreraVPT);
    // Stops the test here on failure, since made->path is read below.
    ASSERT_TRUE(made.ok()) << made.error().description.toStdString();
    RaceSession s;
    ASSERT_TRUE(s.bindRaceFile(made->path).ok());
    EXPECT_EQ(s.fileName(), made->path);
    for (DataControl* c : {s.Config, s.Estado, s.General, s.PilotsCursa, s.PilotsCursa1, s.EquipsCursa,
                           s.EquipsCursa1, s.Mangas, s.MangaCrono, s.ResumDb, s.Carrera}) {
        EXPECT_EQ(c->DatabaseName(), made->path) << c->objectName().toStdString();
        EXPECT_TRUE(c->database() != nullptr) << c->objectName().toStdString();
    }
    EXPECT_EQ(s.Carrera->RecordSource(), "Historial");
    EXPECT_EQ(s.Mangas->RecordSource(), "Manga");

    // A session never bound before, so the empty file name shows that a failed bind leaves no path
    // behind.
    RaceSession missing;
    EXPECT_FALSE(missing.bindRaceFile(t.path("data/none/x.mdb")).ok());
    EXPECT_EQ(missing.fileName(), "");

    // Both tables get rows first; otherwise the 0 and the 2 below would not tell a released table
    // from one left alone.
    s.ArrayMangas.resize(4, mangas::race::Columns);
    s.ArrayComa.resize(2, coma::Columns);
    s.releaseTables();
    EXPECT_EQ(s.ArrayMangas.rowCount(), 0);
    EXPECT_EQ(s.ArrayComa.rowCount(), 2);  // the race screen releases the coma table itself
}

}  // namespace race_session_test
