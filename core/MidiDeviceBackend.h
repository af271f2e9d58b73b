#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <functional>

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

    /** When a message handed over now for `time` leaves: at that time, unless this output sends
        it sooner. Asked in the same hold of the ports' lock as the message is handed over.
    */
    virtual double leavesAt (double time) { return time; }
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
        start time from here, so that delays and the queue share one time base. It never wraps:
        the framework's own 32-bit counter does, 2^32 ms after the machine started.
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

/** The framework's 32-bit millisecond counter carried on past its wrap, for any number of threads.

    Each reading is given as the counter shows it, in [0, 2^32) (a fraction allowed), and comes
    back as the same reading plus the wraps before it. The latest result so far decides which
    wrap a reading belongs to: one at most staleLimitMs behind it is a reading taken before it
    by a thread that extends it only now, anything else is later. So every result is its
    reading's own time on a clock that never wraps, provided the counter is read at least once
    every 2^32 ms less staleLimitMs (49.7 days), and results follow the readings' order.
    Lock-free: a compare-and-swap is tried again only when another thread moved the latest on.
*/
class MillisecondCounterExtension
{
public:
    static constexpr double wrapMs = 4294967296.0;
    static constexpr double staleLimitMs = 60000.0;

    double extend (double counterReading) noexcept;

private:
    static constexpr double noneYet = -1.0;

    // The latest extended reading. It only ever grows, and it carries nothing else: any value a
    // thread loads is the true time of some reading already made, so relaxed order suffices.
    std::atomic<double> latest { noneYet };
    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread reads the clock");
};

/** An output of the framework's kind, whose sending thread compares its queue with the 32-bit
    counter, seen through the clock that never wraps.

    Times in come on the extended clock and go to the framework's output on its counter. Near the
    wrap that output cannot keep time: it takes a message up to 20 ms early and drops one it finds
    200 ms late, with the counter's own unsigned arithmetic, so that in the 20 ms before the wrap
    a message still queued is held for another 49.7 days (and all behind it), one due after the
    wrap is deleted if the thread reaches it before the wrap, and for 200 ms after the wrap
    everything it takes counts as late. Messages in reach of that are therefore not left to its
    queue. One due within beforeWrapMs of the wrap or later, handed over before that, is queued
    for just before it and goes out early, in its order (by as much as its delay and that stretch).
    One handed over from beforeWrapMs before the wrap to afterWrapMs after it is written at once on
    the calling thread, unless the counter has wrapped already and the message is due after that
    stretch. Everything else is queued at its own time. The ports keep their own times for the
    order they hand messages over in, and ask leavesAt() when a message is on its way until.
*/
class CounterTimedOutput final : public MidiOutputDevice
{
public:
    static constexpr double beforeWrapMs = 100.0;   // the sending thread may be 80 ms late
    static constexpr double afterWrapMs = 250.0;    // the 200 ms after the wrap and the 20 ms early

    /** `now` reads the extended clock; `framework` takes its start times on the counter. */
    CounterTimedOutput (std::unique_ptr<MidiOutputDevice> framework, std::function<double()> now);

    void startBackgroundThread() override   { output->startBackgroundThread(); }
    void stopBackgroundThread() override    { output->stopBackgroundThread(); }
    void clearAllPendingMessages() override { output->clearAllPendingMessages(); }
    void sendMessageNow (const juce::MidiMessage& m) override { output->sendMessageNow (m); }

    /** Called by one thread at a time (the ports hand over under their lock). */
    void sendBlockOfMessages (const juce::MidiBuffer&, double millisecondCounterToStartAt,
                              double samplesPerSecond) override;

    /** Near the wrap, sooner than its time: when it is written at once, or the time it is queued for. */
    double leavesAt (double time) override;

    MidiOutputDevice& getFrameworkOutput() noexcept { return *output; }

private:
    /** Where the counter stands around now: `round` is when it last showed zero, `nextWrap` the
        wrap ahead (the first whose stretch afterwards has not ended yet).
    */
    struct Rounds
    {
        explicit Rounds (double now) noexcept;
        double round, nextWrap, beforeWrap;
    };

    /** Whether a message for `time`, handed over at now, is left to the framework's queue, and if
        so at which time of the clock that never wraps; else it is written at once.
    */
    static bool isQueued (double time, double now, const Rounds&, double& at) noexcept;

    const std::unique_ptr<MidiOutputDevice> output;
    const std::function<double()> readNow;
    juce::MidiBuffer single;   // near the wrap each event is handed over on its own
};
