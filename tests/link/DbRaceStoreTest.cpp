// The race screen's phase writes through the data controls of a real race
// database.
#include "DataControl.h"
#include "Database.h"
#include "DbRaceStore.h"
#include "LinkTestKit.h"
#include "LinkTimers.h"
#include "Recordset.h"
#include "Schema.h"
#include "TestKit.h"
#include "TestRun.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace db_race_store_test {

using namespace vk;
using namespace vk::link;
using namespace vk::link::test;

namespace {

// Each test gets a new race file with two data controls opened on it, estado on the heat rows and
// config on the Config table. The tests write through a DbRaceStore over these controls and then
// check the file itself with scalar().
class DbRaceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = t.path(QStringLiteral("race.mdb"));
        // The file and its tables must exist before the controls are refreshed, since their record
        // sources select from those tables.
        ASSERT_TRUE(schema::createFile(schema::carreraVPT(), file).ok());
        estado.setDatabaseName(file);
        estado.setRecordSource(QStringLiteral("Select * from estadocarrera order by manga"));
        ASSERT_TRUE(estado.Refresh().ok());
        config.setDatabaseName(file);
        config.setRecordSource(QStringLiteral("Select * from config"));
        ASSERT_TRUE(config.Refresh().ok());
    }

    QVariant scalar(const QString& sql)
    {
        // Opens the file anew for each query instead of asking the controls, so the answer is what
        // has reached the file.
        auto db = Database::open(file);
        EXPECT_TRUE(db.ok());
        auto v = db.value()->scalar(sql);
        EXPECT_TRUE(v.ok());
        return v.ok() ? v.value() : QVariant();
    }

    vk::test::TestApp t;
    QString file;
    DataControl estado{QStringLiteral("Estado")};
    DataControl config{QStringLiteral("Config")};
};

}  // namespace

TEST_F(DbRaceStoreTest, HeatStartAndLaneSegmentReachTheFile)
{
    DbRaceStore store(&estado, &config);
    auto found = store.heatRowExists(3);
    ASSERT_TRUE(found.ok());
    // A heat without a row is a successful answer of false, not an error; errors are left to
    // controls that cannot be read, as in the last test here.
    EXPECT_FALSE(found.value());
    ASSERT_TRUE(store.setMangaActual(3).ok());
    ASSERT_TRUE(store.addHeatRow(3, QStringLiteral("Empezada")).ok());
    ASSERT_TRUE(store.setCambioCarrilActual(2).ok());
    found = store.heatRowExists(3);
    ASSERT_TRUE(found.ok());
    EXPECT_TRUE(found.value());

    EXPECT_EQ(scalar(QStringLiteral("select mangaactual from Config")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select CambioCarrilActual from Config")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select Estado from EstadoCarrera where Manga = 3")).toString(),
              QStringLiteral("Empezada"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from EstadoCarrera")).toInt(), 1);
}

TEST_F(DbRaceStoreTest, PhasesOfARaceThroughTheLink)
{
    DbRaceStore store(&estado, &config);
    FakePort port;
    LapCounterLink link(t.app, &port);
    LinkTimers timers(link, t.app.clock());
    RaceSession session;
    link.setSession(&session);
    RecordingScreen race{&session};
    race.movesStage = true;
    link.registerRun(RunKind::RaceHeat, &race);
    link.setRaceStore(&store);
    link.setConfiguredModelIndex(1);
    link.setRaceLaneCountText(QStringLiteral("4"));
    vk::test::liveFacts(session).MangaEnCurso = 2;
    // From -1, the first countdown must leave 0 in Config, which is checked below.
    vk::test::liveFacts(session).CambioCarrilEnCurso = -1;
    link.startRun();

    link.storeBytes(frame(phaseFields(Phase::Fase1, 1)));
    // Stored bytes wait in the link's buffer until the decoder's timer fires, so a tick's time
    // must pass before the file is checked.
    vk::test::runFor(t, vk::test::kDecoderTickMs);
    EXPECT_EQ(scalar(QStringLiteral("select mangaactual from Config")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select CambioCarrilActual from Config")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from EstadoCarrera where Manga = 2")).toInt(), 1);

    // A second countdown of the same heat (the lane repeated) adds no row.
    vk::test::liveFacts(session).CambioCarrilEnCurso = 1;
    // Both frames wait in the buffer together and are decoded in order. The end phase comes last
    // and leaves -1 in CambioCarrilActual, whatever the countdown wrote before it.
    link.storeBytes(frame(phaseFields(Phase::Fase1, 2)) + frame(phaseFields(Phase::FaseFinCarrera, 3)));
    vk::test::runFor(t, vk::test::kDecoderTickMs);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from EstadoCarrera")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select CambioCarrilActual from Config")).toInt(), -1);
    // The repeated countdown still reaches the screen as a second A1, although it adds no heat
    // row.
    EXPECT_EQ(race.events, (QStringList{"A1 P0", "A1 P0", "A4 P0"}));
}

TEST(DbRaceStoreClosed, UnopenedControlsFailWithoutStoppingAnything)
{
    // Neither control is given a database name or refreshed, so each call must return an error.
    DataControl estado, config;
    DbRaceStore store(&estado, &config);
    EXPECT_FALSE(store.heatRowExists(1).ok());
    EXPECT_FALSE(store.setMangaActual(1).ok());
    EXPECT_FALSE(store.addHeatRow(1, QStringLiteral("Empezada")).ok());
    EXPECT_FALSE(store.setCambioCarrilActual(1).ok());
    // Null controls must also come back as an error and not be dereferenced.
    DbRaceStore none(nullptr, nullptr);
    EXPECT_FALSE(none.setCambioCarrilActual(1).ok());
}

}  // namespace db_race_store_test
