/*
 * Gives the bank count, expected size and file name of each factory table, and finds its embedded
 * bytes by that file name. Without embedded binary data every table comes back empty.
 */
#include "FactoryBankTable.h"

#if KORBIX_HAS_BINARY_DATA
 #include "KorbixBinaryData.h"
#endif

int FactoryBankTable::getNumBanks (int table) noexcept
{
    if (! juce::isPositiveAndBelow (table, numTables))
        return 0;

    return (table == 0 || table == 4) ? 7 : 1;
}

size_t FactoryBankTable::getExpectedSize (int table) noexcept
{
    const auto banks = (size_t) getNumBanks (table);
    // E.g. table 0: 7 banks × 128 programs × 149 bytes = 133,504, plus 128 × 24 = 3,072 name
    // bytes, gives 136,576.
    return banks == 0 ? 0 : banks * (size_t) programsPerBank * (size_t) frameSize + (size_t) nameTrailerSize;
}

juce::String FactoryBankTable::getFileName (int table)
{
    return "FactoryBankTable" + juce::String (table) + ".bin";
}

FactoryBankTable FactoryBankTable::get (int table) noexcept
{
    FactoryBankTable result;

   #if KORBIX_HAS_BINARY_DATA
    if (juce::isPositiveAndBelow (table, numTables))
    {
        // The binary-data builder names a resource after its file, with the dot made an underscore.
        const auto resourceName = getFileName (table).replaceCharacter ('.', '_');
        int size = 0;

        if (auto* bytes = KorbixData::getNamedResource (resourceName.toRawUTF8(), size))
        {
            result.data = reinterpret_cast<const juce::uint8*> (bytes);
            // A negative size from the lookup is treated as 0, so getNumFrames never sees a
            // wrapped size.
            result.size = (size_t) juce::jmax (0, size);
        }
    }
   #else
    juce::ignoreUnused (table);
   #endif

    return result;
}
