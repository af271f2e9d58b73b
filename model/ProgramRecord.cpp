/*
 * Converts a program record to and from a juce::Array and a raw buffer of two little-endian bytes
 * per value, and fits a name into the fixed name codes.
 */
#include "ProgramRecord.h"

ProgramRecord ProgramRecord::fromArray (const juce::Array<juce::int16>& source) noexcept
{
    ProgramRecord record;
    // Source entries past numValues are ignored. Entries past the end of a short source keep what
    // a new record holds.
    const auto count = juce::jmin (source.size(), numValues);

    for (int i = 0; i < count; ++i)
        record.values[(size_t) i] = source.getUnchecked (i);

    return record;
}

ProgramRecord ProgramRecord::fromBytes (const void* source) noexcept
{
    ProgramRecord record;
    const auto* bytes = static_cast<const juce::uint8*> (source);

    for (size_t i = 0; i < (size_t) numValues; ++i)
        record.values[i] = (juce::int16) (juce::uint16) (bytes[2 * i] | (bytes[2 * i + 1] << 8));

    return record;
}

juce::Array<juce::int16> ProgramRecord::toArray() const
{
    return juce::Array<juce::int16> (values.data(), numValues);
}

void ProgramRecord::toBytes (void* dest) const noexcept
{
    auto* bytes = static_cast<juce::uint8*> (dest);

    for (size_t i = 0; i < (size_t) numValues; ++i)
    {
        // The cast through uint16 makes -1 write FF FF, so fromBytes reads back the same value.
        const auto v = (juce::uint16) values[i];
        bytes[2 * i]     = (juce::uint8) (v & 0xff);
        bytes[2 * i + 1] = (juce::uint8) (v >> 8);
    }
}

std::array<juce::int16, ProgramRecord::nameLength> ProgramRecord::normaliseName (const juce::String& name)
{
    std::array<juce::int16, nameLength> codes;
    codes.fill (' ');

    // A name that does not fit loses its 24th character too, so that a cut name always ends in a space;
    // names stored in existing banks were cut this way.
    const auto length = name.length();
    const auto kept = length > nameLength ? nameCutLength : length;

    auto p = name.getCharPointer();

    for (int j = 0; j < kept; ++j)
    {
        const auto c = p.getAndAdvance();

        // A character that fails isNameCode leaves its position a space, so the characters after
        // it keep their places.
        if (isNameCode (c))
            codes[(size_t) j] = (juce::int16) c;
    }

    return codes;
}
