#pragma once

#include "ProgramRecord.h"

#include <array>
#include <vector>

/**
    Designs the factory programs and lays them out as the eight factory tables.

    Every program comes from a named recipe (a bass, a lead, a pad, ...) whose aspects each
    contribute a word of the name and a change to the sound; every combination whose name fits
    the two-line display is used once, so names never repeat. The design is fully deterministic: the same source always makes
    the same bytes, which is how the committed tables are checked.
*/
namespace FactoryBankGenerator
{
    struct Program
    {
        ProgramRecord record;
        juce::String name;   // two display lines: characters 0-11 (space-padded) and 12 onwards; printable ASCII
        int category = 0;
    };

    /** The designed programs of every factory bank, in table order: for each table, its banks
        that hold factory programs (init banks are left out). */
    std::vector<std::vector<Program>> designFactoryBanks();

    /** Whether bank b of table t holds init programs rather than factory programs. */
    bool isInitBank (int table, int bank) noexcept;

    /** Whether the frames of bank b of table t are whole panel dumps (otherwise program-dump bodies). */
    bool usesPanelDumpFrames (int table, int bank) noexcept;

    /** The complete bytes of the eight tables. */
    std::array<juce::MemoryBlock, 8> makeTables();
}
