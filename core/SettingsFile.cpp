/*
 * Converts the hub's settings between the file and a list of entries. getDefaults supplies the
 * starting list. splitSettings and joinSettings translate between the marked text and the entries.
 * mergeChanges combines a fresh read of the file with this instance's edits, and writeTextFile
 * then replaces the file in one step through SafeFileWriter. readInteger turns an entry into a
 * clamped int.
 */
#include "SettingsFile.h"
#include "FileMan.h"
#include "SafeFileWriter.h"
#include <string_view>

juce::File SettingsFile::getFile()
{
    return FileMan::getDataFolder().getChildFile (fileName);
}

juce::StringArray SettingsFile::getDefaults()
{
    juce::StringArray list;

    // Every entry starts as "0"; only the five set below differ.
    for (int i = 0; i < numEntries; ++i)
        list.add ("0");

    list.set (entryVersion, "3.0.2");
    list.set (entryScanFirst, "-1");
    list.set (entryScanSecond, "-1");
    list.set (3, "100");
    list.set (entryEditorHeight, "1");
    return list;
}

juce::String SettingsFile::joinSettings (const juce::StringArray& entries)
{
    juce::MemoryOutputStream text;

    for (const auto& entry : entries)
        text << "^|" << entry << "|^";

    return text.toUTF8();
}

juce::StringArray SettingsFile::splitSettings (const juce::String& text)
{
    // Work on the UTF-8 bytes: the marks are ASCII, which never occurs inside a multi-byte
    // character, and byte positions keep a long damaged text to one pass.
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::StringArray entries;
    size_t position = 0, open = 0, close = 0;
    bool searched = false;

    for (;;)
    {
        // Each mark is searched again only once the scan has passed it.
        if (! searched || open < position)
            open = bytes.find ("^|", position);

        if (! searched || close < position)
            close = bytes.find ("|^", position);

        searched = true;

        if (open == std::string_view::npos || close == std::string_view::npos || close == 0)
            break;

        // A close mark before its open mark gives an empty entry: the text between them is empty.
        if (close > open + 2)
            entries.add (juce::String::fromUTF8 (bytes.data() + open + 2, (int) (close - open - 2)));
        else
            entries.add ({});

        // Moving only one byte past the close mark's start lets its '^' begin the next open mark:
        // in "^|a|^|b|^" the close at 3 and the open at 4 overlap, and both "a" and "b" are read.
        position = close + 1;
    }

    return entries;
}

juce::StringArray SettingsFile::mergeChanges (const juce::StringArray& onDisk, const juce::StringArray& ours,
                                              const juce::BigInteger& changed, const juce::StringArray& asRead)
{
    auto merged = onDisk;

    for (int entry = 0; entry < ours.size(); ++entry)
    {
        if (entry >= merged.size())
            merged.add (ours[entry]);
        else if (changed[entry])
            merged.set (entry, ours[entry]);
        else if (entry < asRead.size() && ours[entry] != asRead[entry] && merged[entry] == asRead[entry])
            merged.set (entry, ours[entry]);
    }

    return merged;
}

juce::String SettingsFile::readTextFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() > maxFileSize)
        return {};

    auto text = file.loadFileAsString();
    return text.length() < 6 ? juce::String() : text;
}

bool SettingsFile::writeTextFile (const juce::File& file, const juce::String& text)
{
    // Line feeds are made bare first, so that existing CR LF pairs become single CR LF and are not
    // doubled to CR CR LF.
    const auto crlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    const auto* utf8 = crlf.toRawUTF8();
    return SafeFileWriter::replaceWith (file, utf8, crlf.getNumBytesAsUTF8());
}

int SettingsFile::readInteger (const juce::String& entry)
{
    auto p = entry.getCharPointer();
    bool negative = false;

    // A '+' is skipped like a '-' but leaves the value positive.
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;

    // The loop stops once the value passes the int maximum, so a long run of digits cannot
    // overflow the 64-bit total; "99999999999" comes out as 2147483647.
    while (p.isDigit() && value <= std::numeric_limits<int>::max())
        value = value * 10 + (p.getAndAdvance() - '0');

    value = juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
    return (int) (negative ? -value : value);
}
