// The output that keeps the framework's queue clear of the counter's wrap, on a clock the test sets:
// what it queues, for which time, and in which order the framework's thread would send it (by
// time, equal times in the order queued, as MidiOutput::sendBlockOfMessages sorts its queue).

#include <gtest/gtest.h>
#include <algorithm>
#include <future>
#include <numeric>
#include <thread>
#include "MidiDeviceBackend.h"

namespace
{
constexpr double wrapMs = MillisecondCounterExtension::wrapMs;

/** A message that carries its number in its bytes. */
juce::MidiMessage numbered (int n)  { return juce::MidiMessage (0xa0, (n >> 7) & 0x7f, n & 0x7f); }

/** The framework's output as far as its queue goes: each message with its time on the clock that
    never wraps (the counter's time in the round the clock was in when it was queued). */
class QueueDouble final : public MidiOutputDevice
{
public:
    struct Queued
    {
        int number;
        double time, queuedAt;
    };

    explicit QueueDouble (const double& n) : now (n) {}

    void startBackgroundThread() override   {}
    void stopBackgroundThread() override    {}
    void clearAllPendingMessages() override { queued.clear(); }
    void sendMessageNow (const juce::MidiMessage&) override {}

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double start, double samplesPerSecond) override
    {
        const auto round = std::floor (now / wrapMs) * wrapMs;

        for (const auto e : buffer)
            queued.push_back ({ (e.data[1] << 7) | e.data[2], round + start + 1000.0 * e.samplePosition / samplesPerSecond, now });
    }

    /** The numbers in the order the framework's thread sends them. */
    std::vector<int> sendingOrder() const
    {
        auto sorted = queued;
        std::stable_sort (sorted.begin(), sorted.end(), [] (const Queued& a, const Queued& b) { return a.time < b.time; });
        std::vector<int> numbers;
        for (const auto& q : sorted)
            numbers.push_back (q.number);
        return numbers;
    }

    const double& now;
    std::vector<Queued> queued;
};

/** The output released by its owner, on a clock the test sets. */
struct Fixture
{
    Fixture()
    {
        auto q = std::make_unique<QueueDouble> (now);
        queue = q.get();
        output = std::make_unique<CounterTimedOutput> (std::move (q), [this] { return now; },
                                                       CounterTimedOutput::Release::byOwner);
        output->startBackgroundThread();
    }

    /** Hands over numbered messages, `first` on, at `start` plus each offset (ms). */
    void handOver (double at, double start, const std::vector<double>& offsets, int first)
    {
        now = at;
        juce::MidiBuffer buffer;
        for (const auto offset : offsets)
            buffer.addEvent (numbered (first++), juce::roundToInt (offset * 1000.0));
        output->sendBlockOfMessages (buffer, start, 1000000.0);
    }

    void releaseAt (double at)
    {
        now = at;
        output->releaseHeld();
    }

    double now = 0;
    QueueDouble* queue = nullptr;
    std::unique_ptr<CounterTimedOutput> output;
};
} // namespace

//==============================================================================
// What was held near the wrap goes to the queue at the time it is released; whatever is handed
// over after that with an earlier time (a start read before the release, a message its sender
// deferred) must not be sent ahead of it: a note-off overtaking its note-on leaves the note hanging.
TEST (CounterTimedOutputTest, NothingHandedOverAfterAReleaseIsSentAheadOfWhatWasReleased)
{
    const struct Step
    {
        double at;                           // the clock, ms from the wrap
        bool release;                        // the owner releases, else a hand-over:
        double start;                        // its start, ms from the wrap
        std::vector<double> offsets;
    } noteOnHeld { 100, false, 100, { 0 } };

    const struct Case
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        { "a note-off deferred past the release its own hand-over makes",
          { noteOnHeld, { 252, false, 245, { 0 } } } },
        { "a start read before the owner's release",
          { noteOnHeld, { 252, true, 0, {} }, { 253, false, 251.5, { 0 } } } },
        { "a block spread over the release time, released by its hand-over",
          { { -50, false, -50, { 0 } }, { 261, false, 240, { 0, 10, 30 } } } },
        { "a block spread over the release time, after the owner's release",
          { { -50, false, -50, { 0 } }, { 260, true, 0, {} }, { 261, false, 240, { 0, 10, 30 } } } },
    };

    for (const auto wrap : { wrapMs, 2 * wrapMs })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.what) + ", wrap " + std::to_string ((int) (wrap / wrapMs)));
        Fixture f;
        std::vector<double> handedTimes;

        for (const auto& s : c.steps)
        {
            if (s.release)
            {
                f.releaseAt (wrap + s.at);
                continue;
            }

            f.handOver (wrap + s.at, wrap + s.start, s.offsets, (int) handedTimes.size());
            for (const auto offset : s.offsets)
                handedTimes.push_back (wrap + s.start + offset);
        }

        ASSERT_EQ (f.queue->queued.size(), handedTimes.size()) << "held past its release";
        std::vector<int> inOrder (handedTimes.size());
        std::iota (inOrder.begin(), inOrder.end(), 0);
        EXPECT_EQ (f.queue->sendingOrder(), inOrder) << "overtaken";

        for (const auto& q : f.queue->queued)
            EXPECT_GE (q.time, handedTimes[(size_t) q.number]) << "message " << q.number << " early";
    }
}

// The ports note when a message leaves (leavesAt) before they hand it over, and the two read the
// clock apart. A message noted as leaving earlier than it does may have its note-off thrown away
// with a discarded queue and not sent again: noted later, it is only sent again needlessly.
TEST (CounterTimedOutputTest, WhenAMessageLeavesIsNeverNotedEarlierThanItDoes)
{
    constexpr auto before = CounterTimedOutput::beforeWrapMs, after = CounterTimedOutput::afterWrapMs;

    const struct Case
    {
        const char* what;
        double noted, handedOver, time;   // the clock at each, and the message's time: ms from the wrap
    } cases[] = {
        { "both readings well before the wrap",                 -5000,         -4999,            -4999 },
        { "the hand-over's reading just enters the stretch",    -before - 0.2, -before + 0.1,    -before - 0.2 },
        { "the hand-over preempted for 45 ms",                  -before - 40,  -before + 5,      -before - 40 },
        { "a delay into the stretch",                           -before - 300, -before - 299,    -before + 50 },
        { "both readings in the stretch before the wrap",       -50,           -49,              -50 },
        { "across the wrap",                                    -0.2,          0.1,              -0.2 },
        { "the hand-over's reading just past the stretch after", after - 0.2,  after + 0.1,      after - 0.2 },
    };

    for (const auto wrap : { wrapMs, 2 * wrapMs })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.what) + ", wrap " + std::to_string ((int) (wrap / wrapMs)));
        Fixture f;
        f.now = wrap + c.noted;
        const auto noted = f.output->leavesAt (wrap + c.time);
        f.handOver (wrap + c.handedOver, wrap + c.time, { 0 }, 0);

        if (const auto release = f.output->getReleaseTime(); std::isfinite (release))
            f.releaseAt (release);

        ASSERT_EQ (f.queue->queued.size(), 1u);
        EXPECT_GE (noted, f.queue->queued[0].time);
    }
}

// For the 49.7 days in which nothing is held, the release leaves the output's lock alone: it never
// waits for a hand-over under way (an audio thread's, whose own wait for the lock a pre-empted
// releaser would stretch in turn).
TEST (CounterTimedOutputTest, WithNothingHeldTheReleaseNeverWaitsForAHandOver)
{
    /** A framework output whose queueing takes as long as the test wants. */
    class SlowQueue final : public MidiOutputDevice
    {
    public:
        void startBackgroundThread() override   {}
        void stopBackgroundThread() override    {}
        void clearAllPendingMessages() override {}
        void sendMessageNow (const juce::MidiMessage&) override {}

        void sendBlockOfMessages (const juce::MidiBuffer&, double, double) override
        {
            entered.signal();
            carryOn.wait (-1);
        }

        juce::WaitableEvent entered, carryOn;
    };

    for (const auto release : { CounterTimedOutput::Release::byOwner, CounterTimedOutput::Release::ownThread })
    {
        SCOPED_TRACE (release == CounterTimedOutput::Release::byOwner ? "released by the owner" : "its own release thread");
        auto slow = std::make_unique<SlowQueue>();
        auto& queue = *slow;
        CounterTimedOutput output (std::move (slow), [] { return 1.0e6; }, release);
        output.startBackgroundThread();

        std::thread sender ([&]
        {
            juce::MidiBuffer b;
            b.addEvent (numbered (0), 0);
            output.sendBlockOfMessages (b, 1.0e6, 1000.0);
        });

        ASSERT_TRUE (queue.entered.wait (10000));

        // A deadline for a call that either returns at once or waits for the hand-over to end.
        auto released = std::async (std::launch::async, [&]
        {
            output.releaseHeld();
            return output.getReleaseTime();
        });

        const auto returned = released.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
        queue.carryOn.signal();
        sender.join();
        EXPECT_TRUE (returned) << "waited for the hand-over";
        EXPECT_EQ (released.get(), std::numeric_limits<double>::infinity());
    }
}

// A hand-over that read the clock just before the stretch after the wrap ended holds its message
// for the end of that stretch; the release thread may have read the clock just after that end,
// found nothing held and gone to sleep. The message must still go soon, not at the next hand-over
// or a minute later: the musician may have stopped playing, and it may be a note-off.
TEST (CounterTimedOutputTest, AMessageHeldJustAfterTheReleaseThreadLookedStillGoesAtOnce)
{
    for (const auto wrap : { wrapMs, 2 * wrapMs })
    {
        SCOPED_TRACE ("wrap " + std::to_string ((int) (wrap / wrapMs)));
        const auto end = wrap + CounterTimedOutput::afterWrapMs;
        const auto sender = std::this_thread::get_id();
        std::atomic<double> sendersClock { end - 0.1 }, othersClock { end + 0.1 };
        std::atomic<int> othersReadings { 0 };

        double unused = 0;
        auto q = std::make_unique<QueueDouble> (unused);
        CounterTimedOutput output (std::move (q), [&]
        {
            if (std::this_thread::get_id() == sender)
                return sendersClock.load();

            ++othersReadings;
            return othersClock.load();
        });
        output.startBackgroundThread();

        // The release thread has looked at the clock, after the end of the stretch, and found
        // nothing held.
        for (int i = 0; i < 5000 && othersReadings.load() < 1; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_GE (othersReadings.load(), 1);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

        juce::MidiBuffer b;
        b.addEvent (numbered (0), 0);
        output.sendBlockOfMessages (b, end - 0.1, 1000.0);
        ASSERT_EQ (output.getReleaseTime(), end) << "not held";

        sendersClock = othersClock = end + 1.0;

        // A deadline for a release that either comes within a few milliseconds or after a minute.
        for (int i = 0; i < 5000 && std::isfinite (output.getReleaseTime()); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        EXPECT_FALSE (std::isfinite (output.getReleaseTime())) << "still held";
    }
}
