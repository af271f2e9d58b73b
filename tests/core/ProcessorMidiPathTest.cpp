// The processor's MIDI clock and host MIDI path against the simulated synthesizer, on the
// virtual clock of the test devices: tempo as the synthesizer measures it, the Control
// variant's reduced path, and a long flood of notes in both directions across prepare and
// release that must leave no note sounding.

#include <gtest/gtest.h>
#include <random>
#include "KorbixAudioProcessor.h"
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
/** A host transport that the test moves block by block. */
struct TestPlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

/** Which notes are sounding, from a stream of note messages. */
struct NoteTracker
{
    void apply (const juce::uint8* d, int size)
    {
        if (size < 3)
            return;

        const auto key = (size_t) ((d[0] & 0x0f) * 128 + (d[1] & 0x7f));

        if ((d[0] & 0xf0) == 0x90 && d[2] != 0)
            sounding[key] = true;
        else if ((d[0] & 0xf0) == 0x80 || (d[0] & 0xf0) == 0x90)
            sounding[key] = false;
    }

    void apply (const juce::MidiMessage& m) { apply (m.getRawData(), m.getRawDataSize()); }

    int numSounding() const { return (int) std::count (sounding.begin(), sounding.end(), true); }

    std::array<bool, 16 * 128> sounding {};
};

/** The messages of the MIDI clock: timing clock, Start, Continue, Stop and Song Position. */
bool isTransportMessage (const juce::MidiMessage& m)
{
    const auto status = m.getRawDataSize() > 0 ? m.getRawData()[0] : 0;
    return status == 0xf8 || status == 0xfa || status == 0xfb || status == 0xfc || status == 0xf2;
}

std::string describe (const std::vector<juce::MidiMessage>& messages)
{
    std::string text;

    for (size_t i = 0; i < messages.size() && i < 8; ++i)
        text += " " + juce::String::toHexString (messages[i].getRawData(), messages[i].getRawDataSize()).toStdString();

    return text;
}

class ProcessorMidiPathTest : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    ProcessorMidiPathTest()
    {
        TempHome::clear();
    }

    std::unique_ptr<KorbixAudioProcessor> makeProcessor (KorbixVariant v)
    {
        auto p = std::make_unique<KorbixAudioProcessor> (v);
        auto& state = p->getState();
        selectSynthPorts (state);
        p->setPlayHead (&head);
        p->setRateAndBufferSizeDetails (rate, blockSize);
        p->prepareToPlay (rate, blockSize);
        return p;
    }

    /** One block at the head's position; the transport and the virtual clock move on. */
    juce::MidiBuffer runBlock (KorbixAudioProcessor& p, juce::MidiBuffer hostMidi = {})
    {
        juce::AudioBuffer<float> audio (1, blockSize);
        audio.clear();
        p.processBlock (audio, hostMidi);

        if (head.position.getIsPlaying())
            head.position.setPpqPosition (*head.position.getPpqPosition() + blockSize * bpm / 60.0 / rate);

        backend.advanceBy (1000.0 * blockSize / rate);
        return hostMidi;
    }

    void play (double ppq)
    {
        head.position.setBpm (bpm);
        head.position.setPpqPosition (ppq);
        head.position.setIsPlaying (true);
    }

    TestPlayHead head;
    double rate = 44100.0, bpm = 120.0;
    int blockSize = 512;
};
} // namespace

//==============================================================================
TEST_F (ProcessorMidiPathTest, SynthesizerFollowsTheHostsTempo)
{
    for (const auto tempo : { 120.0, 97.3, 174.0 })
    {
        bpm = tempo;
        synth.clearReceived();
        auto p = makeProcessor (KorbixVariant::main);
        p->getState().clockOutput = true;
        p->getState().setMidiDelaySettings (0, { 15, 0, 0, 0, 0, 0, 0 });

        head.position = {};
        head.position.setBpm (bpm);
        head.position.setPpqPosition (0.0);
        runBlock (*p);
        play (0.0);

        for (int i = 0; i < 2000; ++i)   // about 23 seconds
            runBlock (*p);

        backend.advanceBy (100);

        std::vector<double> times;
        for (const auto& m : synth.getReceived())
            if (m.isMidiClock())
                times.push_back (m.getTimeStamp());

        ASSERT_GT (times.size(), 100u);
        const auto msPerClock = (times.back() - times.front()) / (double) (times.size() - 1);
        const auto measured = 60000.0 / (msPerClock * 24.0);
        EXPECT_NEAR (measured / bpm, 1.0, 0.001) << bpm;

        // Continue once, at the start; no Stop or Song Position while playing on.
        const auto received = synth.getReceived();
        EXPECT_EQ (std::count_if (received.begin(), received.end(), [] (auto& m) { return m.isMidiContinue(); }), 1);
        EXPECT_EQ (std::count_if (received.begin(), received.end(), [] (auto& m) { return m.isMidiStop(); }), 1);   // the stopped first block

        // Removed, it stops the sequencer it started; that Stop is not the next instance's.
        p.reset();
        backend.advanceBy (50);
    }
}

TEST_F (ProcessorMidiPathTest, ClockOutputOffSendsNoTransportMessageAtAll)
{
    auto p = makeProcessor (KorbixVariant::main);
    p->getState().clockOutput = false;

    // Everything that makes the generator speak: the first block, a start, a stop, a move while
    // stopped, a start between sixteenths.
    head.position.setBpm (bpm);
    head.position.setPpqPosition (0.0);
    runBlock (*p);
    play (0.0);
    for (int i = 0; i < 50; ++i)
        runBlock (*p);
    head.position.setIsPlaying (false);
    runBlock (*p);
    head.position.setPpqPosition (3.5);
    runBlock (*p);
    play (3.3);
    for (int i = 0; i < 50; ++i)
        runBlock (*p);

    backend.advanceBy (50);
    const auto transport = synth.getReceived (isTransportMessage);
    EXPECT_TRUE (transport.empty()) << transport.size() << " transport messages, the first " << describe (transport);

    // Switched on while the transport runs: clocks start with the next block.
    p->getState().clockOutput = true;
    runBlock (*p);
    runBlock (*p);
    backend.advanceBy (50);
    EXPECT_GT (synth.getClockCount(), 0);
}

// While the output is closed the generator stands still; when the output opens again the
// synthesizer hears the transport as relocated: Stop and the Song Position at once, then the
// clocks, and Continue at the next sixteenth note.
TEST_F (ProcessorMidiPathTest, AnOutputClosedAndReopenedRelocatesTheSynthesizer)
{
    auto p = makeProcessor (KorbixVariant::main);
    auto& state = p->getState();
    state.clockOutput = true;

    head.position.setBpm (bpm);
    head.position.setPpqPosition (0.0);
    runBlock (*p);
    play (0.0);
    for (int i = 0; i < 30; ++i)
        runBlock (*p);

    backend.advanceBy (50);
    ASSERT_GT (synth.getClockCount(), 0);
    synth.clearReceived();

    state.getPorts().closeDevice (false, state.getPorts().getOutputIndex());
    ASSERT_FALSE (state.getPorts().isOutputOpen());

    for (int i = 0; i < 40; ++i)
        runBlock (*p);

    state.selectOutputPort (state.findOutputPort ("Stelvar Out"));
    ASSERT_TRUE (state.getPorts().isOutputOpen());
    backend.advanceBy (50);
    synth.clearReceived();

    const auto reopenedAt = *head.position.getPpqPosition();
    const auto sixteenths = (int) std::ceil (reopenedAt * 4.0);
    // The next sixteenth lies about three clocks after the reopening (1.625 quarter notes).
    ASSERT_GT (sixteenths / 4.0 - reopenedAt, 2.0 / 24.0);

    for (int i = 0; i < 20; ++i)   // about 0.46 quarter notes
        runBlock (*p);

    backend.advanceBy (50);
    const auto transport = synth.getReceived (isTransportMessage);
    ASSERT_GE (transport.size(), 4u) << describe (transport);

    const auto notClock = synth.getReceived ([] (const juce::MidiMessage& m) { return isTransportMessage (m) && ! m.isMidiClock(); });
    ASSERT_EQ (notClock.size(), 3u) << describe (notClock);
    EXPECT_TRUE (transport[0].isMidiStop()) << describe (transport);
    EXPECT_TRUE (transport[1].isSongPositionPointer()) << describe (transport);
    EXPECT_EQ (transport[1].getSongPositionPointerMidiBeat(), sixteenths);
    EXPECT_TRUE (transport[2].isMidiClock()) << describe (transport);
    EXPECT_TRUE (notClock[2].isMidiContinue()) << describe (notClock);
}

TEST_F (ProcessorMidiPathTest, ControlVariantSendsNoClockAndForwardsNothing)
{
    auto p = makeProcessor (KorbixVariant::control);
    p->getState().clockOutput = true;
    play (0.0);

    synth.playNote (60, 100);
    backend.advanceBy (5);

    juce::MidiBuffer hostMidi;
    hostMidi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    hostMidi.addEvent (juce::MidiMessage::programChange (1, 9), 0);
    const auto out = runBlock (*p, hostMidi);

    for (int i = 0; i < 100; ++i)
        runBlock (*p);

    backend.advanceBy (100);
    EXPECT_TRUE (synth.getReceived().empty());

    // The host receives only the synthesizer's note.
    ASSERT_EQ (out.getNumEvents(), 1);
    EXPECT_EQ ((*out.begin()).getMessage().getNoteNumber(), 60);
    EXPECT_EQ (p->getState().currentProgram.load(), 0);
}

TEST_F (ProcessorMidiPathTest, HostParametersReachTheSynthesizer)
{
    auto p = makeProcessor (KorbixVariant::main);
    backend.advanceBy (50);
    synth.clearReceived();

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p->setParameter (89, 2.0f / 6.0f);
    p->setParameter (56, 5.0f / 127.0f);
    p->setParameter (58, 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    backend.advanceBy (50);
    std::vector<int> bytes;
    for (const auto& m : synth.getReceived())
        bytes.insert (bytes.end(), m.getRawData(), m.getRawData() + m.getRawDataSize());

    EXPECT_EQ (bytes, (std::vector<int> { 0xB0, 0, 0, 0xB0, 32, 2, 0xC0, 5, 0xB0, 1, 127 }));
    EXPECT_EQ (synth.getCurrentBank(), 2);
    EXPECT_EQ (synth.getCurrentProgram(), 5);
}

TEST_F (ProcessorMidiPathTest, FloodOfNotesAcrossPrepareAndReleaseLeavesNoStuckNote)
{
    auto p = makeProcessor (KorbixVariant::main);
    p->getState().setMidiDelaySettings (0, { 25, 0, 0, 0, 0, 0, 0 });

    std::mt19937 random (2026);
    NoteTracker atHost, fromHost, synthPlaying;
    std::vector<int> hostPlaying;
    long messages = 0;
    int blocks = 0;

    auto takeHostOutput = [&] (const juce::MidiBuffer& out)
    {
        for (const auto e : out)
            atHost.apply (e.data, e.numBytes);
    };

    while (messages < 200000)
    {
        // The synthesizer's player: a few notes per block, as many as its wire carries.
        const auto fromSynth = (int) (random() % 8);

        for (int i = 0; i < fromSynth; ++i)
        {
            const auto note = 36 + (int) (random() % 24);
            const auto key = (size_t) note;

            if (synthPlaying.sounding[key])
                synth.releaseNote (note);
            else
                synth.playNote (note, 1 + (int) (random() % 127));

            synthPlaying.sounding[key] = ! synthPlaying.sounding[key];
            ++messages;
        }

        // The host's own notes, forwarded to the synthesizer.
        juce::MidiBuffer hostMidi;

        std::vector<int> positions ((size_t) (random() % 6));
        for (auto& position : positions)
            position = (int) (random() % (unsigned) blockSize);
        std::sort (positions.begin(), positions.end());

        for (const auto position : positions)
        {
            const auto channel = 1 + (int) (random() % 2);
            const auto note = 60 + (int) (random() % 12);
            const auto key = (channel - 1) * 128 + note;
            const auto it = std::find (hostPlaying.begin(), hostPlaying.end(), key);

            if (it != hostPlaying.end())
            {
                hostMidi.addEvent (juce::MidiMessage::noteOff (channel, note), position);
                hostPlaying.erase (it);
            }
            else
            {
                hostMidi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90), position);
                hostPlaying.push_back (key);
            }

            ++messages;
        }

        takeHostOutput (runBlock (*p, hostMidi));
        ++blocks;

        // Now and then the host stops processing: release, a pause while the synthesizer
        // plays on, prepare again. The host ends what it was playing when it stops.
        if (blocks % 700 == 0)
        {
            p->releaseResources();
            hostPlaying.clear();

            const auto pauseMs = (double) (random() % 1500);

            for (double t = 0; t < pauseMs; t += 20.0)
            {
                const auto note = 36 + (int) (random() % 24);
                const auto key = (size_t) note;

                if (synthPlaying.sounding[key])
                    synth.releaseNote (note);
                else
                    synth.playNote (note, 64);

                synthPlaying.sounding[key] = ! synthPlaying.sounding[key];
                ++messages;
                backend.advanceBy (20.0);
            }

            p->prepareToPlay (rate, blockSize);
        }
    }

    // The flood ends in a stop while notes sound both ways: the host's notes on the
    // synthesizer, the synthesizer's notes at the host, whose note-offs come only after the
    // release, the pause and more notes.
    juce::MidiBuffer last;
    for (int note = 100; note < 104; ++note)
    {
        synth.playNote (note, 100);
        last.addEvent (juce::MidiMessage::noteOn (3, note, (juce::uint8) 100), note - 100);
    }

    backend.advanceBy (20);
    takeHostOutput (runBlock (*p, last));
    takeHostOutput (runBlock (*p));
    ASSERT_GE (atHost.numSounding(), 4);

    p->releaseResources();
    backend.advanceBy (100);

    for (int note = 100; note < 104; ++note)
        synth.releaseNote (note);

    backend.advanceBy (700);
    synth.playNote (110, 1);
    synth.releaseNote (110);
    backend.advanceBy (20);
    p->prepareToPlay (rate, blockSize);

    // Everyone else lets go; then a second of blocks.
    for (int note = 0; note < 128; ++note)
        if (synthPlaying.sounding[(size_t) note])
            synth.releaseNote (note);

    juce::MidiBuffer hostOffs;
    for (const auto key : hostPlaying)
        hostOffs.addEvent (juce::MidiMessage::noteOff (key / 128 + 1, key % 128), 0);

    takeHostOutput (runBlock (*p, hostOffs));

    for (int i = 0; i < 100; ++i)
        takeHostOutput (runBlock (*p));

    backend.advanceBy (2000);

    for (const auto& m : synth.getReceivedNotes())
        fromHost.apply (m);

    EXPECT_GT (messages, 199999);
    EXPECT_EQ (atHost.numSounding(), 0);
    EXPECT_EQ (fromHost.numSounding(), 0);
    EXPECT_EQ (p->getState().getPorts().getNumDeferredDropped(), 0);
}

// The clock and the host's notes of one block share a delay: neither may be moved later than it
// because the other was handed over first.
TEST_F (ProcessorMidiPathTest, TheClockNeverMovesTheBlocksNotesLater)
{
    for (const auto clockOn : { false, true })
    {
        auto p = makeProcessor (KorbixVariant::main);
        p->getState().clockOutput = clockOn;
        p->getState().setMidiDelaySettings (0, { 0, 0, 0, 0, 0, 0, 0 });
        head.position = {};
        play (0.0);
        backend.advanceBy (50);
        backend.clearOutputLog ("synth-in");

        std::map<int, double> blockStart;

        for (int i = 0; i < 200; ++i)
        {
            juce::MidiBuffer hostMidi;
            const auto note = i % 100;
            hostMidi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            hostMidi.addEvent (juce::MidiMessage::noteOff (1, note), 1);
            blockStart[note] = backend.getMillisecondCounter();
            runBlock (*p, hostMidi);
        }

        backend.advanceBy (100);
        double worst = 0;

        for (const auto& d : backend.getOutputLog ("synth-in").delivered)
            if (d.message.isNoteOn())
                worst = juce::jmax (worst, d.scheduledTime - blockStart[d.message.getNoteNumber()]);

        EXPECT_LT (worst, 1.0) << (clockOn ? "clock on" : "clock off");
        p.reset();
    }
}
