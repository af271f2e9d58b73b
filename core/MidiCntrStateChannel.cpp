// The hub's channel traffic: the synthesizer's messages on their way to the host and the
// editor, host parameters and notes on their way to the synthesizer, and the host's own MIDI
// in both directions. Kept apart from the hub's start-up, files and System Exclusive path.

#include "MidiCntrState.h"
#include "HostParameterMap.h"
#include "MIDI_PORTS_Control.h"

namespace
{
using Map = HostParameterMap;

constexpr int bankSelectController = 32;
constexpr int sustainController = 64;
constexpr int sostenutoController = 66;
constexpr int modWheelController = 1;
constexpr int allSoundOffController = 120;
constexpr int allNotesOffController = 123;

bool isBank (int bank) noexcept           { return juce::isPositiveAndBelow (bank, MidiCntrState::numBanks); }
int nibbleOf (int channel) noexcept       { return juce::jlimit (1, 16, channel) - 1; }

/** Bytes a channel message of this status needs; 0 for anything that is not one. */
int channelMessageSize (int status) noexcept
{
    switch (status & 0xf0)
    {
        case 0x80: case 0x90: case 0xa0: case 0xb0: case 0xe0: return 3;
        case 0xc0: case 0xd0: return 2;
        default: return 0;
    }
}
} // namespace

//==============================================================================
double MidiCntrState::getPluginTimeMs() const
{
    auto& backend = ports != nullptr ? ports->getBackend() : MidiDeviceBackend::getCurrent();
    return backend.getMillisecondCounter() - timeOrigin;
}

bool MidiCntrState::addPendingNote (juce::uint8 status, int note, int velocity)
{
    const juce::ScopedLock sl (lock);
    return pendingMidi.add (status, (juce::uint8) note, (juce::uint8) juce::jlimit (0, 127, velocity), getPluginTimeMs());
}

//==============================================================================
bool MidiCntrState::handleSynthChannelMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    if (data == nullptr || size < 1)
        return false;

    const auto status = (int) data[0];
    const auto needed = channelMessageSize (status);

    if (needed == 0)
        return false;

    const auto kind = status & 0xf0;
    const auto isChannelOnly = (kind == 0x80 || kind == 0x90 || kind == 0xb0 || kind == 0xe0);

    if (size < needed)
        return isChannelOnly;   // a broken note or controller is dropped

    const auto d1 = (int) (data[1] & 0x7f);
    const auto d2 = needed == 3 ? (int) (data[2] & 0x7f) : 0;

    switch (kind)
    {
        case 0x90:
            if (d2 > 0)
            {
                handleChannelMessage (message);
                queueEvent (MidiCntrEvent::channelEvent (status, d1, d2));
                return true;
            }

            [[fallthrough]];

        case 0x80:
            handleChannelMessage (message);
            // The note-off code carries the note in its lowest bits.
            queueEvent (MidiCntrEvent::channelEvent (0x80 | (status & 0x0f), 0, d1));
            return true;

        case 0xb0:
            if (d1 == 0)
            {
                handleChannelMessage (message);
            }
            else if (d1 == bankSelectController)
            {
                // The synthesizer is there, whatever a transfer owed it, unless a bank select of
                // the plug-in's still on its way (behind the MIDI delay, say) reaches it after this
                // one and undoes it. A bank the plug-in does not have is reported, but never
                // becomes current.
                if (! ports->getSynthPlace().bankHeard (d2, ports->getBackend().getMillisecondCounter()))
                    return true;

                if (isBank (d2))
                {
                    currentBank = d2;
                    bankChangedSinceProgram = true;
                }

                handleChannelMessage (message);
            }
            else if (handleSynthController (MidiCntrEvent::channelEvent (status, d1, d2)))
            {
                // A touch axis the program puts on any controller, the mod wheel's included, is
                // the touch surface's and nothing else's.
            }
            else if (d1 == modWheelController)
            {
                handleChannelMessage (message);
                queueEvent (MidiCntrEvent::channelEvent (status, d1, d2));
            }
            else
            {
                // The input port is the synthesizer's own: its panel controllers are taken on any
                // channel, so a panel move still reaches the host after a channel change on either side.
                handleChannelMessage (message);
            }

            return true;

        case 0xe0:
            handleChannelMessage (message);
            queueEvent (MidiCntrEvent::channelEvent (status, d2, d1));   // the 14-bit value, high part first
            return true;

        case 0xc0:
        {
            // The program of the bank the synthesizer is on, which may not be the current bank
            // yet while a bank the host chose alone waits for its program change; while that bank
            // is unknown, the one the plug-in shows. As for a bank select, a program change of the
            // plug-in's still on its way undoes it.
            auto synthBank = -1;

            if (! ports->getSynthPlace().programHeard (d1, ports->getBackend().getMillisecondCounter(), synthBank))
                return false;

            const auto bank = synthBank >= 0 ? synthBank : currentBank.load();
            ports->forgetParameterRepeat();
            currentProgram = d1;
            handleChannelMessage (message);
            selectProgram (bank, d1, false, true);
            bankChangedSinceProgram = false;
            return false;
        }

        default:   // polyphonic and channel pressure
            handleChannelMessage (message);
            return false;
    }
}

void MidiCntrState::handleChannelMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    if (data == nullptr || size < 1)
        return;

    const auto status = (int) data[0];
    const auto needed = channelMessageSize (status);

    if (needed == 0 || size < needed)
        return;

    const auto d1 = (int) (data[1] & 0x7f);
    const auto d2 = needed == 3 ? (int) (data[2] & 0x7f) : 0;
    constexpr auto fromSynth = HandlerComp::Origin::synthesizer;

    switch (status & 0xf0)
    {
        case 0x80:
        case 0x90:
        {
            const juce::ScopedLock sl (lock);
            inputNotes[(size_t) ((status & 0x0f) * 128 + d1)] = (status & 0xf0) == 0x90 && d2 > 0;
            addPendingNote ((juce::uint8) status, d1, d2);
            break;
        }

        case 0xb0:
            if (d1 == sustainController || d1 == sostenutoController)
            {
                const juce::ScopedLock sl (lock);
                inputPedals[d1 == sustainController ? 0 : 1] = d2;
            }

            postHostParameter (Map::firstControllerIndex + d1, d2, fromSynth);
            break;

        case 0xa0:  postHostParameter (Map::firstAftertouchIndex + d1, d2, fromSynth); break;
        case 0xd0:  postHostParameter (Map::channelPressureIndex, d1, fromSynth); break;
        case 0xe0:  postHostParameter (Map::pitchBendIndex, (d2 << 7) | d1, fromSynth); break;
        case 0xc0:  postHostParameter (Map::programIndex, d1, fromSynth); break;
        default:    break;
    }
}

//==============================================================================
void MidiCntrState::sendHostParameter (int hostIndex, int value)
{
    const auto channel = midiChannel.load();

    if (hostIndex == Map::programIndex)
    {
        selectProgram (currentBank.load(), value, true, false);
        bankChangedSinceProgram = false;
    }
    else if (hostIndex == Map::bankIndex)
    {
        // The next program change carries the bank; one the plug-in does not have is ignored.
        if (isBank (value))
        {
            currentBank = value;
            bankChangedSinceProgram = true;
        }
    }
    else if (hostIndex >= Map::firstControllerIndex && hostIndex < Map::firstAftertouchIndex)
    {
        sendHostChannelMessage (channel, juce::MidiMessage::controllerEvent (channel, hostIndex - Map::firstControllerIndex, value & 0x7f));

        if (hostIndex == Map::modWheelIndex)
            postHostControllerEvent (channel, modWheelController, value);
    }
    else if (hostIndex >= Map::firstAftertouchIndex && hostIndex < Map::pitchBendIndex)
    {
        if (! hostStandsAside.load())
            ports->sendPolyPressure (channel, hostIndex - Map::firstAftertouchIndex, value & 0x7f);
    }
    else if (hostIndex == Map::pitchBendIndex)
    {
        const auto bend = juce::jlimit (0, 16383, value);
        sendHostChannelMessage (channel, juce::MidiMessage::pitchWheel (channel, bend));
        queueEvent (MidiCntrEvent::channelEvent (0xe0 | nibbleOf (channel), bend >> 7, bend & 0x7f));
    }
    else if (hostIndex == Map::channelPressureIndex)
    {
        sendHostChannelMessage (channel, juce::MidiMessage::channelPressureChange (channel, value & 0x7f));
    }
}

void MidiCntrState::forgetSynthLetGo() noexcept
{
    // Counted first: a recorder whose mark lands after the forgetting then sees the count move.
    letGoCount.fetch_add (1);
    hostHeld.forgetSynth();
}

void MidiCntrState::afterRecording (juce::uint32 countBefore) noexcept
{
    // An output let go of while this recorder wrote may have had its forgetting overwritten by a
    // mark of a message the closed output dropped, while another writer's marks for the next
    // output are true: all of it in doubt, the next restore and release send every value. Forgotten
    // (taken as at rest) instead, what did reach the next output would never be released there.
    if (letGoCount.fetch_add (0) != countBefore)
    {
        hostHeld.doubtSynth();
        restoreAgain = true;
    }
}

void MidiCntrState::sendHostChannelMessage (int channel, const juce::MidiMessage& m)
{
    // The bank select and the panel's controllers are the plug-in's own business, as they are on
    // the MIDI path, and go to the synthesizer as the panel's edits do.
    if (! shouldForwardToSynth (m.getRawData(), m.getRawDataSize()))
    {
        ports->sendChannelMessageTo (MIDI_PORTS_Control::anyOutput, channel, m);
        return;
    }

    // The host holds what its parameters set as much as what its MIDI does. Recorded before it is
    // sent, and sent only to the output open when recorded: an output let go of meanwhile then
    // releases it or never gets it, and the next one never gets it unrecorded. While the plug-in
    // stands aside it waits, as the host's MIDI does, for the synthesizer to be driven again.
    const auto countBefore = letGoCount.load();
    const auto generation = ports->getOutputGeneration();
    const auto given = ! hostStandsAside.load() && ports->isOutputOpen();

    if (given)
    {
        hostHeld.noteSent (m.getRawData(), m.getRawDataSize());
        ports->sendChannelMessageTo (generation, channel, m);
    }
    else
    {
        // Not even to an output opened meanwhile: it was not recorded as given to it.
        hostHeld.noteHeldAside (m.getRawData(), m.getRawDataSize());
    }

    afterRecording (countBefore);
}

void MidiCntrState::sendNoteOn (int channel, int note, int velocity, bool toHost)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    const auto v = juce::jlimit (0, 127, velocity);

    if (toHost)
        addPendingNote ((juce::uint8) (0x90 | nibbleOf (channel)), note, v);

    if (ports->isOutputOpen())
        keyboardNotes[(size_t) (nibbleOf (channel) * 128 + note)] = v > 0;

    ports->sendNoteOn (channel, note, v);
}

void MidiCntrState::sendNoteOff (int channel, int note, bool toHost)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return;

    if (toHost)
        addPendingNote ((juce::uint8) (0x80 | nibbleOf (channel)), note, 0);

    keyboardNotes[(size_t) (nibbleOf (channel) * 128 + note)] = false;
    ports->sendNoteOff (channel, note);
}

void MidiCntrState::letGoOfOutput()
{
    // A transfer cut off here ends as a finished one does, while the synthesizer still hears: its
    // trip back goes to this output among its last words, never to the next one. With the device
    // already gone it goes nowhere (the ports voided it), and the transfer still ends here: the
    // next output must not get it either.
    finishBankTransmit (transmitOutputLost);
    stopBankReceive (ReceiveStop::outputClosed);

    if (! ports->isOutputOpen())
    {
        forgetSynthLetGo();
        synthKnown = false;
        synthLetGo = true;
        return;
    }

    const auto channel = midiChannel.load();

    // Decided in the close's own hold of the ports' lock: whatever a sender (the audio thread,
    // a host parameter) handed to this device before is released here, and whatever it hands
    // over after never reaches it. Decided before the lock, a bend recorded and sent meanwhile
    // would leave the device bent, and its record would be forgotten with the synthesizer.
    const auto lastWords = [this, channel] (juce::MidiBuffer& lastMessages)
    {
        // A sequencer the clock started would run on, waiting for clocks that never come.
        if (sequencerStarted.exchange (false))
            lastMessages.addEvent (juce::MidiMessage::midiStop(), 0);

        // The ports themselves end every note that reached the device and whose note-off had
        // not; these are the notes this hub knows of, ended in the same words.
        for (int key = 0; key < 16 * 128; ++key)
        {
            const auto forwarded = hostHeld.takeNote (key / 128 + 1, key % 128);
            const auto played = keyboardNotes[(size_t) key].exchange (false);

            if (forwarded || played)
                lastMessages.addEvent (juce::MidiMessage::noteOff (key / 128 + 1, key % 128), 0);
        }

        // Then whatever else the host holds there: pedals, wheels, pressure and bend come to rest.
        hostHeld.addReleases (lastMessages);

        const auto sustainOff = juce::MidiMessage::controllerEvent (channel, sustainController, 0);
        const auto sustainReleased = std::any_of (lastMessages.begin(), lastMessages.end(), [&] (const juce::MidiMessageMetadata& e)
        {
            return e.numBytes == 3 && std::equal (e.data, e.data + 3, sustainOff.getRawData());
        });

        if (! sustainReleased)
            lastMessages.addEvent (sustainOff, 0);

        lastMessages.addEvent (juce::MidiMessage::controllerEvent (channel, allNotesOffController, 0), 0);
    };

    auto decided = false;
    const auto decideLastWords = [&] (juce::MidiBuffer& last) { decided = true; lastWords (last); };

    ports->closeOutputAfter ({}, [this, channel] (juce::MidiBuffer& first, bool choiceWaiting, bool programWaiting)
    {
        if (addTripBack (first, channel))
            return;

        int bank = 0, program = 0;

        if (! choiceWaiting || ! ports->getSynthPlace().getKnown (bank, program))
            return;

        addBankSelect (first, channel, bank);

        if (programWaiting)
            first.addEvent (juce::MidiMessage::programChange (channel, program), 0);
    }, decideLastWords);

    // Gone meanwhile (its device went): what it was given is let go of all the same, so that the
    // next output is not sent the ends of what it never heard.
    if (! decided)
    {
        juce::MidiBuffer unsent;
        lastWords (unsent);
    }

    // Whatever is behind the output next has heard nothing of the host: once closed (so that no
    // block still driving the old one takes it), the next block that drives one restores it.
    forgetSynthLetGo();
    synthKnown = false;
    synthLetGo = true;
}

void MidiCntrState::letGoOfInput()
{
    const juce::ScopedLock sl (lock);

    for (int key = 0; key < 16 * 128; ++key)
    {
        if (! std::exchange (inputNotes[(size_t) key], false))
            continue;

        // Behind its note-on, should that still wait for the host's next block.
        const auto status = 0x80 | (key / 128);
        addPendingNote ((juce::uint8) status, key % 128, 0);
        queueEvent (MidiCntrEvent::channelEvent (status, 0, key % 128));
    }

    for (const auto& [pedal, controller] : { std::pair<size_t, int> { 0, sustainController }, { 1, sostenutoController } })
        if (std::exchange (inputPedals[pedal], 0) != 0)
            postHostParameter (Map::firstControllerIndex + controller, 0);
}

//==============================================================================
bool MidiCntrState::shouldForwardToSynth (const juce::MidiMessage& message) noexcept
{
    return shouldForwardToSynth (message.getRawData(), message.getRawDataSize());
}

bool MidiCntrState::shouldForwardToSynth (const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1)
        return false;

    const auto kind = data[0] & 0xf0;

    if (kind == 0xc0)
        return false;

    if (kind == 0xb0 && numBytes >= 2)
    {
        // Bank select is applied here, and the panel's controllers reach the synthesizer as
        // host parameters; every other controller (sustain, sostenuto, the low halves of the
        // mod wheel and breath controller, ...) is the host's to play.
        const auto controller = data[1] & 0x7f;
        return controller != 0 && controller != 32
            && ! ParameterControllerMap::carriesPanelParameter (controller);
    }

    return true;
}

void MidiCntrState::applyHostMidi (const juce::MidiMessage& message)
{
    juce::MidiBuffer toSynth;
    applyHostMidi (message.getRawData(), message.getRawDataSize(), 0, toSynth);

    if (! toSynth.isEmpty())
        ports->sendNow (toSynth, MIDI_PORTS_Control::Choices::musicians);
}

void MidiCntrState::applyHostMidi (const juce::uint8* data, int numBytes, int samplePosition, juce::MidiBuffer& toSynth)
{
    if (data == nullptr || numBytes < 1)
        return;

    const auto status = (int) data[0];
    const auto needed = channelMessageSize (status);

    if (needed == 0 || numBytes < needed)
        return;

    const auto channel = (status & 0x0f) + 1;
    const auto d1 = (int) (data[1] & 0x7f);
    const auto d2 = needed == 3 ? (int) (data[2] & 0x7f) : 0;

    switch (status & 0xf0)
    {
        case 0xb0:
            if (d1 == bankSelectController)
            {
                if (isBank (d2))
                {
                    currentBank = d2;
                    bankChangedSinceProgram = true;
                }
            }
            else if (d1 != 0)
            {
                postHostControllerEvent (channel, d1, d2);

                if (d1 == allNotesOffController)
                    for (int note = 0; note < 128; ++note)
                        postHostNoteOffEvent (channel, note);
            }
            break;

        case 0xc0:
        {
            // A program change to the current number still applies after a bank select.
            const auto bankChanged = bankChangedSinceProgram.exchange (false);

            if (d1 == currentProgram.load() && ! bankChanged)
                break;

            const auto bank = currentBank.load();

            // Sent in line with the host's other messages, so that notes before and after the
            // program change still play the sound they were meant for.
            // The synthesizer counts as there once the ports hand these over (Choices::musicians).
            if (! selectProgram (bank, d1, false, false))
                break;

            if (ports->isOutputOpen())
            {
                const auto synthChannel = nibbleOf (midiChannel.load());
                toSynth.addEvent (juce::MidiMessage (0xb0 | synthChannel, 0, 0), samplePosition);
                toSynth.addEvent (juce::MidiMessage (0xb0 | synthChannel, bankSelectController, bank), samplePosition);
                toSynth.addEvent (juce::MidiMessage (0xc0 | synthChannel, d1), samplePosition);
            }
            break;
        }

        case 0x90:
            if (d2 > 0)
                postHostNoteOnEvent (channel, d1, d2);
            else
                postHostNoteOffEvent (channel, d1);
            break;

        case 0x80:
            postHostNoteOffEvent (channel, d1);
            break;

        case 0xe0:
            postHostPitchBendEvent (channel, (d2 << 7) | d1);
            break;

        default:
            break;
    }
}

void MidiCntrState::addHostLetGo (juce::MidiBuffer& dest)
{
    if (sequencerStarted.exchange (false))
        dest.addEvent (juce::MidiMessage::midiStop(), 0);

    for (int key = 0; key < 16 * 128; ++key)
    {
        if (hostHeld.takeNote (key / 128 + 1, key % 128))
        {
            dest.addEvent (juce::MidiMessage::noteOff (key / 128 + 1, key % 128), 0);
            postHostNoteOffEvent (key / 128 + 1, key % 128);
        }
    }

    // After the note-offs: the notes a pedal held end with them.
    hostHeld.addReleases (dest);
    synthLetGo = true;
}

void MidiCntrState::noteClockSent (const juce::MidiBuffer& clock) noexcept
{
    for (const auto event : clock)
    {
        const auto status = event.data[0];

        if (status == 0xfa || status == 0xfb)
            sequencerStarted = true;
        else if (status == 0xfc)
            sequencerStarted = false;
    }
}

MidiCntrState::Driving MidiCntrState::beginDriving() noexcept
{
    if (! synthLetGo.exchange (false))
        return Driving::asBefore;

    // Nothing to drive yet: the first block with an output open does it. Put back, not skipped,
    // so that a let-go made meanwhile on another thread is never lost.
    if (! ports->isOutputOpen())
    {
        synthLetGo = true;
        return Driving::asBefore;
    }

    restoreDue = true;
    return synthKnown.exchange (true) ? Driving::again : Driving::another;
}

bool MidiCntrState::isForwardedNoteSounding (int channel, int note) const noexcept
{
    return hostHeld.isNoteSounding (channel, note);
}

void MidiCntrState::processHostMidi (juce::MidiBuffer& hostMidi, int numSamples, int sampleRate, bool forwardToSynth,
                                     const juce::MidiBuffer* clockBlock)
{
    if (forwardToSynth)
    {
        const auto rate = sampleRate > 0 ? (double) sampleRate : 44100.0;
        const auto lastSample = juce::jmax (0, numSamples - 1);
        // Read before whether an output is open: what this block records as given goes to that
        // output or nowhere (see afterRecording).
        const auto countBefore = letGoCount.load();
        const auto generation = ports->getOutputGeneration();
        const auto outputOpen = ports->isOutputOpen();
        forwardBuffer.clear();

        // First, so that a clock and a host message at the same place keep the clock first.
        if (clockBlock != nullptr && clockOutput.load())
        {
            forwardBuffer.addEvents (*clockBlock, 0, -1, 0);
            noteClockSent (*clockBlock);
        }

        const auto clockEvents = forwardBuffer.getNumEvents();

        // Driven again: the synthesizer gets what the host holds now (its pedals hold the notes
        // the host plays next), but for what the host sets afresh at the block's start.
        if ((std::exchange (restoreDue, false) | restoreAgain.exchange (false)) && outputOpen)
        {
            HostHeldState::Keys setAtStart;

            for (const auto event : hostMidi)
                if (event.samplePosition <= 0 && shouldForwardToSynth (event.data, event.numBytes))
                    if (const auto key = HostHeldState::keyOf (event.data, event.numBytes); key >= 0)
                        setAtStart.set ((size_t) key);

            hostHeld.addRestores (forwardBuffer, setAtStart);
        }

        for (const auto event : hostMidi)
        {
            const auto position = juce::jlimit (0, lastSample, event.samplePosition);

            if (shouldForwardToSynth (event.data, event.numBytes))
            {
                forwardBuffer.addEvent (event.data, event.numBytes, position);

                if (outputOpen)
                    hostHeld.noteSent (event.data, event.numBytes);
                else
                    hostHeld.noteHeldAside (event.data, event.numBytes);
            }

            applyHostMidi (event.data, event.numBytes, position, forwardBuffer);
        }

        // With no output open when the block began, what it holds was recorded as held aside:
        // it goes to no output opened meanwhile either.
        if (! forwardBuffer.isEmpty() && outputOpen)
        {
            const auto delayMs = (double) getCurrentMidiDelay();
            // The host's own bank selects and program changes are never forwarded: the only ones here
            // are the plug-in's, made for the host's choices.
            ports->sendDelayed (forwardBuffer, delayMs, rate, MIDI_PORTS_Control::Choices::musicians, generation);

            // Whatever ends the forwarded notes later must not overtake them.
            if (forwardBuffer.getNumEvents() > clockEvents)
            {
                const auto until = ports->getBackend().getMillisecondCounter() + delayMs + 1000.0 * numSamples / rate;
                forwardedUntilMs = juce::jmax (forwardedUntilMs.load(), until);
            }

            forwardBuffer.clear();
        }

        afterRecording (countBefore);
    }
    else
    {
        const auto countBefore = letGoCount.load();
        const auto generation = ports->getOutputGeneration();

        if ((std::exchange (restoreDue, false) | restoreAgain.exchange (false)) && ports->isOutputOpen())
        {
            // The Control variant driving again: only what the host's automation holds comes back.
            forwardBuffer.clear();
            hostHeld.addRestores (forwardBuffer);

            if (! forwardBuffer.isEmpty())
                ports->sendDelayed (forwardBuffer, 0.0, 1000.0, MIDI_PORTS_Control::Choices::none, generation);

            forwardBuffer.clear();
        }

        afterRecording (countBefore);
    }

    hostMidi.clear();

    // A block without samples has nowhere to put the waiting notes: they wait for the next.
    if (numSamples <= 0)
        return;

    int taken = 0;
    {
        const juce::ScopedLock sl (lock);
        taken = pendingMidi.takeAll (takenNotes.data());
    }

    if (taken == 0)
        return;

    // The first waiting note lands at 0, the others as far after it as they arrived, at the
    // block's own rate, so that a chord stays a chord. Only notes that came over a longer time
    // than the block lasts are drawn closer, in proportion, for the last to land in it.
    const auto t0 = takenNotes[0].timeMs;
    const auto spanMs = takenNotes[(size_t) taken - 1].timeMs - t0;
    const auto lastSample = (double) (numSamples - 1);
    auto scale = (sampleRate > 0 ? (double) sampleRate : 44100.0) / 1000.0;

    if (spanMs * scale > lastSample)
        scale = lastSample / spanMs;

    for (int i = 0; i < taken; ++i)
    {
        const auto& note = takenNotes[(size_t) i];
        const auto position = juce::jlimit (0, numSamples - 1, juce::roundToInt ((note.timeMs - t0) * scale));
        hostMidi.addEvent (note.bytes, 3, position);
    }
}

void MidiCntrState::clearPendingMidi()
{
    {
        const juce::ScopedLock sl (lock);
        pendingMidi.clear();
    }

    // Notes the host sent on that it will never end now, the pedals that would hold them, and
    // whatever else it held there: their ends go out after every forwarded message still waiting
    // in the output.
    juce::MidiBuffer noteOffs;
    addHostLetGo (noteOffs);

    // A host lets go of what it held when it releases the plug-in, and sends none of it again: a
    // pedal put aside by bypass does not come back down when the plug-in takes part again, where
    // nothing would lift it unless the host happened to send its release.
    hostHeld.forgetHost();

    if (noteOffs.isEmpty())
        return;

    const auto now = ports->getBackend().getMillisecondCounter();
    ports->sendDelayed (noteOffs, juce::jmax (0.0, forwardedUntilMs.load() - now), 1000.0);
}

void MidiCntrState::processHostMidiAside (juce::MidiBuffer& hostMidi, bool firstBlock, bool forwardToSynth,
                                          const juce::MidiBuffer* clockBlock)
{
    // The Control variant forwards no host MIDI, but the host's automated wheels, pressure and
    // bend hold the synthesizer all the same: let go of here as the main plug-in's are.
    {
        if (firstBlock)
        {
            forwardBuffer.clear();

            // The clock's own messages first, where the next clock would have gone.
            if (clockBlock != nullptr && clockOutput.load())
            {
                forwardBuffer.addEvents (*clockBlock, 0, -1, 0);
                noteClockSent (*clockBlock);
            }

            addHostLetGo (forwardBuffer);

            if (! forwardBuffer.isEmpty())
            {
                // Behind every forwarded message still waiting in the output, never before it.
                const auto now = ports->getBackend().getMillisecondCounter();
                const auto delayMs = juce::jmax ((double) getCurrentMidiDelay(), forwardedUntilMs.load() - now);
                ports->sendDelayed (forwardBuffer, delayMs, 1000.0);
                forwardBuffer.clear();
            }
        }

        // What the host holds meanwhile goes to the synthesizer once it is driven again.
        if (forwardToSynth)
            for (const auto event : hostMidi)
                if (shouldForwardToSynth (event.data, event.numBytes))
                    hostHeld.noteHeldAside (event.data, event.numBytes);
    }

    hostMidi.clear();

    // The host is owed the note-offs of what it was handed; nothing more reaches it meanwhile.
    int ended = 0;
    {
        const juce::ScopedLock sl (lock);

        if (firstBlock)
            ended = pendingMidi.endAllAtHost (takenNotes.data(), 0.0);
        else
            pendingMidi.clear();
    }

    for (int i = 0; i < ended; ++i)
        hostMidi.addEvent (takenNotes[(size_t) i].bytes, 3, 0);
}
