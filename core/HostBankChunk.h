#pragma once

#include "AutoBank.h"
#include <optional>

/** The state a host saves with its project: the host bank's 128 programs behind a 27-byte tag.

    "StelvarPluginBank" and "Version100", one byte per character with no terminator, then the
    51200-byte bank block. The version is written but never examined.
*/
struct HostBankChunk
{
    static constexpr const char* tag = "StelvarPluginBank";
    static constexpr const char* version = "Version100";
    static constexpr int tagSize = 17;
    static constexpr int versionSize = 10;
    static constexpr int headSize = tagSize + versionSize;
    static constexpr int size = headSize + BankBlock::numBytes;

    /** Appends the chunk of the bank to dest. */
    static void append (const AutoBank& bank, juce::MemoryBlock& dest);

    /** Copies the chunk's programs over the bank. A chunk shorter than its size or with another
        tag changes nothing and gives false; bytes beyond its size are ignored.
    */
    static bool restore (const void* data, int numBytes, AutoBank& bank);

    //==============================================================================
    /** What follows the bank in a saved project: the host program that was current and the
        sound being edited, which may differ from what that slot holds. Readers that know only
        the bank never look past it, so older versions read these projects unchanged.

        At offset `size`: the tag "StelvarPluginEdit" (one byte per character, no terminator), a
        16-bit version, the 32-bit length of the body, the body, and a 32-bit checksum of the
        body (FNV-1a); numbers little-endian. Body of version 1: the host program number (32-bit,
        0..127), then the edit values as one 400-byte record. A later version only appends to
        the body, so a reader takes the fields it knows and skips the rest; a different layout
        would take a new tag.
    */
    struct CurrentSound
    {
        int hostProgram = 0;
        ProgramRecord editValues;
    };

    static constexpr const char* soundTag = "StelvarPluginEdit";
    static constexpr int soundTagSize = 17;
    static constexpr int soundVersion = 1;
    static constexpr int soundHeadSize = soundTagSize + 2 + 4;
    static constexpr int soundBodySize = 4 + ProgramRecord::numBytes;
    static constexpr int soundSize = soundHeadSize + soundBodySize + 4;

    /** Appends the current sound; call right after append. */
    static void appendCurrentSound (const CurrentSound&, juce::MemoryBlock& dest);

    /** The current sound behind the bank of a whole chunk, if the chunk carries one and it is
        intact: the right tag, a known version, a body of at least its fields within the data, a
        matching checksum and a host program of 0..127.
    */
    static std::optional<CurrentSound> readCurrentSound (const void* data, int numBytes);
};
