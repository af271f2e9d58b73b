#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** An open MIDI input, as the ports see it.

    Messages reach the callback given when the device was opened, on the device's own thread,
    from start() until stop() has returned.
*/
class MidiInputDevice
{
public:
    virtual ~MidiInputDevice() = default;

    virtual void start() = 0;

    /** Returns once no callback is running any more; may wait for one in progress. */
    virtual void stop() = 0;
};

/** An open MIDI output, as the ports see it: the operations of the framework's output. */
class MidiOutputDevice
{
public:
    virtual ~MidiOutputDevice() = default;

    virtual void startBackgroundThread() = 0;

    /** Stops the sending thread, waiting for it up to 5000 ms. */
    virtual void stopBackgroundThread() = 0;

    /** Discards every message queued by sendBlockOfMessages() and not yet sent. */
    virtual void clearAllPendingMessages() = 0;

    /** Queues a buffer for the sending thread. The start time is on the time base of
        MidiDeviceBackend::getMillisecondCounter(); each event's sample position is read at
        samplesPerSecond and added to it.
    */
    virtual void sendBlockOfMessages (const juce::MidiBuffer&, double millisecondCounterToStartAt,
                                      double samplesPerSecond) = 0;

    /** Writes one message at once, on the calling thread. */
    virtual void sendMessageNow (const juce::MidiMessage&) = 0;
};

/** The narrow seam between the plug-in and the operating system's MIDI devices.

    The default passes straight through to the framework's MidiInput and MidiOutput. Tests
    install their own with ScopedOverride, so that everything which opens ports (the state hub,
    the processor) finds in-process devices instead.
*/
class MidiDeviceBackend
{
public:
    virtual ~MidiDeviceBackend() = default;

    /** The devices the system offers now, in its order. */
    virtual juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) = 0;

    /** Opens an input by identifier; null when it cannot be opened. */
    virtual std::unique_ptr<MidiInputDevice> openInput (const juce::String& identifier,
                                                        juce::MidiInputCallback* callback) = 0;

    /** Opens an output by identifier; null when it cannot be opened. */
    virtual std::unique_ptr<MidiOutputDevice> openOutput (const juce::String& identifier) = 0;

    /** The clock that output queues run on, in milliseconds. Every scheduled send takes its
        start time from here, so that delays and the queue share one time base.
    */
    virtual double getMillisecondCounter() = 0;

    /** The backend in use: the installed override, else the framework's devices. */
    static MidiDeviceBackend& getCurrent();

    /** The framework's devices. */
    static MidiDeviceBackend& getFramework();

    /** Installs a backend for its lifetime; the previous one is restored afterwards. */
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (MidiDeviceBackend&);
        ~ScopedOverride();

    private:
        MidiDeviceBackend* const previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};
