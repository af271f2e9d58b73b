// The processor without a host: parameters, the change dispatcher and its gestures, the
// audio path, against in-process MIDI devices and the simulated synthesizer.

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <thread>
#include "KorbixAudioProcessor.h"
#include "MidiCntrEventCode.h"
#include "PanelDump.h"
#include "ProgramDump.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "WidgetHarness.h"
#include "TestMidiBackend.h"

namespace
{
/** Records what the framework tells a host: values and gestures, in order. */
struct HostRecorder : public juce::AudioProcessorListener
{
    struct Call
    {
        char kind;   // 'v' value, 'b' gesture begin, 'e' gesture end
        int index;
        float value;

        bool operator== (const Call& o) const { return kind == o.kind && index == o.index && value == o.value; }
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override { calls.push_back ({ 'v', index, v }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.programChanged)
            return;

        ++programChanges;
        programChangeOffMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { calls.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { calls.push_back ({ 'e', index, 0.0f }); }

    std::vector<Call> calls;
    int programChanges = 0;
    bool programChangeOffMessageThread = false;
};

std::ostream& operator<< (std::ostream& os, const HostRecorder::Call& c)
{
    return os << c.kind << ' ' << c.index << ' ' << c.value;
}

/** While it lives, the framework's display list holds one main display of that user-area width
    in place of what the machine has (nothing, where the tests run). Message thread only. */
class DisplayStandIn
{
public:
    explicit DisplayStandIn (int userAreaWidth)
        : displays (const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays())),
          saved (displays.displays)
    {
        juce::Displays::Display display {};
        display.isMain = true;
        display.totalArea = display.userArea = { 0, 0, userAreaWidth, 768 };
        display.scale = 1.0;
        display.dpi = 96.0;
        displays.displays = { display };
    }

    ~DisplayStandIn() { displays.displays = saved; }

private:
    juce::Displays& displays;
    const juce::Array<juce::Displays::Display> saved;

    JUCE_DECLARE_NON_COPYABLE (DisplayStandIn)
};

/** Collects the hub's events as the editor would. */
struct EventCollector : public MidiCntrStateListener
{
    void midiCntrStateChanged (MidiCntrState*) override {}
};

std::vector<int> bytesOf (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<int> bytes;

    for (const auto& m : messages)
        for (int i = 0; i < m.getRawDataSize(); ++i)
            bytes.push_back (m.getRawData()[i]);

    return bytes;
}

juce::Array<MidiCntrEventCode> takeEvents (MidiCntrState& state)
{
    juce::Array<MidiCntrEventCode> events;
    state.takeEvents (events);
    return events;
}

void runMessageLoop()
{
    WidgetHarness::pumpMessages();
}

/** The processor as a plug-in derives from it, recording when it would tell the host's program
    list that the names changed. */
struct NamesToldProcessor : public KorbixAudioProcessor
{
    using KorbixAudioProcessor::KorbixAudioProcessor;

    void hostProgramNamesChanged() override
    {
        ++namesTold;
        namesToldOffMessageThread |= ! juce::MessageManager::existsAndIsCurrentThread();
    }

    int namesTold = 0;
    bool namesToldOffMessageThread = false;
};

class KorbixAudioProcessorTest : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    KorbixAudioProcessorTest()
    {
        TempHome::clear();
    }

    std::unique_ptr<NamesToldProcessor> makeProcessor (KorbixVariant v = KorbixVariant::main)
    {
        auto p = std::make_unique<NamesToldProcessor> (v);
        auto& state = p->getState();
        selectSynthPorts (state);
        p->addListener (&host);
        state.addListener (&events);
        return p;
    }

    /** What reached the synthesizer since the last call. */
    std::vector<int> received()
    {
        backend.advanceBy (50);
        auto bytes = bytesOf (synth.getReceived());
        synth.clearReceived();
        return bytes;
    }

    /** A message from the synthesizer, taken in and handled on the message thread. */
    void fromSynth (const juce::MidiMessage& message, double afterMs = 100.0)
    {
        synth.sendRaw (message);
        backend.advanceBy (afterMs);
        ASSERT_TRUE (backend.waitForInputs());
        runMessageLoop();
    }

    void teardown (KorbixAudioProcessor& p)
    {
        p.getState().removeListener (&events);
        p.removeListener (&host);
    }

    HostRecorder host;
    EventCollector events;
};

//==============================================================================
TEST_F (KorbixAudioProcessorTest, APanelChangeFromTheHostReachesTheSynthesizerAsAControllerPair)
{
    auto p = makeProcessor();
    auto& state = p->getState();
    takeEvents (state);

    p->setParameter (0, 1.0f);
    EXPECT_EQ (received(), (std::vector<int> { 0xB0, 0x03, 0x7F, 0xB0, 0x23, 0x40 }));
    EXPECT_EQ (state.getHostBank().getEditValue (17), (juce::int16) 0xFF00);
    EXPECT_EQ (state.getParameterValue (17), 255);
    EXPECT_FLOAT_EQ (p->getParameter (0), 1.0f);
    EXPECT_EQ (takeEvents (state), (juce::Array<MidiCntrEventCode> { 0x400000u + 17u * 256u + 255u }));

    // The same value again sends and posts nothing.
    p->setParameter (0, 1.0f);
    EXPECT_TRUE (received().empty());
    EXPECT_TRUE (takeEvents (state).isEmpty());

    p->setParameter (0, 254.0f / 255.0f);
    EXPECT_EQ (received(), (std::vector<int> { 0xB0, 0x03, 0x7F, 0xB0, 0x23, 0x00 }));

    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, HostValuesAreClampedAndNaNIgnored)
{
    auto p = makeProcessor();
    auto& state = p->getState();

    p->setParameter (0, 7.5f);
    EXPECT_EQ (state.getParameterValue (17), 255);
    p->setParameter (0, -3.0f);
    EXPECT_EQ (state.getParameterValue (17), 0);
    received();

    p->setParameter (0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (state.getParameterValue (17), 0);
    p->setParameter (64, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (p->getMappingValue (64), 100);
    EXPECT_TRUE (received().empty());

    p->setParameter (89, 4.0f);   // a bank from a parameter stays within the banks
    EXPECT_EQ (p->getMappingValue (89), 6);
    p->setParameter (56, 2.0f);
    EXPECT_EQ (p->getMappingValue (56), 127);

    for (const auto index : { -1, 315, 999, 100000 })
    {
        p->setParameter (index, 0.5f);
        EXPECT_FLOAT_EQ (p->getParameter (index), 0.0f);
        EXPECT_EQ (p->getParameterName (index), juce::String());
    }

    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, ParameterValuesRoundHalfToEven)
{
    auto p = makeProcessor();

    // 16383 x 0.5 lies halfway between 8191 and 8192; 127 x 0.5 between 63 and 64.
    p->setParameter (313, 0.5f);
    EXPECT_EQ (p->getMappingValue (313), 8192);
    p->setParameter (64, 0.5f);
    EXPECT_EQ (p->getMappingValue (64), 64);
    p->setParameter (52, 0.5f);   // touch surface X
    EXPECT_EQ (p->getState().getParameterValue (69), 64);

    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, NamesAndTexts)
{
    auto p = makeProcessor();
    EXPECT_EQ (p->getNumParameters(), 315);

    const struct { int index; const char* name; } names[] = {
        { 57, "CC# 0" }, { 58, "MOD WHEEL" }, { 89, "BANK" }, { 90, "CC# 33" }, { 185, "AT# 0" }, { 312, "AT# 127" },
        { 56, "PROGRAM" }, { 64, "VOLUME" }, { 313, "PITCHBEND" }, { 314, "CHANNELPRESS" },
    };
    for (const auto& n : names)
        EXPECT_EQ (p->getParameterName (n.index), juce::String (n.name)) << n.index;

    EXPECT_EQ (p->getParameterName (0), ParDes::getParameterName (0));
    EXPECT_FLOAT_EQ (p->getParameter (64), 100.0f / 127.0f);
    EXPECT_EQ (p->getParameterText (64), "100");

    auto& bankA = *p->getState().getBank (0);
    const struct { int program; const char* prefix; } programs[] = { { 9, "A:010 " }, { 99, "A:100 " }, { 127, "A:128 " } };
    for (const auto& c : programs)
    {
        p->setParameter (56, (float) c.program / 127.0f);
        EXPECT_EQ (p->getParameterText (56), c.prefix + bankA.getProgramName (c.program)) << c.program;
    }

    p->setParameter (89, 1.0f);
    EXPECT_EQ (p->getParameterText (89), "G");
    EXPECT_TRUE (p->getParameterText (56).startsWith ("G:128 "));

    EXPECT_EQ (p->getInputChannelName (0), "1");
    EXPECT_EQ (p->getName(), "Stelvar Korbix");

    teardown (*p);
}

// Every panel parameter's value-text kind, and the text a host shows for one value of it. The
// values are picked so that a neighbouring kind would give another text. Kind 47 (wheel and pedal
// sources) names values 2 to 7 of a source.
TEST_F (KorbixAudioProcessorTest, EveryPanelParameterShowsTheTextOfItsKind)
{
    auto p = makeProcessor();

    const struct { int host, kind, range, value; const char* text; } cases[] = {
        {  0,  17, 255,   3, "3" },
        {  1,  17, 255,  11, "11" },
        {  2,  17, 255,  19, "19" },
        {  3,  17, 255,  27, "27" },
        {  4,  18, 255,  35, "-93" },
        {  5,  18, 255,  43, "-85" },
        {  6,  17, 255,  51, "51" },
        {  7,  17, 255,  59, "59" },
        {  8,  17, 255,  67, "67" },
        {  9,  18, 255,  75, "-53" },
        { 10,  17, 255,  83, "83" },
        { 11,  17, 255,  91, "91" },
        { 12,  17, 255,  99, "99" },
        { 13,  17, 255, 107, "107" },
        { 14,  17, 255, 115, "115" },
        { 15,  17, 255, 123, "123" },
        { 16,  17, 255, 131, "131" },
        { 17,  18, 255, 139, "11" },
        { 18,  17, 255, 147, "147" },
        { 19,  17, 255, 155, "155" },
        { 20,  17, 255, 163, "163" },
        { 21,  17, 255, 171, "171" },
        { 22,  17, 255, 179, "179" },
        { 23,  17, 255, 187, "187" },
        { 24,  17, 255, 195, "195" },
        { 25,  17, 255, 203, "203" },
        { 26,  17, 255, 211, "211" },
        { 27,  17, 255, 219, "219" },
        { 28,  17, 255, 227, "227" },
        { 29,  46,   3,   2, "MIDI" },
        { 30,  47,   7,   6, "SQUARE" },
        { 31,  48,   7,   7, "PITCH" },
        { 32,  49,   3,   3, "FILTER ENV" },
        { 33,  47,   7,   7, "TRIANGLE" },
        { 34,  48,   7,   2, "LFO/PGM" },
        { 35,  49,   3,   1, "PRESSURE" },
        { 36,  53,   7,   3, "2o" },
        { 37,  53,   7,   6, "16o" },
        { 38,  53,   7,   7, "32o" },
        { 39,  58,   1,   1, "ON" },
        { 40,  58,   1,   0, "OFF" },
        { 41,  56,   1,   1, "OFF" },
        { 42,  59,   1,   1, "LO" },
        { 43,  58,   1,   1, "ON" },
        { 44,  58,   1,   0, "OFF" },
        { 45,  58,   1,   1, "ON" },
        { 46,  58,   1,   0, "OFF" },
        { 47,  58,   1,   1, "ON" },
        { 48,  65,   1,   1, "HIGHPASSLOWPASS" },
        { 49,  66,   1,   1, "ON/EXTERNAL" },
        { 50,  67,   1,   1, "RELEASE ON" },
        { 51,  68,   1,   1, "GLIDE ON" },
        { 52, 222, 127,   5, "5" },
        { 53, 222, 127,  64, "64" },
        { 54, 222, 127, 100, "100" },
        { 55, 222, 127, 127, "127" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (HostParameterMap::getTextKind (c.host), c.kind) << "host " << c.host;
        p->setParameter (c.host, (float) c.value / (float) c.range);
        EXPECT_EQ (p->getState().getParameterValue (c.host + 17), c.value) << "host " << c.host;
        EXPECT_EQ (p->getParameterText (c.host), juce::String (c.text)) << "host " << c.host;
    }

    teardown (*p);
}

// For every host panel parameter that the front panel shows, and every value its program value
// can take, the host's text is the front panel's. The front panel's value-text kinds are written
// here as the panel's own table gives them, so that a host table that drifts from the panel shows.
TEST_F (KorbixAudioProcessorTest, EveryHostPanelParameterShowsTheFrontPanelsTextForEveryValue)
{
    auto p = makeProcessor();
    auto& edit = p->getState().getHostBank();

    // Front-panel controls 17 to 66 (host 0 to 49): value-text kind and the values the program holds.
    const struct { int from, to, kind, top; } frontPanel[] = {
        { 17, 20, 17, 255 }, { 21, 22, 18, 255 }, { 23, 25, 17, 255 }, { 26, 26, 18, 255 },
        { 27, 33, 17, 255 }, { 34, 34, 18, 255 }, { 35, 45, 17, 255 },
        { 46, 46, 46, 3 }, { 47, 47, 47, 7 }, { 48, 48, 48, 7 }, { 49, 49, 49, 3 },
        { 50, 50, 47, 7 }, { 51, 51, 48, 7 }, { 52, 52, 49, 3 }, { 53, 55, 53, 7 },
        { 56, 57, 58, 1 }, { 58, 58, 56, 1 }, { 59, 59, 59, 1 }, { 60, 64, 58, 1 },
        { 65, 65, 65, 1 }, { 66, 66, 66, 1 },
    };

    int next = 17;

    for (const auto& row : frontPanel)
    {
        ASSERT_EQ (row.from, next);
        next = row.to + 1;

        for (int internal = row.from; internal <= row.to; ++internal)
        {
            const auto hostIndex = HostParameterMap::internalToHost (internal);
            const auto eightBit = internal <= 45;

            for (int value = 0; value <= row.top; ++value)
            {
                edit.setEditValue (internal, (juce::int16) (eightBit ? value * 256 : value));
                ASSERT_EQ (p->getParameterText (hostIndex), ParDes::getValueText (row.kind, value))
                    << ParDes::getParameterName (hostIndex) << " (host " << hostIndex << ") at " << value;
            }
        }
    }

    ASSERT_EQ (next, 67);
    teardown (*p);
}

// The wheel and pedal sources and destinations and the oscillator octaves hold 0 to 7 in the
// program, and the synthesizer sends position v as v x 16. Every position it sends is kept, shown
// to the host with its name and never answered; the host reaches every position too.
TEST_F (KorbixAudioProcessorTest, EverySelectorPositionComesAndGoesAsTheSynthesizerHasIt)
{
    auto p = makeProcessor();
    auto& state = p->getState();

    const char* const sources[] = { "", "", "NOISE/PGM", "ON/MOD2", "S+H", "OSC 3", "SQUARE", "TRIANGLE" };
    const char* const destinations[] = { "", "", "LFO/PGM", "WAVE", "FILTER", "OSC 3", "OSC 2", "PITCH" };
    const char* const octaves[] = { "", "", "1o", "2o", "4o", "8o", "16o", "32o" };

    const struct { int internal, controller; const char* const* texts; } selectors[] = {
        { 47, 68, sources }, { 48, 69, destinations }, { 50, 71, sources }, { 51, 72, destinations },
        { 53, 74, octaves }, { 54, 75, octaves },      { 55, 76, octaves },
    };

    for (const auto& s : selectors)
    {
        const auto hostIndex = HostParameterMap::internalToHost (s.internal);
        EXPECT_EQ (p->getParameterNumSteps (hostIndex), 8) << s.internal;

        // Down from the top, so that every position is a change.
        for (int v = 7; v >= 0; --v)
        {
            SCOPED_TRACE (juce::String ("selector ") + juce::String (s.internal) + " at " + juce::String (v));
            received();
            takeEvents (state);

            synth.movePanel (s.internal, v);
            backend.advanceBy (50);
            ASSERT_TRUE (backend.waitForInputs());
            runMessageLoop();

            EXPECT_EQ (state.getParameterValue (s.internal), v);
            EXPECT_EQ (state.getHostBank().getEditValue (s.internal), (juce::int16) v);
            EXPECT_FLOAT_EQ (p->getParameter (hostIndex), (float) v / 7.0f);
            EXPECT_EQ (p->getParameterText (hostIndex), juce::String (s.texts[v]));
            EXPECT_TRUE (takeEvents (state).contains (MidiCntrEvent::parameterChanged (s.internal, v)));

            // The synthesizer has the position: nothing goes back.
            EXPECT_TRUE (received().empty());
            EXPECT_EQ (synth.getPanelValue (s.internal), v);
        }

        // The host's automation, once the echoes of those reports can no longer arrive.
        backend.advanceBy (HostEchoFilter::windowMs + 100);
        received();

        for (const auto v : { 1, 2, 3, 4, 5, 6, 7, 0 })
        {
            SCOPED_TRACE (juce::String ("host sets selector ") + juce::String (s.internal) + " to " + juce::String (v));
            p->setParameter (hostIndex, (float) v / 7.0f);
            EXPECT_EQ (received(), (std::vector<int> { 0xB0, s.controller, v * 16 }));
            EXPECT_EQ (state.getParameterValue (s.internal), v);
            EXPECT_EQ (synth.getPanelValue (s.internal), v);
        }
    }

    // Octave 1 turned to 16' on the synthesizer: controller 74 = 96.
    received();
    fromSynth (juce::MidiMessage::controllerEvent (1, 74, 96));
    EXPECT_EQ (state.getParameterValue (53), 6);
    EXPECT_EQ (p->getParameterText (HostParameterMap::internalToHost (53)), "16o");
    EXPECT_TRUE (received().empty());

    teardown (*p);
}

//==============================================================================
TEST_F (KorbixAudioProcessorTest, APanelMoveOnTheSynthesizerReachesTheHostInsideAGesture)
{
    auto p = makeProcessor();
    auto& state = p->getState();
    p->setParameter (0, 0.0f);
    received();
    takeEvents (state);

    // Long after the host's value arrived there: the move is the synthesizer's alone.
    backend.advanceBy (MidiCntrState::sentValueMarginMs);
    synth.movePanel (17, 200);
    backend.advanceBy (50);
    ASSERT_TRUE (backend.waitForInputs());
    runMessageLoop();

    const auto x = 200.0f / 255.0f;
    EXPECT_EQ (host.calls, (std::vector<HostRecorder::Call> { { 'b', 0, 0.0f }, { 'v', 0, x } }));
    EXPECT_EQ (state.getHostBank().getEditValue (17), (juce::int16) (200 * 256));
    EXPECT_EQ (takeEvents (state), (juce::Array<MidiCntrEventCode> { MidiCntrEvent::parameterChanged (17, 200) }));

    // The synthesizer has the value: nothing goes back, whose arrival could pull the knob there
    // back from where it has moved on to.
    EXPECT_TRUE (received().empty());

    backend.advanceBy (KorbixAudioProcessor::gestureTimeoutMs);
    p->timerCallback();
    ASSERT_EQ (host.calls.size(), 3u);
    EXPECT_EQ (host.calls[2], (HostRecorder::Call { 'e', 0, 0.0f }));

    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, TouchSurfaceControllersComeAndGoOnTheProgramsNumbers)
{
    auto p = makeProcessor();
    auto& state = p->getState();
    auto touch = state.getTouchControllers();
    touch.x = 3;   // also the high half of "LFO Rate": the touch surface wins
    state.setTouchControllers (touch);

    p->setParameter (52, 100.0f / 127.0f);
    EXPECT_EQ (received(), (std::vector<int> { 0xB0, 3, 100 }));
    EXPECT_EQ (state.getParameterValue (69), 100);

    backend.advanceBy (MidiCntrState::sentValueMarginMs);   // long after the host's value arrived
    synth.sendRaw (juce::MidiMessage::controllerEvent (1, 3, 20));
    backend.advanceBy (50);
    ASSERT_TRUE (backend.waitForInputs());
    runMessageLoop();

    EXPECT_EQ (state.getParameterValue (69), 20);
    EXPECT_FLOAT_EQ (p->getParameter (52), 20.0f / 127.0f);
    EXPECT_TRUE (received().empty());   // the synthesizer's own value is not answered

    touch.y = 0;   // no controller for this axis
    state.setTouchControllers (touch);
    p->setParameter (53, 1.0f);
    EXPECT_EQ (state.getParameterValue (70), 127);
    EXPECT_TRUE (received().empty());

    teardown (*p);
}

/** A program's touch controllers: edit values 83 (X), 87 (Y), 91 (A) and 94 (gate). */
using TouchNumbers = std::array<int, 4>;

ProgramRecord withTouchControllers (ProgramRecord record, const TouchNumbers& numbers)
{
    const std::array<size_t, 4> touchValues { 83, 87, 91, 94 };

    for (size_t axis = 0; axis < touchValues.size(); ++axis)
        record.values[touchValues[axis]] = (juce::int16) numbers[axis];

    return record;
}

TEST_F (KorbixAudioProcessorTest, TouchSurfaceControllersFollowEveryProgramTheEditTakesWithNoEditor)
{
    // None of these numbers carries a panel parameter: a touch message read with a stale number
    // reaches the host as a plain controller, and host automation goes out on another number.
    const TouchNumbers before { 89, 90, 91, 92 };
    const TouchNumbers overwrittenSlot { 93, 94, 95, 96 };
    constexpr int dumpSlot = 13;

    const auto sysexOf = [] (const juce::MemoryBlock& dump)
    {
        return juce::MidiMessage (dump.getData(), (int) dump.getSize());
    };

    using Bring = std::function<void (KorbixAudioProcessor&, int slot, const ProgramRecord& dumped)>;

    // slot: the program of bank A that holds the numbers, or -1 when a dump carries them.
    const struct { const char* way; int slot; TouchNumbers numbers; Bring bring; } arrivals[] = {
        { "the host's program parameter", 7, { 97, 98, 99, 100 }, [] (auto& p, int slot, auto&)
          {
              p.setParameter (HostParameterMap::programIndex, (float) slot / 127.0f);
          } },
        { "a program change in the host's MIDI", 9, { 101, 102, 103, 104 }, [] (auto& p, int slot, auto&)
          {
              juce::AudioBuffer<float> buffer (2, 256);
              buffer.clear();
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::programChange (1, slot), 10);
              p.processBlock (buffer, midi);
          } },
        { "a program chosen on the synthesizer's panel", 11, { 105, 106, 107, 108 }, [this] (auto&, int slot, auto&)
          {
              fromSynth (juce::MidiMessage::programChange (1, slot));
          } },
        { "a panel dump from the synthesizer", -1, { 109, 110, 111, 112 }, [this, sysexOf] (auto&, int, auto& dumped)
          {
              fromSynth (sysexOf (PanelDump::build (dumped, 0)));
          } },
        { "a program dump from the synthesizer", -1, { 113, 114, 115, 116 }, [this, sysexOf] (auto&, int, auto& dumped)
          {
              fromSynth (sysexOf (ProgramDump::build (dumped, dumpSlot, 0)));
          } },
    };

    for (const auto& arrival : arrivals)
    {
        SCOPED_TRACE (arrival.way);
        auto p = makeProcessor();
        auto& state = p->getState();
        p->setRateAndBufferSizeDetails (44100.0, 256);
        p->prepareToPlay (44100.0, 256);

        // Every program in play has numbers of its own, and the edit starts on other ones.
        auto& bankA = *state.getBank (0);
        for (const auto& other : arrivals)
            if (other.slot >= 0)
                bankA.setProgramValues (other.slot, withTouchControllers (bankA.getProgramRecord (other.slot), other.numbers).toArray());

        bankA.setProgramValues (dumpSlot, withTouchControllers (bankA.getProgramRecord (dumpSlot), overwrittenSlot).toArray());

        auto& hostBank = state.getHostBank();
        hostBank.setProgramValues (0, withTouchControllers (hostBank.getProgramRecord (0), before).toArray());
        p->setCurrentProgram (0);
        ASSERT_EQ (state.getTouchControllers().x, before[0]);

        arrival.bring (*p, arrival.slot, withTouchControllers (bankA.getProgramRecord (0), arrival.numbers));
        ASSERT_EQ (hostBank.getEditTouchXController(), arrival.numbers[0]) << "the program did not arrive";

        // What the plug-in sent the synthesizer so far (the first program's dump takes a while
        // on the wire) is out of the way.
        backend.advanceBy (1000);
        received();
        host.calls.clear();

        // Host automation of the four axes goes out on the new program's numbers.
        for (int axis = 0; axis < 4; ++axis)
            p->setParameter (52 + axis, (float) (100 + axis) / 127.0f);

        EXPECT_EQ (received(), (std::vector<int> { 0xB0, arrival.numbers[0], 100, 0xB0, arrival.numbers[1], 101,
                                                   0xB0, arrival.numbers[2], 102, 0xB0, arrival.numbers[3], 103 }));

        // The synthesizer's own touch messages on those numbers reach the host as the axes.
        for (int axis = 0; axis < 4; ++axis)
        {
            fromSynth (juce::MidiMessage::controllerEvent (1, arrival.numbers[(size_t) axis], 20 + axis));
            const auto normalised = (float) (20 + axis) / 127.0f;

            EXPECT_EQ (state.getParameterValue (69 + axis), 20 + axis) << "axis " << axis;
            EXPECT_FLOAT_EQ (p->getParameter (52 + axis), normalised) << "axis " << axis;
            EXPECT_NE (std::find (host.calls.begin(), host.calls.end(), HostRecorder::Call { 'v', 52 + axis, normalised }),
                       host.calls.end()) << "axis " << axis;
        }

        p->releaseResources();
        teardown (*p);
    }
}

TEST_F (KorbixAudioProcessorTest, OnlyTheInstrumentDelaysControllerMessages)
{
    for (const auto v : { KorbixVariant::main, KorbixVariant::control })
    {
        auto p = makeProcessor (v);
        p->getState().setMidiDelaySettings (0, { 40, 40, 40, 40, 40, 40, 0 });
        p->prepareToPlay (44100.0, 512);
        backend.advanceBy (100);
        synth.clearReceived();   // the last words of the plug-in closed before

        const auto sentAt = backend.getMillisecondCounter();
        p->setParameter (1, 0.5f);
        backend.advanceBy (100);

        const auto messages = synth.getReceived();
        ASSERT_EQ (messages.size(), 2u);
        const auto latency = messages.back().getTimeStamp() - sentAt;

        if (v == KorbixVariant::main)
            EXPECT_GE (latency, 40.0);
        else
            EXPECT_LT (latency, 10.0);

        synth.clearReceived();
        teardown (*p);
    }
}

TEST_F (KorbixAudioProcessorTest, MappingChangesFromTheSynthesizerAreNotSentBack)
{
    auto p = makeProcessor();
    auto& handler = p->getState().getHandler();

    handler.postParameterChange (56, 5.0f / 127.0f);
    runMessageLoop();

    EXPECT_EQ (p->getMappingValue (56), 5);
    EXPECT_EQ (host.calls, (std::vector<HostRecorder::Call> { { 'b', 56, 0.0f }, { 'v', 56, 5.0f / 127.0f }, { 'e', 56, 0.0f } }));
    EXPECT_TRUE (received().empty());

    // A bank beyond the parameter's end is kept and shown, but the host never sees more than 1.
    host.calls.clear();
    handler.postParameterChange (89, 7.0f / 6.0f);
    runMessageLoop();

    EXPECT_EQ (p->getMappingValue (89), 7);
    EXPECT_EQ (p->getParameterText (89), "H");
    EXPECT_FLOAT_EQ (p->getParameter (89), 1.0f);
    EXPECT_EQ (host.calls, (std::vector<HostRecorder::Call> { { 'b', 89, 0.0f }, { 'v', 89, 1.0f }, { 'e', 89, 0.0f } }));
    EXPECT_TRUE (received().empty());

    handler.postParameterChange (89, 12.0f / 6.0f);
    runMessageLoop();
    EXPECT_EQ (p->getParameterText (89), "12");
    EXPECT_EQ (p->getParameterText (56), "12:006 ");   // no bank to read a name from

    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, ValuesBeyondAParametersEndSurviveTheHostsEcho)
{
    // A VST3 host hands every value it is told back to the processor; a value beyond the
    // parameter's end was told as 1.0, and its echo must neither move it nor send anything.
    auto p = makeProcessor();
    auto& state = p->getState();
    received();

    // Bank H from the synthesizer: the bank parameter ends at 6 (G).
    synth.sendRaw (juce::MidiMessage::controllerEvent (1, 32, 7));
    backend.advanceBy (50);
    ASSERT_TRUE (backend.waitForInputs());
    runMessageLoop();

    ASSERT_EQ (state.currentBank.load(), 7);
    EXPECT_FLOAT_EQ (p->getParameter (HostParameterMap::bankIndex), 1.0f);
    p->setParameter (HostParameterMap::bankIndex, 1.0f);
    EXPECT_EQ (state.currentBank.load(), 7);
    EXPECT_EQ (p->getParameterText (HostParameterMap::bankIndex), "H");

    // A program change now selects from bank H, as the synthesizer does.
    synth.sendRaw (juce::MidiMessage::programChange (1, 5));
    backend.advanceBy (50);
    ASSERT_TRUE (backend.waitForInputs());
    runMessageLoop();
    EXPECT_EQ (state.getHostBank().getEditValues(), state.getBank (7)->getProgramValues (5));
    EXPECT_TRUE (received().empty());

    // An octave of 9 in a stored program (the bank-data file keeps whole values): the host shows
    // 1.0, and its echo keeps the 9.
    state.getHostBank().setEditValue (53, 9);
    p->setParameter (36, 1.0f);
    EXPECT_EQ (state.getParameterValue (53), 9);
    EXPECT_TRUE (received().empty());

    // A real change still applies, from the synthesizer (which has it already: nothing goes
    // back) as from the host.
    synth.sendRaw (juce::MidiMessage::controllerEvent (1, 74, 80));
    backend.advanceBy (50);
    ASSERT_TRUE (backend.waitForInputs());
    runMessageLoop();
    EXPECT_EQ (state.getParameterValue (53), 5);
    EXPECT_TRUE (received().empty());

    p->setParameter (36, 0.0f);
    EXPECT_EQ (state.getParameterValue (53), 0);
    EXPECT_EQ (received(), (std::vector<int> { 0xB0, 74, 0 }));

    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, PanelChangesCloseTogetherShareOneGesture)
{
    auto p = makeProcessor();
    auto& handler = p->getState().getHandler();

    auto count = [&] (char kind)
    {
        return std::count_if (host.calls.begin(), host.calls.end(), [&] (auto& c) { return c.kind == kind && c.index == 1; });
    };

    EXPECT_FALSE (p->isTimerRunning());   // no timer until the first panel change

    for (int i = 1; i <= 3; ++i)
    {
        handler.postParameterChange (1, (float) (i * 10) / 255.0f);
        runMessageLoop();
    }

    EXPECT_EQ (count ('b'), 1);
    EXPECT_EQ (count ('v'), 3);
    EXPECT_EQ (count ('e'), 0);
    EXPECT_TRUE (p->isTimerRunning());
    EXPECT_EQ (p->getTimerInterval(), KorbixAudioProcessor::gestureTickMs);

    backend.advanceBy (KorbixAudioProcessor::gestureTimeoutMs);
    p->timerCallback();   // the tick 200 ms after the last change
    EXPECT_EQ (count ('e'), 1);
    EXPECT_EQ (host.calls.back().kind, 'e');
    EXPECT_FALSE (p->isTimerRunning());   // nothing left to end

    p->timerCallback();   // nothing pending: nothing happens
    EXPECT_EQ (count ('e'), 1);

    // A change after the end opens a new gesture.
    handler.postParameterChange (1, 0.0f);
    runMessageLoop();
    EXPECT_EQ (count ('b'), 2);
    backend.advanceBy (KorbixAudioProcessor::gestureTimeoutMs);
    p->timerCallback();

    // Nothing but the hub's queue is listened to, and garbage in the queue is dropped.
    host.calls.clear();
    juce::ChangeBroadcaster stranger;
    p->changeListenerCallback (&stranger);
    handler.postParameterChange (-4, 0.5f);
    handler.postParameterChange (315, 0.5f);
    handler.postParameterChange (2, std::numeric_limits<float>::quiet_NaN());
    runMessageLoop();
    EXPECT_TRUE (host.calls.empty());

    teardown (*p);
}

//==============================================================================
// The panel ranges of host parameters 29 to 51 as the host parameter table gives them.
constexpr int steppedRanges[] = { 3, 7, 7, 3, 7, 7, 3, 7, 7, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

/** What the host sees of a panel parameter's stored value: the high byte of a knob's 16-bit
    value out of 255, a selector's or switch's value out of its range, never beyond 1. */
float hostValueOf (int hostIndex, juce::int16 stored)
{
    if (hostIndex <= 28)
        return (float) (((int) (juce::uint16) stored) >> 8) / 255.0f;

    return juce::jmin (1.0f, (float) stored / (float) steppedRanges[hostIndex - 29]);
}

// A VST3 host hands every value it is told back a block or more later. None of those echoes may
// reach the synthesizer as the host's own value, whatever was reported or loaded since; a value
// the host really sets still does, a reported one too once the host has set one of its own since
// (automation going back and forth).
TEST_F (KorbixAudioProcessorTest, TheHostsEchoOfARecentReportNeverPullsTheSynthesizerBack)
{
    constexpr int loadedProgram = 11;

    const auto fromSynthSoon = [this] (const juce::MidiMessage& message) { fromSynth (message, 20.0); };

    const auto pairMove = [fromSynthSoon] (int high)   // "LFO Rate": high half 3, low half 35
    {
        fromSynthSoon (juce::MidiMessage::controllerEvent (1, 3, high >> 1));
        fromSynthSoon (juce::MidiMessage::controllerEvent (1, 35, (high & 1) << 6));
    };

    using Steps = std::function<void (KorbixAudioProcessor&)>;

    const struct
    {
        const char* what;
        Steps before;          // reports (and loads) before the echo arrives
        int index;             // host index the host sets
        float incoming;
        int expected;          // the value the synthesizer and the edit keep (or get)
        bool reachesSynth;     // a value of the host's own
    } cases[] = {
        { "a late echo of a knob turned quickly", [&] (auto&) { pairMove (200); pairMove (210); },
          0, 200.0f / 255.0f, 210, false },
        { "the echo of the latest report", [&] (auto&) { pairMove (200); pairMove (210); },
          0, 210.0f / 255.0f, 210, false },
        { "the same value reported twice, its echo after another", [&] (auto&) { pairMove (200); pairMove (210); pairMove (200); pairMove (220); },
          0, 200.0f / 255.0f, 220, false },
        { "an echo across a program load", [&] (auto&) { pairMove (200); fromSynthSoon (juce::MidiMessage::programChange (1, loadedProgram)); },
          0, 200.0f / 255.0f, 50, false },
        { "an octave's echo across a load of a 16' octave",
          [&] (auto&) { fromSynthSoon (juce::MidiMessage::controllerEvent (1, 74, 4 * 16)); fromSynthSoon (juce::MidiMessage::programChange (1, loadedProgram)); },
          36, 4.0f / 7.0f, 6, false },
        { "the echo of a loaded octave's report", [&] (auto&) { fromSynthSoon (juce::MidiMessage::programChange (1, loadedProgram)); },
          36, 6.0f / 7.0f, 6, false },
        { "a late echo of the mod wheel",
          [&] (auto&) { for (const auto v : { 10, 20, 30 }) fromSynthSoon (juce::MidiMessage::controllerEvent (1, 1, v)); },
          HostParameterMap::modWheelIndex, 10.0f / 127.0f, 30, false },
        { "a late echo of a program",
          [&] (auto&) { for (const auto prg : { 3, 4 }) fromSynthSoon (juce::MidiMessage::programChange (1, prg)); },
          HostParameterMap::programIndex, 3.0f / 127.0f, 4, false },

        // The host's own values.
        { "a value never reported", [&] (auto&) { pairMove (200); pairMove (210); },
          0, 100.0f / 255.0f, 100, true },
        { "a reported value set again once the window has passed",
          [&] (auto&) { pairMove (200); pairMove (210); backend.advanceBy (HostEchoFilter::windowMs + 1); },
          0, 200.0f / 255.0f, 200, true },
        { "a reported value of another parameter", [&] (auto&) { pairMove (200); },
          1, 200.0f / 255.0f, 200, true },
        { "a reported value the host returns to after a value of its own",
          [&] (auto& p) { pairMove (200); p.setParameter (0, 100.0f / 255.0f); },
          0, 200.0f / 255.0f, 200, true },
        { "a reported mod wheel position the host returns to after one of its own",
          [&] (auto& p) { fromSynthSoon (juce::MidiMessage::controllerEvent (1, 1, 40)); p.setParameter (HostParameterMap::modWheelIndex, 90.0f / 127.0f); },
          HostParameterMap::modWheelIndex, 40.0f / 127.0f, 40, true },

        // Reports made after a value of the host's own are echoed as before.
        { "a late echo of a report made after the host's own value",
          [&] (auto& p) { p.setParameter (0, 100.0f / 255.0f); pairMove (200); pairMove (210); },
          0, 200.0f / 255.0f, 210, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = makeProcessor();
        auto& state = p->getState();

        // The program the synthesizer may load: LFO Rate 50, octave of oscillator 1 at 16'.
        auto& bankA = *state.getBank (0);
        auto record = bankA.getProgramRecord (loadedProgram);
        record.values[17] = (juce::int16) (50 * 256);
        record.values[53] = 6;
        bankA.setProgramValues (loadedProgram, record.toArray());

        c.before (*p);
        received();   // the dispatcher's one send-back of each report

        const auto valueNow = [&]
        {
            return c.index < HostParameterMap::numPanelParameters ? state.getParameterValue (c.index + 17)
                                                                  : p->getMappingValue (c.index);
        };

        ASSERT_EQ (valueNow(), c.reachesSynth ? valueNow() : c.expected) << "the reports did not arrive";

        // The processor hears each echo twice: from the host's controller and with a block.
        for (int twice = 0; twice < 2; ++twice)
        {
            p->setParameter (c.index, c.incoming);
            EXPECT_EQ (valueNow(), c.expected);

            if (twice == 0)
            {
                EXPECT_EQ (received().empty(), ! c.reachesSynth);
            }
        }

        EXPECT_TRUE (received().empty()) << "the second hearing sends nothing";
        teardown (*p);
    }
}

// The message thread busy while a control moves on the synthesizer: many of its values wait.
// Whatever the host is then told, none of its echoes may pull the synthesizer back from the
// control's last value.
TEST_F (KorbixAudioProcessorTest, AControlMovedWhileTheMessageThreadWasBusyKeepsItsLastValueThroughTheEchoes)
{
    const auto wheel = HostParameterMap::modWheelIndex;
    const int last = 35;
    auto p = makeProcessor();

    for (int v = 1; v <= last; ++v)
        synth.sendRaw (juce::MidiMessage::controllerEvent (1, 1, v));

    backend.advanceBy (200);   // the cable's time for all of them
    ASSERT_TRUE (backend.waitForInputs());
    runMessageLoop();
    received();

    std::vector<float> told;

    for (const auto& c : host.calls)
        if (c.kind == 'v' && c.index == wheel)
            told.push_back (c.value);

    ASSERT_FALSE (told.empty());
    EXPECT_EQ (told.back(), (float) last / 127.0f);
    ASSERT_EQ (p->getMappingValue (wheel), last);

    // Each echo, in the order told and once more in reverse (a host may hand over any of them late).
    auto echoes = told;
    echoes.insert (echoes.end(), told.rbegin(), told.rend());

    for (const auto x : echoes)
    {
        p->setParameter (wheel, x);
        EXPECT_EQ (p->getMappingValue (wheel), last) << "the echo of " << x * 127.0f;
    }

    EXPECT_TRUE (received().empty());
    teardown (*p);
}

// A control swept on the synthesizer reports a value every few milliseconds, and a host whose
// blocks are long hands each report back many reports later. However far behind, within the
// second the host takes, no echo sends anything to the synthesizer or moves the control from
// where the synthesizer has it: for the mod wheel as for a knob of 14-bit controller pairs.
TEST_F (KorbixAudioProcessorTest, ASweptControlIsNeverPulledBackByItsEchoesHoweverLate)
{
    const struct { const char* what; int index, internal, top; } controls[] = {
        { "the mod wheel", HostParameterMap::modWheelIndex, -1, 127 },
        { "LFO Rate, a knob of controller pairs", 0, 17, 255 },
    };

    for (const auto& control : controls)
    {
        for (const int paceMs : { 1, 2, 3, 4 })
        {
            for (const int lag : { 1, 16, 17, 23, 50, 100 })
            {
                SCOPED_TRACE (juce::String (control.what) + ", a value every " + juce::String (paceMs)
                              + " ms, echoed " + juce::String (lag) + " reports behind");
                auto p = makeProcessor();
                auto& state = p->getState();
                received();
                host.calls.clear();

                const auto valueNow = [&]
                {
                    return control.internal < 0 ? p->getMappingValue (control.index) : state.getParameterValue (control.internal);
                };

                // Up from 10 to the top and down again.
                const auto sweptValue = [&] (int n)
                {
                    const auto v = (10 + n) % (2 * control.top);
                    return v <= control.top ? v : 2 * control.top - v;
                };

                std::vector<float> told;
                size_t heard = 0;
                int echoed = 0, pulledBack = 0;

                for (int n = 0; n < 2 * lag + 40; ++n)
                {
                    if (control.internal < 0)
                        synth.sendRaw (juce::MidiMessage::controllerEvent (1, 1, sweptValue (n)));
                    else
                        synth.movePanel (control.internal, sweptValue (n));

                    backend.advanceBy (paceMs);
                    ASSERT_TRUE (backend.waitForInputs());
                    runMessageLoop();

                    for (; heard < host.calls.size(); ++heard)
                        if (host.calls[heard].kind == 'v' && host.calls[heard].index == control.index)
                            told.push_back (host.calls[heard].value);

                    // Each report comes back once it is lag reports behind, twice over (from the
                    // host's controller and with a block).
                    for (; echoed + lag < (int) told.size(); ++echoed)
                    {
                        for (int twice = 0; twice < 2; ++twice)
                            p->setParameter (control.index, told[(size_t) echoed]);

                        if (valueNow() != juce::roundToInt (told.back() * (float) control.top))
                            ++pulledBack;
                    }
                }

                ASSERT_GT ((int) told.size(), lag) << "the sweep did not reach the host";
                EXPECT_EQ (pulledBack, 0);

                // Nothing reached the synthesizer: it has every value it reported, and no echo
                // of one is the host's own.
                backend.advanceBy (HostEchoFilter::windowMs);
                const auto bytes = bytesOf (synth.getReceived());
                synth.clearReceived();
                EXPECT_TRUE (bytes.empty()) << bytes.size() << " bytes sent";

                teardown (*p);
            }
        }
    }
}

// A host reads every value back after it restores a project: what it sees then is the restored
// sound. A program the synthesizer loads afterwards tells the host what differs from that sound,
// not from what the host saw before the restore, whether the project kept the sound being edited
// or (an older project) only the bank.
TEST_F (KorbixAudioProcessorTest, AfterARestoreALoadTellsTheHostWhatDiffersFromTheRestoredSound)
{
    constexpr int seenProgram = 9, loadedProgram = 11;

    // Four knobs: what the host saw before the restore, what the project holds, what the program
    // loaded afterwards holds, and whether the host is to be told of that load.
    const struct { int index, seen, project, loaded; bool told; } knobs[] = {
        { 0, 100, 50, 100, true },    // back to what the host saw before the restore
        { 1, 100, 50, 50, false },    // what the restore showed it
        { 2, 100, 100, 100, false },
        { 3, 100, 100, 50, true },
    };

    const struct { const char* what; bool withSound; } projects[] = {
        { "a project with the sound being edited", true },
        { "an older project: the bank only", false },
    };

    for (const auto& project : projects)
    {
        SCOPED_TRACE (project.what);
        auto p = makeProcessor();
        auto& state = p->getState();
        auto& bankA = *state.getBank (0);
        auto seen = bankA.getProgramRecord (seenProgram), restored = seen, loaded = seen;

        for (const auto& k : knobs)
        {
            seen.values[(size_t) k.index + 17] = (juce::int16) (k.seen * 256);
            restored.values[(size_t) k.index + 17] = (juce::int16) (k.project * 256);
            loaded.values[(size_t) k.index + 17] = (juce::int16) (k.loaded * 256);
        }

        bankA.setProgramValues (seenProgram, seen.toArray());
        bankA.setProgramValues (loadedProgram, loaded.toArray());

        // The project, as another instance saved it: the sound in host program 0 and being edited.
        juce::MemoryBlock chunk;
        {
            KorbixAudioProcessor saver (KorbixVariant::main);
            saver.getState().getHostBank().setProgramValues (0, restored.toArray());
            saver.getState().getHostBank().setEditRecord (restored);
            saver.getStateInformation (chunk);
        }

        if (! project.withSound)
            chunk.setSize (51227);   // the bank chunk alone

        // The host has seen the knobs at 100.
        state.selectProgram (0, seenProgram, true, true);
        runMessageLoop();
        received();
        ASSERT_TRUE (std::find (host.calls.begin(), host.calls.end(), HostRecorder::Call { 'v', 0, 100.0f / 255.0f }) != host.calls.end());

        p->setStateInformation (chunk.getData(), (int) chunk.getSize());
        runMessageLoop();
        ASSERT_EQ (state.getParameterValue (17), 50) << "the project's sound was not restored";
        host.calls.clear();

        fromSynth (juce::MidiMessage::programChange (1, loadedProgram));
        ASSERT_EQ (state.getParameterValue (20), 50) << "the program did not arrive";

        std::map<int, float> panelValuesTold;

        for (const auto& call : host.calls)
            if (call.kind == 'v' && call.index < HostParameterMap::firstTouchIndex)
                panelValuesTold[call.index] = call.value;

        std::map<int, float> expected;

        for (const auto& k : knobs)
            if (k.told)
                expected[k.index] = (float) k.loaded / 255.0f;

        EXPECT_EQ (panelValuesTold, expected);
        teardown (*p);
    }
}

// A program chosen on the synthesizer a moment after a control moved: the move's gesture is still
// open, and a host in touch or latch mode would record the program's value as the musician's move.
// The host hears the load's value of that control only after that gesture has ended; a control
// the load leaves alone keeps its gesture to the timeout, and a later move opens a new one.
TEST_F (KorbixAudioProcessorTest, ALoadRightAfterAMoveIsToldOutsideTheMovesGesture)
{
    constexpr int loadedProgram = 11;
    auto p = makeProcessor();
    auto& state = p->getState();
    auto& bankA = *state.getBank (0);
    auto record = bankA.getProgramRecord (loadedProgram);
    record.values[17] = (juce::int16) (60 * 256);    // LFO Rate, moved to 200 just before
    record.values[18] = (juce::int16) (120 * 256);   // host 1, moved to 120: the load leaves it alone
    bankA.setProgramValues (loadedProgram, record.toArray());

    // The host has seen the program the synthesizer starts on.
    state.selectProgram (0, 0, true, true);
    runMessageLoop();
    received();
    host.calls.clear();

    const auto step = [this] (double ms)
    {
        backend.advanceBy (ms);
        ASSERT_TRUE (backend.waitForInputs());
        runMessageLoop();
    };

    synth.movePanel (17, 200);
    synth.movePanel (18, 120);
    step (10);
    synth.sendRaw (juce::MidiMessage::programChange (1, loadedProgram));
    step (20);
    ASSERT_EQ (state.getParameterValue (17), 60) << "the program did not arrive";

    backend.advanceBy (KorbixAudioProcessor::gestureTimeoutMs);
    p->timerCallback();
    synth.movePanel (17, 90);
    step (10);
    backend.advanceBy (KorbixAudioProcessor::gestureTimeoutMs);
    p->timerCallback();

    const auto callsOf = [this] (int index)
    {
        std::vector<HostRecorder::Call> calls;

        for (const auto& c : host.calls)
            if (c.index == index)
                calls.push_back (c);

        return calls;
    };

    using Calls = std::vector<HostRecorder::Call>;
    EXPECT_EQ (callsOf (0), (Calls { { 'b', 0, 0.0f }, { 'v', 0, 200.0f / 255.0f }, { 'e', 0, 0.0f }, { 'v', 0, 60.0f / 255.0f },
                                     { 'b', 0, 0.0f }, { 'v', 0, 90.0f / 255.0f }, { 'e', 0, 0.0f } }));
    EXPECT_EQ (callsOf (1), (Calls { { 'b', 1, 0.0f }, { 'v', 1, 120.0f / 255.0f }, { 'e', 1, 0.0f } }));
    EXPECT_FALSE (p->isTimerRunning());

    teardown (*p);
}

// A control moved on the synthesizer, then a program loaded before the message thread has told the
// host of the move: the program replaced the moved value. The move is neither applied after the
// load (sending the synthesizer the old value into the new program) nor told to the host inside a
// gesture; the host hears the program's value. Every way a load the host did not make can come.
TEST_F (KorbixAudioProcessorTest, AMoveStillQueuedWhenAProgramLoadsDoesNotUndoTheProgram)
{
    constexpr int loadedProgram = 11, dumpSlot = 13;

    const auto sysexOf = [] (const juce::MemoryBlock& dump) { return juce::MidiMessage (dump.getData(), (int) dump.getSize()); };

    using Load = std::function<void (KorbixAudioProcessor&, const ProgramRecord&)>;

    const struct { const char* way; Load load; } loads[] = {
        { "a program change on the synthesizer", [&] (auto&, auto&) { synth.sendRaw (juce::MidiMessage::programChange (1, loadedProgram)); } },
        { "a panel dump from the synthesizer", [&] (auto&, auto& r) { synth.sendRaw (sysexOf (PanelDump::build (r, 0))); } },
        { "a program dump from the synthesizer", [&] (auto&, auto& r) { synth.sendRaw (sysexOf (ProgramDump::build (r, dumpSlot, 0))); } },
        { "a program chosen in the editor", [&] (auto& p, auto&)
          {
              backend.advanceBy (10);
              ASSERT_TRUE (backend.waitForInputs());
              p.getState().selectProgram (0, loadedProgram, true, true);
          } },
    };

    for (const auto& load : loads)
    {
        SCOPED_TRACE (load.way);
        auto p = makeProcessor();
        auto& state = p->getState();
        auto& bankA = *state.getBank (0);
        auto record = bankA.getProgramRecord (loadedProgram);
        record.values[17] = (juce::int16) (60 * 256);   // LFO Rate
        bankA.setProgramValues (loadedProgram, record.toArray());

        state.selectProgram (0, 0, true, true);
        runMessageLoop();
        received();
        host.calls.clear();

        // Both reach the plug-in before the message thread hands anything to the host.
        synth.movePanel (17, 200);
        load.load (*p, record);
        backend.advanceBy (100);
        ASSERT_TRUE (backend.waitForInputs());
        runMessageLoop();

        EXPECT_EQ (state.getParameterValue (17), 60);

        std::vector<HostRecorder::Call> lfoRateCalls;

        for (const auto& c : host.calls)
            if (c.index == 0)
                lfoRateCalls.push_back (c);

        EXPECT_EQ (lfoRateCalls, (std::vector<HostRecorder::Call> { { 'v', 0, 60.0f / 255.0f } }));

        const auto bytes = received();

        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            EXPECT_FALSE (bytes[i] == 0xB0 && (bytes[i + 1] == 3 || bytes[i + 1] == 35)) << "LFO Rate sent to the synthesizer";

        teardown (*p);
    }
}

// A program the host did not load itself changes up to 32 panel values behind its back: the
// host is told each value that changed, outside any gesture, so that its view and the starting
// point of what it records follow the synthesizer.
TEST_F (KorbixAudioProcessorTest, ALoadTheHostDidNotMakeTellsItTheChangedPanelValues)
{
    constexpr int knownProgram = 9, loadedProgram = 11, dumpSlot = 13;

    const auto sysexOf = [] (const juce::MemoryBlock& dump) { return juce::MidiMessage (dump.getData(), (int) dump.getSize()); };

    using Load = std::function<void (KorbixAudioProcessor&, const ProgramRecord&)>;

    const struct { const char* way; Load load; } loads[] = {
        { "a program change on the synthesizer", [&] (auto&, auto&) { fromSynth (juce::MidiMessage::programChange (1, loadedProgram)); } },
        { "a panel dump from the synthesizer", [&] (auto&, auto& r) { fromSynth (sysexOf (PanelDump::build (r, 0))); } },
        { "a program dump from the synthesizer", [&] (auto&, auto& r) { fromSynth (sysexOf (ProgramDump::build (r, dumpSlot, 0))); } },
        { "a program chosen in the editor", [&] (auto& p, auto&) { p.getState().selectProgram (0, loadedProgram, true, true); runMessageLoop(); } },
    };

    for (const auto& load : loads)
    {
        SCOPED_TRACE (load.way);
        auto p = makeProcessor();
        auto& state = p->getState();
        auto& bankA = *state.getBank (0);

        // The loaded program differs from the known one in 32 panel values: every knob, a
        // selector, an octave and a switch.
        const auto known = bankA.getProgramRecord (knownProgram);
        auto loaded = known;
        std::vector<int> changed;

        for (int internal = 17; internal <= 45; ++internal)
        {
            loaded.values[(size_t) internal] = (juce::int16) ((((((juce::uint16) known.values[(size_t) internal]) >> 8) + 37 + internal) % 256) << 8);
            changed.push_back (internal - 17);
        }

        loaded.values[47] = (juce::int16) ((known.values[47] + 1) % 6);
        loaded.values[53] = (juce::int16) ((known.values[53] + 2) % 6);
        loaded.values[61] = (juce::int16) (1 - known.values[61]);
        changed.insert (changed.end(), { 47 - 17, 53 - 17, 61 - 17 });
        ASSERT_EQ (changed.size(), 32u);
        bankA.setProgramValues (loadedProgram, loaded.toArray());

        // The host has seen the known program's values.
        state.selectProgram (0, knownProgram, true, true);
        runMessageLoop();
        received();
        host.calls.clear();

        load.load (*p, loaded);
        ASSERT_EQ (state.getHostBank().getEditValue (17), loaded.values[17]) << "the program did not arrive";

        std::map<int, int> valuesTold;

        for (const auto& call : host.calls)
        {
            if (call.index >= HostParameterMap::firstTouchIndex)
                continue;

            EXPECT_EQ (call.kind, 'v') << "a gesture around panel parameter " << call.index;

            if (call.kind == 'v')
            {
                ++valuesTold[call.index];
                EXPECT_FLOAT_EQ (call.value, hostValueOf (call.index, loaded.values[(size_t) call.index + 17])) << call.index;
            }
        }

        for (const auto index : changed)
            EXPECT_EQ (valuesTold[index], 1) << "panel parameter " << index;

        EXPECT_EQ (valuesTold.size(), changed.size()) << "only what changed";

        // Nothing of this goes back to the synthesizer, neither now nor with the host's echo.
        received();

        for (const auto index : changed)
            p->setParameter (index, hostValueOf (index, loaded.values[(size_t) index + 17]));

        EXPECT_TRUE (received().empty());
        teardown (*p);
    }
}

// A program whose touch surface sends X on controller 1 (the mod wheel's): after the synthesizer
// changes to it, the host hears the axis as the touch parameter, and the mod wheel stays where it
// was; a program without that axis gives controller 1 back to the mod wheel.
TEST_F (KorbixAudioProcessorTest, ATouchAxisOnControllerOneIsTheTouchSurfacesAfterAProgramChange)
{
    auto p = makeProcessor();
    auto& state = p->getState();
    auto& bankA = *state.getBank (0);

    bankA.setProgramValues (5, withTouchControllers (bankA.getProgramRecord (5), { 1, 90, 91, 92 }).toArray());
    bankA.setProgramValues (6, withTouchControllers (bankA.getProgramRecord (6), { 89, 90, 91, 92 }).toArray());

    const auto callsFor = [this] (int index)
    {
        std::vector<HostRecorder::Call> found;
        std::copy_if (host.calls.begin(), host.calls.end(), std::back_inserter (found), [index] (auto& c) { return c.index == index; });
        return found;
    };

    fromSynth (juce::MidiMessage::programChange (1, 5));
    ASSERT_EQ (state.getTouchControllers().x, 1);
    takeEvents (state);
    host.calls.clear();

    fromSynth (juce::MidiMessage::controllerEvent (1, 1, 77));

    EXPECT_EQ (callsFor (52), (std::vector<HostRecorder::Call> { { 'b', 52, 0.0f }, { 'v', 52, 77.0f / 127.0f } }));
    EXPECT_TRUE (callsFor (HostParameterMap::modWheelIndex).empty());
    EXPECT_EQ (state.getParameterValue (69), 77);
    EXPECT_EQ (p->getMappingValue (HostParameterMap::modWheelIndex), 0);
    EXPECT_FALSE (takeEvents (state).contains (MidiCntrEvent::channelEvent (0xB0, 1, 77))) << "the editor's mod wheel stays";

    fromSynth (juce::MidiMessage::programChange (1, 6));
    host.calls.clear();
    fromSynth (juce::MidiMessage::controllerEvent (1, 1, 33));

    EXPECT_EQ (callsFor (HostParameterMap::modWheelIndex),
               (std::vector<HostRecorder::Call> { { 'b', 58, 0.0f }, { 'v', 58, 33.0f / 127.0f }, { 'e', 58, 0.0f } }));
    EXPECT_EQ (p->getMappingValue (HostParameterMap::modWheelIndex), 33);
    EXPECT_EQ (state.getParameterValue (69), 77);

    teardown (*p);
}

// Steps and the discrete flag of every parameter, from the host parameter table's ranges: a
// selector or switch of the panel, the program and the bank step through range + 1 values; the
// knobs, the touch surface and the MIDI stand-ins are continuous, with as many values.
TEST_F (KorbixAudioProcessorTest, SteppedParametersSayHowManyValuesTheyHave)
{
    auto p = makeProcessor();

    const struct { int from, to, positions; bool discrete; } spans[] = {
        { 0, 28, 256, false },
        { 29, 29, 4, true },    // LFO Sync
        { 30, 31, 8, true },    // Wheel Src, Wheel Dst
        { 32, 32, 4, true },    // Wheel Shaping
        { 33, 34, 8, true },    // Pedal Src, Pedal Dst
        { 35, 35, 4, true },    // Pedal Shaping
        { 36, 38, 8, true },    // the octaves
        { 39, 51, 2, true },    // the switches
        { 52, 55, 128, false }, // the touch surface
        { 56, 56, 128, true },  // program
        { 57, 88, 128, false },
        { 89, 89, 7, true },    // bank
        { 90, 312, 128, false },
        { 313, 313, 16384, false },
        { 314, 314, 128, false },
    };

    int covered = 0;

    for (const auto& s : spans)
    {
        for (int index = s.from; index <= s.to; ++index, ++covered)
        {
            EXPECT_EQ (p->getParameterNumSteps (index), s.positions) << index;
            EXPECT_EQ (p->isParameterDiscrete (index), s.discrete) << index;
        }
    }

    ASSERT_EQ (covered, HostParameterMap::numParameters);

    for (const auto index : { -1, 315, 1000 })
    {
        EXPECT_EQ (p->getParameterNumSteps (index), juce::AudioProcessor::getDefaultNumParameterSteps()) << index;
        EXPECT_FALSE (p->isParameterDiscrete (index)) << index;
    }

    teardown (*p);
}

// "Pedal Dst" chooses from the same destinations as "Wheel Dst", and names them alike, including
// the two unnamed values a loaded program may hold.
TEST_F (KorbixAudioProcessorTest, PedalDestinationsShowTheirNamesAsTheWheelsDo)
{
    auto p = makeProcessor();
    auto& edit = p->getState().getHostBank();

    const char* const names[] = { "", "", "LFO/PGM", "WAVE", "FILTER", "OSC 3", "OSC 2", "PITCH" };

    for (int value = 0; value < (int) std::size (names); ++value)
    {
        edit.setEditValue (48, (juce::int16) value);   // Wheel Dst
        edit.setEditValue (51, (juce::int16) value);   // Pedal Dst
        EXPECT_EQ (p->getParameterText (31), juce::String (names[value])) << value;
        EXPECT_EQ (p->getParameterText (34), juce::String (names[value])) << value;
    }

    EXPECT_EQ (p->getParameterName (34), "Pedal Dst");
    teardown (*p);
}

// A control the synthesizer reports every 100 ms stays one gesture while it moves, and its gesture
// ends once, when it has been still for the whole timeout; another parameter changed once in the
// middle ends on its own time. The clock is the MIDI devices' virtual one, the timer's ticks are
// called by hand.
TEST_F (KorbixAudioProcessorTest, AGestureEndsOnlyWhenItsParameterHasBeenStillForTheTimeout)
{
    auto p = makeProcessor();
    auto& handler = p->getState().getHandler();
    constexpr int timeout = KorbixAudioProcessor::gestureTimeoutMs;
    constexpr int tick = KorbixAudioProcessor::gestureTickMs;

    const auto count = [this] (char kind, int index)
    {
        return (int) std::count_if (host.calls.begin(), host.calls.end(), [&] (auto& c) { return c.kind == kind && c.index == index; });
    };

    constexpr int lastMove = 1000, otherMove = 300;
    int endedAt = -1, otherEndedAt = -1;

    for (int t = 0; t <= lastMove + 3 * timeout; t += tick)
    {
        if (t <= lastMove && t % 100 == 0)
            handler.postParameterChange (0, (float) (t / 10) / 255.0f);

        if (t == otherMove)
            handler.postParameterChange (1, 0.5f);

        runMessageLoop();
        p->timerCallback();

        if (endedAt < 0 && count ('e', 0) > 0)
            endedAt = t;

        if (otherEndedAt < 0 && count ('e', 1) > 0)
            otherEndedAt = t;

        // While it moves, and until it has been still long enough, one gesture stays open.
        EXPECT_EQ (count ('b', 0), 1) << t;

        if (t < lastMove + timeout)
        {
            EXPECT_EQ (count ('e', 0), 0) << t;
        }

        backend.advanceBy (tick);
    }

    EXPECT_EQ (count ('v', 0), lastMove / 100 + 1);
    EXPECT_EQ (endedAt, lastMove + timeout);
    EXPECT_EQ (count ('e', 0), 1);
    EXPECT_EQ (count ('b', 1), 1);
    EXPECT_EQ (otherEndedAt, otherMove + timeout);
    EXPECT_EQ (count ('e', 1), 1);
    EXPECT_FALSE (p->isTimerRunning()) << "nothing left to end";

    // A tick a moment before the timeout ends nothing.
    host.calls.clear();
    handler.postParameterChange (2, 0.25f);
    runMessageLoop();
    backend.advanceBy (timeout - 1);
    p->timerCallback();
    EXPECT_EQ (count ('e', 2), 0);
    backend.advanceBy (1);
    p->timerCallback();
    EXPECT_EQ (count ('e', 2), 1);

    teardown (*p);
}

//==============================================================================
TEST_F (KorbixAudioProcessorTest, SampleRateCodesAndEditorSizes)
{
    const struct { int rate, code; } rates[] = {
        { 44100, 0 }, { 48000, 1 }, { 88200, 2 }, { 96000, 3 }, { 176400, 4 }, { 192000, 5 }, { 32000, 0 }, { 0, 0 }, { 44101, 0 },
    };
    for (const auto& r : rates)
        EXPECT_EQ (KorbixAudioProcessor::getSampleRateCode (r.rate), r.code) << r.rate;

    const struct { int width; juce::Point<int> size; } sizes[] = {
        { 0, { 978, 480 } }, { 1029, { 978, 480 } }, { 1030, { 1128, 554 } }, { 1159, { 1128, 554 } }, { 1160, { 1279, 628 } },
        { 1289, { 1279, 628 } }, { 1290, { 1354, 665 } }, { 1409, { 1354, 665 } }, { 1410, { 1505, 739 } }, { 4000, { 1505, 739 } },
    };
    for (const auto& s : sizes)
        EXPECT_EQ (KorbixAudioProcessor::getDefaultEditorSize (s.width), s.size) << s.width;

    // No display here: the design size, not a crash.
    auto p = makeProcessor();
    EXPECT_EQ (p->editorWidth, 1505);
    EXPECT_EQ (p->editorHeight, 739);

    p->prepareToPlay (48000.0, 64);
    EXPECT_EQ (p->getState().sampleRateCode.load(), 1);
    p->prepareToPlay (44100.7, 64);
    EXPECT_EQ (p->getState().sampleRate.load(), 44100);
    EXPECT_EQ (p->getState().sampleRateCode.load(), 0);
    EXPECT_EQ (p->getLatencySamples(), 0);
    teardown (*p);
}

// A host may construct the plug-in on a thread of its own, where asking for the displays is
// unsafe: the processor is built there all the same, at the design size. The tests run with no
// display, so a stand-in narrower than the design shows which thread asked for it.
TEST_F (KorbixAudioProcessorTest, ConstructedOffTheMessageThreadItTakesTheDesignSize)
{
    const DisplayStandIn narrowScreen (1200);

    // On the message thread the display is asked: the size for a 1200-pixel-wide user area.
    {
        const KorbixAudioProcessor p (KorbixVariant::main);
        ASSERT_EQ (p.editorWidth, 1279);
        ASSERT_EQ (p.editorHeight, 628);
    }

    std::unique_ptr<KorbixAudioProcessor> p;
    std::thread ([&p] { p = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main); }).join();
    ASSERT_NE (p, nullptr);

    EXPECT_EQ (p->editorWidth, 1505);
    EXPECT_EQ (p->editorHeight, 739);
}

// After a restored project, a rename or a replaced host program the host's program list is stale:
// the host is told, later, on the message thread, whichever thread made the change.
TEST_F (KorbixAudioProcessorTest, TheHostIsToldOfChangedProgramNamesOnTheMessageThread)
{
    auto p = makeProcessor();
    runMessageLoop();

    juce::MemoryBlock bankState, programState;
    p->getStateInformation (bankState);
    p->getCurrentProgramStateInformation (programState);

    const struct { const char* what; std::function<void()> change; } cases[] = {
        { "rename",           [&] { p->changeProgramName (3, "Renamed"); } },
        { "restored project", [&] { p->setStateInformation (bankState.getData(), (int) bankState.getSize()); } },
        { "restored program", [&] { p->setCurrentProgramStateInformation (programState.getData(), (int) programState.getSize()); } },
        { "restored on the host's own thread",
          [&] { std::thread ([&] { p->setStateInformation (bankState.getData(), (int) bankState.getSize()); }).join(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.programChanges = 0;
        p->namesTold = 0;
        c.change();
        EXPECT_EQ (host.programChanges, 0) << "never from inside the call";
        EXPECT_EQ (p->namesTold, 0);
        runMessageLoop();
        EXPECT_EQ (host.programChanges, 1);
        EXPECT_EQ (p->namesTold, 1) << "the host's program list is told as well";
    }

    EXPECT_FALSE (host.programChangeOffMessageThread);
    EXPECT_FALSE (p->namesToldOffMessageThread);

    // Damaged data changes nothing, and nothing is announced.
    host.programChanges = 0;
    p->namesTold = 0;
    p->setStateInformation ("junk", 4);
    runMessageLoop();
    EXPECT_EQ (host.programChanges, 0);
    EXPECT_EQ (p->namesTold, 0);
    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, PreparingDropsNotesTheHostHasNotTaken)
{
    auto p = makeProcessor();
    auto& state = p->getState();

    for (const auto prepare : { true, false })
    {
        {
            const juce::ScopedLock sl (state.getLock());
            state.pendingMidi.add (0x90, 60, 90, 0.0);
        }

        if (prepare)
            p->prepareToPlay (44100.0, 256);
        else
            p->releaseResources();

        const juce::ScopedLock sl (state.getLock());
        EXPECT_TRUE (state.pendingMidi.isEmpty());
    }

    teardown (*p);
}

TEST_F (KorbixAudioProcessorTest, ChangesStillQueuedWhenTheProcessorGoesAreDropped)
{
    auto p = makeProcessor();
    p->getState().getHandler().postParameterChange (3, 0.5f);
    p->setParameter (0, 0.25f);   // opens no timer: only the dispatcher does
    teardown (*p);
    p.reset();

    runMessageLoop();   // the change message must find nobody
    EXPECT_TRUE (host.calls.empty());
}

TEST_F (KorbixAudioProcessorTest, BothVariantsPassMonoAudioThrough)
{
    for (const auto v : { KorbixVariant::main, KorbixVariant::control })
    {
        auto p = makeProcessor (v);
        p->setRateAndBufferSizeDetails (96000.0, 128);
        p->prepareToPlay (96000.0, 128);

        juce::AudioBuffer<float> buffer (1, 128);
        for (int i = 0; i < 128; ++i)
            buffer.setSample (0, i, 0.001f * (float) i - 0.05f);
        const juce::AudioBuffer<float> expected (buffer);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        p->processBlock (buffer, midi);

        for (int i = 0; i < 128; ++i)
            ASSERT_EQ (buffer.getSample (0, i), expected.getSample (0, i)) << i;

        EXPECT_EQ (p->getState().sampleRateCode.load(), 3);
        EXPECT_EQ (p->getName(), "Stelvar Korbix");
        p->releaseResources();
        teardown (*p);
    }
}
} // namespace

namespace
{
// Host automation on an audio thread, panel moves arriving on the MIDI input thread and the
// dispatcher on the message thread, all at once: run under ThreadSanitizer for the races.
TEST (KorbixAudioProcessorThreads, AutomationRunsBesideTheDispatcherAndMidiInput)
{
    TempHome::clear();
    SynthOnTestPorts rig (TestMidiBackend::ClockMode::realTime);
    auto& backend = rig.backend;
    auto& synth = rig.synth;

    HostRecorder host;
    {
        KorbixAudioProcessor p (KorbixVariant::main);
        auto& state = p.getState();
        selectSynthPorts (state);
        p.addListener (&host);
        p.setRateAndBufferSizeDetails (48000.0, 64);
        p.prepareToPlay (48000.0, 64);

        std::atomic<bool> stop { false };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (1, 64);
            juce::MidiBuffer midi;
            int block = 0;

            while (! stop.load())
            {
                for (const auto index : { 0, 5, 29, 40, 52, 56, 64, 89, 313 })
                    p.setParameter (index, (float) ((block * 7 + index) % 100) / 99.0f);

                buffer.clear();
                p.processBlock (buffer, midi);
                ++block;
            }
        });

        std::thread panel ([&]
        {
            for (int i = 0; ! stop.load(); ++i)
            {
                synth.movePanel (17 + i % 40, i % 2);
                juce::Thread::sleep (1);
            }
        });

        const auto end = juce::Time::getMillisecondCounter() + 300;

        while (juce::Time::getMillisecondCounter() < end)
        {
            for (int i = 0; i < 20; ++i)
                p.getState().getHandler().postParameterChange (i % 60, (float) (i % 3) / 2.0f);

            runMessageLoop();
            p.timerCallback();

            // The message thread reads what the host reads.
            for (int index = 0; index < 315; index += 13)
                juce::ignoreUnused (p.getParameter (index), p.getParameterText (index));

            juce::Thread::sleep (2);
        }

        stop = true;
        audio.join();
        panel.join();
        backend.waitForInputs();
        runMessageLoop();
        p.removeListener (&host);
    }

    EXPECT_FALSE (host.calls.empty());
}
} // namespace
