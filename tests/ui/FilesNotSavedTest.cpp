// A folder for the shared files that cannot be written loses every bank edit, setting and port
// choice at the close: the editor tells the musician once, in its own message box, and says which
// folder it is. A machine whose folder can be written shows nothing.

#include <gtest/gtest.h>
#include "EditorTestSupport.h"
#include "ChildProcessTest.h"
#include "FilesHeldElsewhere.h"
#include "SettingsFile.h"
#include <optional>

using EditorTest::EditorFixture;

namespace
{
class FilesNotSavedTest : public EditorFixture
{
protected:
    /** The folder's name becomes a file's, as when something else took it. */
    static void takeTheFolderName()
    {
        const auto folder = FileMan::getDataFolder();
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    }

    void expectNotice (bool wholePath = true)
    {
        auto* box = main().getMessageBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getTitle(), "FILES NOT SAVED!");
        if (wholePath)
            EXPECT_TRUE (box->getText().contains (FileMan::getDataFolder().getFullPathName())) << box->getText();
        EXPECT_TRUE (box->getText().endsWith ("banks A to G are not saved yet: it keeps trying.")) << box->getText();
        EXPECT_TRUE (box->isVisible());
        EditorTest::expectWholeTextShown (*box);
    }

    void failTheNextBankSave()
    {
        const auto writes = hub().getNumDataFileWrites();

        for (double t = 0; t <= MidiCntrState::bankSaveQuietMs + 1000; t += MidiCntrState::bankSaveTickMs)
        {
            backend.advanceBy (MidiCntrState::bankSaveTickMs);
            hub().checkBankDataSave();
        }

        settle();
        EXPECT_EQ (hub().getNumDataFileWrites(), writes);
    }

    void closeMessageWithOk()
    {
        ASSERT_NE (main().getMessageBox(), nullptr);
        main().changeListenerCallback (&main().getMessageBox()->getOkButton());
        WidgetHarness::pumpMessages();
        EXPECT_EQ (main().getMessageBox(), nullptr);
    }

    ~FilesNotSavedTest() override
    {
        FileMan::getDataFolder().deleteFile();
    }
};
}

TEST_F (FilesNotSavedTest, AFailureWithNoEditorOpenIsToldWhenTheNextOneOpens)
{
    // A plug-in that starts with the folder's name taken fails to write its settings at once.
    processor.reset();
    takeTheFolderName();
    processor = std::make_unique<KorbixAudioProcessor> (variant);
    selectSynthPorts (hub());

    openEditor();
    expectNotice();
    closeMessageWithOk();

    // Once: neither the next failed write nor the next editor says it again.
    hub().getBank (0)->setProgramName (0, "Not Saved");
    EXPECT_FALSE (hub().saveDataFile());
    settle();
    EXPECT_EQ (main().getMessageBox(), nullptr);

    closeEditor();
    openEditor();
    EXPECT_EQ (main().getMessageBox(), nullptr);

    // The file that took the folder's name is left as it was.
    EXPECT_EQ (FileMan::getDataFolder().loadFileAsString(), "not a folder");
}

TEST_F (FilesNotSavedTest, TheFirstFailedWriteIsToldInTheOpenEditor)
{
    openEditor();
    EXPECT_EQ (main().getMessageBox(), nullptr) << "a message at the start";

    // A bank renamed while the folder is gone: the bank-data save, a few seconds later, fails.
    takeTheFolderName();
    hub().getBank (2)->setProgramName (9, "Not Saved");
    failTheNextBankSave();
    expectNotice();
}

// A home folder's path can be longer than the box has room for: the box then leaves out folders
// in the path's middle, never the warning, and still names the folder's last parts.
TEST_F (FilesNotSavedTest, ALongFolderPathGivesWayInItsMiddle)
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const struct Case { const char* what; juce::String folders; juce::StringArray named; } cases[] = {
        { "a home about 100 characters long", "musician.with.a.long.account.name/Documents/Studio Projects 2026/plug-in settings/only here",
          { "only here" } },
        { "one very long folder name", juce::String::repeatedString ("a long folder name ", 10).trim(), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto longHome = TempHome::get().getChildFile ("home").getChildFile (c.folders);
        ASSERT_TRUE (longHome.createDirectory());
        ChildProcessTest::setVariable ("HOME", longHome.getFullPathName());

        closeEditor();
        processor.reset();
        if (! FileMan::getDataFolder().isAChildOf (longHome))
        {
            ChildProcessTest::setVariable ("HOME", home);
            GTEST_SKIP() << "the plug-in's folder does not follow HOME here";
        }

        takeTheFolderName();
        processor = std::make_unique<KorbixAudioProcessor> (variant);
        selectSynthPorts (hub());
        openEditor();

        expectNotice (false);
        if (auto* box = main().getMessageBox())
        {
            // The path's first folder stays: on this system the one the temporary home lies in.
            const auto firstFolder = "/" + TempHome::get().getFullPathName().substring (1).upToFirstOccurrenceOf ("/", true, false);
            const auto& text = box->getText();
            EXPECT_TRUE (text.startsWith ("The plug-in cannot write its files into the folder "
                                          + firstFolder))
                << text;
            EXPECT_TRUE (text.contains ("...")) << text;
            EXPECT_TRUE (text.contains (juce::File::getSeparatorString() + FileMan::getDataFolder().getFileName() + ". ")) << text;
            for (auto& name : c.named)
                EXPECT_TRUE (text.contains (name)) << text;
        }

        FileMan::getDataFolder().deleteFile();
        ChildProcessTest::setVariable ("HOME", home);
    }
}

TEST_F (FilesNotSavedTest, TheNoticeWaitsForAMessageInViewAndComesBackWhenAnotherTookItsPlace)
{
    // No output: a program stored in a bank says it was not sent, in the same message box.
    hub().selectOutputPort (0);
    openEditor();
    takeTheFolderName();

    // The failure comes while another message is in view: that one stays until it is closed,
    // and the notice follows it.
    main().writeProgram ("First", 0, 2, 9);
    ASSERT_NE (main().getMessageBox(), nullptr);
    EXPECT_EQ (main().getMessageBox()->getTitle(), "NOT SENT!");

    failTheNextBankSave();
    ASSERT_NE (main().getMessageBox(), nullptr);
    EXPECT_EQ (main().getMessageBox()->getTitle(), "NOT SENT!");

    main().changeListenerCallback (&main().getMessageBox()->getOkButton());
    WidgetHarness::pumpMessages();
    expectNotice();

    // Another message over the notice before it was closed: the notice comes back after it.
    main().writeProgram ("Second", 0, 2, 10);
    ASSERT_NE (main().getMessageBox(), nullptr);
    EXPECT_EQ (main().getMessageBox()->getTitle(), "NOT SENT!");

    main().changeListenerCallback (&main().getMessageBox()->getOkButton());
    WidgetHarness::pumpMessages();
    expectNotice();

    // Read once, it is not told again.
    closeMessageWithOk();
    failTheNextBankSave();
    EXPECT_EQ (main().getMessageBox(), nullptr);
}

TEST_F (FilesNotSavedTest, AnEditorClosedWithAnotherMessageInViewLeavesTheNoticeToTheNext)
{
    hub().selectOutputPort (0);
    openEditor();
    takeTheFolderName();

    main().writeProgram ("First", 0, 2, 9);
    failTheNextBankSave();
    ASSERT_NE (main().getMessageBox(), nullptr);
    EXPECT_EQ (main().getMessageBox()->getTitle(), "NOT SENT!");

    closeEditor();
    openEditor();
    expectNotice();
}

// The notice says what holds when it is shown: a failure whose save has landed since is not told
// by an editor opened later, and files another holder kept too long are not a folder that cannot
// be written.
TEST_F (FilesNotSavedTest, TheNoticeTellsWhatHoldsWhenItIsShown)
{
    std::optional<FilesHeldElsewhere> other;

    // Failed with no editor open, then landed on the next retry.
    other.emplace();
    hub().setSetting (SettingsFile::entryMidiChannel, "7");
    EXPECT_FALSE (hub().syncSettingsFile (1));
    other.reset();
    backend.advanceBy (SharedFiles::saveRetryMs + 1000);
    hub().checkBankDataSave();
    EXPECT_FALSE (hub().haveFilesFailedToSave());

    openEditor();
    EXPECT_EQ (main().getMessageBox(), nullptr) << "a save that has landed is not told";

    // Failed again: told anew, and for what it is.
    other.emplace();
    hub().setSetting (SettingsFile::entryMidiChannel, "8");
    EXPECT_FALSE (hub().syncSettingsFile (1));
    settle();
    expectNotice (false);   // the longer text leaves the path less room
    EXPECT_TRUE (main().getMessageBox()->getText().startsWith ("Another instance or program has held the plug-in's files in the folder "))
        << main().getMessageBox()->getText();
    other.reset();
}
