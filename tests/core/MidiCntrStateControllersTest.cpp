// The hub's panel parameters on the wire, both ways, against the simulated synthesizer.

#include <gtest/gtest.h>
#include "HostParameterMap.h"
#include "MidiCntrState.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
class HubControllerTest : public ::testing::Test
{
protected:
    HubControllerTest()
    {
        selectSynthPorts (hub);
    }

    static TestMidiBackend& makeBackend (TestMidiBackend& b)
    {
        TempHome::clear();
        return addSynthPorts (b);
    }

    std::vector<int> received()
    {
        backend.advanceBy (50);
        std::vector<int> bytes;

        for (const auto& m : synth.getReceived())
            bytes.insert (bytes.end(), m.getRawData(), m.getRawData() + m.getRawDataSize());

        synth.clearReceived();
        return bytes;
    }

    /** Sends controllers from the synthesizer and returns what reached the change queue. */
    std::vector<std::pair<int, float>> fromSynth (std::initializer_list<std::pair<int, int>> controllers)
    {
        for (const auto& [number, value] : controllers)
            synth.sendRaw (juce::MidiMessage::controllerEvent (1, number, value));

        backend.advanceBy (50);
        EXPECT_TRUE (backend.waitForInputs());

        juce::Array<int> indices;
        juce::Array<float> values;
        hub.getHandler().takeChanges (indices, values);

        std::vector<std::pair<int, float>> changes;
        for (int i = 0; i < indices.size(); ++i)
            changes.emplace_back (indices[i], values[i]);

        return changes;
    }

    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { makeBackend (backend) };
    SimulatedSynth synth { backend, "synth-in", "synth-out" };
    MidiCntrState hub;
};

using Changes = std::vector<std::pair<int, float>>;

TEST_F (HubControllerTest, SendsPanelParametersAsTheirControllers)
{
    hub.setTouchControllers ({ 12, -1, -1, -1 });

    const struct { int parameter, value; std::vector<int> bytes; } cases[] = {
        { 17, 255, { 0xB0, 0x03, 0x7F, 0xB0, 0x23, 0x40 } },
        { 17, 254, { 0xB0, 0x03, 0x7F, 0xB0, 0x23, 0x00 } },
        { 17, 1, { 0xB0, 0x03, 0x00, 0xB0, 0x23, 0x40 } },
        { 36, 100, {} },
        { 16, 1, {} },
        { 73, 1, {} },
        { 58, 1, { 0xB0, 79, 0 } },
        { 58, 0, { 0xB0, 79, 127 } },
        { 53, 5, { 0xB0, 74, 80 } },
        { 46, 3, { 0xB0, 67, 96 } },
        { 69, 100, { 0xB0, 0x0C, 0x64 } },
        { 70, 100, {} },   // no Y controller in this program
    };

    for (const auto& c : cases)
    {
        hub.sendParameter (c.parameter, c.value);
        EXPECT_EQ (received(), c.bytes) << "parameter " << c.parameter << " value " << c.value;
    }
}

// A program's touch numbers are 16-bit values: only 1..119 make an axis controller, and no other
// value may pass for the number in its low bits, neither going out nor coming in.
TEST_F (HubControllerTest, OnlyAStoredTouchNumberOf1To119IsTheAxissController)
{
    constexpr int spare = 90;   // carries no panel parameter: a controller the axis does not own reaches the host as itself

    const struct { int stored; bool usable; } cases[] = {
        { 1, true }, { spare, true }, { 119, true },
        { 0, false }, { 120, false }, { 127, false }, { -1, false }, { 128, false },
        { spare + 128, false }, { spare + 256, false }, { spare - 256, false }, { -32768 + spare, false },
    };

    auto& bank = *hub.getBank (0);
    const auto heard = 20.0f / 127.0f;

    for (const auto& c : cases)
    {
        auto record = bank.getProgramRecord (5);
        record.values[(size_t) ProgramRecord::touchXControllerIndex] = (juce::int16) c.stored;
        bank.setProgramValues (5, record.toArray());
        hub.selectProgram (0, 5, false, false);

        hub.sendParameter (69, 100);
        EXPECT_EQ (received(), (c.usable ? std::vector<int> { 0xB0, c.stored, 100 } : std::vector<int>())) << "stored " << c.stored;

        if ((c.stored & 0x7f) == spare)
        {
            const auto hostIndex = c.usable ? 52 : HostParameterMap::firstControllerIndex + spare;
            EXPECT_EQ (fromSynth ({ { spare, 20 } }), (Changes { { hostIndex, heard } })) << "stored " << c.stored;
        }
    }
}

// Each axis reads back its own number, whatever the others hold; a number outside 0..127 never
// reads back as one inside it.
TEST_F (HubControllerTest, TouchNumbersReadBackWholeAndNothingOutside0To127BecomesAController)
{
    const std::array<int, 4> others { 5, 119, 0, 127 };
    int wrong = 0;
    juce::String first;

    for (size_t axis = 0; axis < others.size(); ++axis)
    {
        for (int stored = -32768; stored <= 32767; ++stored)
        {
            auto numbers = others;
            numbers[axis] = stored;
            hub.setTouchControllers ({ numbers[0], numbers[1], numbers[2], numbers[3] });

            const auto touch = hub.getTouchControllers();
            auto expected = numbers;
            const std::array<int, 4> read { touch.x, touch.y, touch.a, touch.gate };

            // Outside 0..127 any number outside 0..127 will do.
            if (! juce::isPositiveAndBelow (stored, 128) && ! juce::isPositiveAndBelow (read[axis], 128))
                expected[axis] = read[axis];

            if (read != expected && wrong++ == 0)
                first = "axis " + juce::String ((int) axis) + " stored " + juce::String (stored) + " read "
                          + juce::String (read[0]) + " " + juce::String (read[1]) + " " + juce::String (read[2]) + " " + juce::String (read[3]);
        }
    }

    EXPECT_EQ (wrong, 0) << first;
}

TEST_F (HubControllerTest, ARepeatGoesOutOnceAndTheChannelIsTheSynthesizers)
{
    hub.sendParameter (45, 128);
    hub.sendParameter (45, 128);
    EXPECT_EQ (received(), (std::vector<int> { 0xB0, 7, 64, 0xB0, 39, 0 }));

    hub.midiChannel = 5;
    hub.sendParameter (56, 1);
    EXPECT_EQ (received(), (std::vector<int> { 0xB4, 77, 127 }));
}

TEST_F (HubControllerTest, ReportsTheSynthesizersPanelMovesAsHostChanges)
{
    EXPECT_EQ (fromSynth ({ { 35, 64 } }), Changes {});                       // no high half yet
    EXPECT_EQ (fromSynth ({ { 3, 127 }, { 35, 64 } }), (Changes { { 0, 1.0f } }));
    EXPECT_EQ (fromSynth ({ { 35, 0 } }), (Changes { { 0, 254.0f / 255.0f } }));
    EXPECT_EQ (fromSynth ({ { 4, 10 }, { 36, 0 } }), Changes {});
    EXPECT_EQ (fromSynth ({ { 79, 127 }, { 79, 100 } }), (Changes { { 41, 0.0f }, { 41, 1.0f } }));
    EXPECT_EQ (fromSynth ({ { 67, 95 }, { 68, 95 } }), (Changes { { 29, 2.0f / 3.0f }, { 30, 5.0f / 7.0f } }));
    EXPECT_EQ (fromSynth ({ { 74, 96 }, { 76, 127 } }), (Changes { { 36, 6.0f / 7.0f }, { 38, 1.0f } }));
    // Not panel controllers: they reach the host as plain controller parameters.
    const auto v = 5.0f / 127.0f;
    EXPECT_EQ (fromSynth ({ { 2, 5 }, { 33, 5 }, { 64, 5 }, { 66, 5 }, { 100, 5 } }),
               (Changes { { 59, v }, { 90, v }, { 121, v }, { 123, v }, { 157, v } }));

    // The port is the synthesizer's own: its panel controllers count on any channel.
    synth.sendRaw (juce::MidiMessage::controllerEvent (2, 67, 127));
    EXPECT_EQ (fromSynth ({}), (Changes { { 29, 1.0f } }));
}

TEST_F (HubControllerTest, ReportsOnlyIndicesThatHaveAHostParameter)
{
    hub.postParameterToHost (17, 255);
    hub.postParameterToHost (72, 127);
    hub.postParameterToHost (5, 1);      // a pot map value
    hub.postParameterToHost (80, 1);     // an advanced setting: would land on "CC# 6"
    hub.postParameterToHost (250, 1);
    hub.postHostParameter (89, 3);
    hub.postHostParameter (315, 3);
    hub.postHostParameter (-1, 3);

    juce::Array<int> indices;
    juce::Array<float> values;
    hub.getHandler().takeChanges (indices, values);
    EXPECT_EQ (indices, (juce::Array<int> { 0, 55, 89 }));
    EXPECT_EQ (values, (juce::Array<float> { 1.0f, 1.0f, 0.5f }));
}
} // namespace

// A value chosen again reaches the synthesizer whenever something since may have changed what it
// holds: the editor shows a switch on, so the synthesizer must play it on.
TEST_F (HubControllerTest, AValueChosenAgainGoesOutWheneverTheSynthesizerMayHoldAnotherSince)
{
    using Between = std::function<void()>;

    struct Case
    {
        const char* what;
        Between between;
        bool sentAgain;
    };

    const auto hostMidi = [this] (const juce::MidiMessage& m)
    {
        juce::MidiBuffer block;
        block.addEvent (m, 0);
        hub.processHostMidi (block, 512, 44100);
    };

    const std::vector<Case> cases
    {
        { "nothing between: a true repeat is held back", [] {}, false },
        { "a note between changes no value",
          [this] { hub.sendNoteOn (1, 60, 100, false); hub.sendNoteOff (1, 60, false); }, false },
        { "a program change the plug-in sends", [this] { hub.selectProgram (0, 5, true, false); }, true },
        { "the host's program parameter",
          [this] { hub.sendHostParameter (HostParameterMap::programIndex, 6); }, true },
        { "a program change in the host's MIDI", [&] { hostMidi (juce::MidiMessage::programChange (1, 7)); }, true },
        { "the same knob turned on the synthesizer's panel",
          [this] { synth.movePanel (56, 0); backend.advanceBy (50); EXPECT_TRUE (backend.waitForInputs()); }, true },
        { "a program change on the synthesizer's panel",
          [this] { synth.sendProgramChange (8); backend.advanceBy (50); EXPECT_TRUE (backend.waitForInputs()); }, true },
        { "a dump the synthesizer sends of its own accord", [this]
          {
              const auto packed = synth.getEditBuffer();
              std::vector<juce::uint8> dump { 0xf0, 0x04, 0x01, 0x00, 0x02 };
              dump.insert (dump.end(), packed.begin(), packed.end());
              dump.push_back (0xf7);
              synth.sendRaw (juce::MidiMessage (dump.data(), (int) dump.size()));
              backend.advanceBy (100);
              EXPECT_TRUE (backend.waitForInputs());
          }, true },
        { "the output let go of and chosen again",
          [this] { hub.selectOutputPort (0); hub.selectOutputPort (hub.findOutputPort ("Stelvar Out")); }, true },
    };

    for (const auto& c : cases)
    {
        hub.sendParameter (56, 1);
        received();

        c.between();
        received();

        hub.sendParameter (56, 1);
        const auto expected = c.sentAgain ? std::vector<int> { 0xB0, 77, 127 } : std::vector<int>();
        EXPECT_EQ (received(), expected) << c.what;

        // The next case starts from the switch off on the wire.
        hub.sendParameter (56, 0);
        received();
    }

    // On another channel the same bytes are another message.
    hub.sendParameter (56, 1);
    received();
    hub.midiChannel = 2;
    hub.sendParameter (56, 1);
    EXPECT_EQ (received(), (std::vector<int> { 0xB1, 77, 127 }));
}
