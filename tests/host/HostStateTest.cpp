// The host programs and the saved state as a VST3 host sees them, through the framework's hosting
// classes: the state travels as the host's own container around the plug-in's chunk.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include "HostTestSupport.h"
#include "AutoBank.h"
#include "KorbixAudioProcessor.h"


namespace
{
using HostTest::runMessagesFor;
using HostTest::findById;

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

/** One audio block, in which the host hands over the parameter changes it queued. */
void runBlock (juce::AudioPluginInstance& p)
{
    juce::AudioBuffer<float> buffer (1, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    p.processBlock (buffer, midi);
    runMessagesFor (50);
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

namespace
{
/** Runs the host's messages until the host lists these names, or for at most two seconds. The
    plug-in tells the host from its own message thread, which on Linux is not this one. */
juce::StringArray hostNamesAfterMessages (juce::AudioPluginInstance& p, const juce::StringArray& expected)
{
    juce::StringArray names;
    const auto end = juce::Time::getMillisecondCounter() + 2000;

    do
    {
        runMessagesFor (20);
        names.clear();

        for (int i = 0; i < p.getNumPrograms(); ++i)
            names.add (p.getProgramName (i));
    }
    while (names != expected && juce::Time::getMillisecondCounter() < end);

    return names;
}

/** The names a bank written by bankChunkWithNames holds, as the bank reads them back. */
juce::StringArray namesWithPrefix (const juce::String& prefix)
{
    AutoBank bank (0);
    bank.initBank();
    juce::StringArray names;

    for (int p = 0; p < 128; ++p)
    {
        bank.setProgramName (p, prefix + juce::String (p));
        names.add (bank.getProgramName (p));
    }

    return names;
}
} // namespace

// A loaded instance that restores a project with other names: the host's program list follows.
// Its names come from the program list the host finds through the "Program" parameter.
TEST_P (HostStateTest, TheHostsProgramListFollowsARestoredBank)
{
    auto p = instantiate();
    ASSERT_NE (p, nullptr);

    AutoBank init (0);
    init.initBank();
    ASSERT_EQ (p->getProgramName (5), init.getProgramName (5));

    for (const auto* prefix : { "Restored ", "Again " })
    {
        SCOPED_TRACE (prefix);
        const auto container = hostStateWith (bankChunkWithNames (prefix));
        p->setStateInformation (container.getData(), (int) container.getSize());

        const auto expected = namesWithPrefix (prefix);
        const auto names = hostNamesAfterMessages (*p, expected);
        EXPECT_EQ (names[5], expected[5]);
        EXPECT_TRUE (names == expected);
    }

    // The list the plug-in names when it tells the host is the one behind the program parameter.
    KorbixAudioProcessor local (KorbixVariant::main);
    auto* program = findById (*p, local.getHostProgramListId());
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (program->getName (100), "Program");
    EXPECT_EQ (program->getNumSteps(), 128);
}

// A project saved on host program 5 while "LFO Rate" was being changed, the change not stored
// in any slot, reopens in a new instance on program 5 with the changed value.
TEST_P (HostStateTest, AReopenedProjectIsOnItsProgramWithItsEditedSound)
{
    constexpr int lfoRate = 0;
    const float changed = 200.0f / 255.0f;

    auto first = instantiate();
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (44100.0, 256);

    first->setCurrentProgram (5);
    runBlock (*first);
    ASSERT_EQ (first->getCurrentProgram(), 5);

    auto* rate = findById (*first, lfoRate);
    ASSERT_NE (rate, nullptr);
    ASSERT_GT (std::abs (rate->getValue() - changed), 0.01f) << "the stored program must differ";
    rate->setValue (changed);
    runBlock (*first);
    ASSERT_NEAR (rate->getValue(), changed, 1.0e-6f);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    const auto bank = bankChunkOf (*first);
    first->releaseResources();
    first.reset();

    auto second = instantiate();
    ASSERT_NE (second, nullptr);
    ASSERT_EQ (second->getCurrentProgram(), 0);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    runMessagesFor (100);

    EXPECT_EQ (second->getCurrentProgram(), 5);
    EXPECT_NEAR (findById (*second, lfoRate)->getValue(), changed, 1.0e-6f);
    EXPECT_EQ (bankChunkOf (*second), bank);

}

// An older project holds the bank only; a damaged current sound is ignored. Either way the bank
// loads and the instance stays on its own host program with that slot's sound.
TEST_P (HostStateTest, OlderAndDamagedProjectsStillLoadTheBank)
{
    auto source = instantiate();
    ASSERT_NE (source, nullptr);
    source->prepareToPlay (44100.0, 256);
    const auto named = bankChunkWithNames ("Saved ");
    source->setStateInformation (hostStateWith (named).getData(), (int) hostStateWith (named).getSize());
    source->setCurrentProgram (5);
    runBlock (*source);
    findById (*source, 0)->setValue (200.0f / 255.0f);
    runBlock (*source);
    auto damaged = componentStateOf (*source);
    ASSERT_GT (damaged.getSize(), (size_t) bankChunkSize + 100);
    damaged[(size_t) bankChunkSize + 60] = (char) (damaged[(size_t) bankChunkSize + 60] ^ 0x20);
    source->releaseResources();

    const struct { const char* what; juce::MemoryBlock component; } cases[] = {
        { "older project", bankChunkWithNames ("Older ") },
        { "damaged current sound", damaged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = instantiate();
        ASSERT_NE (p, nullptr);
        const auto initRate = findById (*p, 0)->getValue();

        const auto container = hostStateWith (c.component);
        p->setStateInformation (container.getData(), (int) container.getSize());
        runMessagesFor (100);

        EXPECT_EQ (bankChunkOf (*p), juce::MemoryBlock (c.component.getData(), (size_t) bankChunkSize));
        EXPECT_EQ (p->getCurrentProgram(), 0);
        EXPECT_FLOAT_EQ (findById (*p, 0)->getValue(), initRate) << "the slot's sound, not the damaged one";
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostStateTest, ::testing::ValuesIn (stateBundles),
                          [] (const auto& testInfo) { return testInfo.param.isInstrument ? std::string ("Instrument") : std::string ("Control"); });
