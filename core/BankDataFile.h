#pragma once

#include <juce_core/juce_core.h>

/** The bank-data file "kxkorbixdata.dat": banks A to G between a head and a tail text.

    Banks A to G live only here, so the file is replaced only by a complete new one.
*/
class BankDataFile
{
public:
    static constexpr const char* fileName = "kxkorbixdata.dat";
    static constexpr const char* headText = "*StelvarData >";
    static constexpr const char* tailText = "< StelvarData";

    static constexpr int headSize = 14, tailSize = 13;
    static constexpr int numBanks = 7;
    static constexpr int bankSize = 51200;
    static constexpr int fileSize = headSize + numBanks * bankSize + tailSize;   // 358427

    static juce::File getFile();

    /** The file image: head, the seven 51200-byte blocks in order, tail. A block of another
        size is cut or padded with zeros, so the image always has fileSize bytes.
    */
    static juce::MemoryBlock build (const juce::Array<juce::MemoryBlock>& bankBlocks);

    /** The bytes of the file, or an empty block when it does not exist or has any size other
        than fileSize (such a file is never read).
    */
    static juce::MemoryBlock load (const juce::File& file);

    /** Bank i (0 to 6) of a whole file image; empty when the image has the wrong size. */
    static juce::MemoryBlock getBankBlock (const juce::MemoryBlock& image, int bank);

    /** Replaces the file; false when the write fails (the old file stays whole). */
    static bool save (const juce::File& file, const juce::MemoryBlock& image);

private:
    BankDataFile() = delete;
};
