// Banks A to G live only in the bank-data file: the librarian's work must reach it while the
// plug-in runs, not only when a host closes it. A host that crashes or is killed loses at most
// the last few seconds; a burst of changes (a bank receive) writes the file a few times at most.

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>
#include "BankDataFile.h"
#include "ChildProcessTest.h"
#include "FileMan.h"
#include "MidiCntrState.h"
#include "PortNamesFile.h"
#include "SettingsFile.h"
#include "FilesHeldElsewhere.h"
#include "SafeFileWriter.h"
#include "SharedFiles.h"
#include "SynthOnTestPorts.h"
#include "TempHome.h"
#include "TestMidiBackend.h"

namespace juce
{
    // One step of the framework's message loop (its own loop is only offered with modal loops).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The name of a program as the file holds it now, read by a fresh start. */
    juce::String nameInFile (int bank, int program)
    {
        MidiCntrState reader;
        return reader.getBank (bank)->getProgramName (program).trimEnd();
    }

    /** Lets this thread, the message thread, run what is due for a while: the hub's timers. */
    void runMessagesFor (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    struct BankDataSaveTest : public ::testing::Test, protected SynthOnTestPorts
    {
        BankDataSaveTest()
        {
            TempHome::clear();
            MidiCntrState first;   // a first start leaves the files as every later start finds them
        }

        /** Moves the devices' clock in steps of the save's tick, ticking it each time. */
        void tickFor (MidiCntrState& hub, double ms)
        {
            for (double t = 0; t < ms; t += MidiCntrState::bankSaveTickMs)
            {
                backend.advanceBy (MidiCntrState::bankSaveTickMs);
                hub.checkBankDataSave();
            }
        }
    };
}

//==============================================================================
TEST_F (BankDataSaveTest, ChangesReachTheFileAFewSecondsAfterTheLastOfABurst)
{
    const auto before = fileBytes (BankDataFile::getFile());
    MidiCntrState hub;

    // The burst: a rename, and another one a second later.
    hub.getBank (1)->setProgramName (3, "Burst One");
    tickFor (hub, 1000);
    hub.getBank (1)->setProgramName (4, "Burst Two");
    tickFor (hub, MidiCntrState::bankSaveQuietMs - 500);

    EXPECT_EQ (hub.getNumDataFileWrites(), 0) << "saved while the burst might go on";
    EXPECT_EQ (fileBytes (BankDataFile::getFile()), before);

    tickFor (hub, 1000);
    EXPECT_EQ (hub.getNumDataFileWrites(), 1);
    EXPECT_EQ (nameInFile (1, 3), "Burst One");
    EXPECT_EQ (nameInFile (1, 4), "Burst Two");

    // Nothing new: nothing more is written, however long it runs.
    tickFor (hub, 20000);
    EXPECT_EQ (hub.getNumDataFileWrites(), 1);

    // Bank H and the host bank are not in the file: changing them writes nothing.
    hub.getBank (7)->setProgramName (0, "Only In H");
    hub.getHostBank().setProgramName (0, "Host Slot");
    tickFor (hub, 5000);
    EXPECT_EQ (hub.getNumDataFileWrites(), 1);
}

TEST_F (BankDataSaveTest, ChangesThatNeverPauseAreSavedAtTheLatestAfterHalfAMinute)
{
    MidiCntrState hub;
    int changes = 0;

    const auto changeEverySecondFor = [&] (double ms)
    {
        for (double t = 0; t < ms; t += 1000)
        {
            hub.getBank (0)->setProgramName (changes % 128, "Change " + juce::String (changes));
            ++changes;
            tickFor (hub, 1000);
        }
    };

    changeEverySecondFor (MidiCntrState::bankSaveLongestMs - 2000);
    EXPECT_EQ (hub.getNumDataFileWrites(), 0);

    changeEverySecondFor (3000);
    EXPECT_EQ (hub.getNumDataFileWrites(), 1);
    EXPECT_TRUE (nameInFile (0, 0).startsWith ("Change 0"));
}

TEST_F (BankDataSaveTest, ABankReceiveWritesTheFileOnlyAFewTimes)
{
    // One bank of 128 programs, and all seven banks, which take longer than the longest wait.
    struct Case { const char* what; int mode, bank, programs, maxWrites; };
    const Case cases[] = {
        { "one bank",  MidiCntrState::receiveOneBank,  2, 128,     1 },
        { "all banks", MidiCntrState::receiveAllBanks, 0, 7 * 128, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome::clear();
        { MidiCntrState first; }

        auto hub = std::make_unique<MidiCntrState>();
        selectSynthPorts (*hub);
        synth.fillWithTestPatterns();
        backend.advanceBy (100);

        const auto lastBank = c.mode == MidiCntrState::receiveAllBanks ? 6 : c.bank;
        const auto isReceived = [&]
        {
            for (int b = c.bank; b <= lastBank; ++b)
                for (int p = 0; p < 128; ++p)
                    if (hub->getBank (b)->getProgramName (p).trimEnd() == "Received")
                        return false;

            return true;
        };

        // Marks the slots, so that every program the receive stores shows.
        for (int b = c.bank; b <= lastBank; ++b)
            for (int p = 0; p < 128; ++p)
                hub->getBank (b)->setProgramName (p, "Received");

        tickFor (*hub, MidiCntrState::bankSaveQuietMs + 1000);
        const auto writesBefore = hub->getNumDataFileWrites();

        // The replies are stored as they come; the save's tick comes at its pace between them.
        ASSERT_TRUE (hub->startBankReceive (c.mode, c.bank));
        double nextTick = 0;

        for (double t = 0; t < 120000 && ! isReceived(); t += 10)
        {
            backend.advanceBy (10);

            if (hub->isReceiveWatchRunning())
                hub->checkBankReceive();

            if (t >= nextTick)
            {
                hub->checkBankDataSave();
                nextTick += MidiCntrState::bankSaveTickMs;
            }
        }

        ASSERT_TRUE (isReceived());
        hub->endBankReceive();   // as the editor does once it has shown the last program
        tickFor (*hub, MidiCntrState::bankSaveQuietMs + 1000);

        const auto writes = hub->getNumDataFileWrites() - writesBefore;
        EXPECT_GE (writes, 1);
        EXPECT_LE (writes, c.maxWrites);

        // What the file holds is the whole receive.
        MidiCntrState reader;

        for (int b = c.bank; b <= lastBank; ++b)
            EXPECT_EQ (reader.getBank (b)->getBankData(), hub->getBank (b)->getBankData()) << b;
    }
}

TEST_F (BankDataSaveTest, WritesMadeWhileTheSavesRunAreAllInTheFileAtTheEnd)
{
    // Threads write whole programs into banks A to G (as replies, pastes and host changes do)
    // while the message thread's tick saves now and then; the saves alone, without the close's,
    // must leave the file holding every bank as it ended.
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE (seed);
        TempHome::clear();
        { MidiCntrState first; }

        MidiCntrState hub;
        std::atomic<int> running { 3 };
        std::vector<std::thread> writers;

        for (unsigned w = 0; w < 3; ++w)
        {
            writers.emplace_back ([&hub, &running, seed, w]
            {
                std::mt19937 random (seed * 31 + w);

                for (int i = 0; i < 1500; ++i)
                {
                    juce::MemoryBlock record ((size_t) ProgramRecord::numBytes);

                    for (size_t b = 0; b < record.getSize(); ++b)
                        record[b] = (char) (random() & 0xff);

                    hub.getBank ((int) (random() % 7))->setProgramData ((int) (random() % 128), record);

                    if (random() % 64 == 0)
                        std::this_thread::yield();
                }

                --running;
            });
        }

        std::mt19937 random (seed);

        while (running.load() > 0)
        {
            backend.advanceBy ((double) (random() % 1500));
            hub.checkBankDataSave();
        }

        for (auto& t : writers)
            t.join();

        tickFor (hub, MidiCntrState::bankSaveQuietMs + 1000);
        EXPECT_GE (hub.getNumDataFileWrites(), 1);

        MidiCntrState reader;

        for (int b = 0; b < BankDataFile::numBanks; ++b)
            EXPECT_EQ (reader.getBank (b)->getBankData(), hub.getBank (b)->getBankData()) << b;
    }
}

//==============================================================================
// The child: a host that changes banks, runs on for a few seconds and is then killed. The devices'
// clock is the test's, so the seconds pass quicker; the message loop and the hub's timer are real.
TEST (BankDataSaveChild, DISABLED_ChangesBanksRunsOnThenDies)
{
    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };

    // Never destroyed: the plug-in's own close would save.
    auto* hub = new MidiCntrState();
    hub->getBank (2)->setProgramName (5, "Before The Crash");
    hub->getBank (3)->loadFactoryBank (0, 5);

    // The hub's own timer ticks while the seconds pass, five times as fast as they would; the
    // host is killed once the file was written (or, if it never is, after a while).
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;

    while (hub->getNumDataFileWrites() == 0 && juce::Time::getMillisecondCounter() < giveUpAt)
    {
        runMessagesFor (20);
        backend.advanceBy (100);
    }

    ChildProcessTest::die (::testing::Test::HasFailure() ? 1 : ChildProcessTest::diedAsPlanned);
}

TEST_F (BankDataSaveTest, ChangesSurviveAHostThatDiesWithoutClosingThePlugIn)
{
    const auto child = ChildProcessTest::run ("BankDataSaveChild.DISABLED_ChangesBanksRunsOnThenDies");
    ASSERT_TRUE (child.started);
    ASSERT_TRUE (child.finished);
    ASSERT_EQ (child.exitCode, ChildProcessTest::diedAsPlanned) << child.output;

    MidiCntrState reopened;
    EXPECT_EQ (reopened.getBank (2)->getProgramName (5).trimEnd(), "Before The Crash");

    AutoBank factoryF (0);
    factoryF.loadFactoryBank (0, 5);
    EXPECT_EQ (reopened.getBank (3)->getBankData(), factoryF.getBankData());
}

// A periodic save that fails (the folder taken away for a while: a network drive, a sync tool)
// loses nothing: once the folder is back with its file, the next save writes what the failed one
// held, whether it comes with a later change or at the close.
TEST_F (BankDataSaveTest, WhatAFailedSaveHeldReachesTheFileOnceTheFolderIsBack)
{
    for (const bool laterChange : { true, false })
    {
        SCOPED_TRACE (laterChange ? "a later change" : "the close");
        TempHome::clear();
        { MidiCntrState first; }

        const auto folder = FileMan::getDataFolder();
        const auto aside = folder.getSiblingFile ("aside");
        {
            MidiCntrState hub;
            ASSERT_TRUE (folder.moveFileTo (aside));
            ASSERT_TRUE (folder.replaceWithText ("not a folder"));

            hub.getBank (2)->setProgramName (3, "While Away");
            tickFor (hub, MidiCntrState::bankSaveQuietMs + 1000);
            EXPECT_EQ (hub.getNumDataFileWrites(), 0);
            EXPECT_TRUE (hub.haveFilesFailedToSave());

            ASSERT_TRUE (folder.deleteFile());
            ASSERT_TRUE (aside.moveFileTo (folder));

            if (laterChange)
            {
                hub.getBank (4)->setProgramName (6, "Once Back");
                tickFor (hub, MidiCntrState::bankSaveQuietMs + 1000);
                EXPECT_EQ (hub.getNumDataFileWrites(), 1);
                EXPECT_EQ (nameInFile (2, 3), "While Away");
                EXPECT_EQ (nameInFile (4, 6), "Once Back");
            }
        }

        EXPECT_EQ (nameInFile (2, 3), "While Away");
    }
}

// A save that fails stays owed: with the folder away for longer than the quiet period and then
// back, it lands a few seconds later with no further change, for each of the three files, and
// the instance keeps running meanwhile.
TEST_F (BankDataSaveTest, ASaveThatFailedIsTriedAgainUntilItLands)
{
    struct Case
    {
        const char* what;
        std::function<void (MidiCntrState&)> change;        // the change, and its save that fails
        std::function<bool()> isInFile;
    };

    const Case cases[] = {
        { "bank data",
          [this] (MidiCntrState& hub) { hub.getBank (2)->setProgramName (3, "While Away");
                                        tickFor (hub, MidiCntrState::bankSaveQuietMs + 1000); },
          [] { return nameInFile (2, 3) == "While Away"; } },
        { "settings",
          [] (MidiCntrState& hub) { hub.setSetting (SettingsFile::entryMidiChannel, "7");
                                    EXPECT_FALSE (hub.syncSettingsFile (1)); },
          [] { return SettingsFile::splitSettings (SettingsFile::getFile().loadFileAsString())[SettingsFile::entryMidiChannel] == "7"; } },
        { "port names",
          [] (MidiCntrState& hub) { hub.selectOutputPort (hub.findOutputPort ("Stelvar Out")); },
          [] { juce::StringArray names { "", "" };
               return PortNamesFile::parse (PortNamesFile::load (FileMan::getPortsFilePath()), names) == PortNamesFile::ReadResult::read
                        && names[1] == "Stelvar Out"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome::clear();
        { MidiCntrState first; }

        const auto folder = FileMan::getDataFolder();
        const auto aside = folder.getSiblingFile ("aside");
        MidiCntrState hub;

        ASSERT_TRUE (folder.moveFileTo (aside));
        ASSERT_TRUE (folder.replaceWithText ("not a folder"));

        c.change (hub);
        EXPECT_TRUE (hub.haveFilesFailedToSave());

        // Away for longer than the quiet period: every retry meanwhile fails too.
        tickFor (hub, MidiCntrState::bankSaveQuietMs + 2 * SharedFiles::saveRetryMs);
        EXPECT_TRUE (aside.isDirectory());
        EXPECT_FALSE (folder.isDirectory());

        ASSERT_TRUE (folder.deleteFile());
        ASSERT_TRUE (aside.moveFileTo (folder));
        EXPECT_FALSE (c.isInFile());

        // Back, and nothing changes any more: the owed save lands within a few seconds.
        tickFor (hub, SharedFiles::saveRetryMs + 1000);
        EXPECT_TRUE (c.isInFile());
    }
}

// Files that another holder keeps for long cost the message thread one wait at a time: a retry
// tick waits briefly once for every file it owes, the retries come ever more seldom while the
// files stay held, a start waits in full at most once, and the close once for all three files.
TEST_F (BankDataSaveTest, FilesHeldElsewhereCostTheMessageThreadOneWaitAtATime)
{
    const auto waitedSince = [] (juce::int64 before) { return SafeFileWriter::getTimedOutWaitMs() - before; };

    TempHome::clear();
    FilesHeldElsewhere other;
    ASSERT_TRUE (other.taken);

    auto before = SafeFileWriter::getTimedOutWaitMs();
    juce::int64 beforeClose = 0;

    {
        // A first start finds the settings and port names missing and sweeps the folder.
        MidiCntrState hub;
        EXPECT_LT (waitedSince (before), 2 * SafeFileWriter::defaultUpdateTimeoutMs) << "the start waited in full more than once";
        EXPECT_TRUE (hub.haveFilesFailedToSave());

        // All three files owed.
        hub.setSetting (SettingsFile::entryMidiChannel, "7");
        EXPECT_FALSE (hub.syncSettingsFile (1));
        hub.selectOutputPort (hub.findOutputPort ("Stelvar Out"));
        hub.getBank (2)->setProgramName (3, "Held Elsewhere");
        tickFor (hub, MidiCntrState::bankSaveQuietMs + 1000);

        before = SafeFileWriter::getTimedOutWaitMs();
        tickFor (hub, SharedFiles::saveRetryMs);
        EXPECT_EQ (waitedSince (before), SharedFiles::retryLockWaitMs) << "one brief wait for the tick's three files";

        // Two minutes held: a retry every five seconds would wait 24 times.
        before = SafeFileWriter::getTimedOutWaitMs();
        tickFor (hub, 120000);
        EXPECT_LE (waitedSince (before), 6 * SharedFiles::retryLockWaitMs);
        EXPECT_GT (waitedSince (before), 0) << "it keeps trying";

        beforeClose = SafeFileWriter::getTimedOutWaitMs();
    }

    EXPECT_EQ (waitedSince (beforeClose), SafeFileWriter::defaultUpdateTimeoutMs) << "the close waits once, in full";
}

// The notice says what is true when it is asked: a failure whose saves have all landed since is
// no longer told (an editor opened later says nothing), a new failure after that is told anew,
// and files that another holder kept too long are told apart from a folder that cannot be written.
TEST_F (BankDataSaveTest, TheFailureNoticeHoldsWhenItIsAskedFor)
{
    struct Case
    {
        const char* what;
        bool forTheLock;
    };

    for (const auto& c : { Case { "the folder's name taken by a file", false }, Case { "the files held elsewhere", true } })
    {
        SCOPED_TRACE (c.what);
        TempHome::clear();
        { MidiCntrState first; }

        const auto folder = FileMan::getDataFolder();
        const auto aside = folder.getSiblingFile ("aside");
        std::optional<FilesHeldElsewhere> other;

        const auto fail = [&]
        {
            if (c.forTheLock)
            {
                other.emplace();
            }
            else
            {
                ASSERT_TRUE (folder.moveFileTo (aside));
                ASSERT_TRUE (folder.replaceWithText ("not a folder"));
            }
        };

        const auto comeBack = [&]
        {
            if (c.forTheLock)
            {
                other.reset();
            }
            else
            {
                ASSERT_TRUE (folder.deleteFile());
                ASSERT_TRUE (aside.moveFileTo (folder));
            }
        };

        MidiCntrState hub;

        fail();
        hub.setSetting (SettingsFile::entryMidiChannel, "7");
        EXPECT_FALSE (hub.syncSettingsFile (1));
        EXPECT_TRUE (hub.haveFilesFailedToSave());
        EXPECT_EQ (hub.didLastFailureWaitForTheLock(), c.forTheLock);

        comeBack();
        tickFor (hub, SharedFiles::saveRetryMs + 1000);
        EXPECT_FALSE (hub.haveFilesFailedToSave());
        EXPECT_FALSE (hub.takeFilesNotSavedNotice()) << "an editor opened now would tell what no longer holds";

        fail();
        hub.setSetting (SettingsFile::entryMidiChannel, "8");
        EXPECT_FALSE (hub.syncSettingsFile (1));
        EXPECT_TRUE (hub.takeFilesNotSavedNotice()) << "a new failure after all had landed is told again";
        EXPECT_FALSE (hub.takeFilesNotSavedNotice()) << "told twice";
        EXPECT_EQ (hub.didLastFailureWaitForTheLock(), c.forTheLock);

        comeBack();
    }
}
