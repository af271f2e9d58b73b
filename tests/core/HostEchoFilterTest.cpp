// The memory of values lately reported to the host: which incoming values are echoes of them, at
// the window's edges and however many reports came between, what a value of the host's own makes
// it forget, and reports being written while the host's threads read and forget.

#include <gtest/gtest.h>
#include "HostEchoFilter.h"
#include "HostParameterMap.h"
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr juce::uint32 window = HostEchoFilter::windowMs;

/** The host's parameters, each with as many values as it can take. */
std::vector<int> hostSteps()
{
    std::vector<int> steps;

    for (int i = 0; i < HostParameterMap::numParameters; ++i)
        steps.push_back (HostParameterMap::getNumSteps (i));

    return steps;
}

TEST (HostEchoFilterTest, AnEchoIsAValueReportedWithinTheWindow)
{
    const juce::uint32 t = 50000;
    constexpr int knob = 3, bend = HostParameterMap::pitchBendIndex, pressure = HostParameterMap::channelPressureIndex;

    // The same value noted again, by another writer whose clock was read a little before or after
    // the first's (writers' readings are within the window of one another), or long after: the
    // later report stays.
    const struct { const char* what; juce::uint32 reportedAt; float reported; int index; float incoming; juce::uint32 at; bool echo;
                   std::optional<juce::uint32> againAt = {}; } cases[] = {
        { "at once",                         t, 0.5f,  knob, 0.5f,  t,                     true },
        { "at the window's end",             t, 0.5f,  knob, 0.5f,  t + window,            true },
        { "just after it",                   t, 0.5f,  knob, 0.5f,  t + window + 1,        false },
        { "a clock read before the report",  t, 0.5f,  knob, 0.5f,  t - 5,                 true },
        { "long before it",                  t, 0.5f,  knob, 0.5f,  t - window - 1,        false },
        { "another value",                   t, 0.5f,  knob, 0.25f, t + 1,                 false },
        { "the next step of a knob",         t, 128.0f / 255.0f, knob, 129.0f / 255.0f, t + 1, false },
        { "the next step of pitch bend",     t, 8192.0f / 16383.0f, bend, 8193.0f / 16383.0f, t + 1, false },
        { "pitch bend's own step",           t, 8192.0f / 16383.0f, bend, 8192.0f / 16383.0f, t + 1, true },
        { "another parameter",               t, 0.5f,  knob, 0.5f,  t + 1,                 false },
        { "negative zero is zero",           t, 0.0f,  knob, -0.0f, t + 1,                 true },
        { "beyond the end is the end",       t, 1.0f,  knob, 1.5f,  t + 1,                 true },
        { "across the clock's wrap",         0xffffff00u, 1.0f, pressure, 1.0f, 0x100u,   true },
        { "a whole wrap later",              t, 0.5f,  knob, 0.5f,  t + 0x80000000u,       false },
        { "again, a window earlier",         t, 0.5f,  knob, 0.5f,  t + window,            true,  t - window },
        { "again, a moment earlier",         t, 0.5f,  knob, 0.5f,  t + window,            true,  t - 5 },
        { "again, later",                    t, 0.5f,  knob, 0.5f,  t + window + 400,      true,  t + 500 },
        { "again, later, across the wrap",   0xffffff00u, 0.5f, knob, 0.5f, 0x100u + window, true, 0x100u },
        { "again, a window earlier, across the wrap", 0x100u, 0.5f, knob, 0.5f, 0x100u + window, true, 0x100u - window },
        { "again, 25 days on",               t, 0.5f,  knob, 0.5f,  t + 0x80000005u,       true,  t + 0x80000005u },
    };

    for (const auto& c : cases)
    {
        HostEchoFilter filter (hostSteps());
        filter.noteReported (c.index, c.reported, c.reportedAt);

        if (c.againAt)
            filter.noteReported (c.index, c.reported, *c.againAt);

        const auto asked = std::string (c.what) == "another parameter" ? c.index + 1 : c.index;
        EXPECT_EQ (filter.isEcho (asked, c.incoming, c.at), c.echo) << c.what;
    }
}

TEST (HostEchoFilterTest, NothingIsAnEchoBeforeAReportNorOutsideTheParameters)
{
    HostEchoFilter filter (hostSteps());

    // A fresh filter knows no value, not even 0 at time 0.
    for (const auto value : { 0.0f, 0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        EXPECT_FALSE (filter.isEcho (0, value, 0)) << value;
        EXPECT_FALSE (filter.mayBeEcho (0, value)) << value;
    }

    filter.noteReported (-1, 0.5f, 10);
    filter.noteReported (315, 0.5f, 10);
    filter.noteReported (7, std::numeric_limits<float>::quiet_NaN(), 10);

    for (const auto index : { -1, 315, 100000 })
        EXPECT_FALSE (filter.isEcho (index, 0.5f, 10)) << index;

    EXPECT_FALSE (filter.isEcho (7, std::numeric_limits<float>::quiet_NaN(), 10));
}

// A control swept on the synthesizer reports a value every few milliseconds, and the host may hand
// any of them back up to a second later. Every report made within the window is known, however
// many came after it, for every kind of parameter; one older than the window, whose value was not
// reported again since, is not.
TEST (HostEchoFilterTest, EveryReportWithinTheWindowIsKnownHoweverManyFollowed)
{
    const struct { const char* what; int index, stride; } sweeps[] = {
        { "a switch",      45, 1 },
        { "an octave",     36, 1 },
        { "the mod wheel", HostParameterMap::modWheelIndex, 1 },
        { "a knob",        0, 1 },
        { "pitch bend",    HostParameterMap::pitchBendIndex, 37 },
    };

    for (const auto& s : sweeps)
    {
        SCOPED_TRACE (s.what);
        HostEchoFilter filter (hostSteps());
        std::mt19937 random (7);
        const auto numValues = HostParameterMap::getNumSteps (s.index);
        std::uniform_int_distribution<juce::uint32> pace (1, 4);
        std::uniform_int_distribution<int> anyValue (0, numValues - 1);

        const auto valueOf = [&] (int v) { return (float) v / (float) (numValues - 1); };

        // Up and down, wherever the stride leaves it: more than a window's worth of reports.
        std::vector<int> swept;
        std::vector<juce::uint32> times;
        std::map<int, juce::uint32> lastReported;
        int position = 0, direction = 1, faults = 0;
        juce::uint32 now = 900;   // the clock wraps during pitch bend's sweep

        if (s.index == HostParameterMap::pitchBendIndex)
            now = 0u - 2000u;

        for (int n = 0; n < 1500; ++n)
        {
            now += pace (random);
            filter.noteReported (s.index, valueOf (position), now);
            swept.push_back (position);
            times.push_back (now);
            lastReported[position] = now;

            // Echoes from 1 to 500 reports behind, while within the window.
            for (const auto lag : { 1, 2, 16, 17, 23, 64, 100, 250, 500 })
                if (lag <= n && now - times[(size_t) (n - lag)] <= window && ! filter.isEcho (s.index, valueOf (swept[(size_t) (n - lag)]), now))
                    ++faults;

            // Any value: an echo exactly when it was reported within the window.
            const auto v = anyValue (random);
            const auto found = lastReported.find (v);
            const auto expected = found != lastReported.end() && now - found->second <= window;

            if (filter.isEcho (s.index, valueOf (v), now) != expected)
                ++faults;

            if (position + direction * s.stride < 0 || position + direction * s.stride >= numValues)
                direction = -direction;

            position += direction * s.stride;
        }

        EXPECT_EQ (faults, 0);
    }
}

TEST (HostEchoFilterTest, ForgettingAParameterLeavesItsLaterReportsAndTheOtherParameters)
{
    HostEchoFilter filter (hostSteps());

    for (const auto index : { 5, 6 })
        for (const auto value : { 0.25f, 0.5f })
            filter.noteReported (index, value, 100);

    filter.forget (5);
    filter.forget (-1);
    filter.forget (315);

    // However many reports follow the forget, their echoes are known: a sweep of the upper half.
    for (int v = 0; v < 126; ++v)
        filter.noteReported (5, (float) (130 + (v * 7) % 126) / 255.0f, 110 + (juce::uint32) v);

    filter.noteReported (5, 0.75f, 400);

    EXPECT_FALSE (filter.isEcho (5, 0.25f, 420)) << "reported before the forget only";
    EXPECT_FALSE (filter.mayBeEcho (5, 0.25f));
    EXPECT_TRUE (filter.isEcho (5, 0.75f, 420));
    EXPECT_TRUE (filter.isEcho (5, 130.0f / 255.0f, 420)) << "the first report after the forget";
    EXPECT_TRUE (filter.isEcho (6, 0.25f, 420));
    EXPECT_TRUE (filter.isEcho (6, 0.5f, 420));

    // Forgotten again: nothing of it is known, until it is reported again.
    filter.forget (5);
    EXPECT_FALSE (filter.isEcho (5, 0.75f, 420));
    filter.noteReported (5, 0.75f, 430);
    EXPECT_TRUE (filter.isEcho (5, 0.75f, 440));
}

//==============================================================================
// Several writers note reports (the message thread's part) while a reader looks for echoes and,
// as a value of the host's own does on the audio thread, forgets some parameters; the writers
// forget some of those too, racing the reader's looks at them. The clock moves on in phases, so
// that reports span several windows while the readings of writers noting at once stay within one
// window of each other; one seed's clock wraps at once, another's half way. The reader never takes
// a value that was not reported for an echo, and always finds a report it has heard of unless its
// parameter was (or, forgotten by a writer, may have been) forgotten since the report began; a
// writer finds its own report just noted. Once all are done, the parameters never forgotten hold
// what the same reports noted on one thread, phase by phase, leave (the latest report of each
// value). A forgotten one holds every value reported after its last forget, and nothing but
// reports within the window of the time asked that had not ended before some forget of it began:
// one that overlapped a forget may stand or not. Run under ThreadSanitizer for the races.
TEST (HostEchoFilterStress, WritersAndAReaderAgreeWithTheSerialResult)
{
    // Parameters of every size. The reader forgets the last four, the writers too the last two.
    const std::vector<int> steps { 16384, 256, 256, 256, 128, 128, 128, 7, 6, 4, 2, 2, 16384, 256, 128, 2 };
    const int numParameters = (int) steps.size();
    constexpr int firstForgotten = 12, firstForgottenByWriters = 14;
    constexpr int numWriters = 3, numPhases = 12, reportsPerPhase = 250;

    // Each phase's readings lie within its first 400 ms, and the next phase begins 300 ms on: the
    // run spans 3.7 s. A writer waits for the reader to open each phase, so that a report the
    // reader has heard of is at most a phase behind the writers.
    constexpr juce::uint32 phaseLength = 300, spread = 400;
    constexpr juce::uint32 span = (numPhases - 1) * phaseLength + spread;

    // Writers report even values only: an odd one was never reported. A report is logged and
    // published with the count of forgets of its parameter done before it began; its number counts
    // its writer's reports.
    struct Report { int index, step; juce::uint32 offset, forgetsSeen, number = 0; };
    using Counts = std::array<juce::uint32, numWriters>;

    const auto valueOf = [&] (int index, int step) { return (float) step / (float) (steps[(size_t) index] - 1); };
    const auto pack = [] (const Report& r)
    {
        return ((juce::uint64) r.forgetsSeen << 35) | ((juce::uint64) r.index << 30) | ((juce::uint64) r.step << 16) | r.offset;
    };
    const auto unpack = [] (juce::uint64 p)
    {
        return Report { (int) ((p >> 30) & 0x1f), (int) ((p >> 16) & 0x3fff), (juce::uint32) (p & 0xffff), (juce::uint32) (p >> 35) };
    };

    int checkedWhileWriting = 0;

    for (unsigned seed = 1; seed <= 16; ++seed)
    {
        const juce::uint32 base = seed == 1 ? 0u - 200u
                                : seed == 2 ? 0u - span / 2
                                            : (juce::uint32) std::mt19937 (seed)();
        SCOPED_TRACE ("seed " + std::to_string (seed) + ", base " + std::to_string (base));

        HostEchoFilter filter (steps);

        std::vector<std::atomic<juce::uint32>> forgetsDone ((size_t) numParameters);
        std::array<std::atomic<juce::uint64>, numWriters> published {};
        std::array<std::vector<std::vector<Report>>, numWriters> logs;   // by writer, then phase
        std::atomic<int> phase { 0 }, phasesDone { 0 }, faults { 0 }, checked { 0 };

        // How many reports each writer has noted and finished; each forgetter's forgets, with those
        // counts as it read them just before forgetting (by writer, the reader last).
        std::array<std::atomic<juce::uint32>, numWriters> finished {};
        std::array<std::vector<std::pair<int, Counts>>, numWriters + 1> forgetLogs;

        for (auto& p : published)
            p.store (~(juce::uint64) 0);

        for (auto& log : logs)
        {
            log.resize (numPhases);

            for (auto& inPhase : log)
                inPhase.reserve (reportsPerPhase);
        }

        const auto forget = [&] (int index, int forgetter)
        {
            Counts before;

            for (int w = 0; w < numWriters; ++w)
                before[(size_t) w] = finished[(size_t) w].load (std::memory_order_acquire);

            forgetLogs[(size_t) forgetter].push_back ({ index, before });
            filter.forget (index);
            forgetsDone[(size_t) index].fetch_add (1, std::memory_order_acq_rel);
        };

        std::vector<std::thread> writers;

        for (int w = 0; w < numWriters; ++w)
        {
            writers.emplace_back ([&, w]
            {
                std::mt19937 random (seed * 131u + (unsigned) w);
                // A few parameters often, so that one value is noted by several writers at once.
                std::uniform_int_distribution<int> hot (0, 2), any (0, numParameters - 1), kind (0, 3),
                                                   forgotten (firstForgottenByWriters, numParameters - 1), chance (0, 31);
                std::uniform_int_distribution<juce::uint32> offset (0, spread);

                for (int ph = 0; ph < numPhases; ++ph)
                {
                    while (phase.load() < ph)
                        std::this_thread::yield();

                    for (int i = 0; i < reportsPerPhase; ++i)
                    {
                        const auto index = kind (random) == 0 ? hot (random) : any (random);
                        const auto evenValues = (steps[(size_t) index] + 1) / 2;
                        const Report r { index,
                                         2 * std::uniform_int_distribution<int> (0, evenValues - 1) (random),
                                         (juce::uint32) ph * phaseLength + offset (random),
                                         forgetsDone[(size_t) index].load (std::memory_order_acquire),
                                         (juce::uint32) (ph * reportsPerPhase + i) };
                        const auto x = valueOf (r.index, r.step);

                        filter.noteReported (r.index, x, base + r.offset);
                        logs[(size_t) w][(size_t) ph].push_back (r);

                        // Its own report, just noted, of a parameter nothing forgets: later ones of the
                        // value are at most a phase on.
                        if (index < firstForgotten && ! (filter.isEcho (index, x, base + r.offset) && filter.isEcho (index, x, base + r.offset + window)))
                            ++faults;

                        finished[(size_t) w].store (r.number + 1, std::memory_order_release);
                        published[(size_t) w].store (pack (r), std::memory_order_release);

                        if (chance (random) == 0)
                            forget (forgotten (random), w);
                    }

                    ++phasesDone;
                }
            });
        }

        std::thread reader ([&]
        {
            std::mt19937 random (seed);
            std::uniform_int_distribution<int> any (0, numParameters - 1), writer (0, numWriters - 1),
                                               forgotten (firstForgotten, numParameters - 1), chance (0, 15);
            std::vector<juce::uint32> forgetsMade ((size_t) numParameters);

            // A writer's latest report: found, unless its parameter may have been forgotten since its
            // writer began it.
            const auto checkPublished = [&] (int w)
            {
                const auto p = published[(size_t) w].load (std::memory_order_acquire);

                if (p == ~(juce::uint64) 0)
                    return false;

                const auto r = unpack (p);

                if (r.index >= firstForgottenByWriters || forgetsMade[(size_t) r.index] != r.forgetsSeen)
                    return false;

                const auto x = valueOf (r.index, r.step);

                if (! filter.mayBeEcho (r.index, x) || ! filter.isEcho (r.index, x, base + r.offset)
                     || ! filter.isEcho (r.index, x, base + r.offset + window))
                    ++faults;

                return true;
            };

            for (;;)
            {
                const auto ph = phase.load();

                if (ph == numPhases)
                    break;

                // Never an echo: a value no writer reported.
                const auto index = any (random);
                const auto odd = 2 * std::uniform_int_distribution<int> (0, steps[(size_t) index] / 2 - 1) (random) + 1;

                if (filter.isEcho (index, valueOf (index, odd), base + (juce::uint32) ph * phaseLength) || filter.mayBeEcho (index, valueOf (index, odd)))
                    ++faults;

                if (checkPublished (writer (random)))
                    ++checked;

                // A value of the host's own.
                if (chance (random) == 0)
                {
                    const auto f = forgotten (random);
                    ++forgetsMade[(size_t) f];
                    forget (f, numWriters);
                }

                if (phasesDone.load() == numWriters * (ph + 1))
                    phase.store (ph + 1);
            }

            // Each writer's very last report is still known once all are done, unless forgotten.
            for (int w = 0; w < numWriters; ++w)
                if (! checkPublished (w) && unpack (published[(size_t) w].load()).index < firstForgotten)
                    ++faults;
        });

        for (auto& t : writers)
            t.join();

        reader.join();
        EXPECT_EQ (faults.load(), 0);

        // The same reports on one thread, phase by phase, writer after writer, with no forget.
        HostEchoFilter serial (steps);
        std::vector<std::map<int, std::vector<std::pair<int, Report>>>> reported ((size_t) numParameters);   // by writer
        std::vector<std::map<int, juce::uint32>> latestSinceLastForget ((size_t) numParameters);

        for (int ph = 0; ph < numPhases; ++ph)
        {
            for (int w = 0; w < numWriters; ++w)
            {
                for (const auto& r : logs[(size_t) w][(size_t) ph])
                {
                    serial.noteReported (r.index, valueOf (r.index, r.step), base + r.offset);
                    reported[(size_t) r.index][r.step].push_back ({ w, r });

                    if (r.forgetsSeen == forgetsDone[(size_t) r.index].load())
                        latestSinceLastForget[(size_t) r.index][r.step] = juce::jmax (latestSinceLastForget[(size_t) r.index][r.step], r.offset);
                }
            }
        }

        // A writer's reports numbered below these had ended before some forget of the parameter began.
        std::vector<Counts> endedBeforeAForget ((size_t) numParameters);

        for (const auto& log : forgetLogs)
            for (const auto& [index, counts] : log)
                for (int w = 0; w < numWriters; ++w)
                    endedBeforeAForget[(size_t) index][(size_t) w] = juce::jmax (endedBeforeAForget[(size_t) index][(size_t) w], counts[(size_t) w]);

        // Across the whole run, a window either side, at times that fall between the phases' own.
        std::vector<juce::uint32> checkOffsets;

        for (juce::uint32 k = 0; k * 173 <= span + 2 * window + 14; ++k)
            checkOffsets.push_back (0u - window - 7 + k * 173);

        int differences = 0;

        for (int index = 0; index < numParameters; ++index)
        {
            for (int step = 0; step < steps[(size_t) index]; ++step)
            {
                const auto x = valueOf (index, step);

                for (const auto at : checkOffsets)
                {
                    const auto echo = filter.isEcho (index, x, base + at);

                    if (index < firstForgotten)
                    {
                        differences += echo != serial.isEcho (index, x, base + at) ? 1 : 0;
                    }
                    else if (echo)
                    {
                        const auto& ofValue = reported[(size_t) index][step];
                        const auto mayStand = [&] (const std::pair<int, Report>& wr)
                        {
                            const auto& [w, r] = wr;
                            return r.number >= endedBeforeAForget[(size_t) index][(size_t) w] && (at - r.offset <= window || r.offset - at <= window);
                        };

                        differences += std::any_of (ofValue.begin(), ofValue.end(), mayStand) ? 0 : 1;
                    }
                }

                if (index < firstForgotten && filter.mayBeEcho (index, x) != serial.mayBeEcho (index, x))
                    ++differences;

                if (const auto found = latestSinceLastForget[(size_t) index].find (step);
                    found != latestSinceLastForget[(size_t) index].end() && ! filter.isEcho (index, x, base + found->second + window))
                    ++differences;
            }
        }

        EXPECT_EQ (differences, 0);
        checkedWhileWriting += checked.load();
    }

    // A busy machine may keep the reader away while one seed's writers run, but not through all.
    EXPECT_GT (checkedWhileWriting, 0) << "the reader never saw a report while the writers ran";
}
} // namespace
