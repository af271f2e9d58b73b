/*
 * Builds, reads and writes the fixed-size bank-data image: a head text, seven fixed-size bank
 * blocks, then a tail text. build assembles an image from bank blocks, load returns the file's
 * bytes only when the size matches, getBankBlock slices one bank back out of an image, and save
 * passes a correctly sized image to SafeFileWriter. Each method checks against fileSize, so an
 * image of any other size is never sliced or written.
 */
#include "BankDataFile.h"
#include "FileMan.h"
#include "SafeFileWriter.h"

static_assert (BankDataFile::fileSize == 358427, "the bank-data file has a fixed size");

juce::File BankDataFile::getFile()
{
    return FileMan::getDataFolder().getChildFile (fileName);
}

juce::MemoryBlock BankDataFile::build (const juce::Array<juce::MemoryBlock>& bankBlocks)
{
    // The image starts zero-filled, so a bank whose block is short or empty is left as zeros.
    juce::MemoryBlock image ((size_t) fileSize, true);
    auto* bytes = static_cast<char*> (image.getData());

    memcpy (bytes, headText, (size_t) headSize);

    // Only the first seven blocks are used; with fewer blocks, the remaining banks stay zero. A
    // 100-byte block fills 100 bytes and leaves 51100 zeros.
    for (int bank = 0; bank < juce::jmin (numBanks, bankBlocks.size()); ++bank)
    {
        const auto& block = bankBlocks.getReference (bank);

        if (block.getSize() > 0)
            memcpy (bytes + headSize + bank * bankSize, block.getData(), juce::jmin (block.getSize(), (size_t) bankSize));
    }

    memcpy (bytes + headSize + numBanks * bankSize, tailText, (size_t) tailSize);
    return image;
}

juce::MemoryBlock BankDataFile::load (const juce::File& file)
{
    juce::MemoryBlock image;

    // The size is checked before reading, so a file of another size is never loaded. The second
    // check catches a failed read or a file that changed size meanwhile.
    if (file.existsAsFile() && file.getSize() == fileSize)
        if (! file.loadFileAsData (image) || image.getSize() != (size_t) fileSize)
            image.reset();

    return image;
}

juce::MemoryBlock BankDataFile::getBankBlock (const juce::MemoryBlock& image, int bank)
{
    if (image.getSize() != (size_t) fileSize || bank < 0 || bank >= numBanks)
        return {};

    // Bank 2, for example, starts at 14 + 2 * 51200 = 102414.
    return { static_cast<const char*> (image.getData()) + headSize + bank * bankSize, (size_t) bankSize };
}

bool BankDataFile::save (const juce::File& file, const juce::MemoryBlock& image)
{
    if (image.getSize() != (size_t) fileSize)
        return false;

    return SafeFileWriter::replaceWith (file, image);
}
