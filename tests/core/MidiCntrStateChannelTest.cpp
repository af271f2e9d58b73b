// The hub's channel traffic without a host: the synthesizer's messages towards the host and
// the editor, host parameters and notes towards the synthesizer, and one audio block of the
// host's MIDI in both directions, on the virtual clock of the test devices.

#include <map>
#include <set>
#include <gtest/gtest.h>
#include "MidiCntrState.h"
#include "MIDI_PORTS_Control.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
using Bytes = std::vector<int>;
using Changes = std::vector<std::pair<int, float>>;
using Codes = std::vector<MidiCntrEventCode>;

struct NullListener final : public MidiCntrStateListener
{
    void midiCntrStateChanged (MidiCntrState*) override {}
};

Bytes bytesOf (const juce::MidiBuffer& buffer)
{
    Bytes b;
    for (const auto e : buffer)
        b.insert (b.end(), e.data, e.data + e.numBytes);
    return b;
}

juce::MidiMessage msg (int b0, int b1, int b2)  { return juce::MidiMessage (b0, b1, b2); }
juce::MidiMessage msg (int b0, int b1)          { return juce::MidiMessage (b0, b1); }

class HubChannelTest : public ::testing::Test
{
protected:
    HubChannelTest()
    {
        selectSynthPorts (hub);
        hub.addListener (&listener);
    }

    ~HubChannelTest() override
    {
        hub.removeListener (&listener);
    }

    static TestMidiBackend& makeBackend (TestMidiBackend& b)
    {
        TempHome::clear();
        return addSynthPorts (b);
    }

    /** What the synthesizer received after the clock moved on by ms. */
    Bytes received (double ms = 50)
    {
        backend.advanceBy (ms);
        Bytes bytes;

        for (const auto& m : synth.getReceived())
            if (! m.isMidiClock())
                bytes.insert (bytes.end(), m.getRawData(), m.getRawData() + m.getRawDataSize());

        synth.clearReceived();
        return bytes;
    }

    Changes changes()
    {
        juce::Array<int> indices;
        juce::Array<float> values;
        hub.getHandler().takeChanges (indices, values);

        Changes c;
        for (int i = 0; i < indices.size(); ++i)
            c.emplace_back (indices[i], values[i]);
        return c;
    }

    Codes events()
    {
        juce::Array<MidiCntrEventCode> taken;
        hub.takeEvents (taken);
        return Codes (taken.begin(), taken.end());
    }

    void fromSynth (const juce::MidiMessage& m)
    {
        hub.handleIncomingMidiMessage (nullptr, m);
    }

    /** One host block: returns what the host's buffer holds afterwards. */
    juce::MidiBuffer block (std::initializer_list<std::pair<juce::MidiMessage, int>> hostEvents,
                            int numSamples = 512, bool forward = true)
    {
        juce::MidiBuffer buffer;
        for (const auto& [m, position] : hostEvents)
            buffer.addEvent (m, position);

        hub.processHostMidi (buffer, numSamples, 44100, forward);
        return buffer;
    }

    void expectEveryLetGoLeavesTheSynthesizerOn (int bank, int program, const std::function<void (MidiCntrState&)>& beforeLetGo);

    void clearAll()
    {
        received();
        changes();
        events();
        backend.clearOutputLog ("synth-in");
    }

    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { makeBackend (backend) };
    SimulatedSynth synth { backend, "synth-in", "synth-out" };
    MidiCntrState hub;
    NullListener listener;
};

constexpr MidiCntrEventCode code (int status, int data1, int data2)
{
    return MidiCntrEvent::channelEvent (status, data1, data2);
}
} // namespace

//==============================================================================
TEST_F (HubChannelTest, SynthesizerMessagesBecomeEventsAndHostChanges)
{
    const struct Case
    {
        juce::MidiMessage message;
        Codes codes;
        Changes changes;
        bool reachesSysexStep;
    } cases[] = {
        { msg (0x90, 0x3C, 0x64), { (0x90u << 14) | (0x3Cu << 7) | 0x64u }, {}, false },
        { msg (0x90, 0x3C, 0x00), { (0x80u << 14) | 0x3Cu }, {}, false },
        { msg (0x9F, 0x3C, 0x64), { (0x9Fu << 14) | (0x3Cu << 7) | 0x64u }, {}, false },
        { msg (0x8F, 0x3C, 0x40), { (0x8Fu << 14) | 0x3Cu }, {}, false },
        { msg (0xB0, 0x01, 0x40), { 0x2C0000u + 128 + 64 }, { { 58, 64.0f / 127.0f } }, false },
        { msg (0xB0, 0x40, 0x7F), {}, { { 121, 1.0f } }, false },
        { msg (0xB0, 0x00, 0x05), {}, { { 57, 5.0f / 127.0f } }, false },
        { msg (0xB3, 0x40, 0x64), {}, { { 121, 100.0f / 127.0f } }, false },  // not a panel controller, any channel
        { msg (0xE0, 0x00, 0x40), { (0xE0u << 14) | 8192u }, { { 313, 8192.0f / 16383.0f } }, false },
        { msg (0xA0, 0x3C, 0x22), {}, { { 245, 34.0f / 127.0f } }, true },
        { msg (0xD0, 0x10), {}, { { 314, 16.0f / 127.0f } }, true },
        { juce::MidiMessage (0xfe), {}, {}, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (! hub.handleSynthChannelMessage (c.message), c.reachesSysexStep) << c.message.getDescription();
        EXPECT_EQ (events(), c.codes) << c.message.getDescription();
        EXPECT_EQ (changes(), c.changes) << c.message.getDescription();
    }

    // Every code keeps its kind whatever the channel.
    EXPECT_EQ (MidiCntrEvent::kindOf ((0x9Fu << 14) | (0x3Cu << 7) | 0x64u), 0x90u);
    EXPECT_EQ (MidiCntrEvent::kindOf ((0x8Fu << 14) | 0x3Cu), 0x80u);
}

TEST_F (HubChannelTest, PanelControllersWaitForTheirLowHalf)
{
    fromSynth (msg (0xB0, 0x07, 0x64));
    EXPECT_EQ (changes(), Changes {});

    fromSynth (msg (0xB0, 0x27, 0x00));
    const auto c = changes();
    ASSERT_EQ (c.size(), 1u);
    EXPECT_EQ (c[0].first, 45 - 17);    // "Master Volume", never host parameter 64
}

TEST_F (HubChannelTest, BankSelectAndProgramChangeFromTheSynthesizer)
{
    fromSynth (msg (0xB0, 0x20, 0x03));
    EXPECT_EQ (hub.currentBank.load(), 3);
    EXPECT_EQ (changes(), (Changes { { 89, 3.0f / 6.0f } }));

    // A bank the plug-in does not have is reported, and never becomes current.
    fromSynth (msg (0xB0, 0x20, 0x09));
    EXPECT_EQ (hub.currentBank.load(), 3);
    EXPECT_EQ (changes(), (Changes { { 89, 9.0f / 6.0f } }));

    fromSynth (msg (0xB0, 0x20, 0x02));
    changes();
    clearAll();

    fromSynth (msg (0xC0, 0x05));
    EXPECT_EQ (hub.currentProgram.load(), 5);
    EXPECT_EQ (hub.getHostBank().getEditValues(), hub.getBank (2)->getProgramValues (5));

    const auto c = changes();
    ASSERT_GE (c.size(), 2u);
    EXPECT_EQ (c.front(), (std::pair<int, float> { 56, 5.0f / 127.0f }));
    EXPECT_TRUE (std::find (c.begin(), c.end(), std::pair<int, float> { 89, 2.0f / 6.0f }) != c.end());
    EXPECT_EQ (received(), Bytes {});    // nothing goes back
}

// A bank the host chooses alone waits for its program change; meanwhile a program change made on
// the synthesizer is of the bank the synthesizer is on, and that bank becomes current again.
TEST_F (HubChannelTest, AProgramChangeFromTheSynthesizerIsOfTheBankItIsOn)
{
    hub.sendHostParameter (89, 2);
    hub.sendHostParameter (56, 5);
    hub.sendHostParameter (89, 4);
    ASSERT_EQ (hub.currentBank.load(), 4);
    ASSERT_EQ (hub.getSynthBank(), 2);
    changes();
    clearAll();

    fromSynth (msg (0xC0, 0x07));
    EXPECT_EQ (hub.getHostBank().getEditValues(), hub.getBank (2)->getProgramValues (7));
    EXPECT_EQ (hub.currentBank.load(), 2);
    EXPECT_EQ (hub.currentProgram.load(), 7);
    const auto c = changes();
    EXPECT_TRUE (std::find (c.begin(), c.end(), std::pair<int, float> { 89, 2.0f / 6.0f }) != c.end());
    EXPECT_EQ (received(), Bytes {});

    // After a bank the plug-in does not have, a program change from the synthesizer reaches no bank.
    const auto edit = hub.getHostBank().getEditValues();
    fromSynth (msg (0xB0, 0x20, 0x09));
    fromSynth (msg (0xC0, 0x08));
    EXPECT_EQ (hub.getHostBank().getEditValues(), edit);
    EXPECT_EQ (hub.currentBank.load(), 2);
}

TEST_F (HubChannelTest, HostParametersBecomeChannelMessages)
{
    clearAll();

    hub.sendHostParameter (89, 2);
    EXPECT_EQ (received(), Bytes {});
    hub.sendHostParameter (56, 5);
    EXPECT_EQ (received(), (Bytes { 0xB0, 0, 0, 0xB0, 32, 2, 0xC0, 5 }));
    EXPECT_EQ (hub.getHostBank().getEditValues(), hub.getBank (2)->getProgramValues (5));
    EXPECT_EQ (changes(), Changes {});   // the host made the change: nothing reported back

    hub.sendHostParameter (89, 9);       // no such bank
    EXPECT_EQ (hub.currentBank.load(), 2);

    events();
    hub.midiChannel = 3;

    const struct { int index, value; Bytes bytes; Codes codes; } cases[] = {
        { 58, 100, { 0xB2, 1, 100 }, { MidiCntrEvent::HostControllerEvent + 2 * 0x4000 + 128 + 100 } },
        { 64, 90, { 0xB2, 7, 90 }, {} },
        { 184, 1, { 0xB2, 127, 1 }, {} },
        { 245, 34, { 0xA2, 60, 34 }, {} },
        { 313, 8192, { 0xE2, 0, 64 }, { (0xE2u << 14) | 8192u } },
        { 314, 16, { 0xD2, 16 }, {} },
        { 315, 1, {}, {} },
        { -1, 1, {}, {} },
    };

    for (const auto& c : cases)
    {
        hub.sendHostParameter (c.index, c.value);
        EXPECT_EQ (received(), c.bytes) << c.index;
        EXPECT_EQ (events(), c.codes) << c.index;
    }
}

TEST_F (HubChannelTest, KeyboardNotesGoToTheSynthesizerAndTheHost)
{
    clearAll();
    hub.sendNoteOn (1, 60, 100, true);
    hub.sendNoteOn (1, 128, 100, true);
    hub.sendNoteOn (2, 62, 300, false);
    hub.sendNoteOff (1, 60, true);

    EXPECT_EQ (received(), (Bytes { 0x90, 60, 100, 0x91, 62, 127, 0x80, 60, 0 }));
    EXPECT_EQ (bytesOf (block ({})), (Bytes { 0x90, 60, 100, 0x80, 60, 0 }));
}

TEST_F (HubChannelTest, WaitingNotesAreDroppedAfterHalfASecond)
{
    for (const auto gap : { 600.0, 400.0 })
    {
        block ({});
        fromSynth (msg (0x90, 60, 100));
        backend.advanceBy (gap);
        fromSynth (msg (0x90, 62, 100));

        const auto expected = gap > 500 ? Bytes { 0x90, 62, 100 } : Bytes { 0x90, 60, 100, 0x90, 62, 100 };
        EXPECT_EQ (bytesOf (block ({})), expected) << gap;
    }
}

// The notes that waited for a block keep their distance at the block's rate: a chord played on
// the synthesizer stays a chord in the host. Only notes that came over a longer time than the
// block lasts are drawn closer, so that the last still lands in the block.
TEST_F (HubChannelTest, WaitingNotesKeepTheirDistanceInTheBlock)
{
    struct Case { const char* what; double gapMs; int numSamples, sampleRate; std::vector<int> positions; };
    const Case cases[] = {
        { "chord 1 ms apart",             1.0, 2048, 44100, { 0, 44, 88 } },
        { "chord at 96 kHz",              1.0,  256, 96000, { 0, 96, 192 } },
        { "span of the whole block",      5.0,  481, 48000, { 0, 240, 480 } },
        { "longer than the block",       10.0,  513, 44100, { 0, 256, 512 } },
        { "much longer than the block", 200.0,   65, 48000, { 0, 32, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        block ({});
        fromSynth (msg (0x90, 60, 100));
        backend.advanceBy (c.gapMs);
        fromSynth (msg (0x90, 64, 100));
        backend.advanceBy (c.gapMs);
        fromSynth (msg (0x90, 67, 100));

        // A block of no samples keeps them for the next one.
        juce::MidiBuffer none;
        hub.processHostMidi (none, 0, c.sampleRate, true);
        EXPECT_TRUE (none.isEmpty());

        juce::MidiBuffer buffer;
        hub.processHostMidi (buffer, c.numSamples, c.sampleRate, true);
        std::vector<int> positions;
        for (const auto e : buffer)
            positions.push_back (e.samplePosition);

        EXPECT_EQ (positions, c.positions);
        EXPECT_TRUE (block ({}).isEmpty());
        fromSynth (msg (0x80, 60, 0));
        fromSynth (msg (0x80, 64, 0));
        fromSynth (msg (0x80, 67, 0));
    }

    block ({});
    backend.advanceBy (300);
    fromSynth (msg (0x90, 64, 100));
    const auto one = block ({});
    ASSERT_EQ (one.getNumEvents(), 1);
    EXPECT_EQ ((*one.begin()).samplePosition, 0);
}

TEST_F (HubChannelTest, ForwardingFilter)
{
    const struct { juce::MidiMessage message; bool forwarded; } cases[] = {
        { msg (0x90, 60, 100), true }, { msg (0x80, 60, 0), true }, { msg (0x90, 60, 0), true },
        { msg (0xC0, 5), false }, { msg (0xCF, 5), false },
        { msg (0xA0, 60, 1), true }, { msg (0xD0, 1), true }, { msg (0xE0, 0, 64), true },
        { juce::MidiMessage::createSysExMessage ("\x04\x01", 2), true },
        { juce::MidiMessage (0xf8), true }, { juce::MidiMessage (0xf2, 1, 0), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiCntrState::shouldForwardToSynth (c.message), c.forwarded) << c.message.getDescription();
}

// Which controllers the host may play on the synthesizer. Written out from the synthesizer's
// controller list, not taken from the map: bank select is applied by the plug-in, and a
// controller that carries a panel parameter reaches the synthesizer only as a host parameter.
// Everything else goes through, the pedals and the low halves of wheel and breath included.
TEST_F (HubChannelTest, ControllersForwardedToTheSynthesizer)
{
    std::set<int> blocked { 0, 32 };

    // High / low halves of the 14-bit panel parameters (controller 4 and 36 carry none).
    for (auto high : { 3, 5, 6, 8, 10, 12, 9, 11, 13, 20, 14, 15, 16, 17, 18, 19, 21, 27, 22,
                       23, 24, 25, 26, 28, 29, 30, 31, 7 })
    {
        blocked.insert (high);
        blocked.insert (high + 32);
    }

    // Single controllers of the selectors and switches.
    for (auto single : { 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84,
                         85, 86, 87, 88, 65 })
        blocked.insert (single);

    ASSERT_EQ (blocked.size(), 2u + 28u * 2u + 23u);

    for (int channel : { 0, 15 })
        for (int controller = 0; controller < 128; ++controller)
            EXPECT_EQ (MidiCntrState::shouldForwardToSynth (msg (0xB0 | channel, controller, 1)),
                       blocked.count (controller) == 0) << "controller " << controller << " channel " << channel + 1;
}

// A musician who turns the output off expects nothing more to leave that port: not what was
// still waiting for its time, not the host's notes and pedal, not an edit, a program change
// or a long transfer.
TEST_F (HubChannelTest, AfterNoneNothingMoreReachesTheOldOutput)
{
    hub.setMidiDelaySettings (0, { 20, 0, 0, 0, 0, 0, 0 });
    clearAll();

    block ({ { msg (0x90, 60, 100), 0 } });   // due in 20 ms
    hub.selectOutputPort (0);

    EXPECT_FALSE (hub.getPorts().isOutputOpen());
    EXPECT_FALSE (backend.isOutputOpen ("synth-in"));
    EXPECT_EQ (hub.getPortNames()[1], "NONE");

    // Its last words end the note and the pedal; the note-on that waited never goes out.
    EXPECT_EQ (received (100), (Bytes { 0x80, 60, 0, 0xB0, 64, 0, 0xB0, 123, 0 }));
    backend.clearOutputLog ("synth-in");

    block ({ { msg (0x90, 62, 100), 0 }, { msg (0xB0, 64, 127), 10 }, { msg (0xC0, 9), 20 } });
    hub.sendParameter (17, 200);
    hub.sendParameter (61, 1);
    hub.sendNoteOn (1, 64, 90, false);
    hub.sendNoteOff (1, 64, false);
    hub.selectProgram (2, 7, true, false);
    hub.requestDump (6, 3);
    hub.loadHostProgram();
    std::vector<juce::uint8> longSysex (300, 0x11);
    longSysex.front() = 0xf0;
    longSysex.back() = 0xf7;
    hub.getPorts().sendSysex (longSysex.data(), longSysex.size());

    backend.advanceBy (1000);
    EXPECT_TRUE (backend.getOutputLog ("synth-in").delivered.empty());
    EXPECT_TRUE (synth.getReceived().empty());

    // Choosing the port again brings it back.
    hub.selectOutputPort (hub.findOutputPort ("Stelvar Out"));
    hub.sendNoteOn (1, 65, 90, false);
    EXPECT_EQ (received(), (Bytes { 0x90, 65, 90 }));
}

TEST_F (HubChannelTest, ForwardedMessagesWaitForTheDelayOfTheSampleRate)
{
    hub.setMidiDelaySettings (0, { 20, 35, 0, 0, 0, 0, 0 });
    clearAll();
    const auto now = backend.getMillisecondCounter();

    block ({ { msg (0x90, 60, 100), 0 }, { msg (0x90, 62, 100), 441 } });

    hub.sampleRateCode = 1;   // 48000 Hz: its own delay
    block ({ { msg (0x90, 64, 100), 0 } });

    backend.advanceBy (100);
    const auto log = backend.getOutputLog ("synth-in").delivered;
    ASSERT_EQ (log.size(), 3u);
    EXPECT_DOUBLE_EQ (log[0].scheduledTime, now + 20);
    EXPECT_DOUBLE_EQ (log[1].scheduledTime, now + 30);
    EXPECT_DOUBLE_EQ (log[2].scheduledTime, now + 35);

    // A delay mode of 100 or more sends at once; delays stay within 0..1000 ms.
    hub.setMidiDelaySettings (100, { 20, 35, 0, 0, 0, 0, 0 });
    EXPECT_EQ (hub.getCurrentMidiDelay(), 0);
    hub.setMidiDelaySettings (0, { 5000, -3, 0, 0, 0, 0, 0 });
    EXPECT_EQ (hub.getMidiDelay (0), 1000);
    EXPECT_EQ (hub.getMidiDelay (1), 0);
}

// The block's clock ticks go out in one hand-over with the host's forwarded messages, each tick at
// its own place in the block and first among the messages at that place. None may be later than
// its own time, the block's start plus the delay plus its place: not queued later because the
// host's messages were handed over first (a hand-over never lets a message overtake one already
// given, and moves it to that one's time instead), and not kept on the synthesizer's wire behind
// a host message of its own place. The notes' side of it: TheClockNeverMovesTheBlocksNotesLater.
TEST_F (HubChannelTest, ClockTicksSharingBlocksWithTheHostsMessagesAreNeverLaterThanTheirOwnTimes)
{
    // 48 samples to the millisecond, on a clock that moves in whole milliseconds: every time below
    // is a whole millisecond, and the output sends each message exactly at its time.
    constexpr int rate = 48000, samplesPerMs = 48, blockMs = 100, delayMs = 20, numBlocks = 30;
    hub.sampleRateCode = 1;
    hub.setMidiDelaySettings (0, { delayMs, delayMs, delayMs, delayMs, delayMs, delayMs, delayMs });
    hub.clockOutput = true;
    clearAll();

    std::vector<double> ownTimes;   // every tick's own time, in the order sent
    int hostMessages = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        // Ticks every 20 ms from a place that moves from block to block; host notes at the places
        // of three of them (two messages at one) and between them, the last near the block's end.
        // Between them the wire has time to carry what went before each tick.
        const auto first = (b * 7) % 10;
        const auto note = 40 + b % 40;
        const auto start = backend.getMillisecondCounter();
        juce::MidiBuffer clock, host;

        for (int ms = first; ms < first + 100; ms += 20)
        {
            clock.addEvent (juce::MidiMessage::midiClock(), ms * samplesPerMs);
            ownTimes.push_back (start + delayMs + ms);
        }

        const std::pair<juce::MidiMessage, int> hostEvents[] = {
            { msg (0x91, 70, 90), first + 10 },
            { msg (0x90, note, 100), first + 20 },      // with a tick
            { msg (0x80, note, 0), first + 40 },        // with a tick, and a second message there
            { msg (0x90, note + 1, 100), first + 40 },
            { msg (0x80, note + 1, 0), first + 60 },    // with a tick
            { msg (0x81, 70, 0), first + 90 },
        };

        for (const auto& [m, ms] : hostEvents)
            host.addEvent (m, ms * samplesPerMs);

        hostMessages += (int) std::size (hostEvents);
        hub.processHostMidi (host, blockMs * samplesPerMs, rate, true, &clock);
        backend.advanceBy (blockMs);
    }

    backend.advanceBy (100);

    // What the output was given: each tick for its own time.
    std::vector<double> queuedFor;
    int others = 0;

    for (const auto& d : backend.getOutputLog ("synth-in").delivered)
    {
        if (d.message.isMidiClock())
            queuedFor.push_back (d.scheduledTime);
        else
            ++others;
    }

    ASSERT_EQ (queuedFor.size(), ownTimes.size());
    EXPECT_EQ (others, hostMessages);

    // How many ticks came later than they may, and by how much the first of them did.
    auto findLate = [&] (const std::vector<double>& times, double allowedMs) -> juce::String
    {
        int late = 0;
        juce::String first;

        for (size_t i = 0; i < times.size(); ++i)
            if (times[i] > ownTimes[i] + allowedMs + 1.0e-6 && late++ == 0)
                first << "tick " << (int) i % 5 << " of block " << (int) i / 5 << " by " << times[i] - ownTimes[i] << " ms";

        return late == 0 ? juce::String() : juce::String (late) + " of " + juce::String ((int) times.size()) + " ticks, first " + first;
    };

    EXPECT_EQ (findLate (queuedFor, 0.0), juce::String()) << "queued later than their own times";

    // What reached the synthesizer: each tick's byte leaves at the tick's own time, so it is there
    // once that one byte has crossed the wire, never after a host message's bytes too.
    std::vector<double> arrived;

    for (const auto& tick : synth.getReceived ([] (const juce::MidiMessage& m) { return m.isMidiClock(); }))
        arrived.push_back (tick.getTimeStamp());

    ASSERT_EQ (arrived.size(), ownTimes.size());
    EXPECT_EQ (findLate (arrived, 1.0 / SimulatedSynth::bytesPerMs), juce::String())
        << "at the synthesizer later than their own times and the crossing of their own byte";
}

TEST_F (HubChannelTest, HostMessagesAreAppliedAndShownToTheEditor)
{
    clearAll();

    block ({ { msg (0xB0, 7, 100), 0 } });
    EXPECT_EQ (received(), Bytes {});
    EXPECT_EQ (events(), (Codes { MidiCntrEvent::HostControllerEvent + 7 * 128 + 100 }));

    block ({ { msg (0xB0, 123, 0), 0 } });
    EXPECT_EQ (received(), (Bytes { 0xB0, 123, 0 }));
    const auto offs = events();
    ASSERT_EQ (offs.size(), 129u);
    EXPECT_EQ (offs[0], MidiCntrEvent::HostControllerEvent + 123 * 128);
    for (MidiCntrEventCode note = 0; note < 128; ++note)
        EXPECT_EQ (offs[note + 1], MidiCntrEvent::HostNoteOffEvent + note);

    block ({ { msg (0xE1, 0x00, 0x40), 0 }, { msg (0x92, 60, 90), 1 }, { msg (0x92, 60, 0), 2 } });
    EXPECT_EQ (received(), (Bytes { 0xE1, 0, 0x40, 0x92, 60, 90, 0x92, 60, 0 }));
    EXPECT_EQ (events(), (Codes { 0x8C0000u + 0x4000u + 8192u, 0x840000u + 2 * 0x4000u + 60 * 128 + 90,
                                  0x880000u + 2 * 0x4000u + 60 }));
}

TEST_F (HubChannelTest, HostProgramChangesSelectTheProgramOnce)
{
    clearAll();

    block ({ { msg (0xB0, 32, 2), 0 }, { msg (0xC0, 5), 0 } });
    EXPECT_EQ (received(), (Bytes { 0xB0, 0, 0, 0xB0, 32, 2, 0xC0, 5 }));
    EXPECT_EQ (hub.getHostBank().getEditValues(), hub.getBank (2)->getProgramValues (5));
    EXPECT_EQ (hub.currentProgram.load(), 5);

    // The current program again: nothing.
    block ({ { msg (0xC0, 5), 0 } });
    EXPECT_EQ (received(), Bytes {});

    // The same number in another bank is another program.
    block ({ { msg (0xB0, 32, 4), 0 } });
    block ({ { msg (0xC0, 5), 0 } });
    EXPECT_EQ (received(), (Bytes { 0xB0, 0, 0, 0xB0, 32, 4, 0xC0, 5 }));
    EXPECT_EQ (hub.getHostBank().getEditValues(), hub.getBank (4)->getProgramValues (5));

    // A bank the plug-in does not have selects nothing.
    block ({ { msg (0xB0, 32, 8), 0 }, { msg (0xC0, 5), 0 } });
    EXPECT_EQ (received(), Bytes {});
    EXPECT_EQ (hub.currentBank.load(), 4);
}

TEST_F (HubChannelTest, AppliedProgramChangeKeepsItsPlaceAmongTheDelayedNotes)
{
    hub.setMidiDelaySettings (0, { 20, 0, 0, 0, 0, 0, 0 });
    hub.midiChannel = 2;
    clearAll();

    block ({ { msg (0x90, 60, 100), 0 }, { msg (0x80, 60, 0), 100 }, { msg (0xC0, 7), 100 },
             { msg (0x90, 62, 100), 200 } });

    EXPECT_EQ (received (5), Bytes {});   // everything waits for the delay
    EXPECT_EQ (received(), (Bytes { 0x90, 60, 100, 0x80, 60, 0, 0xB1, 0, 0, 0xB1, 32, 0, 0xC1, 7, 0x90, 62, 100 }));
}

// A musician who lowers the delay in the latency panel while a note is held expects the note
// to end: its note-off must not overtake the note-on that still waits out the longer delay.
TEST_F (HubChannelTest, LoweringTheDelayMidNoteKeepsTheNoteOffBehindItsNoteOn)
{
    hub.setMidiDelaySettings (0, { 200, 0, 0, 0, 0, 0, 0 });
    clearAll();

    block ({ { msg (0x90, 60, 100), 0 } });
    hub.setMidiDelaySettings (0, { 0, 0, 0, 0, 0, 0, 0 });
    block ({ { msg (0x80, 60, 0), 0 }, { msg (0x90, 62, 100), 441 } });

    EXPECT_EQ (received (100), Bytes {});
    EXPECT_EQ (received (200), (Bytes { 0x90, 60, 100, 0x80, 60, 0, 0x90, 62, 100 }));
}

// Program, controller, pressure and pitch-bend changes through host parameters go out at once;
// notes the host played before them and that still wait out the delay must still sound with the
// program and controllers they were played with.
TEST_F (HubChannelTest, HostParameterChangesFollowTheDelayedNotesPlayedBeforeThem)
{
    hub.setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
    hub.sendHostParameter (89, 2);
    clearAll();

    block ({ { msg (0x90, 60, 100), 0 }, { msg (0x80, 60, 0), 441 } });
    hub.sendHostParameter (56, 5);      // program 5
    hub.sendHostParameter (64, 90);     // controller 7
    hub.sendHostParameter (314, 16);    // channel pressure
    hub.sendHostParameter (313, 8192);  // pitch bend

    EXPECT_EQ (received (20), Bytes {});
    EXPECT_EQ (received (100), (Bytes { 0x90, 60, 100, 0x80, 60, 0, 0xB0, 0, 0, 0xB0, 32, 2, 0xC0, 5,
                                         0xB0, 7, 90, 0xD0, 16, 0xE0, 0, 64 }));
}

// Set to NONE while note-offs wait out the delay: the old synthesizer still gets each of them,
// not only All Notes Off on its own channel.
TEST_F (HubChannelTest, LettingGoSendsTheNoteOffsStillWaitingForTheDelay)
{
    hub.setMidiDelaySettings (0, { 20, 0, 0, 0, 0, 0, 0 });
    clearAll();

    block ({ { msg (0x92, 62, 100), 0 }, { msg (0x90, 60, 100), 0 } });
    backend.advanceBy (30);
    ASSERT_EQ (synth.getReceivedNotes().size(), 2u);

    block ({ { msg (0x82, 62, 0), 0 }, { msg (0x80, 60, 0), 0 } });
    hub.selectOutputPort (0);
    backend.advanceBy (100);

    std::set<std::pair<int, int>> ended;
    for (const auto& m : synth.getReceived ([] (const juce::MidiMessage& m) { return m.isNoteOff (true); }))
        ended.insert ({ m.getChannel(), m.getNoteNumber() });

    EXPECT_EQ (ended, (std::set<std::pair<int, int>> { { 1, 60 }, { 3, 62 } }));
}

TEST_F (HubChannelTest, ControlVariantOnlyHandsOverTheWaitingNotes)
{
    clearAll();
    fromSynth (msg (0x90, 60, 100));
    events();

    const auto out = block ({ { msg (0x90, 64, 100), 0 }, { msg (0xC0, 9), 0 } }, 512, false);
    EXPECT_EQ (bytesOf (out), (Bytes { 0x90, 60, 100 }));
    EXPECT_EQ (received(), Bytes {});
    EXPECT_EQ (events(), Codes {});
    EXPECT_EQ (hub.currentProgram.load(), 0);
}

//==============================================================================
TEST_F (HubChannelTest, NoteOffsOwedToTheHostSurvivePruningAndClearing)
{
    // The host takes the note-on; the note-off arrives while the host has stopped.
    fromSynth (msg (0x90, 60, 100));
    EXPECT_EQ (bytesOf (block ({})), (Bytes { 0x90, 60, 100 }));

    hub.clearPendingMidi();
    fromSynth (msg (0x80, 60, 0));
    fromSynth (msg (0x90, 61, 100));    // never reached the host: dropped with its note-off
    fromSynth (msg (0x80, 61, 0));
    hub.clearPendingMidi();

    backend.advanceBy (2000);
    fromSynth (msg (0x90, 70, 1));      // an addition drops what is older than half a second...
    hub.clearPendingMidi();

    EXPECT_EQ (bytesOf (block ({})), (Bytes { 0x80, 60, 0 }));   // ...but not the owed note-off
}

TEST_F (HubChannelTest, ReleaseEndsForwardedNotesAfterEverythingQueued)
{
    hub.setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
    clearAll();

    block ({ { msg (0x90, 60, 100), 0 }, { msg (0x91, 61, 100), 0 }, { msg (0x91, 61, 0), 10 },
             { msg (0x92, 62, 100), 500 } });
    EXPECT_TRUE (hub.isForwardedNoteSounding (1, 60));
    EXPECT_FALSE (hub.isForwardedNoteSounding (2, 61));

    hub.clearPendingMidi();
    EXPECT_FALSE (hub.isForwardedNoteSounding (1, 60));

    const auto bytes = received (200);
    EXPECT_EQ (bytes, (Bytes { 0x90, 60, 100, 0x91, 61, 100, 0x91, 61, 0, 0x92, 62, 100, 0x80, 60, 0, 0x82, 62, 0 }));

    // All notes off ends what was forwarded on its channel.
    block ({ { msg (0x90, 60, 100), 0 }, { msg (0xB0, 123, 0), 1 } });
    EXPECT_FALSE (hub.isForwardedNoteSounding (1, 60));
}

// A plug-in that goes away (the host removes it, or closes the project) ends what it started on
// the synthesizer, as a change of output does.
TEST_F (HubChannelTest, ClosingThePlugInEndsTheNotesItWasPlaying)
{
    hub.selectOutputPort (0);
    clearAll();

    auto closing = std::make_unique<MidiCntrState>();
    selectSynthPorts (*closing);
    backend.clearOutputLog ("synth-in");

    juce::MidiBuffer fromHost;
    fromHost.addEvent (msg (0x90, 60, 100), 0);
    fromHost.addEvent (msg (0xB0, 64, 127), 1);
    closing->processHostMidi (fromHost, 512, 44100, true);
    closing->sendNoteOn (1, 72, 100, true);
    backend.advanceBy (100);
    backend.clearOutputLog ("synth-in");

    closing.reset();

    EXPECT_FALSE (backend.isOutputOpen ("synth-in"));
    std::vector<Bytes> last;
    for (const auto& m : backend.getDeliveredMessages ("synth-in"))
        last.push_back (bytesOf (juce::MidiBuffer (m)));

    EXPECT_EQ (last, (std::vector<Bytes> { { 0x80, 60, 0 }, { 0x80, 72, 0 }, { 0xB0, 64, 0 }, { 0xB0, 123, 0 } }));
}

// Letting go of an output, for no output or for another one, ends on the old synthesizer what
// the plug-in started there: host notes and keyboard notes still held, and a pedal held down.
// The releases are the old device's last messages; the next device hears none of them.
TEST_F (HubChannelTest, LettingGoOfAnOutputEndsTheNotesItWasPlaying)
{
    backend.addOutput ("Other Out", "other-in");
    const auto isNoteOff = [] (const juce::MidiMessage& m) { return m.isNoteOff (true); };

    for (const auto toOther : { false, true })
    {
        SCOPED_TRACE (toOther ? "another output" : "NONE");
        hub.selectOutputPort (hub.findOutputPort ("Stelvar Out"));
        hub.setMidiDelaySettings (0, { 20, 0, 0, 0, 0, 0, 0 });
        clearAll();
        backend.clearOutputLog ("other-in");

        // Held from the host: two notes and the pedal on the synthesizer's channel, one note on
        // channel 3, and one note already ended. Held on the keyboard strip: one of two keys.
        block ({ { msg (0x90, 60, 100), 0 }, { msg (0x90, 64, 100), 0 }, { msg (0xB0, 64, 127), 1 },
                 { msg (0x92, 62, 100), 2 }, { msg (0x90, 67, 100), 3 }, { msg (0x80, 67, 0), 4 } });
        hub.sendNoteOn (1, 72, 100, true);
        hub.sendNoteOn (1, 74, 100, true);
        hub.sendNoteOff (1, 74, true);
        backend.advanceBy (300);   // past the time a note-off may still wait in the output
        backend.clearOutputLog ("synth-in");
        synth.clearReceived();

        // A host note-on still waiting for its delay when the output goes.
        block ({ { msg (0x90, 76, 100), 0 } });
        hub.selectOutputPort (toOther ? hub.findOutputPort ("Other Out") : 0);

        // Written before the old device closed, at once.
        EXPECT_FALSE (backend.isOutputOpen ("synth-in"));
        const auto log = backend.getOutputLog ("synth-in");
        ASSERT_EQ (log.delivered.size(), 7u);

        std::set<std::pair<int, int>> released;
        for (size_t i = 0; i < 5; ++i)
        {
            const auto& m = log.delivered[i].message;
            EXPECT_TRUE (isNoteOff (m)) << m.getDescription();
            released.insert ({ m.getChannel(), m.getNoteNumber() });
        }

        EXPECT_EQ (released, (std::set<std::pair<int, int>> { { 1, 60 }, { 1, 64 }, { 3, 62 }, { 1, 72 }, { 1, 76 } }));
        EXPECT_EQ (bytesOf (juce::MidiBuffer (log.delivered[5].message)), (Bytes { 0xB0, 64, 0 }));
        EXPECT_EQ (bytesOf (juce::MidiBuffer (log.delivered[6].message)), (Bytes { 0xB0, 123, 0 }));

        // Nothing after: not the waiting note-on, not what the host (with its delay) and the
        // strip play next.
        block ({ { msg (0x90, 48, 100), 0 } });
        hub.sendNoteOn (1, 50, 100, false);
        backend.advanceBy (500);
        EXPECT_EQ (backend.getOutputLog ("synth-in").delivered.size(), 7u);
        EXPECT_EQ (synth.getReceived (isNoteOff).size(), 5u);

        // The new output gets only what is played from now on: the old notes are no longer
        // counted as sounding, so ending the host's notes later sends them nowhere either.
        hub.clearPendingMidi();
        backend.advanceBy (500);
        std::vector<Bytes> onNew;
        for (const auto& m : backend.getDeliveredMessages ("other-in"))
            onNew.push_back (bytesOf (juce::MidiBuffer (m)));

        // The strip's note waits behind the host's delayed one, queued before it.
        if (toOther)
            EXPECT_EQ (onNew, (std::vector<Bytes> { { 0x90, 48, 100 }, { 0x90, 50, 100 }, { 0x80, 48, 0 } }));
        else
            EXPECT_TRUE (onNew.empty());
    }
}

//==============================================================================
namespace
{
struct LetGo
{
    const char* name;
    std::function<void (std::unique_ptr<MidiCntrState>&)> letGo;
};

std::vector<LetGo> waysToLetGoOfTheOutput()
{
    return {
        { "NONE", [] (auto& plugIn) { plugIn->selectOutputPort (0); } },
        { "another output", [] (auto& plugIn) { plugIn->selectOutputPort (plugIn->findOutputPort ("Other Out")); } },
        { "plug-in removed", [] (auto& plugIn) { plugIn.reset(); } },
    };
}

void hostBlock (MidiCntrState& plugIn, std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    for (const auto& m : messages)
        buffer.addEvent (m, 0);

    plugIn.processHostMidi (buffer, 512, 44100, true);
}
} // namespace

/** For each way of letting go of the output: a plug-in on the synthesizer's ports makes its choice
    (and whatever else leads up to the let-go), the output is let go of, and the synthesizer must
    end on bank and program, with nothing for the next output ("Other Out").
*/
void HubChannelTest::expectEveryLetGoLeavesTheSynthesizerOn (int bank, int program,
                                                             const std::function<void (MidiCntrState&)>& beforeLetGo)
{
    for (const auto& way : waysToLetGoOfTheOutput())
    {
        SCOPED_TRACE (way.name);
        auto plugIn = std::make_unique<MidiCntrState>();
        selectSynthPorts (*plugIn);
        backend.advanceBy (300);

        // The previous plug-in's choice of "Other Out" was saved: this one opened it at its start
        // and let go of it for the synthesizer's. Only what follows the let-go counts.
        backend.clearOutputLog ("other-in");

        beforeLetGo (*plugIn);
        way.letGo (plugIn);
        backend.advanceBy (500);

        EXPECT_EQ (synth.getCurrentBank(), bank);
        EXPECT_EQ (synth.getCurrentProgram(), program);
        EXPECT_TRUE (backend.getDeliveredMessages ("other-in").empty());

        plugIn.reset();
        backend.clearOutputLog ("synth-in");
        backend.clearOutputLog ("other-in");
    }
}

// The plug-in counts a choice as made once it is queued; should the output close while the choice
// still waits out the MIDI delay, the queue goes with it, and the synthesizer must still end up
// where the plug-in records it, or a later write would land in a bank the plug-in does not expect.
// Within 20 ms of its time the output's sending thread has already taken the choice off the queue:
// stopping the thread then waits for that time and drops it unsent.
TEST_F (HubChannelTest, AChoiceStillQueuedWhenTheOutputIsLetGoOfStillReachesTheSynthesizer)
{
    backend.addOutput ("Other Out", "other-in");
    hub.selectOutputPort (0);

    const struct Choice
    {
        const char* name;
        std::function<void (MidiCntrState&)> make;
        int bank, program;   // where the plug-in must record the synthesizer
    } choices[] = {
        { "host program change", [] (MidiCntrState& plugIn)
          {
              ASSERT_TRUE (plugIn.selectProgram (1, 3, true, false));
              plugIn.setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
              hostBlock (plugIn, { msg (0xB0, 32, 2), msg (0xC0, 5) });
          }, 2, 5 },
        { "trip back of a cancelled transmit", [this] (MidiCntrState& plugIn)
          {
              ASSERT_TRUE (plugIn.selectProgram (3, 9, true, false));
              plugIn.setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
              backend.advanceBy (300);
              ASSERT_TRUE (plugIn.beginBankTransmit (1));
              backend.advanceBy (10);
              ASSERT_EQ (synth.getCurrentBank(), 1);

              // The trip back waits behind the host's delayed note.
              hostBlock (plugIn, { msg (0x90, 60, 100) });
              ASSERT_TRUE (plugIn.endBankTransmit());
          }, 3, 9 },
    };

    for (const auto& choice : choices)
    {
        for (const auto aheadMs : { 40.0, 15.0 })
        for (const auto stopReturnsLate : { 0.0, 1.5 })
        {
            SCOPED_TRACE (std::string (choice.name) + ", " + juce::String (aheadMs).toStdString() + " ms before its time"
                          + (stopReturnsLate > 0 ? ", the stop returning in a later millisecond" : ""));
            backend.setStopReturnsLate (stopReturnsLate);

            expectEveryLetGoLeavesTheSynthesizerOn (choice.bank, choice.program, [&] (MidiCntrState& plugIn)
            {
                // Every choice goes 50 ms after it is made.
                choice.make (plugIn);
                backend.advanceBy (50 - aheadMs);
                ASSERT_EQ (backend.isOutputHoldingMessage ("synth-in"), aheadMs <= 20);

                // Still waiting: the synthesizer has not moved yet, but the plug-in counts it as there.
                ASSERT_NE (std::make_pair (synth.getCurrentBank(), synth.getCurrentProgram()),
                           std::make_pair (choice.bank, choice.program));
                ASSERT_EQ (plugIn.getSynthBank(), choice.bank);
                ASSERT_EQ (plugIn.currentBank.load(), choice.bank);
                ASSERT_EQ (plugIn.currentProgram.load(), choice.program);
            });
        }
    }

    backend.setStopReturnsLate (0);
}

// A choice handed to the output in the very millisecond it is let go of, with no MIDI delay: the
// sending thread may not have sent it yet, and closing must not take it for sent.
TEST_F (HubChannelTest, AChoiceHandedOverInTheMillisecondOfTheLetGoStillReachesTheSynthesizer)
{
    backend.addOutput ("Other Out", "other-in");
    hub.selectOutputPort (0);

    const struct Choice
    {
        const char* name;
        std::function<void (MidiCntrState&)> make;
        int bank, program;
    } choices[] = {
        { "host program change", [] (MidiCntrState& plugIn) { hostBlock (plugIn, { msg (0xB0, 32, 2), msg (0xC0, 5) }); }, 2, 5 },
        { "trip back of a transmit that ended", [this] (MidiCntrState& plugIn)
          {
              ASSERT_TRUE (plugIn.beginBankTransmit (1));
              backend.advanceBy (10);
              ASSERT_EQ (synth.getCurrentBank(), 1);
              ASSERT_TRUE (plugIn.endBankTransmit());
          }, 3, 9 },
    };

    for (const auto& choice : choices)
    {
        SCOPED_TRACE (choice.name);

        expectEveryLetGoLeavesTheSynthesizerOn (choice.bank, choice.program, [&] (MidiCntrState& plugIn)
        {
            ASSERT_TRUE (plugIn.selectProgram (3, 9, true, false));
            backend.advanceBy (300);
            choice.make (plugIn);
        });
    }
}

// The output's sending thread runs a little late, and the host's choice is handed over early in a
// millisecond: the let-go reads the clock in the second half of that millisecond, with the choice
// still unsent. By the reading's whole millisecond the choice may not have gone out, so it is
// restored; by the reading rounded, it would count as sent and be lost with the queue.
TEST_F (HubChannelTest, AChoiceHandedOverEarlyInTheMillisecondTheLetGoReadsLateInStillReachesTheSynthesizer)
{
    backend.addOutput ("Other Out", "other-in");
    hub.selectOutputPort (0);

    expectEveryLetGoLeavesTheSynthesizerOn (2, 5, [this] (MidiCntrState& plugIn)
    {
        backend.setOutputLag ("synth-in", 0);
        plugIn.setMidiDelaySettings (0, { 0, 0, 0, 0, 0, 0, 0 });
        ASSERT_TRUE (plugIn.selectProgram (3, 9, true, false));
        backend.advanceBy (300);

        backend.setOutputLag ("synth-in", 5);
        backend.advanceTo (std::floor (backend.getMillisecondCounter()) + 1.2);
        hostBlock (plugIn, { msg (0xB0, 32, 2), msg (0xC0, 5) });
        backend.advanceBy (0.5);
        ASSERT_EQ (synth.getCurrentBank(), 3) << "still unsent";
    });

    backend.setOutputLag ("synth-in", 0);
}

// A transfer owes its trip back only to the synthesizer behind the output it ran on. When that
// device goes away, the synthesizer behind the next output has heard nothing of the transfer:
// letting go of that output sends it no bank select and no program change.
TEST_F (HubChannelTest, ATransferWhoseOutputDeviceWentAwayOwesTheNextOutputNothing)
{
    backend.addOutput ("Other Out", "other-in");

    const std::pair<const char*, std::function<bool()>> transfers[] = {
        { "a receive",  [this] { return hub.startBankReceive (MidiCntrState::receiveOneBank, 1); } },
        { "a transmit", [this] { return hub.beginBankTransmit (1); } },
    };

    for (const auto& [what, start] : transfers)
    {
        SCOPED_TRACE (what);
        hub.selectOutputPort (hub.findOutputPort ("Stelvar Out"));
        ASSERT_TRUE (hub.selectProgram (3, 9, true, false));
        backend.advanceBy (300);

        ASSERT_TRUE (start());
        backend.advanceBy (100);
        ASSERT_EQ (synth.getCurrentBank(), 1);

        backend.removeDevice (false, "synth-in");
        hub.getPorts().updateDeviceList (false);
        ASSERT_FALSE (hub.getPorts().isOutputOpen());

        hub.selectOutputPort (hub.findOutputPort ("Other Out"));
        ASSERT_TRUE (hub.getPorts().isOutputOpen());
        backend.advanceBy (100);
        backend.clearOutputLog ("other-in");

        hub.selectOutputPort (0);
        backend.advanceBy (300);

        for (const auto& m : backend.getDeliveredMessages ("other-in"))
            EXPECT_FALSE (m.isProgramChange() || (m.isController() && (m.getControllerNumber() == 0 || m.getControllerNumber() == 32)))
                << m.getDescription();

        hub.endBankTransmit();
        backend.addOutput ("Stelvar Out", "synth-in");
    }
}

// A transfer cut off by the let-go owes the synthesizer its trip back, unless a choice of the
// musician's settled that first: decided in the close's own hold of the ports' lock, so that a
// choice handed over (and heard) just before the close is never undone by a trip back decided
// before it.
TEST_F (HubChannelTest, AChoiceMadeAsTheOutputIsLetGoOfIsNotUndoneByATransfersTripBack)
{
    struct ChooseOnce final : public MidiCntrStateListener
    {
        std::function<void()> choose;

        void midiCntrStateChanged (MidiCntrState*) override
        {
            if (auto c = std::exchange (choose, nullptr))
                c();
        }
    };

    ChooseOnce chooser;
    hub.addListener (&chooser);
    ASSERT_TRUE (hub.selectProgram (7, 7, true, false));
    backend.advanceBy (300);
    ASSERT_TRUE (hub.startBankReceive (MidiCntrState::receiveOneBank, 2));
    backend.advanceBy (100);
    ASSERT_EQ (synth.getCurrentBank(), 2);

    // The receive's end is posted as the output is let go of, before the close: the host chooses
    // E:012 just then. (The clock stays: the hub's lock is held while its listeners are told.)
    chooser.choose = [this] { hostBlock (hub, { msg (0xB0, 32, 4), msg (0xC0, 11) }); };

    hub.selectOutputPort (0);
    backend.advanceBy (500);
    hub.removeListener (&chooser);

    EXPECT_EQ (chooser.choose, nullptr) << "the host's choice came";
    EXPECT_EQ (synth.getCurrentBank(), 4);
    EXPECT_EQ (synth.getCurrentProgram(), 11);
}

// A choice made on the synthesizer's own panel while one of the plug-in's still waits out the MIDI
// delay in the output: the synthesizer hears the plug-in's last and ends there, so the plug-in's
// record of it must not follow the panel, or a later write lands in a slot of the wrong bank. One
// made after the plug-in's went out counts as ever.
TEST_F (HubChannelTest, APanelChoiceWhileThePlugInsChoiceIsOnItsWayIsUndoneByIt)
{
    synth.fillWithTestPatterns();

    const struct Panel
    {
        const char* what;
        std::function<void()> choose;
        int afterMs;         // after the host's choice
        int bank, program;   // where the synthesizer ends
    } panels[] = {
        { "bank select on the way",     [this] { synth.sendBankSelect (6); },    50, 2, 5 },
        { "program change on the way",  [this] { synth.sendProgramChange (8); }, 50, 2, 5 },
        { "bank select after it went",  [this] { synth.sendBankSelect (6); },   300, 6, 5 },
        { "program change after it went", [this] { synth.sendProgramChange (8); }, 300, 2, 8 },
    };

    for (const auto& p : panels)
    {
        SCOPED_TRACE (p.what);
        hub.setMidiDelaySettings (0, { 0, 0, 0, 0, 0, 0, 0 });
        ASSERT_TRUE (hub.selectProgram (3, 9, true, false));
        backend.advanceBy (300);
        synth.fillWithTestPatterns();

        hub.setMidiDelaySettings (0, { 200, 200, 200, 200, 200, 200, 200 });
        hostBlock (hub, { msg (0xB0, 32, 2), msg (0xC0, 5) });
        backend.advanceBy (p.afterMs);
        p.choose();
        backend.advanceBy (500);

        ASSERT_EQ (synth.getCurrentBank(), p.bank);
        ASSERT_EQ (synth.getCurrentProgram(), p.program);
        int bank = -1, program = -1;
        EXPECT_TRUE (hub.getPorts().getSynthPlace().getKnown (bank, program));
        EXPECT_EQ (bank, p.bank);
        EXPECT_EQ (program, p.program);
        EXPECT_EQ (hub.currentProgram.load(), p.program);

        // A write into G:041 lands there, and nowhere else.
        const auto dump = hub.getBank (0)->buildProgramDump (40, 40, 0);
        hub.writeProgramDump (6, dump);
        backend.advanceBy (500);

        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            if (b != 6)
                EXPECT_EQ (synth.getProgram (b, 40), SimulatedSynth::testPattern (b, 40)) << "bank " << b;
    }
}

// A program dump carries no bank, and the plug-in's record of the synthesizer's bank can go wrong in
// ways no lock closes. Whatever led it astray, a WRITE into the bank the plug-in takes the
// synthesizer to be on lands in its slot there, changes no program of another bank, and leaves the
// synthesizer where the plug-in records it.
TEST_F (HubChannelTest, AWriteIntoTheBankThePlugInRecordsLandsInItsSlotWhateverLedTheRecordAstray)
{
    constexpr int slot = 50;

    const struct Way
    {
        const char* what;
        std::function<void()> astray;
    } ways[] = {
        // The write's bank select back to D is still on the wire when the musician presses G.
        { "panel press 10 ms after a write into another bank", [this] { hub.writeProgramDump (1, hub.getBank (1)->buildProgramDump (40, 40, 0)); backend.advanceBy (10); synth.sendBankSelect (6); } },
        { "panel press 30 ms after a write into another bank", [this] { hub.writeProgramDump (1, hub.getBank (1)->buildProgramDump (40, 40, 0)); backend.advanceBy (30); synth.sendBankSelect (6); } },
        { "panel press 52 ms after a write into another bank", [this] { hub.writeProgramDump (1, hub.getBank (1)->buildProgramDump (40, 40, 0)); backend.advanceBy (52); synth.sendBankSelect (6); } },
        // The output's sending thread runs so late that it deletes the host's F:004 unsent.
        { "a host choice the sending thread dropped as late", [this]
          {
              backend.setOutputLag ("synth-in", 250);
              hostBlock (hub, { msg (0xB0, 32, 5), msg (0xC0, 3) });
              backend.advanceBy (500);
              backend.setOutputLag ("synth-in", 0);
          } },
        // The program's touch X axis is on controller 32, this synthesizer's bank select, and the
        // host automates it.
        { "a touch axis on controller 32", [this]
          {
              auto record = hub.getBank (3)->getProgramRecord (9);
              record.values[(size_t) ProgramRecord::touchXControllerIndex] = 32;
              hub.getBank (3)->setProgramValues (9, record.toArray());
              ASSERT_TRUE (hub.selectProgram (3, 9, true, false));
              backend.advanceBy (100);
              hub.sendParameter (69, 5);
          } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        hub.setMidiDelaySettings (0, { 0, 0, 0, 0, 0, 0, 0 });
        ASSERT_TRUE (hub.selectProgram (3, 9, true, false));   // D:010
        backend.advanceBy (300);
        synth.fillWithTestPatterns();

        way.astray();
        backend.advanceBy (500);

        const auto recorded = hub.getSynthBank();
        ASSERT_TRUE (juce::isPositiveAndBelow (recorded, MidiCntrState::numBanks));
        const auto dump = hub.getBank (0)->buildProgramDump (slot, slot, 0);
        hub.writeProgramDump (recorded, dump);
        backend.advanceBy (500);

        EXPECT_TRUE (synth.getProgram (recorded, slot) != SimulatedSynth::testPattern (recorded, slot)) << "not written into bank " << recorded;

        for (int b = 0; b < MidiCntrState::numBanks; ++b)
            if (b != recorded)
                EXPECT_TRUE (synth.getProgram (b, slot) == SimulatedSynth::testPattern (b, slot)) << "written into bank " << b;

        EXPECT_EQ (synth.getCurrentBank(), hub.getSynthBank()) << "the record is true again";
    }
}

// What marks the plug-in's own bank select as on its way leaves nothing behind when it sends none:
// a choice the synthesizer makes in that same moment counts. A transfer ended once a choice of the
// musician's settled its trip back sends no bank select.
TEST_F (HubChannelTest, AChoiceOfTheSynthesizersRightAfterADecisionThatSentNoBankSelectCounts)
{
    const std::pair<const char*, std::function<void()>> decisions[] = {
        { "a transfer's end with nothing owed", [this]
          {
              ASSERT_TRUE (hub.beginBankTransmit (1));
              hostBlock (hub, { msg (0xB0, 32, 2), msg (0xC0, 5) });
              backend.advanceBy (10);
              ASSERT_FALSE (hub.abandonBankTransmit() && hub.sendSynthBack());
          } },
    };

    for (const auto& [what, decide] : decisions)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (hub.selectProgram (3, 9, true, false));
        backend.advanceBy (300);

        decide();
        fromSynth (msg (0xB0, 32, 6));     // in the same millisecond
        EXPECT_EQ (hub.getSynthBank(), 6);
        backend.advanceBy (300);
    }
}

// The output's clock is the system's millisecond counter, which passes 2^31 after about 25 days up:
// a choice still on its way then is still taken for one, by the panel rule and by the close.
TEST_F (HubChannelTest, ChoicesOnTheirWayCountAsSuchAfterTwentyFiveDaysUp)
{
    backend.advanceTo (2147483648.0 + 5000.0);
    synth.fillWithTestPatterns();
    ASSERT_TRUE (hub.selectProgram (3, 9, true, false));
    backend.advanceBy (300);

    hub.setMidiDelaySettings (0, { 200, 200, 200, 200, 200, 200, 200 });
    hostBlock (hub, { msg (0xB0, 32, 2), msg (0xC0, 5) });
    backend.advanceBy (50);
    synth.sendBankSelect (6);
    backend.advanceBy (500);
    ASSERT_EQ (synth.getCurrentBank(), 2);
    EXPECT_EQ (hub.getSynthBank(), 2) << "a panel choice the plug-in's undid";

    hub.setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
    hostBlock (hub, { msg (0xB0, 32, 4), msg (0xC0, 11) });
    backend.advanceBy (5);
    hub.selectOutputPort (0);
    backend.advanceBy (500);
    EXPECT_EQ (synth.getCurrentBank(), 4) << "a choice still waiting at the close";
    EXPECT_EQ (synth.getCurrentProgram(), 11);
}

// The host's note whose note-off still waits out the MIDI delay when the output is let go of: the
// queue goes with the output, and within 20 ms of its time the sending thread has already taken the
// note-off, which the stop drops. Either way the synthesizer hears the note end.
TEST_F (HubChannelTest, ANoteOffStillWaitingWhenTheOutputIsLetGoOfStillEndsTheNote)
{
    backend.addOutput ("Other Out", "other-in");
    hub.selectOutputPort (0);
    const auto isNote60 = [] (bool on)
    {
        return [on] (const juce::MidiMessage& m) { return m.getNoteNumber() == 60 && (on ? m.isNoteOn() : m.isNoteOff (true)); };
    };

    for (const auto& way : waysToLetGoOfTheOutput())
    {
        for (const auto aheadMs : { 40.0, 15.0 })
        {
            SCOPED_TRACE (std::string (way.name) + ", " + juce::String (aheadMs).toStdString() + " ms before its time");
            auto plugIn = std::make_unique<MidiCntrState>();
            selectSynthPorts (*plugIn);
            plugIn->setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
            backend.advanceBy (300);
            synth.clearReceived();
            backend.clearOutputLog ("other-in");   // the saved "Other Out" it started on, let go of

            // The note-on goes 50 ms from now, its note-off 110 ms from now.
            juce::MidiBuffer notes;
            notes.addEvent (msg (0x90, 60, 100), 0);
            notes.addEvent (msg (0x80, 60, 0), 2646);
            plugIn->processHostMidi (notes, 4096, 44100, true);

            backend.advanceBy (110 - aheadMs);
            ASSERT_EQ (synth.getReceived (isNote60 (true)).size(), 1u);
            ASSERT_TRUE (synth.getReceived (isNote60 (false)).empty());
            ASSERT_EQ (backend.isOutputHoldingMessage ("synth-in"), aheadMs <= 20);

            way.letGo (plugIn);
            backend.advanceBy (500);

            EXPECT_EQ (synth.getReceived (isNote60 (false)).size(), 1u);
            EXPECT_TRUE (backend.getDeliveredMessages ("other-in").empty());

            plugIn.reset();
            synth.clearReceived();
            backend.clearOutputLog ("other-in");
        }
    }
}

// A choice restored at close goes as it was discarded: a bank select discarded alone is restored
// alone. With the program the synthesizer already has, a program change would load it again and
// throw away what the musician did to the sound since. A transmit of every bank steps to its next
// bank behind the host's delayed note; letting go then ends the transmit with its trip back, whose
// own program change must be the only one.
TEST_F (HubChannelTest, ABankSelectDiscardedAloneAtTheLetGoIsRestoredWithoutAProgramChange)
{
    backend.addOutput ("Other Out", "other-in");
    hub.selectOutputPort (0);

    const struct Case
    {
        const char* name;
        std::function<void (MidiCntrState&)> start, chooseBank;
        int bank, program, programChanges;   // where the synthesizer must end, and how it got there
    } cases[] = {
        { "the transmit of every bank steps to its next bank",
          [this] (MidiCntrState& plugIn)
          {
              ASSERT_TRUE (plugIn.beginBankTransmit (0));
              backend.advanceBy (10);
              ASSERT_EQ (synth.getCurrentBank(), 0);
          },
          [] (MidiCntrState& plugIn)
          {
              // As the editor does once the bank's last program went.
              plugIn.transferBank = 1;
              plugIn.transferProgram = -1;
              ASSERT_TRUE (plugIn.selectTransferBank (1));
          }, 3, 9, 1 },
        { "the editor chooses another bank",
          [] (MidiCntrState&) {},
          [] (MidiCntrState& plugIn) { plugIn.selectBank (plugIn.midiChannel.load(), 5); }, 5, 9, 0 },
    };

    for (const auto& way : waysToLetGoOfTheOutput())
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + ", " + way.name);
            auto plugIn = std::make_unique<MidiCntrState>();
            selectSynthPorts (*plugIn);
            ASSERT_TRUE (plugIn->selectProgram (3, 9, true, false));
            plugIn->setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
            backend.advanceBy (300);
            c.start (*plugIn);
            synth.clearReceived();

            // The bank select waits behind the host's note, queued 50 ms ahead.
            hostBlock (*plugIn, { msg (0x90, 60, 100) });
            c.chooseBank (*plugIn);
            backend.advanceBy (10);
            ASSERT_TRUE (synth.getReceived().empty());

            way.letGo (plugIn);
            backend.advanceBy (500);

            EXPECT_EQ (synth.getCurrentBank(), c.bank);
            EXPECT_EQ (synth.getCurrentProgram(), c.program);
            EXPECT_EQ ((int) synth.getReceived ([] (const juce::MidiMessage& m) { return m.isProgramChange(); }).size(),
                       c.programChanges);

            plugIn.reset();
            synth.clearReceived();
            backend.clearOutputLog ("synth-in");
        }
    }
}

// With no choice waiting, the output's last messages end notes and the pedal and nothing else:
// a bank select or program change there would cut the sound the musician left playing.
TEST_F (HubChannelTest, LettingGoWithNoChoiceWaitingSendsNoBankSelectOrProgramChange)
{
    backend.addOutput ("Other Out", "other-in");
    hub.selectOutputPort (0);
    const auto isChoice = [] (const juce::MidiMessage& m)
    {
        return m.isProgramChange() || (m.isController() && (m.getControllerNumber() == 0 || m.getControllerNumber() == 32));
    };

    for (const auto& way : waysToLetGoOfTheOutput())
    {
        SCOPED_TRACE (way.name);
        auto plugIn = std::make_unique<MidiCntrState>();
        selectSynthPorts (*plugIn);
        ASSERT_TRUE (plugIn->selectProgram (1, 3, true, false));
        plugIn->setMidiDelaySettings (0, { 50, 0, 0, 0, 0, 0, 0 });
        backend.advanceBy (300);   // the choice is long gone out
        ASSERT_EQ (synth.getCurrentBank(), 1);
        synth.clearReceived();

        // Only a note waits behind the delay.
        hostBlock (*plugIn, { msg (0x90, 60, 100) });
        way.letGo (plugIn);
        backend.advanceBy (500);

        EXPECT_TRUE (synth.getReceived (isChoice).empty());
        EXPECT_FALSE (synth.getReceived ([] (const juce::MidiMessage& m) { return m.isNoteOff (true); }).empty());
        EXPECT_EQ (synth.getCurrentBank(), 1);
        EXPECT_EQ (synth.getCurrentProgram(), 3);

        plugIn.reset();
        synth.clearReceived();
    }
}

// The musician plays on the synthesizer while choosing another input, or none: a note-on that the
// input's thread is delivering at that moment still gets its note-off at the host.
TEST_F (HubChannelTest, ANoteOnDeliveredWhileTheInputIsLetGoOfIsEndedAtTheHost)
{
    backend.addInput ("Other In", "other-out");

    struct LetGoSignal final : public MidiCntrStateListener
    {
        std::atomic<bool> armed { false };
        juce::WaitableEvent seen;
        void midiCntrStateChanged (MidiCntrState*) override  { if (armed) seen.signal(); }
    };

    const struct Case
    {
        const char* what;
        std::function<void (MidiCntrState&)> choose;
    } cases[] = {
        { "NONE chosen",         [] (MidiCntrState& h) { h.selectInputPort (0); } },
        { "another input chosen", [] (MidiCntrState& h) { h.selectInputPort (h.findInputPort ("Other In")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto held = 60 + 4 * (int) (&c - cases), late = held + 2;   // notes of this case alone
        LetGoSignal signal;
        juce::WaitableEvent delivering;

        // The input's thread is held past the input's flag until the let-go has posted its
        // note-off to the editor, or for half a second when the let-go waits for the thread.
        backend.setInputDeliveryHook ([&] (const juce::MidiMessage& m)
        {
            if (m.getNoteNumber() == late)
            {
                delivering.signal();
                signal.seen.wait (500);
            }
        });

        hub.selectInputPort (hub.findInputPort ("Stelvar In"));
        hub.addListener (&signal);
        block ({});

        ASSERT_TRUE (backend.injectInput ("synth-out", juce::MidiMessage::noteOn (1, held, (juce::uint8) 100)));
        ASSERT_TRUE (backend.waitForInputs());
        ASSERT_TRUE (backend.injectInput ("synth-out", juce::MidiMessage::noteOn (1, late, (juce::uint8) 100)));
        ASSERT_TRUE (delivering.wait (5000));
        signal.armed = true;
        c.choose (hub);
        backend.waitForInputs();
        juce::Thread::sleep (50);

        {
            const juce::ScopedLock sl (hub.getLock());
            hub.removeListener (&signal);
        }

        // Every note the host was given has its note-off after its note-on.
        std::map<int, int> sounding;
        for (const auto e : block ({}))
        {
            const auto m = e.getMessage();
            if (m.isNoteOn())
                ++sounding[m.getNoteNumber()];
            else if (m.isNoteOff())
                --sounding[m.getNoteNumber()];
        }

        EXPECT_EQ (sounding, (std::map<int, int> { { held, 0 }, { late, 0 } }));
        backend.setInputDeliveryHook ({});
    }
}

// The host's bank parameter moved the plug-in to bank B alone, while the synthesizer stayed on F.
// Then another output is chosen: the synthesizer behind it may be on any bank, so the plug-in no
// longer takes it to be on F. A program change or a single program dump from it is taken against
// the bank the plug-in shows, B, and never lands in F.
TEST_F (HubChannelTest, AfterAnotherOutputIsChosenTheNewSynthesizersProgramIsOfTheShownBank)
{
    backend.addOutput ("Other Out", "other-in");
    constexpr int shownBank = 1, oldSynthBank = 5, program = 7;

    const struct Case
    {
        const char* what;
        bool dump;   // else a program change
    } cases[] = { { "program change", false }, { "program dump", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        hub.selectOutputPort (hub.findOutputPort ("Stelvar Out"));
        ASSERT_TRUE (hub.selectProgram (oldSynthBank, 9, true, false));
        received();
        hub.sendHostParameter (89, shownBank);
        ASSERT_EQ (hub.currentBank.load(), shownBank);
        ASSERT_EQ (hub.getSynthBank(), oldSynthBank);

        hub.selectOutputPort (hub.findOutputPort ("Other Out"));
        clearAll();

        const auto oldSynthBanksProgram = hub.getBank (oldSynthBank)->getProgramRecord (program);
        const auto incoming = hub.getBank (2)->getProgramRecord (program);
        ASSERT_FALSE (hub.getBank (shownBank)->getProgramRecord (program) == oldSynthBanksProgram);

        if (c.dump)
        {
            const auto frame = hub.getBank (2)->buildProgramDump (program, program, hub.deviceByte.load());
            fromSynth (juce::MidiMessage (frame.getData(), (int) frame.getSize()));
            EXPECT_TRUE (hub.getBank (shownBank)->getProgramRecord (program) == incoming);
        }
        else
        {
            fromSynth (msg (0xC0, program));
            const auto shown = hub.getBank (shownBank)->getProgramRecord (program);
            const auto edit = hub.getHostBank().getEditValues();
            EXPECT_TRUE (std::equal (shown.values.begin(), shown.values.end(), edit.begin(), edit.end()));
        }

        EXPECT_TRUE (hub.getBank (oldSynthBank)->getProgramRecord (program) == oldSynthBanksProgram);
        EXPECT_EQ (hub.currentBank.load(), shownBank);
    }
}
