// "Repetir manga" without the window: the heat's records leave the run's
// race file, those of its seats in the run's plan only.
#include "HeatRepeat.h"
#include "HeatRunStore.h"
#include "RaceFileKit.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace heat_repeat_test {

using namespace vk;
using namespace vk::test;

namespace {

QStringList column(Database& db, const QString& sql)
{
    QStringList values;
    auto q = db.query(sql);
    EXPECT_TRUE(q.ok());
    if (q.ok())
        while (q->next()) values << q->value(0).toString();
    return values;
}

}  // namespace

TEST(HeatRepeat, ErasesTheHeatsRecordsOfItsSeatsAndNothingElse)
{
    RaceFile f;
    // Two heats of two lanes and an additional seat.
    f.plan({{1, 11, "A", "a"}, {1, 12, "B", "b"}, {1, 13, "C", "c"}, {2, 21, "D", "d"}, {2, 22, "E", "e"}, {2, 23, "F", "f"}},
           2, 1);
    ActiveRun& run = refixRun(f.s, [](RunDefinition& d) { d.raceName = QStringLiteral("Resistencia"); });
    vk::test::facts(run).MangaEnCurso = 2;
    EXPECT_EQ(heatSeatCodes(f.s.ArrayMangas, run, 2), (QStringList{"21", "22", "23"}));
    f.laps(11, 1, 1, 1, 3, 0);
    f.laps(21, 1, 2, 1, 3, 0);
    f.laps(22, 2, 2, 1, 2, 0);
    Database& db = f.db();
    ASSERT_TRUE(RaceFiles::ensurePasada(db).ok());
    // The results: pilot 12's of heat 2 of another pass than his seat's is
    // none of this heat's seats; 23 sat on the additional seat.
    for (const auto& [code, pass] : std::vector<std::pair<int, int>>{{11, 1}, {12, 2}, {21, 2}, {23, 2}})
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO General (CodiPilot, Pasada) VALUES (?, ?)"), {code, pass}).ok());
    for (int heat : {1, 2})
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO EstadoCarrera (Manga, Estado) VALUES (?, 'Terminada')"), {heat}).ok());
    // Heat 2 was left with its segment 2 aborted in run 3, its laps void.
    ASSERT_TRUE(ensureHeatRunSchema(db).ok());
    ASSERT_TRUE(saveHeatRun(db, StoredHeatRun{2, 1, 3, 3, true, false, false}).ok());

    const HandWrite erased = eraseHeatRecords(f.t.app, f.s, run, 2);
    ASSERT_EQ(erased.fate, StepFate::Written)
        << (erased.status.ok() ? std::string() : erased.status.error().description.toStdString());
    EXPECT_EQ(column(db, QStringLiteral("SELECT DISTINCT Manga FROM Historial")), QStringList{"1"});
    EXPECT_EQ(column(db, QStringLiteral("SELECT CodiPilot FROM General ORDER BY CodiPilot")), (QStringList{"11", "12"}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT Estado FROM EstadoCarrera ORDER BY Manga")),
              (QStringList{"Terminada", "Empezada"}));
    // It starts again on its first segment, its runs numbered on.
    Result<std::optional<StoredHeatRun>> state = loadHeatRun(db);
    ASSERT_TRUE(state.ok() && state->has_value());
    EXPECT_EQ(**state, (StoredHeatRun{2, 0, 3, 0, false, false, false}));
}

TEST(HeatRepeat, AQuickRacesHeatHasNoAdditionalSeat)
{
    RaceFile f;
    f.plan({{1, 1, "A", "a"}, {1, 2, "B", "b"}, {2, 3, "C", "c"}, {2, 4, "D", "d"}}, 2, 1);
    const ActiveRun& quick = refixRun(f.s, [](RunDefinition& d) { d.kind = RunDefinition::Kind::QuickRace; });
    EXPECT_EQ(heatSeatCodes(f.s.ArrayMangas, quick, 2), (QStringList{"3", "4"}));
    EXPECT_TRUE(heatSeatCodes(f.s.ArrayMangas, quick, 0).isEmpty());
}

TEST(HeatRepeat, ARaceFileThatIsNotThereErasesNothing)
{
    RaceFile f;
    f.plan({{1, 11, "A", "a"}, {1, 12, "B", "b"}}, 2);
    const ActiveRun& run = refixRun(f.s, [](RunDefinition& d) { d.raceName = QStringLiteral("Otra"); });
    f.laps(11, 1, 1, 1, 3, 0);
    EXPECT_FALSE(eraseHeatRecords(f.t.app, f.s, run, 1).kept());
    EXPECT_EQ(column(f.db(), QStringLiteral("SELECT COUNT(*) FROM Historial")), QStringList{"3"});
}

}  // namespace heat_repeat_test
