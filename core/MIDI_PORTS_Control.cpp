#include "MIDI_PORTS_Control.h"

namespace
{
    // Long System Exclusive messages go out in pieces of this size.
    constexpr size_t sysexPieceSize = 256;

    // The output's sending thread deletes a message this late; one queued for a time less long
    // ago may still have been waiting when the thread stopped.
    constexpr double outputGivesUpAfterMs = 200.0;

    bool isNoteOff (const juce::uint8* data, int numBytes) noexcept
    {
        const auto kind = data[0] & 0xf0;
        return numBytes >= 3 && (kind == 0x80 || (kind == 0x90 && (data[2] & 0x7f) == 0));
    }

    int noteKey (const juce::uint8* data) noexcept { return (data[0] & 0x0f) * 128 + (data[1] & 0x7f); }

    /** A program change, a bank select, a panel controller, a dump: anything after which the
        synthesizer may hold other values than the last parameter block set. Notes, pressure,
        pitch bend and the clock change none.
    */
    bool mayChangeValues (const juce::uint8* data, int numBytes) noexcept
    {
        if (numBytes < 1)
            return false;

        const auto kind = data[0] & 0xf0;
        return kind == 0xb0 || kind == 0xc0 || data[0] == 0xf0 || data[0] == 0xff;
    }

    /** A program change or bank select: where the synthesizer is. */
    bool isChoice (const juce::uint8* data, int numBytes) noexcept
    {
        const auto kind = data[0] & 0xf0;
        return (kind == 0xc0 && numBytes >= 2)
            || (kind == 0xb0 && numBytes >= 3 && ((data[1] & 0x7f) == 0 || (data[1] & 0x7f) == 32));
    }

    int channelNibble (int channel) noexcept { return juce::jlimit (1, 16, channel) - 1; }
    bool isSendableChannel (int channel) noexcept { return channel >= 0 && channel <= 16; }

    thread_local int inputDeliveries = 0;
}

MIDI_PORTS_Control::InputThreadScope::InputThreadScope() noexcept  { ++inputDeliveries; }
MIDI_PORTS_Control::InputThreadScope::~InputThreadScope()          { --inputDeliveries; }

bool MIDI_PORTS_Control::isInputThread() noexcept
{
    return inputDeliveries > 0;
}

MIDI_PORTS_Control::MIDI_PORTS_Control (MidiDeviceBackend& b) : backend (b)
{
    // Room for the largest message the ordinary sends carry, so that they never grow.
    sendScratch.ensureSize (scratchBytes);
    flushScratch.ensureSize (scratchBytes);
    handOverScratch.ensureSize (scratchBytes);
    noteEndsAt.fill (notSounding);
}

MIDI_PORTS_Control::~MIDI_PORTS_Control()
{
    closeDevice (true, getInputIndex());

    // Devices are stopped after the lock is released: an input callback may be waiting for it.
    juce::ReferenceCountedArray<MidiDeviceListEntry> oldInputs, oldOutputs;
    std::unique_ptr<MidiOutputDevice> output;
    {
        const ScopedPortLock sl (*this);

        if (auto* entry = outputs.getObjectPointer (outputIndex))
            output = std::move (entry->openOutput);

        forgetOutputLocked();
        inputOpen = false;
        oldInputs.swapWith (inputs);
        oldOutputs.swapWith (outputs);
    }

    output.reset();

    for (auto* entry : oldInputs)
        if (entry->openInput != nullptr)
            entry->openInput->stop();
}

//==============================================================================
void MIDI_PORTS_Control::refreshInputNames()
{
    juce::StringArray names;
    for (auto& info : backend.getAvailableDevices (true))
        names.add (info.name);

    const ScopedPortLock sl (*this);
    inputNames = names;
}

void MIDI_PORTS_Control::refreshOutputNames()
{
    juce::StringArray names;
    for (auto& info : backend.getAvailableDevices (false))
        names.add (info.name);

    const ScopedPortLock sl (*this);
    outputNames = names;
}

bool MIDI_PORTS_Control::hasDeviceListChanged (const juce::Array<juce::MidiDeviceInfo>& available, bool isInput) const
{
    const ScopedPortLock sl (*this);
    auto& list = listFor (isInput);

    if (available.size() != list.size())
        return true;

    for (int i = 0; i < available.size(); ++i)
        if (! list.getUnchecked (i)->describes (available.getReference (i)))
            return true;

    return false;
}

void MIDI_PORTS_Control::updateDeviceList (bool isInput)
{
    const auto available = backend.getAvailableDevices (isInput);

    if (! hasDeviceListChanged (available, isInput))
        return;

    // Entries of vanished devices are released here, after the lock: closing an input waits
    // for its callback, which may itself be waiting for the lock.
    juce::ReferenceCountedArray<MidiDeviceListEntry> replaced;
    auto inputGone = false;
    {
        const ScopedPortLock sl (*this);
        auto& list = listFor (isInput);
        auto& openIndex = isInput ? inputIndex : outputIndex;
        auto* openEntry = list.getObjectPointer (openIndex);

        juce::ReferenceCountedArray<MidiDeviceListEntry> fresh;

        for (auto& info : available)
        {
            MidiDeviceListEntry::Ptr entry;

            for (auto* old : list)
            {
                if (old->describes (info) && ! fresh.contains (old))
                {
                    entry = old;
                    break;
                }
            }

            fresh.add (entry != nullptr ? entry : MidiDeviceListEntry::Ptr (new MidiDeviceListEntry (info)));
        }

        // The open device keeps its place in the new list; a vanished one closes its direction.
        if (openEntry != nullptr)
        {
            openIndex = fresh.indexOf (openEntry);

            if (openIndex < 0)
            {
                if (isInput)
                    inputGone = inputOpen.exchange (false);
                else
                    forgetOutputLocked();
            }
        }

        replaced.swapWith (list);
        list.swapWith (fresh);
    }

    for (auto* entry : replaced)
        if (entry->getReferenceCount() == 1 && entry->openInput != nullptr)
            entry->openInput->stop();

    // A stop lets a callback already under way run on: only deleting the input waits for it. The
    // input's notes are ended once nothing of it can be delivered any more.
    replaced.clear();

    if (inputGone && inputLetGo != nullptr)
        inputLetGo();
}

void MIDI_PORTS_Control::openDevice (bool isInput, int index, juce::MidiInputCallback* callback)
{
    std::unique_ptr<MidiInputDevice> previousInput;
    std::unique_ptr<MidiOutputDevice> previousOutput;
    auto inputReplaced = false;

    if (isInput)
    {
        {
            const ScopedPortLock sl (*this);
            inputIndex = -1;
            inputReplaced = inputOpen.exchange (false);
        }

        refreshInputNames();
    }
    else
    {
        refreshOutputNames();

        const ScopedPortLock sl (*this);
        outputIndex = -1;
        forgetOutputLocked();
    }

    {
        const ScopedPortLock sl (*this);
        auto* entry = listFor (isInput).getObjectPointer (index);

        if (entry == nullptr)
            return;

        if (isInput)
        {
            auto device = backend.openInput (entry->deviceIdentifier, callback);
            previousInput = std::move (entry->openInput);
            entry->openInput = std::move (device);

            if (entry->openInput != nullptr)
            {
                inputOpen = true;
                entry->openInput->start();
                inputIndex = index;
            }
        }
        else
        {
            auto device = backend.openOutput (entry->deviceIdentifier);
            previousOutput = std::move (entry->openOutput);
            entry->openOutput = std::move (device);

            if (entry->openOutput != nullptr)
            {
                entry->openOutput->startBackgroundThread();
                outputIndex = index;
                outputOpen = true;

                // The synthesizer behind it has heard nothing from this plug-in yet.
                forgetParameterRepeat();
            }
        }
    }

    if (previousInput != nullptr)
        previousInput->stop();

    previousInput.reset();
    previousOutput.reset();

    if (inputReplaced && inputLetGo != nullptr)
        inputLetGo();
}

void MIDI_PORTS_Control::closeDevice (bool isInput, int index)
{
    std::unique_ptr<MidiInputDevice> input;
    std::unique_ptr<MidiOutputDevice> output;
    auto inputClosed = false;

    {
        const ScopedPortLock sl (*this);
        auto* entry = listFor (isInput).getObjectPointer (index);

        if (entry == nullptr)
            return;

        // Only the device of the direction's own index clears its flag: another entry may
        // still hold an older device open.
        if (isInput)
        {
            input = std::move (entry->openInput);

            if (input != nullptr && index == inputIndex)
                inputClosed = inputOpen.exchange (false);
        }
        else
        {
            output = std::move (entry->openOutput);

            if (output != nullptr && index == outputIndex)
                forgetOutputLocked();
        }
    }

    // Detached under the lock, stopped and deleted after it: an input callback may be waiting for
    // the lock. Deleting is what waits for a callback already under way, so it comes before the
    // input's notes are ended.
    if (input != nullptr)
        input->stop();

    input.reset();

    if (inputClosed && inputLetGo != nullptr)
        inputLetGo();
}

void MIDI_PORTS_Control::closeOutputAfter (const juce::MidiBuffer& lastMessagesGiven,
                                           const std::function<void (juce::MidiBuffer&, bool, bool)>& firstWords,
                                           const std::function<void (juce::MidiBuffer&)>& lastWords)
{
    std::unique_ptr<MidiOutputDevice> output;
    juce::MidiBuffer lastMessages (lastMessagesGiven);

    {
        const ScopedPortLock sl (*this);
        auto* entry = outputs.getObjectPointer (outputIndex);

        if (! outputOpen || entry == nullptr || entry->openOutput == nullptr)
            return;

        // Read before the sending thread stops: it takes a message up to 20 ms before its time and
        // waits for it, and a stop meanwhile waits too, then deletes the message unsent. The thread
        // sends a message once its counter reaches the whole millisecond the message's time rounds
        // to, so one whose millisecond is this reading's or later may not have gone out (a finer
        // clock counts as the millisecond it is in). One sent in the instant before the stop goes
        // again at worst; none is taken for sent and lost.
        const auto discardedAt = backend.getMillisecondCounter();
        const auto notSentYet = [discardedAt] (double time)
        {
            return std::isfinite (time) ? std::nearbyint (time) >= std::floor (discardedAt) : time > discardedAt;
        };

        // What senders deferred while another thread held the lock never reached the device: it
        // goes with the queue as if handed over now, so that a choice among it is restored as
        // recorded and a note it ends is ended below, rather than dropped unseen.
        noteDeferredAsDiscardedLocked (discardedAt);

        if (lastWords != nullptr)
            lastWords (lastMessages);

        output = std::move (entry->openOutput);

        output->stopBackgroundThread();
        output->clearAllPendingMessages();

        // Nothing leaves the device from here on but what is written below. A note whose
        // note-on was given to it and whose note-off was not, or was queued for a time so recent
        // that it may have been waiting still, is ended here, unless the last messages end it.
        // This covers a note that reached the device while the caller made up its list.
        std::array<bool, numNoteKeys> endedByLast {};

        for (const auto event : lastMessages)
            if (isNoteOff (event.data, event.numBytes))
                endedByLast[(size_t) noteKey (event.data)] = true;

        endNotesLocked (*output, discardedAt, true, endedByLast);

        // A choice still waiting was discarded with the queue, though the plug-in already counts
        // the synthesizer as there: the caller may send it again. Only a choice that may still have
        // been waiting counts: one already heard must not reload a program the musician may be
        // editing on the synthesizer.
        if (firstWords != nullptr)
        {
            juce::MidiBuffer first;
            firstWords (first, notSentYet (latestChoiceMs), notSentYet (latestProgramChangeMs));

            for (const auto event : first)
                output->sendMessageNow (event.getMessage());
        }

        for (const auto event : lastMessages)
            output->sendMessageNow (event.getMessage());

        // Senders that found the lock taken wait in the deferred queue, marked for this device:
        // from here on they are dropped, never sent to the next one.
        forgetOutputLocked();
    }

    output.reset();
}

//==============================================================================
int MIDI_PORTS_Control::getInputIndex() const noexcept
{
    return inputIndex.load();
}

int MIDI_PORTS_Control::getOutputIndex() const noexcept
{
    return outputIndex.load();
}

int MIDI_PORTS_Control::findDevice (bool isInput, const juce::String& name, int hint) const
{
    const ScopedPortLock sl (*this);
    const auto& list = listFor (isInput);

    if (auto* entry = list.getObjectPointer (hint); entry != nullptr && entry->deviceName == name)
        return hint;

    for (int i = 0; i < list.size(); ++i)
        if (list.getUnchecked (i)->deviceName == name)
            return i;

    return -1;
}

MIDI_PORTS_Control::OpenPort MIDI_PORTS_Control::getOpenPort (bool isInput) const
{
    OpenPort port;
    juce::String identifier;

    {
        const ScopedPortLock sl (*this);
        auto* entry = listFor (isInput).getObjectPointer (isInput ? inputIndex.load() : outputIndex.load());

        if (entry == nullptr || ! (isInput ? inputOpen.load() : outputOpen.load()))
            return port;

        port.name = entry->deviceName;
        port.isOpen = true;
        identifier = entry->deviceIdentifier;
    }

    // Asked of the system outside the lock, as the list updates do.
    for (const auto& info : backend.getAvailableDevices (isInput))
        if (info.name == port.name && info.identifier == identifier)
            port.isOffered = true;

    return port;
}

juce::StringArray MIDI_PORTS_Control::getInputNames() const
{
    const ScopedPortLock sl (*this);
    return inputNames;
}

juce::StringArray MIDI_PORTS_Control::getOutputNames() const
{
    const ScopedPortLock sl (*this);
    return outputNames;
}

int MIDI_PORTS_Control::getNumDevices (bool isInput) const
{
    const ScopedPortLock sl (*this);
    return listFor (isInput).size();
}

juce::String MIDI_PORTS_Control::getDeviceName (bool isInput, int index) const
{
    const ScopedPortLock sl (*this);

    if (auto* entry = listFor (isInput).getObjectPointer (index))
        return entry->deviceName;

    return {};
}

//==============================================================================
MidiOutputDevice* MIDI_PORTS_Control::getOpenOutputLocked() const noexcept
{
    if (! outputOpen)
        return nullptr;

    if (auto* entry = outputs.getObjectPointer (outputIndex))
        return entry->openOutput.get();

    return nullptr;
}

void MIDI_PORTS_Control::forgetOutputLocked() noexcept
{
    outputOpen = false;
    ++outputGeneration;
    synthPlace.forget();
    forgetParameterRepeat();
    latestQueuedMs = 0;
    latestChoiceMs = latestProgramChangeMs = notSounding;
    noteEndsAt.fill (notSounding);
}

void MIDI_PORTS_Control::noteHandedOverLocked (const juce::uint8* data, int numBytes, double time,
                                               Kind kind) const noexcept
{
    trackNoteLocked (data, numBytes, time);

    if (kind == Kind::parameterBlock || ! mayChangeValues (data, numBytes))
        return;

    // Once handed over, never before: a parameter block that read the old epoch went ahead of it.
    forgetParameterRepeat();

    if (! isChoice (data, numBytes))
        return;

    latestChoiceMs = juce::jmax (latestChoiceMs, time);

    if ((data[0] & 0xf0) == 0xc0)
        latestProgramChangeMs = juce::jmax (latestProgramChangeMs, time);

    // In this hold of the lock, in the order it goes out: a decision in a later hold sees a choice
    // of the musician's, and one in an earlier hold went out before it.
    synthPlace.noteHandedOver (data, numBytes, time, kind == Kind::musiciansChoice);
}

void MIDI_PORTS_Control::trackNoteLocked (const juce::uint8* data, int numBytes, double time) const noexcept
{
    if (numBytes < 3)
        return;

    const auto kind = data[0] & 0xf0;
    auto* channelNotes = noteEndsAt.data() + (data[0] & 0x0f) * 128;

    if (kind == 0x90 && (data[2] & 0x7f) != 0)
    {
        channelNotes[data[1] & 0x7f] = stillSounding;
    }
    else if (isNoteOff (data, numBytes))
    {
        auto& note = channelNotes[data[1] & 0x7f];

        if (note == stillSounding)
            note = time;
    }
    else if (kind == 0xb0 && ((data[1] & 0x7f) == 120 || (data[1] & 0x7f) == 123))
    {
        for (int note = 0; note < 128; ++note)
            if (channelNotes[note] == stillSounding)
                channelNotes[note] = time;
    }
}

void MIDI_PORTS_Control::endNotesLocked (MidiOutputDevice& output, double discardedAt, bool stillSoundingToo,
                                         const std::array<bool, numNoteKeys>& except) const
{
    // A note-off queued for less than the output's patience before its queue was discarded may
    // still have been waiting there.
    const auto recent = discardedAt - outputGivesUpAfterMs;

    for (int key = 0; key < numNoteKeys; ++key)
    {
        const auto endsAt = noteEndsAt[(size_t) key];

        if (endsAt > recent && (stillSoundingToo || endsAt != stillSounding) && ! except[(size_t) key])
            output.sendMessageNow (juce::MidiMessage::noteOff (key / 128 + 1, key % 128));
    }
}

void MIDI_PORTS_Control::handOverLocked (MidiOutputDevice& output, const juce::MidiBuffer& buffer,
                                         double startMs, double samplesPerSecond, Kind kind) const
{
    const auto msPerSample = 1000.0 / samplesPerSecond;

    // The output sends in time order, equal times in the order queued: a message timed earlier
    // than one it already holds would overtake it. Such a message goes at that one's time
    // instead; the rest keep theirs, so that a host running ahead of time moves nothing later
    // than its own delay. Each message is noted at the time it leaves, which near the counter's
    // wrap can be later than the time it is given.
    if (startMs + msPerSample * buffer.getFirstEventTime() >= latestQueuedMs)
    {
        for (const auto event : buffer)
            noteHandedOverLocked (event.data, event.numBytes, output.leavesAt (startMs + msPerSample * event.samplePosition), kind);

        output.sendBlockOfMessages (buffer, startMs, samplesPerSecond);
        latestQueuedMs = startMs + msPerSample * buffer.getLastEventTime();
        return;
    }

    for (const auto event : buffer)
    {
        latestQueuedMs = juce::jmax (latestQueuedMs, startMs + msPerSample * event.samplePosition);
        noteHandedOverLocked (event.data, event.numBytes, output.leavesAt (latestQueuedMs), kind);
        handOverScratch.clear();
        handOverScratch.addEvent (event.data, event.numBytes, 0);
        output.sendBlockOfMessages (handOverScratch, latestQueuedMs, 1000.0);
    }
}

void MIDI_PORTS_Control::handOverNowLocked (const juce::MidiBuffer& buffer) const
{
    if (auto* output = getOpenOutputLocked(); output != nullptr && ! buffer.isEmpty())
        handOverLocked (*output, buffer, backend.getMillisecondCounter(), 1000.0);
}

void MIDI_PORTS_Control::noteDeferredAsDiscardedLocked (double at) const
{
    const auto generation = outputGeneration.load();

    deferred.popAll ([this, generation, at] (const juce::uint8* data, int size, double time, juce::uint32 tag)
    {
        if (tag == deferredTag (generation, kindOfTag (tag)))
            noteHandedOverLocked (data, size, juce::jmax (time, at), kindOfTag (tag));
    });
}

void MIDI_PORTS_Control::flushDeferredLocked() const
{
    if (deferred.isEmpty())
        return;

    auto* output = getOpenOutputLocked();
    const auto generation = outputGeneration.load();

    deferred.popAllNoEarlierThan (backend.getMillisecondCounter(),
                                  [this, output, generation] (const juce::uint8* data, int size, double time, juce::uint32 tag)
    {
        if (output != nullptr && tag == deferredTag (generation, kindOfTag (tag)))
        {
            flushScratch.clear();
            flushScratch.addEvent (data, size, 0);
            handOverLocked (*output, flushScratch, time, 1000.0, kindOfTag (tag));
        }
    });
}

//==============================================================================
void MIDI_PORTS_Control::enterPort() const
{
    portLock.enter();
    portState.fetch_add (heldUnit);
}

bool MIDI_PORTS_Control::tryEnterPort() const
{
    // The hand-over of deferred messages relies on a failed try meaning the lock was held: true of
    // the platforms' own try-locks behind the framework's lock, not of every try-lock.
    if (! portLock.tryEnter())
        return false;

    portState.fetch_add (heldUnit);
    return true;
}

void MIDI_PORTS_Control::exitPort() const
{
    portState.fetch_sub (heldUnit);
    portLock.exit();

    // Handed over after letting go, never before: a holder that flushed while senders kept
    // deferring could otherwise never leave.
    while ((portState.fetch_or (0) & deferredBit) != 0 && tryEnterPort())
    {
        portState.fetch_and (~deferredBit);
        flushDeferredLocked();
        portState.fetch_sub (heldUnit);
        portLock.exit();
    }
}

void MIDI_PORTS_Control::queueBuffer (const juce::MidiBuffer& buffer, double delayMs, double samplesPerSecond,
                                      Kind kind, juce::int64 forOutput)
{
    // Read first: the output open when the send began is the only one it is meant for.
    const auto generation = outputGeneration.load();

    if (! outputOpen || buffer.isEmpty() || (forOutput != anyOutput && forOutput != (juce::int64) generation))
        return;

    const auto startMs = backend.getMillisecondCounter() + delayMs;

    if (tryEnterPort())
    {
        // Whatever waited was sent before this.
        flushDeferredLocked();

        if (auto* output = getOpenOutputLocked(); output != nullptr && generation == outputGeneration.load())
            handOverLocked (*output, buffer, startMs, samplesPerSecond, kind);

        exitPort();
        return;
    }

    // One piece, as a hand-over is: no other sender's message goes between a bank select and its
    // program change, and whoever hands the queue over takes all of it or none.
    const auto kept = deferred.pushAll (buffer, startMs, 1000.0 / samplesPerSecond, deferredTag (generation, kind));
    auto changes = false;

    for (const auto event : buffer)
        changes = changes || (kind != Kind::parameterBlock && mayChangeValues (event.data, event.numBytes));

    // A lost block must not be taken for one the synthesizer heard. A change kept here goes out
    // ahead of any block that reads the epoch after this (the deferred queue keeps its order, and
    // a sender hands it over before its own), so the epoch moves now as well as at its hand-over.
    if (! kept || changes)
        forgetParameterRepeat();

    // A holder still counted looks at the bit once it has let go. With none counted, the lock is
    // free, or held by one that has yet to count itself or to look: either way it will.
    if ((portState.fetch_or (deferredBit) & ~deferredBit) == 0 && tryEnterPort())
        exitPort();
}

template <typename Fill>
void MIDI_PORTS_Control::queueThroughScratch (double delayMs, double samplesPerSecond, Fill&& fill, Kind kind,
                                              juce::int64 forOutput)
{
    if (! outputOpen)
        return;

    const juce::SpinLock::ScopedLockType sl (sendScratchLock);
    sendScratch.clear();
    fill (sendScratch);
    queueBuffer (sendScratch, delayMs, samplesPerSecond, kind, forOutput);
}

void MIDI_PORTS_Control::sendNow (const juce::MidiBuffer& buffer, Choices choices)
{
    queueBuffer (buffer, 0.0, 1000.0, kindOf (choices));
}

void MIDI_PORTS_Control::sendDelayed (const juce::MidiBuffer& buffer, double delayMs, double samplesPerSecond, Choices choices,
                                      juce::int64 forOutput)
{
    queueBuffer (buffer, delayMs, samplesPerSecond, kindOf (choices), forOutput);
}

void MIDI_PORTS_Control::sendChoice (int channel, int bank, int program)
{
    const auto status = 0xb0 | channelNibble (channel);

    queueThroughScratch (0.0, 1000.0, [&] (juce::MidiBuffer& b)
    {
        b.addEvent (juce::MidiMessage (status, 0, 0), 0);
        b.addEvent (juce::MidiMessage (status, 32, bank & 0x7f), 0);

        if (program >= 0 && program <= 127)
            b.addEvent (juce::MidiMessage (0xc0 | channelNibble (channel), program), 0);
    }, Kind::musiciansChoice);
}

void MIDI_PORTS_Control::forwardMessage (const juce::MidiMessage& message, int samplePosition,
                                         double delayMs, double samplesPerSecond)
{
    queueThroughScratch (delayMs, samplesPerSecond, [&] (juce::MidiBuffer& b) { b.addEvent (message, samplePosition); });
}

//==============================================================================
void MIDI_PORTS_Control::sendChannelMessage (int channel, const juce::MidiMessage& message)
{
    if (! outputOpen || ! isSendableChannel (channel))
        return;

    queueThroughScratch (0.0, 1000.0, [&] (juce::MidiBuffer& b) { b.addEvent (message, 0); });
}

void MIDI_PORTS_Control::sendChannelMessageTo (juce::int64 forOutput, int channel, const juce::MidiMessage& message)
{
    if (! outputOpen || ! isSendableChannel (channel))
        return;

    queueThroughScratch (0.0, 1000.0, [&] (juce::MidiBuffer& b) { b.addEvent (message, 0); }, Kind::plain, forOutput);
}

void MIDI_PORTS_Control::sendProgramChange (int channel, int program)
{
    if (program < 0 || program > 127)
        return;

    // The only channel sender that takes any channel, clamped.
    sendChannelMessage (1, juce::MidiMessage (0xc0 | channelNibble (channel), program));
}

void MIDI_PORTS_Control::sendNoteOff (int channel, int note)
{
    sendChannelMessage (channel, juce::MidiMessage (0x80 | channelNibble (channel), note & 0x7f, 0));
}

void MIDI_PORTS_Control::sendNoteOn (int channel, int note, int velocity)
{
    sendChannelMessage (channel, juce::MidiMessage (0x90 | channelNibble (channel), note & 0x7f,
                                                    juce::jlimit (0, 127, velocity)));
}

void MIDI_PORTS_Control::sendChannelPressure (int channel, int value)
{
    sendChannelMessage (channel, juce::MidiMessage (0xd0 | channelNibble (channel), value & 0x7f));
}

void MIDI_PORTS_Control::sendPolyPressure (int channel, int note, int value)
{
    sendChannelMessage (channel, juce::MidiMessage (0xa0 | channelNibble (channel), note & 0x7f, value & 0x7f));
}

void MIDI_PORTS_Control::sendPitchBend (int channel, int value14)
{
    sendChannelMessage (channel, juce::MidiMessage (0xe0 | channelNibble (channel), value14 & 0x7f,
                                                    (value14 >> 7) & 0x7f));
}

void MIDI_PORTS_Control::sendControlChange (int channel, int controller, int value)
{
    sendChannelMessage (channel, juce::MidiMessage (0xb0 | channelNibble (channel), controller & 0x7f, value & 0x7f));
}

//==============================================================================
void MIDI_PORTS_Control::sendSysex (const void* data, size_t numBytes)
{
    if (! outputOpen || data == nullptr || numBytes == 0)
        return;

    if (numBytes <= sysexPieceSize)
    {
        queueThroughScratch (0.0, 1000.0, [&] (juce::MidiBuffer& b) { b.addEvent (data, (int) numBytes, 0); });
        return;
    }

    {
        // Held for the whole transfer, so that nothing is queued while the sending thread is
        // stopped; senders meanwhile defer their messages, which follow the transfer.
        const ScopedPortLock sl (*this);
        auto* output = getOpenOutputLocked();

        if (output == nullptr)
            return;

        const auto discardedAt = backend.getMillisecondCounter();
        output->clearAllPendingMessages();
        output->stopBackgroundThread();

        // Whatever choice waited will never go out: the synthesizer's own count again.
        synthPlace.nothingOnItsWay();

        // The dump and whatever parameter blocks the discarded queue held: a block decided from
        // here on goes out after the dump, not as a repeat of one discarded.
        forgetParameterRepeat();

        auto* bytes = static_cast<const juce::uint8*> (data);

        for (size_t offset = 0; offset < numBytes; offset += sysexPieceSize)
        {
            const auto pieceSize = juce::jmin (sysexPieceSize, numBytes - offset);
            output->sendMessageNow (juce::MidiMessage (bytes + offset, (int) pieceSize));
        }

        // The discarded queue may have held the note-off of a note already sounding there: it
        // follows the transfer instead of leaving the note hanging.
        endNotesLocked (*output, discardedAt, false, {});

        latestQueuedMs = 0;
        output->startBackgroundThread();
    }
}

void MIDI_PORTS_Control::sendParameterBytes (int channel, const juce::uint8* bytes, int numBytes,
                                             double delayMs, double samplesPerSecond)
{
    if (! outputOpen || bytes == nullptr || numBytes < 2)
        return;

    if (numBytes != 2 && numBytes != 4)
    {
        sendSysex (bytes, (size_t) numBytes);
        return;
    }

    const juce::SpinLock::ScopedLockType sl (controllerLock);

    // Read before the block is handed over: whatever moves it later went to the output after it.
    // A block that never reaches an output needs no care of its own: whatever keeps it from one
    // (no output open, one replaced, a deferred message dropped) moves the epoch too.
    const auto epoch = valuesEpoch.load();
    const auto nibble = channelNibble (channel);

    // A repeat is only a message of the same length with the same bytes on the same channel,
    // with nothing since that may have changed the synthesizer's values: a single controller
    // that equals the high half of the last pair is a different message on the wire.
    if (lastControllerLength == numBytes && lastControllerChannel == nibble && lastControllerEpoch == epoch
         && std::equal (bytes, bytes + numBytes, lastControllerBytes))
        return;

    const auto status = 0xb0 | nibble;
    queueThroughScratch (delayMs > 0 ? delayMs : 0.0, delayMs > 0 ? samplesPerSecond : 1000.0, [&] (juce::MidiBuffer& b)
    {
        for (int i = 0; i < numBytes; i += 2)
            b.addEvent (juce::MidiMessage (status, bytes[i] & 0x7f, bytes[i + 1] & 0x7f), 0);
    }, Kind::parameterBlock);

    std::copy (bytes, bytes + numBytes, lastControllerBytes);
    lastControllerLength = numBytes;
    lastControllerChannel = nibble;
    lastControllerEpoch = epoch;
}
