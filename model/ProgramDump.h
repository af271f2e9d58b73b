#pragma once

#include "ProgramRecord.h"

/** The 154-byte System Exclusive frame that stores a program in a numbered slot of the synthesizer,
    and with which the synthesizer answers a program request:
    F0 04 01 <device> 03 <program> <143 packed bytes> 00 00 00 00 F7.
*/
struct ProgramDump
{
    static constexpr int size = 154;
    static constexpr int deviceOffset = 3;
    static constexpr int typeOffset = 4;
    static constexpr int programOffset = 5;
    static constexpr int packedOffset = 6;
    static constexpr juce::uint8 messageType = 0x03;

    /** The program dump of a record for slot target. The device and program bytes keep their low
        7 bits, so the frame never carries a stray status byte.
    */
    static juce::MemoryBlock build (const ProgramRecord& record, int target, int device);
};
