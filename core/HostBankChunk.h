#pragma once

#include "AutoBank.h"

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
};
