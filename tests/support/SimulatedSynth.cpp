/*
 * Plays the synth at the far end of a test MIDI backend. It receives what the plug-in sends
 * through an output sink, parses it byte by byte, and keeps the resulting state for tests to read
 * through getters that take the lock: edit buffer, 8 x 128 programs, panel values, notes, pedals
 * and the sequencer clock. It answers panel and program dump requests with System Exclusive
 * replies, which queued faults can spoil and holdReplies can keep back. In virtual-time mode both
 * directions are paced by wire time through the arriving and leaving queues, which the backend
 * drains via nextEventTime and runEventsDue. Otherwise messages pass at once.
 */
#include "SimulatedSynth.h"
#include <limits>

namespace
{
    // Returned by nextEventTime when both queues are empty, so the backend finds nothing due here.
    constexpr double never = std::numeric_limits<double>::infinity();

    // High-half controllers of the continuous panel parameters 17 to 45; the low half is +32.
    constexpr int highControllers[] = { 3, 5, 6, 8, 10, 12, 9, 11, 13, 20, 14, 15, 16, 17, 18,
                                        19, 21, 27, 22, 0, 23, 24, 25, 26, 28, 29, 30, 31, 7 };

    // internal is the panel parameter index and controller the number that carries it. An inverted
    // row sends 127 for 0 and 0 for 1, and handleController reads it back as 1 - value / 127.
    struct SwitchRow { int internal, controller, scale; bool inverted; };

    // Stepped and switch parameters: sent as value x scale, received as controller / scale.
    constexpr SwitchRow switchRows[] = {
        { 46, 67, 32, false }, { 47, 68, 16, false }, { 48, 69, 16, false }, { 49, 70, 32, false },
        { 50, 71, 16, false }, { 51, 72, 16, false }, { 52, 73, 32, false }, { 53, 74, 16, false },
        { 54, 75, 16, false }, { 55, 76, 16, false }, { 56, 77, 127, false }, { 57, 78, 127, false },
        { 58, 79, 127, true }, { 59, 80, 127, true }, { 60, 81, 127, false }, { 61, 82, 127, false },
        { 62, 83, 127, false }, { 63, 84, 127, false }, { 64, 85, 127, false }, { 65, 86, 127, false },
        { 66, 87, 127, false }, { 67, 88, 127, false }, { 68, 65, 127, false } };

    // Matches on either key. Callers pass -1 for the key they are not searching, and no row holds
    // -1, so only the other key can match. The first matching row wins.
    const SwitchRow* findSwitch (int internal, int controller)
    {
        for (auto& row : switchRows)
            if (row.internal == internal || row.controller == controller)
                return &row;

        return nullptr;
    }

    // Table index i stands for parameter 17 + i. The table's 0 entry (parameter 36, which has no
    // high controller) must not match, which is why controller 0 is refused.
    int parameterForHighController (int controller)
    {
        for (int i = 0; i < (int) std::size (highControllers); ++i)
            if (highControllers[i] == controller && controller != 0)
                return 17 + i;

        // handleController stores this -1 as the pending parameter, so the low half that follows
        // an unknown high controller is ignored.
        return -1;
    }
}

// The pacing mode is fixed here from the backend's clock mode. programs holds 8 banks of 128,
// indexed bank * 128 + program.
SimulatedSynth::SimulatedSynth (TestMidiBackend& b, const juce::String& from, const juce::String& to)
    : backend (b), fromPlugin (from), toPlugin (to),
      paced (b.getClockMode() == TestMidiBackend::ClockMode::virtualTime),
      programs (8 * 128)
{
    // -1 marks a parameter never moved or received; getPanelValue also gives -1 for indices
    // outside 0..127.
    panelValues.fill (-1);
    backend.setOutputSink (fromPlugin, [this] (const juce::MidiMessage& m, double at) { receiveFromPlugin (m, at); });
    backend.addTimedSource (this);
}

SimulatedSynth::~SimulatedSynth()
{
    // The sink is removed first, so output the plug-in sends during teardown no longer reaches
    // this object.
    backend.setOutputSink (fromPlugin, {});
    backend.removeTimedSource (this);
}

void SimulatedSynth::setChannel (int c)      { const std::lock_guard<std::recursive_mutex> l (lock); channel = c; }
void SimulatedSynth::setDeviceByte (int d)   { const std::lock_guard<std::recursive_mutex> l (lock); deviceByte = d; }

SimulatedSynth::Packed SimulatedSynth::getEditBuffer() const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    return editBuffer;
}

void SimulatedSynth::setEditBuffer (const Packed& p)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    editBuffer = p;
}

SimulatedSynth::Packed SimulatedSynth::getProgram (int bank, int program) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    // No range check is made here: bank must be 0..7 and program 0..127.
    return programs[(size_t) (bank * 128 + program)];
}

void SimulatedSynth::setProgram (int bank, int program, const Packed& p)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    programs[(size_t) (bank * 128 + program)] = p;
}

// Each byte is masked to 7 bits so the pattern can travel inside a dump. For example, bank 1,
// program 2 gives byte i = (31 + 14 + i) & 0x7f, so byte 0 is 45 and byte 83 wraps to 0.
SimulatedSynth::Packed SimulatedSynth::testPattern (int bank, int program)
{
    Packed p;
    for (int i = 0; i < packedSize; ++i)
        p[(size_t) i] = (juce::uint8) ((bank * 31 + program * 7 + i) & 0x7f);
    return p;
}

void SimulatedSynth::fillWithTestPatterns()
{
    const std::lock_guard<std::recursive_mutex> l (lock);

    for (int bank = 0; bank < 8; ++bank)
        for (int program = 0; program < 128; ++program)
            programs[(size_t) (bank * 128 + program)] = testPattern (bank, program);

    // The edit buffer takes the selected program, as a program change would load it.
    editBuffer = programs[(size_t) (currentBank * 128 + currentProgram)];
}

int SimulatedSynth::getCurrentBank() const    { const std::lock_guard<std::recursive_mutex> l (lock); return currentBank; }
int SimulatedSynth::getCurrentProgram() const { const std::lock_guard<std::recursive_mutex> l (lock); return currentProgram; }

int SimulatedSynth::getPanelValue (int internalIndex) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    return juce::isPositiveAndBelow (internalIndex, 128) ? panelValues[(size_t) internalIndex] : -1;
}

std::vector<juce::MidiMessage> SimulatedSynth::getReceived() const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    return received;
}

// The filter runs on a copy taken under the lock, so wanted itself runs without the lock held.
std::vector<juce::MidiMessage> SimulatedSynth::getReceived (std::function<bool (const juce::MidiMessage&)> wanted) const
{
    std::vector<juce::MidiMessage> result;

    for (auto& m : getReceived())
        if (wanted (m))
            result.push_back (m);

    return result;
}

std::vector<juce::MidiMessage> SimulatedSynth::getReceivedNotes() const
{
    return getReceived ([] (const juce::MidiMessage& m) { return m.isNoteOnOrOff(); });
}

int SimulatedSynth::getClockCount() const         { const std::lock_guard<std::recursive_mutex> l (lock); return clockCount; }
int SimulatedSynth::getSongPosition() const       { const std::lock_guard<std::recursive_mutex> l (lock); return songPosition; }
int SimulatedSynth::getNumPanelRequests() const   { const std::lock_guard<std::recursive_mutex> l (lock); return panelRequests; }
int SimulatedSynth::getNumProgramRequests() const { const std::lock_guard<std::recursive_mutex> l (lock); return programRequests; }

// Resets everything counted since the last clear. songPosition goes back to -1, meaning no pointer
// seen.
void SimulatedSynth::clearReceived()
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    received.clear();
    steps.clear();
    songPositionsWhileRunning = 0;
    clockCount = 0;
    songPosition = -1;
    panelRequests = programRequests = 0;
}

std::vector<int> SimulatedSynth::getSoundingNotes() const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    std::vector<int> notes;

    for (int note = 0; note < 128; ++note)
        if (sounding[(size_t) note])
            notes.push_back (note);

    return notes;
}

bool SimulatedSynth::isPedalDown() const                   { const std::lock_guard<std::recursive_mutex> l (lock); return pedalDown; }
bool SimulatedSynth::isSostenutoDown() const               { const std::lock_guard<std::recursive_mutex> l (lock); return sostenutoDown; }
int SimulatedSynth::getPitchBend() const                   { const std::lock_guard<std::recursive_mutex> l (lock); return pitchBend; }
int SimulatedSynth::getChannelPressure() const             { const std::lock_guard<std::recursive_mutex> l (lock); return channelPressure; }

int SimulatedSynth::getController (int controller) const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    return juce::isPositiveAndBelow (controller, 128) ? controllers[(size_t) controller] : 0;
}
bool SimulatedSynth::isSequencerRunning() const            { const std::lock_guard<std::recursive_mutex> l (lock); return sequencerRunning; }
int SimulatedSynth::getSongPositionsWhileRunning() const   { const std::lock_guard<std::recursive_mutex> l (lock); return songPositionsWhileRunning; }

std::vector<SimulatedSynth::Step> SimulatedSynth::getSequencerSteps() const
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    return steps;
}

// Keeps a clock counter that start, continue, stop and song position pointers move the way a
// sequencer would, and records a step for each clock while running.
void SimulatedSynth::handleSequencer (juce::uint8 status, const juce::MidiMessage& m)
{
    switch (status)
    {
        case 0xf2:
            if (sequencerRunning)
                ++songPositionsWhileRunning;

            // The pointer counts sixteenths at 6 clocks each. For example, data bytes 0x10, 0x01
            // give 16 + 128 = 144 sixteenths, which is 864 clocks.
            sequencerClock = (juce::int64) (m.getRawData()[1] | (m.getRawData()[2] << 7)) * 6;
            break;

        // Start rewinds to 0, while continue resumes from the current count.
        case 0xfa: sequencerClock = 0; sequencerRunning = true; break;
        case 0xfb: sequencerRunning = true; break;
        case 0xfc: sequencerRunning = false; break;

        case 0xf8:
            // Each step keeps the clock's timestamp and its index, then the index advances.
            if (sequencerRunning)
                steps.push_back ({ m.getTimeStamp(), sequencerClock++ });
            break;

        default: break;
    }
}

// Runs after every note off and every controller, so a pedal going up silences keys already let
// go.
void SimulatedSynth::letGoOfUnheldNotes()
{
    // A key let go of falls silent unless a pedal holds it.
    for (size_t note = 0; note < 128; ++note)
        if (! keyDown[note] && ! pedalDown && ! heldBySostenuto[note])
            sounding[note] = false;
}

// With JUCE's defaults a note on of velocity 0 reads as a note off, so it only lifts the key.
void SimulatedSynth::handleVoices (const juce::MidiMessage& m)
{
    if (m.isNoteOn())
    {
        keyDown[(size_t) m.getNoteNumber()] = sounding[(size_t) m.getNoteNumber()] = true;
    }
    else if (m.isNoteOff())
    {
        keyDown[(size_t) m.getNoteNumber()] = false;
        letGoOfUnheldNotes();
    }
    else if (m.isPitchWheel())
    {
        pitchBend = m.getPitchWheelValue();
    }
    else if (m.isChannelPressure())
    {
        channelPressure = m.getChannelPressureValue();
    }
    else if (m.isController())
    {
        const auto controller = m.getControllerNumber();
        const auto value = m.getControllerValue();
        controllers[(size_t) controller] = value;

        // Controllers that change the panel are also stored in controllers[] before the panel
        // handling sees them.
        if (controller == 64)
        {
            pedalDown = value >= 64;
        }
        else if (controller == 66)
        {
            // Only the keys down as it goes down are held; a pedal already down holds no more.
            if (value >= 64 && ! sostenutoDown)
                heldBySostenuto = keyDown;
            else if (value < 64)
                heldBySostenuto.fill (false);

            sostenutoDown = value >= 64;
        }
        else if (controller == 121)
        {
            // Reset-all-controllers clears the bend to its centre, pressure, both pedals and the
            // listed controllers, leaving any other controller as it was.
            pitchBend = 8192;
            channelPressure = 0;
            pedalDown = sostenutoDown = false;
            heldBySostenuto.fill (false);

            for (auto c : { 1, 2, 4, 33, 34, 36, 64, 65, 66, 67, 68, 69 })
                controllers[(size_t) c] = 0;
        }
        else if (controller >= 123)
        {
            // Controllers 123 and above lift every key, but letGoOfUnheldNotes below still lets
            // pedals keep notes sounding.
            keyDown.fill (false);
        }
        else if (controller == 120)
        {
            // All sound off silences every note at once, whatever the pedals.
            keyDown.fill (false);
            sounding.fill (false);
        }

        letGoOfUnheldNotes();
    }
}

// Returns 0 for no high controller, which movePanel takes as false before it tries the switch
// rows.
int SimulatedSynth::highControllerFor (int internalIndex)
{
    return internalIndex >= 17 && internalIndex <= 45 ? highControllers[internalIndex - 17] : 0;
}

int SimulatedSynth::switchControllerFor (int internalIndex)
{
    auto* row = findSwitch (internalIndex, -1);
    return row != nullptr ? row->controller : 0;
}

//==============================================================================
void SimulatedSynth::movePanel (int internalIndex, int value)
{
    // channel is taken as 1..16.
    const auto status = 0xb0 | (channel - 1);

    if (auto high = highControllerFor (internalIndex))
    {
        // The 8-bit value travels as the 14-bit pair value x 64.
        send (juce::MidiMessage (status, high, (value >> 1) & 0x7f));
        // Traced: value 201 sends 100 and then 64. handleController reads it back as (64 + 128 *
        // 100) / 64 = 201.
        send (juce::MidiMessage (status, high + 32, (value & 1) << 6));
    }
    else if (auto* row = findSwitch (internalIndex, -1))
    {
        // For a scale of 32, value 3 sends 96, which is read back as 96 / 32 = 3. The mask keeps
        // the data byte below 0x80.
        send (juce::MidiMessage (status, row->controller,
                                 (row->inverted ? 127 - value * 127 : value * row->scale) & 0x7f));
    }
    else
    {
        // A parameter with no controller sends nothing and keeps its recorded value.
        return;
    }

    // Recorded after sending. In unpaced mode the plug-in has already received the message by now.
    const std::lock_guard<std::recursive_mutex> l (lock);
    panelValues[(size_t) internalIndex] = value;
}

void SimulatedSynth::playNote (int note, int velocity)
{
    send (juce::MidiMessage (0x90 | (channel - 1), note & 0x7f, velocity & 0x7f));
}

void SimulatedSynth::releaseNote (int note)
{
    send (juce::MidiMessage (0x80 | (channel - 1), note & 0x7f, 0));
}

// Sends bank select MSB 0 and then LSB bank.
void SimulatedSynth::sendBankSelect (int bank)
{
    send (juce::MidiMessage (0xb0 | (channel - 1), 0, 0));
    send (juce::MidiMessage (0xb0 | (channel - 1), 32, bank & 0x7f));

    const std::lock_guard<std::recursive_mutex> l (lock);
    // Only banks 0..7 are taken, the same rule that handleController applies on receipt.
    if (juce::isPositiveAndBelow (bank, 8))
        currentBank = bank;
}

// Like a received program change, this loads the edit buffer from the current bank.
void SimulatedSynth::sendProgramChange (int program)
{
    send (juce::MidiMessage (0xc0 | (channel - 1), program & 0x7f));

    const std::lock_guard<std::recursive_mutex> l (lock);
    currentProgram = program & 0x7f;
    editBuffer = programs[(size_t) (currentBank * 128 + currentProgram)];
}

void SimulatedSynth::sendRaw (const juce::MidiMessage& m)
{
    send (m);
}

void SimulatedSynth::injectFault (Fault f)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    faults.push_back (f);
}

//==============================================================================
void SimulatedSynth::send (const juce::MidiMessage& m)
{
    // Unpaced, the message goes straight to the plug-in. Paced, it queues to leave when the
    // outgoing wire is free: it starts no earlier than the end of the previous message and takes
    // its size / bytesPerMs. Queue times therefore never decrease.
    if (! paced)
    {
        backend.injectInput (toPlugin, m);
        return;
    }

    const std::lock_guard<std::recursive_mutex> l (lock);
    const auto start = juce::jmax (backend.getMillisecondCounter(), outWireFreeAt);
    outWireFreeAt = start + m.getRawDataSize() / bytesPerMs;
    leaving.push_back ({ outWireFreeAt, m });
}

// Each reply consumes the oldest queued fault, if there is one, then either sends the reply,
// duplicates it, or keeps it back while holding.
void SimulatedSynth::reply (juce::MemoryBlock bytes)
{
    int copies = 1;
    {
        const std::lock_guard<std::recursive_mutex> l (lock);

        // A dropped reply returns before it is counted or held.
        if (! faults.empty())
        {
            const auto fault = faults.front();
            faults.pop_front();
            auto* b = static_cast<juce::uint8*> (bytes.getData());
            const bool isProgramDump = bytes.getSize() == programDumpSize;

            switch (fault)
            {
                case Fault::dropReply:               return;
                case Fault::duplicateReply:          copies = 2; break;
                // Program-number faults touch only program dumps, where byte 5 is the number.
                // foreignSysex replaces the manufacturer byte so the reply no longer carries the
                // synth's header.
                case Fault::wrongProgramNumber:      if (isProgramDump) b[5] = (juce::uint8) ((b[5] + 1) & 0x7f); break;
                case Fault::programNumberOutOfRange: if (isProgramDump) b[5] |= 0x80; break;
                case Fault::truncatedReply:          bytes.setSize (bytes.getSize() / 2); break;
                case Fault::foreignSysex:            b[1] = 0x7d; break;
            }
        }
    }

    const juce::MidiMessage m (bytes.getData(), (int) bytes.getSize());

    {
        const std::lock_guard<std::recursive_mutex> l (lock);

        // The first afterCount replies pass. With holdReplies (2), the checks see 2 and 1 and
        // send, and the third sees 0 and is held. Held copies are not counted as sent.
        if (holding && holdAfter-- <= 0)
        {
            for (int i = 0; i < copies; ++i)
                held.push_back (m);

            return;
        }

        repliesSent += copies;
    }

    for (int i = 0; i < copies; ++i)
        send (m);
}

void SimulatedSynth::holdReplies (int afterCount)
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    holding = true;
    holdAfter = afterCount;
}

void SimulatedSynth::stopHoldingReplies()
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    holding = false;
}

// Sends up to count held replies, oldest first, and returns how many went. Each counts as sent
// only as it is released.
int SimulatedSynth::releaseHeldReplies (int count)
{
    int released = 0;

    for (; released < count; ++released)
    {
        juce::MidiMessage m;
        {
            const std::lock_guard<std::recursive_mutex> l (lock);

            if (held.empty())
                break;

            m = held.front();
            held.pop_front();
            ++repliesSent;
        }

        // Sent after the lock scope ends, as reply does.
        send (m);
    }

    return released;
}

int SimulatedSynth::getNumHeldReplies() const  { const std::lock_guard<std::recursive_mutex> l (lock); return (int) held.size(); }
int SimulatedSynth::getNumRepliesSent() const  { const std::lock_guard<std::recursive_mutex> l (lock); return repliesSent; }

// Paced, each message is parsed only once the incoming wire has carried it, and its messages are
// stamped with that time. Unpaced, it is parsed at once with the delivery time.
void SimulatedSynth::receiveFromPlugin (const juce::MidiMessage& m, double deliveredAt)
{
    if (paced)
    {
        const std::lock_guard<std::recursive_mutex> l (lock);
        const auto start = juce::jmax (deliveredAt, inWireFreeAt);
        inWireFreeAt = start + m.getRawDataSize() / bytesPerMs;
        arriving.push_back ({ inWireFreeAt, m });
        return;
    }

    const std::lock_guard<std::recursive_mutex> l (lock);
    for (int i = 0; i < m.getRawDataSize(); ++i)
        parseByte (m.getRawData()[i], deliveredAt);
}

// Both queues are kept in time order, so the head of each is its earliest entry.
double SimulatedSynth::nextEventTime()
{
    const std::lock_guard<std::recursive_mutex> l (lock);
    auto next = never;

    if (! arriving.empty())  next = juce::jmin (next, arriving.front().time);
    if (! leaving.empty())   next = juce::jmin (next, leaving.front().time);

    return next;
}

// Messages arriving from the plug-in are parsed before due outgoing messages are passed on.
void SimulatedSynth::runEventsDue (double now)
{
    std::vector<juce::MidiMessage> out;
    {
        const std::lock_guard<std::recursive_mutex> l (lock);

        while (! arriving.empty() && arriving.front().time <= now)
        {
            auto t = arriving.front();
            arriving.pop_front();

            for (int i = 0; i < t.message.getRawDataSize(); ++i)
                parseByte (t.message.getRawData()[i], t.time);
        }

        while (! leaving.empty() && leaving.front().time <= now)
        {
            out.push_back (leaving.front().message);
            leaving.pop_front();
        }
    }

    // Outside the lock: the plug-in's input thread may call back into the test devices.
    for (auto& m : out)
        backend.injectInput (toPlugin, m);
}

//==============================================================================
void SimulatedSynth::parseByte (juce::uint8 byte, double arrival)
{
    // Every finished message carries the arrival time of the byte that completed it.
    auto complete = [this, arrival] (const void* data, int size)
    {
        handleMessage (juce::MidiMessage (data, size, arrival));
    };

    if (byte >= 0xf8)                       // real-time bytes may come anywhere, even in a dump
    {
        complete (&byte, 1);
        return;
    }

    // A new dump discards any partial channel message and the running status.
    if (byte == 0xf0)
    {
        inSysex = true;
        sysex.assign (1, byte);
        runningStatus = 0;
        channelBytes.clear();
        return;
    }

    if (inSysex)
    {
        if (byte < 0x80)
        {
            sysex.push_back (byte);
            return;
        }

        inSysex = false;

        if (byte == 0xf7)
        {
            sysex.push_back (byte);
            complete (sysex.data(), (int) sysex.size());
            return;
        }
        // Any other status byte ends an unterminated dump, which is discarded.
    }

    if (byte >= 0x80)
    {
        // A stray end-of-dump byte outside a dump is ignored.
        if (byte == 0xf7)
            return;

        // Channel status bytes set the running status, and system common bytes clear it.
        runningStatus = byte < 0xf0 ? byte : 0;
        channelBytes.assign (1, byte);
    }
    else
    {
        // A data byte with no message in progress starts another under the running status. After
        // 90 3C 40, the bytes 3E 40 give a second note on, and with no running status they are
        // dropped.
        if (channelBytes.empty())
        {
            if (runningStatus == 0)
                return;

            channelBytes.assign (1, runningStatus);
        }

        channelBytes.push_back (byte);
    }

    // Single-byte system messages complete here at once.
    if ((int) channelBytes.size() == juce::MidiMessage::getMessageLengthFromFirstByte (channelBytes[0]))
    {
        complete (channelBytes.data(), (int) channelBytes.size());
        channelBytes.clear();
    }
}

// Records every message, whatever its channel, before acting on it.
void SimulatedSynth::handleMessage (const juce::MidiMessage& m)
{
    received.push_back (m);
    const auto* b = m.getRawData();

    if (m.isSysEx())
        return handleSysex (m);

    // Clock count and song position are kept apart from the sequencer state.
    if (b[0] == 0xf8)
        ++clockCount;
    else if (b[0] == 0xf2)
        songPosition = b[1] | (b[2] << 7);

    handleSequencer (b[0], m);

    // System messages report channel 0, so only channel messages on the synth's own channel reach
    // the voice and panel handling.
    if (m.getChannel() != channel)
        return;

    handleVoices (m);

    if (m.isController())
        handleController (m.getControllerNumber(), m.getControllerValue());
    else if (m.isProgramChange())
    {
        currentProgram = m.getProgramChangeNumber();
        editBuffer = programs[(size_t) (currentBank * 128 + currentProgram)];
    }
}

// Commands follow the header F0 04 01, device byte, command.
void SimulatedSynth::handleSysex (const juce::MidiMessage& m)
{
    const auto* b = m.getRawData();
    const auto n = m.getRawDataSize();

    // Shorter messages and other makers' messages are recorded but otherwise ignored.
    if (n < 6 || b[1] != 0x04 || b[2] != 0x01)
        return;

    const auto ownDevice = b[3] == deviceByte;

    switch (b[4])
    {
        case 0x05:
            // A request is answered only at its exact length and only when the device byte
            // matches.
            if (n == 6 && ownDevice)
            {
                ++panelRequests;
                juce::MemoryBlock dump (panelDumpSize, true);
                auto* d = static_cast<juce::uint8*> (dump.getData());
                d[0] = 0xf0; d[1] = 0x04; d[2] = 0x01; d[3] = (juce::uint8) deviceByte; d[4] = 0x02;
                std::copy (editBuffer.begin(), editBuffer.end(), d + 5);
                d[148] = 0xf7;
                reply (std::move (dump));
            }
            break;

        case 0x06:
            if (n == 7 && ownDevice)
            {
                ++programRequests;
                // The requested number is masked to 7 bits and read from the current bank.
                const auto program = b[5] & 0x7f;
                juce::MemoryBlock dump (programDumpSize, true);
                auto* d = static_cast<juce::uint8*> (dump.getData());
                d[0] = 0xf0; d[1] = 0x04; d[2] = 0x01; d[3] = (juce::uint8) deviceByte; d[4] = 0x03;
                d[5] = (juce::uint8) program;
                auto& stored = programs[(size_t) (currentBank * 128 + program)];
                std::copy (stored.begin(), stored.end(), d + 6);
                d[153] = 0xf7;
                reply (std::move (dump));
            }
            break;

        // Incoming dumps are checked by length only, so they are stored whatever their device
        // byte.
        case 0x02:
            if (n == panelDumpSize)
                std::copy (b + 5, b + 5 + packedSize, editBuffer.begin());
            break;

        // A program dump is stored into the current bank at its masked program number.
        case 0x03:
            if (n == programDumpSize)
                std::copy (b + 6, b + 6 + packedSize, programs[(size_t) (currentBank * 128 + (b[5] & 0x7f))].begin());
            break;

        default:
            break;
    }
}

// Receives panel moves and bank select. This mirrors movePanel and sendBankSelect.
void SimulatedSynth::handleController (int controller, int value)
{
    // Bank select LSB, of which only 0..7 change the bank.
    if (controller == 32)
    {
        if (juce::isPositiveAndBelow (value, 8))
            currentBank = value;
    }
    else if (controller >= 3 && controller <= 31)
    {
        // The high half waits for its low half, 32 controllers above.
        pendingParameter = parameterForHighController (controller);
        pendingHigh = value;
    }
    else if (controller >= 35 && controller <= 63)
    {
        // Combines the halves as a 14-bit value divided by 64. A later low half with no new high
        // half reuses the pending one.
        if (pendingParameter >= 0)
            panelValues[(size_t) pendingParameter] = (value + 128 * pendingHigh) / 64;
    }
    else if (auto* row = findSwitch (-1, controller))
    {
        // Switch rows start at controller 65, so the sustain pedal (64) never counts as a panel
        // move.
        panelValues[(size_t) row->internal] = row->inverted ? 1 - value / 127 : value / row->scale;
    }
}
