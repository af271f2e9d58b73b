/*
 * Runs a simulated synthesizer against MIDI_PORTS_Control over a test MIDI backend whose clock
 * only moves when a test calls advanceTo or advanceBy. The fixture registers one input and one
 * output, opens the input with a Recorder as its callback and the output with none, fills the
 * synth with test patterns and moves the clock to 10000 ms. What the ports send reaches the synth
 * after its wire time, at 3.125 bytes per millisecond, and the synth's replies reach the Recorder
 * the same way. Each test sends, advances the clock, then checks what the Recorder took or what
 * the synth recorded.
 */
#include <gtest/gtest.h>
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"

namespace
{
    using Bytes = std::vector<int>;

    // Copies the raw bytes into ints, so whole message lists compare with EXPECT_EQ and print
    // readably when they differ.
    Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    /** The plug-in's side of the input: records what arrives, may answer from the input thread. */
    struct Recorder final : juce::MidiInputCallback
    {
        // Optional hook called after the message is stored, on the thread that delivers it; the
        // bank-receive test sends its next request from here.
        std::function<void (const juce::MidiMessage&)> onMessage;

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            {
                // The lock ends before onMessage runs, so a handler that calls back into the ports
                // or into take() does not do so while holding this non-recursive mutex.
                const std::lock_guard<std::mutex> l (mutex);
                messages.push_back (m);
            }
            if (onMessage)
                onMessage (m);
        }

        std::vector<juce::MidiMessage> take()
        {
            const std::lock_guard<std::mutex> l (mutex);
            // Hands back everything gathered since the last take and leaves an empty vector, so
            // each call sees only new messages.
            return std::exchange (messages, {});
        }

        std::mutex mutex;
        std::vector<juce::MidiMessage> messages;
    };

    class SimulatedSynthTest : public ::testing::Test
    {
    protected:
        SimulatedSynthTest()
        {
            backend.addInput ("Synth Out", "from-synth");
            backend.addOutput ("Synth In", "to-synth");
            // Each side's device list is refreshed before index 0 of that side is opened; true is
            // the input side, the one given the Recorder as callback.
            ports.updateDeviceList (true);
            ports.openDevice (true, 0, &plugin);
            ports.updateDeviceList (false);
            ports.openDevice (false, 0, nullptr);
            synth.fillWithTestPatterns();
            // The clock starts at 10000 ms before any test sends, so tests read their start from
            // getMillisecondCounter() instead of taking it as zero.
            backend.advanceTo (10000);
        }

        ~SimulatedSynthTest() override
        {
            // Closes the input whose callback is plugin while every member is still alive; the
            // body runs before any member is destroyed.
            ports.closeDevice (true, 0);
        }

        void request (std::initializer_list<int> bytes)
        {
            // Narrows each int to a byte and sends the whole list, F0 and F7 included, as one
            // sysex.
            std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
            ports.sendSysex (raw.data(), raw.size());
        }

        // Declaration order matters: the backend and its override exist before synth and ports are
        // built, and in reverse order ports and synth are destroyed before the override is lifted.
        TestMidiBackend backend;
        MidiDeviceBackend::ScopedOverride installed { backend };
        SimulatedSynth synth { backend, "to-synth", "from-synth" };
        Recorder plugin;
        MIDI_PORTS_Control ports;
    };

    SimulatedSynth::Packed packedOf (const juce::MidiMessage& m, int offset)
    {
        SimulatedSynth::Packed p;
        // Copies packedSize bytes from offset; the message must hold at least offset + packedSize
        // bytes. Below, panel dumps carry a 5-byte header and program dumps a 6-byte one.
        std::copy (m.getRawData() + offset, m.getRawData() + offset + SimulatedSynth::packedSize, p.begin());
        return p;
    }
}

TEST_F (SimulatedSynthTest, AnswersAPanelRequestWithItsEditBufferAfterTheWireTime)
{
    const auto start = backend.getMillisecondCounter();
    // Command 0x05 for device byte 0x00 asks for the edit buffer.
    request ({ 0xf0, 0x04, 0x01, 0x00, 0x05, 0xf7 });

    // 6 bytes in and 149 bytes out at 3125 bytes per second.
    const auto replyArrives = start + (6 + 149) / 3.125;
    // The reply lands (6 + 149) / 3.125 = 49.6 ms after start, so a hundredth of a millisecond
    // earlier nothing has arrived.
    backend.advanceTo (replyArrives - 0.01);
    EXPECT_TRUE (plugin.take().empty());
    backend.advanceTo (replyArrives);

    const auto got = plugin.take();
    ASSERT_EQ (got.size(), 1u);
    const auto& dump = got[0];
    ASSERT_EQ (dump.getRawDataSize(), 149);
    // The reply's command byte is 0x02, the same one a PanelDump sent to the synth carries in the
    // store test.
    EXPECT_EQ (Bytes (dump.getRawData(), dump.getRawData() + 5), (Bytes { 0xf0, 0x04, 0x01, 0x00, 0x02 }));
    EXPECT_EQ (dump.getRawData()[148], 0xf7);
    EXPECT_EQ (packedOf (dump, 5), synth.getEditBuffer());
    EXPECT_EQ (synth.getNumPanelRequests(), 1);

    // Another device byte is not this synthesizer.
    request ({ 0xf0, 0x04, 0x01, 0x05, 0x05, 0xf7 });
    // 200 ms is far beyond the 49.6 ms a reply would need, so an empty take means no reply at all.
    backend.advanceBy (200);
    EXPECT_TRUE (plugin.take().empty());
}

TEST_F (SimulatedSynthTest, AnswersAProgramRequestFromItsCurrentBank)
{
    // Bank select coarse 0 and fine 3 on channel 1 make bank 3 current; the request then asks for
    // program 0x0c, 12.
    ports.sendControlChange (1, 0, 0);
    ports.sendControlChange (1, 32, 3);
    request ({ 0xf0, 0x04, 0x01, 0x00, 0x06, 0x0c, 0xf7 });
    backend.advanceBy (200);

    const auto got = plugin.take();
    ASSERT_EQ (got.size(), 1u);
    ASSERT_EQ (got[0].getRawDataSize(), 154);
    EXPECT_EQ (Bytes (got[0].getRawData(), got[0].getRawData() + 6), (Bytes { 0xf0, 0x04, 0x01, 0x00, 0x03, 0x0c }));
    // After the 6-byte header and the packed data come four zero bytes and F7, making 154 bytes.
    EXPECT_EQ (Bytes (got[0].getRawData() + 149, got[0].getRawData() + 154), (Bytes { 0, 0, 0, 0, 0xf7 }));
    EXPECT_EQ (packedOf (got[0], 6), SimulatedSynth::testPattern (3, 12));
    EXPECT_EQ (synth.getCurrentBank(), 3);
}

TEST_F (SimulatedSynthTest, StoresDumpsAndFollowsBankAndProgramChanges)
{
    // A PanelDump replaces the edit buffer.
    juce::MemoryBlock panel (149, true);
    auto* p = static_cast<juce::uint8*> (panel.getData());
    p[0] = 0xf0; p[1] = 0x04; p[2] = 0x01; p[3] = 0x00; p[4] = 0x02; p[148] = 0xf7;
    for (int i = 0; i < 143; ++i) p[5 + i] = (juce::uint8) (i & 0x7f);
    // 149 bytes: 5 header bytes, 143 data bytes and F7.
    ports.sendSysex (panel);

    // A ProgramDump is stored in the current bank.
    ports.sendControlChange (1, 32, 2);
    juce::MemoryBlock program (154, true);
    auto* d = static_cast<juce::uint8*> (program.getData());
    // Command 0x03 with program 40 in byte 5, stored into bank 2, which the controller change
    // above chose.
    d[0] = 0xf0; d[1] = 0x04; d[2] = 0x01; d[3] = 0x00; d[4] = 0x03; d[5] = 40; d[153] = 0xf7;
    for (int i = 0; i < 143; ++i) d[6 + i] = 0x55;
    ports.sendSysex (program);
    backend.advanceBy (200);

    EXPECT_EQ (packedOf (juce::MidiMessage (panel.getData(), 149), 5), synth.getEditBuffer());
    SimulatedSynth::Packed all55;
    all55.fill (0x55);
    EXPECT_EQ (synth.getProgram (2, 40), all55);

    // Program change: that program of the current bank becomes the edit buffer.
    ports.sendProgramChange (1, 40);
    // A program change is 2 bytes, 0.64 ms on the wire, so 10 ms is enough.
    backend.advanceBy (10);
    EXPECT_EQ (synth.getCurrentProgram(), 40);
    EXPECT_EQ (synth.getEditBuffer(), all55);

    // A bank of 8 or more is no bank; messages on another channel are not for it.
    ports.sendControlChange (1, 32, 8);
    // Channel 2, so neither this nor the bank value 8 above moves bank or program.
    ports.sendProgramChange (2, 3);
    backend.advanceBy (10);
    EXPECT_EQ (synth.getCurrentBank(), 2);
    EXPECT_EQ (synth.getCurrentProgram(), 40);
}

TEST_F (SimulatedSynthTest, AppliesPanelControllers)
{
    // Controllers are sent in order, then the given internal panel parameter must read expected.
    struct Case { std::vector<std::pair<int, int>> controllers; int internal; int expected; };
    const Case cases[] = {
        { { { 3, 127 }, { 35, 64 } }, 17, 255 },
        { { { 35, 0 } }, 17, 254 },                       // the high half stays
        { { { 7, 50 }, { 39, 64 } }, 45, 101 },
        { { { 4, 10 }, { 36, 64 } }, 45, 101 },           // controller 4 belongs to nothing
        { { { 79, 127 } }, 58, 0 },
        { { { 79, 100 } }, 58, 1 },
        { { { 67, 95 } }, 46, 2 },
        { { { 68, 95 } }, 47, 5 },
        { { { 65, 127 } }, 68, 1 },
    };

    for (auto& c : cases)
    {
        // As the cases show, the coarse controller's value is doubled and a fine value of 64 adds
        // one: 127 and 64 give 255, 50 and 64 give 101, and a fine 0 alone turns 255 into 254.
        for (auto [controller, value] : c.controllers)
            ports.sendControlChange (1, controller, value);

        backend.advanceBy (10);
        EXPECT_EQ (synth.getPanelValue (c.internal), c.expected) << c.internal;
    }

    // Parameter 36 reads -1; controller 36 in the fourth case changed nothing.
    EXPECT_EQ (synth.getPanelValue (36), -1);
}

TEST_F (SimulatedSynthTest, RecordsEverythingWithItsArrivalTime)
{
    const auto start = backend.getMillisecondCounter();
    ports.sendNoteOn (1, 60, 100);
    ports.sendNoteOff (1, 60);

    juce::MidiBuffer clock;
    clock.addEvent (juce::MidiMessage::songPositionPointer (32), 0);
    clock.addEvent (juce::MidiMessage::midiClock(), 0);
    clock.addEvent (juce::MidiMessage::midiClock(), 10);
    // Delayed by 5 ms with 1000 samples per second, so sample 10 lands 10 ms after sample 0; the
    // song position and first clock share sample 0 and leave back to back.
    ports.sendDelayed (clock, 5, 1000);
    backend.advanceBy (100);

    const auto notes = synth.getReceivedNotes();
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_TRUE (notes[0].isNoteOn());
    // The note-on's 3 bytes take 0.96 ms, and the note-off's 3 more end at 1.92 ms.
    EXPECT_NEAR (notes[0].getTimeStamp(), start + 3 / 3.125, 1e-9);
    EXPECT_NEAR (notes[1].getTimeStamp(), start + 6 / 3.125, 1e-9);
    EXPECT_EQ (synth.getClockCount(), 2);
    EXPECT_EQ (synth.getSongPosition(), 32);

    const auto clocks = synth.getReceived ([] (auto& m) { return m.getRawData()[0] == 0xf8; });
    ASSERT_EQ (clocks.size(), 2u);
    // The song position's 3 bytes go first, so the clock ends after 4 bytes, 1.28 ms after the 5
    // ms offset.
    EXPECT_NEAR (clocks[0].getTimeStamp(), start + 5 + 4 / 3.125, 1e-9);   // behind the song position
    EXPECT_NEAR (clocks[1].getTimeStamp(), start + 15 + 1 / 3.125, 1e-9);
}

TEST_F (SimulatedSynthTest, ReassemblesALongMessageWrittenInPieces)
{
    juce::MemoryBlock big (300);
    auto* b = static_cast<juce::uint8*> (big.getData());
    for (int i = 0; i < 300; ++i) b[i] = (juce::uint8) (i & 0x7f);
    b[0] = 0xf0; b[1] = 0x7d; b[299] = 0xf7;

    // 300 bytes exceed a single write, so the synth must join the pieces back into one message.
    ports.sendSysex (big);
    backend.advanceBy (200);

    const auto sysex = synth.getReceived ([] (auto& m) { return m.isSysEx(); });
    ASSERT_EQ (sysex.size(), 1u);
    EXPECT_EQ (sysex[0].getRawDataSize(), 300);
    EXPECT_EQ (0, std::memcmp (sysex[0].getRawData(), b, 300));

    // A clock byte inside a dump is taken at once; the dump stays whole.
    synth.clearReceived();
    std::vector<juce::uint8> withClock (b, b + 100);
    withClock.push_back (0xf8);
    withClock.insert (withClock.end(), b + 100, b + 300);
    // The 0xF8 sits at position 100 of the dump, giving 301 bytes sent; the synth must count the
    // clock and store the other 300 as one sysex.
    ports.forwardMessage (juce::MidiMessage (withClock.data(), (int) withClock.size()), 0, 0, 1000);
    backend.advanceBy (200);
    EXPECT_EQ (synth.getClockCount(), 1);
    const auto whole = synth.getReceived ([] (auto& m) { return m.isSysEx(); });
    ASSERT_EQ (whole.size(), 1u);
    EXPECT_EQ (0, std::memcmp (whole[0].getRawData(), b, 300));
}

TEST_F (SimulatedSynthTest, SendsItsOwnPanelMovesNotesAndProgramChanges)
{
    const auto start = backend.getMillisecondCounter();
    synth.movePanel (17, 255);
    synth.movePanel (58, 1);
    synth.movePanel (53, 5);
    synth.playNote (60, 100);
    synth.releaseNote (60);
    synth.sendBankSelect (9);
    synth.sendProgramChange (7);
    // Nine messages of 26 bytes in all take 8.32 ms, well inside 100 ms.
    backend.advanceBy (100);

    std::vector<Bytes> got;
    std::vector<double> times;
    for (auto& m : plugin.take())
    {
        got.push_back (bytesOf (m));
        times.push_back (m.getTimeStamp() * 1000.0);
    }

    // movePanel (17, 255) sends the coarse and fine pair 3 and 35, the reverse of what
    // AppliesPanelControllers decodes; a bank select sends controller 0 and then 32.
    EXPECT_EQ (got, (std::vector<Bytes> { { 0xb0, 3, 127 }, { 0xb0, 35, 64 }, { 0xb0, 79, 0 }, { 0xb0, 74, 80 },
                                          { 0x90, 60, 100 }, { 0x80, 60, 0 }, { 0xb0, 0, 0 }, { 0xb0, 32, 9 },
                                          { 0xc0, 7 } }));
    // Paced on the wire, one byte per 0.32 ms.
    ASSERT_EQ (times.size(), 9u);
    EXPECT_NEAR (times[0], start + 3 / 3.125, 1e-6);
    // The first message's 3 bytes end at 0.96 ms and all 26 bytes at 26 / 3.125 = 8.32 ms.
    EXPECT_NEAR (times[8], start + 26 / 3.125, 1e-6);

    EXPECT_EQ (synth.getPanelValue (17), 255);
    // Bank 9 is 8 or more, so the synth keeps bank 0 while the program change still applies.
    EXPECT_EQ (synth.getCurrentBank(), 0);   // bank 9 does not exist
    EXPECT_EQ (synth.getCurrentProgram(), 7);
}

TEST_F (SimulatedSynthTest, InjectsFaultsIntoItsNextReplies)
{
    const Bytes programRequest { 0xf0, 0x04, 0x01, 0x00, 0x06, 0x05, 0xf7 };

    struct Case { SimulatedSynth::Fault fault; std::function<void (const std::vector<juce::MidiMessage>&)> check; };
    const Case cases[] = {
        { SimulatedSynth::Fault::dropReply,
          [] (auto& got) { EXPECT_TRUE (got.empty()); } },
        { SimulatedSynth::Fault::duplicateReply,
          [] (auto& got) { ASSERT_EQ (got.size(), 2u); EXPECT_EQ (bytesOf (got[0]), bytesOf (got[1])); } },
        { SimulatedSynth::Fault::wrongProgramNumber,
          [] (auto& got) { ASSERT_EQ (got.size(), 1u); EXPECT_EQ (got[0].getRawData()[5], 6); } },
        { SimulatedSynth::Fault::programNumberOutOfRange,
          [] (auto& got) { ASSERT_EQ (got.size(), 1u); EXPECT_GE (got[0].getRawData()[5], 128); } },
        { SimulatedSynth::Fault::truncatedReply,
          [] (auto& got) { ASSERT_EQ (got.size(), 1u); EXPECT_EQ (got[0].getRawDataSize(), 77);
                           EXPECT_NE (got[0].getRawData()[76], 0xf7); } },
        { SimulatedSynth::Fault::foreignSysex,
          [] (auto& got) { ASSERT_EQ (got.size(), 1u); EXPECT_EQ (got[0].getRawDataSize(), 154);
                           // Byte 1 is 0x7D in place of the 0x04 the synth's own replies carry.
                           EXPECT_EQ (got[0].getRawData()[1], 0x7d); } },
    };

    for (auto& c : cases)
    {
        // The fault affects only the next reply; round 1 checks that the reply after it is whole
        // again.
        synth.injectFault (c.fault);

        for (int round = 0; round < 2; ++round)
        {
            std::vector<juce::uint8> raw (programRequest.begin(), programRequest.end());
            ports.sendSysex (raw.data(), raw.size());
            // 500 ms covers even two replies, about 103 ms for the request and both 154-byte
            // answers.
            backend.advanceBy (500);
            const auto got = plugin.take();

            if (round == 0)
            {
                c.check (got);
            }
            else
            {
                // One fault per reply: the next one is sound again.
                ASSERT_EQ (got.size(), 1u);
                EXPECT_EQ (got[0].getRawDataSize(), 154);
                EXPECT_EQ (got[0].getRawData()[5], 5);
            }
        }
    }
}

TEST_F (SimulatedSynthTest, ABankReceiveDrivenFromTheInputThreadRunsInVirtualTime)
{
    // As a bank receive does: each reply asks for the next program from the input thread.
    std::vector<int> programs;
    // Runs on the thread that delivers input, as a real bank receive would, so each send here
    // starts the next exchange.
    plugin.onMessage = [&] (const juce::MidiMessage& m)
    {
        // Only 154-byte program dumps count; anything else is ignored.
        if (m.getRawDataSize() != 154)
            return;

        const int n = m.getRawData()[5];
        programs.push_back (n);

        // Program 127 asks for nothing more, so 128 programs, 0 to 127, are expected.
        if (n < 127)
        {
            const juce::uint8 next[] = { 0xf0, 0x04, 0x01, 0x00, 0x06, (juce::uint8) (n + 1), 0xf7 };
            ports.sendSysex (next, sizeof (next));
        }
    };

    const auto start = backend.getMillisecondCounter();
    const juce::uint8 first[] = { 0xf0, 0x04, 0x01, 0x00, 0x06, 0x00, 0xf7 };
    ports.sendSysex (first, sizeof (first));

    // 128 requests and replies cross the wire one after the other; a request leaves the output at
    // the whole millisecond nearest the moment it was sent, so each may wait up to half of one.
    const auto end = start + 128 * (7 + 154) / 3.125;
    // 128 * 161 / 3.125 = 6594.56 ms; one millisecond short of that, the last reply cannot yet be
    // in.
    backend.advanceTo (end - 1);
    EXPECT_LE (programs.size(), 127u);
    // Adds half a millisecond of rounding for each of the 128 requests, 64 ms in all.
    backend.advanceTo (end + 128 * 0.5 + 1e-6);
    ASSERT_EQ (programs.size(), 128u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (programs[(size_t) i], i);

    // Cleared before programs goes out of scope, since the handler holds a reference to it.
    plugin.onMessage = nullptr;
}

TEST_F (SimulatedSynthTest, ItsVoicesFollowKeysAndTheSustainPedal)
{
    struct Case { const char* name; std::vector<juce::MidiMessage> messages; std::vector<int> sounding; bool pedal; };

    using M = juce::MidiMessage;
    const Case cases[] = {
        { "a key held and one let go of",  { M::noteOn (1, 60, (juce::uint8) 90), M::noteOn (1, 64, (juce::uint8) 90), M::noteOff (1, 60) }, { 64 }, false },
        { "note-on of velocity 0 ends",    { M::noteOn (1, 60, (juce::uint8) 90), M (0x90, 60, 0) }, {}, false },
        { "the pedal holds a let-go key",  { M::controllerEvent (1, 64, 127), M::noteOn (1, 60, (juce::uint8) 90), M::noteOff (1, 60) }, { 60 }, true },
        { "the pedal up ends it",          { M::controllerEvent (1, 64, 127), M::noteOn (1, 60, (juce::uint8) 90), M::noteOff (1, 60), M::controllerEvent (1, 64, 0) }, {}, false },
        { "the pedal up keeps held keys",  { M::controllerEvent (1, 64, 100), M::noteOn (1, 60, (juce::uint8) 90), M::controllerEvent (1, 64, 63) }, { 60 }, false },
        { "all notes off under the pedal", { M::controllerEvent (1, 64, 127), M::noteOn (1, 60, (juce::uint8) 90), M::controllerEvent (1, 123, 0) }, { 60 }, true },
        { "all notes off",                 { M::noteOn (1, 60, (juce::uint8) 90), M::noteOn (1, 61, (juce::uint8) 90), M::controllerEvent (1, 123, 0) }, {}, false },
        { "all sound off under the pedal", { M::controllerEvent (1, 64, 127), M::noteOn (1, 60, (juce::uint8) 90), M::controllerEvent (1, 120, 0) }, {}, true },
        { "another channel is not heard",  { M::noteOn (2, 60, (juce::uint8) 90), M::controllerEvent (2, 64, 127) }, {}, false },
        { "the sostenuto holds the keys down as it goes down",
          { M::noteOn (1, 60, (juce::uint8) 90), M::controllerEvent (1, 66, 127), M::noteOn (1, 62, (juce::uint8) 90),
            M::noteOff (1, 60), M::noteOff (1, 62) }, { 60 }, false },
        { "the sostenuto up ends them",
          { M::noteOn (1, 60, (juce::uint8) 90), M::controllerEvent (1, 66, 127), M::noteOff (1, 60), M::controllerEvent (1, 66, 0) }, {}, false },
        { "all notes off under the sostenuto",
          { M::noteOn (1, 60, (juce::uint8) 90), M::controllerEvent (1, 66, 127), M::controllerEvent (1, 123, 0) }, { 60 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiBuffer b;
        for (const auto& m : c.messages)
            b.addEvent (m, 0);

        // All messages share sample 0 and go out at once, in buffer order.
        ports.sendNow (b);
        backend.advanceBy (20);
        EXPECT_EQ (synth.getSoundingNotes(), c.sounding);
        EXPECT_EQ (synth.isPedalDown(), c.pedal);

        // Silence for the next case.
        juce::MidiBuffer reset;
        // Sustain up, sostenuto up and all sound off; the last ends notes even under a held pedal,
        // so every case starts silent.
        reset.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
        reset.addEvent (juce::MidiMessage::controllerEvent (1, 66, 0), 0);
        reset.addEvent (juce::MidiMessage::controllerEvent (1, 120, 0), 0);
        ports.sendNow (reset);
        backend.advanceBy (20);
        ASSERT_TRUE (synth.getSoundingNotes().empty());
    }
}

TEST_F (SimulatedSynthTest, ItKeepsWhatItIsPlayedWithUntilAResetOfAllControllers)
{
    using M = juce::MidiMessage;
    juce::MidiBuffer b;
    b.addEvent (M::pitchWheel (1, 12000), 0);
    b.addEvent (M::channelPressureChange (1, 70), 0);
    b.addEvent (M::controllerEvent (1, 1, 90), 0);
    b.addEvent (M::controllerEvent (1, 66, 127), 0);
    b.addEvent (M::controllerEvent (1, 91, 40), 0);
    // Channel 2 is not heard, so the pitch bend read below stays the channel 1 value.
    b.addEvent (M::pitchWheel (2, 0), 0);
    ports.sendNow (b);
    backend.advanceBy (20);

    EXPECT_EQ (synth.getPitchBend(), 12000);
    EXPECT_EQ (synth.getChannelPressure(), 70);
    EXPECT_EQ (synth.getController (1), 90);
    EXPECT_TRUE (synth.isSostenutoDown());

    juce::MidiBuffer reset;
    // Reset all controllers brings pitch bend back to 8192, pressure and controller 1 to 0 and
    // lifts the sostenuto, but leaves controller 91 at 40.
    reset.addEvent (M::controllerEvent (1, 121, 0), 0);
    ports.sendNow (reset);
    backend.advanceBy (20);

    EXPECT_EQ (synth.getPitchBend(), 8192);
    EXPECT_EQ (synth.getChannelPressure(), 0);
    EXPECT_EQ (synth.getController (1), 0);
    EXPECT_FALSE (synth.isSostenutoDown());
    EXPECT_EQ (synth.getController (91), 40);
}

TEST_F (SimulatedSynthTest, ItsSequencerRunsFromTheSongPositionOnTheClocks)
{
    auto send = [this] (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer b;
        int i = 0;
        for (const auto& m : messages)
            b.addEvent (m, i++);

        // Message i sits at sample i at 1000 samples per second, so one message per millisecond;
        // the 20 ms after covers every list sent here.
        ports.sendDelayed (b, 0, 1000.0);   // one message per millisecond
        backend.advanceBy (20);
    };

    const auto clock = juce::MidiMessage::midiClock();

    // Clocks while stopped keep only the tempo; Continue runs from the Song Position.
    send ({ juce::MidiMessage::songPositionPointer (4), clock, clock });
    // Clocks while stopped record no steps.
    EXPECT_TRUE (synth.getSequencerSteps().empty());
    EXPECT_FALSE (synth.isSequencerRunning());

    const auto continuedAt = backend.getMillisecondCounter();
    send ({ juce::MidiMessage::midiContinue(), clock, clock, clock });
    auto steps = synth.getSequencerSteps();
    ASSERT_EQ (steps.size(), 3u);
    // The song position counts sixteenths, 6 clocks each: 4 sixteenths are 24 clocks, and the
    // third step is 26.
    EXPECT_EQ (steps[0].clock, 24);    // 4 sixteenths = one quarter note
    EXPECT_EQ (steps[2].clock, 26);
    // The first clock is sample 1, 1 ms after Continue, plus its one byte on the wire, 0.32 ms.
    EXPECT_NEAR (steps[0].time, continuedAt + 1 + 1 / 3.125, 1e-9);
    EXPECT_TRUE (synth.isSequencerRunning());

    // A Song Position while it runs is counted; Stop halts it where it is.
    send ({ juce::MidiMessage::songPositionPointer (8), juce::MidiMessage::midiStop(), clock });
    // The song position arrives while running and is counted; the clock after Stop adds no step.
    EXPECT_EQ (synth.getSongPositionsWhileRunning(), 1);
    EXPECT_FALSE (synth.isSequencerRunning());
    EXPECT_EQ (synth.getSequencerSteps().size(), 3u);

    // Start goes to the song's start.
    send ({ juce::MidiMessage::midiStart(), clock });
    steps = synth.getSequencerSteps();
    ASSERT_EQ (steps.size(), 4u);
    // Start resets the position to clock 0 whatever the earlier song position was.
    EXPECT_EQ (steps[3].clock, 0);

    // Clearing empties the recorded steps but leaves the sequencer running.
    synth.clearReceived();
    EXPECT_TRUE (synth.getSequencerSteps().empty());
    EXPECT_TRUE (synth.isSequencerRunning());
}
