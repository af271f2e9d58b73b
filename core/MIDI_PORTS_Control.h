#pragma once

#include "DeferredMidiQueue.h"
#include "MidiDeviceListEntry.h"
#include "SynthPlace.h"
#include <array>
#include <functional>
#include <limits>

/** The plug-in's own connection to the synthesizer: one MIDI input and one MIDI output device,
    opened by the plug-in itself, and the only path by which messages reach the synthesizer.

    Device management runs on the message thread. Senders may run on any thread, the audio
    thread included: a send never waits for portLock. When another thread holds it (a device
    change, a long System Exclusive transfer), the message is kept with its scheduled time and
    handed to the output by whichever thread next holds the lock, in the order sent; a time that
    has passed meanwhile becomes the time of the hand-over.

    The output sends in time order, so no message is given a time earlier than the latest one
    already queued on it: a message never overtakes one queued before it on the same output,
    whatever delay either was sent with.
*/
class MIDI_PORTS_Control
{
public:
    /** Uses the backend installed at construction, normally the framework's devices. */
    explicit MIDI_PORTS_Control (MidiDeviceBackend& = MidiDeviceBackend::getCurrent());
    ~MIDI_PORTS_Control();

    //==============================================================================
    /** Refills the name list from the devices the system offers now. */
    void refreshInputNames();
    void refreshOutputNames();

    /** True when the available devices differ from the stored list in number, or at any
        position in name or identifier.
    */
    bool hasDeviceListChanged (const juce::Array<juce::MidiDeviceInfo>& available, bool isInput) const;

    /** Rebuilds the device list when the system's devices changed; entries of devices still
        present are kept with whatever they hold open.
    */
    void updateDeviceList (bool isInput);

    /** Opens one device of the list; an input delivers to the callback. The direction is
        closed first; a failure leaves it closed.
    */
    void openDevice (bool isInput, int index, juce::MidiInputCallback* callback);

    /** Closes the device that the entry at index holds open; the direction's index stays. */
    void closeDevice (bool isInput, int index);

    /** Where the device of that name is in the list: at hint when the entry there bears the name,
        so that of two devices of one name the one picked is taken while the list is as it was,
        else the first entry that bears it; -1 when none does. Names match exactly.
    */
    int findDevice (bool isInput, const juce::String& name, int hint) const;

    /** The device open in a direction, by the name the list gives it, and whether the system
        still offers it: one unplugged since it was opened stays open here until a port is chosen.
    */
    struct OpenPort
    {
        juce::String name;
        bool isOpen = false;
        bool isOffered = false;
    };

    OpenPort getOpenPort (bool isInput) const;

    /** Runs whenever the open input is let go of: closed, replaced by another, or gone from the
        list when it is rebuilt. It runs on the thread that let go of it, once the device
        delivers no more, never under portLock. Set it before the input opens (message thread).
    */
    void setInputLetGo (std::function<void()> callback)  { inputLetGo = std::move (callback); }

    /** Writes these messages to the open output at once and then closes it, in one hold of the
        device lock. What was still queued or deferred for it is discarded first, so that
        nothing scheduled earlier (a delayed note-on, say) follows them; a send from another
        thread meanwhile never reaches the old device, nor the next one. Every note that may
        have reached the device and whose note-off may not have is ended first, so that no
        note is left hanging there, whatever lastMessages holds. Nothing happens with no output
        open.

        firstWords adds what goes before lastMessages, decided in the same hold of the lock, so
        that it sees every choice handed to the device and none comes after it: it is told whether
        a program change or bank select was among what this close discards before it went out
        (choiceWaiting), and whether a program change was (programWaiting). lastWords adds to
        lastMessages in that hold too, before anything is written: whatever a sender handed to the
        device before it is seen there, and whatever a sender hands over after it never reaches
        the device.
    */
    void closeOutputAfter (const juce::MidiBuffer& lastMessages,
                           const std::function<void (juce::MidiBuffer& first, bool choiceWaiting, bool programWaiting)>& firstWords = {},
                           const std::function<void (juce::MidiBuffer& last)>& lastWords = {});

    //==============================================================================
    /** The direction's index; read without portLock, so that the MIDI input thread may ask. */
    int getInputIndex() const noexcept;
    int getOutputIndex() const noexcept;
    bool isInputOpen() const noexcept  { return inputOpen.load(); }
    bool isOutputOpen() const noexcept { return outputOpen.load(); }

    juce::StringArray getInputNames() const;
    juce::StringArray getOutputNames() const;

    int getNumDevices (bool isInput) const;
    juce::String getDeviceName (bool isInput, int index) const;

    MidiDeviceBackend& getBackend() const noexcept { return backend; }

    /** Where the synthesizer behind the open output is: the choices of the musician's that these
        ports handed to it count from their hand-over, and letting go of or replacing the output
        makes it unknown.
    */
    SynthPlace& getSynthPlace() noexcept              { return synthPlace; }
    const SynthPlace& getSynthPlace() const noexcept  { return synthPlace; }

    //==============================================================================
    /** What a buffer's bank selects (controller 32) and program changes are: the musician's choice
        moves getSynthPlace() in the same hold of portLock as it is handed to the output (or, when it
        waited for the lock, as it is handed over from there), so that a decision made in a hold of
        the lock sees it exactly when the synthesizer hears it before what that decision sends.
    */
    enum class Choices { none, musicians };

    /** Queues a buffer for delivery at once; sample positions count as milliseconds. */
    void sendNow (const juce::MidiBuffer&, Choices = Choices::none);

    /** The musician's choice: controller 0 = 0, controller 32 = bank and the program change, in one
        hand-over that nothing of another thread's splits; a program outside 0..127 sends the bank
        select alone. Any thread; never allocates.
    */
    void sendChoice (int channel, int bank, int program);

    /** Queues a buffer for delivery at once if decide() returns true, deciding and queueing in one
        hold of portLock: whatever another thread sends after decide() goes out after the buffer.
        Never from the MIDI input thread.
    */
    template <typename Decide>
    bool sendNowIf (const juce::MidiBuffer& buffer, Decide&& decide)
    {
        const ScopedPortLock sl (*this);

        // What was deferred before the decision goes first; what is deferred after it, behind.
        flushDeferredLocked();

        if (! decide())
            return false;

        handOverNowLocked (buffer);
        return true;
    }

    /** Lets compose fill a buffer and queues it for delivery at once, in one hold of portLock:
        compose sees the effect of everything sent before, and whatever another thread sends after
        it goes out after the buffer. compose returns false to send nothing (the result is then
        false). Allocates: never from the audio thread nor the MIDI input thread.
    */
    template <typename Compose>
    bool sendNowComposed (Compose&& compose)
    {
        juce::MidiBuffer buffer;    // freed after the lock is let go of
        const ScopedPortLock sl (*this);
        flushDeferredLocked();

        if (! compose (buffer))
            return false;

        handOverNowLocked (buffer);
        return true;
    }

    /** Any output open when the send begins. */
    static constexpr juce::int64 anyOutput = -1;

    /** The open output's generation: it moves whenever an output is let go of or replaced. A
        sender that read it before recording what it sends passes it on, so that what it recorded
        for one output never reaches the next.
    */
    juce::int64 getOutputGeneration() const noexcept  { return (juce::int64) outputGeneration.load(); }

    /** Queues a buffer to start after delayMs; positions are read at samplesPerSecond. Nothing
        goes out unless forOutput is anyOutput or the open output's generation.
    */
    void sendDelayed (const juce::MidiBuffer&, double delayMs, double samplesPerSecond, Choices = Choices::none,
                      juce::int64 forOutput = anyOutput);

    /** A channel message at once, only to the output of that generation (see getOutputGeneration). */
    void sendChannelMessageTo (juce::int64 forOutput, int channel, const juce::MidiMessage&);

    /** Queues one message at its sample position, delayMs from now (host MIDI). */
    void forwardMessage (const juce::MidiMessage&, int samplePosition, double delayMs, double samplesPerSecond);

    /** Channel messages; channels are 1 to 16, below 1 counts as 1 and above 16 as 16. */
    void sendProgramChange (int channel, int program);
    void sendNoteOff (int channel, int note);
    void sendNoteOn (int channel, int note, int velocity);
    void sendChannelPressure (int channel, int value);
    void sendPolyPressure (int channel, int note, int value);
    void sendPitchBend (int channel, int value14);
    void sendControlChange (int channel, int controller, int value);

    /** Sends a complete System Exclusive message. Over 256 bytes it is written synchronously
        in 256-byte pieces: the output's queue is discarded and its sending thread stopped
        for the transfer, which can block the caller for seconds. Never call that from the
        audio thread, nor from the MIDI input thread, which must never wait for portLock.
    */
    void sendSysex (const void* data, size_t numBytes);
    void sendSysex (const juce::MemoryBlock& block) { sendSysex (block.getData(), block.getSize()); }

    /** Sends the 2 or 4 bytes of a panel parameter as one or two control changes; other lengths
        go to sendSysex. A block is held back only when it repeats, on the same channel, the last
        block sent and nothing that can change the synthesizer's values went to the output or was
        reported since (see forgetParameterRepeat), which keeps automation from flooding the wire.
    */
    void sendParameterBytes (int channel, const juce::uint8* bytes, int numBytes,
                             double delayMs, double samplesPerSecond);
    void sendParameterBytes (int channel, const juce::MemoryBlock& bytes, double delayMs, double samplesPerSecond)
    {
        sendParameterBytes (channel, static_cast<const juce::uint8*> (bytes.getData()), (int) bytes.getSize(),
                            delayMs, samplesPerSecond);
    }

    /** The synthesizer may hold other values than the last parameter block set: it took a program
        or a dump of its own accord. The next block goes out even if it repeats the last. Every
        program change, controller and System Exclusive message handed to the output, and every
        change of output, does the same by itself. Any thread; never waits.
    */
    void forgetParameterRepeat() const noexcept  { valuesEpoch.fetch_add (1); }

    /** Messages lost because too many waited while the ports were busy (zero in practice). */
    int getNumDeferredDropped() const noexcept { return deferred.getNumDropped(); }

    //==============================================================================
    /** Marks the calling thread as the MIDI input thread while it delivers a message, which
        must never wait for portLock (see the lock order beside it).
    */
    struct InputThreadScope
    {
        InputThreadScope() noexcept;
        ~InputThreadScope();
        JUCE_DECLARE_NON_COPYABLE (InputThreadScope)
    };

    /** True on a thread that is delivering an input message. */
    static bool isInputThread() noexcept;

private:
    juce::ReferenceCountedArray<MidiDeviceListEntry>& listFor (bool isInput) noexcept { return isInput ? inputs : outputs; }
    const juce::ReferenceCountedArray<MidiDeviceListEntry>& listFor (bool isInput) const noexcept { return isInput ? inputs : outputs; }

    MidiOutputDevice* getOpenOutputLocked() const noexcept;

    /** What the ports make of a message once it is handed over: a parameter block's controllers
        leave the repeat memory alone, a choice of the musician's moves the synthesizer's place.
        A deferred message keeps its kind.
    */
    enum class Kind : juce::uint32 { plain = 0, parameterBlock = 1, musiciansChoice = 2 };
    static Kind kindOf (Choices c) noexcept  { return c == Choices::musicians ? Kind::musiciansChoice : Kind::plain; }

    /** Queues a buffer to start delayMs after now; positions are read at samplesPerSecond. */
    void queueBuffer (const juce::MidiBuffer&, double delayMs, double samplesPerSecond, Kind = Kind::plain,
                      juce::int64 forOutput = anyOutput);

    /** Queues what fill adds to the preallocated send buffer: no allocation per send. */
    template <typename Fill>
    void queueThroughScratch (double delayMs, double samplesPerSecond, Fill&& fill, Kind = Kind::plain,
                              juce::int64 forOutput = anyOutput);
    void sendChannelMessage (int channel, const juce::MidiMessage&);

    /** Hands a buffer to the open output, no message earlier than what it already holds, and
        notes which notes it starts and ends there.
    */
    void handOverLocked (MidiOutputDevice&, const juce::MidiBuffer&, double startMs, double samplesPerSecond,
                         Kind = Kind::plain) const;

    /** Hands a buffer to the open output, if any, to go at once (sample positions as milliseconds). */
    void handOverNowLocked (const juce::MidiBuffer&) const;
    void noteHandedOverLocked (const juce::uint8* data, int numBytes, double time, Kind) const noexcept;
    void trackNoteLocked (const juce::uint8* data, int numBytes, double time) const noexcept;

    static constexpr int numNoteKeys = 16 * 128;

    /** Writes a note-off at once for every note whose note-off was queued recently enough to have
        been waiting still, and, with stillSoundingToo, for every note still sounding; not for
        the notes marked in except.
    */
    void endNotesLocked (MidiOutputDevice&, double discardedAt, bool stillSoundingToo,
                         const std::array<bool, numNoteKeys>& except) const;
    void flushDeferredLocked() const;

    /** Takes what waited for the open output as if it had been handed over at that time and then
        discarded with the output's queue: never given to the device.
    */
    void noteDeferredAsDiscardedLocked (double at) const;

    /** A deferred message's tag: the output it was meant for and its kind. */
    static juce::uint32 deferredTag (juce::uint32 generation, Kind kind) noexcept  { return (generation << 2) | (juce::uint32) kind; }
    static Kind kindOfTag (juce::uint32 tag) noexcept                              { return (Kind) (tag & 3); }

    /** The open output is gone or replaced: what was deferred or tracked for it is void. */
    void forgetOutputLocked() noexcept;

    /** portLock with the hand-over of deferred messages (see portState). */
    void enterPort() const;
    bool tryEnterPort() const;
    void exitPort() const;

    /** Holds portLock; on release, hands over whatever senders deferred meanwhile. */
    struct ScopedPortLock
    {
        explicit ScopedPortLock (const MIDI_PORTS_Control& p) : owner (p)
        {
            jassert (! isInputThread());
            owner.enterPort();
        }

        ~ScopedPortLock() { owner.exitPort(); }
        const MIDI_PORTS_Control& owner;
        JUCE_DECLARE_NON_COPYABLE (ScopedPortLock)
    };

    MidiDeviceBackend& backend;

    // Written with portLock held, read without it.
    std::atomic<int> outputIndex { -1 };
    std::atomic<int> inputIndex { -1 };
    juce::ReferenceCountedArray<MidiDeviceListEntry> inputs, outputs;
    juce::StringArray inputNames, outputNames;
    std::atomic<bool> inputOpen { false }, outputOpen { false };
    std::function<void()> inputLetGo;

    // Lock order: a thread that holds one of these waits only for those further down the list.
    //  1. portLock: held on the message thread while it opens devices, which takes (2).
    //  2. The framework's callback lock: on Linux one lock for every MIDI input of the process,
    //     held by the MIDI input thread for the whole of the hub's input callback. That thread
    //     therefore never waits for (1): it reads the indices from their atomics, and its sends
    //     only try (1) and otherwise defer, as the audio thread's do (InputThreadScope marks it).
    //  3. The hub's locks (events and pending notes, the bank receive, the settings): taken under
    //     (2), and never held while waiting for (1) or while a device is opened or closed.
    //  4. The hub's handler lock (the host's parameter changes): nothing is taken under it.
    //  5. The senders' spin locks, controllerLock before sendScratchLock: under them portLock is
    //     only tried.
    //  6. The output's own queue lock, taken with portLock held.
    //  7. The deferred queue's write lock: held for one copy, with nothing taken under it.
    juce::CriticalSection portLock;

    // Guards the repeat decision together with the hand-over of its message, so that two
    // threads never interleave a decision; held only for a short copy.
    juce::SpinLock controllerLock;
    int lastControllerBytes[4] {};
    int lastControllerLength = 0;   // 0: nothing sent yet; else 2 or 4
    int lastControllerChannel = 0;
    juce::uint32 lastControllerEpoch = 0;

    // Moves on whenever the synthesizer may have taken other values than the last parameter block
    // set. A block reads it before it is handed over and anything that moves it does so once its
    // own message was handed over (or once it was reported), so a move the block did not see
    // belongs to a message that reached the output after the block: the block is then sent again
    // at worst, never wrongly held back.
    mutable std::atomic<juce::uint32> valuesEpoch { 0 };

    mutable DeferredMidiQueue deferred;

    // Moved by whichever thread hands a choice over, a const flush of deferred messages included.
    mutable SynthPlace synthPlace;

    // Who holds portLock (in units of heldUnit) and whether a message was deferred since the last
    // hand-over (deferredBit). A sender that finds the lock taken pushes its message and then sets
    // the bit; a holder stops counting itself, releases the lock, then looks at the bit and hands
    // over if it can take the lock again. All of these are read-modify-writes on this one atomic,
    // so they fall in one order that every thread sees: a sender that finds a holder counted leaves
    // its message to it; one that finds none takes the lock itself, or finds it held by a thread
    // that has yet to count itself or to look at the bit, and will. Unlike a failed try of the lock
    // and a plain load, this holds by the language's memory model, not by one processor's: no
    // message waits for the next send.
    static constexpr int deferredBit = 1, heldUnit = 2;
    mutable std::atomic<int> portState { 0 };

    // Changes whenever the open output goes; deferred messages carry the one they were meant for,
    // and those meant for an output that has gone are dropped, never sent to the next one.
    std::atomic<juce::uint32> outputGeneration { 0 };

    // The latest time of anything queued on the open output (guarded by portLock).
    mutable double latestQueuedMs = 0;

    // For each channel and note, what the open output was given (guarded by portLock): notSounding,
    // stillSounding once a note-on went to it, then the time its note-off was queued for.
    static constexpr double notSounding = -std::numeric_limits<double>::infinity();
    static constexpr double stillSounding = std::numeric_limits<double>::infinity();
    mutable std::array<double, numNoteKeys> noteEndsAt;

    // The latest time for which a program change or bank select was queued on the open output
    // (guarded by portLock), so that discarding its queue knows whether a choice went with it.
    mutable double latestChoiceMs = notSounding, latestProgramChangeMs = notSounding;

    // Reused by every short send instead of a buffer of their own, which would allocate on
    // the audio thread. sendScratch is held by its spin lock only while one message or pair
    // is copied in and handed over (controllerLock, when held, is always taken first);
    // flushScratch and handOverScratch are used only with portLock held.
    static constexpr int scratchBytes = 1024;
    juce::SpinLock sendScratchLock;
    juce::MidiBuffer sendScratch;
    mutable juce::MidiBuffer flushScratch, handOverScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_PORTS_Control)
};
