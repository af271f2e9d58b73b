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
                return std::make_unique<FrameworkOutput> (std::move (out));

            return {};
        }

        // The framework's output thread compares its queue against this counter.
        double getMillisecondCounter() override { return (double) juce::Time::getMillisecondCounter(); }
    };

    std::atomic<MidiDeviceBackend*> installedBackend { nullptr };
}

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
