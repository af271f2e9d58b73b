#include "MidiDeviceBackend.h"

namespace
{
    class FrameworkInput final : public MidiInputDevice
    {
    public:
        explicit FrameworkInput (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}

        void start() override { input->start(); }
        void stop() override  { input->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> input;
    };

    class FrameworkOutput final : public MidiOutputDevice
    {
    public:
        explicit FrameworkOutput (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}

        void startBackgroundThread() override   { output->startBackgroundThread(); }
        void stopBackgroundThread() override    { output->stopBackgroundThread(); }
        void clearAllPendingMessages() override { output->clearAllPendingMessages(); }

        void sendBlockOfMessages (const juce::MidiBuffer& buffer, double start, double rate) override
        {
            output->sendBlockOfMessages (buffer, start, rate);
        }

        void sendMessageNow (const juce::MidiMessage& m) override { output->sendMessageNow (m); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
    };

    class FrameworkBackend final : public MidiDeviceBackend
    {
    public:
        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
        {
            return isInput ? juce::MidiInput::getAvailableDevices()
                           : juce::MidiOutput::getAvailableDevices();
        }

        std::unique_ptr<MidiInputDevice> openInput (const juce::String& identifier,
                                                    juce::MidiInputCallback* callback) override
        {
            if (auto in = juce::MidiInput::openDevice (identifier, callback))
                return std::make_unique<FrameworkInput> (std::move (in));

            return {};
        }

        std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& identifier) override
        {
            if (auto out = juce::MidiOutput::openDevice (identifier))
                return std::make_unique<CounterTimedOutput> (std::make_unique<FrameworkOutput> (std::move (out)),
                                                             [this] { return getMillisecondCounter(); });

            return {};
        }

        // The framework's output thread compares its queue against its own counter: extending that
        // one, rather than reading a finer clock, keeps the two on one time base.
        double getMillisecondCounter() override
        {
            return counter.extend ((double) juce::Time::getMillisecondCounter());
        }

    private:
        MillisecondCounterExtension counter;
    };

    std::atomic<MidiDeviceBackend*> installedBackend { nullptr };
}

//==============================================================================
double MillisecondCounterExtension::extend (double counterReading) noexcept
{
    auto seen = latest.load (std::memory_order_relaxed);

    if (seen == noneYet && latest.compare_exchange_strong (seen, counterReading, std::memory_order_relaxed))
        return counterReading;

    for (;;)
    {
        // `seen` is a reading already extended: this one is a little behind it, or after it.
        // The round's start is a whole number of wraps, added last so that the reading's fraction
        // is rounded once at most.
        const auto seenRound = std::floor (seen / wrapMs) * wrapMs;
        const auto ahead = counterReading - (seen - seenRound);
        const auto round = seenRound + (ahead < -staleLimitMs ? wrapMs : ahead >= wrapMs - staleLimitMs ? -wrapMs : 0.0);
        const auto result = round + counterReading;

        if (result <= seen || latest.compare_exchange_weak (seen, result, std::memory_order_relaxed))
            return result;
    }
}

//==============================================================================
/** Hands what is held to the framework's queue at its release time: wakes then, and at least once a
    minute, so that a long sleep needs no exact clock; and often for a second after the stretch after
    a wrap, for what a hand-over that read the clock before its end holds only after this looked.
*/
class CounterTimedOutput::Releaser final : public juce::Thread
{
public:
    explicit Releaser (CounterTimedOutput& o) : juce::Thread ("midi wrap"), owner (o) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            owner.releaseHeld();
            const auto now = owner.readNow();
            wait ((int) juce::jlimit (1.0, 60000.0, std::ceil (owner.nextReleaseAfter (now) - now)));
        }
    }

private:
    CounterTimedOutput& owner;
};

CounterTimedOutput::CounterTimedOutput (std::unique_ptr<MidiOutputDevice> framework, std::function<double()> now,
                                        Release release)
    : output (std::move (framework)), readNow (std::move (now))
{
    single.ensureSize (256);
    held.reserve (1024);
    heldBytes.reserve (16384);

    if (release == Release::ownThread)
    {
        // As the framework's own sending thread: a release that waits behind the audio thread's
        // work would keep that thread's hand-overs waiting for the lock in turn.
        releaser = std::make_unique<Releaser> (*this);
        releaser->startThread (juce::Thread::Priority::high);
    }
}

CounterTimedOutput::~CounterTimedOutput()
{
    if (releaser != nullptr)
        releaser->stopThread (2000);

    output.reset();
}

double CounterTimedOutput::lastWrapBefore (double now) noexcept
{
    return std::floor (now / MillisecondCounterExtension::wrapMs) * MillisecondCounterExtension::wrapMs;
}

double CounterTimedOutput::releaseTimeFor (double time, double now) noexcept
{
    const auto lastWrap = lastWrapBefore (now);
    const auto nextWrap = lastWrap + MillisecondCounterExtension::wrapMs;

    // The counter starts at zero without a wrap before it.
    if (lastWrap > 0 && now < lastWrap + afterWrapMs)
        return lastWrap + afterWrapMs;

    if (now >= nextWrap - beforeWrapMs || time >= nextWrap - beforeWrapMs)
        return nextWrap + afterWrapMs;

    return -1.0;
}

double CounterTimedOutput::nextReleaseAfter (double now) const
{
    if (anythingHeld.load (std::memory_order_acquire))
    {
        const juce::SpinLock::ScopedLockType sl (holdLock);

        if (! held.empty() && threadRunning)
            return releaseAt;
    }

    // A hand-over that read the clock before this reading may yet hold what it was given, to go
    // at the end of the stretch this reading has just passed: for a while after it, look again
    // soon rather than next minute.
    const auto lastWrap = lastWrapBefore (now);
    const auto stretchEnd = lastWrap + afterWrapMs;

    if (now < stretchEnd)
        return stretchEnd;

    if (now < stretchEnd + lateHoldWatchMs)
        return now + lateHoldPollMs;

    return stretchEnd + MillisecondCounterExtension::wrapMs;
}

double CounterTimedOutput::getReleaseTime() const
{
    if (! anythingHeld.load (std::memory_order_acquire))
        return std::numeric_limits<double>::infinity();

    const juce::SpinLock::ScopedLockType sl (holdLock);

    // With the sending thread stopped nothing is released: its start does that.
    return held.empty() || ! threadRunning ? std::numeric_limits<double>::infinity() : releaseAt;
}

void CounterTimedOutput::startBackgroundThread()
{
    output->startBackgroundThread();
    const auto now = readNow();
    const juce::SpinLock::ScopedLockType sl (holdLock);
    threadRunning = true;

    if (! held.empty() && now >= releaseAt)
        releaseLocked (now);
}

void CounterTimedOutput::stopBackgroundThread()
{
    // The framework's thread clears its queue on its way out: what is held here goes with it.
    {
        const juce::SpinLock::ScopedLockType sl (holdLock);
        threadRunning = false;
        discardHeldLocked();
    }

    output->stopBackgroundThread();
}

void CounterTimedOutput::clearAllPendingMessages()
{
    {
        const juce::SpinLock::ScopedLockType sl (holdLock);
        discardHeldLocked();
    }

    output->clearAllPendingMessages();
}

void CounterTimedOutput::discardHeldLocked() noexcept
{
    held.clear();
    heldBytes.clear();
    anythingHeld.store (false, std::memory_order_release);
    releaseAt = std::numeric_limits<double>::infinity();
    releasedUpTo = 0.0;   // what was released went with the framework's queue, or is let go of here
}

void CounterTimedOutput::releaseHeld()
{
    if (! anythingHeld.load (std::memory_order_acquire))
        return;

    const auto now = readNow();
    const juce::SpinLock::ScopedLockType sl (holdLock);

    if (! held.empty() && now >= releaseAt && threadRunning)
        releaseLocked (now);
}

double CounterTimedOutput::leavesAt (double time)
{
    const auto now = readNow();
    const juce::SpinLock::ScopedLockType sl (holdLock);

    if (! held.empty())
        return juce::jmax (time, releaseAt);

    // The hand-over reads the clock again, a little later: what is not held at this reading may
    // be held at that one. A time noted later than the message leaves only costs a note-off sent
    // again should the queue be discarded meanwhile; one noted earlier may leave a note hanging.
    const auto release = juce::jmax (releaseTimeFor (time, now), releaseTimeFor (time, now + handOverLagMs));
    return juce::jmax (time, release, releasedUpTo);
}

void CounterTimedOutput::queueLocked (const juce::uint8* data, int numBytes, double time, double round)
{
    single.clear();
    single.addEvent (data, numBytes, 0);

    // A time before the round is late by the whole stretch after the wrap at least: the round's
    // start takes it for as late as it is, where a negative time would read as 49.7 days ahead.
    output->sendBlockOfMessages (single, juce::jmax (0.0, time - round), 1000.0);
}

void CounterTimedOutput::holdLocked (const juce::uint8* data, int numBytes, double time)
{
    held.push_back ({ time, heldBytes.size(), numBytes });
    heldBytes.insert (heldBytes.end(), data, data + numBytes);
    anythingHeld.store (true, std::memory_order_release);
}

void CounterTimedOutput::releaseLocked (double now)
{
    // The wrap whose stretch has ended: a whole number of wraps, so the counter's times are exact.
    const auto round = releaseAt - afterWrapMs;
    auto previous = now;

    // In the order held, none before the one ahead of it nor before now: the framework's queue
    // keeps equal times in the order queued, and a time already passed would count as late.
    for (const auto& h : held)
    {
        previous = juce::jmax (previous, h.time);
        queueLocked (heldBytes.data() + h.offset, h.numBytes, previous, round);
    }

    discardHeldLocked();

    // What is handed over from here on may carry an earlier time (read before this release, or
    // deferred by its sender): it goes no earlier than the last one released.
    releasedUpTo = previous;
}

void CounterTimedOutput::sendBlockOfMessages (const juce::MidiBuffer& buffer, double start, double samplesPerSecond)
{
    const auto now = readNow();
    const juce::SpinLock::ScopedLockType sl (holdLock);

    // What waited goes ahead of what comes now.
    if (! held.empty() && now >= releaseAt && threadRunning)
        releaseLocked (now);

    const auto round = lastWrapBefore (now);
    const auto msPerSample = 1000.0 / samplesPerSecond;

    const auto first = start + msPerSample * buffer.getFirstEventTime();

    if (held.empty() && releaseTimeFor (start + msPerSample * buffer.getLastEventTime(), now) < 0
         && first >= round && first >= releasedUpTo)
    {
        output->sendBlockOfMessages (buffer, start - round, samplesPerSecond);
        return;
    }

    for (const auto event : buffer)
    {
        const auto time = juce::jmax (releasedUpTo, start + msPerSample * event.samplePosition);

        if (held.empty())
        {
            const auto release = releaseTimeFor (time, now);

            if (release < 0)
            {
                queueLocked (event.data, event.numBytes, time, round);
                continue;
            }

            releaseAt = release;
        }

        holdLocked (event.data, event.numBytes, time);
    }
}

//==============================================================================
MidiDeviceBackend& MidiDeviceBackend::getFramework()
{
    static FrameworkBackend framework;
    return framework;
}

MidiDeviceBackend& MidiDeviceBackend::getCurrent()
{
    if (auto* b = installedBackend.load())
        return *b;

    return getFramework();
}

MidiDeviceBackend::ScopedOverride::ScopedOverride (MidiDeviceBackend& b)
    : previous (installedBackend.exchange (&b))
{
}

MidiDeviceBackend::ScopedOverride::~ScopedOverride()
{
    installedBackend.store (previous);
}
