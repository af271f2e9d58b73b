#include "PortNamesFile.h"
#include "SafeFileWriter.h"

namespace
{
    /** A separator inside a name would make the file unreadable: such characters are left out. */
    juce::String withoutSeparators (const juce::String& name)
    {
        return name.removeCharacters (juce::String::charToString (PortNamesFile::inputEnd)
                                      + juce::String::charToString (PortNamesFile::outputEnd)
                                      + juce::String::charToString (PortNamesFile::thirdEnd));
    }
}

juce::MemoryBlock PortNamesFile::build (const juce::StringArray& names)
{
    static constexpr juce::uint8 ends[] = { inputEnd, outputEnd, thirdEnd };
    juce::MemoryOutputStream out;

    for (int i = 0; i < 3; ++i)
    {
        const auto name = withoutSeparators (i < names.size() ? names[i] : juce::String (noPort));
        out.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
        out.writeByte ((char) ends[i]);
    }

    return out.getMemoryBlock();
}

juce::String PortNamesFile::decodeName (const char* data, size_t numBytes)
{
    if (numBytes == 0)
        return {};

    if (juce::CharPointer_UTF8::isValidString (data, (int) numBytes))
        return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + numBytes));

    // Not UTF-8 (an older file, or damage): one character per byte, never failing.
    juce::String name;
    name.preallocateBytes (numBytes * 2);

    for (size_t i = 0; i < numBytes; ++i)
        if (data[i] != 0)
            name += juce::String::charToString ((juce::juce_wchar) (juce::uint8) data[i]);

    return name;
}

PortNamesFile::ReadResult PortNamesFile::parse (const juce::MemoryBlock& bytes, juce::StringArray& names)
{
    if (bytes.getSize() < 3)
        return ReadResult::damaged;

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();
    size_t lastInputEnd = 0, lastOutputEnd = 0;

    for (size_t i = 0; i < size; ++i)
    {
        if ((juce::uint8) data[i] == inputEnd)  lastInputEnd = i;
        if ((juce::uint8) data[i] == outputEnd) lastOutputEnd = i;
    }

    // A missing separator, one at the very start, or the two in the wrong order: the file
    // cannot say which name is which, so nothing is taken from it.
    if (lastInputEnd == 0 || lastOutputEnd <= lastInputEnd)
        return ReadResult::unchanged;

    while (names.size() < 2)
        names.add (noPort);

    names.set (0, decodeName (data, lastInputEnd));
    names.set (1, decodeName (data + lastInputEnd + 1, lastOutputEnd - lastInputEnd - 1));
    return ReadResult::read;
}

juce::MemoryBlock PortNamesFile::load (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (file.existsAsFile() && file.getSize() <= maxFileSize)
        file.loadFileAsData (bytes);

    return bytes;
}

bool PortNamesFile::save (const juce::File& file, const juce::StringArray& names)
{
    return SafeFileWriter::replaceWith (file, build (names));
}
