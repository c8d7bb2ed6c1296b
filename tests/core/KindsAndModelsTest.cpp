// The race kinds and the lap counter's models: what each kind and each code
// means to the rest of the program, written out case by case.
#include "CounterModel.h"
#include "RaceKind.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files compiled with it.
namespace kinds_and_models_test {

using namespace vk;

// Reads each row's stored text with fromStored and holds the kind to the three answers the program
// asks of it, then takes a valid kind back through its text and its index.
TEST(RaceKind, WhatEachKindIs)
{
    // The flags do not follow from the kinds' names: TimeTeams (2) and DigitalTeams (8) are team
    // races here while LapsTeams (3) is not, and DigitalPilots (7) alone has no lane changes. None
    // still answers true to laneChanges, so that flag cannot tell a recognised kind from an
    // unrecognised one.
    const struct {
        const char* stored;
        RaceKind kind;
        bool team;
        bool laneChanges;
        bool practice;
    } rows[] = {
        {"0", RaceKind::TimePilots, false, true, false},   {"1", RaceKind::LapsPilots, false, true, false},
        {"2", RaceKind::TimeTeams, true, true, false},     {"3", RaceKind::LapsTeams, false, true, false},
        {"4", RaceKind::F1, false, true, false},           {"5", RaceKind::Dragster, false, true, false},
        {"6", RaceKind::Practice, false, true, true},      {"7", RaceKind::DigitalPilots, false, false, false},
        {"8", RaceKind::DigitalTeams, true, true, false},  {" 2 ", RaceKind::TimeTeams, true, true, false},
        {"Rapida", RaceKind::None, false, true, false},    {"9", RaceKind::None, false, true, false},
        {"-1", RaceKind::None, false, true, false},        {"", RaceKind::None, false, true, false},
    };
    // Spaces around the number are ignored on reading, so " 2 " gives TimeTeams. A word, a number
    // outside 0 to 8 and an empty text all give None.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        const RaceKind k = RaceKind::fromStored(QString::fromLatin1(r.stored));
        EXPECT_EQ(k, r.kind);
        EXPECT_EQ(k.teamRace(), r.team);
        EXPECT_EQ(k.laneChanges(), r.laneChanges);
        EXPECT_EQ(k.practice(), r.practice);
        // A valid kind writes its bare number: the " 2 " row comes back as "2", hence the
        // trimmed() on the expected side.
        if (k.valid()) {
            EXPECT_EQ(k.stored(), QString::fromLatin1(r.stored).trimmed());
            EXPECT_EQ(RaceKind::fromIndex(k.index()), k);
        } else {
            // None keeps nothing of what was read: "Rapida" or "9" is written back as an empty
            // text.
            EXPECT_TRUE(k.stored().isEmpty());
        }
    }
    // 9 is the first index past DigitalTeams (8), and it gives None just as the text "9" does.
    EXPECT_EQ(RaceKind::fromIndex(9), RaceKind::None);
    // A default-made kind is TimePilots, not None, so it differs from the kind read from an empty
    // text.
    EXPECT_EQ(RaceKind(), RaceKind::TimePilots);
}

// The index is the model's place in the configured list; -1 and 3, one step outside it at either
// end, give NoModel with an empty text.
TEST(CounterModel, TheConfiguredList)
{
    const struct {
        int index;
        CounterModel model;
        const char* text;
        bool interfaceUnit;
        LaneRule unidentified;  // the lane rule before any code is identified
    } rows[] = {
        {-1, CounterModel::NoModel, "", false, LaneRule::None},
        {0, CounterModel::Korvat200, "Korvat 200", false, LaneRule::LaneNumber},
        {1, CounterModel::Korvat300, "Korvat 300", false, LaneRule::LaneBitAndPort},
        {2, CounterModel::Interface, "Korvat INTERFACE", true, LaneRule::LaneBitAndPort},
        {3, CounterModel::NoModel, "", false, LaneRule::None},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.index);
        const CounterModel m = CounterModel::fromIndex(r.index);
        EXPECT_EQ(m, r.model);
        EXPECT_EQ(m.text(), QString::fromLatin1(r.text));
        EXPECT_EQ(m.interfaceUnit(), r.interfaceUnit);
        // With code 0 the lane rule falls back on the model's text: "Korvat 200" gives LaneNumber,
        // the other two names give LaneBitAndPort, and NoModel's empty text gives None.
        EXPECT_EQ(counter_code::laneRule(0, m.text()), r.unidentified);
        if (m != CounterModel::NoModel) EXPECT_EQ(CounterModel::items().value(r.index), m.text());
    }
}

// Holds every answer drawn from a frame's code to one table, with and without a configured model
// beside it.
TEST(CounterModel, TheFramesCodes)
{
    const QString k200 = QStringLiteral("Korvat 200"), k300 = QStringLiteral("Korvat 300"),
                  kInterface = QStringLiteral("Korvat INTERFACE");
    // Codes 6, 7 and 16 are known but set no model, give no lane rule and raise no message, so
    // "known" alone does not mean that a model was identified. The unknown codes 0, 9 and 0xFF
    // raise no message either.
    const struct {
        uint8_t code;
        bool known;
        bool setsModel;
        LaneRule lanes;
        bool fourPort;
        // The message with each configured model: 200, 300, INTERFACE.
        bool mismatch200, mismatch300, mismatchInterface;
    } rows[] = {
        {2, true, true, LaneRule::LaneNumber, false, false, true, true},
        {3, true, true, LaneRule::LaneBitAndPort, false, true, false, true},
        {4, true, true, LaneRule::LaneBitAndPort, true, false, false, false},
        {5, true, true, LaneRule::LaneBitAndPort, false, true, true, true},
        {6, true, false, LaneRule::None, false, false, false, false},
        {7, true, false, LaneRule::None, false, false, false, false},
        {8, true, true, LaneRule::LaneBitAndPort, false, true, true, false},
        {16, true, false, LaneRule::None, false, false, false, false},
        {64, true, true, LaneRule::LaneBitAndPort, true, true, true, true},
        {0, false, false, LaneRule::None, false, false, false, false},
        {9, false, false, LaneRule::None, false, false, false, false},
        {0xFF, false, false, LaneRule::None, false, false, false, false},
    };
    for (const auto& r : rows) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(r.code));
        EXPECT_EQ(counter_code::known(r.code), r.known);
        EXPECT_EQ(counter_code::setsModel(r.code), r.setsModel);
        // Without a model's name the rule comes from the code alone. In the check after it, code 9
        // stays at None beside "Korvat 200", so a nonzero code never seen before does not fall
        // back on the model; code 0 is left out because it does, and would give LaneNumber.
        EXPECT_EQ(counter_code::laneRule(r.code), r.lanes);
        // An identified code's rule wins over the configured model's.
        if (r.code != 0) EXPECT_EQ(counter_code::laneRule(r.code, k200), r.lanes);
        EXPECT_EQ(counter_code::fourPort(r.code), r.fourPort);
        // The message depends on the pair, not on the code alone: code 8 raises it with the 200
        // and the 300 but not with INTERFACE, code 4 with none of the three, code 64 with all of
        // them.
        EXPECT_EQ(counter_code::mismatch(r.code, k200), r.mismatch200);
        EXPECT_EQ(counter_code::mismatch(r.code, k300), r.mismatch300);
        EXPECT_EQ(counter_code::mismatch(r.code, kInterface), r.mismatchInterface);
    }
    // The unit named "Korvat 4 PORTS" is accepted for codes 3 and 5.
    EXPECT_FALSE(counter_code::mismatch(3, QStringLiteral("Korvat 4 PORTS")));
    EXPECT_FALSE(counter_code::mismatch(5, QStringLiteral("Korvat 4 PORTS")));
    // Code 2 agrees with "Korvat 200" in the table above, so the small k here, and the trailing
    // space in the next check, are enough by themselves to raise the message.
    EXPECT_TRUE(counter_code::mismatch(2, QStringLiteral("korvat 200"))) << "the comparison is exact";
    EXPECT_TRUE(counter_code::mismatch(2, QStringLiteral("Korvat 200 ")));
}

}  // namespace kinds_and_models_test
