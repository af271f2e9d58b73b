/*
 * Converts between a program record's values and the packed program, a 1001-bit stream carried 7
 * bits to a byte, using one table of fields that tiles the stream in order. Each field gives its
 * first bit, its width, how its bits map to a value, which value it fills and one extra number.
 * pack clears the output and writes every field in table order. unpack reads every field into a
 * record, and several single-bit fields combine into one value. The two Array functions at the end
 * wrap these, and unpackProgram copies only the values that some field carries.
 */
#include "PackedProgram.h"

namespace
{
    using Kind = PackedProgram::Kind;
    using Field = PackedProgram::Field;

    // Stream positions count only the low 7 bits of each byte, so at (9, 1) is bit 9 × 7 + 1 = 64,
    // and pack never sets the eighth bit of a byte.
    constexpr juce::int16 at (int byte, int bit)  { return (juce::int16) (byte * 7 + bit); }

    // Each entry is first bit, width, kind, value index and extra. Extra is the bit position a
    // singleBit field holds within its value, or the constant a fixed or fixedReadPlain field
    // writes. Fixed and reserved entries list index 0 but never touch it, because carries leaves
    // them out. Some values are split: 124 takes bits 3 and 6, 74 takes bits 1 and 0 at (95, 3)
    // and (95, 4), and 75 takes bit 0 at (91, 2) and bit 1 at (95, 5). Entries must run on without
    // gaps, as checked below.
    constexpr Field layout[] =
    {
    { at (  0, 0),  6, Kind::plain,               0,  0 },
    { at (  0, 6),  1, Kind::reserved,            0,  0 },
    { at (  1, 0),  1, Kind::plain,               2,  0 },
    { at (  1, 1),  6, Kind::plain,               1,  0 },
    { at (  2, 0),  2, Kind::plain,               3,  0 },
    { at (  2, 2),  6, Kind::plain,               4,  0 },
    { at (  3, 1),  1, Kind::reserved,            0,  0 },
    { at (  3, 2),  1, Kind::plain,               5,  0 },
    { at (  3, 3),  6, Kind::plain,               6,  0 },
    { at (  4, 2),  2, Kind::plain,               7,  0 },
    { at (  4, 4),  6, Kind::plain,               8,  0 },
    { at (  5, 3),  1, Kind::reserved,            0,  0 },
    { at (  5, 4),  1, Kind::plain,               9,  0 },
    { at (  5, 5),  6, Kind::plain,              10,  0 },
    { at (  6, 4),  2, Kind::plain,              11,  0 },
    { at (  6, 6),  6, Kind::plain,              12,  0 },
    { at (  7, 5),  1, Kind::reserved,            0,  0 },
    { at (  7, 6),  1, Kind::plain,              13,  0 },
    { at (  8, 0),  6, Kind::plain,              14,  0 },
    { at (  8, 6),  2, Kind::plain,              15,  0 },
    { at (  9, 1), 16, Kind::signedPlain,        16,  0 },
    { at ( 11, 3),  5, Kind::plain,             150,  0 },
    { at ( 12, 1),  3, Kind::plain,             111,  0 },
    { at ( 12, 4),  4, Kind::plain,             102,  0 },
    { at ( 13, 1),  4, Kind::plain,             103,  0 },
    { at ( 13, 5), 16, Kind::signedPlain,       104,  0 },
    { at ( 16, 0),  7, Kind::plain,             105,  0 },
    { at ( 17, 0),  1, Kind::plain,             106,  0 },
    { at ( 17, 1),  1, Kind::plain,             107,  0 },
    { at ( 17, 2),  1, Kind::plain,             108,  0 },
    { at ( 17, 3),  1, Kind::plain,             112,  0 },
    { at ( 17, 4),  1, Kind::plain,             113,  0 },
    { at ( 17, 5),  2, Kind::plain,             120,  0 },
    { at ( 18, 0),  7, Kind::plain,             121,  0 },
    { at ( 19, 0),  7, Kind::plain,             122,  0 },
    { at ( 20, 0),  4, Kind::plain,             123,  0 },
    // Values 17..45, the continuous panel parameters, 16 bits each.
    { at ( 20, 4), 16, Kind::signedPlain,        17,  0 },
    { at ( 22, 6), 16, Kind::signedPlain,        18,  0 },
    { at ( 25, 1), 16, Kind::signedPlain,        19,  0 },
    { at ( 27, 3), 16, Kind::signedPlain,        20,  0 },
    { at ( 29, 5), 16, Kind::signedPlain,        21,  0 },
    { at ( 32, 0), 16, Kind::signedPlain,        22,  0 },
    { at ( 34, 2), 16, Kind::signedPlain,        23,  0 },
    { at ( 36, 4), 16, Kind::signedPlain,        24,  0 },
    { at ( 38, 6), 16, Kind::signedPlain,        25,  0 },
    { at ( 41, 1), 16, Kind::signedPlain,        26,  0 },
    { at ( 43, 3), 16, Kind::signedPlain,        27,  0 },
    { at ( 45, 5), 16, Kind::signedPlain,        28,  0 },
    { at ( 48, 0), 16, Kind::signedPlain,        29,  0 },
    { at ( 50, 2), 16, Kind::signedPlain,        30,  0 },
    { at ( 52, 4), 16, Kind::signedPlain,        31,  0 },
    { at ( 54, 6), 16, Kind::signedPlain,        32,  0 },
    { at ( 57, 1), 16, Kind::signedPlain,        33,  0 },
    { at ( 59, 3), 16, Kind::signedPlain,        34,  0 },
    { at ( 61, 5), 16, Kind::signedPlain,        35,  0 },
    { at ( 64, 0), 16, Kind::signedPlain,        36,  0 },
    { at ( 66, 2), 16, Kind::signedPlain,        37,  0 },
    { at ( 68, 4), 16, Kind::signedPlain,        38,  0 },
    { at ( 70, 6), 16, Kind::signedPlain,        39,  0 },
    { at ( 73, 1), 16, Kind::signedPlain,        40,  0 },
    { at ( 75, 3), 16, Kind::signedPlain,        41,  0 },
    { at ( 77, 5), 16, Kind::signedPlain,        42,  0 },
    { at ( 80, 0), 16, Kind::signedPlain,        43,  0 },
    { at ( 82, 2), 16, Kind::signedPlain,        44,  0 },
    { at ( 84, 4), 16, Kind::signedPlain,        45,  0 },
    // The stepped panel parameters, stored complemented, with stray bits of 74, 75 and 124 among them.
    { at ( 86, 6),  2, Kind::complemented,       46,  0 },
    { at ( 87, 1),  3, Kind::complemented,       47,  0 },
    { at ( 87, 4),  3, Kind::complemented,       48,  0 },
    { at ( 88, 0),  2, Kind::complemented,       49,  0 },
    { at ( 88, 2),  3, Kind::complemented,       50,  0 },
    { at ( 88, 5),  3, Kind::complemented,       51,  0 },
    { at ( 89, 1),  2, Kind::complemented,       52,  0 },
    { at ( 89, 3),  3, Kind::complemented,       53,  0 },
    { at ( 89, 6),  3, Kind::complemented,       54,  0 },
    { at ( 90, 2),  3, Kind::complemented,       55,  0 },
    { at ( 90, 5),  1, Kind::complemented,       56,  0 },
    { at ( 90, 6),  1, Kind::complemented,       57,  0 },
    { at ( 91, 0),  1, Kind::complemented,       58,  0 },
    { at ( 91, 1),  1, Kind::complemented,       59,  0 },
    { at ( 91, 2),  1, Kind::singleBit,          75,  0 },
    { at ( 91, 3),  1, Kind::complemented,       60,  0 },
    { at ( 91, 4),  1, Kind::complemented,       61,  0 },
    { at ( 91, 5),  1, Kind::complemented,       62,  0 },
    { at ( 91, 6),  1, Kind::complemented,       63,  0 },
    { at ( 92, 0),  1, Kind::complemented,       64,  0 },
    { at ( 92, 1),  1, Kind::complemented,       65,  0 },
    { at ( 92, 2),  1, Kind::complemented,       66,  0 },
    { at ( 92, 3),  1, Kind::singleBit,         124,  3 },
    { at ( 92, 4),  1, Kind::complemented,       67,  0 },
    { at ( 92, 5),  1, Kind::complemented,       68,  0 },
    { at ( 92, 6),  1, Kind::singleBit,         124,  6 },
    { at ( 93, 0),  1, Kind::plain,             125,  0 },
    { at ( 93, 1),  3, Kind::plain,              69,  0 },
    { at ( 93, 4),  3, Kind::plain,              70,  0 },
    { at ( 94, 0),  3, Kind::plain,              71,  0 },
    { at ( 94, 3),  3, Kind::plain,              72,  0 },
    { at ( 94, 6),  4, Kind::fixedReadPlain,     73, 15 },
    { at ( 95, 3),  1, Kind::singleBit,          74,  1 },
    { at ( 95, 4),  1, Kind::singleBit,          74,  0 },
    { at ( 95, 5),  1, Kind::singleBit,          75,  1 },
    { at ( 95, 6),  1, Kind::reserved,            0,  0 },
    // The name, 8 bits a character, except character 11, which gives its eighth bit to a flag.
    { at ( 96, 0),  8, Kind::signedPlain,       151,  0 },
    { at ( 97, 1),  8, Kind::signedPlain,       152,  0 },
    { at ( 98, 2),  8, Kind::signedPlain,       153,  0 },
    { at ( 99, 3),  8, Kind::signedPlain,       154,  0 },
    { at (100, 4),  8, Kind::signedPlain,       155,  0 },
    { at (101, 5),  8, Kind::signedPlain,       156,  0 },
    { at (102, 6),  8, Kind::signedPlain,       157,  0 },
    { at (104, 0),  8, Kind::signedPlain,       158,  0 },
    { at (105, 1),  8, Kind::signedPlain,       159,  0 },
    { at (106, 2),  8, Kind::signedPlain,       160,  0 },
    { at (107, 3),  8, Kind::signedPlain,       161,  0 },
    { at (108, 4),  7, Kind::plain,             162,  0 },
    { at (109, 4),  1, Kind::fixed,               0,  1 },
    { at (109, 5),  8, Kind::signedPlain,       163,  0 },
    { at (110, 6),  8, Kind::signedPlain,       164,  0 },
    { at (112, 0),  8, Kind::signedPlain,       165,  0 },
    { at (113, 1),  8, Kind::signedPlain,       166,  0 },
    { at (114, 2),  8, Kind::signedPlain,       167,  0 },
    { at (115, 3),  8, Kind::signedPlain,       168,  0 },
    { at (116, 4),  8, Kind::signedPlain,       169,  0 },
    { at (117, 5),  8, Kind::signedPlain,       170,  0 },
    { at (118, 6),  8, Kind::signedPlain,       171,  0 },
    { at (120, 0),  8, Kind::signedPlain,       172,  0 },
    { at (121, 1),  8, Kind::signedPlain,       173,  0 },
    { at (122, 2),  8, Kind::lastNameCharacter, 174,  0 },
    // Keyboard, touch-surface, clock, gate and shape settings.
    { at (123, 3),  2, Kind::plain,              76,  0 },
    { at (123, 5),  2, Kind::reserved,            0,  0 },
    { at (124, 0),  1, Kind::plain,              77,  0 },
    { at (124, 1),  1, Kind::plain,              78,  0 },
    { at (124, 2),  1, Kind::plain,              79,  0 },
    { at (124, 3),  1, Kind::reserved,            0,  0 },
    { at (124, 4),  5, Kind::plain,              80,  0 },
    { at (125, 2),  2, Kind::plain,              81,  0 },
    { at (125, 4),  1, Kind::plain,              82,  0 },
    { at (125, 5),  7, Kind::plain,              83,  0 },
    { at (126, 5),  1, Kind::reserved,            0,  0 },
    { at (126, 6),  5, Kind::plain,              84,  0 },
    { at (127, 4),  2, Kind::plain,              85,  0 },
    { at (127, 6),  1, Kind::plain,              86,  0 },
    { at (128, 0),  7, Kind::plain,              87,  0 },
    { at (129, 0),  1, Kind::reserved,            0,  0 },
    { at (129, 1),  5, Kind::plain,              88,  0 },
    { at (129, 6),  2, Kind::plain,              89,  0 },
    { at (130, 1),  1, Kind::plain,              90,  0 },
    { at (130, 2),  7, Kind::plain,              91,  0 },
    { at (131, 2),  1, Kind::reserved,            0,  0 },
    { at (131, 3),  4, Kind::plain,              92,  0 },
    { at (132, 0),  3, Kind::reserved,            0,  0 },
    { at (132, 3),  1, Kind::plain,              93,  0 },
    { at (132, 4),  7, Kind::plain,              94,  0 },
    { at (133, 4),  1, Kind::plain,             114,  0 },
    { at (133, 5),  7, Kind::plain,              95,  0 },
    { at (134, 5),  1, Kind::reserved,            0,  0 },
    { at (134, 6),  3, Kind::plain,              96,  0 },
    { at (135, 2),  3, Kind::plain,              97,  0 },
    { at (135, 5),  2, Kind::reserved,            0,  0 },
    { at (136, 0),  6, Kind::plain,              98,  0 },
    { at (136, 6),  4, Kind::reserved,            0,  0 },
    { at (137, 3),  7, Kind::plain,              99,  0 },
    { at (138, 3),  7, Kind::plain,             109,  0 },
    { at (139, 3),  6, Kind::plain,             100,  0 },
    { at (140, 2),  4, Kind::reserved,            0,  0 },
    { at (140, 6),  7, Kind::plain,             101,  0 },
    { at (141, 6),  7, Kind::plain,             110,  0 },
    { at (142, 6),  1, Kind::reserved,            0,  0 },
    };

    constexpr int numFields = (int) (sizeof (layout) / sizeof (layout[0]));

    // Fixed and reserved fields hold no record value: pack writes their constant or zero, and
    // unpack skips them.
    constexpr bool carries (Kind kind)
    {
        return kind != Kind::fixed && kind != Kind::reserved;
    }

    // Marks, at compile time, each value index that at least one field fills; a split value is
    // simply marked again by each of its fields.
    constexpr std::array<bool, ProgramRecord::numValues> makeCarriedTable()
    {
        std::array<bool, ProgramRecord::numValues> carried {};

        for (const auto& f : layout)
            if (carries (f.kind))
                carried[f.index] = true;

        return carried;
    }

    constexpr auto carriedTable = makeCarriedTable();

    // Checks that each field starts where the one before ended and is 1 to 16 bits wide, and that
    // the last field ends at numBits. The lower bound keeps 1u << (width - 1) in unpack defined.
    // The upper bound keeps a field within an int16 and its mask within 32 bits.
    constexpr bool layoutIsContiguous()
    {
        int next = 0;

        for (const auto& f : layout)
        {
            if (f.start != next || f.width < 1 || f.width > 16)
                return false;

            next += f.width;
        }

        return next == PackedProgram::numBits;
    }

    static_assert (layoutIsContiguous(), "the layout must tile the 1001-bit stream in order");

    // E.g. width 3 gives 7 (binary 111), and width 16 gives 0xffff.
    constexpr juce::uint32 fieldMask (int width)  { return (1u << width) - 1u; }

    // Gathers width bits from stream bit start, lowest first, taking at most what is left of the
    // current 7-bit byte at each step. E.g. start 64 with width 16 takes bits 1..6 of byte 9, all
    // 7 bits of byte 10 and bits 0..2 of byte 11: 6 + 7 + 3 = 16.
    juce::uint32 readBits (const juce::uint8* bytes, size_t numBytes, int start, int width) noexcept
    {
        juce::uint32 result = 0;
        int done = 0;

        while (done < width)
        {
            const auto byte = (size_t) (start / 7);
            const auto bit = start % 7;
            const auto count = juce::jmin (width - done, 7 - bit);
            // Bytes at or past numBytes read as 0, so a short source unpacks its missing fields as
            // if their bits were clear; the eighth bit of each byte is ignored.
            const auto source = byte < numBytes ? (juce::uint32) (bytes[byte] & 0x7f) : 0u;

            result |= ((source >> bit) & fieldMask (count)) << done;
            done += count;
            start += count;
        }

        return result;
    }

    // ORs the bits in rather than replacing them, so dest must start cleared (pack does this) and
    // must hold every byte the field reaches; bits above width are never written.
    void writeBits (juce::uint8* bytes, int start, int width, juce::uint32 bits) noexcept
    {
        while (width > 0)
        {
            const auto byte = (size_t) (start / 7);
            const auto bit = start % 7;
            const auto count = juce::jmin (width, 7 - bit);

            bytes[byte] = (juce::uint8) (bytes[byte] | ((bits & fieldMask (count)) << bit));
            bits >>= count;
            width -= count;
            start += count;
        }
    }

    // Gives a value's raw bits for a field before pack masks them to the width. Plain kinds give
    // the 16-bit pattern, so negatives go in as two's complement; complemented gives the
    // complement; singleBit gives one chosen bit; fixed kinds give the field's constant whatever
    // the value.
    juce::uint32 bitsToPack (const Field& f, juce::int16 value) noexcept
    {
        const auto v = (juce::uint32) (juce::uint16) value;

        switch (f.kind)
        {
            case Kind::plain:
            case Kind::signedPlain:
            case Kind::lastNameCharacter:   return v;
            // E.g. value 2 in a 3-bit field: ~2 masked to 3 bits is 5.
            case Kind::complemented:        return ~v;
            // The bit numbered extra moves to bit 0 and the 1-bit mask keeps only it; value 72
            // (binary 1001000) packs a 1 into both fields of 124, at extras 3 and 6.
            case Kind::singleBit:           return v >> f.extra;
            case Kind::fixed:
            // fixedReadPlain packs its constant (15 for value 73) whatever the record holds, yet
            // unpack reads back the bits that were actually stored.
            case Kind::fixedReadPlain:      return f.extra;
            case Kind::reserved:            break;
        }

        return 0;
    }
}

PackedProgram::Layout PackedProgram::getLayout() noexcept
{
    return { layout, numFields };
}

// False for indices outside the record and for values that no field fills, which the packed form
// cannot carry.
bool PackedProgram::isCarried (int index) noexcept
{
    return index >= 0 && index < ProgramRecord::numValues && carriedTable[(size_t) index];
}

void PackedProgram::pack (const juce::int16* values, int numValues, juce::uint8* dest) noexcept
{
    // Needed because writeBits only ORs bits in.
    std::fill (dest, dest + numBytes, (juce::uint8) 0);

    for (const auto& f : layout)
    {
        // Indices at or past numValues pack as 0, so a shorter array still gives a whole stream;
        // fixed and reserved fields get their bits from bitsToPack alone.
        const auto value = carries (f.kind) && f.index < numValues ? values[f.index] : (juce::int16) 0;
        // The mask trims the bits that a complement or a negative value sets above the width, e.g.
        // ~2 down to 5 in 3 bits.
        writeBits (dest, f.start, f.width, bitsToPack (f, value) & fieldMask (f.width));
    }
}

ProgramRecord PackedProgram::unpack (const juce::uint8* source, size_t numSourceBytes) noexcept
{
    ProgramRecord record;
    auto& values = record.values;

    for (const auto& f : layout)
    {
        const auto bits = readBits (source, numSourceBytes, f.start, f.width);
        // The field's sign bit, e.g. 128 for an 8-bit field, used by signedPlain.
        const auto top = 1u << (f.width - 1);

        switch (f.kind)
        {
            case Kind::plain:
            case Kind::fixedReadPlain:      values[f.index] = (juce::int16) bits; break;
            // Sign-extends the field: the 8 bits 0xff give 0x7f - 128 = -1, while 0x7f gives 0xff
            // - 128 = 127.
            case Kind::signedPlain:         values[f.index] = (juce::int16) ((int) (bits ^ top) - (int) top); break;
            // Undoes complemented: a 3-bit raw 5 gives 7 - 5 = 2.
            case Kind::complemented:        values[f.index] = (juce::int16) (fieldMask (f.width) - bits); break;
            // ORs the bit into position extra, so a split value is built across its fields: raw 1
            // at extra 3 and raw 1 at extra 6 add 8 and 64 to value 124.
            case Kind::singleBit:           values[f.index] = (juce::int16) (values[f.index] | (bits << f.extra)); break;
            // Only the last name character turns raw 128..255 into a space; the other 8-bit
            // characters sign-extend, so the same bits give negatives there.
            case Kind::lastNameCharacter:   values[f.index] = (juce::int16) (bits >= 128 ? ' ' : bits); break;
            case Kind::fixed:
            case Kind::reserved:            break;
        }
    }

    return record;
}

juce::MemoryBlock packProgram (const juce::Array<juce::int16>& values)
{
    juce::MemoryBlock result ((size_t) PackedProgram::packedBlockSize, true);
    // pack reads the array in place; entries the array lacks pack as 0.
    PackedProgram::pack (values.begin(), values.size(), static_cast<juce::uint8*> (result.getData()));
    return result;
}

void unpackProgram (const juce::Array<juce::uint8>& packed, juce::Array<juce::int16>& values)
{
    // A packed array shorter than the stream reads its missing bytes as 0.
    const auto record = PackedProgram::unpack (packed.begin(), (size_t) packed.size());
    // resize keeps the existing entries and adds zeros up to numValues, so values that no field
    // carries keep what the caller had there.
    values.resize (ProgramRecord::numValues);

    for (int i = 0; i < ProgramRecord::numValues; ++i)
        if (PackedProgram::isCarried (i))
            values.setUnchecked (i, record.values[(size_t) i]);
}
