/*
 * Checks FileMan's table of dialog types, its extraction of sysex messages, how it loads program
 * and bank files, its file size limit, its dialog flow and how it writes blocks to disk. Each
 * fixture test starts from a cleared TempHome and a FileMan that owns a ScriptedFileDialogs. That
 * dialogs object shares one Shared state with the test. The test fills its answers, can hold them
 * back with answerAtOnce and release them with answer, and reads the requests FileMan made. Files
 * are written under TempHome, read back through FileMan and compared byte by byte with bytesIn.
 */
#include <gtest/gtest.h>
#include "FileMan.h"
#include "ScriptedFileDialogs.h"
#include "TempHome.h"

namespace
{
    // Builds a block from a list of ints, one byte each in order, so { 0x00, 0xF0 } gives a
    // two-byte block.
    juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
        {
            // The cast keeps only the low eight bits, so a value above 255 would wrap.
            const auto b = (juce::uint8) v;
            block.append (&b, 1);
        }
        return block;
    }

    // Builds a 149-byte message that starts with 0xF0 and a fixed four-byte header and ends with
    // 0xF7, with every other byte set to fill. This is the shape the program loader accepts below,
    // and a different fill tells two dumps apart.
    juce::MemoryBlock panelDump (juce::uint8 fill)
    {
        // The block is not zeroed here because fillWith sets every byte before the header is
        // written over it.
        juce::MemoryBlock dump (149, false);
        dump.fillWith (fill);
        dump[0] = (char) 0xF0; dump[1] = 0x04; dump[2] = 0x01; dump[3] = 0x00; dump[4] = 0x02;
        dump[148] = (char) 0xF7;
        return dump;
    }

    // Joins the blocks in the order given, so ten bytes of junk and a 149-byte dump give 159
    // bytes.
    juce::MemoryBlock concat (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryBlock all;
        for (const auto& p : parts)
            all.append (p.getData(), p.getSize());
        return all;
    }

    /** Bytes as a vector: comparing two empty memory blocks directly passes null to memcmp. */
    std::vector<juce::uint8> bytesIn (const juce::MemoryBlock& block)
    {
        const auto* p = static_cast<const juce::uint8*> (block.getData());
        return { p, p + block.getSize() };
    }

    // This is the folder the tests expect open and save dialogs to start in.
    juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    struct FileManFixture : public ::testing::Test
    {
        void SetUp() override
        {
            // Clears the temporary folder so files left by an earlier test cannot change a result.
            TempHome::clear();
            // The state is shared so the test can still script answers after FileMan owns the
            // dialogs object. It also lives on after fileMan is reset.
            dialogs = std::make_shared<ScriptedFileDialogs::Shared>();
            fileMan = std::make_unique<FileMan> (std::make_unique<ScriptedFileDialogs> (dialogs));
        }

        // Writes the bytes under TempHome, replacing any file already there, and returns the file
        // so a dialog answer can name it.
        juce::File write (const char* name, const juce::MemoryBlock& bytes)
        {
            auto f = TempHome::get().getChildFile (name);
            f.replaceWithData (bytes.getData(), bytes.getSize());
            return f;
        }

        std::shared_ptr<ScriptedFileDialogs::Shared> dialogs;
        std::unique_ptr<FileMan> fileMan;
    };
}

//==============================================================================
TEST_F (FileManFixture, DialogTypeTable)
{
    // In this table each save type is its load type plus 100. The patterns can still differ: type
    // 4 offers .kxl and .kxbn, but type 104 offers only .kxl.
    struct Case { int type; juce::StringArray patterns; const char* title; };
    const Case cases[] =
    {
        { 1,   { "*.kxp", "*.syx" },  "Load Single Stelvar Program" },
        { 3,   { "*.kxbn", "*.syx" }, "Load Stelvar Program Bank" },
        { 4,   { "*.kxl", "*.kxbn" }, "Load Stelvar Program Library" },
        { 6,   { "*.kxr" },           "Load Stelvar Data" },
        { 7,   { "*.syx" },           "Load Sysex File" },
        { 101, { "*.kxp", "*.syx" },  "Save Stelvar Program" },
        { 103, { "*.kxbn", "*.syx" }, "Save Stelvar Program Bank" },
        { 104, { "*.kxl" },           "Save Stelvar Program Library" },
        { 106, { "*.kxr" },           "Save Stelvar Data" },
    };

    for (const auto& c : cases)
    {
        fileMan->setDialogType (c.type);
        EXPECT_EQ (fileMan->getPatterns(), c.patterns) << c.type;
        EXPECT_EQ (fileMan->getDialogTitle(), c.title) << c.type;
    }

    // Type 2 is not in the table, so its patterns come back empty while the title keeps the value
    // from type 1. Type 1 is set first so the title check means something.
    fileMan->setDialogType (1);
    fileMan->setDialogType (2);
    EXPECT_TRUE (fileMan->getPatterns().isEmpty());
    EXPECT_EQ (fileMan->getDialogTitle(), "Load Single Stelvar Program");
}

// extractSysex returns the bytes from the first 0xF0 up to the first 0xF7 after it. Leading bytes
// and any later message are dropped, and input without a closing 0xF7 gives an empty block. A 0xF7
// before the start is ignored, as in F7 F0 F7 giving F0 F7. A second 0xF0 stays inside the
// message.
TEST (FileMan, ExtractSysexTable)
{
    struct Case { juce::MemoryBlock in, out; };
    const Case cases[] =
    {
        { bytesOf ({ 0x00, 0xF0, 0x04, 0xF7, 0xF0, 0x01, 0xF7 }), bytesOf ({ 0xF0, 0x04, 0xF7 }) },
        { bytesOf ({ 0x00, 0xF0, 0x04, 0x05 }),                   {} },
        { bytesOf ({ 0x01, 0x02, 0xF7 }),                         {} },
        { bytesOf ({ 0xF7, 0xF0, 0xF7 }),                         bytesOf ({ 0xF0, 0xF7 }) },
        { bytesOf ({ 0xF0, 0xF0, 0x01, 0xF7 }),                   bytesOf ({ 0xF0, 0xF0, 0x01, 0xF7 }) },
        { bytesOf ({ 0xF0 }),                                     {} },
        { {},                                                     {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bytesIn (FileMan::extractSysex (c.in)), bytesIn (c.out)) << juce::String::toHexString (c.in.getData(), (int) c.in.getSize());
}

// A 149-byte dump loads after junk and when followed by another message. A complete 154-byte or
// 9-byte message is refused. getProgramData holds only the dump, or nothing on failure, while
// getFileData always holds the whole file.
TEST_F (FileManFixture, ProgramFileTable)
{
    const auto dump = panelDump (0x11);
    // This is a complete 0xF0 to 0xF7 message of the wrong length.
    juce::MemoryBlock programDump (154, true);
    programDump[0] = (char) 0xF0; programDump[153] = (char) 0xF7;
    juce::MemoryBlock ten (10, true);
    ten.fillWith (0x33);

    struct Case { const char* name; juce::MemoryBlock bytes; bool loads; };
    const Case cases[] =
    {
        { "exact.kxp",        dump,                                                 true },
        { "after junk.syx",   concat ({ ten, dump }),                               true },
        { "two messages.syx", concat ({ dump, bytesOf ({ 0xF0, 0x7E, 0xF7 }) }),    true },
        { "program dump.syx", programDump,                                          false },
        { "nine bytes.kxp",   bytesOf ({ 0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7 }),        false },
        { "no end.kxp",       concat ({ ten, bytesOf ({ 0xF0, 1, 2 }) }),           false },
    };

    for (const auto& c : cases)
    {
        const auto file = write (c.name, c.bytes);
        EXPECT_EQ (fileMan->loadProgramFromFile (file), c.loads) << c.name;
        // On success the program data is the 149 extracted bytes, not the junk around them.
        EXPECT_EQ (bytesIn (fileMan->getProgramData()), bytesIn (c.loads ? dump : juce::MemoryBlock())) << c.name;
        EXPECT_EQ (bytesIn (fileMan->getFileData()), bytesIn (c.bytes)) << c.name;
    }

    // A missing file, a folder and a default File all fail to load.
    EXPECT_FALSE (fileMan->loadProgramFromFile (TempHome::get().getChildFile ("missing.kxp")));
    EXPECT_FALSE (fileMan->loadProgramFromFile (TempHome::get()));
    EXPECT_FALSE (fileMan->loadProgramFromFile (juce::File()));
}

TEST_F (FileManFixture, OversizedFilesAreRefusedWithoutReadingThem)
{
    juce::MemoryBlock big ((size_t) FileMan::maxUserFileSize + 1, true);
    // A valid dump starts the file, so only its size can make the load fail.
    memcpy (big.getData(), panelDump (0).getData(), 149);
    const auto file = write ("big.syx", big);

    EXPECT_EQ (fileMan->readChosenFile (file).getSize(), 0u);
    EXPECT_FALSE (fileMan->loadProgramFromFile (file));

    // Shrinking keeps the dump at the front, and the zeros after its 0xF7 are ignored. The limit
    // is therefore inclusive: a file of exactly maxUserFileSize bytes loads.
    big.setSize ((size_t) FileMan::maxUserFileSize);
    write ("limit.syx", big);
    EXPECT_TRUE (fileMan->loadProgramFromFile (TempHome::get().getChildFile ("limit.syx")));
}

//==============================================================================
TEST_F (FileManFixture, OpenDialogStartsInHomeAndReportsTheChoice)
{
    const auto file = write ("prog.kxp", panelDump (0x22));
    dialogs->answers = { file };

    bool result = false;
    fileMan->loadProgramFile ([&] (bool ok) { result = ok; });

    ASSERT_EQ (dialogs->requests.size(), 1u);
    const auto& request = dialogs->requests[0];
    EXPECT_FALSE (request.save);
    EXPECT_EQ (request.title, "Load Single Stelvar Program");
    // The dialog receives type 1's patterns joined with semicolons.
    EXPECT_EQ (request.patterns, "*.kxp;*.syx");
    EXPECT_EQ (request.start, home());

    EXPECT_TRUE (result);
    EXPECT_EQ (fileMan->getChosenPath(), file);
    EXPECT_EQ (fileMan->getProgramData(), panelDump (0x22));
}

TEST_F (FileManFixture, CancelledDialogsChangeNothing)
{
    const auto file = write ("prog.kxp", panelDump (0x22));
    dialogs->answers = { file };
    // A first load with no callback leaves a chosen path that the cancelled dialog must keep.
    fileMan->loadProgramFile ({});
    ASSERT_EQ (fileMan->getChosenPath(), file);

    bool result = true;
    // This dialog gets no file, so the result is false and the path is kept. The program data is
    // already empty because it is cleared when the dialog opens.
    fileMan->loadProgramFile ([&] (bool ok) { result = ok; });
    EXPECT_FALSE (result);
    EXPECT_EQ (fileMan->getChosenPath(), file);
    EXPECT_EQ (fileMan->getProgramData().getSize(), 0u) << "emptied before the dialog";

    // The block starts at one byte, so a size of zero proves the callback ran with an empty block.
    juce::MemoryBlock bank { 1, true };
    fileMan->loadBankData ([&] (const juce::MemoryBlock& b) { bank = juce::MemoryBlock (b); });
    EXPECT_EQ (bank.getSize(), 0u);

    // saved starts true, so false proves the cancelled save called back.
    bool saved = true;
    fileMan->saveBlock (panelDump (0), FileMan::saveProgramDialog, "x", [&] (bool ok) { saved = ok; });
    EXPECT_FALSE (saved);
}

TEST_F (FileManFixture, SaveDialogProposesALegalTrimmedName)
{
    struct Case { const char* name; const char* proposed; };
    const Case cases[] =
    {
        { "  Fat Bass  ",          "Fat Bass.kxp" },
        { "Lead: A/B <1>?*",       "Lead AB 1.kxp" },
        { "Tab\tand\x7f" "del",    "Tabanddel.kxp" },
        { "      ",                "Untitled.kxp" },
        { "..",                    "Untitled.kxp" },
    };

    for (const auto& c : cases)
    {
        dialogs->requests.clear();
        // Each proposed name is trimmed, has characters not allowed in file names and control
        // characters removed, and gets the type's extension. An empty or ".." name becomes
        // Untitled. For example "Lead: A/B <1>?*" loses : / < > ? * and becomes "Lead AB 1.kxp".
        fileMan->browse (FileMan::saveDialog, FileMan::saveProgramDialog, c.name, {});
        ASSERT_EQ (dialogs->requests.size(), 1u);
        EXPECT_TRUE (dialogs->requests[0].save);
        EXPECT_EQ (dialogs->requests[0].title, "Save Stelvar Program");
        EXPECT_EQ (dialogs->requests[0].start, home().getChildFile (c.proposed)) << c.name;
    }

    // The extension follows the current dialog type, so a bank gets .kxbn.
    fileMan->setDialogType (FileMan::saveBankDialog);
    EXPECT_EQ (fileMan->getProposedFile ("Bank A").getFileName(), "Bank A.kxbn");
}

TEST_F (FileManFixture, UnknownModesAndASecondDialogReportFalseAtOnce)
{
    bool result = true;
    // Mode 97 is neither open nor save, so browse reports false at once and opens no dialog.
    fileMan->browse (97, 1, {}, [&] (bool ok) { result = ok; });
    EXPECT_FALSE (result);
    EXPECT_TRUE (dialogs->requests.empty());

    dialogs->answerAtOnce = false;
    bool first = false, firstCalled = false;
    fileMan->browse (FileMan::openDialog, 1, {}, [&] (bool ok) { first = ok; firstCalled = true; });

    result = true;
    // While the first dialog is still waiting, a second browse reports false and makes no request.
    fileMan->browse (FileMan::openDialog, 3, {}, [&] (bool ok) { result = ok; });
    EXPECT_FALSE (result);
    EXPECT_EQ (dialogs->requests.size(), 1u);

    // The first dialog reports true even though "x" was never written, so true here means only
    // that a file was chosen.
    dialogs->answers = { TempHome::get().getChildFile ("x") };
    ScriptedFileDialogs::answer (*dialogs);
    EXPECT_TRUE (firstCalled);
    EXPECT_TRUE (first);
}

TEST_F (FileManFixture, ADialogAnsweredAfterTheEditorClosedCallsNothing)
{
    dialogs->answerAtOnce = false;
    bool called = false;
    fileMan->loadProgramFile ([&] (bool) { called = true; });

    // Once FileMan is gone, a late answer must not call the callback, which refers to this test's
    // locals.
    fileMan.reset();   // the host closes the editor while the dialog is open
    dialogs->answers = { write ("late.kxp", panelDump (1)) };
    ScriptedFileDialogs::answer (*dialogs);

    EXPECT_FALSE (called);
}

//==============================================================================
TEST_F (FileManFixture, SaveBlockWritesWholeFilesAndReportsFailures)
{
    // A 30000-byte file is written first so that saving a shorter bank over it can show no old
    // tail remains.
    const auto target = TempHome::get().getChildFile ("out/bank.kxbn");
    juce::MemoryBlock longOld (30000, true);
    longOld.fillWith (0x55);
    ASSERT_TRUE (fileMan->writeBlock (target, longOld));

    juce::MemoryBlock bank (19072, true);
    bank.fillWith (0x12);
    dialogs->answers = { target };
    bool saved = false;
    fileMan->saveBlock (bank, FileMan::saveBankDialog, "Bank A", [&] (bool ok) { saved = ok; });
    EXPECT_TRUE (saved);

    juce::MemoryBlock onDisk;
    target.loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, bank) << "a shorter block leaves no old bytes behind";

    // A path whose parent is a regular file cannot be written: the existing file stays whole.
    dialogs->answers = { target.getChildFile ("inside.kxbn") };
    // saved starts true so a false result proves the callback ran.
    saved = true;
    fileMan->saveBlock (panelDump (0), FileMan::saveBankDialog, "Bank A", [&] (bool ok) { saved = ok; });
    EXPECT_FALSE (saved);
    juce::MemoryBlock afterFailure;
    target.loadFileAsData (afterFailure);
    EXPECT_EQ (afterFailure, bank);

    // Writing to a folder or to a default File is refused.
    EXPECT_FALSE (fileMan->writeBlock (TempHome::get(), bank));
    EXPECT_FALSE (fileMan->writeBlock (juce::File(), bank));
}

// Any name the file system takes for one file can be saved, up to its limit of 255 bytes, in
// ASCII and in two-byte Cyrillic letters; a new file and one that replaces an older file load
// back whole, and nothing else is left in the folder. A name past the limit is not written.
TEST_F (FileManFixture, NamesUpToTheFileSystemsLimitSaveAndLoadBack)
{
    const auto folder = TempHome::get().getChildFile ("long names");

    // Adds the letter while the total stays within bytesBeforeExtension, then appends the
    // extension. "a" with 242 gives 242 letters plus ".kxp", 246 bytes. The two-byte letter with
    // 245 fits 122 letters, 244 bytes, plus ".kxbn", 249 bytes.
    auto nameOf = [] (const juce::String& letter, int bytesBeforeExtension, const char* extension)
    {
        juce::String name;
        while ((int) name.getNumBytesAsUTF8() + (int) letter.getNumBytesAsUTF8() <= bytesBeforeExtension)
            name += letter;
        return name + extension;
    };

    const auto cyrillic = juce::String (juce::CharPointer_UTF8 ("\xd0\x96"));   // one letter, two bytes

    struct Case { juce::String name; size_t bytes; };
    const Case cases[] = {
        { nameOf ("a", 242, ".kxp"),       246 },
        { nameOf ("b", 245, ".kxbn"),      250 },
        { nameOf ("c", 251, ".kxp"),       255 },
        { nameOf (cyrillic, 242, ".kxp"),  246 },   // 121 letters
        { nameOf (cyrillic, 245, ".kxbn"), 249 },   // 122 letters
        { nameOf (cyrillic, 246, ".kxp"),  250 },   // 123 letters
    };

    // The bank is 128 dumps of 149 bytes, each with its own fill, 19072 bytes in all.
    juce::MemoryBlock bank (19072, true);
    for (int p = 0; p < 128; ++p)
        bank.copyFrom (panelDump ((juce::uint8) p).getData(), p * 149, 149);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (c.name.getNumBytesAsUTF8(), c.bytes);
        // Each case starts from an empty folder, so the count of one entry below reflects only
        // this save.
        ASSERT_TRUE (folder.deleteRecursively());
        const auto file = folder.getChildFile (c.name);
        const bool isBank = c.name.endsWith (".kxbn");

        // The second pass overwrites the file. The folder must still hold exactly one entry with
        // the same name, so nothing from writing is left beside it.
        for (auto fill : { 0x21, 0x35 })   // a new file, then one that replaces it
        {
            const auto bytes = isBank ? bank : panelDump ((juce::uint8) fill);
            dialogs->answers = { file };
            bool saved = false;
            fileMan->saveBlock (bytes, isBank ? FileMan::saveBankDialog : FileMan::saveProgramDialog, "x",
                                [&] (bool ok) { saved = ok; });
            EXPECT_TRUE (saved);

            if (isBank)
            {
                // A bank is read back raw and checked as a bank, while a program goes through the
                // program loader.
                const auto loaded = fileMan->readChosenFile (file);
                EXPECT_TRUE (FileMan::isBankFile (loaded));
                EXPECT_EQ (loaded, bank);
            }
            else
            {
                EXPECT_TRUE (fileMan->loadProgramFromFile (file));
                EXPECT_EQ (fileMan->getProgramData(), bytes);
            }

            const auto inFolder = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
            ASSERT_EQ (inFolder.size(), 1);
            EXPECT_EQ (inFolder[0].getFileName(), c.name);
        }
    }

    // One byte past what the file system takes: told as not written, and nothing is left.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.createDirectory());
    // 252 letters plus ".kxp" make 256 bytes, one past the limit, so the write fails and the
    // folder stays empty.
    EXPECT_FALSE (fileMan->writeBlock (folder.getChildFile (nameOf ("d", 252, ".kxp")), panelDump (1)));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (FileManFixture, LoadBankDataReturnsTheChosenFile)
{
    juce::MemoryBlock bank (19072, true);
    bank.fillWith (0x42);
    dialogs->answers = { write ("b.kxbn", bank) };

    juce::MemoryBlock loaded;
    // The whole chosen file is passed to the callback unchanged, and getFileData holds the same
    // bytes.
    fileMan->loadBankData ([&] (const juce::MemoryBlock& b) { loaded = juce::MemoryBlock (b); });

    EXPECT_EQ (dialogs->requests.at (0).title, "Load Stelvar Program Bank");
    EXPECT_EQ (dialogs->requests.at (0).patterns, "*.kxbn;*.syx");
    EXPECT_EQ (loaded, bank);
    EXPECT_EQ (fileMan->getFileData(), bank);
}
