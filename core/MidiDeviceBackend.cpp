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
CounterTimedOutput::CounterTimedOutput (std::unique_ptr<MidiOutputDevice> framework, std::function<double()> now)
    : output (std::move (framework)), readNow (std::move (now))
{
    single.ensureSize (256);
}

CounterTimedOutput::Rounds::Rounds (double now) noexcept
    : nextWrap ((std::floor ((now - afterWrapMs) / MillisecondCounterExtension::wrapMs) + 1.0) * MillisecondCounterExtension::wrapMs)
{
    round = nextWrap - MillisecondCounterExtension::wrapMs;
    beforeWrap = nextWrap - beforeWrapMs;
}

bool CounterTimedOutput::isQueued (double time, double now, const Rounds& r, double& at) noexcept
{
    if (now < r.beforeWrap)
        // One due before this round was due 250 ms ago at least: the counter's start takes it
        // for as late as it is.
        at = juce::jlimit (r.round, r.beforeWrap - 1.0, time);
    else if (now >= r.nextWrap && time >= r.nextWrap + afterWrapMs)
        at = time;
    else
        return false;

    return true;
}

double CounterTimedOutput::leavesAt (double time)
{
    const auto now = readNow();
    auto at = now;
    return isQueued (time, now, Rounds (now), at) ? at : now;
}

void CounterTimedOutput::sendBlockOfMessages (const juce::MidiBuffer& buffer, double start, double samplesPerSecond)
{
    const auto now = readNow();
    const Rounds r (now);
    const auto msPerSample = 1000.0 / samplesPerSecond;

    if (now < r.beforeWrap && start + msPerSample * buffer.getLastEventTime() < r.beforeWrap
         && start + msPerSample * buffer.getFirstEventTime() >= r.round)
    {
        output->sendBlockOfMessages (buffer, start - r.round, samplesPerSecond);
        return;
    }

    for (const auto event : buffer)
    {
        double at;

        if (! isQueued (start + msPerSample * event.samplePosition, now, r, at))
        {
            output->sendMessageNow (event.getMessage());
            continue;
        }

        single.clear();
        single.addEvent (event.data, event.numBytes, 0);
        output->sendBlockOfMessages (single, at - (now < r.beforeWrap ? r.round : r.nextWrap), 1000.0);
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
