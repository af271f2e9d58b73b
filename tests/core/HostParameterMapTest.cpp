/*
 * Checks HostParameterMap's static conversions: host to internal indices, value ranges, text
 * kinds, mapping names and the normalise/denormalise pair. Each test walks a table of host
 * indices, including ones outside the map such as -1 and 999, against expected results. Rounding
 * is also checked with the floating-point rounding mode changed.
 */
#include <gtest/gtest.h>
#include "HostParameterMap.h"
#include <cfenv>

namespace
{
using Map = HostParameterMap;

TEST (HostParameterMapTest, RangesFollowTheParameterKinds)
{
    // The spans cover host indices 0 to 555 with no gaps; indices past 555, and -1, must report a
    // range of 0.
    const struct { int from, to, range; } spans[] = {
        { 0, 28, 255 }, { 29, 29, 3 }, { 30, 31, 7 }, { 32, 32, 3 }, { 33, 34, 7 }, { 35, 35, 3 },
        { 36, 38, 7 }, { 39, 51, 1 }, { 52, 55, 127 }, { 56, 88, 127 }, { 89, 89, 6 }, { 90, 312, 127 },
        { 313, 313, 16383 }, { 314, 555, 127 }, { 556, 999, 0 }, { -1, -1, 0 },
    };

    for (const auto& s : spans)
        for (int h = s.from; h <= s.to; ++h)
            EXPECT_EQ (Map::getRange (h), s.range) << "host index " << h;
}

TEST (HostParameterMapTest, IndexTablesAreOffsetBySeventeen)
{
    // Host h maps to internal h + 17 for 0..499, so 499 gives 516; outside that span both
    // directions give 0.
    const struct { int host, internal; } toInternal[] = { { 0, 17 }, { 55, 72 }, { 499, 516 }, { 500, 0 }, { -1, 0 }, { 999, 0 } };
    for (const auto& c : toInternal)
        EXPECT_EQ (Map::hostToInternal (c.host), c.internal) << c.host;

    const struct { int internal, host; } toHost[] = { { 17, 0 }, { 72, 55 }, { 516, 499 }, { 16, 0 }, { 517, 0 }, { 0, 0 } };
    for (const auto& c : toHost)
        EXPECT_EQ (Map::internalToHost (c.internal), c.host) << c.internal;
}

// The kinds of the 56 panel parameters are checked with their texts in the processor's tests.
TEST (HostParameterMapTest, OnlyThePanelParametersHaveATextKind)
{
    for (const auto host : { -1, 56, 89, 314, 555 })
        EXPECT_EQ (Map::getTextKind (host), 0) << host;
}

TEST (HostParameterMapTest, MappingParameterNames)
{
    // Host 57 + n names controller n, except the named ones such as 58 and 64. Host 185 + n names
    // aftertouch n, so 312 is AT# 127. Below 56 or above 314 the name is empty.
    const struct { int host; const char* name; } cases[] = {
        { 56, "PROGRAM" }, { 57, "CC# 0" }, { 58, "MOD WHEEL" }, { 59, "CC# 2" }, { 64, "VOLUME" }, { 89, "BANK" },
        { 90, "CC# 33" }, { 184, "CC# 127" }, { 185, "AT# 0" }, { 312, "AT# 127" }, { 313, "PITCHBEND" },
        { 314, "CHANNELPRESS" }, { 315, "" }, { 55, "" }, { -1, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Map::getMappingParameterName (c.host), juce::String (c.name)) << c.host;
}

TEST (HostParameterMapTest, RoundsHalvesToEven)
{
    // Exact halves go to the even neighbour: 126.5 gives 126 but 127.5 gives 128. Values just off
    // a half round normally.
    const struct { double x; int rounded; } cases[] = {
        { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 8191.5, 8192 }, { 8192.5, 8192 }, { 126.5, 126 }, { 127.5, 128 },
        { 2.4999, 2 }, { 2.5001, 3 }, { -0.5, 0 }, { -1.5, -2 }, { 0.0, 0 }, { 254.99, 255 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Map::roundHalfToEven (c.x), c.rounded) << c.x;

    // The rounding must not depend on the thread's floating-point mode.
    const auto mode = std::fegetround();
    // Under FE_UPWARD, rounding that followed the mode would turn 2.5 into 3, so the expected 2
    // shows the mode is ignored.
    std::fesetround (FE_UPWARD);
    EXPECT_EQ (Map::roundHalfToEven (2.5), 2);
    // Restoring the mode keeps later tests in the process from running under FE_UPWARD.
    std::fesetround (mode);
}

TEST (HostParameterMapTest, DenormaliseClampsAndIgnoresNaN)
{
    // Range 16383 times 0.5 is 8191.5, a half, which rounds to the even 8192.
    EXPECT_EQ (Map::denormalise (313, 0.5f), 8192);
    EXPECT_EQ (Map::denormalise (0, 1.0f), 255);
    EXPECT_EQ (Map::denormalise (0, 200.0f / 255.0f), 200);
    EXPECT_EQ (Map::denormalise (56, 5.0f / 127.0f), 5);
    EXPECT_EQ (Map::denormalise (89, 1.0f), 6);
    // 2.0 times range 6 is 12, clamped to 6.
    EXPECT_EQ (Map::denormalise (89, 2.0f), 6);
    EXPECT_EQ (Map::denormalise (56, -1.0f), 0);
    EXPECT_EQ (Map::denormalise (56, std::numeric_limits<float>::infinity()), 127);
    EXPECT_EQ (Map::denormalise (56, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (Map::denormalise (999, 1.0f), 0);

    // Values 0, 1, half the range and the full range must come back unchanged after normalise then
    // denormalise.
    for (int h = 0; h < Map::numParameters; ++h)
        for (const auto v : { 0, 1, Map::getRange (h) / 2, Map::getRange (h) })
            ASSERT_EQ (Map::denormalise (h, Map::normalise (h, v)), v) << "host " << h << " value " << v;
}

TEST (HostParameterMapTest, NormaliseNeverReportsBeyondTheEnds)
{
    // 3 of range 6 is 0.5; 7 and 127 lie past the range and clamp to 1.0.
    EXPECT_FLOAT_EQ (Map::normalise (89, 3), 0.5f);
    EXPECT_FLOAT_EQ (Map::normalise (89, 7), 1.0f);
    EXPECT_FLOAT_EQ (Map::normalise (89, 127), 1.0f);
    EXPECT_FLOAT_EQ (Map::normalise (64, 100), 100.0f / 127.0f);
    EXPECT_FLOAT_EQ (Map::normalise (0, -3), 0.0f);
    EXPECT_FLOAT_EQ (Map::normalise (600, 3), 0.0f);
}
} // namespace
