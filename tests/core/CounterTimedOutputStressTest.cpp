// The output the framework's devices are seen through, with its own release thread, on a clock that
// crosses the counter's wrap for real: senders on several threads hand messages over one at a time
// (as the ports do under their lock) while the release thread hands what was held near the wrap to
// the framework's queue. Meant to run under ThreadSanitizer as well as plainly.

#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>
#include "MidiDeviceBackend.h"

namespace
{
constexpr double wrapMs = MillisecondCounterExtension::wrapMs;

/** The framework's output as far as its queue goes: what was queued, for which counter time, and
    when on the clock that never wraps. */
class QueueRecorder final : public MidiOutputDevice
{
public:
    struct Queued
    {
        int number;
        double counterTime, queuedAt;
    };

    explicit QueueRecorder (std::function<double()> c) : clock (std::move (c)) {}

    void startBackgroundThread() override   {}
    void stopBackgroundThread() override    {}
    void clearAllPendingMessages() override {}
    void sendMessageNow (const juce::MidiMessage&) override  { ++writtenAtOnce; }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double start, double samplesPerSecond) override
    {
        const auto now = clock();
        const std::lock_guard<std::mutex> l (mutex);

        for (const auto e : buffer)
            queued.push_back ({ (e.data[1] << 7) | e.data[2], start + 1000.0 * e.samplePosition / samplesPerSecond, now });
    }

    std::vector<Queued> get() const
    {
        const std::lock_guard<std::mutex> l (mutex);
        return queued;
    }

    std::atomic<int> writtenAtOnce { 0 };

private:
    const std::function<double()> clock;
    mutable std::mutex mutex;
    std::vector<Queued> queued;
};
} // namespace

TEST (CounterTimedOutputStressTest, HandOversAndTheReleaseThreadKeepOneOrderAcrossTheWrap)
{
    constexpr int senders = 3;

    for (int seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        const auto origin = juce::Time::getMillisecondCounterHiRes();
        const auto startAt = wrapMs - 150.0;
        const auto now = [origin, startAt] { return startAt + juce::Time::getMillisecondCounterHiRes() - origin; };

        auto recorder = std::make_unique<QueueRecorder> (now);
        auto& queue = *recorder;
        CounterTimedOutput output (std::move (recorder), now);
        output.startBackgroundThread();

        // The ports' lock, and their rule that no message is timed before the one handed over last.
        std::mutex portLock;
        int next = 0;
        double latest = 0;
        std::vector<double> handedTimes;

        std::vector<std::thread> threads;
        for (int t = 0; t < senders; ++t)
        {
            threads.emplace_back ([&, t]
            {
                std::mt19937 random ((unsigned) (seed * 100 + t));
                std::uniform_real_distribution<double> delay (0.0, 400.0);
                std::uniform_int_distribution<int> pause (0, 1500);

                while (now() < wrapMs + 350.0)
                {
                    {
                        const std::lock_guard<std::mutex> l (portLock);
                        latest = juce::jmax (latest, now() + (random() % 3 == 0 ? delay (random) : 0.0));
                        juce::MidiBuffer b;
                        b.addEvent (juce::MidiMessage (0xa0, (next >> 7) & 0x7f, next & 0x7f), 0);
                        ++next;
                        handedTimes.push_back (latest);
                        output.sendBlockOfMessages (b, latest, 1000.0);
                    }

                    std::this_thread::sleep_for (std::chrono::microseconds (pause (random)));
                }
            });
        }

        for (auto& t : threads)
            t.join();

        // What was held goes once the stretch after the wrap has ended.
        for (int i = 0; i < 2000 && output.getReleaseTime() < std::numeric_limits<double>::infinity(); ++i)
            juce::Thread::sleep (1);

        const auto queued = queue.get();
        ASSERT_EQ ((int) queued.size(), next) << "lost or doubled";
        EXPECT_EQ (queue.writtenAtOnce.load(), 0);

        auto previous = -1.0;

        for (size_t i = 0; i < queued.size(); ++i)
        {
            const auto& q = queued[i];
            ASSERT_EQ (q.number, (int) i) << "out of the order handed over";

            // Back on the clock that never wraps: the counter's time in the round it was queued in.
            const auto round = std::floor (q.queuedAt / wrapMs) * wrapMs;
            const auto time = round + q.counterTime;
            SCOPED_TRACE ("message " + std::to_string (i) + " queued at the wrap " + std::to_string (q.queuedAt - wrapMs)
                          + " ms for " + std::to_string (time - wrapMs));

            EXPECT_GE (time, previous) << "would overtake the one before it";
            EXPECT_GE (time, handedTimes[i]) << "early";
            EXPECT_GE (q.counterTime, 0.0);
            EXPECT_LT (q.counterTime, wrapMs);

            // Nothing the framework's thread could reach near the wrap: queued before it only for
            // well before it, and after it only once the stretch after it has ended.
            if (q.queuedAt < wrapMs)
                EXPECT_LT (time, wrapMs - CounterTimedOutput::beforeWrapMs);
            else
                EXPECT_GE (q.queuedAt, wrapMs + CounterTimedOutput::afterWrapMs);

            previous = time;
        }
    }
}
