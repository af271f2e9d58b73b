#include "HostBankChunk.h"

void HostBankChunk::append (const AutoBank& bank, juce::MemoryBlock& dest)
{
    dest.append (tag, (size_t) tagSize);
    dest.append (version, (size_t) versionSize);
    dest.append (bank.getBankData().getData(), (size_t) BankBlock::numBytes);
}

bool HostBankChunk::restore (const void* data, int numBytes, AutoBank& bank)
{
    if (data == nullptr || numBytes < size || std::memcmp (data, tag, (size_t) tagSize) != 0)
        return false;

    bank.setBankData (juce::MemoryBlock (static_cast<const char*> (data) + headSize, (size_t) BankBlock::numBytes));
    return true;
}
