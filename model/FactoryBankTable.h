#pragma once

#include "BankBlock.h"
#include "PanelDump.h"

/**
    One of the eight factory tables built into the plug-in: banks of 149-byte program frames
    followed by the 24-character names of the table's last bank.

    A frame holds the packed program at bytes 5..147, either as bytes 1..149 of a program dump
    or as a whole panel dump. Tables 0 and 4 hold seven banks, the others one.
*/
struct FactoryBankTable
{
    static constexpr int numTables = 8;
    static constexpr int frameSize = PanelDump::size;
    static constexpr int programsPerBank = BankBlock::numPrograms;
    static constexpr int nameLength = ProgramRecord::nameLength;
    static constexpr int nameTrailerSize = programsPerBank * nameLength;

    /** The number of banks that table holds: 7 for tables 0 and 4, 1 for the others, 0 for
        a number outside 0..7. */
    static int getNumBanks (int table) noexcept;

    /** The size table must have: its frames plus the name trailer. */
    static size_t getExpectedSize (int table) noexcept;

    /** The file the table is built from and embedded as, e.g. "FactoryBankTable0.bin". */
    static juce::String getFileName (int table);

    /** The embedded bytes of a table; an empty table for a number outside 0..7. */
    static FactoryBankTable get (int table) noexcept;

    /** How many whole frames the bytes hold, the name trailer counted in. */
    int getNumFrames() const noexcept   { return (int) (size / (size_t) frameSize); }

    /** Frame i, which the caller has checked to lie inside the table. */
    const juce::uint8* getFrame (int i) const noexcept   { return data + (size_t) i * (size_t) frameSize; }

    const juce::uint8* data = nullptr;
    size_t size = 0;
};
