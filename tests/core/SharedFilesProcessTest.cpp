// The shared files between processes: two hosts, a host that runs each plug-in in a process of
// its own. Saves from two processes never undo each other, and a host killed during a save
// leaves nothing behind for good.
#include <gtest/gtest.h>
#include <csignal>
#include "BankDataFile.h"
#include "ChildProcessTest.h"
#include "FileMan.h"
#include "MidiCntrState.h"
#include "SafeFileWriter.h"
#include "SharedFiles.h"
#include "TempHome.h"
#include "TestMidiBackend.h"
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace
{
    constexpr int parentBank = 1, childBank = 4;

    juce::File readyMark()  { return TempHome::get().getChildFile ("child ready"); }
    juce::File goMark()     { return TempHome::get().getChildFile ("go"); }

    bool waitFor (const juce::File& mark, int timeoutMs)
    {
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! mark.exists())
        {
            if (juce::Time::getMillisecondCounter() > giveUpAt)
                return false;

            juce::Thread::sleep (1);
        }

        return true;
    }

    juce::String programName (const char* who, int program)
    {
        return juce::String (who) + " " + juce::String (program);
    }

    /** Renames every program of the bank, saving the bank data after each. */
    void renameAndSave (MidiCntrState& hub, int bank, const char* who)
    {
        for (int p = 0; p < AutoBank::numPrograms; ++p)
        {
            hub.getBank (bank)->setProgramName (p, programName (who, p));
            EXPECT_TRUE (hub.saveDataFile()) << who << " " << p;
        }
    }

    juce::Array<juce::File> temporaryFiles()
    {
        return FileMan::getDataFolder().findChildFiles (juce::File::findFiles, false, ".kx*.tmp");
    }
}

//==============================================================================
// The child: another host's instance that renames its bank while the parent renames another.
TEST (SharedFilesChild, DISABLED_RenamesItsBankWhileTheParentRenamesAnother)
{
    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };

    MidiCntrState hub;
    ASSERT_TRUE (readyMark().create());
    ASSERT_TRUE (waitFor (goMark(), 20000));
    renameAndSave (hub, childBank, "Child");
}

TEST (SharedFilesBetweenProcesses, TwoProcessesSavingInTurnKeepEachOthersPrograms)
{
    TempHome::clear();
    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };
    { MidiCntrState first; }

    {
        MidiCntrState hub;

        juce::ChildProcess child;
        ASSERT_TRUE (ChildProcessTest::start (child, "SharedFilesChild.DISABLED_RenamesItsBankWhileTheParentRenamesAnother"));
        ASSERT_TRUE (waitFor (readyMark(), 20000)) << child.readAllProcessOutput();

        // Both start saving at the same moment, each program a save of its own.
        ASSERT_TRUE (goMark().create());
        renameAndSave (hub, parentBank, "Parent");

        const auto result = ChildProcessTest::finish (child);
        ASSERT_TRUE (result.finished);
        ASSERT_EQ (result.exitCode, 0) << result.output;
    }

    MidiCntrState reader;
    int lost = 0;

    for (const auto& [bank, who] : { std::pair<int, const char*> { parentBank, "Parent" }, { childBank, "Child" } })
        for (int p = 0; p < AutoBank::numPrograms; ++p)
            if (reader.getBank (bank)->getProgramName (p).trimEnd() != programName (who, p))
                ++lost;

    EXPECT_EQ (lost, 0) << "programs one process saved were undone by the other's save";
}

//==============================================================================
// The child: a host killed while it writes the bank data (the write itself ends the process).
TEST (SharedFilesChild, DISABLED_DiesWhileWritingTheBankData)
{
   #ifndef _WIN32
    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };

    MidiCntrState* hub = new MidiCntrState();   // never destroyed: the host dies
    hub->getBank (2)->setProgramName (0, "Never Saved");

    // The first byte written past the limit ends the process, inside the write of the new file.
    std::signal (SIGXFSZ, [] (int) { std::_Exit (ChildProcessTest::diedAsPlanned); });
    rlimit limit {};
    getrlimit (RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;
    setrlimit (RLIMIT_FSIZE, &limit);

    hub->saveDataFile();
    ChildProcessTest::die (1);
   #endif
}

TEST (SharedFilesBetweenProcesses, AWriterKilledMidSaveLeavesNothingForGood)
{
   #ifdef _WIN32
    GTEST_SKIP() << "Windows has no per-process file-size limit";
   #else
    TempHome::clear();
    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };

    {
        MidiCntrState first;
        first.getBank (2)->setProgramName (0, "Saved Before");
    }

    const auto saved = BankDataFile::load (BankDataFile::getFile());
    ASSERT_EQ (saved.getSize(), (size_t) BankDataFile::fileSize);

    const auto child = ChildProcessTest::run ("SharedFilesChild.DISABLED_DiesWhileWritingTheBankData");
    ASSERT_TRUE (child.finished);
    ASSERT_EQ (child.exitCode, ChildProcessTest::diedAsPlanned) << child.output;

    const auto left = temporaryFiles();
    ASSERT_EQ (left.size(), 1) << "the killed writer left no temporary file to clean up";
    EXPECT_TRUE (BankDataFile::load (BankDataFile::getFile()) == saved);

    // A start right after may meet another process's write in progress: it leaves it.
    { MidiCntrState soon; }
    EXPECT_EQ (temporaryFiles(), left);

    // Started later: what the dead writer left is gone, and nothing else of the folder.
    ASSERT_TRUE (left[0].setLastModificationTime (juce::Time::getCurrentTime()
                                                  - juce::RelativeTime::milliseconds (SafeFileWriter::leftoverAgeMs + 60000)));
    const auto notAWriters = FileMan::getDataFolder().getChildFile (".kx-the-musicians-notes.tmp");
    ASSERT_TRUE (notAWriters.replaceWithText ("not a writer's"));
    ASSERT_TRUE (notAWriters.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));
    auto others = FileMan::getDataFolder().findChildFiles (juce::File::findFiles, false, "*kx*");
    others.removeAllInstancesOf (left[0]);

    {
        MidiCntrState later;
        EXPECT_EQ (later.getBank (2)->getProgramName (0).trimEnd(), "Saved Before");
    }

    EXPECT_FALSE (left[0].exists());
    EXPECT_EQ (FileMan::getDataFolder().findChildFiles (juce::File::findFiles, false, "*kx*"), others)
        << "a file that was no dead writer's went too";
   #endif
}

//==============================================================================
// The child: another process in the middle of a save that takes far longer than any should (a
// host stopped in a debugger, a network drive that hangs).
TEST (SharedFilesChild, DISABLED_HoldsTheFilesLockUntilToldToLetGo)
{
    const SafeFileWriter::ScopedUpdate update (FileMan::getDataFolder());
    ASSERT_TRUE (update.isHeld());
    ASSERT_TRUE (readyMark().create());
    ASSERT_TRUE (waitFor (goMark(), 20000));
}

// A save waits for another process's only so long: the thread that saves (the message thread)
// goes on, the save is told as failed and stays owed, and it lands once the other has let go.
TEST (SharedFilesBetweenProcesses, ASaveWaitsForAnotherProcessOnlySoLong)
{
    TempHome::clear();
    TestMidiBackend backend;
    MidiDeviceBackend::ScopedOverride useTestDevices { backend };
    { MidiCntrState first; }

    MidiCntrState hub;
    hub.getBank (3)->setProgramName (9, "Waited For");

    juce::ChildProcess child;
    ASSERT_TRUE (ChildProcessTest::start (child, "SharedFilesChild.DISABLED_HoldsTheFilesLockUntilToldToLetGo"));
    ASSERT_TRUE (waitFor (readyMark(), 20000)) << child.readAllProcessOutput();

    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (hub.saveDataFile());
    const auto waited = juce::Time::getMillisecondCounterHiRes() - startedAt;

    EXPECT_GE (waited, SafeFileWriter::defaultUpdateTimeoutMs * 0.9);
    EXPECT_LT (waited, SafeFileWriter::defaultUpdateTimeoutMs + 5000.0) << "the save waited for the other process's end";
    EXPECT_TRUE (hub.haveFilesFailedToSave());

    ASSERT_TRUE (goMark().create());
    const auto result = ChildProcessTest::finish (child);
    ASSERT_TRUE (result.finished);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (double t = 0; t <= SharedFiles::saveRetryMs + 1000; t += MidiCntrState::bankSaveTickMs)
    {
        backend.advanceBy (MidiCntrState::bankSaveTickMs);
        hub.checkBankDataSave();
    }

    MidiCntrState reader;
    EXPECT_EQ (reader.getBank (3)->getProgramName (9).trimEnd(), "Waited For");
}
