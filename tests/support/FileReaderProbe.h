#pragma once

// Feeds one block of arbitrary bytes to every reader of files that may arrive damaged: the
// settings, port-name and bank-data files, and the user's program, bank and System Exclusive
// files. Shared by the fuzz targets and the fixed-seed test loop. Returns false when a reader
// gave a result that breaks its own rules (a crash or a bad access is caught by the sanitizers).

#include "AutoBank.h"
#include "BankDataFile.h"
#include "FileMan.h"
#include "PortNamesFile.h"
#include "SettingsFile.h"

namespace FileReaderProbe
{
    /** The user's whole bank files, in memory: a bank file is taken only whole, and its frames
        load into a bank as the editor loads them. Whole bank files have a fuzz target of their
        own, as each is a large input.
    */
    inline bool runBankFile (const juce::uint8* data, size_t size)
    {
        const juce::MemoryBlock bytes (data, size);

        if (! FileMan::isBankFile (bytes))
            return true;

        if (size != (size_t) FileMan::bankFileSize)
            return false;

        AutoBank bank (0);

        for (int p = 0; p < AutoBank::numPrograms; ++p)
            bank.storeProgramDumpBlock (p, juce::MemoryBlock (data + p * FileMan::panelDumpSize, (size_t) FileMan::panelDumpSize));

        // Saved, it is a bank file again, and one that loads back as the very same file. (A damaged
        // file's values need not survive: data bytes with the top bit set read as values that a
        // saved file writes otherwise.)
        const auto saved = bank.getBankDump();

        if (! FileMan::isBankFile (saved))
            return false;

        AutoBank again (0);
        again.loadBankDump (saved);
        return again.getBankDump() == saved;
    }

    inline bool run (const juce::uint8* data, size_t size, const juce::File& scratch, FileMan& fileMan)
    {
        const juce::MemoryBlock bytes (data, size);

        // The settings reader's rules: no entry holds a close mark, and any entry gives an integer.
        const auto settingsAreSound = [] (const juce::String& text)
        {
            for (const auto& entry : SettingsFile::splitSettings (text))
            {
                if (entry.contains ("|^"))
                    return false;

                SettingsFile::readInteger (entry);
            }

            return true;
        };

        // The settings text as reading the file gives it: File::loadFileAsString decodes the bytes
        // from a stream's buffer, which ends in a zero. The framework's decoder reads one byte past
        // a buffer that holds only a UTF-8 byte-order mark, so decoding the bytes in place would
        // fail on a fault the plug-in never meets.
        juce::MemoryOutputStream textStream;
        textStream.write (data, size);

        if (! settingsAreSound (textStream.toString()))
            return false;

        // Port names: a read result must give two names, others must change nothing.
        juce::StringArray names { "in", "out", "NONE" };
        const auto result = PortNamesFile::parse (bytes, names);

        if (result != PortNamesFile::ReadResult::read && names != juce::StringArray ({ "in", "out", "NONE" }))
            return false;

        // System Exclusive: empty, or one message from F0 to its first F7.
        const auto sysex = FileMan::extractSysex (bytes);

        if (sysex.getSize() > 0)
        {
            const auto* s = static_cast<const juce::uint8*> (sysex.getData());

            if (sysex.getSize() < 2 || s[0] != 0xF0 || s[sysex.getSize() - 1] != 0xF7)
                return false;

            for (size_t i = 1; i + 1 < sysex.getSize(); ++i)
                if (s[i] == 0xF7)
                    return false;
        }

        if (BankDataFile::getBankBlock (bytes, (int) (size % 9) - 1).getSize() != 0 && size != (size_t) BankDataFile::fileSize)
            return false;

        if (! runBankFile (data, size))
            return false;

        // The same bytes as files on disk.
        {
            // Written plainly (no sync to disk): thousands of rounds must stay quick.
            scratch.deleteFile();
            juce::FileOutputStream out (scratch);

            if (out.failedToOpen() || (size > 0 && ! out.write (data, size)))
                return true;
        }

        if (const auto text = SettingsFile::readTextFile (scratch); text.isNotEmpty() && ! settingsAreSound (text))
            return false;

        juce::StringArray fromFile;
        PortNamesFile::parse (PortNamesFile::load (scratch), fromFile);

        const bool loaded = fileMan.loadProgramFromFile (scratch);

        if (loaded != (fileMan.getProgramData().getSize() == (size_t) FileMan::panelDumpSize))
            return false;

        return BankDataFile::load (scratch).getSize() == 0 || size == (size_t) BankDataFile::fileSize;
    }
}
