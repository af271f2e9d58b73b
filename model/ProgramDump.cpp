/*
 * Builds the program dump frame in a zero-filled block. After the packed bytes at 6..148, bytes
 * 149..152 therefore stay 00 before the F7 at 153.
 */
#include "ProgramDump.h"
#include "PackedProgram.h"

juce::MemoryBlock ProgramDump::build (const ProgramRecord& record, int target, int device)
{
    juce::MemoryBlock frame ((size_t) size, true);
    auto* bytes = static_cast<juce::uint8*> (frame.getData());

    // Only the low 7 bits are kept, so a target of 130 is sent as 2.
    const juce::uint8 head[] = { 0xf0, 0x04, 0x01, (juce::uint8) (device & 0x7f), messageType, (juce::uint8) (target & 0x7f) };
    std::copy (std::begin (head), std::end (head), bytes);

    PackedProgram::pack (record.values.data(), ProgramRecord::numValues, bytes + packedOffset);
    bytes[size - 1] = 0xf7;
    return frame;
}
