#include <gtest/gtest.h>
#include "TestMidiBackend.h"
#include <thread>

// The tests' output stands in for the framework's MidiOutput with its sending thread; what the
// plug-in's tests prove about closing and long transfers is only as good as this likeness. The
// expectations below are the framework's rules (MidiOutput::run in 7.0.5): the thread takes the
// first message off the queue once the millisecond its time rounds to is at most 20 ms ahead of
// its counter, and waits for that millisecond with a wait a stop does not cut short; after it, a
// stop request deletes the message unsent; a message it takes 200 ms or more late is deleted; on
// its way out it clears what is still queued.
namespace
{
    /** One output of the test devices, driven directly, with messages told apart by their value. */
    class TestOutputDouble
    {
    public:
        explicit TestOutputDouble (TestMidiBackend::ClockMode mode) : backend (mode)
        {
            backend.addOutput ("Out", "out");
        }

        ~TestOutputDouble() { output.reset(); }

        void open (double lagMs = 0)
        {
            backend.setOutputLag ("out", lagMs);
            output = backend.openOutput ("out");
            output->startBackgroundThread();
        }

        /** Queues controller 7 = value for that time. */
        void queue (int value, double time)
        {
            juce::MidiBuffer buffer;
            buffer.addEvent (juce::MidiMessage::controllerEvent (1, 7, value), 0);
            output->sendBlockOfMessages (buffer, time, 1000.0);
        }

        std::vector<int> deliveredValues() const
        {
            std::vector<int> values;
            for (const auto& d : backend.getOutputLog ("out").delivered)
                values.push_back (d.message.getControllerValue());
            return values;
        }

        double now() { return backend.getMillisecondCounter(); }

        TestMidiBackend backend;
        std::unique_ptr<MidiOutputDevice> output;
    };

    using ClockMode = TestMidiBackend::ClockMode;

    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 2000)
    {
        for (auto start = juce::Time::getMillisecondCounter(); ! condition();)
        {
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) timeoutMs)
                return false;

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        return true;
    }
}

//==============================================================================
// Virtual clock: what a stop at 2000 does to what is queued.
TEST (TestMidiOutputTest, AStopDropsTheMessageTheThreadHoldsAndWaitsForItsTimeAndClearsTheRest)
{
    const struct Case
    {
        const char* name;
        double lagMs;
        std::vector<double> times;   // queued at 2000 unless earlier than 2000 (then at 1950)
        int stopDropped, discarded;
        double clockAfterStop;
    } cases[] = {
        { "due in 15 ms: taken early, waited for, dropped",     0, { 2015 },               1, 0, 2015 },
        { "due in 20 ms: taken early",                           0, { 2020 },               1, 0, 2020 },
        { "its time rounds to 20 ms ahead",                      0, { 2020.4 },             1, 0, 2020 },
        { "its time rounds to 21 ms ahead: still queued",        0, { 2020.6 },             0, 1, 2000 },
        { "due in 21 ms: still queued",                          0, { 2021 },               0, 1, 2000 },
        { "only the first is taken; the rest is cleared",        0, { 2005, 2010, 2300 },   1, 2, 2005 },
        { "queued for now since the clock moved: not yet taken", 0, { 2000 },               0, 1, 2000 },
        { "a late thread takes nothing early",                  50, { 2010 },               0, 1, 2000 },
        { "a late thread has not sent one whose time passed",   50, { 1960 },               0, 1, 2000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestOutputDouble out (ClockMode::virtualTime);
        out.open (c.lagMs);
        out.backend.advanceTo (1950);

        int value = 0;
        for (auto t : c.times)
            if (t < 2000)
                out.queue (++value, t);

        out.backend.advanceTo (2000);

        for (auto t : c.times)
            if (t >= 2000)
                out.queue (++value, t);

        EXPECT_EQ (out.backend.isOutputHoldingMessage ("out"), c.stopDropped > 0);
        out.output->stopBackgroundThread();

        const auto log = out.backend.getOutputLog ("out");
        EXPECT_EQ (log.stopDropped, c.stopDropped);
        EXPECT_EQ (log.discarded, c.discarded);
        EXPECT_EQ (log.lateDropped, 0);
        EXPECT_DOUBLE_EQ (out.now(), c.clockAfterStop);

        // Nothing queued before the stop goes out afterwards.
        out.backend.advanceBy (1000);
        EXPECT_TRUE (out.deliveredValues().empty());
        EXPECT_EQ (out.backend.getNumPending ("out"), 0);
    }
}

// Virtual clock: when a message leaves, or is deleted for being 200 ms late.
TEST (TestMidiOutputTest, AMessageLeavesAtItsTimeOrItsLagAfterAndIsDeletedWhenTakenTooLate)
{
    const struct Case
    {
        const char* name;
        double lagMs, time;   // queued at 2000
        double leavesAt;      // 0: deleted as too late
    } cases[] = {
        { "prompt",                                   0, 2010, 2010 },
        { "a lag of 50 ms",                          50, 2010, 2060 },
        { "a lag of 199 ms",                        199, 2010, 2209 },
        { "a lag of 200 ms: too late",              200, 2010,    0 },
        { "queued 199 ms late",                       0, 1801, 2000 },
        { "queued 200 ms late",                       0, 1800,    0 },
        { "queued 30 ms late to a 50 ms late thread", 50, 1970, 2050 },
        { "queued 160 ms late to a 50 ms late thread", 50, 1840,   0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestOutputDouble out (ClockMode::virtualTime);
        out.open (c.lagMs);
        out.backend.advanceTo (2000);
        out.queue (1, c.time);

        if (c.leavesAt > 2000)
        {
            out.backend.advanceTo (c.leavesAt - 1);
            EXPECT_TRUE (out.deliveredValues().empty());
        }

        out.backend.advanceTo (2500);
        const auto log = out.backend.getOutputLog ("out");

        if (c.leavesAt > 0)
        {
            ASSERT_EQ (log.delivered.size(), 1u);
            EXPECT_DOUBLE_EQ (log.delivered[0].deliveredAt, c.leavesAt);
            EXPECT_EQ (log.lateDropped, 0);
        }
        else
        {
            EXPECT_TRUE (log.delivered.empty());
            EXPECT_EQ (log.lateDropped, 1);
        }
    }
}

// The message the thread holds is off the queue: clearing the queue does not stop it, on either
// clock; only a stop does.
TEST (TestMidiOutputTest, ClearingTheQueueLeavesTheMessageTheThreadHolds)
{
    for (const auto mode : { ClockMode::virtualTime, ClockMode::realTime })
    {
        SCOPED_TRACE (mode == ClockMode::virtualTime ? "virtual clock" : "real clock");
        TestOutputDouble out (mode);
        out.open();
        const auto due = std::floor (out.now()) + 60;
        out.queue (1, due);
        out.queue (2, due + 100);

        if (mode == ClockMode::virtualTime)
            out.backend.advanceTo (due - 10);
        else
            ASSERT_TRUE (waitFor ([&] { return out.backend.isOutputHoldingMessage ("out"); }));

        out.output->clearAllPendingMessages();
        EXPECT_EQ (out.backend.getOutputLog ("out").discarded, 1);

        if (mode == ClockMode::virtualTime)
            out.backend.advanceTo (due + 500);
        else
            ASSERT_TRUE (waitFor ([&] { return out.backend.getNumPending ("out") == 0; }));

        EXPECT_EQ (out.deliveredValues(), (std::vector<int> { 1 }));
    }
}

//==============================================================================
// Real clock: the thread's own wait. A stop lands in it only if the test gets there within the
// 20 ms the thread holds the message; an attempt that came too late to show it is made again.
TEST (TestMidiOutputTest, OnTheRealClockAStopWhileTheThreadWaitsBlocksUntilTheMessagesTimeAndDropsIt)
{
    for (int attempt = 0;; ++attempt)
    {
        ASSERT_LT (attempt, 5) << "the stop never came while the thread held the message";
        TestOutputDouble out (ClockMode::realTime);
        out.open();
        const auto due = std::floor (out.now()) + 60;
        out.queue (1, due);
        out.queue (2, due + 100);

        ASSERT_TRUE (waitFor ([&] { return out.backend.isOutputHoldingMessage ("out"); }));
        const auto stoppedAt = out.now();

        if (stoppedAt > due - 10)
            continue;

        out.output->stopBackgroundThread();

        EXPECT_GE (out.now(), due);
        const auto log = out.backend.getOutputLog ("out");
        EXPECT_TRUE (log.delivered.empty());
        EXPECT_EQ (log.stopDropped, 1);
        EXPECT_EQ (log.discarded, 1);
        break;
    }
}

TEST (TestMidiOutputTest, OnTheRealClockAStopBeforeTheThreadTakesAMessageReturnsAtOnceAndClearsIt)
{
    TestOutputDouble out (ClockMode::realTime);
    out.open();
    const auto due = std::floor (out.now()) + 2000;
    out.queue (1, due);
    out.output->stopBackgroundThread();

    EXPECT_LT (out.now(), due);
    const auto log = out.backend.getOutputLog ("out");
    EXPECT_TRUE (log.delivered.empty());
    EXPECT_EQ (log.stopDropped, 0);
    EXPECT_EQ (log.discarded, 1);
}

TEST (TestMidiOutputTest, OnTheRealClockALateThreadSendsLateAndDeletesWhatIsTooLate)
{
    {
        TestOutputDouble out (ClockMode::realTime);
        out.open (40);
        const auto due = std::floor (out.now()) + 10;
        out.queue (1, due);
        ASSERT_TRUE (waitFor ([&] { return out.backend.getNumPending ("out") == 0; }));

        const auto log = out.backend.getOutputLog ("out");
        ASSERT_EQ (log.delivered.size(), 1u);
        EXPECT_GE (log.delivered[0].deliveredAt, due + 40);
    }
    {
        TestOutputDouble out (ClockMode::realTime);
        out.open (200);
        out.queue (1, std::floor (out.now()) + 10);
        ASSERT_TRUE (waitFor ([&] { return out.backend.getNumPending ("out") == 0; }));

        const auto log = out.backend.getOutputLog ("out");
        EXPECT_TRUE (log.delivered.empty());
        EXPECT_EQ (log.lateDropped, 1);
    }
}

// Virtual clock, around the wrap of the framework's 32-bit counter, 2^32 ms after it started: the
// framework's thread compares the queue's times with its counter in unsigned arithmetic (the
// counter plus 20 and less 200 wrap too). Times here are the counter's, given to the output the
// plug-in's outputs are seen through.
TEST (TestMidiOutputTest, AroundTheCountersWrapTheThreadComparesAsTheFrameworksDoes)
{
    constexpr double wrap = MillisecondCounterExtension::wrapMs;
    constexpr double never = -1;

    const struct Case
    {
        const char* what;
        double queuedAt, counterTime;   // on the clock that never wraps; on the counter
        double sentAt;                  // never: not sent
        int lateDropped, pending;       // 2 s later
        double lagMs = 0;
    } cases[] = {
        { "due before the wrap",                        wrap - 1000, wrap - 500, wrap - 500, 0, 0 },
        { "due just before it, taken before it",        wrap - 40,   wrap - 30,  wrap - 30,  0, 0 },
        { "due after it, reached before it",            wrap - 500,  5,          never,      1, 0 },
        { "in the last 20 ms: held 49 days",            wrap - 15,   wrap - 5,   never,      0, 1 },
        { "taken in the 200 ms after it",               wrap + 50,   60,         never,      1, 0 },
        { "due after those 200 ms",                     wrap + 300,  310,        wrap + 310, 0, 0 },
        { "a thread 40 ms late, reaching it before the wrap", wrap - 200, wrap - 150, wrap - 110, 0, 0, 40 },
        { "a thread 5 ms late, reaching it after the wrap: held 49 days", wrap - 40, wrap - 3, never, 0, 1, 5 },
        { "a thread 40 ms late, reaching it after the wrap: held 49 days", wrap - 200, wrap - 30, never, 0, 1, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestOutputDouble d (ClockMode::virtualTime);

        for (double t = 1000.0 + 1.0e9; t < c.queuedAt; t += 1.0e9)
        {
            d.backend.advanceTo (t);
            d.backend.getMillisecondCounter();
        }

        d.backend.advanceTo (c.queuedAt);
        d.open (c.lagMs);
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::controllerEvent (1, 7, 1), 0);
        static_cast<CounterTimedOutput&> (*d.output).getFrameworkOutput().sendBlockOfMessages (buffer, c.counterTime, 1000.0);
        d.backend.advanceTo (c.queuedAt + 2000);

        const auto log = d.backend.getOutputLog ("out");
        ASSERT_EQ (log.delivered.size(), c.sentAt == never ? 0u : 1u);
        if (c.sentAt != never)
            EXPECT_EQ (log.delivered[0].deliveredAt, c.sentAt);
        EXPECT_EQ (log.lateDropped, c.lateDropped);
        EXPECT_EQ (d.backend.getNumPending ("out"), c.pending);

        // What is queued afterwards goes before a message held for the next round, as the
        // framework's queue is ordered by time.
        if (c.pending > 0)
        {
            static_cast<CounterTimedOutput&> (*d.output).getFrameworkOutput().sendBlockOfMessages (buffer, 3000, 1000.0);
            d.backend.advanceTo (wrap + 4000);
            ASSERT_EQ (d.backend.getOutputLog ("out").delivered.size(), 1u);
            EXPECT_EQ (d.backend.getOutputLog ("out").delivered[0].deliveredAt, wrap + 3000 + c.lagMs);
            EXPECT_EQ (d.backend.getNumPending ("out"), 1);
        }
    }
}

// The framework's sending thread writes the port while it runs, with an encoder it shares with any
// other writer unlocked: a message written at once counts as written beside it while it runs, on
// either clock, and not while it is stopped.
TEST (TestMidiOutputTest, AMessageWrittenAtOnceWhileTheThreadRunsIsWrittenBesideIt)
{
    for (const auto mode : { ClockMode::virtualTime, ClockMode::realTime })
    {
        TestOutputDouble out (mode);
        out.open();
        out.output->sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 1));
        EXPECT_EQ (out.backend.getOutputLog ("out").writtenBesideThread, 1);

        out.output->stopBackgroundThread();
        out.output->sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, 2));
        EXPECT_EQ (out.backend.getOutputLog ("out").writtenBesideThread, 1);
        EXPECT_EQ (out.deliveredValues(), (std::vector<int> { 1, 2 }));
    }
}
