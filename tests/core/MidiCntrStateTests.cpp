/*
 * Tests of the hub's life outside the synthesizer: the settings, bank and port-name files it reads
 * when built and writes when shut down, its MIDI channel and delay settings, its listener and
 * event queue, the parameter-change queue and the opening of ports by their stored names. Each
 * fixture test starts in an empty temporary home with FakeMidi installed as the MIDI system, so
 * the hub sees only the devices a test names. Most tests build a hub in an inner scope so that its
 * destructor, which stops the input and writes the banks, has run before the files on disk are
 * checked.
 */
#include <gtest/gtest.h>
#include <thread>
#include "BankDataFile.h"
#include "FileMan.h"
#include "FileSizeLimit.h"
#include "MIDI_PORTS_Control.h"
#include "MidiCntrState.h"
#include "MidiDeviceBackend.h"
#include "PortNamesFile.h"
#include "SilentMidiOutput.h"
#include "SettingsFile.h"
#include "TempHome.h"
#include "WidgetHarness.h"

namespace
{
    // Paths of the three files a hub reads when built and writes back; the tests inspect them
    // directly on disk.
    juce::File settingsFile()  { return SettingsFile::getFile(); }
    juce::File bankDataFile()  { return BankDataFile::getFile(); }
    juce::File portNamesFile() { return FileMan::getPortsFilePath(); }

    // ASSERT_TRUE needs a void function; on a failed write it ends only this helper, and the test
    // goes on.
    void writeSettings (const juce::StringArray& entries)
    {
        ASSERT_TRUE (SettingsFile::writeTextFile (settingsFile(), SettingsFile::joinSettings (entries)));
    }

    juce::StringArray savedSettings()
    {
        return SettingsFile::splitSettings (settingsFile().loadFileAsString());
    }

    // Starts from the default settings and overrides entries by index, so settingsWith ({ { 10,
    // "333" } }) is the defaults with entry 10 replaced.
    juce::StringArray settingsWith (std::initializer_list<std::pair<int, const char*>> changes)
    {
        auto entries = SettingsFile::getDefaults();
        for (const auto& [entry, text] : changes)
            entries.set (entry, text);
        return entries;
    }

    // Builds a stand-alone bank loaded from a factory table, giving the bytes a hub bank must hold
    // when nothing was stored.
    juce::MemoryBlock factoryBlock (int table, int bank)
    {
        AutoBank reference (0);
        reference.loadFactoryBank (table, bank);
        return reference.getBankData();
    }

    //==============================================================================
    /** Just enough of a MIDI system for the hub: named devices that open and record their life. */
    struct FakeMidi final : public MidiDeviceBackend
    {
        // Counts starts and stops; stop also records whether the bank file exists at that moment,
        // which lets the shut-down test see the order of stopping and saving.
        struct Input final : public MidiInputDevice
        {
            explicit Input (FakeMidi& o) : owner (o) {}
            void start() override { ++owner.inputStarts; }
            void stop() override
            {
                ++owner.inputStops;
                owner.bankFileExistedAtInputStop = BankDataFile::getFile().existsAsFile();
            }
            FakeMidi& owner;
        };

        juce::Array<juce::MidiDeviceInfo> getAvailableDevices (bool isInput) override
        {
            juce::Array<juce::MidiDeviceInfo> list;
            for (const auto& name : (isInput ? inputNames : outputNames))
                list.add ({ name, "id-" + name });
            return list;
        }

        // Ignores the name and the callback and never delivers a message, so every open succeeds
        // and only its start and stop are visible.
        std::unique_ptr<MidiInputDevice> openInput (const juce::String&, juce::MidiInputCallback*) override
        {
            return std::make_unique<Input> (*this);
        }

        std::unique_ptr<MidiOutputDevice> openOutput (const juce::String&) override
        {
            return std::make_unique<SilentMidiOutput>();
        }

        // A fixed clock: no test here depends on time passing.
        double getMillisecondCounter() override { return 0.0; }

        juce::StringArray inputNames, outputNames;
        int inputStarts = 0, inputStops = 0;
        // Starts true, so the shut-down test also fails if stop is never called.
        bool bankFileExistedAtInputStop = true;
    };

    // Counts its calls, optionally appends its ident to a shared order list, and flags any call
    // that arrives once the test has marked it removed.
    struct CountingListener final : public MidiCntrStateListener
    {
        explicit CountingListener (std::vector<int>* order = nullptr, int id = 0) : callOrder (order), ident (id) {}

        void midiCntrStateChanged (MidiCntrState*) override
        {
            ++calls;
            if (removed.load())
                calledAfterRemoval = true;
            if (callOrder != nullptr)
                callOrder->push_back (ident);
        }

        // Atomics because the poster thread in the removal test calls in while the test thread
        // reads.
        std::atomic<int> calls { 0 };
        std::atomic<bool> removed { false }, calledAfterRemoval { false };
        std::vector<int>* callOrder;
        int ident;
    };

    /** A fresh home and a MIDI system of our own (no devices unless a test adds them), so that
        no test depends on the machine's MIDI devices.
    */
    struct HubFixture : public ::testing::Test
    {
        // Runs after the members are built, so the fake backend is already in place when each
        // test's home is emptied.
        void SetUp() override { TempHome::clear(); }

        FakeMidi midi;
        // Declared after midi, so it is destroyed first and the override is lifted before the fake
        // system goes away.
        MidiDeviceBackend::ScopedOverride useFakeMidi { midi };
    };
}

//==============================================================================
TEST_F (HubFixture, FirstRunInAnEmptyHomeCreatesTheThreeFiles)
{
    {
        MidiCntrState hub;
        EXPECT_TRUE (settingsFile().existsAsFile());
        EXPECT_TRUE (portNamesFile().existsAsFile());
        // The bank file is checked again after the scope ends, once the destructor has written it.
        EXPECT_FALSE (bankDataFile().existsAsFile()) << "written at shut-down";
        EXPECT_EQ (savedSettings(), SettingsFile::getDefaults());
        EXPECT_FALSE (hub.wereSettingsDefaulted());
        EXPECT_EQ (hub.getPortNames(), juce::StringArray ({ "NONE", "NONE", "NONE" }));

        juce::MemoryBlock ports;
        portNamesFile().loadFileAsData (ports);
        // Three NONE names take 15 bytes in the port-name file.
        EXPECT_EQ (ports.getSize(), 15u);

        // Banks 0 to 6 are the seven factory banks of table 0; bank 7 holds a copy of factory bank
        // 0 and indices outside 0..7 give null.
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (hub.getBank (i)->getBankData(), factoryBlock (0, i)) << "bank " << i;

        EXPECT_EQ (hub.getBank (7)->getBankData(), factoryBlock (0, 0));
        EXPECT_EQ (hub.getBank (8), nullptr);
        EXPECT_EQ (hub.getBank (-1), nullptr);

        // The host bank starts as a freshly initialised bank, both its stored data and its edit
        // values.
        AutoBank init (0);
        init.initBank();
        EXPECT_EQ (hub.getHostBank().getBankData(), init.getBankData());
        EXPECT_EQ (hub.getHostBank().getEditValues(), init.getEditValues());
    }

    // 358427 bytes: seven banks of 51200 bytes start at offset 14 (see BankDataFile sizes), ending
    // at 358414, with 13 bytes after them.
    EXPECT_EQ (bankDataFile().getSize(), 358427);
}

TEST_F (HubFixture, ShutDownWrites92SettingsAndTheBanksComeBack)
{
    juce::MemoryBlock bankC;
    {
        MidiCntrState hub;
        EXPECT_EQ (hub.getSettings().size(), 92);
        hub.getBank (2)->setProgramName (5, "Kept Across Restarts");
        hub.getBank (6)->setProgramCategory (127, 9);
        bankC = hub.getBank (2)->getBankData();
    }

    const auto saved = savedSettings();
    EXPECT_EQ (saved.size(), 92);
    EXPECT_EQ (saved[SettingsFile::entryMidiChannel], "1");
    EXPECT_EQ (saved[SettingsFile::entryDelayMarker], "333");
    EXPECT_EQ (saved[SettingsFile::entryDelayMode], "402");
    EXPECT_EQ (bankDataFile().getSize(), 358427);

    MidiCntrState again;
    // Still 92 entries although only the first 60 come from the file; the 92-entry case below
    // shows entries 60 and up read back as "0".
    EXPECT_EQ (again.getSettings().size(), 92) << "only the first 60 are read back";
    EXPECT_EQ (again.getBank (2)->getBankData(), bankC);
    EXPECT_EQ (again.getBank (6)->getProgramCategory (127), 9);
    // Index 7 is not written to the file, so it comes back as factory bank 0 whatever it held.
    EXPECT_EQ (again.getBank (7)->getBankData(), factoryBlock (0, 0)) << "bank H is never stored";
}

TEST_F (HubFixture, SettingsFileCases)
{
    juce::StringArray ninetyTwo;
    for (int i = 0; i < 92; ++i)
        ninetyTwo.add ("v" + juce::String (i));

    struct Case
    {
        const char* what;
        juce::String text;
        bool defaulted;
        std::vector<std::pair<int, const char*>> expected;
    };

    // Fewer than three entries, no marks at all, or a lone byte-order mark leave the hub on its
    // defaults (entry 3 is "100"); from three entries the file is taken and the entries it lacks
    // read "0", except entry 41, which reads "1".
    const Case cases[] =
    {
        { "two entries", "^|3.0.2|^^|-1|^", true, { { 0, "3.0.2" }, { 3, "100" }, { 41, "1" } } },
        { "five characters", "^|1|^", true, { { 0, "3.0.2" } } },
        { "not a settings text", "hello world, no marks", true, { { 0, "3.0.2" }, { 7, "1" } } },
        { "three entries", "^|a|^^|b|^^|c|^", false, { { 0, "a" }, { 1, "b" }, { 2, "c" }, { 3, "0" }, { 7, "0" }, { 41, "1" }, { 43, "0" }, { 59, "0" } } },
        { "92 entries", SettingsFile::joinSettings (ninetyTwo), false, { { 0, "v0" }, { 9, "v9" }, { 59, "v59" }, { 60, "0" }, { 91, "0" } } },
        // Written by a text editor that marks UTF-8: the mark is not part of the text.
        { "a byte-order mark alone", juce::String::charToString (0xfeff), true, { { 0, "3.0.2" } } },
        { "a byte-order mark first", juce::String::charToString (0xfeff) + "^|a|^^|b|^^|c|^", false, { { 0, "a" }, { 2, "c" } } },
    };

    for (const auto& c : cases)
    {
        // Each case needs an empty home, since the previous case's hub wrote its own files at
        // shut-down.
        TempHome::clear();
        ASSERT_TRUE (SettingsFile::writeTextFile (settingsFile(), c.text));

        MidiCntrState hub;
        EXPECT_EQ (hub.wereSettingsDefaulted(), c.defaulted) << c.what;
        EXPECT_EQ (hub.getSettings().size(), 92) << c.what;
        EXPECT_EQ (hub.midiChannel.load(), 1) << c.what;

        for (const auto& [entry, text] : c.expected)
            EXPECT_EQ (hub.getSetting (entry), text) << c.what << ", entry " << entry;
    }
}

TEST_F (HubFixture, MidiChannelFromTheSettings)
{
    // Only 1..16 are taken as the channel; anything else, text included, gives channel 1 and the
    // entry reads back "1", so "17" becomes "1" while "9" stays "9".
    const std::pair<const char*, int> cases[] = { { "0", 1 }, { "17", 1 }, { "abc", 1 }, { "-3", 1 }, { "16", 16 }, { "1", 1 }, { "9", 9 } };

    for (const auto& [text, channel] : cases)
    {
        TempHome::clear();
        writeSettings (settingsWith ({ { SettingsFile::entryMidiChannel, text } }));

        MidiCntrState hub;
        EXPECT_EQ (hub.midiChannel.load(), channel) << text;
        EXPECT_EQ (hub.getSetting (SettingsFile::entryMidiChannel), channel == 1 ? juce::String ("1") : juce::String (text)) << text;
    }
}

TEST_F (HubFixture, DelaySettingsAreLoadedClampedAndStored)
{
    {
        MidiCntrState hub;
        EXPECT_EQ (hub.getSetting (10), "333");
        EXPECT_EQ (hub.getSetting (17), "402");
        EXPECT_EQ (hub.getMidiDelayMode(), 0);
        EXPECT_EQ (hub.getMidiDelays(), juce::Array<int> ({ 0, 0, 0, 0, 0, 0, 0 }));
    }

    TempHome::clear();
    // Entry 17 is the mode, so the seven delays come from entries 11 to 16 and 18; each is clamped
    // to 0..1000 and text that is not a number gives 0.
    writeSettings (settingsWith ({ { 10, "333" }, { 11, "5000" }, { 12, "-3" }, { 13, "20" }, { 14, "abc" },
                                   { 15, "1000" }, { 16, "1001" }, { 17, "401" }, { 18, "7" }, { 43, "1" } }));
    MidiCntrState hub;
    // Worked: "5000" becomes 1000, "-3" becomes 0, "abc" becomes 0, "1001" becomes 1000, "7" at
    // entry 18 stays 7.
    EXPECT_EQ (hub.getMidiDelays(), juce::Array<int> ({ 1000, 0, 20, 0, 1000, 1000, 7 }));
    EXPECT_EQ (hub.getMidiDelayMode(), 0) << "loading does not take over entry 17";
    EXPECT_EQ (hub.getSetting (17), "401");
    // Entry 43 set to "1" switches the clock output on.
    EXPECT_TRUE (hub.clockOutput.load());

    // The rate code picks which of the seven delays is current: code 2 gives the third, 20.
    hub.sampleRateCode = 2;
    EXPECT_EQ (hub.getCurrentMidiDelay(), 20);
    EXPECT_EQ (hub.getMidiDelay (6), 7);
    EXPECT_EQ (hub.getMidiDelay (7), 0);
    EXPECT_EQ (hub.getMidiDelay (-1), 0);

    // Missing delays are stored as 0 and the mode goes into entry 17, so entries 10..18 read
    // "333,10,20,30,0,0,0,403,0", the last being the seventh delay at entry 18.
    hub.setMidiDelaySettings (403, { 10, 20, 30 });
    EXPECT_EQ (hub.getMidiDelay (0), 0) << "a mode of 100 and above means no delay";
    EXPECT_EQ (hub.getSettings().joinIntoString (",", 10, 9), "333,10,20,30,0,0,0,403,0");

    // 2000 is clamped to 1000 both in use and in the stored entry 18.
    hub.setMidiDelaySettings (0, { 1, 2, 3, 4, 5, 6, 2000 });
    EXPECT_EQ (hub.getMidiDelay (0), 1);
    EXPECT_EQ (hub.getMidiDelay (6), 1000);
    EXPECT_EQ (hub.getSetting (18), "1000");

    // An empty list sets every delay to 0.
    hub.setMidiDelaySettings (0, {});
    EXPECT_EQ (hub.getMidiDelay (0), 0);
    EXPECT_EQ (hub.getSetting (11), "0");
}

TEST_F (HubFixture, SavingWhileTheSettingsFileIsMissingKeepsTheCurrentSettings)
{
    MidiCntrState hub;
    hub.setSetting (SettingsFile::entryClockOutput, "1");
    hub.setSetting (SettingsFile::entryEditorWidth, "1128");
    ASSERT_TRUE (settingsFile().deleteFile());

    // With the file gone the save writes the settings held in memory, not the defaults.
    EXPECT_TRUE (hub.syncSettingsFile (1));
    const auto saved = savedSettings();
    EXPECT_EQ (saved[SettingsFile::entryClockOutput], "1");
    EXPECT_EQ (saved[SettingsFile::entryEditorWidth], "1128");
    EXPECT_EQ (saved.size(), 92);
}

TEST_F (HubFixture, SettingsSaveAskedForFromAnotherThreadRunsOnTheMessageThread)
{
    MidiCntrState hub;
    hub.setSetting (1, "12345");

    // Asked from another thread, the save is only scheduled; the file changes once the message
    // loop runs.
    std::thread midiInput ([&] { hub.requestSettingsSave(); });
    midiInput.join();

    EXPECT_NE (savedSettings()[1], "12345") << "nothing is written on the asking thread";
    WidgetHarness::pumpMessages();
    EXPECT_EQ (savedSettings()[1], "12345");
}

//==============================================================================
TEST_F (HubFixture, BankDataFileSizes)
{
    // One byte short or over makes the whole file unusable and every bank falls back to its
    // factory bytes; only the exact size is read.
    for (int size : { 358426, 358427, 358428 })
    {
        TempHome::clear();
        juce::MemoryBlock image ((size_t) size, false);
        // Seeded by the size, so each run writes the same bytes; the 14 head bytes and the tail
        // are never checked.
        juce::Random (size).fillBitsRandomly (image.getData(), image.getSize());   // any head and tail text
        ASSERT_TRUE (bankDataFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (bankDataFile().replaceWithData (image.getData(), image.getSize()));

        MidiCntrState hub;

        for (int i = 0; i < 7; ++i)
        {
            // Bank i is read from offset 14 + i * 51200, for example bank 2 from byte 102414.
            const auto expected = size == 358427 ? juce::MemoryBlock (static_cast<const char*> (image.getData()) + 14 + i * 51200, 51200)
                                                 : factoryBlock (0, i);
            EXPECT_EQ (hub.getBank (i)->getBankData(), expected) << size << " bytes, bank " << i;
        }

        EXPECT_EQ (hub.getBank (7)->getBankData(), factoryBlock (0, 0)) << size;
    }
}

TEST_F (HubFixture, AFailedShutDownWriteKeepsTheOldBankFile)
{
    KORBIX_NEEDS_FILE_SIZE_LIMIT();
    { MidiCntrState first; }

    // A first hub has already written a full bank file to compare against.
    juce::MemoryBlock before;
    bankDataFile().loadFileAsData (before);
    ASSERT_EQ (before.getSize(), 358427u);

    {
        // 100000 bytes is below the 358427 a bank file needs, so both this save and the one at
        // shut-down must fail.
        FileSizeLimit limit (100000);
        MidiCntrState hub;
        hub.getBank (0)->setProgramName (0, "Never Half Written");
        EXPECT_FALSE (hub.saveDataFile());
    }   // the shut-down save fails the same way

    juce::MemoryBlock after;
    bankDataFile().loadFileAsData (after);
    EXPECT_EQ (after, before);
    // Three files in the folder shows the failed write left no temporary file beside the old one.
    EXPECT_EQ (bankDataFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 3)
        << "only the three files, no temporary file left";
}

TEST_F (HubFixture, ADataFolderThatCannotBeCreatedGivesDefaultsAndFailedSaves)
{
    // A plain file where the data folder belongs: the hub must run on defaults and factory banks,
    // fail every save and leave that file as it was.
    ASSERT_TRUE (FileMan::getDataFolder().replaceWithText ("a file where the folder should be"));

    {
        MidiCntrState hub;
        EXPECT_EQ (hub.getSetting (0), "3.0.2");
        EXPECT_EQ (hub.getBank (3)->getBankData(), factoryBlock (0, 3));
        EXPECT_FALSE (hub.syncSettingsFile (1));
        EXPECT_FALSE (hub.saveDataFile());
        EXPECT_FALSE (hub.syncPortNames (1));
    }

    EXPECT_EQ (FileMan::getDataFolder().loadFileAsString(), "a file where the folder should be");
}

//==============================================================================
TEST_F (HubFixture, ListenersAreCalledLastAddedFirstAndOnlyOnce)
{
    MidiCntrState hub;
    std::vector<int> order;
    CountingListener a (&order, 1), b (&order, 2);

    // Adding a listener twice counts once.
    hub.addListener (&a);
    hub.addListener (&b);
    hub.addListener (&a);
    EXPECT_EQ (hub.getNumListeners(), 2);

    // Listeners are called at once on the posting thread, the last added first.
    hub.queueEvent (MidiCntrEvent::EditBufferLoaded);
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));

    CountingListener stranger;
    // Removing a listener that was never added changes nothing.
    hub.removeListener (&stranger);
    EXPECT_EQ (hub.getNumListeners(), 2);

    hub.removeListener (&b);
    hub.queueEvent (MidiCntrEvent::SysexReceived);
    EXPECT_EQ (b.calls.load(), 1);
    EXPECT_EQ (a.calls.load(), 2);

    // The 99 already in the array is gone: taking replaces the array's contents with the queued
    // codes in posting order.
    juce::Array<MidiCntrEventCode> events { 99u };
    hub.takeEvents (events);
    EXPECT_EQ (events, juce::Array<MidiCntrEventCode> ({ MidiCntrEvent::EditBufferLoaded, MidiCntrEvent::SysexReceived }));
    EXPECT_EQ (hub.getNumQueuedEvents(), 0);
    hub.removeListener (&a);
}

TEST_F (HubFixture, TheEventQueueNeverGrowsWithoutAListenerAndIsBounded)
{
    MidiCntrState hub;

    // Without a listener posting queues nothing, so an unwatched hub cannot grow its queue.
    for (int i = 0; i < 100000; ++i)
        hub.queueEvent (MidiCntrEvent::SysexReceived);

    EXPECT_EQ (hub.getNumQueuedEvents(), 0);

    CountingListener editor;
    hub.addListener (&editor);

    for (int i = 0; i < MidiCntrState::maxQueuedEvents + 500; ++i)
        hub.queueEvent ((MidiCntrEventCode) i);

    // Once full the queue keeps its oldest codes and drops the newest; below, the first taken is 0
    // and the last is maxQueuedEvents - 1.
    EXPECT_EQ (hub.getNumQueuedEvents(), MidiCntrState::maxQueuedEvents);
    EXPECT_EQ (editor.calls.load(), MidiCntrState::maxQueuedEvents + 500) << "the listener is still told";

    juce::Array<MidiCntrEventCode> events;
    hub.takeEvents (events);
    EXPECT_EQ (events.getFirst(), 0u);
    EXPECT_EQ (events.getLast(), (MidiCntrEventCode) MidiCntrState::maxQueuedEvents - 1);

    hub.queueEvent (1);
    // Removing the last listener also empties the queue.
    hub.removeListener (&editor);
    EXPECT_EQ (hub.getNumQueuedEvents(), 0) << "codes nobody can take any more are dropped";
}

TEST_F (HubFixture, HostEventCodes)
{
    MidiCntrState hub;
    CountingListener editor;
    hub.addListener (&editor);

    // Codes for out-of-range data (number 128, note 128, note 200) are not queued, so five of the
    // eight posts appear.
    hub.postHostControllerEvent (1, 1, 64);
    hub.postHostControllerEvent (16, 7, 100);
    hub.postHostControllerEvent (1, 128, 0);
    hub.postHostNoteOnEvent (2, 60, 100);
    hub.postHostNoteOnEvent (2, 128, 100);
    hub.postHostNoteOffEvent (1, 60);
    hub.postHostNoteOffEvent (1, 200);
    hub.postHostPitchBendEvent (3, 8192);

    juce::Array<MidiCntrEventCode> events;
    hub.takeEvents (events);

    // Layout traced from the cases: kind base plus (channel - 1) * 0x4000 plus number * 128 plus
    // value; channel 16, controller 7, value 100 gives 0x800000 + 0x3C000 + 0x380 + 100.
    const juce::Array<MidiCntrEventCode> expected
    {
        0x800000u + 128 + 64,
        0x800000u + 15 * 0x4000 + 7 * 128 + 100,
        0x840000u + 0x4000 + 60 * 128 + 100,
        0x880000u + 60,
        0x8C0000u + 2 * 0x4000 + 8192,
    };
    EXPECT_EQ (events, expected);

    EXPECT_EQ (MidiCntrEvent::kindOf (expected[1]), MidiCntrEvent::kindOf (MidiCntrEvent::HostControllerEvent));
    EXPECT_EQ (MidiCntrEvent::channelOf (expected[1]), 16);
    EXPECT_EQ (MidiCntrEvent::channelEvent (0xB0, 1, 64), 0x2C0000u + 128 + 64);
    // The kind is read from the code, so a note off keeps its kind whatever channel is added to
    // it.
    EXPECT_EQ (MidiCntrEvent::kindOf (0x23C000u + 60), 0x80u) << "a note off on channel 16 is still a note off";
    EXPECT_EQ (MidiCntrEvent::parameterChanged (17, 255), 0x400000u + 17 * 256 + 255);
    EXPECT_EQ (MidiCntrEvent::kindOf (MidiCntrEvent::parameterChanged (199, 255)), 0x100u);
    EXPECT_EQ (MidiCntrEvent::bankProgramReceived (3, 7), ((0x5C00u + 3) << 8) + 7);
    hub.removeListener (&editor);
}

TEST_F (HubFixture, ARemovedListenerIsNeverCalledWhileAnotherThreadPosts)
{
    MidiCntrState hub;

    // Fifty rounds to give the race between removing and posting many chances to show.
    for (int round = 0; round < 50; ++round)
    {
        CountingListener staying, leaving;
        hub.addListener (&staying);
        hub.addListener (&leaving);

        std::atomic<bool> stop { false };
        std::thread poster ([&]
        {
            while (! stop.load())
                hub.queueEvent (MidiCntrEvent::SysexReceived);
        });

        while (leaving.calls.load() < 10)
            std::this_thread::yield();

        // The removed flag is set only after removeListener has returned, so any call flagged
        // afterwards came after removal.
        hub.removeListener (&leaving);
        leaving.removed = true;

        const int stayingCalls = staying.calls.load();
        // Waiting for 100 more calls to the remaining listener proves posting went on after the
        // removal.
        while (staying.calls.load() < stayingCalls + 100)
            std::this_thread::yield();

        stop = true;
        poster.join();
        hub.removeListener (&staying);

        ASSERT_FALSE (leaving.calledAfterRemoval.load()) << "round " << round;
    }
}

//==============================================================================
TEST_F (HubFixture, ParameterValuesAsTheHostSeesThem)
{
    MidiCntrState hub;
    auto& host = hub.getHostBank();

    // The same 16-bit value can read back differently per parameter: 0xFF00 gives 255 for 17,
    // while -1 gives 65535 for 100.
    host.setEditValue (17, (juce::int16) -256);        // 0xFF00
    host.setEditValue (46, 3);
    host.setEditValue (100, (juce::int16) -1);
    // Parameter 70 reads from touchValues[1], not from the host bank.
    hub.touchValues[1] = 77;

    EXPECT_EQ (hub.getParameterValue (17), 255);
    EXPECT_EQ (hub.getParameterValue (46), 3);
    EXPECT_EQ (hub.getParameterValue (100), 65535);
    EXPECT_EQ (hub.getParameterValue (70), 77);
    EXPECT_EQ (hub.getParameterValue (200), 0);
    EXPECT_EQ (hub.getParameterValue (-1), 0);
}

TEST (HandlerComp, QueuesChangesInOrderAndHandsThemOverInOneStep)
{
    HandlerComp queue;

    // Posted from another thread and fully joined before taking, so all 1000 changes must be
    // queued.
    std::thread midiInput ([&] { for (int i = 0; i < 1000; ++i) queue.postParameterChange (i, (float) i / 1000.0f); });
    midiInput.join();

    // The 7 already in the array is dropped: taking replaces the contents.
    juce::Array<int> indices { 7 };
    juce::Array<float> values;
    queue.takeChanges (indices, values);

    ASSERT_EQ (indices.size(), 1000);
    ASSERT_EQ (values.size(), 1000);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_EQ (indices[i], i);
        EXPECT_FLOAT_EQ (values[i], (float) i / 1000.0f);
    }

    EXPECT_EQ (queue.getNumPending(), 0);
    WidgetHarness::pumpMessages();
}

// The synthesizer's reports and the plug-in's own changes share the queue; each change's origin
// must stay with it, also when a reader takes the changes without their origins.
TEST (HandlerComp, EachChangeKeepsItsOriginThroughTheQueue)
{
    using Origin = HandlerComp::Origin;
    HandlerComp queue;

    // A first change is taken without its origin so that the queue is known to start empty again.
    queue.postParameterChange (1, 0.5f, Origin::synthesizer);
    juce::Array<int> indices;
    juce::Array<float> values;
    queue.takeChanges (indices, values);

    // Two writers at once: the MIDI input (even indices) and the editor (odd ones).
    std::thread midiInput ([&] { for (int i = 0; i < 2000; i += 2) queue.postParameterChange (i, 0.0f, Origin::synthesizer); });
    // No origin given means the plug-in, as the check on odd indices below expects.
    std::thread editor ([&] { for (int i = 1; i < 2000; i += 2) queue.postParameterChange (i, 0.0f); });
    midiInput.join();
    editor.join();

    juce::Array<Origin> origins;
    queue.takeChanges (indices, values, origins);

    ASSERT_EQ (indices.size(), 2000);
    ASSERT_EQ (origins.size(), 2000);
    for (int i = 0; i < indices.size(); ++i)
        EXPECT_EQ (origins[i], indices[i] % 2 == 0 ? Origin::synthesizer : Origin::plugIn) << indices[i];

    WidgetHarness::pumpMessages();
}

//==============================================================================
TEST_F (HubFixture, PortsAreReopenedByTheirSavedNames)
{
    // The saved input name matches the second device, so the input opens at index 1 and is started
    // once.
    midi.inputNames = { "Other In", "Synth In" };
    midi.outputNames = { "Synth Out" };

    ASSERT_TRUE (PortNamesFile::save (portNamesFile(), { "Synth In", "Synth Out", "NONE" }));

    MidiCntrState hub;
    EXPECT_TRUE (hub.getPorts().isInputOpen());
    EXPECT_EQ (hub.getPorts().getInputIndex(), 1);
    EXPECT_TRUE (hub.getPorts().isOutputOpen());
    EXPECT_EQ (hub.getPorts().getOutputIndex(), 0);
    EXPECT_EQ (midi.inputStarts, 1);
}

TEST_F (HubFixture, FindingPortsByName)
{
    midi.inputNames = { "AB", "Synth", "synth", "Synth" };
    midi.outputNames = { "NONE" };
    MidiCntrState hub;

    // Matching is exact and case-sensitive, the first of duplicate names wins, and 0, which
    // elsewhere selects no port, is what these cases give when no position is returned.
    const std::pair<const char*, int> inputs[] = { { "Synth", 2 }, { "synth", 3 }, { "SYNTH", 0 }, { "AB", 0 }, { "", 0 }, { "Missing", 0 } };
    for (const auto& [name, position] : inputs)
        EXPECT_EQ (hub.findInputPort (name), position) << name;

    // The output list's first device is at position 1, so a device really named NONE is found
    // there.
    EXPECT_EQ (hub.findOutputPort ("NONE"), 1) << "only a device named NONE is found by that name";
    EXPECT_EQ (hub.getPorts().isOutputOpen(), true) << "the stored NONE matched that device";
}

TEST_F (HubFixture, SelectingPortsStoresTheirNames)
{
    midi.inputNames = { "In 1", "In 2" };
    midi.outputNames = { "Out 1", "Out 2" };
    MidiCntrState hub;

    // Port numbers count from 1 here: 2 picks "In 2" and 1 picks "Out 1".
    hub.selectInputPort (2);
    hub.selectOutputPort (1);
    EXPECT_EQ (hub.getPortNames(), juce::StringArray ({ "In 2", "Out 1", "NONE" }));
    EXPECT_TRUE (hub.getPorts().isInputOpen());
    EXPECT_TRUE (hub.getPorts().isOutputOpen());

    EXPECT_TRUE (hub.syncPortNames (1));
    juce::StringArray fromFile { "", "", "" };
    EXPECT_EQ (PortNamesFile::parse (PortNamesFile::load (portNamesFile()), fromFile), PortNamesFile::ReadResult::read);
    EXPECT_EQ (fromFile[0], "In 2");
    EXPECT_EQ (fromFile[1], "Out 1");

    // 0 closes the port and stores NONE.
    hub.selectOutputPort (0);
    EXPECT_EQ (hub.getPortNames()[1], "NONE");
    EXPECT_FALSE (hub.getPorts().isOutputOpen()) << "NONE lets go of the output";

    EXPECT_TRUE (hub.syncPortNames (1));
    EXPECT_EQ (PortNamesFile::parse (PortNamesFile::load (portNamesFile()), fromFile), PortNamesFile::ReadResult::read);
    EXPECT_EQ (fromFile[1], "NONE");

    hub.selectInputPort (0);
    EXPECT_EQ (hub.getPortNames()[0], "NONE");
    EXPECT_FALSE (hub.getPorts().isInputOpen());

    // A number past the end of the list is ignored: the name stays NONE and the input stays
    // closed.
    hub.selectInputPort (5);
    EXPECT_EQ (hub.getPortNames()[0], "NONE") << "a number beyond the list leaves the name";
    EXPECT_FALSE (hub.getPorts().isInputOpen());
}

TEST_F (HubFixture, ShutDownStopsTheMidiInputBeforeAnythingIsSavedOrFreed)
{
    midi.inputNames = { "Synth In" };
    ASSERT_TRUE (PortNamesFile::save (portNamesFile(), { "Synth In", "NONE", "NONE" }));

    {
        MidiCntrState hub;
        ASSERT_TRUE (hub.getPorts().isInputOpen());
    }

    // False shows the bank file did not exist yet when the input stopped, so stopping comes before
    // saving.
    EXPECT_EQ (midi.inputStops, 1);
    EXPECT_FALSE (midi.bankFileExistedAtInputStop) << "the input stopped before the banks were saved and freed";
    EXPECT_TRUE (bankDataFile().existsAsFile());
}

TEST_F (HubFixture, PortNameFileCases)
{
    struct Case { const char* what; juce::MemoryBlock bytes; juce::StringArray names; bool rewritten; };
    juce::MemoryBlock reversed;
    reversed.append ("Out\x10In\x0f", 6);

    // Every unusable file gives three NONE names, but only the two-byte file is rewritten; the
    // others are left on disk as they were.
    const Case cases[] =
    {
        { "no ports", PortNamesFile::build ({ "NONE", "NONE", "NONE" }), { "NONE", "NONE", "NONE" }, false },
        { "two names", PortNamesFile::build ({ "Synth In", "Synth Out", "NONE" }), { "Synth In", "Synth Out", "NONE" }, false },
        { "two bytes", juce::MemoryBlock ("ab", 2), { "NONE", "NONE", "NONE" }, true },
        { "markers reversed", reversed, { "NONE", "NONE", "NONE" }, false },
        { "a byte-order mark alone", juce::MemoryBlock ("\xef\xbb\xbf", 3), { "NONE", "NONE", "NONE" }, false },
    };

    for (const auto& c : cases)
    {
        TempHome::clear();
        ASSERT_TRUE (portNamesFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (portNamesFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        MidiCntrState hub;
        EXPECT_EQ (hub.getPortNames(), c.names) << c.what;

        juce::MemoryBlock onDisk;
        portNamesFile().loadFileAsData (onDisk);
        // A rewritten file must hold exactly what building the resulting names gives.
        EXPECT_EQ (onDisk, c.rewritten ? PortNamesFile::build (c.names) : c.bytes) << c.what;
    }
}
