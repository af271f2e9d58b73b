/*
 * Builds and recognises the panel dump frame: write fills a caller's 149-byte buffer, build wraps
 * that in a new block, and isPanelDump checks a received message's length and fixed bytes.
 */
#include "PanelDump.h"
#include "PackedProgram.h"

void PanelDump::write (const ProgramRecord& record, int device, juce::uint8* dest) noexcept
{
    const juce::uint8 head[] = { 0xf0, makerByte, modelByte, (juce::uint8) (device & 0x7f), messageType };
    std::copy (std::begin (head), std::end (head), dest);

    // The 143 packed bytes fill offsets 5..147, which leaves offset 148 for the closing F7.
    PackedProgram::pack (record.values.data(), ProgramRecord::numValues, dest + packedOffset);
    dest[size - 1] = 0xf7;
}

juce::MemoryBlock PanelDump::build (const ProgramRecord& record, int device)
{
    juce::MemoryBlock frame ((size_t) size, true);
    write (record, device, static_cast<juce::uint8*> (frame.getData()));
    return frame;
}

bool PanelDump::isPanelDump (const void* data, size_t numBytes) noexcept
{
    // The length is checked first, so the byte reads below stay inside a 149-byte buffer.
    if (data == nullptr || numBytes != (size_t) size)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);

    return bytes[0] == 0xf0 && bytes[1] == makerByte && bytes[2] == modelByte
        && bytes[typeOffset] == messageType && bytes[size - 1] == 0xf7;
}
