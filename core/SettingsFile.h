#pragma once

#include <juce_core/juce_core.h>

/** The settings file "kxplugjux.dat": the hub's settings list as text.

    Each entry is written as "^|", its text, "|^", run together with no separator, in UTF-8
    without a byte-order mark. Only the first 60 entries mean anything when read back.
*/
class SettingsFile
{
public:
    /** Entries that the program knows; a loaded list is padded or cut to this size. */
    static constexpr int numEntries = 60;

    /** Entries appended after loading, so that a saved file holds 92. */
    static constexpr int numExtraEntries = 32;

    /** Entry numbers that mean something to the program. */
    enum Entry
    {
        entryVersion        = 0,
        entryScanFirst      = 1,
        entryScanSecond     = 2,
        entryEditorWidth    = 6,
        entryEditorHeight   = 7,
        entryDelayMarker    = 10,   ///< "333" when entries 11 to 18 hold the delay block
        entryFirstDelay     = 11,   ///< delays for sample-rate codes 0..5 are entries 11..16
        entryDelayMode      = 17,
        entrySeventhDelay   = 18,
        entryMidiChannel    = 41,
        entryClockOutput    = 43
    };

    /** The marker value of entry 10. */
    static constexpr int delayBlockMarker = 333;

    /** Texts longer than this are not settings files: they are treated as damaged and not read. */
    static constexpr juce::int64 maxFileSize = 1 << 20;

    static constexpr const char* fileName = "kxplugjux.dat";

    /** Where the file lives now (the folder is looked up afresh on every call). */
    static juce::File getFile();

    /** The 60 default entries. */
    static juce::StringArray getDefaults();

    /** The file text of a list of entries. */
    static juce::String joinSettings (const juce::StringArray& entries);

    /** The entries found in a file text; stops at the first entry that is not closed. */
    static juce::StringArray splitSettings (const juce::String& text);

    /** The entries to save over those found in the file (onDisk, more than two of them): each
        entry in changed comes from ours; so does an entry that start-up fixed (ours differs from
        asRead) while the file still holds what was read; entries past the file's end come from
        ours; every other entry keeps the file's text, so another instance's change stays.
    */
    static juce::StringArray mergeChanges (const juce::StringArray& onDisk, const juce::StringArray& ours,
                                           const juce::BigInteger& changed, const juce::StringArray& asRead);

    /** The whole text of a file, or the empty text when the path names no readable file,
        the file is too large, or its text has fewer than 6 characters.
    */
    static juce::String readTextFile (const juce::File& file);

    /** Replaces the file with the text in UTF-8 (line feeds as CR LF, no byte-order mark).
        Returns false, leaving any old file whole, when the write fails.
    */
    static bool writeTextFile (const juce::File& file, const juce::String& text);

    /** The integer an entry stands for: its leading decimal digits with an optional sign,
        0 when it starts with no digits.
    */
    static int readInteger (const juce::String& entry);

private:
    SettingsFile() = delete;
};
