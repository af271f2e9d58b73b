#pragma once

#include "MidiDeviceBackend.h"
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

/** In-process MIDI devices that behave like the framework's, installed in place of the
    system's with MidiDeviceBackend::ScopedOverride.

    Outputs keep a time-ordered queue and send as the framework's sending thread does. The thread
    takes the first queued message off the queue once the whole millisecond its time rounds to is
    no more than 20 ms ahead, and waits for that millisecond with a wait that a stop does not cut
    short: a stop meanwhile blocks until then, and the message is deleted unsent; clearing the
    queue leaves it. A message it takes 200 ms or more late is deleted without a word. On its way
    out the thread clears what is still queued.

    The outputs run on the framework's 32-bit millisecond counter, which wraps 2^32 ms after it
    started, and compare times with its unsigned arithmetic as the framework's thread does: the
    plug-in's clock is that counter extended past the wrap (MillisecondCounterExtension), and the
    outputs it opens are seen through CounterTimedOutput, as the framework's are. The logs keep the
    times an output was given (scheduledTime, on the counter) and the extended clock's reading
    when a message left (deliveredAt). Only the virtual clock goes near the wrap.

    On the virtual clock nothing moves until the test calls advanceTo()/advanceBy(), which
    delivers every queued message and every scheduled event in time order (deterministic tests).
    The thread holds, at any moment, the earliest queued message due later than now and within
    20 ms: a stop drops it and moves the clock on to its time, as the stopping caller would have
    waited that long (what other devices had due meanwhile goes at the next advance). On the real
    clock each started output delivers from its own thread (ThreadSanitizer tests). Inputs always
    deliver on a thread of their own, as the framework's MIDI input thread does, and stop as the
    framework's Linux inputs do: stop() only clears a flag that the thread looks at before each
    callback, so a callback already past it runs on; deleting the input waits for it.
*/
class TestMidiBackend final : public MidiDeviceBackend
{
public:
    enum class ClockMode { virtualTime, realTime };

    explicit TestMidiBackend (ClockMode = ClockMode::virtualTime);
    ~TestMidiBackend() override;

    /** A message as delivered, with its time on the backend's clock. */
    struct Delivered
    {
        juce::MidiMessage message;
        double scheduledTime;   // the time it was queued for, on the framework's counter
        double deliveredAt;     // the clock when it left the output (a whole millisecond unless written now)
        bool writtenNow;        // written synchronously, not through the queue
    };

    /** What happened on the outputs of one identifier, across reopenings. */
    struct OutputLog
    {
        std::vector<Delivered> delivered;
        int threadStarts = 0, threadStops = 0;   // the plug-in's calls
        int clears = 0;                          // the plug-in's calls of clearAllPendingMessages
        int queuedWhileStopped = 0;              // the framework silently misbehaves then
        int discarded = 0;      // messages thrown away by clearAllPendingMessages: the plug-in's calls,
                                // and the one the sending thread makes on its way out
        int lateDropped = 0;    // messages the sending thread found 200 ms or more late
        int stopDropped = 0;    // messages the sending thread held, waiting for their time, when it
                                // was stopped (or its output deleted): deleted unsent
        int opens = 0, closes = 0;
        int writtenBesideThread = 0;   // written at once while the sending thread ran: two writers
    };

    /** Receives what an output delivers (a simulated synthesizer, say); any thread. */
    using Sink = std::function<void (const juce::MidiMessage&, double time)>;

    //==============================================================================
    // Devices on offer: a hot-plug is an add or a remove.
    void addInput (const juce::String& name, const juce::String& identifier);
    void addOutput (const juce::String& name, const juce::String& identifier);
    void removeDevice (bool isInput, const juce::String& identifier);

    /** Makes opening the device fail (as a busy port would). */
    void setOpenFails (const juce::String& identifier, bool fails);

    void setOutputSink (const juce::String& identifier, Sink);

    /** Makes the sending thread of the outputs of that identifier run late, from now on and across
        reopenings, as a thread kept from running would: it gets to each message lagMs after its
        time (or after it was queued, if that was later) and compares it with its counter as the
        framework's thread does: it sends it at once, deletes it when it is 200 ms or more late by
        then, or, when the counter has wrapped since the message's time, finds it 49.7 days ahead
        and waits for it (and for all behind it). A late thread takes nothing early, so a stop
        never waits for it. 0 is the framework's prompt thread.
    */
    void setOutputLag (const juce::String& identifier, double lagMs);

    /** Virtual clock: a stop that waits for the message its thread holds returns this long after
        that message's millisecond instead of in it, as a stopping thread that a loaded machine
        wakes late does.
    */
    void setStopReturnsLate (double ms)  { stopReturnsLateMs = ms; }

    /** Delivers a message to the open, started input of that identifier, on the input's
        thread; false when none is listening.
    */
    bool injectInput (const juce::String& identifier, const juce::MidiMessage&);

    /** Waits until every open input has delivered what it was given; false on time-out. */
    bool waitForInputs (int timeoutMs = 5000);

    /** Runs when an input's stop() is called, before it clears the input's flag (to line up races). */
    void setInputStopHook (std::function<void()>);

    /** Runs on an input's thread for each message once it is past the input's flag, just before
        the callback, as a thread that the system keeps waiting there would be: a stop meanwhile
        does not keep the message from the callback. Applies to inputs started from now on.
    */
    void setInputDeliveryHook (std::function<void (const juce::MidiMessage&)>);

    /** Makes the next stopBackgroundThread() calls wait until released (to hold a transfer). */
    void setOutputStopHook (std::function<void()>);

    /** Runs on every reading of the clock, on the reading thread, before the time is read (to
        hold a sender at the point where it takes its start time). Any thread reads the clock:
        the hook decides which one to hold.
    */
    void setClockHook (std::function<void()>);

    /** Makes the devices lock as the framework's ALSA client does: one lock, shared by every
        input, held while an input delivers a message to its callback and taken while a device
        is opened or deleted. Set it before any device is opened.
    */
    void useSharedCallbackLock (bool);

    OutputLog getOutputLog (const juce::String& identifier) const;
    std::vector<juce::MidiMessage> getDeliveredMessages (const juce::String& identifier) const;
    void clearOutputLog (const juce::String& identifier);

    bool isInputOpen (const juce::String& identifier) const;
    bool isOutputOpen (const juce::String& identifier) const;
    /** Messages queued on the open outputs of that identifier, or taken by their sending thread
        and not yet sent.
    */
    int getNumPending (const juce::String& identifier) const;

    /** True while the sending thread of an open output of that identifier holds a message it took
        early and waits for its time, so that a stop now would wait for it and drop it.
    */
    bool isOutputHoldingMessage (const juce::String& identifier) const;

    //==============================================================================
    /** Something else on the virtual timeline (a synthesizer's wire). */
    class TimedSource
    {
    public:
        virtual ~TimedSource() = default;
        /** The time of the next event; infinity when none. */
        virtual double nextEventTime() = 0;
        /** Runs the events due at or before now. */
        virtual void runEventsDue (double now) = 0;
    };

    void addTimedSource (TimedSource*);
    void removeTimedSource (TimedSource*);

    ClockMode getClockMode() const noexcept { return clockMode; }

    /** Virtual clock: moves to the time, delivering everything due on the way in time order.
        Each message given to an input is delivered before the clock moves on.
    */
    void advanceTo (double time);
    void advanceBy (double ms) { advanceTo (getMillisecondCounter() + ms); }

    //==============================================================================
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override;
    std::unique_ptr<MidiInputDevice> openInput (const juce::String&, juce::MidiInputCallback*) override;
    std::unique_ptr<MidiOutputDevice> openOutput (const juce::String&) override;
    double getMillisecondCounter() override;

    class Input;
    class Output;

private:
    friend class Input;
    friend class Output;

    void record (const juce::String& identifier, std::function<void (OutputLog&)>);
    void deliver (const juce::String& identifier, const juce::MidiMessage&, double scheduled, bool now);
    void forget (Input*);
    void forget (Output*);

    /** The clock without the hook: the devices' own readings are none of the plug-in's. It never
        wraps; the framework's counter is this modulo 2^32.
    */
    double readClock() const;

    /** The plug-in's clock without the hook: the framework's counter, extended. */
    double readExtendedCounter();

    /** Virtual clock: a caller was kept waiting until then. */
    void moveVirtualClockOn (double time);

    const ClockMode clockMode;
    const double clockOrigin;
    std::atomic<double> virtualNow { 1000.0 };

    mutable std::recursive_mutex lock;   // devices, logs, sinks, hooks
    juce::Array<juce::MidiDeviceInfo> inputs, outputs;
    juce::StringArray failing;
    std::map<juce::String, Sink> sinks;
    std::map<juce::String, OutputLog> logs;
    std::map<juce::String, double> outputLags;
    std::vector<Input*> openInputs;
    std::vector<Output*> openOutputs;
    std::vector<TimedSource*> sources;
    std::function<void()> inputStopHook, outputStopHook, clockHook;
    std::function<void (const juce::MidiMessage&)> inputDeliveryHook;
    MillisecondCounterExtension counter;
    std::atomic<bool> hasClockHook { false };
    std::atomic<double> stopReturnsLateMs { 0.0 };

    // Guards clockHook alone, with nothing taken under it: the clock is read with other locks
    // held (the simulated synthesizer's while it replies), and `lock` is taken before those.
    std::mutex clockHookLock;

    // Taken before `lock` when in use, as the framework's client takes its own first.
    std::atomic<bool> callbackLockInUse { false };
    std::recursive_mutex callbackLock;

    std::unique_lock<std::recursive_mutex> lockCallbacksIfShared();

    JUCE_DECLARE_NON_COPYABLE (TestMidiBackend)
};
