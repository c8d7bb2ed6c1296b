#pragma once
// A race file made from the program's template, bound to a race session, with
// a heat plan and the general classification's rows laid out as the heat
// preparation lays them, and lap rows written through the data layer.
#include "DataControl.h"
#include "Database.h"
#include "LiveClassification.h"
#include "RaceFiles.h"
#include "RaceHeat.h"
#include "RaceSession.h"
#include "TestKit.h"
#include "TestRun.h"

#include <gtest/gtest.h>

#include <QHash>

namespace vk::test {

// Lane panels of the 40-panel screen, kept as values.
struct FakePanels : ClassificationPanels {
    struct Panel {
        int64_t vueltas = -1;
        int posicion = 0;
    };
    std::vector<Panel> panels = std::vector<Panel>(40);
    int ordena = 0;
    void setVueltas(int i, int64_t laps) override { panels.at(size_t(i)).vueltas = laps; }
    void setPosicion(int i, int p) override { panels.at(size_t(i)).posicion = p; }
    void Ordena() override { ++ordena; }
};

// The classification's refresh as the race screen runs it: a timer on the
// test's clock that calls the refresh tick every 1.5 s.
class RefreshTimer {
public:
    static constexpr int kRefreshMs = 1500;
    RefreshTimer(TestApp& t, LiveClassification& lc) : t_(t), timer_(t.app.clock())
    {
        timer_.setInterval(kRefreshMs);
        QObject::connect(&timer_, &ClockTimer::timeout, &lc, &LiveClassification::Timer4_Timer);
        timer_.start();
    }
    // The time of one refresh passes on the test's clock.
    void tick() { runFor(t_, kRefreshMs); }

private:
    TestApp& t_;
    ClockTimer timer_;
};

struct Seat {
    int heat;
    int code;  // 0: empty seat
    QString name;
    QString surname;
};

struct RaceFile {
    TestApp t;
    RaceSession s;
    QString path;

    explicit RaceFile(RaceTemplate kind = RaceTemplate::CarreraVET)
    {
        EXPECT_TRUE(makeWorkFolder(t.app.DirInicial));
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Resistencia"), kind);
        EXPECT_TRUE(made.ok());
        path = made->path;
        Status b = s.bindRaceFile(path);
        EXPECT_TRUE(b.ok()) << b.error().description.toStdString();
    }
    Database& db() { return **s.Carrera->openDatabase(); }

    // The heat plan (one row per seat) and, as the heat preparation does,
    // ArrayGeneral: one row per occupied seat in name order.
    void plan(const std::vector<Seat>& seats, int lanes, int additional = 0)
    {
        s.definition.lanes = lanes;
        s.definition.additionalSeats = additional;
        ActiveRun& run = refixRun(s, [&](RunDefinition& d) {
            d.lanes = lanes;
            d.additionalSeats = additional;
        });
        vk::test::facts(run).NumCarriles = lanes;
        vk::test::facts(run).AdicionalsManga = additional;
        s.ArrayMangas.resize(int(seats.size()), mangas::race::Columns);
        for (int r = 0; r < int(seats.size()); ++r) {
            s.ArrayMangas.set(r, mangas::race::Heat, seats[size_t(r)].heat);
            s.ArrayMangas.set(r, mangas::race::Lane, r % lanes + 1);
            s.ArrayMangas.set(r, mangas::race::Codi,
                              seats[size_t(r)].code ? QVariant(seats[size_t(r)].code) : QVariant(QString()));
            s.ArrayMangas.set(r, mangas::race::Nom, seats[size_t(r)].name);
            s.ArrayMangas.set(r, mangas::race::Cognoms, seats[size_t(r)].surname);
        }
        Table2D& g = s.ArrayGeneral;
        g.resize(int(seats.size()), gen::Columns);
        int empty = 0;
        for (int r = 0; r < int(seats.size()); ++r) {
            g.set(r, gen::Pos, QString());
            g.set(r, gen::Entry, r + 1);
            if (!seats[size_t(r)].code) {
                ++empty;
                g.set(r, gen::Name, QString());
                continue;
            }
            g.set(r, gen::Name, QStringLiteral("%1,%2 (%3)").arg(seats[size_t(r)].surname, seats[size_t(r)].name).arg(seats[size_t(r)].code));
            g.set(r, gen::Code, seats[size_t(r)].code);
        }
        g.sort({{gen::Name, Table2D::Order::Ascending, Table2D::Compare::Text}});
        g.deleteRows(0, empty);
    }

    // A lap row, written through the race file's lap data control, and
    // counted in the run's tally as the program counts the rows it writes.
    void lap(int code, int lane, int heat, int segment, int vuelta, qint64 tiempo, QVariant tiempototal)
    {
        if (const std::shared_ptr<RaceHeat> h = raceHeatOf(s))
            h->tally.add(TallyRow{code, heat, segment, lane, 0, vuelta, tiempo,
                                  tiempototal.isNull() ? -1 : tiempototal.toLongLong()});
        Recordset* rs = s.Carrera->recordset();
        ASSERT_TRUE(rs->AddNew().ok());
        ASSERT_TRUE(rs->setField(QStringLiteral("CodiPilot"), code).ok());
        ASSERT_TRUE(rs->setField(QStringLiteral("Carril"), lane).ok());
        ASSERT_TRUE(rs->setField(QStringLiteral("Manga"), heat).ok());
        ASSERT_TRUE(rs->setField(QStringLiteral("CambioCarril"), segment).ok());
        ASSERT_TRUE(rs->setField(QStringLiteral("Vuelta"), vuelta).ok());
        ASSERT_TRUE(rs->setField(QStringLiteral("Tiempo"), tiempo).ok());
        ASSERT_TRUE(rs->setField(QStringLiteral("tiempototal"), tiempototal).ok());
        Status u = rs->Update();
        ASSERT_TRUE(u.ok()) << u.error().description.toStdString();
    }
    // Every lap row goes, from the file and the tally.
    void clearLaps()
    {
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM Historial")).ok());
        if (const std::shared_ptr<RaceHeat> h = raceHeatOf(s)) h->tally.clear();
    }
    // The tally built again from the file, as a heat's load builds it.
    void tallyFromFile(int manga = 1) { ASSERT_TRUE(raceHeatOf(s)->tally.load(db(), manga).ok()); }
    // `count` laps 1..count of a competitor on a lane, 10 s each, passes from `tick`.
    void laps(int code, int lane, int heat, int segment, int count, qint64 tick, qint64 time = 10000)
    {
        for (int v = 1; v <= count; ++v) lap(code, lane, heat, segment, v, v == 1 ? 9999999 : time, tick + v * 10000);
    }

    // The row of ArrayGeneral of `code`.
    int row(int code) const { return s.ArrayGeneral.find(0, gen::Code, code, Table2D::Compare::Long); }
    QString cell(int code, int column) const { return s.ArrayGeneral.text(row(code), column); }
    qint64 num(int code, int column) const { return s.ArrayGeneral.number(row(code), column); }
};

}  // namespace vk::test
