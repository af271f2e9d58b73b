// The processor's host programs and state chunks, without a host, against the simulated synthesizer.

#include <gtest/gtest.h>
#include "HostBankChunk.h"
#include "HostProgramChunk.h"
#include "KorbixAudioProcessor.h"
#include "PanelDump.h"
#include "SimulatedSynth.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace
{
using Events = std::vector<MidiCntrEventCode>;

struct SilentListener final : public MidiCntrStateListener
{
    void midiCntrStateChanged (MidiCntrState*) override {}
};

juce::MemoryBlock textBytes (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

/** A bank whose programs differ from the init program and from each other. */
juce::MemoryBlock distinctBank (int seed)
{
    AutoBank bank (0);

    for (int p = 0; p < 128; ++p)
    {
        AutoBank::ValueArray values;

        for (int i = 0; i < ProgramRecord::numValues; ++i)
            values.add ((juce::int16) ((seed * 977 + p * 131 + i * 7) & 0x3fff));

        bank.setProgramValues (p, values);
        bank.setProgramName (p, "Program " + juce::String (p) + " of " + juce::String (seed));
    }

    return bank.getBankData();
}

juce::MemoryBlock bankChunk (const juce::MemoryBlock& bankData, const char* version = "Version100")
{
    juce::MemoryBlock chunk = textBytes ("StelvarPluginBank");
    chunk.append (version, 10);
    chunk.append (bankData.getData(), bankData.getSize());
    return chunk;
}

constexpr size_t bankChunkSize = 51227;

/** The sound that follows the bank as a writer of some version lays it out: the tag, the 16-bit
    version, the 32-bit length of the body, the body (host program, the 400-byte edit record, then
    what that version adds) and the body's 32-bit FNV-1a checksum, numbers little-endian. */
/** The 32-bit FNV-1a checksum that closes the sound behind the bank. */
juce::uint32 soundChecksum (const juce::uint8* bytes, size_t numBytes)
{
    juce::uint32 hash = 2166136261u;
    for (size_t i = 0; i < numBytes; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

juce::MemoryBlock soundTail (int version, juce::uint32 hostProgram, const juce::MemoryBlock& record,
                             const juce::MemoryBlock& added)
{
    juce::MemoryBlock body;
    const auto appendLittleEndian = [] (juce::MemoryBlock& dest, juce::uint32 value, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
        {
            const auto byte = (char) ((value >> (8 * i)) & 0xff);
            dest.append (&byte, 1);
        }
    };

    appendLittleEndian (body, hostProgram, 4);
    body.append (record.getData(), record.getSize());
    body.append (added.getData(), added.getSize());

    const auto hash = soundChecksum (static_cast<const juce::uint8*> (body.getData()), body.getSize());

    juce::MemoryBlock tail = textBytes ("StelvarPluginEdit");
    appendLittleEndian (tail, (juce::uint32) version, 2);
    appendLittleEndian (tail, (juce::uint32) body.getSize(), 4);
    tail.append (body.getData(), body.getSize());
    appendLittleEndian (tail, hash, 4);
    return tail;
}

/** The bank chunk at the head of a saved state, without what follows it. */
juce::MemoryBlock bankPartOf (const juce::MemoryBlock& state)
{
    return juce::MemoryBlock (state.getData(), juce::jmin (bankChunkSize, state.getSize()));
}

class HostProgramsTest : public ::testing::Test, protected SynthOnTestPorts
{
protected:
    HostProgramsTest()
    {
        TempHome::clear();
        processor = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
        selectSynthPorts (state());
        state().addListener (&listener);
        backend.advanceBy (100);
        synth.clearReceived();
        takeEvents();
    }

    ~HostProgramsTest() override
    {
        state().removeListener (&listener);
    }

    MidiCntrState& state()   { return processor->getState(); }
    AutoBank& hostBank()     { return state().getHostBank(); }

    Events takeEvents()
    {
        juce::Array<MidiCntrEventCode> codes;
        state().takeEvents (codes);
        return Events (codes.begin(), codes.end());
    }

    /** Restores data over another bank while host program 2 is current, with nothing sent yet. */
    void restoreOverProgramTwo (const juce::MemoryBlock& data)
    {
        processor->setCurrentProgram (2);
        hostBank().setBankData (distinctBank (6));
        sentDumps();
        takeEvents();
        processor->setStateInformation (data.getData(), (int) data.getSize());
    }

    /** A restore that took the bank alone: host program 2's slot is the sound, and goes to the
        synthesizer as the one dump.
    */
    void expectBankAloneWithProgramTwo (const juce::MemoryBlock& bank)
    {
        EXPECT_EQ (hostBank().getBankData(), bank);
        EXPECT_EQ (processor->getCurrentProgram(), 2);
        EXPECT_EQ (hostBank().getEditValues(), hostBank().getProgramValues (2));

        const auto dumps = sentDumps();
        ASSERT_EQ (dumps.size(), 1u);
        EXPECT_EQ (dumps[0], hostBank().buildPanelDump (2));
    }

    /** The System Exclusive messages that reached the synthesizer since the last call. */
    std::vector<juce::MemoryBlock> sentDumps()
    {
        backend.advanceBy (200);
        std::vector<juce::MemoryBlock> dumps;

        for (const auto& m : synth.getReceived())
            if (m.isSysEx())
                dumps.emplace_back (m.getRawData(), (size_t) m.getRawDataSize());

        synth.clearReceived();
        return dumps;
    }

    juce::MemoryBlock stateOf()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    SilentListener listener;
    std::unique_ptr<KorbixAudioProcessor> processor;
};
} // namespace

//==============================================================================
TEST_F (HostProgramsTest, AFreshPluginOffers128InitProgramsInItsBankChunk)
{
    EXPECT_EQ (processor->getNumPrograms(), 128);
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    const auto chunk = stateOf();
    ASSERT_GT (chunk.getSize(), bankChunkSize);
    EXPECT_EQ (juce::MemoryBlock (chunk.getData(), 27), textBytes ("StelvarPluginBankVersion100"));
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + bankChunkSize, 17), textBytes ("StelvarPluginEdit"))
        << "the current sound follows the bank behind a tag of its own";

    AutoBank init (0);
    init.initBank();
    EXPECT_EQ (juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + 27, 51200), init.getBankData());
    EXPECT_EQ (processor->getProgramName (0), init.getProgramName (0));
    EXPECT_EQ (processor->getProgramName (127), init.getProgramName (127));
    EXPECT_EQ (processor->getProgramName (-1), juce::String());
    EXPECT_EQ (processor->getProgramName (128), juce::String());
}

TEST_F (HostProgramsTest, RestoringTheBankLoadsTheCurrentHostProgramIntoTheSynthesizer)
{
    processor->setCurrentProgram (4);
    sentDumps();
    takeEvents();

    // Any version text is accepted.
    const auto bank = distinctBank (1);
    const auto chunk = bankChunk (bank, "Version999");
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (hostBank().getBankData(), bank);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    EXPECT_EQ (hostBank().getEditValues(), hostBank().getProgramValues (4));
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::EditBufferLoaded }));

    // A reopened project sounds as it was saved: the synthesizer gets the host program.
    const auto dumps = sentDumps();
    ASSERT_EQ (dumps.size(), 1u);
    EXPECT_EQ (dumps[0], hostBank().buildPanelDump (4));

    juce::MemoryBlock expected = textBytes ("StelvarPluginBankVersion100");
    expected.append (bank.getData(), bank.getSize());
    EXPECT_EQ (bankPartOf (stateOf()), expected);
}

TEST_F (HostProgramsTest, DamagedBankChunksChangeNothing)
{
    const auto before = stateOf();
    const auto edit = hostBank().getEditValues();
    const auto good = bankChunk (distinctBank (2));

    juce::Random random (1234);
    juce::MemoryBlock megabyte (1 << 20);

    for (size_t i = 0; i < megabyte.getSize(); ++i)
        megabyte[i] = (char) random.nextInt (256);

    auto wrongTag = good;
    wrongTag[16] = 'c';

    struct Case { const char* what; juce::MemoryBlock data; };
    const Case cases[] = {
        { "0 bytes",            juce::MemoryBlock() },
        { "26 bytes",           juce::MemoryBlock (good.getData(), 26) },
        { "27 bytes",           juce::MemoryBlock (good.getData(), 27) },
        { "51226 bytes",        juce::MemoryBlock (good.getData(), 51226) },
        { "wrong tag",          wrongTag },
        { "a random megabyte",  megabyte },
        { "a program chunk",    [&] { juce::MemoryBlock b; processor->getCurrentProgramStateInformation (b); return b; }() },
    };

    sentDumps();
    takeEvents();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setStateInformation (c.data.getData(), (int) c.data.getSize());
        EXPECT_EQ (stateOf(), before);
        EXPECT_EQ (hostBank().getEditValues(), edit);
        EXPECT_TRUE (sentDumps().empty());
        EXPECT_TRUE (takeEvents().empty());
    }

    processor->setStateInformation (nullptr, 51227);
    EXPECT_EQ (stateOf(), before);

    // One byte more than the chunk is taken; the byte is ignored.
    auto longer = good;
    longer.append ("x", 1);
    processor->setStateInformation (longer.getData(), (int) longer.getSize());
    EXPECT_EQ (bankPartOf (stateOf()), juce::MemoryBlock (good.getData(), 51227));
}

// A project saved while a sound was being edited on host program 5, the edit not stored in any
// slot, reopens on program 5 with that sound, and the synthesizer is sent that sound.
TEST_F (HostProgramsTest, AReopenedProjectSoundsAsItWasSaved)
{
    hostBank().setBankData (distinctBank (4));
    processor->setCurrentProgram (5);
    processor->setParameter (0, 200.0f / 255.0f);   // "LFO Rate", not stored into the slot
    hostBank().setEditValue (100, 0x0777);          // kept whole in the project, as edited

    const auto edited = hostBank().getEditValues();
    ASSERT_NE (edited, hostBank().getProgramValues (5));
    const auto saved = stateOf();

    // A new instance: it starts on program 0, as any instance does.
    state().removeListener (&listener);
    processor.reset();
    processor = std::make_unique<KorbixAudioProcessor> (KorbixVariant::main);
    selectSynthPorts (state());
    state().addListener (&listener);
    sentDumps();
    takeEvents();

    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (hostBank().getBankData(), distinctBank (4));
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (hostBank().getEditValues(), edited);
    EXPECT_NEAR (processor->getParameter (0), 200.0f / 255.0f, 1.0e-6f);
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::EditBufferLoaded }));

    // The synthesizer gets the edited sound as its current sound, once.
    const auto dumps = sentDumps();
    ASSERT_EQ (dumps.size(), 1u);
    AutoBank received (0);
    received.loadEditFromDump (AutoBank::ByteArray (static_cast<const juce::uint8*> (dumps[0].getData()), (int) dumps[0].getSize()));
    EXPECT_EQ ((juce::uint16) received.getEditValue (17) >> 8, 200);

    SimulatedSynth::Packed packed {};
    std::memcpy (packed.data(), static_cast<const juce::uint8*> (dumps[0].getData()) + PanelDump::packedOffset, packed.size());
    EXPECT_EQ (synth.getEditBuffer(), packed) << "the synthesizer took it as its current sound";

    // Saved again unchanged, it gives the same state.
    EXPECT_EQ (stateOf(), saved);
}

// What follows the bank is only taken when it is whole; otherwise the bank loads as from an
// older project, and the current host program's slot is the sound.
TEST_F (HostProgramsTest, ADamagedCurrentSoundStillLoadsTheBank)
{
    hostBank().setBankData (distinctBank (5));
    processor->setCurrentProgram (9);
    hostBank().setEditValue (40, 0x1111);
    const auto saved = stateOf();
    const auto tail = saved.getSize() - bankChunkSize;

    const auto changed = [&] (size_t offset, char value)
    {
        auto copy = saved;
        copy[bankChunkSize + offset] = value;
        return copy;
    };

    const auto cut = [&] (size_t keep) { return juce::MemoryBlock (saved.getData(), bankChunkSize + keep); };

    struct Case { const char* what; juce::MemoryBlock data; };
    const Case cases[] = {
        { "older project: the bank only",   cut (0) },
        { "the tag cut short",              cut (10) },
        { "cut inside the sound",           cut (tail - 5) },
        { "last byte missing",              cut (tail - 1) },
        { "another tag",                    changed (0, 'X') },
        { "a byte of the sound changed",    changed (23 + 4 + 80, 0x55) },
        { "the program number changed",     changed (23, 3) },
        { "version 0",                      changed (17, 0) },
        { "a length beyond the data",       changed (20, 0x7f) },
        { "a length too short",             changed (19, 0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restoreOverProgramTwo (c.data);
        expectBankAloneWithProgramTwo (distinctBank (5));
    }

    // A program number beyond 127 with a matching checksum is refused too.
    {
        auto outOfRange = saved;
        auto* bytes = static_cast<juce::uint8*> (outOfRange.getData()) + bankChunkSize;
        bytes[23] = 200;
        const auto hash = soundChecksum (bytes + 23, 404);
        for (int i = 0; i < 4; ++i)
            bytes[23 + 404 + i] = (juce::uint8) (hash >> (8 * i));

        processor->setCurrentProgram (2);
        processor->setStateInformation (outOfRange.getData(), (int) outOfRange.getSize());
        EXPECT_EQ (processor->getCurrentProgram(), 2);
        EXPECT_EQ (hostBank().getEditValues(), hostBank().getProgramValues (2));
    }

    // Bytes after a whole sound (a later version's additions) are skipped.
    {
        auto longer = saved;
        longer.append ("later", 5);
        processor->setCurrentProgram (2);
        processor->setStateInformation (longer.getData(), (int) longer.getSize());
        EXPECT_EQ (processor->getCurrentProgram(), 9);
        EXPECT_EQ (hostBank().getEditValue (40), 0x1111);
    }
}

// A later version appends fields of its own to the sound's body. This version takes the host
// program and the edit record from such a project and skips the rest; damaged, the project still
// loads its bank as an older one does.
TEST_F (HostProgramsTest, ALaterVersionsLongerSoundStillGivesTheProgramAndTheEdit)
{
    AutoBank source (0);
    source.setBankData (distinctBank (8));
    const auto record = source.getProgramData (3);
    const auto expectedEdit = source.getProgramValues (3);

    juce::MemoryBlock added (37);
    for (size_t i = 0; i < added.getSize(); ++i)
        added[i] = (char) (i * 29 + 1);

    auto project = bankChunk (distinctBank (7));
    const auto later = soundTail (2, 11, record, added);
    project.append (later.getData(), later.getSize());

    // As this version writes it, the same layout reads back: the helper lays out the format right.
    {
        auto own = bankChunk (distinctBank (7));
        const auto v1 = soundTail (1, 11, record, {});
        own.append (v1.getData(), v1.getSize());
        processor->setCurrentProgram (2);
        processor->setStateInformation (own.getData(), (int) own.getSize());
        ASSERT_EQ (processor->getCurrentProgram(), 11);
        ASSERT_EQ (hostBank().getEditValues(), expectedEdit);
    }

    // Whole, with or without bytes after it: the fields this version knows.
    auto followed = project;
    followed.append ("more", 4);

    for (const auto& whole : { project, followed })
    {
        restoreOverProgramTwo (whole);
        EXPECT_EQ (hostBank().getBankData(), distinctBank (7));
        EXPECT_EQ (processor->getCurrentProgram(), 11);
        EXPECT_EQ (hostBank().getEditValues(), expectedEdit);
        EXPECT_NE (hostBank().getEditValues(), hostBank().getProgramValues (11));

        const auto dumps = sentDumps();
        ASSERT_EQ (dumps.size(), 1u);
        EXPECT_NE (dumps[0], hostBank().buildPanelDump (11)) << "the synthesizer gets the saved edit, not the slot";
    }

    // Damaged: the bank alone, the current host program's slot as the sound.
    const auto laterBody = bankChunkSize + 23;
    const auto changed = [&] (size_t offset, char value)
    {
        auto copy = project;
        copy[offset] = value;
        return copy;
    };

    struct Case { const char* what; juce::MemoryBlock data; };
    const Case damaged[] = {
        { "a byte of the added fields changed", changed (laterBody + 404 + 20, 0x55) },
        { "the checksum changed",               changed (project.getSize() - 1, 0x00) },
        { "cut inside the added fields",        juce::MemoryBlock (project.getData(), laterBody + 404 + 10) },
        { "last byte missing",                  juce::MemoryBlock (project.getData(), project.getSize() - 1) },
        { "a length beyond the data",           changed (bankChunkSize + 20, 0x7f) },
    };

    for (const auto& c : damaged)
    {
        SCOPED_TRACE (c.what);
        restoreOverProgramTwo (c.data);
        expectBankAloneWithProgramTwo (distinctBank (7));
    }
}

TEST_F (HostProgramsTest, TheProgramChunkCarriesTheEditedSound)
{
    processor->setCurrentProgram (7);
    hostBank().setEditValue (30, 0x1234);

    juce::MemoryBlock chunk;
    processor->getCurrentProgramStateInformation (chunk);

    ASSERT_EQ (chunk.getSize(), 431u);
    EXPECT_EQ (juce::MemoryBlock (chunk.getData(), 31), textBytes ("StelvarPluginSettingsVersion100"));
    EXPECT_EQ (static_cast<const juce::uint8*> (chunk.getData())[31 + 60], 0x34);
    EXPECT_EQ (static_cast<const juce::uint8*> (chunk.getData())[31 + 61], 0x12);
    EXPECT_EQ (hostBank().getProgramValues (7), hostBank().getEditValues());

    // Restored into another host program, it becomes that program and the sound.
    processor->setCurrentProgram (9);
    sentDumps();
    processor->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (hostBank().getProgramData (9), juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + 31, 400));
    EXPECT_EQ (hostBank().getEditValue (30), 0x1234);
    EXPECT_EQ (sentDumps().size(), 1u);

    // Damaged ones change nothing.
    const auto bank = hostBank().getBankData();
    auto wrongTag = chunk;
    wrongTag[0] = 's';

    for (const auto& damaged : { juce::MemoryBlock(), juce::MemoryBlock (chunk.getData(), 430), wrongTag, stateOf() })
    {
        processor->setCurrentProgramStateInformation (damaged.getData(), (int) damaged.getSize());
        EXPECT_EQ (hostBank().getBankData(), bank);
        EXPECT_TRUE (sentDumps().empty());
    }
}

TEST_F (HostProgramsTest, ProgramCallsLoadTheHostProgramUnlessTheSlotDialogIsOpen)
{
    hostBank().setBankData (distinctBank (3));
    takeEvents();

    processor->setCurrentProgram (12);
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_EQ (hostBank().getEditValues(), hostBank().getProgramValues (12));
    EXPECT_EQ (takeEvents(), (Events { MidiCntrEvent::EditBufferLoaded }));
    EXPECT_EQ (sentDumps().size(), 1u);

    // Outside 0..127: ignored.
    for (int index : { -1, 128, 100000 })
    {
        processor->setCurrentProgram (index);
        processor->changeProgramName (index, "Nowhere");
    }

    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_TRUE (sentDumps().empty());
    EXPECT_EQ (hostBank().getBankData(), distinctBank (3));

    // While the user picks a slot, a program change is only noted for the editor.
    state().hostSlotSelection = true;
    const auto edit = hostBank().getEditValues();
    processor->setCurrentProgram (5);
    EXPECT_EQ (processor->getCurrentProgram(), 5);
    EXPECT_EQ (hostBank().getEditValues(), edit);
    EXPECT_TRUE (sentDumps().empty());
    EXPECT_EQ (processor->takeHostProgramNotices(), (juce::Array<juce::uint8> { 180 }));
    EXPECT_TRUE (processor->takeHostProgramNotices().isEmpty());

    for (int i = 0; i < 1000; ++i)
        processor->setCurrentProgram (i % 128);

    EXPECT_EQ (processor->takeHostProgramNotices().size(), KorbixAudioProcessor::maxHostProgramNotices);

    const auto name = processor->getProgramName (5);
    processor->changeProgramName (5, "Renamed");
    EXPECT_EQ (processor->getProgramName (5), name);
    state().hostSlotSelection = false;
}

TEST_F (HostProgramsTest, RenamingAProgramCutsTheNameAndLoadsIt)
{
    processor->changeProgramName (20, "Bright Lead");
    EXPECT_EQ (processor->getProgramName (20), "Bright Lead             ");
    EXPECT_EQ (processor->getCurrentProgram(), 20);
    EXPECT_EQ (hostBank().getEditName(), "Bright Lead             ");
    EXPECT_EQ (sentDumps().size(), 1u);

    processor->changeProgramName (21, "A name far longer than twenty-four characters");
    EXPECT_EQ (processor->getProgramName (21).length(), 24);
    EXPECT_TRUE (processor->getProgramName (21).startsWith ("A name far longer than "));
}

TEST (HostChunks, ReadAndWriteTheirBytes)
{
    AutoBank bank (0);
    bank.setBankData (distinctBank (5));

    juce::MemoryBlock chunk;
    HostProgramChunk::append (bank, 3, chunk);
    ASSERT_EQ (chunk.getSize(), (size_t) HostProgramChunk::size);

    AutoBank other (0);
    EXPECT_FALSE (HostProgramChunk::restore (chunk.getData(), (int) chunk.getSize(), other, 128));
    EXPECT_FALSE (HostProgramChunk::restore (chunk.getData(), (int) chunk.getSize(), other, -1));
    EXPECT_FALSE (HostProgramChunk::restore (nullptr, HostProgramChunk::size, other, 0));
    EXPECT_TRUE (HostProgramChunk::restore (chunk.getData(), (int) chunk.getSize(), other, 127));
    EXPECT_EQ (other.getProgramData (127), bank.getProgramData (3));

    juce::MemoryBlock bankBytes;
    HostBankChunk::append (bank, bankBytes);
    EXPECT_TRUE (HostBankChunk::restore (bankBytes.getData(), (int) bankBytes.getSize(), other));
    EXPECT_EQ (other.getBankData(), bank.getBankData());
    EXPECT_FALSE (HostBankChunk::restore (bankBytes.getData(), -5, other));
}
