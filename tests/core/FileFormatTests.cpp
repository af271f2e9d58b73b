/*
 * Exercises the program's files: where the data folder lies, the writer that replaces a file
 * through a temporary file and a rename, the settings text split into entries between marks, the
 * port names file, the bank image, and the readers fed damaged bytes. Most tests clear the
 * temporary home first and build their files inside it, so no test sees another's leftovers. The
 * writer tests make a write fail at a chosen point, through a file size limit or a hook run just
 * before the rename, and then check that the old file is still whole. The small helpers below
 * build byte blocks for the expected contents.
 */
#include <gtest/gtest.h>
#include <thread>
#include "BankDataFile.h"
#include "FileMan.h"
#include "PortNamesFile.h"
#include "SafeFileWriter.h"
#include "SettingsFile.h"
#include "FileSizeLimit.h"
#include "TempHome.h"
#include "FileReaderProbe.h"

namespace
{
    // Builds a block of one byte per value by taking each int's first byte in memory, so only
    // values from 0 to 255 come through as written.
    juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
            block.append (&v, 1);   // little-endian: the low byte comes first
        return block;
    }

    juce::MemoryBlock textBytes (const char* text)
    {
        // Copies the characters without the closing zero: textBytes ("short") is five bytes long.
        return { text, strlen (text) };
    }

    juce::MemoryBlock concat (std::initializer_list<juce::MemoryBlock> parts)
    {
        // Appends the parts in the given order, with nothing between them.
        juce::MemoryBlock all;
        for (const auto& p : parts)
            all.append (p.getData(), p.getSize());
        return all;
    }

    /** The settings split exactly as it is defined, character by character, as a reference. */
    juce::StringArray referenceSplit (const juce::String& text)
    {
        juce::StringArray entries;
        // Each round takes the first open mark and the first close mark at or after p, and keeps
        // what lies between them. For "a|^^|b|^" the first round finds the open mark at 3 and the
        // close mark at 1, keeps the empty text, and moves p to 2; the second round finds 3 and 6
        // and keeps "b".
        int p = 0;

        for (;;)
        {
            const int a = text.indexOf (p, "^|");
            const int b = text.indexOf (p, "|^");

            // A missing mark ends the split, and so does a close mark at position 0, which can
            // only be found in the first round.
            if (a < 0 || b <= 0)
                break;

            entries.add (text.substring (a + 2, b));
            // Starting one past the close mark's first character lets that mark's caret open the
            // next entry, as in "^|a|^|b|^".
            p = b + 1;
        }

        return entries;
    }

    int countFilesIn (const juce::File& folder)
    {
        // The dot-named files are counted on top of the visible ones, so a leftover with a name
        // starting with a dot still raises the count.
        return folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*")
             + folder.getNumberOfChildFiles (juce::File::findFiles, ".*");
    }
}

//==============================================================================
TEST (DataFolder, LiesBesideTheApplicationDataFolderInsideHome)
{
    const auto folder = FileMan::getDataFolder();
    // Each of the three files the program keeps is expected directly inside this folder, under the
    // names below.
    EXPECT_EQ (folder, TempHome::get().getChildFile ("VoduDuttings"));
   #ifdef _WIN32
    // Beside the roaming folder, in the profile's "AppData".
    const auto* roaming = std::getenv ("APPDATA");
    // Without APPDATA there is nothing to compare the folder with, so the test stops here.
    ASSERT_NE (roaming, nullptr);
    EXPECT_EQ (folder, juce::File (roaming).getParentDirectory().getChildFile ("VoduDuttings"));
   #endif
    EXPECT_EQ (FileMan::getPortsFilePath(), folder.getChildFile ("kxplports.dat"));
    EXPECT_EQ (SettingsFile::getFile(), folder.getChildFile ("kxplugjux.dat"));
    EXPECT_EQ (BankDataFile::getFile(), folder.getChildFile ("kxkorbixdata.dat"));
}

//==============================================================================
TEST (SafeFileWriter, CreatesTheFolderAndReplacesWholeFiles)
{
    // Starts from an empty home, so files left by earlier tests cannot be counted below.
    TempHome::clear();
    const auto target = TempHome::get().getChildFile ("a/b/c.dat");

    // Neither "a" nor "b" exists yet, so the writer must make both folders before it writes.
    ASSERT_TRUE (SafeFileWriter::replaceWith (target, textBytes ("a long first content")));
    EXPECT_EQ (target.loadFileAsString(), "a long first content");

    // The shorter content must not leave the longer content's tail behind.
    ASSERT_TRUE (SafeFileWriter::replaceWith (target, textBytes ("short")));
    EXPECT_EQ (target.loadFileAsString(), "short");

    // An empty block still leaves a file, of size zero.
    ASSERT_TRUE (SafeFileWriter::replaceWith (target, juce::MemoryBlock()));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getSize(), 0);

    EXPECT_EQ (countFilesIn (target.getParentDirectory()), 1) << "no temporary file is left behind";
}

TEST (SafeFileWriter, RefusesPathsThatAreNoFilePaths)
{
    TempHome::clear();
    const auto blocker = TempHome::get().getChildFile ("blocker");
    // A file named "blocker" stands where a folder is needed, so "blocker/x.dat" can never be
    // written.
    ASSERT_TRUE (blocker.replaceWithText ("I am a file"));

    EXPECT_FALSE (SafeFileWriter::replaceWith (blocker.getChildFile ("x.dat"), textBytes ("data")));
    EXPECT_EQ (blocker.loadFileAsString(), "I am a file");

    // The home is a folder and the default File has an empty path, so neither can be replaced by
    // data.
    EXPECT_FALSE (SafeFileWriter::replaceWith (TempHome::get(), textBytes ("data")));
    EXPECT_FALSE (SafeFileWriter::replaceWith (juce::File(), textBytes ("data")));
}

TEST (SafeFileWriter, AWriteThatFailsPartWayKeepsTheOldFile)
{
    KORBIX_NEEDS_FILE_SIZE_LIMIT();
    TempHome::clear();
    const auto target = TempHome::get().getChildFile ("data/bank.dat");
    // 100000 bytes from a fixed seed make an old content that no failed write could produce by
    // chance.
    juce::MemoryBlock oldContent (100000, false);
    juce::Random (1).fillBitsRandomly (oldContent.getData(), oldContent.getSize());
    ASSERT_TRUE (SafeFileWriter::replaceWith (target, oldContent));

    juce::MemoryBlock newContent (BankDataFile::fileSize, true);
    // Starts true, so only the call itself can make it false.
    bool written = true;
    {
        // The limit object lives only in this block, so the checks below run after it is gone.
        FileSizeLimit limit (20000);
        written = SafeFileWriter::replaceWith (target, newContent);
    }

    EXPECT_FALSE (written);
    juce::MemoryBlock onDisk;
    target.loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, oldContent);
    EXPECT_EQ (countFilesIn (target.getParentDirectory()), 1) << "the partial temporary file is removed";
}

TEST (SafeFileWriter, WhatComesToTheFilesBeforeTheRenameIsAFailedWriteThatKeepsTheOldFile)
{
    // Between the write and the rename another hand may take, cut or replace the files. The save
    // must then fail with the old file whole: never an empty or missing file reported as written.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& temp, const juce::File& target)> meanwhile;
        // False only in the case where a folder takes the target's place, where the old content
        // cannot be checked.
        bool targetStaysAFile;
    };

    const Case cases[] =
    {
        { "the temporary file is gone",
          [] (const juce::File& temp, const juce::File&) { temp.deleteFile(); }, true },
        { "the temporary file is cut short",
          [] (const juce::File& temp, const juce::File&) { temp.replaceWithText ("cut"); }, true },
        { "the temporary file is a folder now",
          [] (const juce::File& temp, const juce::File&)
          {
              temp.deleteFile();
              // create() also makes the missing parent, so a folder now stands where the temporary
              // file was.
              temp.getChildFile ("inside").create();
          }, true },
        { "the target is a folder with a file in it now (the rename cannot replace it)",
          [] (const juce::File&, const juce::File& target)
          {
              target.deleteFile();
              // The same is done at the target, and a folder with a file inside it cannot be
              // replaced by a rename.
              target.getChildFile ("inside").create();
          }, false },
    };

    const auto oldContent = textBytes ("the musician's only copy");
    const auto newContent = textBytes ("new bytes that never landed");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome::clear();
        const auto target = TempHome::get().getChildFile ("data/bank.dat");
        ASSERT_TRUE (SafeFileWriter::replaceWith (target, oldContent));

        juce::File temporary;
        // The hook runs inside replaceWith between the write and the rename; it keeps the
        // temporary file's path for the checks after the call.
        SafeFileWriter::setBeforeRenameHook ([&] (const juce::File& temp, const juce::File& t)
        {
            temporary = temp;
            c.meanwhile (temp, t);
        });

        const bool written = SafeFileWriter::replaceWith (target, newContent);
        // Cleared right after the call, so the next case and later tests write without
        // interference.
        SafeFileWriter::setBeforeRenameHook (nullptr);

        EXPECT_FALSE (written);

        if (c.targetStaysAFile)
        {
            juce::MemoryBlock onDisk;
            ASSERT_TRUE (target.loadFileAsData (onDisk));
            EXPECT_EQ (onDisk, oldContent);
            EXPECT_FALSE (temporary.existsAsFile()) << "a failed write leaves no temporary file beside a whole target";
        }
        else
        {
            EXPECT_TRUE (target.getChildFile ("inside").existsAsFile()) << "what stands at the target is left alone";

            // The target is no file any more: the new bytes are the only copy of it, and stay.
            juce::MemoryBlock kept;
            ASSERT_TRUE (temporary.loadFileAsData (kept));
            EXPECT_EQ (kept, newContent);
        }
    }
}

TEST (SafeFileWriter, TwoHoldersOfTheFolderLockInOneProcessKeepEachOtherOut)
{
    // The instrument and the effect loaded into one host process each have their own copy of the
    // writer: two lock objects stand for them. Each tries on a thread of its own, as a host's
    // threads would.
    TempHome::clear();
    const auto folder = TempHome::get().getChildFile ("VoduDuttings");
    // Each call makes a fresh lock object for the same folder on a thread of its own, and joins
    // that thread before it reads got.
    const auto tryOnAnotherThread = [&] (int timeoutMs, bool thenLetGo)
    {
        bool got = false;
        std::thread other ([&]
        {
            SafeFileWriter::FolderLock lock (folder);
            got = lock.enter (timeoutMs);

            if (thenLetGo)
                lock.exit();
        });
        other.join();
        return got;
    };

    SafeFileWriter::FolderLock first (folder);
    ASSERT_TRUE (first.enter (1000));

    // The first holder still holds the lock, so a 50 ms wait must run out.
    EXPECT_FALSE (tryOnAnotherThread (50, true)) << "the other binary must wait for the first";
    EXPECT_FALSE (tryOnAnotherThread (50, true)) << "a holder that gave up leaves the first one's lock alone";

    first.exit();
    EXPECT_TRUE (tryOnAnotherThread (1000, true));
    // Here the lock object is destroyed at the end of the thread without exit(), and the next line
    // shows the lock is free again.
    EXPECT_TRUE (tryOnAnotherThread (1000, false)) << "a holder gone without letting go releases it";
    EXPECT_TRUE (first.enter (1000));
    first.exit();
}

#if JUCE_LINUX
TEST (SafeFileWriter, ALockThatCannotBeMadeIsNotHeld)
{
    // A lock file that cannot be opened (here a folder stands in its place) keeps nobody out: an
    // update must not go ahead as if it held the lock.
    TempHome::clear();
    const auto folder = TempHome::get().getChildFile ("VoduDuttings");
    // The lock file is replaced by a folder with a file in it, so it cannot be opened as a file.
    const auto lockFile = SafeFileWriter::getProcessLockFile (folder);
    lockFile.deleteRecursively();
    ASSERT_TRUE (lockFile.getChildFile ("blocker").create());

    bool held = true;
    {
        // The lock is only tried inside this block; the update object is destroyed before the
        // check below.
        const SafeFileWriter::ScopedUpdate update (folder, 50);
        held = update.isHeld();
    }

    // Removed before the check, so later tests do not find a folder where the lock file should be.
    lockFile.deleteRecursively();
    EXPECT_FALSE (held);
}
#endif

//==============================================================================
TEST (SettingsFile, DefaultsAndTheirText)
{
    const auto defaults = SettingsFile::getDefaults();
    // Sixty entries, each written between an open mark and a close mark when they are joined.
    ASSERT_EQ (defaults.size(), 60);
    EXPECT_TRUE (SettingsFile::joinSettings (defaults).startsWith ("^|3.0.2|^^|-1|^^|-1|^^|100|^^|0|^^|0|^^|0|^^|1|^^|0|^"));

    // These entries must all start as "0".
    for (int i : { 4, 5, 6, 8, 9, 10, 11, 17, 18, 41, 43, 59 })
        EXPECT_EQ (defaults[i], "0") << "entry " << i;
}

TEST (SettingsFile, SplitTable)
{
    struct Case { const char* text; std::vector<const char*> entries; };
    const Case cases[] =
    {
        { "",                          {} },
        { "no marks at all",           {} },
        { "^|3.0.2|^^|-1|^",           { "3.0.2", "-1" } },
        { "^| spaced |^",              { " spaced " } },
        { "^||^^|x|^",                 { "", "x" } },
        { "^|a|^^|b",                  { "a" } },             // the last entry is not closed
        { "|^^|a|^",                   {} },                  // a close mark at position 0 stops at once
        { "a|^^|b|^",                  { "", "b" } },         // a close mark before the open mark
        { "junk^|a|^junk^|b|^",        { "a", "b" } },
        { "^|\xc3\xbc|^",              { "\xc3\xbc" } },
    };

    for (const auto& c : cases)
    {
        // Both sides come from UTF-8, so the non-ASCII case is compared as characters rather than
        // as bytes.
        const auto result = SettingsFile::splitSettings (juce::String::fromUTF8 (c.text));
        ASSERT_EQ (result.size(), (int) c.entries.size()) << c.text;

        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ (result[(int) i], juce::String::fromUTF8 (c.entries[i])) << c.text;
    }
}

TEST (SettingsFile, SplitAgreesWithTheCharacterByCharacterDefinition)
{
    // A fixed seed makes every round repeat exactly when a failure is looked into.
    juce::Random random (20261212);
    // Four of the six characters make up the two marks, so marks turn up often; the last two are
    // non-ASCII characters.
    const juce::juce_wchar alphabet[] = { '^', '|', 'a', ' ', 0xFC, 0x20AC };

    for (int round = 0; round < 3000; ++round)
    {
        juce::String text;
        // Lengths run from 0 to 23, the empty text included.
        const int length = random.nextInt (24);

        for (int i = 0; i < length; ++i)
            text += juce::String::charToString (alphabet[random.nextInt ((int) std::size (alphabet))]);

        EXPECT_EQ (SettingsFile::splitSettings (text), referenceSplit (text)) << text;
    }
}

TEST (SettingsFile, SplitOfALongDamagedTextTakesOnePass)
{
    juce::MemoryOutputStream text;
    // 200000 characters of alternating marks; the reference finds a close mark at position 0, so
    // nothing counts as an entry.
    for (int i = 0; i < 100000; ++i)
        text << "|^";
    text << "^|";

    EXPECT_TRUE (SettingsFile::splitSettings (text.toUTF8()).isEmpty());

    juce::StringArray many;
    for (int i = 0; i < 100000; ++i)
        many.add (juce::String (i));

    // 100000 entries joined and split again must come back unchanged and in order.
    EXPECT_EQ (SettingsFile::splitSettings (SettingsFile::joinSettings (many)), many);
}

TEST (SettingsFile, IntegerValueOfAnEntry)
{
    // Digits are read up to the first character that is not a digit, a leading space gives 0, and
    // values too large for an int stop at the largest int; the negative overflow stops at minus
    // that value, one above the type's lowest.
    const std::pair<const char*, int> cases[] =
    {
        { "333", 333 }, { "-1", -1 }, { "+7", 7 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 },
        { " 5", 0 }, { "-", 0 }, { "99999999999", std::numeric_limits<int>::max() },
        { "-99999999999", -std::numeric_limits<int>::max() }, { "0016", 16 },
    };

    for (const auto& [text, value] : cases)
        EXPECT_EQ (SettingsFile::readInteger (text), value) << text;
}

TEST (SettingsFile, ReadTextFileRefusesWhatIsNoSettingsText)
{
    TempHome::clear();
    const auto dir = TempHome::get();

    // An empty path, a missing file and a folder all read as nothing.
    EXPECT_EQ (SettingsFile::readTextFile (juce::File()), "");
    EXPECT_EQ (SettingsFile::readTextFile (dir.getChildFile ("missing")), "");
    EXPECT_EQ (SettingsFile::readTextFile (dir), "");

    dir.getChildFile ("five").replaceWithText ("12345");
    // Five characters are refused and six are read, so six is the shortest text accepted.
    EXPECT_EQ (SettingsFile::readTextFile (dir.getChildFile ("five")), "");

    dir.getChildFile ("six").replaceWithText ("123456");
    EXPECT_EQ (SettingsFile::readTextFile (dir.getChildFile ("six")), "123456");

    // One zero byte over the size limit makes the file unreadable as settings.
    juce::MemoryBlock huge ((size_t) SettingsFile::maxFileSize + 1, true);
    dir.getChildFile ("huge").replaceWithData (huge.getData(), huge.getSize());
    EXPECT_EQ (SettingsFile::readTextFile (dir.getChildFile ("huge")), "");
}

TEST (SettingsFile, WritesUtf8WithoutByteOrderMarkAndCrLf)
{
    TempHome::clear();
    const auto file = TempHome::get().getChildFile ("s.dat");
    // The line ends with "\n" alone; the bytes on disk must hold "\r\n" and begin with the text
    // itself, with no byte order mark.
    ASSERT_TRUE (SettingsFile::writeTextFile (file, juce::String::fromUTF8 ("^|\xc3\xbc|^\n")));

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes, textBytes ("^|\xc3\xbc|^\r\n"));
    // Reading the file back keeps the "\r\n" as it is.
    EXPECT_EQ (SettingsFile::readTextFile (file), juce::String::fromUTF8 ("^|\xc3\xbc|^\r\n"));
}

//==============================================================================
TEST (PortNamesFile, BuildsTheFifteenByteFileOfNoPorts)
{
    // Each name is followed by a separator of its own: 3 × (4 + 1) = 15 bytes.
    const auto bytes = PortNamesFile::build ({ "NONE", "NONE", "NONE" });
    EXPECT_EQ (bytes, concat ({ textBytes ("NONE"), bytesOf ({ 0x0F }), textBytes ("NONE"), bytesOf ({ 0x10 }),
                                textBytes ("NONE"), bytesOf ({ 0x11 }) }));
    EXPECT_EQ (bytes.getSize(), 15u);

    EXPECT_EQ (PortNamesFile::build ({}), bytes) << "missing names are written as NONE";
}

TEST (PortNamesFile, ReadTable)
{
    using R = PortNamesFile::ReadResult;
    // result is what parse returns, and input and output are the two names expected afterwards.
    struct Case { const char* what; juce::MemoryBlock bytes; R result; const char* input; const char* output; };

    // Names that are not valid UTF-8 are still read. A block that is too short counts as damaged,
    // while missing or misplaced separators leave the file unchanged, and both leave the old
    // names.
    const Case cases[] =
    {
        { "no ports", PortNamesFile::build ({ "NONE", "NONE", "NONE" }), R::read, "NONE", "NONE" },
        { "two ports", PortNamesFile::build ({ "Synth In", "Synth Out", "NONE" }), R::read, "Synth In", "Synth Out" },
        { "UTF-8 names", PortNamesFile::build ({ juce::String::fromUTF8 ("M\xc3\xbcnchen 1"), juce::String::fromUTF8 ("\xe2\x82\xac"), "NONE" }),
          R::read, "M\xc3\xbcnchen 1", "\xe2\x82\xac" },
        { "empty output name", concat ({ textBytes ("In"), bytesOf ({ 0x0F, 0x10 }) }), R::read, "In", "" },
        { "no third part", concat ({ textBytes ("In"), bytesOf ({ 0x0F }), textBytes ("Out"), bytesOf ({ 0x10 }) }), R::read, "In", "Out" },
        { "last separators count", concat ({ textBytes ("A"), bytesOf ({ 0x0F }), textBytes ("B"), bytesOf ({ 0x0F }), textBytes ("C"), bytesOf ({ 0x10 }) }),
          R::read, "A\x0f" "B", "C" },
        { "invalid UTF-8", concat ({ bytesOf ({ 0xFF, 0x41 }), bytesOf ({ 0x0F }), bytesOf ({ 0xC3 }), bytesOf ({ 0x10 }) }),
          R::read, "\xc3\xbf" "A", "\xc3\x83" },
        { "two bytes", textBytes ("ab"), R::damaged, "old in", "old out" },
        { "empty", juce::MemoryBlock(), R::damaged, "old in", "old out" },
        { "no output separator", concat ({ textBytes ("In"), bytesOf ({ 0x0F }), textBytes ("Out") }), R::unchanged, "old in", "old out" },
        { "no input separator", concat ({ textBytes ("In"), bytesOf ({ 0x10 }), textBytes ("Out") }), R::unchanged, "old in", "old out" },
        { "input separator first", concat ({ bytesOf ({ 0x0F }), textBytes ("Out"), bytesOf ({ 0x10 }) }), R::unchanged, "old in", "old out" },
        { "separators reversed", concat ({ textBytes ("Out"), bytesOf ({ 0x10 }), textBytes ("In"), bytesOf ({ 0x0F }) }), R::unchanged, "old in", "old out" },
    };

    for (const auto& c : cases)
    {
        // The names are preset, so a case that must not touch them shows if it did.
        juce::StringArray names { "old in", "old out", "NONE" };
        EXPECT_EQ (PortNamesFile::parse (c.bytes, names), c.result) << c.what;
        EXPECT_EQ (names[0], juce::String::fromUTF8 (c.input)) << c.what;
        EXPECT_EQ (names[1], juce::String::fromUTF8 (c.output)) << c.what;
        EXPECT_EQ (names[2], "NONE") << c.what << ": the third name is never read";
    }
}

TEST (PortNamesFile, SeparatorsInsideNamesAreLeftOutSoTheFileStaysReadable)
{
    TempHome::clear();
    const auto file = TempHome::get().getChildFile ("p.dat");
    // Each name holds a separator byte that belongs to the other name; saving must leave those
    // bytes out, or the read would split at the wrong place.
    ASSERT_TRUE (PortNamesFile::save (file, { "In\x10put", "Out\x0fput", "NONE" }));

    juce::StringArray names { "x", "y", "z" };
    EXPECT_EQ (PortNamesFile::parse (PortNamesFile::load (file), names), PortNamesFile::ReadResult::read);
    EXPECT_EQ (names[0], "Input");
    EXPECT_EQ (names[1], "Output");
}

//==============================================================================
TEST (BankDataFile, ImageLayout)
{
    juce::Array<juce::MemoryBlock> banks;
    for (int i = 0; i < 7; ++i)
    {
        // Each bank is filled with a byte of its own, so its place in the image shows at its first
        // byte and at its last.
        juce::MemoryBlock block (51200, false);
        block.fillWith ((juce::uint8) (0xA0 + i));
        banks.add (block);
    }

    const auto image = BankDataFile::build (banks);
    // A 14-byte mark, then 7 × 51200 = 358400 bytes of banks, then a 13-byte mark: 358427 bytes in
    // all.
    ASSERT_EQ (image.getSize(), 358427u);

    const auto* bytes = static_cast<const char*> (image.getData());
    EXPECT_EQ (std::string (bytes, 14), "*StelvarData >");
    // The closing mark starts right after the banks, at 14 + 358400 = 358414.
    EXPECT_EQ (std::string (bytes + 358414, 13), "< StelvarData");

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ ((juce::uint8) bytes[14 + i * 51200], 0xA0 + i);
        EXPECT_EQ ((juce::uint8) bytes[14 + i * 51200 + 51199], 0xA0 + i);
        EXPECT_EQ (BankDataFile::getBankBlock (image, i), banks[i]);
    }

    // An index outside 0 to 6, or an image of the wrong size, gives an empty block.
    EXPECT_EQ (BankDataFile::getBankBlock (image, 7).getSize(), 0u);
    EXPECT_EQ (BankDataFile::getBankBlock (image, -1).getSize(), 0u);
    EXPECT_EQ (BankDataFile::getBankBlock (juce::MemoryBlock (100, true), 0).getSize(), 0u);

    EXPECT_EQ (BankDataFile::build ({}).getSize(), 358427u) << "missing banks are written as zeros";
}

TEST (BankDataFile, OnlyAFileOfTheExactSizeIsRead)
{
    TempHome::clear();
    const auto file = TempHome::get().getChildFile ("bank.dat");
    // A file that is not there loads as an empty block.
    EXPECT_EQ (BankDataFile::load (file).getSize(), 0u);

    // Sizes one below and one above the exact size are refused, along with the empty file and the
    // bare mark's length.
    for (int size : { 0, 14, 358426, 358427, 358428 })
    {
        juce::MemoryBlock bytes ((size_t) size, true);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (BankDataFile::load (file).getSize(), size == 358427 ? 358427u : 0u) << size;
    }

    // The last loop round left 358428 zero bytes on disk; the file keeping that size shows that
    // the refused image was never written.
    EXPECT_FALSE (BankDataFile::save (file, juce::MemoryBlock (358426, true)));
    EXPECT_EQ (file.getSize(), 358428) << "a wrong image is never written";
}

//==============================================================================
TEST (DamagedFiles, ByteOrderMarksWithNothingAfterThem)
{
    // Each reader meets these only as the whole file; under the address sanitizer a read past
    // their last byte fails here.
    TempHome::clear();
    const auto scratch = TempHome::get().getChildFile ("scratch.dat");
    // One file manager, made with a null argument, serves every input of the test.
    FileMan fileMan (nullptr);

    const juce::MemoryBlock inputs[] =
    {
        bytesOf ({ 0xEF, 0xBB, 0xBF }), bytesOf ({ 0xEF, 0xBB }), bytesOf ({ 0xFF, 0xFE }), bytesOf ({ 0xFE, 0xFF }),
        bytesOf ({ 0xFF, 0xFE, 0x5E }), bytesOf ({ 0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF }), bytesOf ({ 0xEF, 0xBB, 0xBF, 0x0F, 0x10 }),
    };

    for (const auto& bytes : inputs)
    {
        const auto hex = juce::String::toHexString (bytes.getData(), (int) bytes.getSize()).toStdString();
        EXPECT_TRUE (FileReaderProbe::run (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize(), scratch, fileMan)) << hex;
        // Whatever run did with the bytes, reading the scratch file as settings must give nothing
        // for each of these inputs.
        EXPECT_EQ (SettingsFile::readTextFile (scratch), "") << hex << ": fewer than six characters";
    }
}

TEST (DamagedFiles, FixedSeedFuzzLoopOverEveryReader)
{
    TempHome::clear();
    const auto scratch = TempHome::get().getChildFile ("scratch.dat");
    FileMan fileMan (nullptr);
    // A fixed seed makes the same 4000 inputs come up on every run, so a failing round can be
    // repeated.
    juce::Random random (5);

    // Starting points that reach deep into each reader; every round damages one of them.
    juce::MemoryBlock dump (149, true);
    // A 149-byte block framed by the MIDI System Exclusive start and end bytes.
    dump[0] = (char) 0xF0;
    dump[148] = (char) 0xF7;

    // A whole bank file: the init program's panel dump 128 times.
    juce::MemoryBlock bankFile;
    {
        AutoBank bank (0);
        bank.initBank();
        // Every program's panel dump, each panelDumpSize bytes long, is appended one after
        // another.
        for (int p = 0; p < AutoBank::numPrograms; ++p)
            bankFile.append (bank.buildPanelDump (p).getData(), (size_t) FileMan::panelDumpSize);
    }

    const juce::MemoryBlock seeds[] =
    {
        textBytes (SettingsFile::joinSettings (SettingsFile::getDefaults()).toRawUTF8()),
        PortNamesFile::build ({ "Synth In", "Synth Out", "NONE" }),
        concat ({ bytesOf ({ 1, 2, 3 }), dump, bytesOf ({ 0xF0, 0x7E, 0xF7 }) }),
        bytesOf ({ 0xFF, 0xFE, 0x5E, 0x00, 0x7C, 0x00 }),   // a UTF-16 text
        bankFile,
    };

    for (int round = 0; round < 4000; ++round)
    {
        juce::MemoryBlock bytes;

        // Every fourth round feeds up to 399 random bytes; the other rounds damage a copy of one
        // of the seeds.
        if (round % 4 == 3)
        {
            bytes.setSize ((size_t) random.nextInt (400));
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        }
        else
        {
            bytes = seeds[random.nextInt ((int) std::size (seeds))];

            // Runs from one to six edits and stops early once the block is empty, since there
            // would be no position left to pick.
            for (int edits = 1 + random.nextInt (6); --edits >= 0 && bytes.getSize() > 0;)
            {
                const auto at = (size_t) random.nextInt ((int) bytes.getSize());

                switch (random.nextInt (4))
                {
                    case 0:  bytes[at] = (char) random.nextInt (256); break;
                    case 1:  bytes[at] = "\x0f\x10\x11^|\xf0\xf7"[random.nextInt (7)]; break;
                    // Removes up to seven bytes starting at the chosen position.
                    case 2:  bytes.removeSection (at, (size_t) random.nextInt (8)); break;
                    // Inserts the first zero to five bytes of this string at the chosen position.
                    default: bytes.insert ("^||^\x0f\x10", (size_t) random.nextInt (6), at); break;
                }
            }
        }

        // Stops at the first input the probe fails on, and prints the round and its bytes in hex,
        // so the case can be rebuilt.
        ASSERT_TRUE (FileReaderProbe::run (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize(), scratch, fileMan))
            << "round " << round << ": " << juce::String::toHexString (bytes.getData(), (int) bytes.getSize());
    }
}
