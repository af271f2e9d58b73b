// The output the framework's devices are seen through, on a clock that crosses the counter's wrap
// for real: senders on several threads hand messages over one at a time (as the ports do under
// their lock, each with a start read before it took the lock, some kept waiting for it as a
// deferred message is), while what was held near the wrap is released by the output's own thread
// or by its owner's, and by the hand-overs themselves. What reaches the framework's queue is then
// compared with a replay of the same hand-overs and releases on one thread. Meant to run under
// ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>
#include "MidiDeviceBackend.h"

namespace
{
constexpr double wrapMs = MillisecondCounterExtension::wrapMs;

// The output's last reading of the clock on this thread, and whether this thread hands over.
thread_local double lastReading = 0;
thread_local bool handsOver = false;

/** The framework's output as far as its queue goes: what was queued, for which counter time, at
    which reading of the output's clock, and whether by a release on a thread of its own. */
class QueueRecorder final : public MidiOutputDevice
{
public:
    struct Queued
    {
        int number;
        double counterTime, reading;
        bool byReleaseThread;

        bool operator== (const Queued& o) const
        {
            return number == o.number && counterTime == o.counterTime && reading == o.reading
                    && byReleaseThread == o.byReleaseThread;
        }
    };

    void startBackgroundThread() override   {}
    void stopBackgroundThread() override    {}
    void clearAllPendingMessages() override {}
    void sendMessageNow (const juce::MidiMessage&) override  { ++writtenAtOnce; }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double start, double samplesPerSecond) override
    {
        const std::lock_guard<std::mutex> l (mutex);

        for (const auto e : buffer)
            queued.push_back ({ (e.data[1] << 7) | e.data[2], start + 1000.0 * e.samplePosition / samplesPerSecond,
                                lastReading, ! handsOver });
    }

    std::vector<Queued> get() const
    {
        const std::lock_guard<std::mutex> l (mutex);
        return queued;
    }

    std::atomic<int> writtenAtOnce { 0 };

private:
    mutable std::mutex mutex;
    std::vector<Queued> queued;
};

struct HandOver
{
    int number;
    double reading, time;   // the output's reading of the clock, and the time given
};

juce::MidiBuffer numbered (int n)
{
    juce::MidiBuffer b;
    b.addEvent (juce::MidiMessage (0xa0, (n >> 7) & 0x7f, n & 0x7f), 0);
    return b;
}

using Release = CounterTimedOutput::Release;

struct Config
{
    double wrap;
    Release release;
    int delayOneIn;   // 0: never a MIDI delay
    unsigned seed;
};

std::string describe (const Config& c)
{
    return "wrap " + std::to_string ((int) (c.wrap / wrapMs))
         + (c.release == Release::ownThread ? ", its own release thread" : ", released by its owner")
         + ", delay " + (c.delayOneIn == 0 ? std::string ("never") : "one in " + std::to_string (c.delayOneIn))
         + ", seed " + std::to_string (c.seed);
}

struct Result
{
    std::vector<QueueRecorder::Queued> queued;
    std::vector<HandOver> handOvers;
    int writtenAtOnce = 0;
};

constexpr double quietFrom = CounterTimedOutput::afterWrapMs - 20, quietUntil = CounterTimedOutput::afterWrapMs + 200;
constexpr double runUntil = quietUntil + 100;
constexpr double slackMs = 150;   // a thread kept from running by a loaded machine

Result run (const Config& c)
{
    constexpr int senders = 3;
    const auto origin = juce::Time::getMillisecondCounterHiRes();
    const auto startAt = c.wrap - CounterTimedOutput::beforeWrapMs - 30.0;
    const auto now = [origin, startAt] { return startAt + juce::Time::getMillisecondCounterHiRes() - origin; };

    auto recorder = std::make_unique<QueueRecorder>();
    auto& queue = *recorder;
    CounterTimedOutput output (std::move (recorder), [now] { return lastReading = now(); }, c.release);
    output.startBackgroundThread();

    // The ports' lock, and their rule that no message is timed before the one handed over last.
    std::mutex portLock;
    double latest = 0;
    Result result;
    std::atomic<bool> sending { true };

    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t)
    {
        threads.emplace_back ([&, t]
        {
            handsOver = true;
            std::mt19937 random (c.seed * 100 + (unsigned) t);
            std::uniform_real_distribution<double> delay (0.0, 400.0);
            std::uniform_int_distribution<int> pause (0, 1500), stale (0, 2000);

            while (now() < c.wrap + runUntil)
            {
                // Its own release thread is left to release on its own in half the runs: nothing
                // is handed over then. In the others it races the senders.
                const auto fromWrap = now() - c.wrap;
                if (c.release == Release::ownThread && c.seed % 2 == 1 && fromWrap >= quietFrom && fromWrap < quietUntil)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    continue;
                }

                // The start is read before the ports' lock is taken; one in three is kept waiting
                // for it, as a message deferred while another thread holds the lock is.
                const auto start = now();

                if (random() % 3 == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (stale (random)));

                {
                    const std::lock_guard<std::mutex> l (portLock);
                    const auto delayed = c.delayOneIn > 0 && random() % (unsigned) c.delayOneIn == 0;
                    latest = juce::jmax (latest, start + (delayed ? delay (random) : 0.0));
                    const auto number = (int) result.handOvers.size();
                    output.sendBlockOfMessages (numbered (number), latest, 1000.0);
                    result.handOvers.push_back ({ number, lastReading, latest });
                }

                std::this_thread::sleep_for (std::chrono::microseconds (pause (random)));
            }
        });
    }

    if (c.release == Release::byOwner)
    {
        threads.emplace_back ([&]
        {
            std::mt19937 random (c.seed);
            std::uniform_int_distribution<int> pause (0, 3000);

            while (sending)
            {
                output.releaseHeld();
                std::this_thread::sleep_for (std::chrono::microseconds (pause (random)));
            }
        });
    }

    for (int t = 0; t < senders; ++t)
        threads[(size_t) t].join();

    sending = false;

    for (auto& t : threads)
        if (t.joinable())
            t.join();

    // Whatever the last hand-overs left held goes once the stretch after the wrap has ended.
    if (c.release == Release::byOwner)
        output.releaseHeld();

    result.queued = queue.get();
    result.writtenAtOnce = queue.writtenAtOnce.load();
    return result;
}

/** The same hand-overs and releases, at the same readings of the clock, on one thread. */
std::vector<QueueRecorder::Queued> replay (const Result& r)
{
    // A release by another thread queued what was held, in one piece: it came after the hand-over
    // of the last of them and before the next hand-over.
    std::vector<std::pair<int, double>> releases;   // after the hand-over of that number, at that reading

    for (size_t i = 0; i < r.queued.size(); ++i)
    {
        const auto& q = r.queued[i];
        const auto ends = i + 1 == r.queued.size() || ! r.queued[i + 1].byReleaseThread
                           || r.queued[i + 1].reading != q.reading;
        if (q.byReleaseThread && ends)
            releases.emplace_back (q.number, q.reading);
    }

    auto recorder = std::make_unique<QueueRecorder>();
    auto& queue = *recorder;
    double clock = r.handOvers.empty() ? 0.0 : r.handOvers.front().reading;
    CounterTimedOutput output (std::move (recorder), [&clock] { return lastReading = clock; }, Release::byOwner);
    output.startBackgroundThread();
    auto release = releases.begin();

    const auto releaseUpTo = [&] (int number)
    {
        for (; release != releases.end() && release->first <= number; ++release)
        {
            handsOver = false;
            clock = release->second;
            output.releaseHeld();
            handsOver = true;
        }
    };

    handsOver = true;

    for (const auto& h : r.handOvers)
    {
        releaseUpTo (h.number - 1);
        clock = h.reading;
        output.sendBlockOfMessages (numbered (h.number), h.time, 1000.0);
    }

    releaseUpTo (std::numeric_limits<int>::max());
    handsOver = false;
    return queue.get();
}

void check (const Config& c, const Result& r)
{
    SCOPED_TRACE (describe (c));
    const auto wrap = c.wrap;
    ASSERT_EQ (r.queued.size(), r.handOvers.size()) << "lost or doubled";
    EXPECT_EQ (r.writtenAtOnce, 0);

    auto previous = -1.0;

    for (size_t i = 0; i < r.queued.size(); ++i)
    {
        const auto& q = r.queued[i];
        ASSERT_EQ (q.number, (int) i) << "queued out of the order handed over";

        // Back on the clock that never wraps: the counter's time in the round it was queued in.
        const auto time = std::floor (q.reading / wrapMs) * wrapMs + q.counterTime;
        const auto handed = r.handOvers[i].time;
        SCOPED_TRACE ("message " + std::to_string (i) + " handed over for " + std::to_string (handed - wrap)
                      + " ms from the wrap, queued at " + std::to_string (q.reading - wrap) + " for " + std::to_string (time - wrap));

        // The framework's thread sends by time, equal times in the order queued.
        EXPECT_GE (time, previous) << "sent ahead of one handed over before it";
        EXPECT_GE (time, handed) << "early";
        EXPECT_GE (q.counterTime, 0.0);
        EXPECT_LT (q.counterTime, wrapMs);

        // Nothing the framework's thread could reach near the wrap: queued before it only for
        // well before it, and after it only once the stretch after it has ended; and nothing
        // held past that stretch.
        if (q.reading < wrap)
            EXPECT_LT (time, wrap - CounterTimedOutput::beforeWrapMs);
        else
            EXPECT_GE (q.reading, wrap + CounterTimedOutput::afterWrapMs);

        EXPECT_LE (q.reading, juce::jmax (handed, wrap + CounterTimedOutput::afterWrapMs) + slackMs) << "held too long";
        previous = time;
    }

    EXPECT_TRUE (r.queued == replay (r)) << "not what the same hand-overs and releases make one at a time";
}
} // namespace

TEST (CounterTimedOutputStressTest, HandOversAndReleasesKeepOneOrderAcrossTheWrap)
{
    constexpr unsigned seeds = 6;

    // The runs of one wrap and delay side by side, each on a clock of its own.
    for (const auto wrap : { wrapMs, 2 * wrapMs })
    for (const auto delayOneIn : { 0, 3, 1000 })
    {
        std::vector<Config> configs;
        for (const auto release : { Release::ownThread, Release::byOwner })
            for (unsigned seed = 1; seed <= seeds; ++seed)
                configs.push_back ({ wrap, release, delayOneIn, seed });

        std::vector<Result> results (configs.size());
        std::vector<std::thread> runs;
        for (size_t i = 0; i < configs.size(); ++i)
            runs.emplace_back ([&, i] { results[i] = run (configs[i]); });

        for (auto& t : runs)
            t.join();

        for (size_t i = 0; i < configs.size(); ++i)
            check (configs[i], results[i]);
    }
}
