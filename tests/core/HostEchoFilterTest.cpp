// The memory of values lately reported to the host: which incoming values are echoes of them,
// at the window's edges, and with reports being written while the host's threads read.

#include <gtest/gtest.h>
#include "HostEchoFilter.h"
#include <array>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr juce::uint32 window = HostEchoFilter::windowMs;
constexpr int kept = HostEchoFilter::reportsPerParameter;

TEST (HostEchoFilterTest, AnEchoIsAValueReportedWithinTheWindow)
{
    const juce::uint32 t = 50000;

    const struct { const char* what; juce::uint32 reportedAt; float reported; int index; float incoming; juce::uint32 at; bool echo; } cases[] = {
        { "at once",                         t, 0.5f,  3, 0.5f,  t,                     true },
        { "at the window's end",             t, 0.5f,  3, 0.5f,  t + window,            true },
        { "just after it",                   t, 0.5f,  3, 0.5f,  t + window + 1,        false },
        { "a clock read before the report",  t, 0.5f,  3, 0.5f,  t - 5,                 true },
        { "long before it",                  t, 0.5f,  3, 0.5f,  t - window - 1,        false },
        { "another value",                   t, 0.5f,  3, 0.25f, t + 1,                 false },
        { "another parameter",               t, 0.5f,  3, 0.5f,  t + 1,                 false },
        { "negative zero is zero",           t, 0.0f,  3, -0.0f, t + 1,                 true },
        { "across the clock's wrap",         0xffffff00u, 1.0f, 314, 1.0f, 0x100u,        true },
        { "a whole wrap later",              t, 0.5f,  3, 0.5f,  t + 0x80000000u,       false },
    };

    for (const auto& c : cases)
    {
        HostEchoFilter filter (315);
        filter.noteReported (c.index, c.reported, c.reportedAt);
        const auto asked = std::string (c.what) == "another parameter" ? c.index + 1 : c.index;
        EXPECT_EQ (filter.isEcho (asked, c.incoming, c.at), c.echo) << c.what;
    }
}

TEST (HostEchoFilterTest, NothingIsAnEchoBeforeAReportNorOutsideTheParameters)
{
    HostEchoFilter filter (315);

    // A fresh filter knows no value, not even 0 at time 0.
    for (const auto value : { 0.0f, 0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_FALSE (filter.isEcho (0, value, 0)) << value;

    filter.noteReported (-1, 0.5f, 10);
    filter.noteReported (315, 0.5f, 10);
    filter.noteReported (7, std::numeric_limits<float>::quiet_NaN(), 10);

    for (const auto index : { -1, 315, 100000 })
        EXPECT_FALSE (filter.isEcho (index, 0.5f, 10)) << index;

    EXPECT_FALSE (filter.isEcho (7, std::numeric_limits<float>::quiet_NaN(), 10));
}

TEST (HostEchoFilterTest, TheLastReportsOfEachParameterAreKnownNotOnlyTheLatest)
{
    HostEchoFilter filter (315);
    const auto valueOf = [] (int n) { return (float) n / 255.0f; };

    // A knob turned quickly: more reports than are kept, all within the window.
    const int reports = kept + 4;
    for (int n = 0; n < reports; ++n)
        filter.noteReported (0, valueOf (n), 1000 + (juce::uint32) n);

    const auto now = 1000u + (juce::uint32) reports;

    for (int n = 0; n < reports; ++n)
        EXPECT_EQ (filter.isEcho (0, valueOf (n), now), n >= reports - kept) << "report " << n;

    // Another parameter's reports take nothing away.
    for (int n = 0; n < 3 * kept; ++n)
        filter.noteReported (1, 0.5f, now);

    EXPECT_TRUE (filter.isEcho (0, valueOf (reports - 1), now));
    EXPECT_TRUE (filter.isEcho (0, valueOf (reports - kept), now));
}

TEST (HostEchoFilterTest, ForgettingAParameterLeavesItsLaterReportsAndTheOtherParameters)
{
    HostEchoFilter filter (315);

    for (const auto index : { 5, 6 })
        for (const auto value : { 0.25f, 0.5f })
            filter.noteReported (index, value, 100);

    filter.forget (5);
    filter.forget (-1);
    filter.forget (315);
    filter.noteReported (5, 0.75f, 110);

    EXPECT_FALSE (filter.isEcho (5, 0.25f, 120));
    EXPECT_FALSE (filter.isEcho (5, 0.5f, 120));
    EXPECT_TRUE (filter.isEcho (5, 0.75f, 120));
    EXPECT_TRUE (filter.isEcho (6, 0.25f, 120));
    EXPECT_TRUE (filter.isEcho (6, 0.5f, 120));
}

//==============================================================================
// Reports written from several threads while another reads. Each writer owns some parameters, whose
// reports it alone makes, and all of them also report a few shared parameters. A reader never takes
// a value that was not reported for the parameter, and always recognises a report of an owned
// parameter that fewer than the kept number of its parameter's reports have followed; a writer
// finds its own report of a shared parameter unless enough others may have taken its slot since,
// so that two writers never take one slot. Once all are done, the owned parameters know what a
// replay of the same reports on one thread leaves known. Run under ThreadSanitizer for the races.
TEST (HostEchoFilterStress, WritersAndAReaderAgreeOnWhatWasReported)
{
    constexpr int numParameters = 315;
    constexpr int numWriters = 3;
    constexpr int firstShared = 300;
    constexpr int reportsPerWriter = 4000;

    // Writers report even steps only; an odd step was never reported.
    const auto valueOf = [] (int step) { return (float) step / 256.0f; };

    int checkedWhileWriting = 0;

    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        HostEchoFilter filter (numParameters);

        // Reports made of each owned parameter (counted after each is noted), and each writer's
        // last report of one: parameter, value step and the count it was made at.
        std::array<std::atomic<juce::uint32>, numParameters> made {};
        std::array<std::atomic<juce::uint32>, numParameters - firstShared> sharedMade {};
        std::array<std::atomic<juce::uint64>, numWriters> published {};
        std::atomic<int> writersDone { 0 };
        std::atomic<bool> readerRunning { false };
        std::atomic<int> faults { 0 }, checked { 0 };
        const juce::uint32 now = 7000;

        for (auto& p : published)
            p.store (~(juce::uint64) 0);

        // Each writer's reports of its owned parameters in order, to be replayed on one thread.
        struct Report { int index, step; juce::uint32 time; };
        std::array<std::vector<Report>, numWriters> logs;

        for (auto& log : logs)
            log.reserve (reportsPerWriter);

        std::vector<std::thread> writers;

        for (int w = 0; w < numWriters; ++w)
        {
            writers.emplace_back ([&, w]
            {
                std::mt19937 random (seed * 131u + (unsigned) w);
                // A few owned parameters often, so that their reports pile up and wrap around.
                std::uniform_int_distribution<int> hot (0, 3), owned (0, firstShared / numWriters - 1),
                                                   shared (firstShared, numParameters - 1), step (0, 127), kind (0, 2);

                while (! readerRunning.load())
                    std::this_thread::yield();

                for (int i = 0; i < reportsPerWriter; ++i)
                {
                    const auto s = 2 * step (random);
                    const auto k = kind (random);

                    if (k == 2)
                    {
                        // Counted before it is made: a report that takes this one's slot was counted
                        // after it, unless its writer was between counting and making it; each
                        // other writer can be there once.
                        const auto index = shared (random);
                        auto& count = sharedMade[(size_t) (index - firstShared)];
                        const auto before = count.fetch_add (1, std::memory_order_acq_rel);
                        filter.noteReported (index, valueOf (s), now + (juce::uint32) (i % 50));
                        const auto echo = filter.isEcho (index, valueOf (s), now);
                        const auto others = count.load (std::memory_order_acquire) - before - 1;

                        if (others + (juce::uint32) (numWriters - 1) < (juce::uint32) kept && ! echo)
                            ++faults;

                        continue;
                    }

                    const auto index = (k == 0 ? hot (random) : owned (random)) * numWriters + w;
                    filter.noteReported (index, valueOf (s), now + (juce::uint32) (i % 50));
                    logs[(size_t) w].push_back ({ index, s, now + (juce::uint32) (i % 50) });
                    const auto count = made[(size_t) index].fetch_add (1, std::memory_order_acq_rel) + 1;

                    // The writer's own report, just made, of a parameter only it reports.
                    if (! filter.isEcho (index, valueOf (s), now))
                        ++faults;

                    published[(size_t) w].store (((juce::uint64) count << 32) | ((juce::uint64) index << 16) | (juce::uint64) s,
                                                 std::memory_order_release);
                }

                ++writersDone;
            });
        }

        std::thread reader ([&]
        {
            std::mt19937 random (seed);
            std::uniform_int_distribution<int> any (0, numParameters - 1), oddStep (0, 127), writer (0, numWriters - 1);
            readerRunning = true;

            // A writer's last report of an owned parameter, unless too many have followed it.
            const auto checkPublished = [&] (int w)
            {
                const auto p = published[(size_t) w].load (std::memory_order_acquire);

                if (p == ~(juce::uint64) 0)
                    return false;

                const auto count = (juce::uint32) (p >> 32);
                const auto index = (int) ((p >> 16) & 0xffff);
                const auto s = (int) (p & 0xffff);
                const auto echo = filter.isEcho (index, valueOf (s), now + 20);
                const auto since = made[(size_t) index].load (std::memory_order_acquire) - count;

                // Its writer may be noting one more report of the parameter, not yet counted.
                if (since + 1 >= (juce::uint32) kept)
                    return false;

                if (! echo)
                    ++faults;

                return true;
            };

            while (writersDone.load() < numWriters)
            {
                // Never an echo: a value no writer reported.
                if (filter.isEcho (any (random), valueOf (2 * oddStep (random) + 1), now))
                    ++faults;

                if (checkPublished (writer (random)))
                    ++checked;
            }

            // Each writer's very last report is still known once all are done.
            for (int w = 0; w < numWriters; ++w)
                if (! checkPublished (w))
                    ++faults;
        });

        for (auto& t : writers)
            t.join();

        reader.join();
        EXPECT_EQ (faults.load(), 0) << "seed " << seed;

        // Only its writer reports an owned parameter, so its reports end as they would had every
        // report been made on one thread: the same values known, however the writers interleaved.
        HostEchoFilter serial (numParameters);

        for (const auto& log : logs)
            for (const auto& r : log)
                serial.noteReported (r.index, valueOf (r.step), r.time);

        int differences = 0;

        for (int index = 0; index < firstShared; ++index)
            for (int s = 0; s < 256; ++s)
                if (filter.mayBeEcho (index, valueOf (s)) != serial.mayBeEcho (index, valueOf (s))
                     || filter.isEcho (index, valueOf (s), now + 20) != serial.isEcho (index, valueOf (s), now + 20))
                    ++differences;

        EXPECT_EQ (differences, 0) << "seed " << seed;
        checkedWhileWriting += checked.load();
    }

    // A busy machine may keep the reader away while one seed's writers run, but not through all.
    EXPECT_GT (checkedWhileWriting, 0) << "the reader never saw a report while the writers ran";
}
} // namespace
