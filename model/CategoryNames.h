#pragma once

#include <juce_core/juce_core.h>

/** The 32 categories that programs are sorted by, indexed by a record's category value. */
struct CategoryNames
{
    static constexpr int numCategories = 32;

    /** The names, category 0 first. */
    static const char* const names[numCategories];
};

/** The name of category 0..31, or an empty text for any other number. */
juce::String getCategoryName (int category);
