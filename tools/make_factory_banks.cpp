// Writes the eight factory tables into the given folder (normally resources/):
//     make_factory_banks <folder>
//     make_factory_banks --list      prints every designed program's name and category
// The tables are designed by tools/factory/FactoryBankGenerator; rerun this after changing a recipe,
// then commit the generator and the tables together.

#include "FactoryBankGenerator.h"
#include "FactoryBankTable.h"
#include "CategoryNames.h"

#include <iostream>

int main (int argc, char** argv)
{
    // Both modes take exactly one argument.
    if (argc != 2)
    {
        std::cerr << "usage: make_factory_banks <resources folder>\n";
        return 2;
    }

    if (juce::String (argv[1]) == "--list")
    {
        // Counts only the designed banks, which leave out init banks, so it is a running index
        // rather than a table's bank number.
        int bankNumber = 0;

        for (auto& bank : FactoryBankGenerator::designFactoryBanks())
        {
            int slot = 0;

            // Slot numbering restarts for each bank, and names are padded to 24 characters so the
            // category column lines up.
            for (auto& program : bank)
                std::cout << bankNumber << "/" << slot++ << "  " << program.name.paddedRight (' ', 24)
                          << "  " << getCategoryName (program.category) << "\n";

            ++bankNumber;
        }

        return 0;
    }

    // A relative argument resolves against the working directory.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // The folder must already exist; nothing here creates it.
    if (! folder.isDirectory())
    {
        std::cerr << "not a folder: " << folder.getFullPathName() << "\n";
        return 1;
    }

    // Every bank is checked for a full set of programs before any file is written, so a short
    // recipe leaves the existing tables untouched.
    for (auto& bank : FactoryBankGenerator::designFactoryBanks())
    {
        if (bank.size() != (size_t) FactoryBankTable::programsPerBank)
        {
            std::cerr << "a factory bank holds " << bank.size() << " designed programs instead of 128: "
                         "add combinations to its recipes\n";
            return 1;
        }
    }

    const auto tables = FactoryBankGenerator::makeTables();

    for (int t = 0; t < FactoryBankTable::numTables; ++t)
    {
        const auto& data = tables[(size_t) t];

        // Each table's size is checked just before it is written, so a wrong size at table t stops
        // after tables 0 to t - 1 were already replaced.
        if (data.getSize() != FactoryBankTable::getExpectedSize (t))
        {
            std::cerr << "table " << t << " came out " << data.getSize() << " bytes long\n";
            return 1;
        }

        const auto file = folder.getChildFile (FactoryBankTable::getFileName (t));

        if (! file.replaceWithData (data.getData(), data.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << ": " << data.getSize() << " bytes\n";
    }

    return 0;
}
