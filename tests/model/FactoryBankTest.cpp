/*
 * Checks the eight embedded factory bank tables against the generator that builds them, then
 * checks every frame's bytes, every unpacked program's values and name, and how AutoBank's init
 * and factory-load calls fill its records. A table is a run of banks of 128 frames of 149 bytes,
 * followed by a 3072-byte trailer. Each frame wraps a 143-byte packed program after a 5-byte head.
 * The anonymous-namespace helpers turn a frame into a ProgramRecord through PackedProgram::unpack
 * and the record's 24 name values into a string, so every test reads the tables in the same way.
 */
#include <gtest/gtest.h>

#include "AutoBank.h"
#include "FactoryBankGenerator.h"
#include "FactoryBankTable.h"
#include "PackedProgram.h"
#include "ZarnStelBanks.h"

#include <map>
#include <set>

namespace
{
    // A frame is 5 head bytes, 143 packed bytes and one closing byte at offset 148: 5 + 143 + 1 =
    // 149.
    constexpr int frameSize = 149;
    constexpr int packedOffset = 5;
    constexpr int packedSize = 143;

    // Every init program carries this name; it is exactly 24 characters and fills values 151 to
    // 174, with the first 12 ending in a space.
    const char* const initName = "Preset      Default PROG";

    // Tables 0 and 4 hold seven banks of 128 programs and every other table holds one. In table 0
    // only bank 6 holds init programs. In table 4 banks 1 to 6 hold them, and those are the banks
    // that use the panel-dump frame head.
    int banksOf (int table)   { return (table == 0 || table == 4) ? 7 : 1; }
    bool isInitBank (int table, int bank)        { return (table == 0 && bank == 6) || (table == 4 && bank >= 1); }
    bool isPanelDumpShape (int table, int bank)  { return table == 4 && bank >= 1; }

    /** The range every unpacked value must lie in; the packed form's own fixed bits included
        (value 73 always comes back as 15). Values the packed form does not carry come back 0. */
    bool isInRange (int index, int v)
    {
        // Each row covers indices first..last and allows values low..high, both ends inclusive;
        // the rows are scanned in order and the first one that covers the index decides.
        struct Range { int first, last, low, high; };

        static const Range ranges[] =
        {
            { 0, 0, 0, 39 },   { 1, 1, 0, 39 },   { 2, 2, 0, 1 },   { 3, 3, 0, 3 },
            { 4, 4, 0, 39 },   { 5, 5, 0, 1 },    { 6, 6, 0, 39 },  { 7, 7, 0, 3 },
            { 8, 8, 0, 39 },   { 9, 9, 0, 1 },    { 10, 10, 0, 39 }, { 11, 11, 0, 3 },
            { 12, 12, 0, 39 }, { 13, 13, 0, 1 },  { 14, 14, 0, 39 }, { 15, 15, 0, 3 },
            { 16, 45, -32768, 32767 },
            { 46, 46, 0, 3 },  { 47, 48, 0, 7 },  { 49, 49, 0, 3 }, { 50, 51, 0, 7 }, { 52, 52, 0, 3 },
            { 53, 55, 0, 7 },  { 56, 68, 0, 1 },  { 69, 72, 0, 7 }, { 73, 73, 0, 15 }, { 74, 76, 0, 3 },
            { 77, 79, 0, 1 },
            { 80, 80, 0, 31 }, { 81, 81, 0, 3 },  { 82, 82, 0, 1 }, { 83, 83, 0, 127 },
            { 84, 84, 0, 31 }, { 85, 85, 0, 3 },  { 86, 86, 0, 1 }, { 87, 87, 0, 127 },
            { 88, 88, 0, 31 }, { 89, 89, 0, 3 },  { 90, 90, 0, 1 }, { 91, 91, 0, 127 },
            { 92, 92, 0, 13 }, { 93, 93, 0, 1 },  { 94, 95, 0, 127 }, { 96, 97, 0, 6 },
            { 98, 98, 0, 42 }, { 99, 99, 0, 127 }, { 100, 100, 0, 42 }, { 101, 101, 0, 127 },
            { 102, 103, 0, 10 }, { 104, 104, -32768, 32767 }, { 105, 105, 0, 127 }, { 106, 108, 0, 1 },
            { 109, 110, 0, 127 }, { 111, 111, 0, 7 }, { 112, 114, 0, 1 }, { 115, 119, 0, 0 },
            { 120, 120, 0, 3 }, { 121, 122, 0, 127 }, { 123, 123, 0, 15 }, { 125, 125, 0, 1 },
            { 126, 149, 0, 0 }, { 150, 150, 0, 31 }, { 151, 174, 32, 126 }, { 175, 199, 0, 0 },
        };

        // Value 124 is tested apart because only the combinations of 8 and 64 are allowed, not a
        // contiguous range.
        if (index == 124)
            return v == 0 || v == 8 || v == 64 || v == 72;

        for (auto& r : ranges)
            if (index >= r.first && index <= r.last)
                return v >= r.low && v <= r.high;

        // An index that no row covers, such as a negative one or 200 and above, counts as out of
        // range.
        return false;
    }

    ProgramRecord unpackFrame (const juce::uint8* frame)
    {
        // Skips the 5-byte head and passes exactly 143 bytes, so the closing byte at offset 148
        // never reaches the unpacker.
        return PackedProgram::unpack (frame + packedOffset, (size_t) packedSize);
    }

    juce::String nameOf (const ProgramRecord& r)
    {
        juce::String name;

        // Each value is cut to its low byte before it becomes a character. A stored -100 therefore
        // reads as code 156, and the result always has 24 characters.
        for (int j = 0; j < 24; ++j)
            name += juce::String::charToString ((juce::juce_wchar) (juce::uint8) r.values[(size_t) (151 + j)]);

        return name;
    }

    juce::MemoryBlock frameOf (const FactoryBankTable& table, int index)
    {
        // Copies one whole 149-byte frame, head and closing byte included, in the form that the
        // tests pass to storeProgramDumpBlock.
        return juce::MemoryBlock (table.getFrame (index), (size_t) frameSize);
    }

    bool sameRecords (const AutoBank& a, const AutoBank& b)
    {
        // Compares the whole image returned by getBankData, so every record of the two banks must
        // agree.
        return a.getBankData() == b.getBankData();
    }

    std::unique_ptr<AutoBank> bankOfZeros()
    {
        // The true argument makes MemoryBlock zero-fill BankBlock::numBytes bytes, so each test
        // starts from a known all-zero bank rather than whatever AutoBank (0) holds.
        auto bank = std::make_unique<AutoBank> (0);
        bank->setBankData (juce::MemoryBlock ((size_t) BankBlock::numBytes, true));
        return bank;
    }
}

//==============================================================================
TEST (FactoryBanks, CommittedTablesAreWhatTheGeneratorMakes)
{
    // The tables are regenerated on every run, so the embedded resources are checked against the
    // generator's current output.
    const auto generated = FactoryBankGenerator::makeTables();
    size_t total = 0;

    for (int t = 0; t < 8; ++t)
    {
        const auto table = FactoryBankTable::get (t);
        ASSERT_NE (table.data, nullptr) << "table " << t << " is not embedded";
        total += table.size;

        // A mismatch means the embedded resource and the generator disagree; the message names the
        // file to regenerate.
        EXPECT_TRUE (generated[(size_t) t].matches (table.data, table.size))
            << "resources/" << FactoryBankTable::getFileName (t) << " differs from what tools/make_factory_banks makes";
    }

    // 2 × (7·128·149 + 3072) + 6 × (128·149 + 3072) = 2 × 136576 + 6 × 22144 = 406016.
    EXPECT_EQ (total, 406016u);
}

TEST (FactoryBanks, EveryTableHasItsShape)
{
    // Only the first 143 bytes of this dump are compared below; its closing byte is not part of a
    // frame's packed body.
    const auto init = getInitProgramDump();

    for (int t = 0; t < 8; ++t)
    {
        SCOPED_TRACE ("table " + std::to_string (t));
        const auto table = FactoryBankTable::get (t);
        const auto banks = banksOf (t);

        // The frames plus a trailer of 128 names of 24 bytes: 128 × 24 = 3072.
        ASSERT_EQ (table.size, (size_t) (banks * 128 * frameSize + 3072));
        // These equal the size divided by 149 and rounded down, trailer included: 136576 / 149 =
        // 916 and 22144 / 149 = 148.
        EXPECT_EQ (table.getNumFrames(), t == 0 || t == 4 ? 916 : 148);

        for (int b = 0; b < banks; ++b)
        {
            for (int j = 0; j < 128; ++j)
            {
                // Frame 128 * b + j is program j of bank b.
                const auto* f = table.getFrame (128 * b + j);
                SCOPED_TRACE ("bank " + std::to_string (b) + " frame " + std::to_string (j));

                if (isPanelDumpShape (t, b))
                {
                    // Panel-dump frames open with F0 and close with F7, so each one is a whole
                    // system exclusive message.
                    const juce::uint8 head[] = { 0xf0, 0x04, 0x01, 0x00, 0x02 };
                    EXPECT_EQ (memcmp (f, head, 5), 0);
                    EXPECT_EQ (f[148], 0xf7);
                }
                else
                {
                    // Program-dump frames carry the program number j as their fifth byte and close
                    // with 0 instead of F7.
                    const juce::uint8 head[] = { 0x04, 0x01, 0x00, 0x03, (juce::uint8) j };
                    EXPECT_EQ (memcmp (f, head, 5), 0);
                    EXPECT_EQ (f[148], 0x00);
                }

                // The packed form carries seven stream bits per byte, so bit 7 of every packed
                // byte must be clear.
                for (int i = packedOffset; i < packedOffset + packedSize; ++i)
                    ASSERT_EQ (f[i] & 0x80, 0) << "byte " << i;

                if (isInitBank (t, b))
                {
                    // Frames of an init bank must hold the init program byte for byte, whichever
                    // of the two heads they use.
                    EXPECT_EQ (memcmp (f + packedOffset, init.begin(), (size_t) packedSize), 0);
                }
            }
        }
    }
}

TEST (FactoryBanks, EveryProgramIsPlayableNamedAndSorted)
{
    // Gathers names across all tables to catch repeats between banks; init banks are never added.
    std::set<juce::String> namesEverywhere;

    for (int t = 0; t < 8; ++t)
    {
        const auto table = FactoryBankTable::get (t);
        ASSERT_EQ (table.size, FactoryBankTable::getExpectedSize (t));

        for (int b = 0; b < banksOf (t); ++b)
        {
            std::set<juce::String> namesInBank;

            for (int j = 0; j < 128; ++j)
            {
                const auto record = unpackFrame (table.getFrame (128 * b + j));
                const auto name = nameOf (record);
                SCOPED_TRACE ("table " + std::to_string (t) + " bank " + std::to_string (b) + " program "
                              + std::to_string (j) + " " + name.toStdString());

                // Every value, carried or not, must pass isInRange; values that are not carried
                // must come back 0.
                for (int i = 0; i < ProgramRecord::numValues; ++i)
                    EXPECT_TRUE (isInRange (i, record.values[(size_t) i])) << "value " << i << " = " << record.values[(size_t) i];

                // Init banks only need the init name and are exempt from the uniqueness and
                // category checks that follow.
                if (isInitBank (t, b))
                {
                    EXPECT_EQ (name, initName);
                    continue;
                }

                EXPECT_EQ (name.length(), 24);
                EXPECT_TRUE (name.trim().isNotEmpty());
                EXPECT_FALSE (name.startsWithChar (' '));
                // insert returns false when the name is already present, which marks the repeat.
                EXPECT_TRUE (namesInBank.insert (name).second) << "name repeated within the bank";
                EXPECT_TRUE (namesEverywhere.insert (name).second) << "name repeated in another factory bank";

                // Every factory program has a real category.
                EXPECT_GE (record.values[150], 1);
            }

            // The trailer holds the names of the table's last bank.
            if (b == banksOf (t) - 1)
            {
                // The trailer begins right after the last bank's frames. Name j lies at offset 24
                // * j and must match program j's 24 name bytes.
                const auto* trailer = table.data + (size_t) banksOf (t) * 128 * frameSize;

                for (int j = 0; j < 128; ++j)
                {
                    const auto record = unpackFrame (table.getFrame (128 * b + j));
                    EXPECT_EQ (memcmp (trailer + 24 * j, nameOf (record).toRawUTF8(), 24), 0) << "trailer name " << j;
                }
            }
        }
    }

    // 20 banks in all (7 + 7 + six tables of 1), less the 7 init banks, leaves 13 named banks.
    EXPECT_EQ (namesEverywhere.size(), (size_t) 13 * 128);
}

TEST (FactoryBanks, EveryNameReadsOnTwoLines)
{
    // The display, the program display and the slot grids show a name as two lines of 12
    // characters, and menus show the same 24 characters in a row. So a name is two lines of words
    // joined by single spaces, neither line starting with a space, and the first line ends in a
    // space: no word runs over the break, and run together the lines stay separate words.
    std::set<juce::String> spokenNames;
    // Counts the programs checked, so that skipping too many or too few banks fails the final
    // check.
    int checked = 0;

    for (int t = 0; t < 8; ++t)
    {
        const auto table = FactoryBankTable::get (t);

        for (int b = 0; b < banksOf (t); ++b)
        {
            if (isInitBank (t, b))
                continue;

            for (int j = 0; j < 128; ++j)
            {
                const auto name = nameOf (unpackFrame (table.getFrame (128 * b + j)));
                // substring (12) takes characters 12 to 23, because nameOf always yields 24
                // characters.
                const auto first = name.substring (0, 12), second = name.substring (12);
                SCOPED_TRACE ("table " + std::to_string (t) + " bank " + std::to_string (b) + " program "
                              + std::to_string (j) + " \"" + first.toStdString() + "|" + second.toStdString() + "\"");

                EXPECT_FALSE (first.startsWithChar (' ')) << "the first line starts with a space";
                EXPECT_FALSE (second.startsWithChar (' ')) << "the second line starts with a space or is empty";
                EXPECT_TRUE (first.endsWithChar (' ')) << "a word runs over the line break";

                // trimEnd first, so padding at the end of a line is not taken for a double space
                // between words.
                for (auto& line : { first, second })
                    EXPECT_FALSE (line.trimEnd().contains ("  ")) << "words on a line are apart by more than one space";

                // Read aloud, no two names are the same, wherever they break.
                EXPECT_TRUE (spokenNames.insert (first.trim() + " " + second.trim()).second) << "name repeated";
                ++checked;
            }
        }
    }

    // The same 13 named banks of 128 as in the previous test.
    EXPECT_EQ (checked, 13 * 128);
}

TEST (FactoryBanks, DesignedProgramsSurviveThePackedForm)
{
    // A value outside its field would come back cut or wrapped: every designed value must
    // return unchanged, except value 73, whose four bits are always sent as ones.
    for (auto& bank : FactoryBankGenerator::designFactoryBanks())
    {
        // Each designed bank must hold exactly 128 programs to fill one bank of frames.
        ASSERT_EQ (bank.size(), 128u);

        for (auto& program : bank)
        {
            // packProgram takes the record as an array; only the first 143 bytes of its block are
            // unpacked again.
            const auto packed = packProgram (program.record.toArray());
            const auto back = PackedProgram::unpack (static_cast<const juce::uint8*> (packed.getData()), (size_t) packedSize);

            for (int i = 0; i < ProgramRecord::numValues; ++i)
            {
                // Values outside the packed form come back 0 and value 73 comes back 15, so
                // neither can match the design.
                if (! PackedProgram::isCarried (i) || i == 73)
                    continue;

                EXPECT_EQ (back.values[(size_t) i], program.record.values[(size_t) i]) << program.name << " value " << i;
            }

            // trimEnd drops the padding, so the designed name must not end in spaces.
            EXPECT_EQ (nameOf (back).trimEnd(), program.name);
            // Categories must lie in 1..31, the range isInRange allows for value 150, with 0
            // excluded.
            EXPECT_GE (program.category, 1);
            EXPECT_LE (program.category, 31);
        }
    }
}

//==============================================================================
TEST (InitProgram, BytesUnpackToTheDefaultProgram)
{
    const ZarnStelBanks holder;
    EXPECT_EQ (holder.getWidth(), 600);
    EXPECT_EQ (holder.getHeight(), 400);

    const auto data = holder.getInitProgramData();
    // The 143 packed bytes followed by F7.
    ASSERT_EQ (data.size(), 144);
    EXPECT_EQ (data[143], 0xf7);
    EXPECT_EQ (getInitProgramDump(), data);

    // All 144 bytes are passed, including the closing F7.
    const auto record = PackedProgram::unpack (data.begin(), (size_t) data.size());
    EXPECT_EQ (nameOf (record), initName);

    std::map<int, int> expected
    {
        { 0, 3 }, { 1, 38 }, { 4, 7 }, { 5, 1 }, { 6, 27 }, { 8, 1 }, { 10, 26 }, { 12, 5 }, { 14, 25 },
        { 17, -25856 }, { 18, 26624 }, { 19, 5632 },
        { 21, -32768 }, { 22, -32768 }, { 26, -32768 }, { 27, -32768 }, { 28, -32768 }, { 29, -32768 },
        { 30, -32768 }, { 31, -32768 }, { 32, -32768 }, { 36, -32768 },
        { 23, -20480 }, { 24, -20480 }, { 25, -20480 }, { 34, -16384 }, { 45, -16384 },
        { 35, -16 }, { 39, -16 }, { 43, -16 }, { 40, -24576 }, { 44, -24576 },
        { 50, 5 }, { 51, 5 }, { 53, 2 }, { 54, 2 }, { 55, 2 }, { 61, 1 },
        { 73, 4 }, { 74, 3 }, { 75, 3 },
        { 80, 17 }, { 81, 1 }, { 84, 18 }, { 85, 1 }, { 88, 19 }, { 89, 1 },
        { 94, 127 }, { 95, 24 }, { 99, 64 }, { 101, 64 }, { 102, 1 }, { 103, 8 },
        { 105, 48 }, { 106, 1 }, { 107, 1 }, { 109, 64 }, { 110, 64 }, { 114, 1 },
        { 122, 63 }, { 123, 3 }, { 124, 8 },
    };

    // Values 0 to 150 are checked against the map, and unlisted ones must be 0. Values 151 to 174
    // are the name, checked above, and 175 to 199 are checked next.
    for (int i = 0; i < 151; ++i)
    {
        const auto it = expected.find (i);
        EXPECT_EQ (record.values[(size_t) i], it == expected.end() ? 0 : it->second) << "value " << i;
    }

    for (int i = 175; i < 200; ++i)
        EXPECT_EQ (record.values[(size_t) i], 0) << "value " << i;

    // Packing it again sends value 73 as 15 and sets the flag after name character 11.
    const auto again = packProgram (record.toArray());
    const auto* bytes = static_cast<const juce::uint8*> (again.getData());

    // Byte 94 gains 0x40 and byte 95 gains 0x07 from value 73's four one bits (0x3a | 0x07 =
    // 0x3f). Byte 109 gains 0x10 from the flag (0x04 | 0x10 = 0x14).
    const std::map<int, int> changed { { 94, 0x40 }, { 95, 0x3f }, { 109, 0x14 } };

    for (int i = 0; i < 143; ++i)
    {
        const auto it = changed.find (i);
        EXPECT_EQ (bytes[i], it == changed.end() ? data[i] : it->second) << "byte " << i;
    }

    // Pins the stored bytes, so the three changes checked above are real differences.
    EXPECT_EQ (data[94], 0x00);
    EXPECT_EQ (data[95], 0x3a);
    EXPECT_EQ (data[109], 0x04);
}

TEST (InitProgram, InitBankFillsEveryRecordAndTheEditValues)
{
    auto bank = bankOfZeros();
    bank->setEditValues (juce::Array<juce::int16> { (juce::int16) 1, (juce::int16) 2, (juce::int16) 3 });
    // The edit values and one category are set first, so initBank has something to overwrite.
    bank->setProgramCategory (9, 12);

    bank->initBank();

    for (int n = 0; n < 128; ++n)
    {
        EXPECT_EQ (bank->getProgramName (n), initName) << n;
        EXPECT_EQ (bank->getProgramCategory (n), 0) << n;
        EXPECT_EQ (bank->getProgramValues (n), bank->getProgramValues (0)) << n;
    }

    EXPECT_EQ (bank->getEditName(), initName);
    EXPECT_EQ (bank->getEditValues(), bank->getProgramValues (0));
    // After initBank every record holds category 0, whose name is the not-assigned text.
    EXPECT_EQ (bank->getProgramCategoryName (77), "- Not Assigned -");
}

TEST (InitProgram, InitProgramTouchesOneRecordAndClearsItsOwnValues)
{
    // No zeroing is needed here, because every record and the edit values are overwritten with
    // 1..200 below.
    auto bank = std::make_unique<AutoBank> (0);
    juce::Array<juce::int16> filled;

    for (int i = 0; i < 200; ++i)
        filled.add ((juce::int16) (i + 1));

    for (int n = 0; n < 128; ++n)
        bank->setProgramValues (n, filled);

    bank->setEditValues (filled);

    bank->initProgram (5);

    for (int n = 0; n < 128; ++n)
        if (n != 5)
        {
            EXPECT_EQ (bank->getProgramValues (n), filled) << n;
        }

    // initProgram changes only the stored record and leaves the edit values as they were.
    EXPECT_EQ (bank->getEditValues(), filled);

    const auto record = bank->getProgramValues (5);
    EXPECT_EQ (bank->getProgramName (5), initName);

    // These indices are not carried by the packed form and held non-zero values before; after
    // initProgram they read 0.
    for (int i : { 115, 116, 119, 126, 140, 149, 175, 190, 199 })
        EXPECT_EQ (record[i], 0) << i;

    // Value 17 equals the init program's -25856, which shows that the init values were written.
    EXPECT_EQ (record[17], -25856);
}

//==============================================================================
TEST (FactoryBanks, LoadFactoryBankTakesWholeBanksOnly)
{
    const auto table0 = FactoryBankTable::get (0);

    // Bank 2 of table 0 is frames 256..383.
    {
        auto loaded = bankOfZeros();
        auto expected = bankOfZeros();

        // The expected bank is built frame by frame, so loadFactoryBank must equal storing frames
        // 256 to 383 one by one.
        for (int j = 0; j < 128; ++j)
            expected->storeProgramDumpBlock (j, frameOf (table0, 256 + j));

        loaded->setEditValues (juce::Array<juce::int16> { (juce::int16) 7, (juce::int16) 7 });
        loaded->loadFactoryBank (0, 2);

        EXPECT_TRUE (sameRecords (*loaded, *expected));
        // Loading a factory bank replaces the records but keeps the edit buffer.
        EXPECT_EQ (loaded->getEditValues()[0], 7) << "edit values must stay";
        EXPECT_EQ (loaded->getProgramName (0), nameOf (unpackFrame (table0.getFrame (256))));
        EXPECT_TRUE (loaded->getProgramCategoryName (0).isNotEmpty());
    }

    // Each pair names a bank that does not exist: bank 7 of a seven-bank table, bank 1 or 2 of a
    // one-bank table, tables outside 0..7, a negative bank and the largest int.
    struct Refused { int table, bank; };

    for (auto r : { Refused { 0, 7 }, Refused { 3, 1 }, Refused { 9, 0 }, Refused { -1, 0 }, Refused { 0, -1 },
                    Refused { 1, 2 }, Refused { 8, 0 }, Refused { 4, std::numeric_limits<int>::max() } })
    {
        auto bank = bankOfZeros();
        // Makes the bank differ from zeros, so that any change by a refused load would show in the
        // comparison.
        bank->initProgram (3);
        const auto before = bank->getBankData();

        bank->loadFactoryBank (r.table, r.bank);
        EXPECT_EQ (bank->getBankData(), before) << "(" << r.table << ", " << r.bank << ")";
    }

    // Every bank that exists loads: banks 0..6 of tables 0 and 4, bank 0 of the others.
    for (int t = 0; t < 8; ++t)
    {
        for (int b = 0; b < banksOf (t); ++b)
        {
            auto bank = bankOfZeros();
            bank->loadFactoryBank (t, b);
            // Program 127 is the bank's last frame, 128 * b + 127, so a load of the wrong bank or
            // a partial load gives a different name.
            EXPECT_EQ (bank->getProgramName (127), nameOf (unpackFrame (FactoryBankTable::get (t).getFrame (128 * b + 127))))
                << t << ", " << b;
        }
    }
}

TEST (FactoryBanks, PanelDumpFramesLoadLikeProgramDumpFrames)
{
    auto fromPanelDumps = bankOfZeros();
    // Table 4's bank 1 is built from panel-dump frames.
    fromPanelDumps->loadFactoryBank (4, 1);

    // Table 0's bank 6 holds the same init programs as program-dump bodies.
    auto fromProgramDumps = bankOfZeros();
    fromProgramDumps->loadFactoryBank (0, 6);

    auto initialised = bankOfZeros();

    // Initialising each of the 128 records gives a third source to compare against the two loads.
    for (int n = 0; n < 128; ++n)
        initialised->initProgram (n);

    EXPECT_TRUE (sameRecords (*fromPanelDumps, *fromProgramDumps));
    EXPECT_TRUE (sameRecords (*fromPanelDumps, *initialised));
    EXPECT_EQ (fromPanelDumps->getProgramName (64), initName);
}

TEST (FactoryBanks, CategoryNameOfARecord)
{
    auto bank = bankOfZeros();

    bank->setProgramCategory (0, 21);
    bank->setProgramCategory (1, 32);
    bank->setProgramCategory (2, 200);   // reads back as -56

    EXPECT_EQ (bank->getProgramCategoryName (0), "Vantor");
    // A category outside the named set, here 32 or 200 stored as -56, yields an empty name.
    EXPECT_TRUE (bank->getProgramCategoryName (1).isEmpty());
    EXPECT_TRUE (bank->getProgramCategoryName (2).isEmpty());
    EXPECT_EQ (bank->getProgramCategoryName (-1), "- Not Assigned -");   // a missing record reads as zeros
}
