/*
 * Writes and reads the state a host saves with its project. append lays down the tag, the version
 * text and the bank block; appendCurrentSound, called right after it, adds the tagged
 * current-sound section at offset size. restore copies only the bank and checks only the tag.
 * readCurrentSound looks past the bank and gives nothing unless that section is intact, so a chunk
 * without it still restores its bank.
 */
#include "HostBankChunk.h"

void HostBankChunk::append (const AutoBank& bank, juce::MemoryBlock& dest)
{
    dest.append (tag, (size_t) tagSize);
    dest.append (version, (size_t) versionSize);
    dest.append (bank.getBankData().getData(), (size_t) BankBlock::numBytes);
}

bool HostBankChunk::restore (const void* data, int numBytes, AutoBank& bank)
{
    // The version text between the tag and the bank is skipped, never compared.
    if (data == nullptr || numBytes < size || std::memcmp (data, tag, (size_t) tagSize) != 0)
        return false;

    bank.setBankData (juce::MemoryBlock (static_cast<const char*> (data) + headSize, (size_t) BankBlock::numBytes));
    return true;
}

//==============================================================================
namespace
{
juce::uint32 checksumOf (const juce::uint8* data, size_t size) noexcept
{
    // FNV-1a over every byte of the body, including any fields a later version appends.
    juce::uint32 hash = 2166136261u;

    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;

    return hash;
}
} // namespace

void HostBankChunk::appendCurrentSound (const CurrentSound& sound, juce::MemoryBlock& dest)
{
    // The body is the program number, little-endian, then the edit record: 4 + 400 = 404 bytes.
    juce::uint8 body[soundBodySize];
    const auto program = (juce::uint32) sound.hostProgram;
    for (int i = 0; i < 4; ++i)
        body[i] = (juce::uint8) (program >> (8 * i));
    sound.editValues.toBytes (body + 4);

    juce::uint8 head[soundHeadSize - soundTagSize];
    // The version and the body length are written low byte first, matching read32 and the version
    // read below.
    head[0] = (juce::uint8) (soundVersion & 0xff);
    head[1] = (juce::uint8) (soundVersion >> 8);
    for (int i = 0; i < 4; ++i)
        head[2 + i] = (juce::uint8) ((juce::uint32) soundBodySize >> (8 * i));

    const auto checksum = checksumOf (body, sizeof (body));
    juce::uint8 tail[4];
    for (int i = 0; i < 4; ++i)
        tail[i] = (juce::uint8) (checksum >> (8 * i));

    dest.append (soundTag, (size_t) soundTagSize);
    dest.append (head, sizeof (head));
    dest.append (body, sizeof (body));
    dest.append (tail, sizeof (tail));
}

std::optional<HostBankChunk::CurrentSound> HostBankChunk::readCurrentSound (const void* data, int numBytes)
{
    if (data == nullptr || numBytes < size + soundSize)
        return std::nullopt;

    const auto* bytes = static_cast<const juce::uint8*> (data) + size;
    // At least soundSize bytes remain past the bank, so the subtractions in the length check below
    // cannot wrap.
    const auto available = (size_t) numBytes - (size_t) size;

    const auto read32 = [] (const juce::uint8* p)
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    };

    if (std::memcmp (bytes, soundTag, (size_t) soundTagSize) != 0)
        return std::nullopt;

    const auto version = (int) bytes[soundTagSize] | ((int) bytes[soundTagSize + 1] << 8);
    const auto bodySize = (size_t) read32 (bytes + soundTagSize + 2);

    // A newer version passes. Its longer body is checksummed whole, and only the fields known here
    // are read.
    if (version < soundVersion
         || bodySize < (size_t) soundBodySize
         || bodySize > available - (size_t) soundHeadSize - 4)
        return std::nullopt;

    const auto* body = bytes + soundHeadSize;

    if (checksumOf (body, bodySize) != read32 (body + bodySize))
        return std::nullopt;

    const auto program = read32 (body);

    // The program must name a bank slot, below BankBlock::numPrograms.
    if (program >= (juce::uint32) BankBlock::numPrograms)
        return std::nullopt;

    return CurrentSound { (int) program, ProgramRecord::fromBytes (body + 4) };
}
