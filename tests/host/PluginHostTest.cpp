// Loads each built bundle the way a VST3 host does and checks what a host sees.

#include <gtest/gtest.h>
#include <map>
#include <juce_audio_processors/juce_audio_processors.h>
#include "HostTestSupport.h"
#include "HostParameterMap.h"


namespace
{
using HostTest::runMessagesFor;
using HostTest::findById;

struct BundleCase
{
    const char* bundlePath;
    const char* name;
    const char* category;
    bool isInstrument;
};

const BundleCase bundles[] = {
    { KORBIX_INSTRUMENT_BUNDLE, "Stelvar Korbix", "Instrument|Synth", true },
    { KORBIX_CONTROL_BUNDLE, "Stelvar Korbix Control", "Fx", false },
};

class PluginHostTest : public ::testing::TestWithParam<BundleCase>
{
protected:
    std::unique_ptr<juce::PluginDescription> scan()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, GetParam().bundlePath);
        if (found.size() != 1)
        {
            ADD_FAILURE() << "expected one plug-in class in " << GetParam().bundlePath << ", found " << found.size();
            return {};
        }
        return std::make_unique<juce::PluginDescription> (*found[0]);
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& d)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (d, 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    /** The bundle's one plug-in, scanned and instantiated (null after a reported failure). */
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        const auto d = scan();
        return d != nullptr ? instantiate (*d) : nullptr;
    }

    juce::VST3PluginFormat format;
};

TEST_P (PluginHostTest, DescriptionIsWhatAHostStores)
{
    const auto d = scan();
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->name, GetParam().name);
    EXPECT_EQ (d->category, GetParam().category);
    EXPECT_EQ (d->manufacturerName, "Zarn Zazir");
    EXPECT_EQ (d->version, "3.0.2");
    EXPECT_EQ (d->isInstrument, GetParam().isInstrument);
    EXPECT_EQ (d->pluginFormatName, "VST3");
    EXPECT_EQ (d->numInputChannels, 1);
    EXPECT_EQ (d->numOutputChannels, 1);
}

TEST_P (PluginHostTest, InstanceHasMonoBusesAndMidiBothWays)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_TRUE (p->producesMidi());
    EXPECT_EQ (p->getTotalNumInputChannels(), 1);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 1);
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST_P (PluginHostTest, RunsBlocksPassingAudioThrough)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    p->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.25f * std::sin (0.01f * (float) (block * 256 + i)));

        juce::AudioBuffer<float> expected (buffer);
        midi.clear();
        p->processBlock (buffer, midi);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_FLOAT_EQ (buffer.getSample (0, i), expected.getSample (0, i)) << "block " << block << " sample " << i;
    }

    p->releaseResources();
}

TEST_P (PluginHostTest, HostMidiIsNeverEchoedBack)
{
    // The host's MIDI goes on to the synthesizer (or nowhere): what comes back to the host is
    // only what the synthesizer played, and none is connected here.
    auto p = load();
    ASSERT_NE (p, nullptr);

    p->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block % 12, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60 + block % 12), 128);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 300), 64);
        midi.addEvent (juce::MidiMessage::programChange (1, block % 128), 200);

        buffer.clear();
        p->processBlock (buffer, midi);
        ASSERT_TRUE (midi.isEmpty()) << "block " << block;
    }

    p->releaseResources();
}

TEST_P (PluginHostTest, ListsThe315ParametersUnderTheirOwnIds)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    const struct { int id; const char* name; } named[] = {
        { 0, "LFO Rate" }, { 56, "PROGRAM" }, { 57, "CC# 0" }, { 58, "MOD WHEEL" }, { 64, "VOLUME" }, { 89, "BANK" },
        { 90, "CC# 33" }, { 184, "CC# 127" }, { 185, "AT# 0" }, { 312, "AT# 127" }, { 313, "PITCHBEND" }, { 314, "CHANNELPRESS" },
    };

    for (int id = 0; id < 315; ++id)
    {
        auto* param = findById (*p, id);
        ASSERT_NE (param, nullptr) << "parameter " << id;
        EXPECT_TRUE (param->isAutomatable()) << id;
        EXPECT_FALSE (param->getName (128).isEmpty()) << id;
    }

    for (const auto& n : named)
        EXPECT_EQ (findById (*p, n.id)->getName (128), juce::String (n.name)) << n.id;

    // The wrapper's own parameters come after ours.
    if (auto* next = findById (*p, 315))
    {
        EXPECT_EQ (next->getName (128), "Bypass");
    }

    // Default value texts, read through the plug-in's controller.
    const struct { int id; const char* text; } texts[] = {
        { 64, "100" }, { 89, "A" }, { 57, "0" }, { 313, "0" }, { 314, "0" },
    };

    for (const auto& t : texts)
        EXPECT_EQ (findById (*p, t.id)->getCurrentValueAsText(), juce::String (t.text)) << t.id;

    EXPECT_TRUE (findById (*p, 56)->getCurrentValueAsText().startsWith ("A:001 "));
    EXPECT_FLOAT_EQ (findById (*p, 64)->getValue(), 100.0f / 127.0f);

    // The panel parameters start at the init program's values, each shown by its own kind of text.
    const char* const panelTexts[] = {
        "155", "104", "22", "0", "0", "0", "176", "176", "176", "0",                         // 0..9
        "128", "128", "128", "128", "128", "128", "0", "64", "255", "128",                   // 10..19
        "0", "0", "255", "160", "0", "0", "255", "160", "192",                                // 20..28
        "ENV GATE", "", "", "ON / PGM", "OSC 3", "OSC 3", "ON / PGM", "1o", "1o", "1o",        // 29..38
        "OFF", "OFF", "ON", "HI", "OFF", "ON", "OFF", "OFF", "OFF",                           // 39..47
        "DUAL LOWPASS", "KEYBOARD", "RELEASE OFF", "GLIDE OFF",                               // 48..51
        "0", "0", "0", "0",                                                                   // 52..55
    };
    static_assert (std::size (panelTexts) == HostParameterMap::numPanelParameters);

    for (int id = 0; id < HostParameterMap::numPanelParameters; ++id)
        EXPECT_EQ (findById (*p, id)->getCurrentValueAsText(), juce::String (panelTexts[id])) << "value text of " << id;
}

// What a host reads of the stepped parameters: the panel's selectors and switches, the program
// and the bank step through range + 1 values of the host parameter table; every other parameter
// is continuous, which a VST3 host learns as no steps at all.
TEST_P (PluginHostTest, SteppedParametersReachTheHostWithTheirSteps)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    const struct { int from, to, positions; } stepped[] = {
        { 29, 29, 4 }, { 30, 31, 8 }, { 32, 32, 4 }, { 33, 34, 8 }, { 35, 35, 4 }, { 36, 38, 8 }, { 39, 51, 2 },
        { 56, 56, 128 }, { 89, 89, 7 },
    };

    std::map<int, int> positionsOf;
    for (const auto& s : stepped)
        for (int id = s.from; id <= s.to; ++id)
            positionsOf[id] = s.positions;

    for (int id = 0; id < HostParameterMap::numParameters; ++id)
    {
        auto* param = findById (*p, id);
        ASSERT_NE (param, nullptr) << id;
        const auto found = positionsOf.find (id);

        if (found != positionsOf.end())
        {
            EXPECT_TRUE (param->isDiscrete()) << id;
            EXPECT_EQ (param->getNumSteps(), found->second) << id;
        }
        else
        {
            EXPECT_FALSE (param->isDiscrete()) << id;
            EXPECT_EQ (param->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps()) << id;
        }
    }

    // A stepped value the host picks lands on its step: the octave's fifth of eight, "4o".
    p->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;
    auto* octave = findById (*p, 36);
    octave->setValue (4.0f / 7.0f);
    buffer.clear();
    p->processBlock (buffer, midi);
    runMessagesFor (100);
    EXPECT_EQ (octave->getCurrentValueAsText(), "4o");
    p->releaseResources();
}

// A host's "reset to default" takes a panel control to the init program's value. The expected
// values are the init program's stored values: the high byte for the 14-bit controls (range 255),
// the value itself for the selectors (range 3 or 7) and switches (range 1).
TEST_P (PluginHostTest, ResetToDefaultGoesToTheInitProgramsValue)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    const struct { int id; const char* what; float value; } panel[] = {
        { 0,  "LFO Rate: stored -25856, high byte 155",       155.0f / 255.0f },
        { 3,  "Pedal Amt: stored 0",                          0.0f },
        { 15, "Filter Cutoff: stored -32768, high byte 128",  128.0f / 255.0f },
        { 18, "Filter kb Amt: stored -16, high byte 255",    1.0f },
        { 28, "Master Volume: stored -16384, high byte 192",  192.0f / 255.0f },
        { 33, "Pedal Src: 5 of 7",                            5.0f / 7.0f },
        { 36, "Octave osc 1: 2 of 7",                         2.0f / 7.0f },
        { 41, "Osc 3 KB Ctrl switch: 0",                      0.0f },
        { 44, "Osc 1 on/off switch: 1",                       1.0f },
    };

    for (const auto& c : panel)
    {
        auto* param = findById (*p, c.id);
        ASSERT_NE (param, nullptr) << c.what;
        EXPECT_FLOAT_EQ (param->getDefaultValue(), c.value) << c.what;
    }

    // The touch surface and the MIDI stand-ins keep a default of 0, the volume controller too
    // although it starts at 100.
    for (int id = HostParameterMap::numPanelParameters - 4; id < HostParameterMap::numParameters; ++id)
        EXPECT_EQ (findById (*p, id)->getDefaultValue(), 0.0f) << id;

    // The reset itself, as a host does it: the control goes back to the init program's value.
    p->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;
    auto* volume = findById (*p, 28);
    const auto runBlock = [&]
    {
        buffer.clear();
        p->processBlock (buffer, midi);
        runMessagesFor (100);
    };

    volume->setValue (0.0f);
    runBlock();
    ASSERT_EQ (volume->getCurrentValueAsText(), "0");

    volume->setValue (volume->getDefaultValue());
    runBlock();
    EXPECT_EQ (volume->getCurrentValueAsText(), "192");
    p->releaseResources();
}

TEST_P (PluginHostTest, AutomationReachesTheProcessor)
{
    auto p = load();
    ASSERT_NE (p, nullptr);

    p->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;

    auto* volume = findById (*p, 64);
    auto* bank = findById (*p, 89);
    auto* panel = findById (*p, 10);
    ASSERT_NE (volume, nullptr);
    ASSERT_NE (bank, nullptr);
    ASSERT_NE (panel, nullptr);

    volume->setValue (0.5f);                    // 63.5 rounds to the even 64
    bank->setValue (1.0f);
    panel->setValue (0.0f);

    buffer.clear();
    p->processBlock (buffer, midi);
    runMessagesFor (100);

    EXPECT_EQ (volume->getCurrentValueAsText(), "64");
    EXPECT_EQ (bank->getCurrentValueAsText(), "G");
    EXPECT_TRUE (findById (*p, 56)->getCurrentValueAsText().startsWith ("G:001 "));

    const auto before = panel->getCurrentValueAsText();
    panel->setValue (1.0f);
    p->processBlock (buffer, midi);
    runMessagesFor (100);
    EXPECT_NE (panel->getCurrentValueAsText(), before);

    p->releaseResources();
}

// A host opens the editor and closes it, twice, with no display: the plug-in builds its whole
// editor within its size limits each time, and the processor goes on working. (An editor that is
// not on screen hears nothing of the host's resizing, so sizes are checked in-process.)
TEST_P (PluginHostTest, EditorOpensAndClosesWithoutADisplay)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    ASSERT_TRUE (p->hasEditor());

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening);
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            runMessagesFor (100);
            EXPECT_GE (editor->getWidth(), 301);
            EXPECT_LE (editor->getWidth(), 1505);
            EXPECT_GE (editor->getHeight(), 100);
            EXPECT_LE (editor->getHeight(), 739);
        }
        runMessagesFor (100);
    }

    p->prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    p->processBlock (buffer, midi);
    p->releaseResources();

    juce::MemoryBlock state;
    p->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
}

// The scan's "Host settings" link opens a page shipped in the bundle, next to the module's folder.
TEST_P (PluginHostTest, TheBundleCarriesTheConnectionHelpPage)
{
    // Windows' hosting takes the module inside the bundle (Contents/x86_64-win/<module>), the
    // others the bundle folder itself.
    const juce::File given (GetParam().bundlePath);
    const auto bundle = given.existsAsFile() ? given.getParentDirectory().getParentDirectory().getParentDirectory() : given;
    const auto page = bundle.getChildFile ("Contents/Resources/connecting-the-synthesizer.html");
    ASSERT_TRUE (page.existsAsFile()) << page.getFullPathName();

    const auto text = page.loadFileAsString();
    for (const char* needed : { "<html", "MIDI In Port", "MIDI Out Port", "SYSEX send/receive", "ON-LINE" })
        EXPECT_TRUE (text.contains (needed)) << needed;

    // The module the link is resolved from lies one folder below Contents.
    juce::Array<juce::File> modules;
    bundle.getChildFile ("Contents").findChildFiles (modules, juce::File::findFiles, true, given.existsAsFile() ? "*.vst3" : "*.so");
    ASSERT_EQ (modules.size(), 1);
    EXPECT_EQ (modules[0].getParentDirectory().getParentDirectory().getChildFile ("Resources"), page.getParentDirectory());
}

INSTANTIATE_TEST_SUITE_P (Bundles, PluginHostTest, ::testing::ValuesIn (bundles),
                          [] (const auto& testInfo) { return testInfo.param.isInstrument ? std::string ("Instrument") : std::string ("Control"); });
} // namespace
