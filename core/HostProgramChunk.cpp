/*
 * Writes one program as a fixed tag, a version and the raw program record. restore checks only the
 * length, the tag and the program number, then copies the record behind the head.
 */
#include "HostProgramChunk.h"

void HostProgramChunk::append (const AutoBank& bank, int program, juce::MemoryBlock& dest)
{
    dest.append (tag, (size_t) tagSize);
    dest.append (version, (size_t) versionSize);
    dest.append (bank.getProgramData (program).getData(), (size_t) ProgramRecord::numBytes);
}

bool HostProgramChunk::restore (const void* data, int numBytes, AutoBank& bank, int program)
{
    if (data == nullptr || numBytes < size || std::memcmp (data, tag, (size_t) tagSize) != 0
         || ! BankBlock::isValidProgram (program))
        return false;

    // The record starts at headSize, 31 bytes in, so the version bytes are skipped unread.
    bank.setProgramData (program, juce::MemoryBlock (static_cast<const char*> (data) + headSize,
                                                     (size_t) ProgramRecord::numBytes));
    return true;
}
