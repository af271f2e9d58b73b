#pragma once

#include <juce_core/juce_core.h>
#include <array>

/** One synthesizer program: 200 signed 16-bit values addressed by their internal parameter index.

    In a bank, in host chunks and in the bank-data file a record is 400 bytes, value i in bytes 2i (low)
    and 2i + 1 (high), whatever the host's byte order.
*/
struct ProgramRecord
{
    static constexpr int numValues = 200;
    static constexpr int numBytes = numValues * 2;

    /** Where the category and the 24 name characters live. */
    static constexpr int categoryIndex = 150;
    static constexpr int nameIndex = 151;
    static constexpr int nameLength = 24;

    /** Longer names are cut to this many characters before they are padded back to nameLength. */
    static constexpr int nameCutLength = 23;

    /** Character codes a name may hold; anything else becomes a space. A dump carries a code of
        128 or more as a negative value, keeps only 7 bits of character 12 and gives a space for
        character 24: such a name would come back from the synthesizer or a program file as
        another name than the one kept here.
    */
    static constexpr int lowestNameCode = 20;
    static constexpr int highestNameCode = 127;

    static constexpr bool isNameCode (juce::juce_wchar c) noexcept
    {
        return c >= (juce::juce_wchar) lowestNameCode && c <= (juce::juce_wchar) highestNameCode;
    }

    /** The touch-surface controller numbers of X, Y, A and gate. */
    static constexpr int touchXControllerIndex = 83;
    static constexpr int touchYControllerIndex = 87;
    static constexpr int touchAControllerIndex = 91;
    static constexpr int touchGateControllerIndex = 94;

    std::array<juce::int16, numValues> values {};

    /** Index i of a juce array, or 0 where the array is shorter; entries past 199 are ignored. */
    static ProgramRecord fromArray (const juce::Array<juce::int16>& source) noexcept;

    /** Decodes 400 little-endian bytes. */
    static ProgramRecord fromBytes (const void* source) noexcept;

    juce::Array<juce::int16> toArray() const;

    /** Encodes as 400 little-endian bytes. */
    void toBytes (void* dest) const noexcept;

    /** The 24 character codes a name is stored as: more than 24 characters are cut to 23, the text is
        padded with spaces to 24, and any code outside 20..127 becomes a space.
    */
    static std::array<juce::int16, nameLength> normaliseName (const juce::String& name);

    bool operator== (const ProgramRecord& other) const noexcept  { return values == other.values; }
    bool operator!= (const ProgramRecord& other) const noexcept  { return values != other.values; }
};
