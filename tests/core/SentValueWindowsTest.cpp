// The windows during which a value the plug-in sent may still be on its way to the synthesizer,
// noted by several threads at once (the audio thread's automation, the editor's controls) while
// the message thread asks: whatever order the stores land in, each parameter's window ends with
// the latest end any writer noted, as one writer noting them all in turn would leave it. Runs on
// both sides of the clock's wrap. Meant for ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include "SentValueWindows.h"
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr juce::uint64 wrap = (juce::uint64) 1 << 32;

struct Note
{
    int parameter;
    juce::uint64 now;   // on a clock that does not wrap; the windows are given its low 32 bits
    juce::uint32 window;
};
} // namespace

TEST (SentValueWindowsTest, WritersAtOnceLeaveEachWindowEndingWithTheLatestNoted)
{
    constexpr int numWriters = 4, notesPerWriter = 2000, numUsed = 3;

    // Near the start of the clock and across its wrap; writers' readings within a few hundred ms
    // of one another, as threads reading one clock just before noting are.
    const juce::uint64 bases[] = { 1000, wrap - 700 };

    for (int seed = 0; seed < 200; ++seed)
    {
        const auto base = bases[seed % 2];
        SCOPED_TRACE ("seed " + std::to_string (seed) + ", base " + std::to_string (base));

        std::mt19937 random ((unsigned) seed);
        std::vector<std::vector<Note>> notes ((size_t) numWriters);

        // Each writer's clock goes on as it notes, as a thread's does, so that the latest ends
        // come last from every writer at once; now and then a window beyond the longest.
        for (auto& writer : notes)
            for (int i = 0; i < notesPerWriter; ++i)
                writer.push_back ({ (int) (random() % numUsed), base + (juce::uint64) (i * 400 / notesPerWriter) + random() % 4,
                                    (juce::uint32) (random() % 50 == 0 ? 1200 + random() % 400 : 200 + random() % 8) });

        SentValueWindows windows;
        std::atomic<bool> go { false }, writing { true };
        std::vector<std::thread> threads;

        for (auto& writer : notes)
            threads.emplace_back ([&windows, &go, &writer]
            {
                while (! go.load()) {}

                for (auto& n : writer)
                    windows.noteSent (n.parameter, (juce::uint32) n.now, n.window);
            });

        std::thread reader ([&windows, &go, &writing, base]
        {
            while (! go.load()) {}

            for (juce::uint32 t = 0; writing.load(); ++t)
                windows.isOpen ((int) (t % (juce::uint32) numUsed), (juce::uint32) (base + t % 1600));
        });

        go = true;

        for (auto& t : threads)
            t.join();

        writing = false;
        reader.join();

        // The serial result: each parameter's latest end, a window cut to the longest.
        juce::uint64 ends[numUsed] = {};

        for (auto& writer : notes)
            for (auto& n : writer)
                ends[n.parameter] = std::max (ends[n.parameter],
                                              n.now + std::min (n.window, SentValueWindows::longestWindowMs));

        for (int p = 0; p < SentValueWindows::numParameters; ++p)
        {
            if (p < numUsed)
            {
                EXPECT_TRUE (windows.isOpen (p, (juce::uint32) (ends[p] - 1))) << "parameter " << p;
                EXPECT_FALSE (windows.isOpen (p, (juce::uint32) ends[p])) << "parameter " << p;
            }
            else
            {
                EXPECT_FALSE (windows.isOpen (p, (juce::uint32) (base + 200))) << "never noted: " << p;
            }
        }
    }
}
