/*
 * Builds lap events for a chosen lane and gives each test a new race file. lapEvent encodes its
 * values into a frame and wraps that in the event; RaceFile creates the database and opens it. sql
 * and rows work on db, so a derived SetUp must call this one first.
 */
#pragma once
// What the timed heat tests share: a lap frame on a lane and a fixture with
// a race file made by the program's own code.
#include "Database.h"
#include "EventDecoder.h"
#include "FrameBuilder.h"
#include "RaceFiles.h"
#include "TestKit.h"
#include "QtPrinters.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(QStringLiteral("; ")).toStdString() << '}'; }

namespace vk::test {

inline link::LapEvent lapEvent(int lane, int lap, int32_t ms, uint8_t model = 3, uint8_t port = 0)
{
    link::sim::FrameFields f;
    f.model = model;
    f.tipo = link::kLapFrame1;
    link::sim::setLane(f, model, lane);
    link::sim::setLapNumber(f, lap);
    // With ms at 0 the frame's time is left unset, which is how tests send a pass without a time.
    if (ms > 0) link::sim::setLapTime(f, ms);
    link::LapEvent e;
    e.frame = *link::sim::buildFrame(f);
    // Lanes count from 1 in tests and from 0 in the event: 3 becomes 2.
    e.lane = static_cast<uint8_t>(lane - 1);
    e.port = port;
    e.model = model;
    return e;
}

class RaceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::makeWorkFolder(t.app.DirInicial));
        auto made = RaceFiles(t.app.DirInicial).createRaceDatabase(QStringLiteral("Crono"), RaceTemplate::CarreraVPT);
        ASSERT_TRUE(made.ok());
        path = made->path;
        auto opened = Database::open(path);
        ASSERT_TRUE(opened.ok());
        db = *opened;
    }
    void sql(const QString& s) { ASSERT_TRUE(db->exec(s).ok()) << s.toStdString(); }
    QStringList rows(const QString& q) { return test::queryRows(*db, q); }

    test::TestApp t;
    QString path;
    std::shared_ptr<Database> db;
};

}  // namespace vk::test
