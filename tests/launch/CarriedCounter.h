#pragma once
// The lap counter's frames for the tests that drive a whole race through
// relaunches: its frame counter carries on across the programs, as a real
// counter's does, so no frame of a new program looks like one already seen.
#include "FrameBuilder.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace vk::test {

struct CarriedCounter {
    uint8_t next = 1;

    QByteArray frame(link::sim::FrameFields f)
    {
        if (next == 0 || link::isMarker(next)) next = link::sim::nextCounter(next);
        f.counter = next;
        f.model = 3;
        next = link::sim::nextCounter(next);
        const std::optional<link::FrameBytes> built = link::sim::buildFrame(f);
        EXPECT_TRUE(built.has_value());
        return built ? link::sim::toBytes(*built) : QByteArray();
    }
    QByteArray phase(link::Phase p)
    {
        link::sim::FrameFields f;
        f.tipo = 0x10;
        f.fase = static_cast<uint8_t>(p);
        return frame(f);
    }
    // Lap `n` of lane `lane` (the counter's lane of a 4-lane unit), of `ms`.
    QByteArray lapFrame(int lane, int n, int ms)
    {
        link::sim::FrameFields f;
        f.tipo = (lane % 2) ? link::kLapFrame1 : link::kLapFrame2;
        link::sim::setLane(f, 3, lane);
        link::sim::setLapNumber(f, n);
        link::sim::setLapTime(f, ms);
        return frame(f);
    }
};

}  // namespace vk::test
