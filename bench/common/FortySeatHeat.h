#pragma once
// A race heat for the benchmarks that time a lap: `seats` seats on as many
// lanes, seat k holding pilot k + 1, the run begun in heat 1 and the race
// screen's tables laid out as the heat's load lays them; and the lap frames
// the counter sends for it, seat after seat.
#include "FrameBuilder.h"
#include "RaceSession.h"
#include "RaceTables.h"

#include <QByteArray>
#include <vector>

namespace vk::bench {

inline void layOutHeat(RaceSession& session, RaceTables& tables, int seats)
{
    RunDefinition race;
    race.kind = RunDefinition::Kind::Race;
    race.lanes = seats;
    session.beginRun(race).goToHeat(1);
    session.definition.lanes = seats;
    tables.reset(seats, 0);
    tables.GEntre.resize(RaceTables::gridRow(entre::race::seatRow(seats)), entre::race::columns(seats));
    session.ArrayMangas.resize(seats, mangas::race::Columns);
    session.ArrayGeneral.resize(seats, gen::Columns);
    for (int k = 0; k < seats; ++k) {
        session.ArrayClas.set(k, clas::Seat, k);
        tables.setEntre(entre::race::lastRowOf(k), entre::race::CurrentLane, k + 1);
        tables.setEntre(entre::race::lapsRowOf(k), entre::race::Name, QStringLiteral("Piloto %1").arg(k + 1));
        session.ArrayMangas.set(k, mangas::race::Heat, 1);
        session.ArrayMangas.set(k, mangas::race::Codi, QString::number(k + 1));
        session.ArrayGeneral.set(k, gen::Code, k + 1);
    }
}

// `laps` lap frames of model 2, lap i on lane i % seats + 1, about 2 s each.
inline std::vector<QByteArray> lapFrames(int laps, int seats)
{
    std::vector<QByteArray> frames;
    uint8_t counter = 1;
    for (int i = 0; i < laps; ++i) {
        link::sim::FrameFields f;
        f.counter = counter;
        counter = link::sim::nextCounter(counter);
        f.model = 2;
        f.tipo = link::kLapFrame1;
        const int lane = i % seats + 1;
        const int lap = i / seats + 1;
        link::sim::setLane(f, 2, lane);
        link::sim::setLapNumber(f, lap % 10000);
        link::sim::setLapTime(f, 2000 + (lap * 37 + lane * 11) % 50);
        frames.push_back(link::sim::toBytes(*link::sim::buildFrame(f)));
    }
    return frames;
}

}  // namespace vk::bench
