#pragma once

#include <juce_core/juce_core.h>

/** The port-name file "kxplports.dat": the names of the chosen MIDI input and output port.

    Format: input name, byte 0x0F, output name, byte 0x10, third name, byte 0x11. Names are
    written and read as UTF-8; "NONE" stands for no port.
*/
class PortNamesFile
{
public:
    static constexpr const char* fileName = "kxplports.dat";
    static constexpr const char* noPort = "NONE";

    static constexpr juce::uint8 inputEnd = 0x0F, outputEnd = 0x10, thirdEnd = 0x11;

    /** Larger files are not port-name files; they are treated as damaged and rewritten. */
    static constexpr juce::int64 maxFileSize = 1 << 16;

    /** What reading a file gave. */
    enum class ReadResult
    {
        damaged,    ///< too short (or unreadable): the caller rewrites it from its current names
        unchanged,  ///< a separator is missing or misplaced: nothing is taken from it
        read        ///< the input and output name were taken
    };

    /** The file's bytes for three names. */
    static juce::MemoryBlock build (const juce::StringArray& names);

    /** Takes the input and output name from a file's bytes into names[0] and names[1]
        (names must hold at least two entries). Never fails on any bytes.
    */
    static ReadResult parse (const juce::MemoryBlock& bytes, juce::StringArray& names);

    /** Reads the file (at most maxFileSize bytes); an empty block when there is none. */
    static juce::MemoryBlock load (const juce::File& file);

    /** Replaces the file with the names; false when the write fails (the old file stays whole). */
    static bool save (const juce::File& file, const juce::StringArray& names);

    /** A name as stored: the text of bytes read as UTF-8, or one character per byte
        when they are not valid UTF-8.
    */
    static juce::String decodeName (const char* data, size_t numBytes);

private:
    PortNamesFile() = delete;
};
