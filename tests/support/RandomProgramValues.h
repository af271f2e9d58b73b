#pragma once

#include "PackedProgram.h"
#include <random>

/** Gives every value the packed form carries a random value in its field's range; the others
    keep what they hold. */
inline void fillCarriedValuesAtRandom (ProgramRecord& record, std::mt19937& random)
{
    for (const auto& f : PackedProgram::getLayout())
    {
        auto& v = record.values[f.index];

        if (f.kind == PackedProgram::Kind::singleBit)
            v = (juce::int16) ((juce::uint32) v | ((juce::uint32) (random() & 1u) << f.extra));
        else if (f.kind != PackedProgram::Kind::fixed && f.kind != PackedProgram::Kind::reserved)
            v = (juce::int16) (random() & (f.width == 16 ? 0xffffu : f.width == 8 ? 0x7fu : (1u << f.width) - 1u));
    }
}
