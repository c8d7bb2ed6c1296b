/*
 * Gives a test a race held in two separate places: the database file at `path` and the in-memory
 * session. `add` and `lap` write only to the file, `race` and `seat` only to the session, so a
 * test that needs both sides to agree must fill both. What comes back is read from `panels.shown`
 * and `classified`.
 */
#pragma once
// A working folder with one race file made by the program's own code, a
// race session and race screen over it, lane panels and a classification
// that only record what they are given.
#include "Arvendo.h"
#include "Database.h"
#include "HeatLoading.h"
#include "RaceFiles.h"
#include "RaceScreenModel.h"
#include "RaceSession.h"
#include "Recordset.h"
#include "TestKit.h"
#include "TestRun.h"

#include <gtest/gtest.h>
#include <map>

namespace vk::test {

struct RecordingPanels : LanePanels {
    // Holds the last seat given per panel; a hidden panel is erased, so it looks the same as one
    // never shown.
    std::map<int, LanePanelSeat> shown;
    void showSeat(int p, const LanePanelSeat& s) override { shown[p] = s; }
    void hidePanel(int p) override { shown.erase(p); }
};

// Member order matters: `screen` is built from `t` and `session`, and `loader` from all three, so
// they must be declared first.
struct RaceFixture {
    TestApp t;
    RaceSession session;
    RaceScreenModel screen{t.app, session};
    RecordingPanels panels;
    std::vector<int> classified;  // CarregaGen calls
    HeatLoader loader{t.app, session, screen, {QStringLiteral(" Manga "), QStringLiteral("Total vueltas:")}};
    QString path;

    explicit RaceFixture(const QString& name = QStringLiteral("Open"), RaceTemplate kind = RaceTemplate::CarreraVPT)
    {
        EXPECT_TRUE(makeWorkFolder(t.app.DirInicial));
        t.app.Idioma = Arvendo::Castellano;
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(name, kind);
        EXPECT_TRUE(made.ok()) << made.error().description.toStdString();
        // On failure the path stays empty and construction goes on, because EXPECT only records
        // the error.
        path = made.ok() ? made->path : QString();
        session.definition.name = name;
        refixRun(session, [&](RunDefinition& d) { d.raceName = name; });
        screen.setLanguage(t.app.Idioma);
        screen.setLanePanels(&panels);
        // Captures `this`, so the fixture must stay where it was built. Repeated segments are
        // kept, in call order.
        loader.setClassification([this](int segment) { classified.push_back(segment); });
    }

    // Opens the file anew on each call and returns null if that fails.
    std::shared_ptr<Database> db()
    {
        auto d = Database::open(path);
        EXPECT_TRUE(d.ok());
        return d.ok() ? d.value() : nullptr;
    }
    // Adds rows to `table`: each row a list of (field, value).
    void add(const QString& table, const std::vector<std::vector<std::pair<const char*, QVariant>>>& rows)
    {
        Recordset rs;
        // ASSERT leaves only this function; the calling test runs on, and rows already updated are
        // not undone here.
        ASSERT_TRUE(rs.open(db(), table).ok());
        for (const auto& row : rows) {
            ASSERT_TRUE(rs.AddNew().ok());
            for (const auto& [f, v] : row)
                ASSERT_TRUE(rs.setField(QString::fromLatin1(f), v).ok()) << f;
            ASSERT_TRUE(rs.Update().ok());
        }
    }
    void lap(qint64 pilot, int lane, int heat, int vuelta, qint64 tiempo, int segment = 0)
    {
        // The running total ignores `tiempo`: lap 3 stores 3000 whatever its own time.
        add(QStringLiteral("Historial"), {{{"CodiPilot", pilot}, {"Pilot", pilot}, {"Carril", lane}, {"Manga", heat},
                                           {"CambioCarril", segment}, {"Vuelta", vuelta}, {"Tiempo", tiempo},
                                           {"tiempototal", 1000 * vuelta}}});
    }
    // A race of `lanes` lanes whose list is `list` (with "0" additional seats).
    void race(int lanes, const QString& list, int additional)
    {
        ActiveRun& run = refixRun(session, [&](RunDefinition& d) {
            d.lanes = lanes;
            d.additionalSeats = additional;
        });
        // The lane count and list are set on the run and again on the session's definition, so the
        // two match.
        vk::test::facts(run).NumCarriles = lanes;
        vk::test::facts(run).OrdenCambioCarril = list;
        session.definition.lanes = lanes;
        session.definition.laneChangeList = list;
        session.definition.additionalSeats = additional;
    }
    void seat(int heat, const QString& code, const QString& name = {}, const QString& surname = {})
    {
        Table2D& plan = session.ArrayMangas;
        // Only the first seat sizes the columns; later calls append below the existing rows,
        // without a check for duplicates.
        if (plan.columnCount() == 0)
            plan.resize(0, mangas::race::Columns);
        plan.appendRows();
        const int r = plan.lastRow();
        plan.set(r, mangas::race::Heat, heat);
        plan.set(r, mangas::race::Codi, code);
        plan.set(r, mangas::race::Nom, name);
        plan.set(r, mangas::race::Cognoms, surname);
    }
};

}  // namespace vk::test
