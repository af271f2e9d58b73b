// The host programs and the saved state as a VST3 host sees them, through the framework's hosting
// classes: the state travels as the host's own container around the plug-in's chunk.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include "AutoBank.h"

namespace
{
struct Bundle
{
    const char* path;
    bool isInstrument;
};

const Bundle stateBundles[] = {
    { KORBIX_INSTRUMENT_BUNDLE, true },
    { KORBIX_CONTROL_BUNDLE, false },
};

constexpr int bankChunkSize = 51227;

juce::MemoryBlock textBytes (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

juce::MemoryBlock bankChunkWithNames (const juce::String& prefix)
{
    AutoBank bank (0);
    bank.initBank();

    for (int p = 0; p < 128; ++p)
        bank.setProgramName (p, prefix + juce::String (p));

    auto chunk = textBytes ("StelvarPluginBankVersion100");
    chunk.append (bank.getBankData().getData(), 51200);
    return chunk;
}

/** The host's state container with the given bytes as the plug-in component's state. */
juce::MemoryBlock hostStateWith (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (state, out);
    return out;
}

/** The plug-in component's bytes inside the host's state container. */
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& p)
{
    juce::MemoryBlock state;
    p.getStateInformation (state);
    juce::MemoryBlock component;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

/** The plug-in's own chunk: the framework's wrapper appends data of its own after it. */
juce::MemoryBlock bankChunkOf (juce::AudioPluginInstance& p)
{
    const auto component = componentStateOf (p);
    return juce::MemoryBlock (component.getData(), juce::jmin ((size_t) bankChunkSize, component.getSize()));
}

class HostStateTest : public ::testing::TestWithParam<Bundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> instantiate()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, GetParam().path);

        if (found.size() != 1)
        {
            ADD_FAILURE() << "expected one plug-in class in " << GetParam().path;
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
};
} // namespace

TEST_P (HostStateTest, TheHostListsThe128HostProgramsByName)
{
    auto p = instantiate();
    ASSERT_NE (p, nullptr);

    AutoBank init (0);
    init.initBank();

    ASSERT_EQ (p->getNumPrograms(), 128);
    EXPECT_EQ (p->getProgramName (0), init.getProgramName (0));
    EXPECT_EQ (p->getProgramName (127), init.getProgramName (127));
    EXPECT_EQ (p->getCurrentProgram(), 0);
}

TEST_P (HostStateTest, TheBankChunkRoundTripsThroughTheHostsContainer)
{
    auto first = instantiate();
    ASSERT_NE (first, nullptr);

    const auto chunk = bankChunkWithNames ("Saved ");
    first->setStateInformation (hostStateWith (chunk).getData(), (int) hostStateWith (chunk).getSize());
    ASSERT_EQ (bankChunkOf (*first), chunk);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = instantiate();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (bankChunkOf (*second), chunk);
}

TEST_P (HostStateTest, DamagedStateThroughTheWrapperChangesNothing)
{
    auto p = instantiate();
    ASSERT_NE (p, nullptr);

    const auto good = bankChunkWithNames ("Kept ");
    p->setStateInformation (hostStateWith (good).getData(), (int) hostStateWith (good).getSize());
    ASSERT_EQ (bankChunkOf (*p), good);

    juce::Random random (99);
    juce::MemoryBlock megabyte (1 << 20);

    for (size_t i = 0; i < megabyte.getSize(); ++i)
        megabyte[i] = (char) random.nextInt (256);

    const auto other = bankChunkWithNames ("Lost ");
    auto wrongTag = other;
    wrongTag[0] = 'X';

    struct Case { const char* what; juce::MemoryBlock data; };
    const Case cases[] = {
        { "0 bytes",           juce::MemoryBlock() },
        { "26 bytes",          juce::MemoryBlock (other.getData(), 26) },
        { "27 bytes",          juce::MemoryBlock (other.getData(), 27) },
        { "51226 bytes",       juce::MemoryBlock (other.getData(), 51226) },
        { "wrong tag",         wrongTag },
        { "a random megabyte", megabyte },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto container = hostStateWith (c.data);
        p->setStateInformation (container.getData(), (int) container.getSize());
        EXPECT_EQ (bankChunkOf (*p), good);

        // The same bytes given to the host's reader directly.
        p->setStateInformation (c.data.getData(), (int) c.data.getSize());
        EXPECT_EQ (bankChunkOf (*p), good);
    }

    // 51228 bytes: one more than the chunk is taken.
    auto longer = other;
    longer.append ("z", 1);
    p->setStateInformation (hostStateWith (longer).getData(), (int) hostStateWith (longer).getSize());
    EXPECT_EQ (bankChunkOf (*p), other);
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostStateTest, ::testing::ValuesIn (stateBundles),
                          [] (const auto& info) { return info.param.isInstrument ? std::string ("Instrument") : std::string ("Control"); });
