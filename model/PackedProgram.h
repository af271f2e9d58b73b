#pragma once

#include "ProgramRecord.h"

/** The 143-byte form in which a program travels inside System Exclusive messages.

    The bytes form one stream of 1001 bits: stream bit p is bit (p mod 7) of byte (p div 7), so bit 7 of
    every byte stays clear. The synthesizer fixes where each value lies in the stream; that layout is the
    table returned by getLayout(), one row per field in stream order, and both directions walk it once.
    Values 115..119, 126..149 and 175..199 are the system's own and do not travel.
*/
struct PackedProgram
{
    static constexpr int numBytes = 143;
    static constexpr int numBits = numBytes * 7;

    /** packProgram's result carries two spare bytes after the packed ones. */
    static constexpr int packedBlockSize = 145;

    enum class Kind : juce::uint8
    {
        plain,              ///< the value's low bits; unpacked as an unsigned number
        signedPlain,        ///< the value's low bits; unpacked as a signed number of the field's width
        complemented,       ///< the complement of the value's low bits
        singleBit,          ///< bit `extra` of a value whose bits lie apart
        fixed,              ///< always packed as `extra`; never unpacked
        fixedReadPlain,     ///< packed as `extra` whatever the record holds, unpacked as plain
        reserved,           ///< packed as 0; never unpacked
        lastNameCharacter   ///< packed as 8 bits; a code of 128 or more unpacks as a space
    };

    struct Field
    {
        juce::int16 start;   ///< stream bit of the field's least significant bit
        juce::uint8 width;
        Kind kind;
        juce::uint8 index;   ///< the value the field carries (unused by fixed and reserved fields)
        juce::uint8 extra;   ///< the bit of a singleBit field, the constant of a fixed one
    };

    struct Layout
    {
        const Field* fields;
        int numFields;

        const Field* begin() const noexcept  { return fields; }
        const Field* end() const noexcept    { return fields + numFields; }
    };

    /** The whole layout, in stream order. */
    static Layout getLayout() noexcept;

    /** True for the values that the packed form carries. */
    static bool isCarried (int index) noexcept;

    /** Packs values[0 .. numValues - 1] (missing values read as 0) into dest's 143 bytes. */
    static void pack (const juce::int16* values, int numValues, juce::uint8* dest) noexcept;

    /** Unpacks the first 143 bytes of source (bytes past numSourceBytes read as 0). Values the packed
        form does not carry are 0 in the result.
    */
    static ProgramRecord unpack (const juce::uint8* source, size_t numSourceBytes) noexcept;
};

/** Packs a record's values (entries past the array's end read as 0) into a 145-byte block whose first
    143 bytes are the packed program.
*/
juce::MemoryBlock packProgram (const juce::Array<juce::int16>& values);

/** Unpacks the first 143 bytes (bytes past the end read as 0) into values, which first becomes exactly
    200 entries long. Values that the packed form does not carry keep what the array held.
*/
void unpackProgram (const juce::Array<juce::uint8>& packed, juce::Array<juce::int16>& values);
