#pragma once

#include "ProgramRecord.h"

/** The 149-byte System Exclusive frame of the synthesizer's current sound:
    F0 04 01 <device> 02 <143 packed bytes> F7.

    Program files hold one of these and bank dumps 128 of them. The same 149-byte length is also the
    length of every stored frame: a whole panel dump, or bytes 1..149 of a program dump; in both the
    packed bytes start at offset 5.
*/
struct PanelDump
{
    static constexpr int size = 149;
    static constexpr int deviceOffset = 3;
    static constexpr int typeOffset = 4;
    static constexpr int packedOffset = 5;
    static constexpr juce::uint8 messageType = 0x02;
    static constexpr juce::uint8 makerByte = 0x04;
    static constexpr juce::uint8 modelByte = 0x01;

    /** What a stored frame hands to the unpacker: the packed bytes and the byte after them. */
    static constexpr int storedBodySize = size - packedOffset;

    /** 128 panel dumps back to back. */
    static constexpr int bankDumpSize = 128 * size;

    /** Writes the panel dump of a record into dest (149 bytes). The device byte keeps its low 7 bits,
        so the frame never carries a stray status byte.
    */
    static void write (const ProgramRecord& record, int device, juce::uint8* dest) noexcept;

    static juce::MemoryBlock build (const ProgramRecord& record, int device);

    /** True when the bytes are this synthesizer's panel dump: 149 bytes, F0, the maker and model
        bytes, any device byte, the panel dump's type and F7 last. A program dump, another maker's
        message or anything else of that length is not one, and unpacked would be noise.
    */
    static bool isPanelDump (const void* data, size_t numBytes) noexcept;
};
