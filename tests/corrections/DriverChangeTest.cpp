// The driver change of a team race over a real team race file and lane
// panels that remember what they were given.
#include "Database.h"
#include "DriverChange.h"
#include "Inter32Board.h"
#include "RaceFiles.h"
#include "TestKit.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace driver_change_test {

using namespace vk;
using namespace vk::corrections;

namespace {

struct Panel : iface::InterfacePanel {
    int32_t dorsal = 0;
    QString piloto;
    int32_t codigo = 0;
    uint32_t colour = 0x404040;
    explicit Panel(int32_t d) : dorsal(d) {}
    int32_t Carril() const override { return 0; }
    void setCarril(int32_t) override {}
    QString Nombre() const override { return {}; }
    void setNombre(const QString&) override {}
    void setPiloto(const QString& v) override { piloto = v; }
    int32_t Dorsal() const override { return dorsal; }
    void setDorsal(int32_t v) override { dorsal = v; }
    int32_t CodigoPiloto() const override { return codigo; }
    void setCodigoPiloto(int32_t v) override { codigo = v; }
    void setPosicion(int32_t) override {}
    void Clear() override {}
    int32_t Vueltas() const override { return 0; }
    void setVueltas(int32_t) override {}
    int32_t Tiempo() const override { return 0; }
    void setTiempo(int32_t) override {}
    int32_t VueltasPasada() const override { return 0; }
    void setVueltasPasada(int32_t) override {}
    void setFast(int32_t) override {}
    void Add(int32_t) override {}
    void setActivado(bool) override {}
    int32_t Posicion() const override { return 0; }
    void setColorFondoPiloto(uint32_t c) override { colour = c; }
    void moveTo(int, int) override {}
    void setVisible(bool) override {}
};

class DriverChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::newRaceFile(t, QStringLiteral("24 Horas"), RaceTemplate::CarreraVET);
        ASSERT_TRUE(db);
        // Team 20's laps of heat 2, segment 1 (run 5) and of heat 1, segment
        // 1 (run 2), driven by pilot 1.
        ASSERT_TRUE(db->exec("INSERT INTO Historial (CodiPilot, Pilot, Carril, Manga, CambioCarril, Vuelta, Tiempo, Run) "
                             "VALUES (20, 1, 2, 2, 1, 5, 5000, 5), (20, 1, 2, 1, 1, 5, 5000, 2)").ok());
        ctx.panels = {&a, &b, &c};
        ctx.writeStep = [this](const std::function<Status(Database&)>& work) { return work(*db); };
        ctx.heat = 2;
        ctx.run = 5;
        ctx.now = QDateTime(QDate(2026, 6, 13), QTime(18, 0));
        ctx.resumAfegirPilot = [this](int32_t codi, const QString& nom) {
            resum << QStringLiteral("%1 %2").arg(codi).arg(nom);
            return Status();
        };
    }
    int count(const char* sql) { return db->scalar(QString::fromLatin1(sql))->toInt(); }

    test::TestApp t;
    std::shared_ptr<Database> db;
    // Two panels carry team 20: only the first changes.
    Panel a{10}, b{20}, c{20};
    DriverChangeContext ctx;
    QStringList resum;
};

}  // namespace

TEST_F(DriverChangeTest, ThePanelTheStintTheSummaryAndTheLaps)
{
    ASSERT_TRUE(changeDriver(ChosenDriver{7, "Marta", "Vidal Roig", 20}, true, ctx).ok());
    EXPECT_EQ(b.piloto, QStringLiteral("Marta Vidal Roig"));
    EXPECT_EQ(b.codigo, 7);
    EXPECT_EQ(b.colour, 0u);
    EXPECT_TRUE(c.piloto.isEmpty());
    EXPECT_TRUE(a.piloto.isEmpty());
    EXPECT_EQ(resum, QStringList{"20 Marta Vidal Roig"});
    EXPECT_EQ(count("SELECT count(*) FROM HistorialEquips WHERE CodiEquip = 20 AND codipilots = 7 AND horasortida IS NULL"), 1);
    // The running run's lap goes to her; heat 1's lap of the same segment stays.
    EXPECT_EQ(count("SELECT count(*) FROM Historial WHERE Pilot = 7 AND Manga = 2"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Historial WHERE Pilot = 1 AND Manga = 1"), 1);
}

TEST_F(DriverChangeTest, ATeamOffTheScreenAndAQuickRace)
{
    // Team 30 has no panel: no stint and no panel change, the summary all the same.
    ASSERT_TRUE(changeDriver(ChosenDriver{9, "Pau", "Mas", 30}, false, ctx).ok());
    EXPECT_EQ(count("SELECT count(*) FROM HistorialEquips"), 0);
    EXPECT_EQ(resum, QStringList{"30 Pau Mas"});
    // A quick race leaves the summary alone.
    ctx.resumAfegirPilot = nullptr;
    ASSERT_TRUE(changeDriver(ChosenDriver{8, "Eva", "Sol", 10}, false, ctx).ok());
    EXPECT_EQ(a.codigo, 8);
    EXPECT_EQ(resum.size(), 1);
}

TEST_F(DriverChangeTest, WithoutADriverNothingChanges)
{
    for (const std::optional<ChosenDriver>& d :
         {std::optional<ChosenDriver>(), std::optional<ChosenDriver>(ChosenDriver{0, "X", "Y", 20}),
          std::optional<ChosenDriver>(ChosenDriver{7, "X", "Y", 0})})
        EXPECT_FALSE(changeDriver(d, true, ctx).ok());
    EXPECT_TRUE(b.piloto.isEmpty());
    EXPECT_TRUE(resum.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM HistorialEquips"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Historial WHERE Pilot <> 1"), 0);
    // A stint log that cannot be written leaves the panel and the summary.
    ASSERT_TRUE(db->exec("DROP TABLE HistorialEquips").ok());
    EXPECT_FALSE(changeDriver(ChosenDriver{7, "Marta", "Vidal", 20}, true, ctx).ok());
    EXPECT_TRUE(b.piloto.isEmpty());
    EXPECT_TRUE(resum.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM Historial WHERE Pilot <> 1"), 0);
}

}  // namespace driver_change_test
