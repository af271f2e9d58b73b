/*
 * Tests PackedProgram, which converts between a ProgramRecord's values and a 143-byte stream. Each
 * byte of the stream carries seven bits, so the stream holds 1001 bits and stream bit p is bit p %
 * 7 of byte p / 7. The first group checks the codec's own layout table for complete, single cover
 * of the stream. It then packs and unpacks chosen, random and edge-case records and bytes,
 * including packProgram's and unpackProgram's handling of array sizes. The second group rebuilds
 * the layout from a row-by-row copy without reading the codec's table. It computes the bytes of a
 * record in which every field is set, then checks them against a written-out list and against
 * packProgram and unpackProgram.
 */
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
        // Writes exactly numBytes bytes; unlike packProgram it appends no trailing bytes.
        PackedProgram::pack (record.values.data(), ProgramRecord::numValues, bytes.data());
        return bytes;
    }

    ProgramRecord unpack (const Bytes& bytes)
    {
        // Passes the vector's own length, so an empty or short vector exercises the missing-bytes
        // path.
        return PackedProgram::unpack (bytes.data(), bytes.size());
    }

    bool streamBit (const Bytes& bytes, int p)
    {
        // Reads stream bit p as the layout numbers it. For example, stream bit 767 is bit 767 % 7
        // = 4 of byte 767 / 7 = 109.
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
        // Starts all zero, so fixed and reserved fields, and values that no field carries, stay 0.
        ProgramRecord record;

        for (const auto& f : PackedProgram::getLayout())
        {
            auto& v = record.values[f.index];

            switch (f.kind)
            {
                case Kind::singleBit:
                    // A value split over several one-bit fields gets a random bit ORed in at each
                    // field's position extra. A value with fields at bits 3 and 6 therefore ends
                    // up as 0, 8, 64 or 72.
                    v = (juce::int16) ((juce::uint32) v | ((juce::uint32) (random() & 1u) << f.extra));
                    break;
                case Kind::signedPlain:
                    // A 16-bit field takes any int16, negatives included; a narrower signed field
                    // is given only 0..127.
                    v = f.width == 16 ? (juce::int16) (juce::uint16) random() : (juce::int16) (random() & 0x7fu);
                    break;
                case Kind::lastNameCharacter:
                    v = (juce::int16) (random() & 0x7fu);
                    break;
                case Kind::plain:
                case Kind::complemented:
                case Kind::fixedReadPlain:
                    // Unsigned fields get a value that fits their width, for example 0..7 when the
                    // width is 3.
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
            // Values that are not carried must read 0, value 73 must read 15 whatever was packed,
            // and every other value must return unchanged.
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
    // Counts how many layout fields claim each stream bit; both a gap and an overlap break the
    // count of 1.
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
        // The values that are not carried are 115 to 119, 126 to 149 and everything from 175 up.
        const bool own = (i >= 115 && i <= 119) || (i >= 126 && i <= 149) || i >= 175;
        EXPECT_EQ (PackedProgram::isCarried (i), ! own) << i;
    }
}

TEST (PackedProgram, AllZeroRecordPacksToItsKnownBytes)
{
    Bytes expected (PackedProgram::numBytes, 0);
    // An all-zero record still sets bits: complemented fields go out as all ones. Byte 86 gets
    // value 46's low bit at bit 6 (64), and byte 87 gets 46's other bit plus values 47 and 48:
    // 127.
    expected[86] = 64;
    expected[87] = expected[88] = expected[89] = expected[90] = 127;
    // Byte 91 holds complemented bits 0, 1 and 3 to 6 and value 75's zero bit at 2: 0b1111011 =
    // 123. Byte 92 leaves bits 3 and 6, value 124's, clear: 0b0110111 = 55.
    expected[91] = 123;
    expected[92] = 55;
    // Value 73 always goes out as four ones, at byte 94 bit 6 (64) and byte 95 bits 0 to 2 (7).
    expected[94] = 64;
    expected[95] = 7;
    // The flag after name character 11 sits at stream bit 767, which is bit 4 of byte 109: 16.
    expected[109] = 16;

    EXPECT_EQ (pack (ProgramRecord()), expected);

    // An empty array is read as all zeros. The block is 145 bytes: the 143 packed bytes and two
    // zero bytes.
    const auto block = packProgram ({});
    ASSERT_EQ (block.getSize(), 145u);
    EXPECT_EQ (memcmp (block.getData(), expected.data(), expected.size()), 0);
    EXPECT_EQ (block[143], 0);
    EXPECT_EQ (block[144], 0);
}

TEST (PackedProgram, AllZeroBytesUnpackToTheComplementedDefaults)
{
    ProgramRecord expected;
    // Zero bits read back through complemented fields as all ones: 7 for the three-bit fields, 3
    // for the two-bit fields and 1 for switches 56 to 68. Every other value, 73 included, reads 0.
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
    // unpacksTo differs from value where the field cannot hold all of value's bits.
    struct Case { const char* what; int index; int value; std::vector<Bit> bits; int unpacksTo; };

    // Value 75's bit 0 lies at 91.2 and its bit 1 at 95.5. Value 74's bit 0 lies at 95.4, above
    // its bit 1 at 95.3. For 124 = 9 only bit 3 is sent, so it reads 8. Category 31 spans stream
    // bits 80 to 84, crossing from byte 11 into byte 12. Name character 11 has seven bits, so 200
    // reads 200 & 127 = 72, and 109.4 is the flag, set whatever the value. Name character 3 = 156
    // reads as 156 - 256 = -100.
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
    // 156 becomes -100 on unpacking; packing -100 writes the same eight bits, so both forms give
    // identical bytes.
    record.values[151 + 3] = 156;
    const auto bytes = pack (record);
    const auto unpacked = unpack (bytes);

    EXPECT_EQ (unpacked.values[151 + 3], -100);
    EXPECT_EQ (pack (unpacked), bytes);
}

TEST (PackedProgram, SixteenBitValuesKeepTheirSign)
{
    ProgramRecord record;
    // Value 17 opens the run of 16-bit fields at stream bit 144, written low bit first: bit p -
    // 144 of 0x9b00 lands at stream bit p.
    record.values[17] = -25856;   // 9B00
    const auto bytes = pack (record);

    for (int p = 144; p < 160; ++p)
        EXPECT_EQ (streamBit (bytes, p), ((0x9b00 >> (p - 144)) & 1) != 0) << p;

    EXPECT_EQ (unpack (bytes).values[17], -25856);
}

// Whatever a value holds, only its own field's bits may change, and bit 7 stays clear.
TEST (PackedProgram, OutOfRangeValuesNeverSpillOutOfTheirField)
{
    // The baseline already carries the complemented ones and constants, so bits outside a field
    // are compared with it rather than with 0.
    const auto zero = pack (ProgramRecord());

    for (const auto& f : PackedProgram::getLayout())
    {
        // Fixed and reserved fields ignore the record, and values that are not carried have no
        // field to stay inside.
        if (! PackedProgram::isCarried (f.index) || f.kind == Kind::fixed || f.kind == Kind::reserved)
            continue;

        // -1 sets all 16 bits, 0x7fff all but the top one and 0x5555 every other bit; each has
        // bits beyond any field narrower than 15 bits.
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

                // A value may own several layout rows, as with its split bits, so a bit in any of
                // those rows counts as its own.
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
    // A fixed seed makes every run draw the same 500 records, so a failure repeats.
    std::mt19937 random (20261212);

    for (int round = 0; round < 500; ++round)
    {
        const auto record = randomRecordInRange (random);
        expectCarriedEqual (unpack (pack (record)), record, "round " + std::to_string (round));

        // Stops at the first failing round, so one bad field does not report 500 times.
        if (HasFailure())
            break;
    }
}

TEST (PackedProgram, RepackingUnpackedBytesKeepsEveryValueButSeventyThree)
{
    std::mt19937 random (143);
    // Bytes are drawn from 0..127 only, so bit 7 is clear and any stream content is possible.
    std::uniform_int_distribution<int> byte (0, 127);

    for (int round = 0; round < 2000; ++round)
    {
        Bytes bytes (PackedProgram::numBytes);
        for (auto& b : bytes)
            b = (juce::uint8) byte (random);

        auto once = unpack (bytes);
        auto twice = unpack (pack (once));
        // Value 73 is zeroed in both records because packing always sends 15, which makes it the
        // one value that repacking changes.
        once.values[73] = twice.values[73] = 0;

        // Whatever the random reserved and fixed bits held, unpacking the repacked bytes must give
        // the first unpack again.
        ASSERT_EQ (twice, once) << "round " << round;
    }
}

TEST (PackedProgram, UnpackingIgnoresBitSevenAndReadsMissingBytesAsZero)
{
    std::mt19937 random (7);
    Bytes bytes (PackedProgram::numBytes);

    // The 32-bit draw is cut to a byte, so bit 7 is set in roughly half the bytes.
    for (auto& b : bytes)
        b = (juce::uint8) random();

    Bytes clear = bytes;
    for (auto& b : clear)
        b &= 0x7f;

    EXPECT_EQ (unpack (bytes), unpack (clear));

    const Bytes shortInput (clear.begin(), clear.begin() + 60);
    Bytes padded = shortInput;
    padded.resize (PackedProgram::numBytes, 0);
    // Passing only 60 bytes must read the same as those bytes padded with zeros to full length.
    EXPECT_EQ (PackedProgram::unpack (shortInput.data(), shortInput.size()), unpack (padded));
}

TEST (PackedProgram, InitProgramUnpacksToItsValueTableAndRepacksAlmostWhole)
{
    ProgramRecord expected;
    const auto set = [&] (std::initializer_list<int> indices, std::initializer_list<int> values)
    {
        // The two lists are paired by position, so their lengths must match.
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

    // The same 24-character init name, stored one character per value from 151.
    const juce::String name ("Preset      Default PROG");
    for (int j = 0; j < 24; ++j)
        expected.values[(size_t) (151 + j)] = (juce::int16) name[j];

    const auto record = unpack (initProgram);
    EXPECT_EQ (record, expected);

    const auto repacked = pack (record);
    ASSERT_EQ (repacked.size(), initProgram.size());

    for (size_t i = 0; i < repacked.size(); ++i)
    {
        // The same three bytes change as for the dump in the factory bank tests: value 73 adds
        // 0x40 to byte 94 and 0x07 to byte 95, and the flag adds 0x10 to byte 109.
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
    // Arrays that are empty, shorter than, equal to and longer than 200 show how unpackProgram
    // sizes its output; fill 9 marks the slots it should keep.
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
            // A slot that is not carried keeps what it held if the input array reached it, and
            // otherwise reads 0. For size 250 the slots past 199 are dropped.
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
    // Extra entries past the last value must not change the packed bytes.
    longer.add (1234);
    longer.add (-1);
    const auto fromLonger = packProgram (longer);
    EXPECT_EQ (memcmp (fromLonger.getData(), expected.data(), expected.size()), 0);

    auto shorter = record.toArray();
    // Removes indices 100 to 199; the packer must then treat those values as 0, which the zeroed
    // copy below mirrors.
    shorter.removeRange (100, 100);
    ProgramRecord truncated = record;
    std::fill (truncated.values.begin() + 100, truncated.values.end(), (juce::int16) 0);
    const auto fromShorter = packProgram (shorter);
    EXPECT_EQ (memcmp (fromShorter.getData(), pack (truncated).data(), PackedProgram::numBytes), 0);
}

//==============================================================================
// One record in which every field of the synthesizer's layout holds a non-zero value of its own
// (distinct wherever the field's width leaves room), against the layout as the synthesizer
// documents it, copied here row by row: the codec's own table is never consulted.
namespace
{
    // plain sends the value's low bits, complemented its inverted low bits, bitOf one chosen bit,
    // constant a fixed pattern and reserved zeros.
    enum class RowKind { plain, complemented, bitOf, constant, reserved };

    struct Row
    {
        int byte, bit, width;
        RowKind kind;
        int index;
        int extra;   // the bit of a bitOf row, what a constant row always sends
    };

    // The layout's rows in stream order, starts written byte.bit; the two runs of equal fields
    // are added after the others.
    std::vector<Row> documentedLayout()
    {
        constexpr auto plain = RowKind::plain, complemented = RowKind::complemented, bitOf = RowKind::bitOf,
                       constant = RowKind::constant, reserved = RowKind::reserved;

        // Each row's first stream bit is byte * 7 + bit, so a row at 86.6 starts at 608 and one at
        // 123.3 at 864.
        std::vector<Row> rows = {
        {   0, 0,  6, plain,         0, 0 },
        {   0, 6,  1, reserved,      0, 0 },
        {   1, 0,  1, plain,         2, 0 },
        {   1, 1,  6, plain,         1, 0 },
        {   2, 0,  2, plain,         3, 0 },
        {   2, 2,  6, plain,         4, 0 },
        {   3, 1,  1, reserved,      0, 0 },
        {   3, 2,  1, plain,         5, 0 },
        {   3, 3,  6, plain,         6, 0 },
        {   4, 2,  2, plain,         7, 0 },
        {   4, 4,  6, plain,         8, 0 },
        {   5, 3,  1, reserved,      0, 0 },
        {   5, 4,  1, plain,         9, 0 },
        {   5, 5,  6, plain,        10, 0 },
        {   6, 4,  2, plain,        11, 0 },
        {   6, 6,  6, plain,        12, 0 },
        {   7, 5,  1, reserved,      0, 0 },
        {   7, 6,  1, plain,        13, 0 },
        {   8, 0,  6, plain,        14, 0 },
        {   8, 6,  2, plain,        15, 0 },
        {   9, 1, 16, plain,        16, 0 },
        {  11, 3,  5, plain,       150, 0 },
        {  12, 1,  3, plain,       111, 0 },
        {  12, 4,  4, plain,       102, 0 },
        {  13, 1,  4, plain,       103, 0 },
        {  13, 5, 16, plain,       104, 0 },
        {  16, 0,  7, plain,       105, 0 },
        {  17, 0,  1, plain,       106, 0 },
        {  17, 1,  1, plain,       107, 0 },
        {  17, 2,  1, plain,       108, 0 },
        {  17, 3,  1, plain,       112, 0 },
        {  17, 4,  1, plain,       113, 0 },
        {  17, 5,  2, plain,       120, 0 },
        {  18, 0,  7, plain,       121, 0 },
        {  19, 0,  7, plain,       122, 0 },
        {  20, 0,  4, plain,       123, 0 },
        // byte 20, bit 4: 29 × 16 (expanded below)
        {  86, 6,  2, complemented,  46, 0 },
        {  87, 1,  3, complemented,  47, 0 },
        {  87, 4,  3, complemented,  48, 0 },
        {  88, 0,  2, complemented,  49, 0 },
        {  88, 2,  3, complemented,  50, 0 },
        {  88, 5,  3, complemented,  51, 0 },
        {  89, 1,  2, complemented,  52, 0 },
        {  89, 3,  3, complemented,  53, 0 },
        {  89, 6,  3, complemented,  54, 0 },
        {  90, 2,  3, complemented,  55, 0 },
        {  90, 5,  1, complemented,  56, 0 },
        {  90, 6,  1, complemented,  57, 0 },
        {  91, 0,  1, complemented,  58, 0 },
        {  91, 1,  1, complemented,  59, 0 },
        {  91, 2,  1, bitOf,        75, 0 },
        {  91, 3,  1, complemented,  60, 0 },
        {  91, 4,  1, complemented,  61, 0 },
        {  91, 5,  1, complemented,  62, 0 },
        {  91, 6,  1, complemented,  63, 0 },
        {  92, 0,  1, complemented,  64, 0 },
        {  92, 1,  1, complemented,  65, 0 },
        {  92, 2,  1, complemented,  66, 0 },
        {  92, 3,  1, bitOf,       124, 3 },
        {  92, 4,  1, complemented,  67, 0 },
        {  92, 5,  1, complemented,  68, 0 },
        {  92, 6,  1, bitOf,       124, 6 },
        {  93, 0,  1, plain,       125, 0 },
        {  93, 1,  3, plain,        69, 0 },
        {  93, 4,  3, plain,        70, 0 },
        {  94, 0,  3, plain,        71, 0 },
        {  94, 3,  3, plain,        72, 0 },
        {  94, 6,  4, constant,     73, 15 },
        {  95, 3,  1, bitOf,        74, 1 },
        {  95, 4,  1, bitOf,        74, 0 },
        {  95, 5,  1, bitOf,        75, 1 },
        {  95, 6,  1, reserved,      0, 0 },
        // byte 96, bit 0: 24 × 8 (expanded below)
        { 123, 3,  2, plain,        76, 0 },
        { 123, 5,  2, reserved,      0, 0 },
        { 124, 0,  1, plain,        77, 0 },
        { 124, 1,  1, plain,        78, 0 },
        { 124, 2,  1, plain,        79, 0 },
        { 124, 3,  1, reserved,      0, 0 },
        { 124, 4,  5, plain,        80, 0 },
        { 125, 2,  2, plain,        81, 0 },
        { 125, 4,  1, plain,        82, 0 },
        { 125, 5,  7, plain,        83, 0 },
        { 126, 5,  1, reserved,      0, 0 },
        { 126, 6,  5, plain,        84, 0 },
        { 127, 4,  2, plain,        85, 0 },
        { 127, 6,  1, plain,        86, 0 },
        { 128, 0,  7, plain,        87, 0 },
        { 129, 0,  1, reserved,      0, 0 },
        { 129, 1,  5, plain,        88, 0 },
        { 129, 6,  2, plain,        89, 0 },
        { 130, 1,  1, plain,        90, 0 },
        { 130, 2,  7, plain,        91, 0 },
        { 131, 2,  1, reserved,      0, 0 },
        { 131, 3,  4, plain,        92, 0 },
        { 132, 0,  3, reserved,      0, 0 },
        { 132, 3,  1, plain,        93, 0 },
        { 132, 4,  7, plain,        94, 0 },
        { 133, 4,  1, plain,       114, 0 },
        { 133, 5,  7, plain,        95, 0 },
        { 134, 5,  1, reserved,      0, 0 },
        { 134, 6,  3, plain,        96, 0 },
        { 135, 2,  3, plain,        97, 0 },
        { 135, 5,  2, reserved,      0, 0 },
        { 136, 0,  6, plain,        98, 0 },
        { 136, 6,  4, reserved,      0, 0 },
        { 137, 3,  7, plain,        99, 0 },
        { 138, 3,  7, plain,       109, 0 },
        { 139, 3,  6, plain,       100, 0 },
        { 140, 2,  4, reserved,      0, 0 },
        { 140, 6,  7, plain,       101, 0 },
        { 141, 6,  7, plain,       110, 0 },
        { 142, 6,  1, reserved,      0, 0 },
        };

        // byte 20, bit 4: values 17 to 45, 16 bits each, one after the other.
        for (int k = 0; k < 29; ++k)
            rows.push_back ({ (144 + 16 * k) / 7, (144 + 16 * k) % 7, 16, plain, 17 + k, 0 });

        // byte 96, bit 0: the 24 name characters, 8 bits each from stream position 672;
        // character 11 has 7 bits and the eighth position is a flag that always goes out as 1.
        for (int k = 0; k < 24; ++k)
        {
            // Characters take eight bits each from 672, so character 11 starts at 672 + 88 = 760,
            // which is byte 108 bit 4.
            const auto p = 672 + 8 * k;

            if (k == 11)
            {
                rows.push_back ({ p / 7, p % 7, 7, plain, 151 + k, 0 });
                // The flag lands at 767, byte 109 bit 4; index -1 ties the row to no value, and
                // streamFor reads that index as 0.
                rows.push_back ({ (p + 7) / 7, (p + 7) % 7, 1, constant, -1, 1 });   // the flag
            }
            else
            {
                rows.push_back ({ p / 7, p % 7, 8, plain, 151 + k, 0 });
            }
        }

        return rows;
    }

    // Values 74 and 75 hold both their bits, 124 both of its (8 + 64), 73 something the packer
    // must not send (it always sends 15). Name characters 3 and 8 hold codes 156 and 254, which
    // come back negative.
    ProgramRecord fullRecord()
    {
        // Fields one bit wide, such as values 2, 5, 9 and switches 56 to 68, can only hold 1 to be
        // non-zero.
        const std::pair<int, int> values[] = {
        { 0, 54 }, { 1, 27 }, { 2, 1 }, { 3, 2 }, { 4, 52 }, { 5, 1 }, { 6, 58 }, { 7, 3 },
        { 8, 32 }, { 9, 1 }, { 10, 15 }, { 11, 1 }, { 12, 24 }, { 13, 1 }, { 14, 62 }, { 15, 2 },
        { 16, 16490 }, { 17, -19826 }, { 18, 13045 }, { 19, 6949 }, { 20, 7818 }, { 21, 3987 }, { 22, 2327 }, { 23, -11950 },
        { 24, -25041 }, { 25, -31268 }, { 26, 19327 }, { 27, -15318 }, { 28, -23729 }, { 29, 15590 }, { 30, 13476 }, { 31, -27638 },
        { 32, -31878 }, { 33, -13315 }, { 34, 27390 }, { 35, 32231 }, { 36, -8608 }, { 37, 2387 }, { 38, -27888 }, { 39, -15486 },
        { 40, 24460 }, { 41, -12870 }, { 42, -32436 }, { 43, 11684 }, { 44, -30184 }, { 45, 30333 }, { 46, 2 }, { 47, 4 },
        { 48, 5 }, { 49, 1 }, { 50, 6 }, { 51, 1 }, { 52, 2 }, { 53, 4 }, { 54, 3 }, { 55, 2 },
        { 56, 1 }, { 57, 1 }, { 58, 1 }, { 59, 1 }, { 60, 1 }, { 61, 1 }, { 62, 1 }, { 63, 1 },
        { 64, 1 }, { 65, 1 }, { 66, 1 }, { 67, 1 }, { 68, 1 }, { 69, 3 }, { 70, 4 }, { 71, 1 },
        { 72, 5 }, { 73, 13 }, { 74, 3 }, { 75, 3 }, { 76, 3 }, { 77, 1 }, { 78, 1 }, { 79, 1 },
        { 80, 11 }, { 81, 2 }, { 82, 1 }, { 83, 22 }, { 84, 31 }, { 85, 1 }, { 86, 1 }, { 87, 70 },
        { 88, 17 }, { 89, 2 }, { 90, 1 }, { 91, 85 }, { 92, 8 }, { 93, 1 }, { 94, 68 }, { 95, 66 },
        { 96, 7 }, { 97, 3 }, { 98, 33 }, { 99, 79 }, { 100, 38 }, { 101, 94 }, { 102, 9 }, { 103, 14 },
        { 104, 5112 }, { 105, 50 }, { 106, 1 }, { 107, 1 }, { 108, 1 }, { 109, 36 }, { 110, 86 }, { 111, 7 },
        { 112, 1 }, { 113, 1 }, { 114, 1 }, { 120, 1 }, { 121, 59 }, { 122, 108 }, { 123, 12 }, { 124, 72 },
        { 125, 1 }, { 150, 29 }, { 151, 75 }, { 152, 120 }, { 153, 55 }, { 154, -100 }, { 155, 98 }, { 156, 81 },
        { 157, 35 }, { 158, 109 }, { 159, -2 }, { 160, 40 }, { 161, 84 }, { 162, 118 }, { 163, 64 }, { 164, 82 },
        { 165, 121 }, { 166, 37 }, { 167, 76 }, { 168, 119 }, { 169, 45 }, { 170, 72 }, { 171, 110 }, { 172, 61 },
        { 173, 51 }, { 174, 74 },
        };

        ProgramRecord record;
        for (const auto& [index, value] : values)
            record.values[(size_t) index] = (juce::int16) value;

        return record;
    }

    // What the synthesizer expects for fullRecord(), written out.
    const Bytes fullRecordBytes = {
        0x36, 0x37, 0x52, 0x55, 0x0F, 0x74, 0x13, 0x4C, 0x3E, 0x55, 0x01, 0x6A, 0x1F, 0x1D, 0x7E, 0x09,
        0x32, 0x3F, 0x3B, 0x6C, 0x6C, 0x51, 0x6C, 0x7A, 0x32, 0x4A, 0x6C, 0x50, 0x68, 0x63, 0x64, 0x07,
        0x17, 0x12, 0x48, 0x0A, 0x7D, 0x45, 0x27, 0x6E, 0x05, 0x7F, 0x2D, 0x52, 0x42, 0x78, 0x53, 0x51,
        0x66, 0x79, 0x10, 0x25, 0x23, 0x01, 0x25, 0x3D, 0x03, 0x7B, 0x2F, 0x76, 0x2F, 0x6D, 0x79, 0x3E,
        0x60, 0x3C, 0x4F, 0x4A, 0x00, 0x62, 0x24, 0x41, 0x43, 0x19, 0x7E, 0x52, 0x5B, 0x19, 0x53, 0x40,
        0x24, 0x5B, 0x60, 0x50, 0x58, 0x4F, 0x5D, 0x26, 0x46, 0x1B, 0x16, 0x04, 0x48, 0x47, 0x69, 0x3F,
        0x4B, 0x70, 0x5D, 0x61, 0x29, 0x2C, 0x54, 0x11, 0x6D, 0x7C, 0x23, 0x21, 0x65, 0x1E, 0x10, 0x29,
        0x79, 0x4A, 0x30, 0x3A, 0x57, 0x05, 0x12, 0x37, 0x3D, 0x66, 0x28, 0x1A, 0x37, 0x59, 0x45, 0x5F,
        0x46, 0x22, 0x57, 0x42, 0x48, 0x58, 0x50, 0x0F, 0x21, 0x78, 0x24, 0x32, 0x02, 0x2F, 0x2B,
    };

    /** The stream the documented layout gives for a record. */
    Bytes streamFor (const std::vector<Row>& rows, const ProgramRecord& record)
    {
        // Starts from zeros and ORs every row in, so the rows may come in any order and reserved
        // rows add nothing.
        Bytes bytes (PackedProgram::numBytes, 0);

        for (const auto& row : rows)
        {
            const auto mask = (1u << row.width) - 1u;
            // The uint16 cast gives negative values their two's-complement bits; for example -100
            // becomes 0xFF9C, and an eight-bit mask leaves 0x9C = 156.
            const auto value = row.index >= 0 ? (juce::uint32) (juce::uint16) record.values[(size_t) row.index] : 0u;
            juce::uint32 bits = 0;

            switch (row.kind)
            {
                case RowKind::plain:        bits = value & mask; break;
                case RowKind::complemented: bits = ~value & mask; break;
                // extra picks the source bit, so value 124's two rows read its bits 3 and 6.
                case RowKind::bitOf:        bits = (value >> row.extra) & 1u; break;
                case RowKind::constant:   bits = (juce::uint32) row.extra; break;
                case RowKind::reserved:     bits = 0; break;
            }

            for (int i = 0; i < row.width; ++i)
            {
                const auto p = row.byte * 7 + row.bit + i;
                // Stream bit p goes to bit p % 7 of byte p / 7, so a field may cross byte
                // boundaries.
                bytes[(size_t) (p / 7)] = (juce::uint8) (bytes[(size_t) (p / 7)] | (((bits >> i) & 1u) << (p % 7)));
            }
        }

        return bytes;
    }
}

TEST (PackedProgram, AFullRecordPacksToTheDocumentedBytesAndBack)
{
    const auto rows = documentedLayout();
    const auto record = fullRecord();

    // The copy of the layout covers the 1001-bit stream once, and the record leaves no carried
    // value at 0 (one-bit complemented switches that are on go out as 0 bits all the same).
    std::vector<int> owners (PackedProgram::numBits, 0);
    for (const auto& row : rows)
        for (int p = row.byte * 7 + row.bit; p < row.byte * 7 + row.bit + row.width; ++p)
            ++owners[(size_t) p];
    // The copied rows must claim each of the 1001 stream bits exactly once before the bytes they
    // produce can mean anything.
    ASSERT_EQ (owners, std::vector<int> (PackedProgram::numBits, 1));

    const auto expected = streamFor (rows, record);
    // Ties the written-out list to the row copy, so the checks of the codec below compare it with
    // both.
    ASSERT_EQ (expected, fullRecordBytes);

    for (const auto& row : rows)
    {
        // Constant and reserved rows take no value from the record, and the flag's index of -1
        // could not be read.
        if (row.kind != RowKind::reserved && row.kind != RowKind::constant)
            EXPECT_NE (record.values[(size_t) row.index], 0) << "value " << row.index;
    }

    // Record to bytes: the 145-byte block holds the 143 bytes, then two bytes that carry nothing.
    const auto block = packProgram (record.toArray());
    // 143 packed bytes followed by two bytes that carry nothing.
    ASSERT_EQ (block.getSize(), 145u);
    const auto* packed = static_cast<const juce::uint8*> (block.getData());
    const Bytes first143 (packed, packed + PackedProgram::numBytes);

    for (size_t i = 0; i < first143.size(); ++i)
        EXPECT_EQ ((int) first143[i], (int) fullRecordBytes[i]) << "byte " << i;

    EXPECT_EQ (block[143], 0);
    EXPECT_EQ (block[144], 0);

    // Bytes to record, from the 144 bytes a dump hands over (the packed program and its F7):
    // every carried value comes back, 73 as the 15 it was sent as; the rest stay 0.
    auto withEnd = fullRecordBytes;
    withEnd.push_back (0xF7);
    juce::Array<juce::int16> values;
    // unpackProgram receives 144 bytes and fills a fresh, empty array to its 200 values.
    unpackProgram (juce::Array<juce::uint8> (withEnd.data(), (int) withEnd.size()), values);
    ASSERT_EQ (values.size(), 200);

    auto expectedRecord = record;
    // Value 13 was packed, but 15 went out, so 15 is what comes back.
    expectedRecord.values[73] = 15;

    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (values[i], expectedRecord.values[(size_t) i]) << "value " << i;
}
