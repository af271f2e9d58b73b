// Loads each built bundle the way a VST3 host does and checks what a host sees.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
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
    const auto d = scan();
    ASSERT_NE (d, nullptr);
    auto p = instantiate (*d);
    ASSERT_NE (p, nullptr);

    EXPECT_TRUE (p->acceptsMidi());
    EXPECT_TRUE (p->producesMidi());
    EXPECT_EQ (p->getTotalNumInputChannels(), 1);
    EXPECT_EQ (p->getTotalNumOutputChannels(), 1);
    EXPECT_EQ (p->getLatencySamples(), 0);
}

TEST_P (PluginHostTest, RunsBlocksPassingAudioThrough)
{
    const auto d = scan();
    ASSERT_NE (d, nullptr);
    auto p = instantiate (*d);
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

TEST_P (PluginHostTest, StateSurvivesARoundTrip)
{
    const auto d = scan();
    ASSERT_NE (d, nullptr);
    auto first = instantiate (*d);
    ASSERT_NE (first, nullptr);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = instantiate (*d);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    EXPECT_EQ (restored, state);
}

INSTANTIATE_TEST_SUITE_P (Bundles, PluginHostTest, ::testing::ValuesIn (bundles),
                          [] (const auto& testInfo) { return testInfo.param.isInstrument ? std::string ("Instrument") : std::string ("Control"); });
} // namespace
