#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <functional>
#include <limits>
#include <vector>

/** An open MIDI input, as the ports see it.

    Messages reach the callback given when the device was opened, on the device's own thread,
    from start() on. stop() keeps callbacks from beginning, but one already under way may still
    run, and deliver its message, after stop() has returned. Only deleting the device waits for
    it: once the destructor has returned, nothing more of this input is delivered.
*/
class MidiInputDevice
{
public:
    /** Waits for a callback under way. */
    virtual ~MidiInputDevice() = default;

    virtual void start() = 0;

    /** Keeps callbacks from beginning; never waits for one under way. */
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
    200 ms late, with the counter's own unsigned arithmetic, so that a message still queued when
    the counter wraps is held for another 49.7 days (and all behind it), one due after the wrap is
    deleted if the thread reaches it before the wrap, and for 200 ms after the wrap everything it
    takes counts as late. Its thread may also run late: by almost 200 ms before it drops what it
    takes, and a thread that reaches a message queued for just before the wrap only after it finds
    it 49.7 days ahead and waits for it, with everything behind it.

    So nothing is left to its queue that its thread could reach near the wrap. A message handed
    over from beforeWrapMs before a wrap to afterWrapMs after it, or due from beforeWrapMs before
    the wrap on, is held here instead, and so is everything handed over after it while anything is
    held: held messages keep the order they were handed over in. Once the counter is afterWrapMs
    past the wrap they go to the framework's queue, each at its own time or, should that have
    passed, at the time it goes there, never earlier than the one before it; and what is handed
    over after them goes no earlier than the last of them, whatever time it was given (a start
    read before the release, a message its sender deferred). A message is thus late by a little
    more than a second at most, once every 49.7 days, and never early, lost or held past that. Nothing is written at once here either: while its thread runs, the framework's
    thread stays the only one to write the device (the ports write at once only with it stopped).

    Held messages go to the framework's queue on a thread of this output's (Release::ownThread) or
    when the owner calls releaseHeld() (Release::byOwner: a clock of the owner's), and at the
    latest at the first hand-over after their release time. Stopping the output's thread or
    clearing its queue discards them with the queue.
*/
class CounterTimedOutput final : public MidiOutputDevice
{
public:
    // Well past the lateness at which the sending thread drops what it takes anyway: it costs a
    // second's latency once per 49.7 days, where a thread later than this stops the output until
    // the next wrap.
    static constexpr double beforeWrapMs = 1000.0;
    static constexpr double afterWrapMs = 250.0;    // the 200 ms after the wrap and the 20 ms early
    static constexpr double handOverLagMs = 50.0;   // from leavesAt() to its hand-over, preempted

    enum class Release { ownThread, byOwner };

    /** `now` reads the extended clock; `framework` takes its start times on the counter. */
    CounterTimedOutput (std::unique_ptr<MidiOutputDevice> framework, std::function<double()> now,
                        Release = Release::ownThread);
    ~CounterTimedOutput() override;

    void startBackgroundThread() override;
    void stopBackgroundThread() override;
    void clearAllPendingMessages() override;
    void sendMessageNow (const juce::MidiMessage& m) override { output->sendMessageNow (m); }

    /** Called by one thread at a time (the ports hand over under their lock); the release may
        run beside it on this output's own thread.
    */
    void sendBlockOfMessages (const juce::MidiBuffer&, double millisecondCounterToStartAt,
                              double samplesPerSecond) override;

    /** Near the wrap, later than its time: the release time of a message that would be held,
        by a hand-over that reads the clock up to handOverLagMs after this.
    */
    double leavesAt (double time) override;

    /** When what is held goes to the framework's queue; infinity while nothing is held, or while
        the sending thread is stopped. */
    double getReleaseTime() const;

    /** Hands what is held to the framework's queue once its release time has come. */
    void releaseHeld();

    MidiOutputDevice& getFrameworkOutput() noexcept { return *output; }

private:
    class Releaser;

    /** When a message due at `time`, handed over at `now`, may go to the framework's queue:
        negative when it may go there at once.
    */
    static double releaseTimeFor (double time, double now) noexcept;

    /** The wrap the counter last passed, before `now`, on the clock that never wraps. */
    static double lastWrapBefore (double now) noexcept;

    // How long after the stretch after a wrap the release thread looks for a late hold, and how often.
    static constexpr double lateHoldWatchMs = 1000.0, lateHoldPollMs = 10.0;

    /** The next time at which anything held could be released, for the release thread. */
    double nextReleaseAfter (double now) const;

    void holdLocked (const juce::uint8* data, int numBytes, double time);
    void releaseLocked (double now);
    void queueLocked (const juce::uint8* data, int numBytes, double time, double round);
    void discardHeldLocked() noexcept;

    std::unique_ptr<MidiOutputDevice> output;
    const std::function<double()> readNow;

    // Guards what follows. The hand-over holds it for its own messages, the release for the held
    // ones: short, but the release of many messages (once per 49.7 days) may keep a sender on the
    // audio thread spinning for as long as the framework takes to queue them.
    mutable juce::SpinLock holdLock;
    struct Held { double time; size_t offset; int numBytes; };
    std::vector<Held> held;
    std::vector<juce::uint8> heldBytes;
    double releaseAt = std::numeric_limits<double>::infinity();
    double releasedUpTo = 0.0;   // the time the last released message was queued for
    bool threadRunning = false;
    juce::MidiBuffer single;   // near the wrap each event is handed over on its own

    // Whether `held` has anything, written under holdLock, so that the release (on this output's
    // thread at least once a minute, on the owner's clock as often as it likes) leaves the lock
    // alone for the 49.7 days in which nothing is held: a releaser pre-empted while holding it
    // would keep an audio thread's hand-over spinning.
    //
    // It is only a hint for the release side: every decision about order is taken under the lock,
    // and a hand-over never reads the flag, so no sender can be misled by it into overtaking a
    // message another thread is holding (hand-overs come one at a time anyway, under the ports'
    // lock). A release that reads "nothing held" while a hand-over is holding its first message
    // does nothing, which is what it would do under the lock too: that message's release time is
    // the end of the stretch after the wrap, after the hand-over's reading. The release thread
    // then sleeps until nextReleaseAfter(), which with nothing seen held is that same end of the
    // stretch (or a minute, whichever is sooner), or, just past that end, a few milliseconds; and
    // the first hand-over after the end releases in any case. The store is a release and the load an acquire, so that a reader that sees
    // "something held" also sees what was held, should it ever read it without the lock; with
    // the lock taken after the load, as now, relaxed order would do. Nothing pairs this flag with
    // another one (no store-then-load across two variables), so sequential consistency buys
    // nothing.
    std::atomic<bool> anythingHeld { false };

    std::unique_ptr<Releaser> releaser;
};

