/*
 * Tests AutoBank, which holds 128 program records and one edit record, each 200 16-bit values that
 * serialise to 400 little-endian bytes. A record's values include a 24-code name and a category.
 * Every test writes through the setters and reads back through the getters or the raw bytes. The
 * helpers fill every record with different seeded values, so a write that lands in the wrong
 * record or slot changes a comparison. The tests cover how names are normalised, how categories
 * read, the guards against wrong sizes and program numbers, and how one bank is taken out of a
 * multi-bank file.
 */
#include <gtest/gtest.h>
#include "AutoBank.h"
#include <functional>
#include <limits>

namespace
{
    using ValueArray = AutoBank::ValueArray;

    // Value i is seed * 1000 + i * 37 - 3000, truncated to 16 bits. For seed 2, value 0 is -1000
    // and value 1 is -963. Each seed shifts every index by 1000, so two records with different
    // seeds differ at every index.
    ValueArray makeValues (int seed)
    {
        ValueArray values;

        for (int i = 0; i < ProgramRecord::numValues; ++i)
            values.add ((juce::int16) (seed * 1000 + i * 37 - 3000));

        return values;
    }

    juce::String spaces (int count)  { return juce::String::repeatedString (" ", count); }

    // Fills every record with distinct values, so that a write to the wrong place shows.
    void fillDistinct (AutoBank& bank)
    {
        // Each program n gets seed n, so records 0 to 127 are all different from one another.
        for (int n = 0; n < AutoBank::numPrograms; ++n)
            bank.setProgramValues (n, makeValues (n));

        // Seed 500 is used by no program, so the edit record is different from every stored
        // record.
        bank.setEditValues (makeValues (500));
    }
}

// Names always come back as exactly 24 codes. A 24-character name is kept as it is, but a longer
// one keeps only 23 characters and a trailing space. A shorter name is padded with spaces. Tabs,
// codes below 20 and codes of 128 or more show as spaces, while 20 and 127 are kept.
TEST (AutoBank, NamesAreNormalisedTo24Codes)
{
    struct Case { juce::String in; juce::String expected; };
    const Case cases[] = {
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234",   "ABCDEFGHIJKLMNOPQRSTUVW" + spaces (1) },  // 30 characters: 23 kept
        { "ABCDEFGHIJKLMNOPQRSTUVWXY",        "ABCDEFGHIJKLMNOPQRSTUVW" + spaces (1) },  // 25 characters
        { "ABCDEFGHIJKLMNOPQRSTUVWX",         "ABCDEFGHIJKLMNOPQRSTUVWX" },              // exactly 24
        { "Bass",                             "Bass" + spaces (20) },
        { "",                                 spaces (24) },
        { juce::String ("Caf") + juce::String::charToString ((juce::juce_wchar) 233), "Caf " + spaces (20) },
        { "a\tb",                             "a b" + spaces (21) },
        // Codes of 128 or more would not come back from a dump as they went.
        { juce::String::charToString ((juce::juce_wchar) 20)
            + juce::String::charToString ((juce::juce_wchar) 127)
            + juce::String::charToString ((juce::juce_wchar) 128)
            + juce::String::charToString ((juce::juce_wchar) 159)
            + juce::String::charToString ((juce::juce_wchar) 160)
            + juce::String::charToString ((juce::juce_wchar) 19),
          juce::String::charToString ((juce::juce_wchar) 20)
            + juce::String::charToString ((juce::juce_wchar) 127) + spaces (22) },
    };

    for (const auto& c : cases)
    {
        // A fresh bank for each case, so no name is left over from the previous case.
        AutoBank bank (0);
        bank.setEditName (c.in);
        bank.setProgramName (7, c.in);

        EXPECT_EQ (bank.getEditName(), c.expected) << c.in;
        EXPECT_EQ (bank.getProgramName (7), c.expected) << c.in;
        EXPECT_EQ (bank.getEditName().length(), 24);
    }
}

// The two reads treat the same stored -100 differently. The edit name reads it as an unsigned
// 16-bit code, 65536 - 100 = 65436. The program name keeps only the low byte, 256 - 100 = 156.
TEST (AutoBank, NameReadsDifferInHowTheyTreatNegativeCodes)
{
    AutoBank bank (0);
    auto values = makeValues (0);

    // Clear every name slot so that only the two codes set below are read.
    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        values.set (ProgramRecord::nameIndex + j, 0);

    values.set (ProgramRecord::nameIndex, (juce::int16) 'X');
    values.set (ProgramRecord::nameIndex + 1, -100);   // what unpacking stores for code 156

    bank.setEditValues (values);
    bank.setProgramValues (3, values);

    EXPECT_EQ (bank.getEditName(), "X" + juce::String::charToString ((juce::juce_wchar) 65436));
    EXPECT_EQ (bank.getProgramName (3), "X" + juce::String::charToString ((juce::juce_wchar) 156));
}

// When every name slot is zero, the read gives an empty string rather than 24 spaces. A fresh
// bank's edit name reads the same way.
TEST (AutoBank, ZeroNameValuesGiveAnEmptyName)
{
    AutoBank bank (0);
    bank.setProgramValues (0, ValueArray (std::vector<juce::int16> (200, 0).data(), 200));
    EXPECT_TRUE (bank.getProgramName (0).isEmpty());
    EXPECT_TRUE (bank.getEditName().isEmpty());
}

// Each name slot starts with high byte 0x12 and the category with 0x34. The setters must replace
// only the low byte, so 0x1200 + 'a' becomes 0x1200 + 'L' and 0x3405 becomes 0x3407.
TEST (AutoBank, ProgramNameAndCategoryWriteOnlyTheLowByte)
{
    AutoBank bank (0);
    auto values = makeValues (1);

    for (int j = 0; j < ProgramRecord::nameLength; ++j)
        values.set (ProgramRecord::nameIndex + j, (juce::int16) (0x1200 + 'a'));

    values.set (ProgramRecord::categoryIndex, 0x3405);
    bank.setProgramValues (9, values);

    bank.setProgramName (9, "Lead");
    bank.setProgramCategory (9, 7);

    EXPECT_EQ (bank.getProgramName (9), "Lead" + spaces (20));
    EXPECT_EQ (bank.getProgramCategory (9), 7);

    const auto after = bank.getProgramValues (9);
    EXPECT_EQ (after[ProgramRecord::nameIndex], 0x1200 + 'L');
    EXPECT_EQ (after[ProgramRecord::nameIndex + 23], 0x1200 + ' ');
    EXPECT_EQ (after[ProgramRecord::categoryIndex], 0x3407);

    // Every value ahead of the category slot must stay as stored.
    for (int i = 0; i < ProgramRecord::categoryIndex; ++i)
        EXPECT_EQ (after[i], values[i]) << i;
}

// The program category is the low byte read as signed: 200 gives -56, 0x0105 gives 5, and -1 stays
// -1. The edit category returns the whole 16-bit value.
TEST (AutoBank, CategoryReads)
{
    struct Case { int stored; int programCategory; };
    const Case cases[] = { { 0, 0 }, { 31, 31 }, { 127, 127 }, { 200, -56 }, { 0x0105, 5 }, { -1, -1 } };

    for (const auto& c : cases)
    {
        AutoBank bank (0);
        auto values = makeValues (0);
        values.set (ProgramRecord::categoryIndex, (juce::int16) c.stored);
        bank.setProgramValues (4, values);
        bank.setEditCategory (c.stored);

        EXPECT_EQ (bank.getProgramCategory (4), c.programCategory) << c.stored;
        EXPECT_EQ (bank.getEditCategory(), (juce::int16) c.stored) << c.stored;
    }
}

// The bank index picks the letter: 0 is A and 7 is H.
TEST (AutoBank, BankNames)
{
    struct Case { int index; const char* name; };
    const Case cases[] = { { 0, "Program Bank A" }, { 2, "Program Bank C" }, { 7, "Program Bank H" } };

    for (const auto& c : cases)
        EXPECT_EQ (AutoBank (c.index).getBankName(), c.name);
}

// The edit record always holds 200 values. A shorter input is padded with zeros, clearing the
// earlier seed-3 values, and a longer one is cut at 200.
TEST (AutoBank, EditValuesAreAlways200)
{
    struct Case { int size; };
    const Case cases[] = { { 0 }, { 150 }, { 200 }, { 250 } };

    for (const auto& c : cases)
    {
        AutoBank bank (0);
        bank.setEditValues (makeValues (3));

        ValueArray in;
        for (int i = 0; i < c.size; ++i)
            in.add ((juce::int16) (i + 1));

        bank.setEditValues (in);
        const auto out = bank.getEditValues();

        ASSERT_EQ (out.size(), 200);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ (out[i], i < c.size ? i + 1 : 0) << c.size << " " << i;
    }
}

// Edit slots 83, 87, 91 and 94 are read back as the touch X, Y, A and gate controllers. Indices -1
// and 200 are ignored on write and read as 0.
TEST (AutoBank, SingleEditValuesAndTouchControllers)
{
    AutoBank bank (0);
    bank.setEditValue (83, 11);
    bank.setEditValue (87, 12);
    bank.setEditValue (91, 13);
    bank.setEditValue (94, 14);
    bank.setEditValue (-1, 99);
    bank.setEditValue (200, 99);

    EXPECT_EQ (bank.getEditTouchXController(), 11);
    EXPECT_EQ (bank.getEditTouchYController(), 12);
    EXPECT_EQ (bank.getEditTouchAController(), 13);
    EXPECT_EQ (bank.getEditTouchGateController(), 14);
    EXPECT_EQ (bank.getEditValue (-1), 0);
    EXPECT_EQ (bank.getEditValue (200), 0);
}

// Value 0x1234 becomes the bytes 0x34 then 0x12, and -2 becomes 0xfe then 0xff. The whole bank is
// 128 * 400 = 51200 bytes, with program 127 starting at byte 50800.
TEST (AutoBank, RecordsAreLittleEndianAndMoveBetweenEditAndBlock)
{
    AutoBank bank (0);
    auto values = makeValues (2);
    values.set (0, (juce::int16) 0x1234);
    values.set (199, (juce::int16) -2);
    bank.setProgramValues (127, values);

    const auto data = bank.getProgramData (127);
    ASSERT_EQ (data.getSize(), 400u);
    EXPECT_EQ ((juce::uint8) data[0], 0x34);
    EXPECT_EQ ((juce::uint8) data[1], 0x12);
    EXPECT_EQ ((juce::uint8) data[398], 0xfe);
    EXPECT_EQ ((juce::uint8) data[399], 0xff);

    const auto whole = bank.getBankData();
    ASSERT_EQ (whole.getSize(), 51200u);
    EXPECT_EQ (memcmp (static_cast<const char*> (whole.getData()) + 127 * 400, data.getData(), 400), 0);

    bank.loadProgramToEdit (127);
    EXPECT_EQ (bank.getEditValues(), values);

    bank.setEditValue (5, 77);
    // Storing copies the whole edit record, so slot 199 still holds the -2 that came from program
    // 127.
    bank.storeEditToProgram (0);
    EXPECT_EQ (bank.getProgramValues (0)[5], 77);
    EXPECT_EQ (bank.getProgramValues (0)[199], -2);
}

// A 401-byte block is accepted and its first 400 bytes are stored, whereas 399 bytes are refused
// below. setProgramValues, by contrast, refuses 201 values.
TEST (AutoBank, SetProgramDataStoresTheFirst400Bytes)
{
    AutoBank bank (0);
    juce::MemoryBlock data (401);

    for (size_t i = 0; i < data.getSize(); ++i)
        data[i] = (char) (i * 7);

    bank.setProgramData (6, data);
    EXPECT_EQ (bank.getProgramData (6), juce::MemoryBlock (data.getData(), 400));
}

// Every operation here gets a wrong size or a program number outside 0..127: none may touch the bank
// (run under AddressSanitizer to see that none reads or writes outside it either).
TEST (AutoBank, WrongSizesAndProgramNumbersChangeNothing)
{
    // Blocks are filled with 0x55 and value arrays with copies of 9, so an accepted write would
    // change the bank.
    const auto block = [] (size_t size) { juce::MemoryBlock b (size); b.fillWith (0x55); return b; };
    const auto values = [] (int size) { ValueArray v; v.insertMultiple (0, 9, size); return v; };

    struct Case { const char* what; std::function<void (AutoBank&)> apply; };
    const Case cases[] = {
        { "199 values",              [&] (AutoBank& b) { b.setProgramValues (1, values (199)); } },
        { "201 values",              [&] (AutoBank& b) { b.setProgramValues (1, values (201)); } },
        { "399 bytes",               [&] (AutoBank& b) { b.setProgramData (1, block (399)); } },
        { "empty program data",      [&] (AutoBank& b) { b.setProgramData (1, {}); } },
        { "bank 51199 bytes",        [&] (AutoBank& b) { b.setBankData (block (51199)); } },
        { "bank 51201 bytes",        [&] (AutoBank& b) { b.setBankData (block (51201)); } },
        { "empty bank",              [&] (AutoBank& b) { b.setBankData ({}); } },
        { "file too short",          [&] (AutoBank& b) { b.loadFromBankDataFile (0, block (14 + 51199)); } },
        { "file lacks bank 6",       [&] (AutoBank& b) { b.loadFromBankDataFile (6, block (14 + 7 * 51200 - 1)); } },
        { "negative file bank",      [&] (AutoBank& b) { b.loadFromBankDataFile (-1, block (358427)); } },
        { "huge file bank",          [&] (AutoBank& b) { b.loadFromBankDataFile (0x7fffffff, block (358427)); } },
        { "values to 128",           [&] (AutoBank& b) { b.setProgramValues (128, values (200)); } },
        { "values to -1",            [&] (AutoBank& b) { b.setProgramValues (-1, values (200)); } },
        { "data to 128",             [&] (AutoBank& b) { b.setProgramData (128, block (400)); } },
        { "data to min int",         [&] (AutoBank& b) { b.setProgramData (std::numeric_limits<int>::min(), block (400)); } },
        { "name to 128",             [&] (AutoBank& b) { b.setProgramName (128, "Lost"); } },
        { "name to -5",              [&] (AutoBank& b) { b.setProgramName (-5, "Lost"); } },
        { "category to 1000",        [&] (AutoBank& b) { b.setProgramCategory (1000, 3); } },
        { "edit to 128",             [&] (AutoBank& b) { b.storeEditToProgram (128); } },
        { "edit to -1",              [&] (AutoBank& b) { b.storeEditToProgram (-1); } },
        { "load edit from 128",      [&] (AutoBank& b) { b.loadProgramToEdit (128); } },
        { "load edit from -1",       [&] (AutoBank& b) { b.loadProgramToEdit (-1); } },
    };

    // Each case starts from a fresh filled bank and must leave both the bank bytes and the edit
    // values unchanged.
    for (const auto& c : cases)
    {
        AutoBank bank (0);
        fillDistinct (bank);
        const auto bankBefore = bank.getBankData();
        const auto editBefore = bank.getEditValues();

        c.apply (bank);

        EXPECT_EQ (bank.getBankData(), bankBefore) << c.what;
        EXPECT_EQ (bank.getEditValues(), editBefore) << c.what;
    }
}

// A program number outside 0..127 reads as 200 zero values, 400 zero bytes, an empty name and
// category 0.
TEST (AutoBank, ProgramNumbersOutOfRangeReadAsAnEmptyRecord)
{
    AutoBank bank (0);
    fillDistinct (bank);

    for (const int n : { -1, 128, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        EXPECT_EQ (bank.getProgramValues (n), ValueArray (std::vector<juce::int16> (200, 0).data(), 200)) << n;
        EXPECT_EQ (bank.getProgramData (n), juce::MemoryBlock (400, true)) << n;
        EXPECT_TRUE (bank.getProgramName (n).isEmpty()) << n;
        EXPECT_EQ (bank.getProgramCategory (n), 0) << n;
    }
}

// The file has a 14-byte header followed by 7 banks of 51200 bytes, and bank b starts at 14 +
// 51200 * b. For example, bank 2 starts at byte 102414.
TEST (AutoBank, BankDataFileBanksComeFromTheirOffsets)
{
    juce::MemoryBlock file (14 + 7 * 51200);

    // The pattern (i * 13) ^ (i >> 9) makes the bytes at the same position in different banks
    // differ, so reading from the wrong offset fails the comparison.
    for (size_t i = 0; i < file.getSize(); ++i)
        file[i] = (char) ((i * 13) ^ (i >> 9));

    for (int b = 0; b < 7; ++b)
    {
        AutoBank bank (b);
        bank.loadFromBankDataFile (b, file);
        EXPECT_EQ (bank.getBankData(), juce::MemoryBlock (static_cast<const char*> (file.getData()) + 14 + 51200 * b, 51200)) << b;
    }
}
