#include <gtest/gtest.h>
#include "MidiClockGen.h"
#include <random>

namespace
{
using PositionInfo = juce::AudioPlayHead::PositionInfo;

PositionInfo makePosition (double ppq, double bpm, bool playing)
{
    PositionInfo p;
    p.setBpm (bpm);
    p.setPpqPosition (ppq);
    p.setIsPlaying (playing);
    return p;
}

PositionInfo makeLoopingPosition (double ppq, double bpm, double loopStart, double loopEnd)
{
    auto p = makePosition (ppq, bpm, true);
    p.setIsLooping (true);
    p.setLoopPoints (juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
    return p;
}

struct Event
{
    juce::int64 sample;     // absolute, counted from the first block
    std::vector<juce::uint8> bytes;

    bool is (juce::uint8 status) const { return ! bytes.empty() && bytes[0] == status; }
};

/** Runs one block and returns its events with absolute sample positions. */
std::vector<Event> runBlock (MidiClockGen& gen, const PositionInfo& p, int n, double rate, juce::int64 blockStart = 0)
{
    juce::MidiBuffer buffer;
    gen.generate (p, &buffer, n, rate);

    std::vector<Event> events;

    for (const auto m : buffer)
    {
        EXPECT_GE (m.samplePosition, 0);
        EXPECT_LT (m.samplePosition, n);
        events.push_back ({ blockStart + m.samplePosition, std::vector<juce::uint8> (m.data, m.data + m.numBytes) });
    }

    return events;
}

std::vector<juce::uint8> statuses (const std::vector<Event>& events)
{
    std::vector<juce::uint8> s;
    for (auto& e : events)
        s.push_back (e.bytes[0]);
    return s;
}

int count (const std::vector<Event>& events, juce::uint8 status)
{
    return (int) std::count_if (events.begin(), events.end(), [&] (const Event& e) { return e.is (status); });
}

/** A host whose transport plays at a steady tempo from position 0, in blocks of the given sizes. */
struct SteadyHost
{
    double rate, bpm;
    juce::int64 sample = 0;

    PositionInfo positionNow (bool playing = true) const
    {
        return makePosition ((double) sample * bpm / 60.0 / rate, bpm, playing);
    }
};

constexpr juce::uint8 clockByte = 0xf8, continueByte = 0xfb, stopByte = 0xfc, songPositionByte = 0xf2;
} // namespace

//==============================================================================
TEST (MidiClockGen, SongPositionIsTheSixteenthAtOrAfterThePosition)
{
    struct Case { double quarterNotes; int sixteenths; };
    const Case cases[] = {
        { 1.3, 6 }, { 2.0, 8 }, { 0.1, 1 }, { 0.0, 0 }, { 3.5, 14 },
        { 4.0000000000001, 16 },                // host rounding noise stays on the boundary
        { -2.0, 0 }, { 5000.0, 16383 },          // pre-roll and far positions are clamped
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
    {
        MidiClockGen gen;
        juce::MidiBuffer buffer;
        gen.writeSongPosition (c.quarterNotes, buffer);

        ASSERT_EQ (buffer.getNumEvents(), 1);
        const auto m = *buffer.begin();
        EXPECT_EQ (m.samplePosition, 0);
        ASSERT_EQ (m.numBytes, 3);
        EXPECT_EQ (m.data[0], songPositionByte);
        EXPECT_EQ (m.data[1] | (m.data[2] << 7), c.sixteenths) << c.quarterNotes;
    }
}

TEST (MidiClockGen, JumpToleranceIsOneMillisecondOfTheTempo)
{
    MidiClockGen gen;
    const auto b = 120.0 / 60.0 / 44100.0;   // one millisecond = 0.002 quarter notes

    EXPECT_FALSE (gen.hasJumped (3.0, 3.0019, b, 44100.0));
    EXPECT_FALSE (gen.hasJumped (3.0, 2.9981, b, 44100.0));
    EXPECT_TRUE (gen.hasJumped (3.0, 3.0021, b, 44100.0));
    EXPECT_TRUE (gen.hasJumped (3.0, 2.9979, b, 44100.0));
}

TEST (MidiClockGen, FirstBlockAfterConstructionCountsAsAJump)
{
    {
        MidiClockGen gen;
        const auto events = runBlock (gen, makePosition (0.0, 120.0, false), 512, 44100.0);
        EXPECT_EQ (statuses (events), (std::vector<juce::uint8> { stopByte, songPositionByte }));
    }
    {
        // Already playing: the Song Position of the next sixteenth, clocks, but no Continue.
        MidiClockGen gen;
        const auto events = runBlock (gen, makePosition (1.3, 120.0, true), 4096, 44100.0);
        ASSERT_FALSE (events.empty());
        EXPECT_TRUE (events[0].is (songPositionByte));
        EXPECT_EQ (events[0].bytes[1], 6);
        EXPECT_EQ (count (events, continueByte), 0);
        EXPECT_EQ (count (events, stopByte), 0);
        EXPECT_GT (count (events, clockByte), 0);
    }
}

TEST (MidiClockGen, StartFromStopAtZeroSendsContinueThenClockAtOffsetZero)
{
    MidiClockGen gen;
    runBlock (gen, makePosition (0.0, 120.0, false), 512, 44100.0);
    const auto events = runBlock (gen, makePosition (0.0, 120.0, true), 512, 44100.0);

    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].is (continueByte));
    EXPECT_EQ (events[0].sample, 0);
    EXPECT_TRUE (events[1].is (clockByte));
    EXPECT_EQ (events[1].sample, 0);
}

TEST (MidiClockGen, StartBetweenSixteenthsWaitsForTheBoundary)
{
    // Stopped at 1.3 (Song Position 6 = 1.5 quarter notes), started from there: Continue
    // where the position reaches 1.5, with the clocks already running.
    MidiClockGen gen;
    const double rate = 48000.0, bpm = 120.0, b = bpm / 60.0 / rate;
    runBlock (gen, makePosition (1.3, bpm, false), 512, rate);
    const auto events = runBlock (gen, makePosition (1.3, bpm, true), 12000, rate);

    EXPECT_EQ (count (events, songPositionByte), 0);
    ASSERT_EQ (count (events, continueByte), 1);

    const auto cont = std::find_if (events.begin(), events.end(), [] (auto& e) { return e.is (continueByte); });
    EXPECT_EQ (cont->sample, (juce::int64) std::ceil ((1.5 - 1.3) / b - 1.0e-6));
    EXPECT_TRUE (events.front().is (clockByte));
}

TEST (MidiClockGen, StoppedTransportReportsOnlyRealMoves)
{
    MidiClockGen gen;
    runBlock (gen, makePosition (3.0, 120.0, false), 512, 44100.0);

    EXPECT_TRUE (runBlock (gen, makePosition (3.0000001, 120.0, false), 512, 44100.0).empty());

    const auto moved = runBlock (gen, makePosition (3.5, 120.0, false), 512, 44100.0);
    ASSERT_EQ (statuses (moved), (std::vector<juce::uint8> { stopByte, songPositionByte }));
    EXPECT_EQ (moved[1].bytes[1], 14);
}

TEST (MidiClockGen, StoppingSendsStopAndPosition)
{
    MidiClockGen gen;
    SteadyHost host { 44100.0, 120.0 };
    runBlock (gen, host.positionNow (false), 512, host.rate);
    runBlock (gen, host.positionNow(), 512, host.rate);
    host.sample += 512;

    const auto events = runBlock (gen, host.positionNow (false), 512, host.rate);
    EXPECT_EQ (statuses (events), (std::vector<juce::uint8> { stopByte, songPositionByte }));
}

TEST (MidiClockGen, ClockPeriodsAtCommonRates)
{
    struct Case { double rate, bpm, samplesPerTick; };
    const Case cases[] = { { 44100.0, 120.0, 918.75 }, { 48000.0, 120.0, 1000.0 }, { 96000.0, 90.0, 2666.0 + 2.0 / 3.0 } };

    for (const auto& c : cases)
    {
        MidiClockGen gen;
        SteadyHost host { c.rate, c.bpm };
        std::vector<juce::int64> ticks;

        for (int block = 0; block < 200; ++block)
        {
            for (auto& e : runBlock (gen, host.positionNow(), 1000, c.rate, host.sample))
                if (e.is (clockByte))
                    ticks.push_back (e.sample);

            host.sample += 1000;
        }

        ASSERT_GT (ticks.size(), 50u);

        // Every tick on the first sample at or after its exact place: never early, never a sample late.
        for (size_t k = 0; k < ticks.size(); ++k)
        {
            const auto exact = (double) k * c.samplesPerTick;
            EXPECT_GE ((double) ticks[k], exact - 1.0e-6) << k;
            EXPECT_LT ((double) ticks[k], exact + 1.0) << k;
        }
    }
}

TEST (MidiClockGen, TenMinutesAtOneTwentyDriftLessThanOneTick)
{
    MidiClockGen gen;
    SteadyHost host { 44100.0, 120.0 };
    const juce::int64 total = 44100 * 600;
    juce::int64 clocks = 0, lastTick = -1;
    int transportMessages = 0;

    runBlock (gen, host.positionNow (false), 512, host.rate);

    while (host.sample < total)
    {
        const auto n = (int) juce::jmin ((juce::int64) 512, total - host.sample);

        for (auto& e : runBlock (gen, host.positionNow(), n, host.rate, host.sample))
        {
            if (e.is (clockByte)) { ++clocks; lastTick = e.sample; }
            else if (! e.is (continueByte)) ++transportMessages;
        }

        host.sample += n;
    }

    // 120 beats a minute for ten minutes, 24 clocks a beat.
    EXPECT_EQ (clocks, 28800);
    EXPECT_NEAR ((double) lastTick, 28799.0 * 918.75, 1.0);
    EXPECT_EQ (transportMessages, 0);
}

TEST (MidiClockGen, RandomBlockSizesNeverLookLikeAJump)
{
    std::mt19937 random (1234);
    std::uniform_int_distribution<int> sizes (32, 2048);

    MidiClockGen gen;
    SteadyHost host { 48000.0, 133.0 };
    runBlock (gen, host.positionNow (false), 256, host.rate);

    std::vector<juce::int64> ticks;
    int stops = 0, positions = 0;

    for (int block = 0; block < 5000; ++block)
    {
        const auto n = sizes (random);

        for (auto& e : runBlock (gen, host.positionNow(), n, host.rate, host.sample))
        {
            if (e.is (clockByte)) ticks.push_back (e.sample);
            if (e.is (stopByte)) ++stops;
            if (e.is (songPositionByte)) ++positions;
        }

        host.sample += n;
    }

    EXPECT_EQ (stops, 0);
    EXPECT_EQ (positions, 0);

    const auto samplesPerTick = 48000.0 * 60.0 / (133.0 * 24.0);

    for (size_t k = 0; k < ticks.size(); ++k)
        ASSERT_NEAR ((double) ticks[k], (double) k * samplesPerTick + 0.5, 0.5 + 1.0e-6) << k;
}

TEST (MidiClockGen, TempoRampKeepsEveryIntervalWithinOneSample)
{
    // A host ramping from 90 to 180 beats a minute, changing the tempo every block and
    // advancing its position with the tempo of each block.
    MidiClockGen gen;
    const double rate = 44100.0;
    const int n = 256;
    double ppq = 0.0;
    juce::int64 sample = 0;

    std::vector<double> exactTicks;
    std::vector<juce::int64> ticks;
    int transportMessages = 0;

    runBlock (gen, makePosition (0.0, 90.0, false), n, rate);
    double nextExact = 0.0;   // in 1/24 beats, the next tick to place exactly

    for (int block = 0; block < 4000; ++block)
    {
        const auto bpm = 90.0 + 90.0 * block / 4000.0;
        const auto b = bpm / 60.0 / rate;

        for (auto& e : runBlock (gen, makePosition (ppq, bpm, true), n, rate, sample))
        {
            if (e.is (clockByte)) ticks.push_back (e.sample);
            else if (! e.is (continueByte)) ++transportMessages;
        }

        // Where the host's position crosses each 1/24 beat inside this block.
        while (nextExact / 24.0 < ppq + n * b)
        {
            exactTicks.push_back ((double) sample + (nextExact / 24.0 - ppq) / b);
            nextExact += 1.0;
        }

        ppq += n * b;
        sample += n;
    }

    EXPECT_EQ (transportMessages, 0);
    ASSERT_EQ (ticks.size(), exactTicks.size());

    for (size_t k = 1; k < ticks.size(); ++k)
    {
        const auto interval = (double) (ticks[k] - ticks[k - 1]);
        const auto ideal = exactTicks[k] - exactTicks[k - 1];
        ASSERT_LT (std::abs (interval - ideal), 1.0) << k;
    }
}

TEST (MidiClockGen, LoopStopsBeforeItsEndAndContinuesAfterTheJumpBack)
{
    MidiClockGen gen;
    const double rate = 44100.0, bpm = 120.0, b = bpm / 60.0 / rate;
    const int n = 441;

    runBlock (gen, makePosition (4.0, bpm, false), n, rate);

    juce::int64 sample = 0;
    std::vector<Event> all;
    double ppq = 4.0;

    // Play from 4.0 up to the loop's end at 8.0.
    while (ppq + n * b <= 8.0 + 1.0e-9)
    {
        for (auto& e : runBlock (gen, makeLoopingPosition (ppq, bpm, 4.0, 8.0), n, rate, sample))
            all.push_back (e);

        ppq += n * b;
        sample += n;
    }

    std::vector<Event> stops;
    std::copy_if (all.begin(), all.end(), std::back_inserter (stops), [] (auto& e) { return e.is (stopByte); });
    ASSERT_EQ (stops.size(), 1u);

    // The first sample whose distance to 8.0 is at most 919 samples (the rounded period).
    const auto loopEndSample = (8.0 - 4.0) / b;
    EXPECT_EQ (stops[0].sample, (juce::int64) std::ceil (loopEndSample - 919.5));

    // The host jumps back to 4.0: Song Position 16 at the block's start, Continue at 4.0.
    const auto back = runBlock (gen, makeLoopingPosition (4.0, bpm, 4.0, 8.0), n, rate);
    ASSERT_GE (back.size(), 3u);
    EXPECT_TRUE (back[0].is (songPositionByte));
    EXPECT_EQ (back[0].bytes[1], 16);
    EXPECT_TRUE (back[1].is (continueByte));
    EXPECT_EQ (back[1].sample, 0);
    EXPECT_TRUE (back[2].is (clockByte));
    EXPECT_EQ (count (back, stopByte), 0);
}

TEST (MidiClockGen, RelocationWhilePlayingSendsStopAndPosition)
{
    MidiClockGen gen;
    SteadyHost host { 44100.0, 120.0 };
    runBlock (gen, host.positionNow (false), 512, host.rate);
    runBlock (gen, host.positionNow(), 512, host.rate);

    // Continue was sent at 0; a relocation to 10.3 stops the synthesizer first.
    const auto events = runBlock (gen, makePosition (10.3, 120.0, true), 8192, host.rate);
    ASSERT_GE (events.size(), 3u);
    EXPECT_TRUE (events[0].is (stopByte));
    EXPECT_TRUE (events[1].is (songPositionByte));
    EXPECT_EQ (events[1].bytes[1], 42);
    EXPECT_EQ (count (events, continueByte), 1);
}

TEST (MidiClockGen, TicksOffStillSendsTransportMessages)
{
    MidiClockGen gen;
    gen.setTicksOn (false);
    runBlock (gen, makePosition (0.0, 120.0, false), 512, 44100.0);
    const auto events = runBlock (gen, makePosition (0.0, 120.0, true), 4096, 44100.0);

    EXPECT_EQ (count (events, clockByte), 0);
    EXPECT_EQ (count (events, continueByte), 1);

    // Switched back on, the ticks fall where the position says, not where they stopped.
    gen.setTicksOn (true);
    const auto on = runBlock (gen, makePosition (4096 * 120.0 / 60.0 / 44100.0, 120.0, true), 4096, 44100.0, 4096);
    ASSERT_GT (count (on, clockByte), 0);
    EXPECT_TRUE (on[0].is (clockByte));
    EXPECT_EQ (on[0].sample, 4594);   // tick 5 at 4593.75
}

TEST (MidiClockGen, UnusableInputsProduceNothing)
{
    struct Case { double bpm, rate; int n; };
    const Case cases[] = { { 0.0, 44100.0, 512 }, { -120.0, 44100.0, 512 },
                           { std::numeric_limits<double>::quiet_NaN(), 44100.0, 512 },
                           { 120.0, 0.0, 512 }, { 120.0, 44100.0, 0 },
                           { 1.0e9, 44100.0, 512 } };   // more than one clock per sample

    for (const auto& c : cases)
    {
        MidiClockGen gen;
        runBlock (gen, makePosition (0.0, 120.0, false), 512, 44100.0);
        const auto events = runBlock (gen, makePosition (0.0, c.bpm, true), c.n, c.rate);
        EXPECT_EQ (count (events, clockByte), 0) << c.bpm << " " << c.rate;
    }

    MidiClockGen gen;
    gen.generate (makePosition (0.0, 120.0, true), nullptr, 512, 44100.0);   // no destination: nothing
}

// Placing a synthesizer driven afresh while the host plays: Song Position of the next sixteenth
// at once and Continue on it; one whose sequencer may run (never driven by this plug-in) is
// stopped first, one let go of with its Stop elsewhere is not stopped again.
TEST (MidiClockGen, ADrivenAfreshSynthesizerIsPlacedAndStartedOnce)
{
    for (const auto stopFirst : { true, false })
    {
        SCOPED_TRACE (stopFirst ? "may run" : "let go of with its Stop");
        constexpr double rate = 44100.0, bpm = 120.0;
        MidiClockGen gen;
        runBlock (gen, makePosition (0.0, bpm, true), 512, rate);

        gen.forgetPlace (stopFirst);
        std::vector<Event> all;
        const double start = 3.3;

        for (int block = 0; block < 20; ++block)
        {
            const auto events = runBlock (gen, makePosition (start + block * 512 * bpm / 60.0 / rate, bpm, true), 512, rate, block * 512);
            all.insert (all.end(), events.begin(), events.end());
        }

        ASSERT_FALSE (all.empty());
        EXPECT_EQ (count (all, stopByte), stopFirst ? 1 : 0);
        EXPECT_EQ (count (all, songPositionByte), 1);
        EXPECT_EQ (count (all, continueByte), 1);
        EXPECT_EQ (all[stopFirst ? 1 : 0].bytes, (std::vector<juce::uint8> { 0xf2, 14, 0 }));   // 3.5 quarter notes
    }
}

// A transport that plays but stands sends no relocation and no tick twice, however long it
// stands; moving on from where it stood, the ticks go on with the next one. One without a tempo
// gets one Stop and then nothing until the tempo is back.
TEST (MidiClockGen, AStandingTransportOrOneWithoutATempoIsNoRelocation)
{
    constexpr double rate = 44100.0, bpm = 120.0;
    constexpr int n = 256;
    const auto step = n * bpm / 60.0 / rate;

    MidiClockGen gen;
    std::vector<Event> all;
    double ppq = 0.0;
    juce::int64 sample = 0;

    auto run = [&] (const PositionInfo& p, bool moves)
    {
        const auto events = runBlock (gen, p, n, rate, sample);
        all.insert (all.end(), events.begin(), events.end());
        sample += n;
        if (moves)
            ppq += step;
        return events;
    };

    for (int i = 0; i < 50; ++i)
        run (makePosition (ppq, bpm, true), true);

    const auto ticksBefore = count (all, clockByte);
    all.clear();

    for (int i = 0; i < 200; ++i)
        run (makePosition (ppq, bpm, true), false);

    EXPECT_EQ (count (all, stopByte) + count (all, songPositionByte) + count (all, continueByte), 0) << "standing";
    EXPECT_LE (count (all, clockByte), 1) << "standing";
    const auto ticksStanding = count (all, clockByte);
    all.clear();

    for (int i = 0; i < 50; ++i)
        run (makePosition (ppq, bpm, true), true);

    EXPECT_EQ (count (all, stopByte) + count (all, songPositionByte) + count (all, continueByte), 0) << "moving on";

    // Every tick from the song's start up to where the host is now, once.
    EXPECT_EQ (ticksBefore + ticksStanding + count (all, clockByte), (int) std::ceil (ppq * 24.0 - 1e-9));
    all.clear();

    auto noTempo = makePosition (ppq, bpm, true);
    noTempo.setBpm ({});

    for (int i = 0; i < 100; ++i)
    {
        noTempo.setPpqPosition (ppq);
        run (noTempo, true);
    }

    EXPECT_EQ (statuses (all), (std::vector<juce::uint8> { stopByte })) << "without a tempo";
}

// A host that holds its transport in play reports a position that wobbles by a fraction of a
// millisecond; the wobble is no relocation. Blocks shorter than that tolerance still move on.
TEST (MidiClockGen, AStandingTransportThatWobblesIsNoRelocation)
{
    constexpr double rate = 48000.0, bpm = 120.0;
    const auto beatsPerMs = bpm / 60.0 / 1000.0;

    struct Case
    {
        const char* name;
        int blockSize;
        double wobbleMs;    // while it stands, alternating either way: twice this from block to block
    };

    const Case cases[] = {
        { "still", 256, 0.0 },
        { "a few samples", 256, 0.05 },
        { "a third of a millisecond", 256, 0.17 },
        { "just under the tolerance", 256, 0.45 },
        { "blocks shorter than the tolerance", 16, 0.2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiClockGen gen;
        std::vector<Event> all;
        double ppq = 0.0;
        juce::int64 sample = 0;
        const auto step = c.blockSize * bpm / 60.0 / rate;

        auto run = [&] (double at)
        {
            const auto events = runBlock (gen, makePosition (at, bpm, true), c.blockSize, rate, sample);
            all.insert (all.end(), events.begin(), events.end());
            sample += c.blockSize;
        };

        for (int i = 0; i < 2000; ++i, ppq += step)
            run (ppq);

        all.clear();

        for (int i = 0; i < 400; ++i)
            run (ppq + (i % 2 == 0 ? 1.0 : -1.0) * c.wobbleMs * beatsPerMs);

        EXPECT_EQ (count (all, stopByte) + count (all, songPositionByte) + count (all, continueByte), 0) << "standing";
        all.clear();

        for (int i = 0; i < 2000; ++i, ppq += step)
            run (ppq);

        EXPECT_EQ (count (all, stopByte) + count (all, songPositionByte) + count (all, continueByte), 0) << "moving on";
    }
}
