// Several instances share the settings, bank-data and port-name files: two tracks of one
// project, the instrument beside the effect, a host's scan instance. Each save must leave what
// the others saved, whatever order they close in.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include "BankDataFile.h"
#include "FileMan.h"
#include "FileSizeLimit.h"
#include "KorbixAudioProcessor.h"
#include "MidiCntrState.h"
#include "MidiDeviceBackend.h"
#include "PortNamesFile.h"
#include "SafeFileWriter.h"
#include "SettingsFile.h"
#include "TempHome.h"
#include "TestMidiBackend.h"
#include "UnreadableFile.h"
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::StringArray savedSettings()
    {
        return SettingsFile::splitSettings (SettingsFile::getFile().loadFileAsString());
    }

    /** One plug-in instance: a hub of its own, alone or inside the instrument or the effect. */
    class Instance
    {
    public:
        enum class Kind { hub, instrument, effect };

        explicit Instance (Kind kind)
        {
            if (kind == Kind::hub)
                ownHub = std::make_unique<MidiCntrState>();
            else
                processor = std::make_unique<KorbixAudioProcessor> (kind == Kind::instrument ? KorbixVariant::main
                                                                                              : KorbixVariant::control);
        }

        MidiCntrState& hub()  { return ownHub != nullptr ? *ownHub : processor->getState(); }

        /** As the host releasing the plug-in. */
        void close()
        {
            processor.reset();
            ownHub.reset();
        }

    private:
        std::unique_ptr<MidiCntrState> ownHub;
        std::unique_ptr<KorbixAudioProcessor> processor;
    };

    const char* kindName (Instance::Kind kind)
    {
        return kind == Instance::Kind::hub ? "hub" : kind == Instance::Kind::instrument ? "instrument" : "effect";
    }

    /** The channel menu's change: the hub's channel and its settings entry. */
    void chooseChannel (MidiCntrState& hub, int channel)
    {
        hub.midiChannel = channel;
        hub.setSetting (SettingsFile::entryMidiChannel, juce::String (channel));
    }

    struct SharedFilesTest : public ::testing::Test
    {
        void SetUp() override
        {
            TempHome::clear();
            backend.addInput ("In 1", "in-1");
            backend.addInput ("In 2", "in-2");
            backend.addOutput ("Out 1", "out-1");
            backend.addOutput ("Out 2", "out-2");
        }

        TestMidiBackend backend;
        MidiDeviceBackend::ScopedOverride useTestDevices { backend };
    };
}

//==============================================================================
TEST_F (SharedFilesTest, TwoInstancesKeepEachOthersChangesWhicheverClosesLast)
{
    using Kind = Instance::Kind;

    struct Case { Kind first, second; bool firstClosesFirst, filesExist; };
    std::vector<Case> cases;

    for (const auto& [first, second] : { std::pair (Kind::hub, Kind::hub), std::pair (Kind::instrument, Kind::effect) })
        for (const bool firstClosesFirst : { true, false })
            for (const bool filesExist : { true, false })
                cases.push_back ({ first, second, firstClosesFirst, filesExist });

    for (const auto& c : cases)
    {
        const auto what = juce::String (kindName (c.first)) + " and " + kindName (c.second)
                        + (c.firstClosesFirst ? ", first closes first" : ", second closes first")
                        + (c.filesExist ? "" : ", first run");
        SCOPED_TRACE (what.toStdString());
        TempHome::clear();

        if (c.filesExist)
            Instance (Kind::hub).close();

        Instance first (c.first), second (c.second);

        // The first renames a program of bank B and chooses channel 5; the second renames another
        // program of the same bank, loads a whole bank into D and turns the clock output on.
        first.hub().getBank (1)->setProgramName (3, "First Was Here");
        chooseChannel (first.hub(), 5);

        second.hub().getBank (1)->setProgramName (9, "Second Too");
        second.hub().getBank (3)->loadFactoryBank (0, 5);
        second.hub().setSetting (SettingsFile::entryClockOutput, "1");

        auto& closesFirst = c.firstClosesFirst ? first : second;
        auto& closesLast = c.firstClosesFirst ? second : first;
        closesFirst.close();
        closesLast.close();

        MidiCntrState third;
        EXPECT_EQ (third.getBank (1)->getProgramName (3).trimEnd(), "First Was Here");
        EXPECT_EQ (third.getBank (1)->getProgramName (9).trimEnd(), "Second Too");
        EXPECT_EQ (third.midiChannel.load(), 5);
        EXPECT_TRUE (third.clockOutput.load());

        AutoBank factoryF (0);
        factoryF.loadFactoryBank (0, 5);
        EXPECT_EQ (third.getBank (3)->getBankData(), factoryF.getBankData());
    }
}

TEST_F (SharedFilesTest, AnInstanceThatChangedNothingWritesNothing)
{
    Instance (Instance::Kind::hub).close();

    MidiCntrState idle;

    {
        MidiCntrState busy;
        busy.getBank (0)->setProgramName (0, "Busy");
        chooseChannel (busy, 12);
        busy.selectInputPort (busy.findInputPort ("In 2"));
        busy.syncPortNames (1);
    }

    const juce::File files[] = { SettingsFile::getFile(), BankDataFile::getFile(), FileMan::getPortsFilePath() };
    std::vector<juce::MemoryBlock> before;

    for (const auto& file : files)
        before.push_back (fileBytes (file));

    // The MIDI set-up dialog closed with nothing chosen saves, and so does the shut-down.
    EXPECT_TRUE (idle.syncSettingsFile (1));
    EXPECT_TRUE (idle.syncPortNames (1));
    EXPECT_TRUE (idle.saveDataFile());

    for (size_t i = 0; i < std::size (files); ++i)
        EXPECT_EQ (fileBytes (files[i]), before[i]) << files[i].getFileName();

    EXPECT_EQ (savedSettings()[SettingsFile::entryMidiChannel], "12");
}

TEST_F (SharedFilesTest, ASavedChangeIsNotWrittenAgainOverALaterOne)
{
    // The first save meets the files as they are, or finds them gone and writes whole copies.
    for (const bool filesGone : { false, true })
    {
        SCOPED_TRACE (filesGone ? "files gone at the first save" : "files in place");
        TempHome::clear();
        Instance (Instance::Kind::hub).close();
        MidiCntrState a, b;

        a.getBank (2)->setProgramName (7, "From A");
        chooseChannel (a, 3);
        a.selectOutputPort (a.findOutputPort ("Out 1"));

        if (filesGone)
            ASSERT_TRUE (FileMan::getDataFolder().deleteRecursively());

        ASSERT_TRUE (a.saveDataFile());
        ASSERT_TRUE (a.syncSettingsFile (1));
        ASSERT_TRUE (a.syncPortNames (1));

        b.getBank (2)->setProgramName (7, "From B");
        chooseChannel (b, 4);
        b.selectOutputPort (b.findOutputPort ("Out 2"));
        ASSERT_TRUE (b.saveDataFile());
        ASSERT_TRUE (b.syncSettingsFile (1));
        ASSERT_TRUE (b.syncPortNames (1));

        // A saves once more with nothing new: B's later choices stay.
        ASSERT_TRUE (a.saveDataFile());
        ASSERT_TRUE (a.syncSettingsFile (1));
        ASSERT_TRUE (a.syncPortNames (1));

        MidiCntrState third;
        EXPECT_EQ (third.getBank (2)->getProgramName (7).trimEnd(), "From B");
        EXPECT_EQ (third.midiChannel.load(), 4);
        EXPECT_EQ (third.getPortNames()[1], "Out 2");
    }
}

TEST_F (SharedFilesTest, PortsChosenInTwoInstancesAreBothKept)
{
    Instance (Instance::Kind::hub).close();
    MidiCntrState a, b;

    a.selectInputPort (a.findInputPort ("In 2"));
    b.selectOutputPort (b.findOutputPort ("Out 1"));

    // Each instance's MIDI set-up dialog closes.
    ASSERT_TRUE (a.syncPortNames (1));
    ASSERT_TRUE (b.syncPortNames (1));

    MidiCntrState third;
    EXPECT_EQ (third.getPortNames(), juce::StringArray ({ "In 2", "Out 1", "NONE" }));
}

TEST_F (SharedFilesTest, StartUpFixesNeverUndoAnotherInstancesSettings)
{
    // A settings file without the delay block and with no valid channel: each instance fixes
    // both at start-up, and the first to close saves the fixes.
    ASSERT_TRUE (SettingsFile::writeTextFile (SettingsFile::getFile(), SettingsFile::joinSettings (SettingsFile::getDefaults())));

    MidiCntrState a, b;
    a.setMidiDelaySettings (401, { 20, 0, 0, 0, 0, 0, 0 });
    chooseChannel (a, 9);
    ASSERT_TRUE (a.syncSettingsFile (1));

    ASSERT_TRUE (b.syncSettingsFile (1));

    const auto saved = savedSettings();
    EXPECT_EQ (saved[SettingsFile::entryFirstDelay], "20");
    EXPECT_EQ (saved[SettingsFile::entryDelayMode], "401");
    EXPECT_EQ (saved[SettingsFile::entryMidiChannel], "9");
    EXPECT_EQ (saved[SettingsFile::entryDelayMarker], "333");
    EXPECT_EQ (saved.size(), 92);
}

TEST_F (SharedFilesTest, AMissingOrUnreadableFileAtSaveTimeGetsTheWholeCopy)
{
    struct Case { const char* what; std::function<void()> damage; };
    const Case cases[] =
    {
        { "deleted",        [] { BankDataFile::getFile().deleteFile(); SettingsFile::getFile().deleteFile(); } },
        { "damaged",        [] { BankDataFile::getFile().replaceWithData ("x", 1); SettingsFile::getFile().replaceWithText ("^|1|^"); } },
    };

    for (const auto& c : cases)
    {
        TempHome::clear();
        Instance (Instance::Kind::hub).close();

        juce::MemoryBlock banks;
        {
            MidiCntrState hub;
            hub.getBank (4)->setProgramName (100, "Only Copy");
            hub.setSetting (SettingsFile::entryEditorWidth, "1128");
            c.damage();
            banks = hub.buildDataFile();
        }

        EXPECT_EQ (fileBytes (BankDataFile::getFile()), banks) << c.what;
        EXPECT_EQ (savedSettings()[SettingsFile::entryEditorWidth], "1128") << c.what;
        EXPECT_EQ (savedSettings()[SettingsFile::entryMidiChannel], "1") << c.what;
        EXPECT_EQ (savedSettings().size(), 92) << c.what;
    }
}

//==============================================================================
TEST_F (SharedFilesTest, AFirstStartReadsASaveThatCameWhileItFoundTheFileMissing)
{
    // The start finds its file missing (or, for the port names, damaged) while another instance
    // is saving that file: this thread holds the update lock as that save does, lets the start
    // come to the lock, then saves. The start must read that save, not write over it.
    using Kind = Instance::Kind;
    enum class Which { settingsMissing, portNamesMissing, portNamesDamaged };

    struct Case { Which which; const char* what; Kind saving, starting; };
    std::vector<Case> cases;

    for (const auto& [which, what] : { std::pair (Which::settingsMissing, "settings missing"),
                                       std::pair (Which::portNamesMissing, "port names missing"),
                                       std::pair (Which::portNamesDamaged, "port names damaged") })
        for (const auto& [saving, starting] : { std::pair (Kind::hub, Kind::hub), std::pair (Kind::instrument, Kind::effect) })
            cases.push_back ({ which, what, saving, starting });

    for (const auto& c : cases)
    {
        const bool settings = c.which == Which::settingsMissing;
        const auto file = settings ? SettingsFile::getFile() : FileMan::getPortsFilePath();
        const auto what = juce::String (c.what) + ", " + kindName (c.saving) + " saves while " + kindName (c.starting) + " starts";
        SCOPED_TRACE (what.toStdString());
        TempHome::clear();

        Instance saving (c.saving);
        chooseChannel (saving.hub(), 7);
        saving.hub().setSetting (SettingsFile::entryClockOutput, "1");
        saving.hub().selectInputPort (saving.hub().findInputPort ("In 2"));
        saving.hub().selectOutputPort (saving.hub().findOutputPort ("Out 1"));

        if (c.which == Which::portNamesDamaged)
            ASSERT_TRUE (file.replaceWithData ("x", 1));
        else
            ASSERT_TRUE (file.deleteFile());

        std::unique_ptr<Instance> started;
        std::atomic<bool> constructed { false };
        std::thread starter;
        bool cameToTheLock = false;
        juce::MemoryBlock saved;

        {
            const juce::ScopedLock update (SafeFileWriter::getUpdateLock());

            starter = std::thread ([&]
            {
                started = std::make_unique<Instance> (c.starting);
                constructed = true;
            });

            // Either the start comes to the lock and waits there, or it passes without it.
            while (SafeFileWriter::getNumWaitingForUpdate() == 0 && ! constructed.load())
                std::this_thread::yield();

            cameToTheLock = ! constructed.load();

            // The other instance's save, on this thread: the lock is taken again, not waited for.
            EXPECT_TRUE (settings ? saving.hub().syncSettingsFile (1) : saving.hub().syncPortNames (1));
            saved = fileBytes (file);
        }

        starter.join();

        EXPECT_TRUE (cameToTheLock);
        ASSERT_NE (started, nullptr);

        // Read as an ordinary start reads it, and left as the other instance saved it.
        if (settings)
        {
            EXPECT_EQ (started->hub().midiChannel.load(), 7);
            EXPECT_TRUE (started->hub().clockOutput.load());
        }
        else
        {
            EXPECT_EQ (started->hub().getPortNames().joinIntoString ("|"), "In 2|Out 1|NONE");
        }

        EXPECT_TRUE (fileBytes (file) == saved) << "the other instance's save was written over";

        started->close();
        saving.close();
        EXPECT_TRUE (fileBytes (file) == saved) << "the other instance's save was written over";
    }
}

//==============================================================================
namespace
{
    /** The files in the files' folder, other than the given one, that hold exactly these bytes. */
    juce::Array<juce::File> copiesOf (const juce::MemoryBlock& bytes, const juce::File& besides)
    {
        juce::Array<juce::File> copies;

        for (const auto& f : FileMan::getDataFolder().findChildFiles (juce::File::findFiles, false))
            if (f != besides && fileBytes (f) == bytes)
                copies.add (f);

        return copies;
    }
}

TEST_F (SharedFilesTest, AFileThatCouldNotBeTakenIsKeptBesideBeforeAWriteReplacesIt)
{
    // The bank-data file with all seven banks still inside, one byte too long (a sync tool added a
    // line end) or one byte short; an instance that changes nothing closes, or one that renames.
    struct Case { const char* what; std::function<juce::MemoryBlock (juce::MemoryBlock)> damage; bool renames; };
    const auto longer = [] (juce::MemoryBlock b) { b.append ("\n", 1); return b; };
    const auto shorter = [] (juce::MemoryBlock b) { b.setSize (b.getSize() - 1); return b; };
    const Case cases[] = {
        { "one byte long, nothing changed",  longer,  false },
        { "one byte long, a rename",         longer,  true },
        { "one byte short, nothing changed", shorter, false },
        { "one byte short, a rename",        shorter, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome::clear();
        const auto file = BankDataFile::getFile();

        {
            MidiCntrState first;
            first.getBank (0)->setProgramName (0, "Only In The File");
        }

        const auto damaged = c.damage (fileBytes (file));
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));

        {
            MidiCntrState hub;

            // It starts on the factory banks, as before, and says nothing.
            EXPECT_NE (hub.getBank (0)->getProgramName (0).trimEnd(), "Only In The File");
            EXPECT_FALSE (hub.haveFilesFailedToSave());

            if (c.renames)
                hub.getBank (1)->setProgramName (2, "Renamed Here");
        }

        const auto kept = copiesOf (damaged, file);
        ASSERT_EQ (kept.size(), 1);
        EXPECT_TRUE (kept[0].getFileName().startsWith ("kxkorbixdata")) << kept[0].getFileName();
        EXPECT_TRUE (kept[0].getFileName().contains ("unreadable")) << kept[0].getFileName();
        EXPECT_EQ (file.getSize(), BankDataFile::fileSize);

        if (c.renames)
        {
            MidiCntrState again;
            EXPECT_EQ (again.getBank (1)->getProgramName (2).trimEnd(), "Renamed Here");
        }

        // Damaged again, otherwise: the first kept copy stays and a second one is made. The same
        // bytes met once more are not kept twice.
        const auto damagedAgain = c.damage (c.damage (fileBytes (file)));

        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE (file.replaceWithData (damagedAgain.getData(), damagedAgain.getSize()));
            MidiCntrState hub;
        }

        EXPECT_EQ (copiesOf (damaged, file), kept);
        EXPECT_EQ (copiesOf (damagedAgain, file).size(), 1);
    }
}

// A kept copy is whole or absent. Where none can be made (the disk is full, or every kept name
// holds other bytes) the file it could not read stays exactly as it is, however many starts try,
// and nothing is left beside it; once a copy can be made again, the next save keeps the file and
// writes the banks.
TEST_F (SharedFilesTest, ASaveWhoseKeptCopyCannotBeMadeWritesNothingUntilItCan)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<FileSizeLimit>()> obstruct;   // held during the failing starts
        bool takeEveryName;
    };

    const Case cases[] = {
        { "every kept name taken by other bytes", [] { return std::unique_ptr<FileSizeLimit>(); }, true },
        { "the disk full", [] { return std::make_unique<FileSizeLimit> (100000); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (! c.takeEveryName)
        {
            KORBIX_NEEDS_FILE_SIZE_LIMIT();
        }

        TempHome::clear();
        const auto file = BankDataFile::getFile();

        {
            MidiCntrState first;
            first.getBank (0)->setProgramName (0, "Only In The File");
        }

        auto damaged = fileBytes (file);
        damaged.append ("\n", 1);
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));

        if (c.takeEveryName)
            for (int n = 1; n <= UnreadableFile::maxKeptCopies; ++n)
                ASSERT_TRUE (UnreadableFile::getKeptFile (file, n).replaceWithText ("other bytes " + juce::String (n)));

        const auto folderBefore = FileMan::getDataFolder().findChildFiles (juce::File::findFiles, false);

        {
            const auto obstacle = c.obstruct();

            // More starts than there are kept names: none of them may use one up.
            for (int start = 0; start < UnreadableFile::maxKeptCopies + 2; ++start)
            {
                MidiCntrState hub;
                hub.getBank (1)->setProgramName (2, "Renamed Here");
                ASSERT_FALSE (hub.saveDataFile()) << start;
                EXPECT_TRUE (hub.haveFilesFailedToSave());
            }
        }

        EXPECT_TRUE (fileBytes (file) == damaged) << "written over the file it could not read";
        EXPECT_EQ (FileMan::getDataFolder().findChildFiles (juce::File::findFiles, false), folderBefore)
            << "a copy, whole or cut off, or a temporary file was left";

        // Room again (or a kept name freed): the next save keeps the file whole and writes.
        const auto freed = UnreadableFile::getKeptFile (file, c.takeEveryName ? 50 : 1);

        if (c.takeEveryName)
            ASSERT_TRUE (freed.deleteFile());

        {
            MidiCntrState hub;
            hub.getBank (1)->setProgramName (2, "Renamed Here");
            EXPECT_TRUE (hub.saveDataFile());
        }

        EXPECT_EQ (copiesOf (damaged, file), juce::Array<juce::File> { freed });
        EXPECT_EQ (file.getSize(), BankDataFile::fileSize);

        MidiCntrState again;
        EXPECT_EQ (again.getBank (1)->getProgramName (2).trimEnd(), "Renamed Here");
    }
}

TEST_F (SharedFilesTest, SettingsAndPortNamesThatCouldNotBeTakenAreKeptToo)
{
    struct Case
    {
        const char* what;
        juce::File file;
        juce::MemoryBlock damaged;
        std::function<void (MidiCntrState&)> use;
    };

    const auto bytes = [] (const char* text) { return juce::MemoryBlock (text, strlen (text)); };

    const Case cases[] = {
        // Two entries: the defaults are used, and the close saves over it.
        { "settings with two entries", SettingsFile::getFile(), bytes ("^|3.0.2|^^|5|^"),
          [] (MidiCntrState&) {} },
        // Too short to read: the start writes the names over it.
        { "port names too short", FileMan::getPortsFilePath(), bytes ("I\x0F"),
          [] (MidiCntrState&) {} },
        // No separators: nothing is read; a port chosen later is saved over it.
        { "port names without separators", FileMan::getPortsFilePath(), bytes ("In 2 and Out 1"),
          [] (MidiCntrState& hub) { hub.selectInputPort (hub.findInputPort ("In 2")); hub.syncPortNames (1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome::clear();
        Instance (Instance::Kind::hub).close();
        ASSERT_TRUE (c.file.replaceWithData (c.damaged.getData(), c.damaged.getSize()));

        {
            MidiCntrState hub;
            EXPECT_FALSE (hub.haveFilesFailedToSave());
            c.use (hub);
        }

        EXPECT_NE (fileBytes (c.file), c.damaged);
        EXPECT_EQ (copiesOf (c.damaged, c.file).size(), 1);
    }
}

//==============================================================================
TEST_F (SharedFilesTest, AFolderThatCannotBeWrittenIsToldOnceAndLeftAsItIs)
{
    struct Case { const char* what; bool readOnlyHome; };
    const Case cases[] = { { "the folder's name is a file", false }, { "a read-only home", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome::clear();
        const auto home = TempHome::get();
        const auto folder = FileMan::getDataFolder();

        if (c.readOnlyHome)
        {
           #ifdef _WIN32
            continue;   // no permission that a test can set stops the profile's owner
           #else
            if (geteuid() == 0)
                continue;   // root writes regardless of permissions

            ASSERT_TRUE (folder.getParentDirectory().createDirectory());
            ASSERT_EQ (chmod (folder.getParentDirectory().getFullPathName().toRawUTF8(), 0555), 0);
           #endif
        }
        else
        {
            ASSERT_TRUE (folder.getParentDirectory().createDirectory());
            ASSERT_TRUE (folder.replaceWithText ("not a folder"));
        }

        const auto everything = [&]
        {
            juce::StringArray found;

            for (const auto& f : home.findChildFiles (juce::File::findFilesAndDirectories, true))
                found.add (f.getFullPathName() + (f.isDirectory() ? "/" : " " + f.loadFileAsString()));

            return found;
        };

        const auto before = everything();

        {
            MidiCntrState hub;
            EXPECT_TRUE (hub.haveFilesFailedToSave());
            EXPECT_TRUE (hub.takeFilesNotSavedNotice());
            EXPECT_FALSE (hub.takeFilesNotSavedNotice()) << "told twice";

            hub.getBank (1)->setProgramName (1, "Lost");
            chooseChannel (hub, 6);
            hub.selectOutputPort (hub.findOutputPort ("Out 1"));
            EXPECT_FALSE (hub.saveDataFile());
            EXPECT_FALSE (hub.syncSettingsFile (1));
            EXPECT_FALSE (hub.syncPortNames (1));
            EXPECT_FALSE (hub.takeFilesNotSavedNotice());
        }

        EXPECT_EQ (everything(), before);

       #ifndef _WIN32
        chmod (folder.getParentDirectory().getFullPathName().toRawUTF8(), 0755);
       #endif
    }
}

namespace
{
/** A hub with a listener, so that its events are queued for an editor. */
struct ListenedHub
{
    ListenedHub()  { hub.addListener (&listener); }
    ~ListenedHub() { hub.removeListener (&listener); }

    struct Listener final : public MidiCntrStateListener
    {
        void midiCntrStateChanged (MidiCntrState*) override {}
    } listener;

    MidiCntrState hub;
};

/** The data folder goes, and a file takes its name: nothing can be written into it. */
juce::File replaceDataFolderWithFile()
{
    const auto folder = FileMan::getDataFolder();
    EXPECT_TRUE (folder.deleteRecursively());
    EXPECT_TRUE (folder.replaceWithText ("not a folder"));
    return folder;
}
} // namespace

TEST_F (SharedFilesTest, AWriteThatFailsLaterIsPostedOnceForTheEditor)
{
    Instance (Instance::Kind::hub).close();
    ListenedHub listened;
    auto& hub = listened.hub;

    hub.getBank (0)->setProgramName (0, "Saved");
    EXPECT_TRUE (hub.saveDataFile());
    EXPECT_FALSE (hub.haveFilesFailedToSave());
    EXPECT_FALSE (hub.takeFilesNotSavedNotice());

    const auto folder = replaceDataFolderWithFile();

    hub.getBank (0)->setProgramName (0, "Not Saved");
    chooseChannel (hub, 2);
    EXPECT_FALSE (hub.saveDataFile());
    EXPECT_FALSE (hub.syncSettingsFile (1));

    juce::Array<MidiCntrEventCode> events;
    hub.takeEvents (events);
    EXPECT_EQ (events.size(), 1);
    EXPECT_EQ (events[0], (MidiCntrEventCode) MidiCntrEvent::FilesNotSaved);
    EXPECT_TRUE (hub.takeFilesNotSavedNotice());

    ASSERT_TRUE (folder.deleteFile());
}

// A port choice is saved when it is made; a save that fails then is told as any other.
TEST_F (SharedFilesTest, APortChoiceThatCannotBeSavedIsPostedForTheEditor)
{
    Instance (Instance::Kind::hub).close();
    ListenedHub listened;
    auto& hub = listened.hub;

    const auto folder = replaceDataFolderWithFile();
    hub.selectOutputPort (0);

    juce::Array<MidiCntrEventCode> events;
    hub.takeEvents (events);
    EXPECT_TRUE (events.contains ((MidiCntrEventCode) MidiCntrEvent::FilesNotSaved));
    EXPECT_TRUE (hub.takeFilesNotSavedNotice());

    ASSERT_TRUE (folder.deleteFile());
}
