/*
 * Checks ParameterControllerMap both ways: encode turns a parameter and value into controller
 * number and value bytes, and decodeSynthController turns one incoming controller back into a
 * report; round trips and a random stream tie the two together. Decoding keeps state between calls
 * in a PendingPair, which holds a pair's high half until its low half arrives, so any helper that
 * decodes several controllers keeps one PendingPair alive across them. TouchControllers gives the
 * controllers for parameters 69 to 72, and decoding checks them before the panel controllers.
 */
#include <gtest/gtest.h>
#include "ParameterControllerMap.h"

namespace
{
using Map = ParameterControllerMap;

// Copies size bytes from data into a vector, so a whole encoding compares with one EXPECT_EQ and
// prints readably when it fails.
std::vector<int> bytesOf (const Map::Bytes& b)
{
    return std::vector<int> (b.data, b.data + b.size);
}

// One expected encoding; an empty bytes list means the parameter sends nothing for that value.
struct EncodeCase
{
    int parameter, value;
    std::vector<int> bytes;
};

TEST (ParameterControllerMapTest, EncodesEveryKindOfParameter)
{
    // Parameters 69 to 72 go out on these four in order: 12 and 13 can be used, while 0 and -1
    // leave 71 and 72 with no controller.
    const Map::TouchControllers touch { 12, 13, 0, -1 };

    // Paired parameters send the high half first, carrying value / 2, and then the low half on
    // that controller plus 32, carrying the lowest bit as 0 or 64: 255 gives 127 and 64, 128 gives
    // 64 and 0, and 3 gives 1 and 64.
    const EncodeCase cases[] = {
        { 17, 255, { 0x03, 0x7F, 0x23, 0x40 } },
        { 17, 254, { 0x03, 0x7F, 0x23, 0x00 } },
        { 17, 1, { 0x03, 0x00, 0x23, 0x40 } },
        { 45, 128, { 7, 64, 39, 0 } },           // Master Volume
        { 26, 3, { 20, 1, 52, 64 } },            // Filter Spacing
        { 36, 100, {} },                         // Head Phone Amt has no controller
        { 16, 1, {} },
        { 73, 1, {} },
        { -1, 1, {} },
        { 58, 1, { 79, 0 } },                    // inverted switches
        { 58, 0, { 79, 127 } },
        { 59, 1, { 80, 0 } },
        { 56, 1, { 77, 127 } },
        { 68, 1, { 65, 127 } },                  // Glide
        { 53, 5, { 74, 80 } },
        { 46, 3, { 67, 96 } },
        { 49, 2, { 70, 64 } },
        { 69, 100, { 12, 100 } },
        { 70, 5, { 13, 5 } },
        { 71, 5, {} },                           // axis controller 0: none
        { 72, 5, {} },                           // axis controller -1: none
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesOf (Map::encode (c.parameter, c.value, touch)), c.bytes) << "parameter " << c.parameter << " value " << c.value;
}

TEST (ParameterControllerMapTest, OutOfRangeValuesNeverSpillIntoOtherControllerValues)
{
    const Map::TouchControllers touch { 12, 13, 14, 15 };

    // Values past a parameter's range are held at its top before scaling: 53 steps by 16, so 9
    // held at 7 gives 112, and 46 steps by 32, so 5 held at 3 gives 96.
    EXPECT_EQ (bytesOf (Map::encode (46, 5, touch)), (std::vector<int> { 67, 96 }));     // held at 3
    EXPECT_EQ (bytesOf (Map::encode (53, 9, touch)), (std::vector<int> { 74, 112 }));    // held at 7
    EXPECT_EQ (bytesOf (Map::encode (58, 2, touch)), (std::vector<int> { 79, 0 }));      // held at 1
    // The pair is held between 0 and 255: 300 sends 127 and 64, and -4 sends 0 and 0.
    EXPECT_EQ (bytesOf (Map::encode (17, 300, touch)), (std::vector<int> { 3, 127, 35, 64 }));
    EXPECT_EQ (bytesOf (Map::encode (17, -4, touch)), (std::vector<int> { 3, 0, 35, 0 }));
    EXPECT_EQ (bytesOf (Map::encode (69, 200, touch)), (std::vector<int> { 12, 127 }));
}

// 0 and 32 are the bank select, which this synthesizer takes on 32: an axis there would move its bank.
TEST (ParameterControllerMapTest, TouchControllersOutsideOneTo119AndTheBankSelectSendNothing)
{
    // Touch controllers outside 1 to 119, or at 32, make parameter 69 send nothing, while the
    // values just inside each edge send one controller and value.
    for (const auto c : { -5, 0, 32, 120, 121, 123, 127, 128, 500 })
        EXPECT_EQ (Map::encode (69, 10, { c, 1, 1, 1 }).size, 0) << "controller " << c;

    for (const auto c : { 1, 31, 33, 64, 119 })
        EXPECT_EQ (Map::encode (69, 10, { c, 1, 1, 1 }).size, 2) << "controller " << c;
}

TEST (ParameterControllerMapTest, PairTableIsItsOwnInverse)
{
    for (int p = 17; p <= 45; ++p)
    {
        // Each pair parameter from 17 to 45 owns a high controller from 3 to 31, except 36, which
        // has none and reports 0.
        const auto c = Map::getParameterController (p);

        if (p == 36)
        {
            EXPECT_EQ (c, 0);
            continue;
        }

        ASSERT_GE (c, 3);
        ASSERT_LE (c, 31);
        EXPECT_EQ (Map::getParameterForController (c), p);
    }

    // The reverse lookup answers only for high halves: 35, the low half of 3, maps to no
    // parameter, as do controllers that no pair uses.
    for (const auto c : { 0, 1, 2, 4, 32, 35, 64, 127 })
        EXPECT_EQ (Map::getParameterForController (c), Map::noParameter) << c;
}

//==============================================================================
struct Receiver
{
    Map::TouchControllers touch;
    // Kept across receive calls, so the high half seen by one call is joined by the low half given
    // to a later call.
    Map::PendingPair pending;

    // Returns {consumed, parameter, value}; parameter -1 when nothing is reported.
    std::tuple<bool, int, int> receive (int controller, int value)
    {
        // A fresh Report on each call, so a call that reports nothing returns the Report's
        // untouched state instead of an earlier result.
        Map::Report r;
        const auto consumed = Map::decodeSynthController (controller, value, touch, pending, r);
        return { consumed, r.parameter, r.value };
    }
};

using Received = std::tuple<bool, int, int>;

TEST (ParameterControllerMapTest, JoinsPairsFromTheirOwnHalves)
{
    Receiver r;
    EXPECT_EQ (r.receive (35, 64), (Received { true, -1, 0 }));   // low half before any high half
    EXPECT_EQ (r.receive (3, 127), (Received { true, -1, 0 }));
    EXPECT_EQ (r.receive (35, 64), (Received { true, 17, 255 }));
    EXPECT_EQ (r.receive (35, 0), (Received { true, 17, 254 }));   // the high half stays
    // 37 is the low half of controller 5, so it is ignored while 3 is pending; once 5 brings 10,
    // the old pair's 35 is ignored in turn, and 37 at 64 gives 10 × 2 + 1 = 21.
    EXPECT_EQ (r.receive (37, 0), (Received { true, -1, 0 }));     // another pair's low half changes nothing
    EXPECT_EQ (r.receive (5, 10), (Received { true, -1, 0 }));
    EXPECT_EQ (r.receive (35, 64), (Received { true, -1, 0 }));    // nor does the old pair's
    EXPECT_EQ (r.receive (37, 64), (Received { true, 18, 21 }));
    // Controller 4 and its low half 36 are still consumed, though no parameter owns them.
    EXPECT_EQ (r.receive (4, 10), (Received { true, -1, 0 }));     // controller 4 belongs to nothing
    EXPECT_EQ (r.receive (36, 0), (Received { true, -1, 0 }));
}

TEST (ParameterControllerMapTest, DecodesSingleControllersWithinRange)
{
    // Switches 58 and 59 read 127 as 0 and 100 or 0 as 1, while 56 reads 127 as 1; selectors read
    // value / 16, so 80 gives 5 and 79 gives 4, and 46 and 49 read in steps of 32, so 95 gives 2.
    const struct { int controller, value, parameter, result; } cases[] = {
        { 79, 127, 58, 0 }, { 79, 100, 58, 1 }, { 79, 0, 58, 1 },
        { 80, 127, 59, 0 },
        { 77, 127, 56, 1 }, { 77, 126, 56, 0 },
        { 65, 127, 68, 1 },
        { 67, 95, 46, 2 }, { 67, 127, 46, 3 },
        { 68, 95, 47, 5 }, { 68, 127, 47, 7 },
        { 74, 127, 53, 7 }, { 74, 80, 53, 5 }, { 74, 79, 53, 4 },
        { 70, 127, 49, 3 }, { 73, 127, 52, 3 },
        { 88, 127, 67, 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh Receiver for each case, so no pending high half carries over into the next case.
        Receiver r;
        EXPECT_EQ (r.receive (c.controller, c.value), (Received { true, c.parameter, c.result }))
            << "controller " << c.controller << " = " << c.value;
    }
}

// The wheel and pedal sources and destinations and the octaves travel as position x 16 and are
// read back as c / 16: every controller value reads as the position the synthesizer means, and
// every position goes out as the value that reads back as itself.
TEST (ParameterControllerMapTest, TheSelectorsCarryAllEightPositionsBothWays)
{
    const Map::TouchControllers touch;
    const struct { int parameter, controller; } selectors[] = {
        { 47, 68 }, { 48, 69 }, { 50, 71 }, { 51, 72 }, { 53, 74 }, { 54, 75 }, { 55, 76 },
    };

    for (const auto& s : selectors)
    {
        // All 128 controller values must decode to c / 16, so 0 to 15 read as 0 and 112 to 127
        // read as 7.
        for (int c = 0; c <= 127; ++c)
        {
            Receiver r;
            EXPECT_EQ (r.receive (s.controller, c), (Received { true, s.parameter, c / 16 }))
                << "controller " << s.controller << " = " << c;
        }

        for (int v = 0; v <= 7; ++v)
            EXPECT_EQ (bytesOf (Map::encode (s.parameter, v, touch)), (std::vector<int> { s.controller, v * 16 }))
                << "parameter " << s.parameter << " value " << v;

        EXPECT_EQ (Map::getValueRange (s.parameter), 7);
    }
}

TEST (ParameterControllerMapTest, LeavesOtherControllersToTheHost)
{
    // Bank selects 0 and 32, low halves of controllers with no pair, such as 33 and 34, and
    // unmapped controllers all come back unconsumed with no report.
    for (const auto c : { 0, 1, 2, 32, 33, 34, 64, 66, 89, 100, 120, 127 })
    {
        Receiver r;
        EXPECT_EQ (r.receive (c, 10), (Received { false, -1, 0 })) << c;
    }
}

TEST (ParameterControllerMapTest, EveryValueComesBackAsItWasSent)
{
    // Legal touch controllers, so parameters 69 to 72 also send bytes and take part in the round
    // trip.
    const Map::TouchControllers touch { 102, 103, 104, 105 };

    for (int p = Map::firstParameter; p <= Map::lastParameter; ++p)
    {
        for (int v = 0; v <= Map::getValueRange (p); ++v)
        {
            const auto bytes = Map::encode (p, v, touch);

            if (p == 36)
            {
                ASSERT_EQ (bytes.size, 0);
                continue;
            }

            // A new PendingPair for each value, so a high half is joined only by its own low half;
            // the last valid report stands for the whole encoding, and for a pair that is the one
            // the low half gives.
            Map::PendingPair pending;
            Map::Report last;

            for (int i = 0; i + 1 < bytes.size; i += 2)
            {
                Map::Report r;
                ASSERT_TRUE (Map::decodeSynthController (bytes.data[i], bytes.data[i + 1], touch, pending, r));
                if (r.isValid())
                    last = r;
            }

            ASSERT_EQ (last.parameter, p) << "value " << v;
            ASSERT_EQ (last.value, v) << "parameter " << p;
        }
    }
}

TEST (ParameterControllerMapTest, AnyControllerStreamReportsOnlyValuesInRange)
{
    // A fixed seed keeps the stream repeatable; controllers run from -1 to 128 and values from -5
    // to 134, past MIDI's 0 to 127 on both sides, and the fourth touch controller, 200, also lies
    // past 127.
    juce::Random random (20261212);
    const Map::TouchControllers touch { 12, 13, 0, 200 };
    // One PendingPair for the whole stream, so stray high halves meet unrelated low halves.
    Map::PendingPair pending;

    for (int i = 0; i < 200000; ++i)
    {
        Map::Report r;
        const auto controller = random.nextInt (130) - 1;
        const auto value = random.nextInt (140) - 5;
        Map::decodeSynthController (controller, value, touch, pending, r);

        if (r.isValid())
        {
            ASSERT_GE (r.parameter, Map::firstParameter);
            ASSERT_LE (r.parameter, Map::lastParameter);
            ASSERT_GE (r.value, 0);
            ASSERT_LE (r.value, Map::getValueRange (r.parameter)) << "parameter " << r.parameter;
        }
    }
}

TEST (ParameterControllerMapTest, TouchControllersWinOverPanelControllers)
{
    Receiver r;
    // Controller 3 is also parameter 17's high half, and 79 appears twice in the list and is also
    // switch 58's controller.
    r.touch = { 3, 79, 79, 90 };

    EXPECT_EQ (r.receive (3, 100), (Received { true, 69, 100 }));
    EXPECT_EQ (r.receive (79, 127), (Received { true, 70, 127 }));   // the first match wins
    EXPECT_EQ (r.receive (90, 7), (Received { true, 72, 7 }));
    EXPECT_EQ (r.receive (35, 64), (Received { true, -1, 0 }));      // 3 never became a high half

    Map::Report report;
    Map::PendingPair pending;
    // decodeController skips the touch list, so 3 becomes the pending high half of parameter 17
    // and reports nothing yet.
    EXPECT_TRUE (Map::decodeController (3, 100, pending, report));   // without the touch check
    EXPECT_FALSE (report.isValid());
    EXPECT_EQ (pending.parameter, 17);
}
} // namespace
