#include "TestMidiBackend.h"
#include <cmath>
#include <deque>
#include <limits>

namespace
{
    constexpr double never = std::numeric_limits<double>::infinity();

    // The framework's sending thread works in whole milliseconds of its counter: it takes a message
    // off the queue once the millisecond its time rounds to (with the framework's own rounding) is
    // no more than 20 ms ahead, waits for that millisecond, and deletes without a word a message
    // that it takes 200 ms or more behind the counter.
    constexpr double takesEarlyMs = 20.0;
    double sendingMillisecond (double time) noexcept   { return (double) (juce::uint32) juce::roundToInt (time); }
    bool isTooLate (double time, double now) noexcept  { return std::floor (now) >= sendingMillisecond (time) + 200.0; }

    // The framework's counter at a time of the clock that never wraps: its whole milliseconds,
    // modulo 2^32.
    juce::uint32 counterAt (double time) noexcept      { return (juce::uint32) (juce::int64) std::floor (time); }

    /** The time of the clock that never wraps nearest to ref whose counter shows `counter`. */
    double nearestTimeOf (juce::uint32 counter, double ref) noexcept
    {
        return std::floor (ref) + (double) (juce::int32) (counter - counterAt (ref));
    }
}

//==============================================================================
class TestMidiBackend::Input final : public MidiInputDevice
{
public:
    // The state lives apart from the device object, so that the backend can still wait on it
    // while the ports delete the device.
    struct Core
    {
        juce::String identifier;
        juce::MidiInputCallback* callback = nullptr;
        std::recursive_mutex* sharedCallbackLock = nullptr;
        std::mutex mutex;
        std::condition_variable wake, idle;
        // A deque popped from the front: erasing the front of a vector move-assigns every
        // message down a place, and the framework's move assignment drops the storage a long
        // (sysex) message already held without freeing it.
        std::deque<juce::MidiMessage> queue;
        std::thread thread;
        bool running = false, exiting = false, busy = false;

        // The framework's port flag: start() sets it, stop() clears it, and the input thread looks
        // at it, under the callback lock when that is in use, just before each callback.
        std::atomic<bool> enabled { false };
        std::function<void (const juce::MidiMessage&)> deliveryHook;

        bool push (const juce::MidiMessage& m)
        {
            const std::lock_guard<std::mutex> l (mutex);

            if (! running || exiting || ! enabled)
                return false;

            queue.push_back (m);
            wake.notify_all();
            return true;
        }

        bool waitUntilIdle (int timeoutMs)
        {
            std::unique_lock<std::mutex> l (mutex);
            return idle.wait_for (l, std::chrono::milliseconds (timeoutMs),
                                  [this] { return queue.empty() && ! busy; });
        }

        void run()
        {
            std::unique_lock<std::mutex> l (mutex);

            for (;;)
            {
                wake.wait (l, [this] { return exiting || ! queue.empty(); });

                if (exiting)
                    break;

                auto m = std::move (queue.front());
                queue.pop_front();
                busy = true;
                l.unlock();
                handOver (m);
                l.lock();
                busy = false;
                idle.notify_all();
            }

            queue.clear();
            busy = false;
            idle.notify_all();
        }

        void handOver (const juce::MidiMessage& m)
        {
            if (sharedCallbackLock == nullptr)
            {
                deliverIfEnabled (m);
                return;
            }

            const std::lock_guard<std::recursive_mutex> l (*sharedCallbackLock);
            deliverIfEnabled (m);
        }

        void deliverIfEnabled (const juce::MidiMessage& m)
        {
            if (! enabled)
                return;

            // Past the flag: a stop from here on no longer keeps this message from the callback.
            if (deliveryHook)
                deliveryHook (m);

            callback->handleIncomingMidiMessage (nullptr, m);
        }
    };

    Input (TestMidiBackend& b, std::shared_ptr<Core> c) : owner (b), core (std::move (c)) {}

    ~Input() override
    {
        stop();

        // Deleting is what waits for a callback under way, as the framework's client removes the
        // port under its callback lock, which the input thread holds for each callback.
        {
            const std::lock_guard<std::mutex> l (core->mutex);
            core->exiting = true;
            core->wake.notify_all();
        }

        if (core->thread.joinable())
            core->thread.join();

        {
            const auto deletingPort = owner.lockCallbacksIfShared();
        }

        owner.forget (this);
    }

    void start() override
    {
        std::function<void (const juce::MidiMessage&)> hook;
        {
            const std::lock_guard<std::recursive_mutex> l (owner.lock);
            hook = owner.inputDeliveryHook;
        }

        const std::lock_guard<std::mutex> l (core->mutex);
        core->enabled = true;

        if (core->running)
            return;

        core->deliveryHook = std::move (hook);
        core->running = true;
        core->exiting = false;
        core->thread = std::thread ([c = core.get()] { c->run(); });
    }

    /** As the framework's Linux input: clears the flag and returns. A callback already past the
        flag runs on; only deleting the device waits for it.
    */
    void stop() override
    {
        if (! core->enabled)
            return;

        std::function<void()> hook;
        {
            const std::lock_guard<std::recursive_mutex> l (owner.lock);
            hook = owner.inputStopHook;
        }

        if (hook)
            hook();

        core->enabled = false;
    }

    TestMidiBackend& owner;
    const std::shared_ptr<Core> core;
};

//==============================================================================
class TestMidiBackend::Output final : public MidiOutputDevice
{
public:
    struct Pending
    {
        juce::MidiMessage message;
        double queuedAt;
    };

    struct Core
    {
        juce::String identifier;
        std::mutex mutex;
        std::condition_variable wake;
        std::multimap<double, Pending> queue;   // equal times keep their order
        std::thread thread;
        std::atomic<double> lagMs { 0.0 };
        bool running = false, exiting = false;

        // Virtual clock: the output the plug-in sees, whose held messages go to this queue at their
        // release time as the clock moves on. Set when it is opened; cleared as it is deleted.
        CounterTimedOutput* seenThrough = nullptr;
        bool taken = false;     // real clock: off the queue, not yet sent or dropped
        bool waiting = false;   // real clock: taken early, waiting for its time

        // Virtual clock: when the sending thread last looked at its queue, as it does when started,
        // when told that a message was queued (unless it holds one then), and after each message.
        double lookedAt = 0;

        /** Virtual clock: what the sending thread does with the first message. */
        struct Plan
        {
            double takeAt = never, sendAt = never;   // never: waits until told of another message
            bool drop = false;
        };

        /** The framework's thread in the counter's unsigned arithmetic: it takes the first message
            once its millisecond is no more than 20 counts ahead, else waits the counts in between
            (a count that reads as negative waits until the queue changes); it waits for a message
            taken early until the counter reaches it, and sends it only if its millisecond is above
            the counter less 200 at the take. A late thread gets to a message lagMs after its time or
            its queueing, as on the real clock.
        */
        Plan plan() const
        {
            const auto& first = *queue.begin();
            const auto due = (juce::uint32) juce::roundToInt (first.first);
            Plan p;

            if (lagMs.load() > 0)
            {
                const auto look = juce::jmax (nearestTimeOf (due, first.second.queuedAt), first.second.queuedAt) + lagMs.load();
                const auto counter = counterAt (look);

                // Looked at after the wrap, a message due just before it reads as 49.7 days ahead:
                // the thread waits for it, and whatever is queued meanwhile only wakes it to find
                // the same.
                if (due > counter + 20u && (juce::int32) (due - (counter + 20u)) < 0)
                    return p;

                p.takeAt = p.sendAt = look;
                p.drop = ! (due > counter - 200u);
                return p;
            }

            auto from = lookedAt;
            auto counter = counterAt (from);

            if (due > counter + 20u)
            {
                const auto counts = due - (counter + 20u);

                if ((juce::int32) counts < 0)
                    return p;

                from = std::floor (from) + (double) counts;
                counter = counterAt (from);
            }

            p.takeAt = from;
            p.sendAt = due > counter ? std::floor (from) + (double) (due - counter) : from;
            p.drop = ! (due > counter - 200u);
            return p;
        }

        /** When the sending thread gets to the first message: 20 ms ahead of its time, or, running
            late, lagMs after its time or its queueing.
        */
        double takeTime() const
        {
            const auto& first = *queue.begin();
            const auto lag = lagMs.load();
            const auto due = sendingMillisecond (first.first);
            return lag > 0 ? juce::jmax (due, first.second.queuedAt) + lag : due - takesEarlyMs;
        }

        /** Virtual clock: the message the framework's thread would hold at this moment, taken early
            and waiting for its time; the queue's end when none.
        */
        std::multimap<double, Pending>::iterator heldAt (double now)
        {
            if (! running || queue.empty() || lagMs.load() > 0)
                return queue.end();

            const auto p = plan();
            return p.takeAt <= now && now < p.sendAt ? queue.begin() : queue.end();
        }

        /** Virtual clock: when the earliest message is to be delivered. */
        double earliest()
        {
            const std::lock_guard<std::mutex> l (mutex);

            if (! running || queue.empty())
                return never;

            return plan().sendAt;
        }
    };

    Output (TestMidiBackend& b, std::shared_ptr<Core> c) : owner (b), core (std::move (c)) {}

    ~Output() override
    {
        {
            const std::lock_guard<std::recursive_mutex> l (owner.lock);
            core->seenThrough = nullptr;
        }

        // As the framework's output: its sending thread is stopped, as stopBackgroundThread() does.
        stopThread();
        {
            const std::lock_guard<std::mutex> l (core->mutex);
            core->queue.clear();
        }
        {
            const auto deletingPort = owner.lockCallbacksIfShared();
        }
        owner.record (core->identifier, [] (OutputLog& log) { ++log.closes; });
        owner.forget (this);
    }

    void startBackgroundThread() override
    {
        owner.record (core->identifier, [] (OutputLog& log) { ++log.threadStarts; });
        const std::lock_guard<std::mutex> l (core->mutex);

        if (core->running)
            return;

        core->running = true;
        core->exiting = false;
        core->lookedAt = owner.readClock();

        if (owner.clockMode == ClockMode::realTime)
            core->thread = std::thread ([this] { run(); });
    }

    void stopBackgroundThread() override
    {
        std::function<void()> hook;
        {
            const std::lock_guard<std::recursive_mutex> l (owner.lock);
            hook = owner.outputStopHook;
        }

        if (hook)
            hook();

        owner.record (core->identifier, [] (OutputLog& log) { ++log.threadStops; });
        stopThread();
    }

    void clearAllPendingMessages() override
    {
        int n;
        {
            const std::lock_guard<std::mutex> l (core->mutex);

            // What the framework's thread holds is off its queue already: the clear leaves it.
            const auto held = owner.clockMode == ClockMode::virtualTime ? core->heldAt (owner.readClock())
                                                                        : core->queue.end();
            n = (int) core->queue.size();

            if (held != core->queue.end())
            {
                core->queue.erase (std::next (held), core->queue.end());
                --n;
            }
            else
            {
                core->queue.clear();
            }
        }
        owner.record (core->identifier, [n] (OutputLog& log) { ++log.clears; log.discarded += n; });
    }

    void sendBlockOfMessages (const juce::MidiBuffer& buffer, double start, double samplesPerSecond) override
    {
        bool stopped;
        {
            const std::lock_guard<std::mutex> l (core->mutex);
            stopped = ! core->running;
            const auto now = owner.readClock();

            // The framework's thread is told, and looks again unless it waits for a message's time.
            if (! stopped && core->heldAt (now) == core->queue.end())
                core->lookedAt = now;

            for (const auto event : buffer)
                core->queue.emplace (start + 1000.0 * event.samplePosition / samplesPerSecond,
                                     Pending { event.getMessage(), now });

            core->wake.notify_all();
        }

        if (stopped)
            owner.record (core->identifier, [] (OutputLog& log) { ++log.queuedWhileStopped; });
    }

    void sendMessageNow (const juce::MidiMessage& m) override
    {
        bool threadRuns;
        {
            const std::lock_guard<std::mutex> l (core->mutex);
            threadRuns = core->running;
        }

        // The framework's thread writes the port while it runs, with an encoder shared unlocked.
        if (threadRuns)
            owner.record (core->identifier, [] (OutputLog& log) { ++log.writtenBesideThread; });

        owner.deliver (core->identifier, m, owner.getMillisecondCounter(), true);
    }

    /** Virtual clock: sends the earliest queued message. */
    void deliverEarliest()
    {
        juce::MidiMessage m;
        double time;
        bool drop;
        {
            const std::lock_guard<std::mutex> l (core->mutex);

            if (core->queue.empty())
                return;

            time = core->queue.begin()->first;
            drop = core->plan().drop;
            m = core->queue.begin()->second.message;
            core->queue.erase (core->queue.begin());
        }

        const auto now = owner.getMillisecondCounter();

        if (drop)
            owner.record (core->identifier, [] (OutputLog& log) { ++log.lateDropped; });
        else
            owner.deliver (core->identifier, m, time, false);

        const std::lock_guard<std::mutex> l (core->mutex);
        core->lookedAt = juce::jmax (core->lookedAt, now);
    }

    void lagChanged()
    {
        const std::lock_guard<std::mutex> l (core->mutex);
        core->wake.notify_all();
    }

    bool isHolding()
    {
        const std::lock_guard<std::mutex> l (core->mutex);

        if (owner.clockMode == ClockMode::realTime)
            return core->waiting;

        return core->heldAt (owner.readClock()) != core->queue.end();
    }

    int getNumPending()
    {
        const std::lock_guard<std::mutex> l (core->mutex);
        return (int) core->queue.size() + (core->taken ? 1 : 0);
    }

    TestMidiBackend& owner;
    const std::shared_ptr<Core> core;

private:
    /** `now` is the counter as the thread read it when it took the message. */
    void sendOrDrop (const juce::MidiMessage& m, double time, double now)
    {
        if (isTooLate (time, now))
            owner.record (core->identifier, [] (OutputLog& log) { ++log.lateDropped; });
        else
            owner.deliver (core->identifier, m, time, false);
    }

    void stopThread()
    {
        auto blockedUntil = -never;
        int droppedHeld = 0, cleared = 0;
        bool stoppedHere = false;
        {
            const std::lock_guard<std::mutex> l (core->mutex);

            // No thread runs on the virtual clock: what the framework's would do on its way out
            // is done here, and the caller is kept until the held message's time.
            if (core->running && owner.clockMode == ClockMode::virtualTime)
            {
                stoppedHere = true;
                const auto held = core->heldAt (owner.readClock());

                if (held != core->queue.end())
                {
                    blockedUntil = core->plan().sendAt;
                    core->queue.erase (held);
                    droppedHeld = 1;
                }

                cleared = (int) core->queue.size();
                core->queue.clear();
            }

            core->running = false;
            core->exiting = true;
            core->wake.notify_all();
        }

        // The real clock's thread counts what it drops itself.
        if (core->thread.joinable())
            core->thread.join();

        if (stoppedHere)
        {
            owner.moveVirtualClockOn (droppedHeld > 0 ? blockedUntil + owner.stopReturnsLateMs.load() : blockedUntil);
            owner.record (core->identifier, [droppedHeld, cleared] (OutputLog& log)
            {
                log.stopDropped += droppedHeld;
                log.discarded += cleared;
            });
        }
    }

    /** The framework's wait for a message's time: a stop does not cut it short. */
    void waitUntil (double due) const
    {
        for (auto now = owner.readClock(); std::floor (now) < due; now = owner.readClock())
            std::this_thread::sleep_for (std::chrono::microseconds (juce::jlimit<juce::int64> (100, 2000, (juce::int64) ((due - now) * 500.0))));
    }

    void run()
    {
        std::unique_lock<std::mutex> l (core->mutex);
        int droppedHeld = 0;

        while (! core->exiting)
        {
            if (core->queue.empty())
            {
                core->wake.wait_for (l, std::chrono::milliseconds (100));
                continue;
            }

            const auto now = owner.getMillisecondCounter();
            const auto takeAt = core->takeTime();

            if (takeAt > std::floor (now))
            {
                core->wake.wait_for (l, std::chrono::microseconds ((juce::int64) ((takeAt - now) * 1000.0) + 1));
                continue;
            }

            const auto time = core->queue.begin()->first;
            const auto due = sendingMillisecond (time);
            auto m = core->queue.begin()->second.message;
            core->queue.erase (core->queue.begin());
            core->taken = true;

            if (due > std::floor (now))
            {
                core->waiting = true;
                l.unlock();
                waitUntil (due);
                l.lock();
                core->waiting = false;

                if (core->exiting)
                {
                    core->taken = false;
                    droppedHeld = 1;
                    break;
                }
            }

            l.unlock();
            sendOrDrop (m, time, now);
            l.lock();
            core->taken = false;
        }

        // As the framework's thread, on its way out.
        const auto cleared = (int) core->queue.size();
        core->queue.clear();
        l.unlock();

        owner.record (core->identifier, [droppedHeld, cleared] (OutputLog& log)
        {
            log.stopDropped += droppedHeld;
            log.discarded += cleared;
        });
    }
};

//==============================================================================
TestMidiBackend::TestMidiBackend (ClockMode mode)
    : clockMode (mode), clockOrigin (juce::Time::getMillisecondCounterHiRes())
{
}

TestMidiBackend::~TestMidiBackend()
{
    // Devices must be closed (the ports deleted) before their backend.
    jassert (openInputs.empty() && openOutputs.empty());
}

void TestMidiBackend::addInput (const juce::String& name, const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    inputs.add ({ name, identifier });
}

void TestMidiBackend::addOutput (const juce::String& name, const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    outputs.add ({ name, identifier });
}

void TestMidiBackend::removeDevice (bool isInput, const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    auto& list = isInput ? inputs : outputs;
    list.removeIf ([&] (const juce::MidiDeviceInfo& info) { return info.identifier == identifier; });
}

void TestMidiBackend::setOpenFails (const juce::String& identifier, bool fails)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    failing.removeString (identifier);

    if (fails)
        failing.add (identifier);
}

void TestMidiBackend::setOutputSink (const juce::String& identifier, Sink sink)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    sinks[identifier] = std::move (sink);
}

bool TestMidiBackend::injectInput (const juce::String& identifier, const juce::MidiMessage& message)
{
    auto m = message;
    m.setTimeStamp (getMillisecondCounter() / 1000.0);

    const std::lock_guard<std::recursive_mutex> l (lock);

    for (auto* in : openInputs)
        if (in->core->identifier == identifier && in->core->push (m))
            return true;

    return false;
}

bool TestMidiBackend::waitForInputs (int timeoutMs)
{
    std::vector<std::shared_ptr<Input::Core>> cores;
    {
        const std::lock_guard<std::recursive_mutex> l (lock);
        for (auto* in : openInputs)
            cores.push_back (in->core);
    }

    bool ok = true;
    for (auto& c : cores)
        ok = c->waitUntilIdle (timeoutMs) && ok;

    return ok;
}

void TestMidiBackend::setInputStopHook (std::function<void()> hook)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    inputStopHook = std::move (hook);
}

void TestMidiBackend::setInputDeliveryHook (std::function<void (const juce::MidiMessage&)> hook)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    inputDeliveryHook = std::move (hook);
}

void TestMidiBackend::setOutputStopHook (std::function<void()> hook)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    outputStopHook = std::move (hook);
}

void TestMidiBackend::useSharedCallbackLock (bool shared)
{
    callbackLockInUse = shared;
}

std::unique_lock<std::recursive_mutex> TestMidiBackend::lockCallbacksIfShared()
{
    if (! callbackLockInUse.load())
        return {};

    return std::unique_lock<std::recursive_mutex> (callbackLock);
}

TestMidiBackend::OutputLog TestMidiBackend::getOutputLog (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    auto it = logs.find (identifier);
    return it != logs.end() ? it->second : OutputLog {};
}

std::vector<juce::MidiMessage> TestMidiBackend::getDeliveredMessages (const juce::String& identifier) const
{
    std::vector<juce::MidiMessage> result;

    for (auto& d : getOutputLog (identifier).delivered)
        result.push_back (d.message);

    return result;
}

void TestMidiBackend::clearOutputLog (const juce::String& identifier)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    logs.erase (identifier);
}

bool TestMidiBackend::isInputOpen (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);

    for (auto* in : openInputs)
        if (in->core->identifier == identifier)
            return true;

    return false;
}

bool TestMidiBackend::isOutputOpen (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);

    for (auto* out : openOutputs)
        if (out->core->identifier == identifier)
            return true;

    return false;
}

int TestMidiBackend::getNumPending (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    int n = 0;

    for (auto* out : openOutputs)
        if (out->core->identifier == identifier)
            n += out->getNumPending();

    return n;
}

bool TestMidiBackend::isOutputHoldingMessage (const juce::String& identifier) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);

    for (auto* out : openOutputs)
        if (out->core->identifier == identifier && out->isHolding())
            return true;

    return false;
}

void TestMidiBackend::setOutputLag (const juce::String& identifier, double lagMs)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    outputLags[identifier] = lagMs;

    for (auto* out : openOutputs)
    {
        if (out->core->identifier == identifier)
        {
            out->core->lagMs = lagMs;
            out->lagChanged();
        }
    }
}

void TestMidiBackend::addTimedSource (TimedSource* s)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    sources.push_back (s);
}

void TestMidiBackend::removeTimedSource (TimedSource* s)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    sources.erase (std::remove (sources.begin(), sources.end(), s), sources.end());
}

void TestMidiBackend::advanceTo (double time)
{
    jassert (clockMode == ClockMode::virtualTime);
    waitForInputs();

    for (;;)
    {
        Output* nextOutput = nullptr;
        TimedSource* nextSource = nullptr;
        CounterTimedOutput* nextRelease = nullptr;
        auto next = never;
        {
            const std::lock_guard<std::recursive_mutex> l (lock);

            for (auto* out : openOutputs)
            {
                const auto t = out->core->earliest();
                if (t < next) { next = t; nextOutput = out; nextSource = nullptr; nextRelease = nullptr; }

                if (auto* seen = out->core->seenThrough)
                {
                    const auto r = seen->getReleaseTime();
                    if (r < next) { next = r; nextRelease = seen; nextOutput = nullptr; nextSource = nullptr; }
                }
            }

            for (auto* s : sources)
            {
                const auto t = s->nextEventTime();
                if (t < next) { next = t; nextSource = s; nextOutput = nullptr; nextRelease = nullptr; }
            }
        }

        if (next > time)
            break;

        if (next > virtualNow.load())
            virtualNow = next;

        if (nextRelease != nullptr)
            nextRelease->releaseHeld();
        else if (nextOutput != nullptr)
            nextOutput->deliverEarliest();
        else if (nextSource != nullptr)
            nextSource->runEventsDue (virtualNow.load());

        // What an input's callback sends in reply is queued before the clock moves on.
        waitForInputs();
    }

    if (time > virtualNow.load())
        virtualNow = time;
}

//==============================================================================
juce::Array<juce::MidiDeviceInfo> TestMidiBackend::getAvailableDevices (bool isInput)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    return isInput ? inputs : outputs;
}

std::unique_ptr<MidiInputDevice> TestMidiBackend::openInput (const juce::String& identifier,
                                                            juce::MidiInputCallback* callback)
{
    const auto creatingPort = lockCallbacksIfShared();
    const std::lock_guard<std::recursive_mutex> l (lock);

    if (failing.contains (identifier) || callback == nullptr
         || ! std::any_of (inputs.begin(), inputs.end(), [&] (auto& i) { return i.identifier == identifier; }))
        return {};

    auto core = std::make_shared<Input::Core>();
    core->identifier = identifier;
    core->callback = callback;
    core->sharedCallbackLock = creatingPort.owns_lock() ? &callbackLock : nullptr;
    auto device = std::make_unique<Input> (*this, core);
    openInputs.push_back (device.get());
    return device;
}

std::unique_ptr<MidiOutputDevice> TestMidiBackend::openOutput (const juce::String& identifier)
{
    const auto creatingPort = lockCallbacksIfShared();
    const std::lock_guard<std::recursive_mutex> l (lock);

    if (failing.contains (identifier)
         || ! std::any_of (outputs.begin(), outputs.end(), [&] (auto& o) { return o.identifier == identifier; }))
        return {};

    auto core = std::make_shared<Output::Core>();
    core->identifier = identifier;

    if (auto lag = outputLags.find (identifier); lag != outputLags.end())
        core->lagMs = lag->second;

    auto device = std::make_unique<Output> (*this, core);
    openOutputs.push_back (device.get());
    ++logs[identifier].opens;

    // On the virtual clock what the output holds near the wrap goes to the queue as the clock
    // passes its release time; on the real one its own thread sees to that, as the framework's do.
    const auto virtualClock = clockMode == ClockMode::virtualTime;
    auto seen = std::make_unique<CounterTimedOutput> (std::move (device), [this] { return readExtendedCounter(); },
                                                      virtualClock ? CounterTimedOutput::Release::byOwner
                                                                   : CounterTimedOutput::Release::ownThread);
    if (virtualClock)
        core->seenThrough = seen.get();

    return seen;
}

void TestMidiBackend::setClockHook (std::function<void()> hook)
{
    const std::lock_guard<std::mutex> l (clockHookLock);
    hasClockHook = hook != nullptr;
    clockHook = std::move (hook);
}

double TestMidiBackend::getMillisecondCounter()
{
    if (hasClockHook)
    {
        std::function<void()> hook;
        {
            const std::lock_guard<std::mutex> l (clockHookLock);
            hook = clockHook;
        }

        if (hook)
            hook();
    }

    return readExtendedCounter();
}

double TestMidiBackend::readExtendedCounter()
{
    return counter.extend (std::fmod (readClock(), MillisecondCounterExtension::wrapMs));
}

double TestMidiBackend::readClock() const
{
    if (clockMode == ClockMode::virtualTime)
        return virtualNow.load();

    return juce::Time::getMillisecondCounterHiRes() - clockOrigin + 1000.0;
}

void TestMidiBackend::moveVirtualClockOn (double time)
{
    for (auto now = virtualNow.load(); now < time;)
        if (virtualNow.compare_exchange_weak (now, time))
            break;
}

//==============================================================================
void TestMidiBackend::record (const juce::String& identifier, std::function<void (OutputLog&)> change)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    change (logs[identifier]);
}

void TestMidiBackend::deliver (const juce::String& identifier, const juce::MidiMessage& message,
                               double scheduled, bool now)
{
    auto m = message;
    const auto at = getMillisecondCounter();
    m.setTimeStamp (at);
    Sink sink;
    {
        const std::lock_guard<std::recursive_mutex> l (lock);
        logs[identifier].delivered.push_back ({ m, scheduled, at, now });
        auto it = sinks.find (identifier);
        if (it != sinks.end())
            sink = it->second;
    }

    if (sink)
        sink (m, at);
}

void TestMidiBackend::forget (Input* in)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    openInputs.erase (std::remove (openInputs.begin(), openInputs.end(), in), openInputs.end());
}

void TestMidiBackend::forget (Output* out)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    openOutputs.erase (std::remove (openOutputs.begin(), openOutputs.end(), out), openOutputs.end());
}
