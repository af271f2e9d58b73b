#include <gtest/gtest.h>
#include "PackedProgram.h"
#include <random>

namespace
{
    using Bytes = std::vector<juce::uint8>;
    using Kind = PackedProgram::Kind;

    Bytes pack (const ProgramRecord& record)
    {
        Bytes bytes (PackedProgram::numBytes);
        PackedProgram::pack (record.values.data(), ProgramRecord::numValues, bytes.data());
        return bytes;
    }

    ProgramRecord unpack (const Bytes& bytes)
    {
        return PackedProgram::unpack (bytes.data(), bytes.size());
    }

    bool streamBit (const Bytes& bytes, int p)
    {
        return ((bytes[(size_t) (p / 7)] >> (p % 7)) & 1) != 0;
    }

    // The init program's packed bytes (without the trailing F7).
    const Bytes initProgram = {
        0x03, 0x4C, 0x1C, 0x5C, 0x11, 0x40, 0x46, 0x02, 0x19, 0x00, 0x00, 0x00, 0x10, 0x10, 0x00, 0x00,
        0x30, 0x03, 0x00, 0x3F, 0x03, 0x60, 0x26, 0x00, 0x68, 0x00, 0x58, 0x00, 0x00, 0x00, 0x00, 0x40,
        0x00, 0x00, 0x02, 0x00, 0x0B, 0x00, 0x2C, 0x00, 0x30, 0x01, 0x00, 0x04, 0x00, 0x10, 0x00, 0x40,
        0x00, 0x00, 0x02, 0x00, 0x08, 0x00, 0x20, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18, 0x7C, 0x7F,
        0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x78, 0x7F, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00,
        0x70, 0x7F, 0x03, 0x00, 0x0A, 0x00, 0x70, 0x7F, 0x4B, 0x6E, 0x76, 0x6F, 0x3F, 0x00, 0x00, 0x3A,
        0x50, 0x64, 0x15, 0x1B, 0x57, 0x0C, 0x1D, 0x10, 0x20, 0x40, 0x00, 0x01, 0x02, 0x04, 0x51, 0x32,
        0x66, 0x42, 0x55, 0x63, 0x46, 0x0E, 0x08, 0x28, 0x52, 0x1E, 0x1D, 0x02, 0x10, 0x06, 0x00, 0x19,
        0x00, 0x66, 0x00, 0x00, 0x70, 0x1F, 0x06, 0x00, 0x00, 0x00, 0x04, 0x04, 0x00, 0x20, 0x20
    };

    // A record whose carried values lie within their fields and whose name codes are 0..127.
    ProgramRecord randomRecordInRange (std::mt19937& random)
    {
        ProgramRecord record;

        for (const auto& f : PackedProgram::getLayout())
        {
            auto& v = record.values[f.index];

            switch (f.kind)
            {
                case Kind::singleBit:
                    v = (juce::int16) ((juce::uint32) v | ((juce::uint32) (random() & 1u) << f.extra));
                    break;
                case Kind::signedPlain:
                    v = f.width == 16 ? (juce::int16) (juce::uint16) random() : (juce::int16) (random() & 0x7fu);
                    break;
                case Kind::lastNameCharacter:
                    v = (juce::int16) (random() & 0x7fu);
                    break;
                case Kind::plain:
                case Kind::complemented:
                case Kind::fixedReadPlain:
                    v = (juce::int16) (random() & ((1u << f.width) - 1u));
                    break;
                case Kind::fixed:
                case Kind::reserved:
                    break;
            }
        }

        return record;
    }

    void expectCarriedEqual (const ProgramRecord& actual, const ProgramRecord& expected, const std::string& what)
    {
        for (int i = 0; i < ProgramRecord::numValues; ++i)
        {
            if (! PackedProgram::isCarried (i))
                EXPECT_EQ (actual.values[(size_t) i], 0) << what << " value " << i;
            else if (i == 73)
                EXPECT_EQ (actual.values[(size_t) i], 15) << what;
            else
                EXPECT_EQ (actual.values[(size_t) i], expected.values[(size_t) i]) << what << " value " << i;
        }
    }
}

TEST (PackedProgram, EveryStreamBitBelongsToExactlyOneField)
{
    std::vector<int> owners (PackedProgram::numBits, 0);

    for (const auto& f : PackedProgram::getLayout())
        for (int p = f.start; p < f.start + f.width; ++p)
        {
            ASSERT_GE (p, 0);
            ASSERT_LT (p, PackedProgram::numBits);
            ++owners[(size_t) p];
        }

    for (int p = 0; p < PackedProgram::numBits; ++p)
        EXPECT_EQ (owners[(size_t) p], 1) << "stream bit " << p << " (" << p / 7 << "." << p % 7 << ")";
}

TEST (PackedProgram, CarriedValuesAreExactlyTheSynthesizersOwn)
{
    for (int i = 0; i < ProgramRecord::numValues; ++i)
    {
        const bool own = (i >= 115 && i <= 119) || (i >= 126 && i <= 149) || i >= 175;
        EXPECT_EQ (PackedProgram::isCarried (i), ! own) << i;
    }
}

TEST (PackedProgram, AllZeroRecordPacksToItsKnownBytes)
{
    Bytes expected (PackedProgram::numBytes, 0);
    expected[86] = 64;
    expected[87] = expected[88] = expected[89] = expected[90] = 127;
    expected[91] = 123;
    expected[92] = 55;
    expected[94] = 64;
    expected[95] = 7;
    expected[109] = 16;

    EXPECT_EQ (pack (ProgramRecord()), expected);

    const auto block = packProgram ({});
    ASSERT_EQ (block.getSize(), 145u);
    EXPECT_EQ (memcmp (block.getData(), expected.data(), expected.size()), 0);
    EXPECT_EQ (block[143], 0);
    EXPECT_EQ (block[144], 0);
}

TEST (PackedProgram, AllZeroBytesUnpackToTheComplementedDefaults)
{
    ProgramRecord expected;
    const int threeBits[] = { 47, 48, 50, 51, 53, 54, 55 };
    const int twoBits[] = { 46, 49, 52 };

    for (auto i : threeBits) expected.values[(size_t) i] = 7;
    for (auto i : twoBits)   expected.values[(size_t) i] = 3;
    for (int i = 56; i <= 68; ++i) expected.values[(size_t) i] = 1;

    EXPECT_EQ (unpack (Bytes (PackedProgram::numBytes, 0)), expected);
    EXPECT_EQ (unpack (Bytes()), expected);   // missing bytes read as 0
}

// Single values that land on awkward places of the stream, checked bit by bit.
TEST (PackedProgram, NamedValuesLandOnTheirBits)
{
    struct Bit { int byte, bit; bool set; };
    struct Case { const char* what; int index; int value; std::vector<Bit> bits; int unpacksTo; };

    const Case cases[] = {
        { "value 75 = 2",      75, 2,   { { 91, 2, false }, { 95, 5, true } },                     2 },
        { "value 75 = 1",      75, 1,   { { 91, 2, true },  { 95, 5, false } },                    1 },
        { "value 74 = 1",      74, 1,   { { 95, 4, true },  { 95, 3, false } },                    1 },
        { "value 74 = 2",      74, 2,   { { 95, 4, false }, { 95, 3, true } },                     2 },
        { "value 124 = 72",    124, 72, { { 92, 3, true },  { 92, 6, true } },                     72 },
        { "value 124 = 9",     124, 9,  { { 92, 3, true },  { 92, 6, false } },                    8 },
        { "value 110 = 64",    110, 64, { { 141, 6, false }, { 142, 5, true }, { 141, 5, false } }, 64 },
        { "category 31",       150, 31, { { 11, 3, true }, { 11, 6, true }, { 12, 0, true } },     31 },
        { "name char 11 = 200", 162, 200, { { 108, 4, false }, { 109, 3, true }, { 109, 4, true } }, 72 },
        { "name char 23 = 200", 174, 200, { { 122, 2, false }, { 123, 2, true } },                 32 },
        { "name char 3 = 156", 154, 156, { { 99, 3, false }, { 99, 5, true }, { 100, 3, true } },    -100 },
    };

    for (const auto& c : cases)
    {
        ProgramRecord record;
        record.values[(size_t) c.index] = (juce::int16) c.value;
        const auto bytes = pack (record);

        for (const auto& b : c.bits)
            EXPECT_EQ (streamBit (bytes, b.byte * 7 + b.bit), b.set) << c.what << " at " << b.byte << "." << b.bit;

        EXPECT_EQ (unpack (bytes).values[(size_t) c.index], c.unpacksTo) << c.what;
    }
}

TEST (PackedProgram, NegativeNameCodesRepackToTheSameBytes)
{
    ProgramRecord record;
    record.values[151 + 3] = 156;
    const auto bytes = pack (record);
    const auto unpacked = unpack (bytes);

    EXPECT_EQ (unpacked.values[151 + 3], -100);
    EXPECT_EQ (pack (unpacked), bytes);
}

TEST (PackedProgram, SixteenBitValuesKeepTheirSign)
{
    ProgramRecord record;
    record.values[17] = -25856;   // 9B00
    const auto bytes = pack (record);

    for (int p = 144; p < 160; ++p)
        EXPECT_EQ (streamBit (bytes, p), ((0x9b00 >> (p - 144)) & 1) != 0) << p;

    EXPECT_EQ (unpack (bytes).values[17], -25856);
}

// Whatever a value holds, only its own field's bits may change, and bit 7 stays clear.
TEST (PackedProgram, OutOfRangeValuesNeverSpillOutOfTheirField)
{
    const auto zero = pack (ProgramRecord());

    for (const auto& f : PackedProgram::getLayout())
    {
        if (! PackedProgram::isCarried (f.index) || f.kind == Kind::fixed || f.kind == Kind::reserved)
            continue;

        for (const juce::int16 value : { (juce::int16) -1, (juce::int16) 0x7fff, (juce::int16) 0x5555 })
        {
            ProgramRecord record;
            record.values[f.index] = value;
            const auto bytes = pack (record);

            for (size_t i = 0; i < bytes.size(); ++i)
                ASSERT_EQ (bytes[i] & 0x80, 0) << "value " << (int) f.index;

            for (int p = 0; p < PackedProgram::numBits; ++p)
            {
                bool inOwnField = false;

                for (const auto& g : PackedProgram::getLayout())
                    if (g.index == f.index && PackedProgram::isCarried (g.index) && g.kind != Kind::fixed
                         && g.kind != Kind::reserved && p >= g.start && p < g.start + g.width)
                        inOwnField = true;

                if (! inOwnField)
                {
                    ASSERT_EQ (streamBit (bytes, p), streamBit (zero, p)) << "value " << (int) f.index << " spilt into bit " << p;
                }
            }
        }
    }
}

TEST (PackedProgram, InRangeRecordsRoundTripOverTheWholeLayout)
{
    std::mt19937 random (20261212);

    for (int round = 0; round < 500; ++round)
    {
        const auto record = randomRecordInRange (random);
        expectCarriedEqual (unpack (pack (record)), record, "round " + std::to_string (round));

        if (HasFailure())
            break;
    }
}

TEST (PackedProgram, RepackingUnpackedBytesKeepsEveryValueButSeventyThree)
{
    std::mt19937 random (143);
    std::uniform_int_distribution<int> byte (0, 127);

    for (int round = 0; round < 2000; ++round)
    {
        Bytes bytes (PackedProgram::numBytes);
        for (auto& b : bytes)
            b = (juce::uint8) byte (random);

        auto once = unpack (bytes);
        auto twice = unpack (pack (once));
        once.values[73] = twice.values[73] = 0;

        ASSERT_EQ (twice, once) << "round " << round;
    }
}

TEST (PackedProgram, UnpackingIgnoresBitSevenAndReadsMissingBytesAsZero)
{
    std::mt19937 random (7);
    Bytes bytes (PackedProgram::numBytes);

    for (auto& b : bytes)
        b = (juce::uint8) random();

    Bytes clear = bytes;
    for (auto& b : clear)
        b &= 0x7f;

    EXPECT_EQ (unpack (bytes), unpack (clear));

    const Bytes shortInput (clear.begin(), clear.begin() + 60);
    Bytes padded = shortInput;
    padded.resize (PackedProgram::numBytes, 0);
    EXPECT_EQ (PackedProgram::unpack (shortInput.data(), shortInput.size()), unpack (padded));
}

TEST (PackedProgram, InitProgramUnpacksToItsValueTableAndRepacksAlmostWhole)
{
    ProgramRecord expected;
    const auto set = [&] (std::initializer_list<int> indices, std::initializer_list<int> values)
    {
        ASSERT_EQ (indices.size(), values.size());
        auto v = values.begin();
        for (auto i : indices)
            expected.values[(size_t) i] = (juce::int16) *v++;
    };
    const auto setAll = [&] (std::initializer_list<int> indices, int value)
    {
        for (auto i : indices)
            expected.values[(size_t) i] = (juce::int16) value;
    };

    set ({ 0, 1, 4, 5, 6, 8, 10, 12, 14 }, { 3, 38, 7, 1, 27, 1, 26, 5, 25 });
    set ({ 17, 18, 19 }, { -25856, 26624, 5632 });
    setAll ({ 21, 22, 26, 27, 28, 29, 30, 31, 32, 36 }, -32768);
    setAll ({ 23, 24, 25 }, -20480);
    setAll ({ 34, 45 }, -16384);
    setAll ({ 35, 39, 43 }, -16);
    setAll ({ 40, 44 }, -24576);
    set ({ 50, 51, 53, 54, 55, 61 }, { 5, 5, 2, 2, 2, 1 });
    set ({ 73, 74, 75 }, { 4, 3, 3 });
    set ({ 80, 81, 84, 85, 88, 89 }, { 17, 1, 18, 1, 19, 1 });
    set ({ 94, 95, 99, 101, 102, 103 }, { 127, 24, 64, 64, 1, 8 });
    set ({ 105, 106, 107, 109, 110, 114 }, { 48, 1, 1, 64, 64, 1 });
    set ({ 122, 123, 124 }, { 63, 3, 8 });

    const juce::String name ("Preset      Default PROG");
    for (int j = 0; j < 24; ++j)
        expected.values[(size_t) (151 + j)] = (juce::int16) name[j];

    const auto record = unpack (initProgram);
    EXPECT_EQ (record, expected);

    const auto repacked = pack (record);
    ASSERT_EQ (repacked.size(), initProgram.size());

    for (size_t i = 0; i < repacked.size(); ++i)
    {
        if (i == 94)        EXPECT_EQ (repacked[i], 0x40);
        else if (i == 95)   EXPECT_EQ (repacked[i], 0x3f);
        else if (i == 109)  EXPECT_EQ (repacked[i], 0x14);
        else                EXPECT_EQ (repacked[i], initProgram[i]) << "byte " << i;
    }
}

TEST (PackedProgram, UnpackProgramSizesTheArrayAndKeepsTheSystemsOwnValues)
{
    const juce::Array<juce::uint8> bytes (initProgram.data(), (int) initProgram.size());

    struct Case { int size; juce::int16 fill; };
    const Case cases[] = { { 0, 0 }, { 150, 9 }, { 200, 9 }, { 250, 9 } };

    for (const auto& c : cases)
    {
        juce::Array<juce::int16> values;
        values.insertMultiple (0, c.fill, c.size);
        unpackProgram (bytes, values);

        ASSERT_EQ (values.size(), 200) << c.size;
        const auto unpacked = unpack (initProgram);

        for (int i = 0; i < 200; ++i)
        {
            const auto kept = i < c.size ? c.fill : (juce::int16) 0;
            EXPECT_EQ (values[i], PackedProgram::isCarried (i) ? unpacked.values[(size_t) i] : kept) << c.size << " " << i;
        }
    }
}

TEST (PackedProgram, PackProgramReadsMissingEntriesAsZeroAndIgnoresExtras)
{
    std::mt19937 random (3);
    const auto record = randomRecordInRange (random);
    const auto expected = pack (record);

    auto longer = record.toArray();
    longer.add (1234);
    longer.add (-1);
    const auto fromLonger = packProgram (longer);
    EXPECT_EQ (memcmp (fromLonger.getData(), expected.data(), expected.size()), 0);

    auto shorter = record.toArray();
    shorter.removeRange (100, 100);
    ProgramRecord truncated = record;
    std::fill (truncated.values.begin() + 100, truncated.values.end(), (juce::int16) 0);
    const auto fromShorter = packProgram (shorter);
    EXPECT_EQ (memcmp (fromShorter.getData(), pack (truncated).data(), PackedProgram::numBytes), 0);
}
