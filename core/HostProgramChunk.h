#pragma once

#include "AutoBank.h"

/** The state of one host program: a 400-byte program record behind a 31-byte tag.

    "StelvarPluginSettings" and "Version100", one byte per character with no terminator, then
    200 little-endian 16-bit values. The version is written but never examined.
*/
struct HostProgramChunk
{
    static constexpr const char* tag = "StelvarPluginSettings";
    static constexpr const char* version = "Version100";
    static constexpr int tagSize = 21;
    static constexpr int versionSize = 10;
    static constexpr int headSize = tagSize + versionSize;
    static constexpr int size = headSize + ProgramRecord::numBytes;

    /** Appends the chunk of program n of the bank to dest. */
    static void append (const AutoBank& bank, int program, juce::MemoryBlock& dest);

    /** Copies the chunk's record over program n of the bank. A chunk shorter than its size,
        with another tag, or a program outside 0..127 changes nothing and gives false; bytes
        beyond its size are ignored.
    */
    static bool restore (const void* data, int numBytes, AutoBank& bank, int program);
};
