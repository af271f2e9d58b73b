/*
 * Holds the category name table and a range-checked lookup that turns a record's category value
 * into its name.
 */
#include "CategoryNames.h"

const char* const CategoryNames::names[CategoryNames::numCategories] =
{
    "- Not Assigned -", "Piano", "Organs", "Strings", "Clav", "Pads", "Soft Lead", "Bright Lead",
    "Res Lead", "Sync", "Brass", "Horn", "Instruments", "Evolution", "Motion", "Interval", "Synth",
    "Vox", "Bells", "Sequence", "Percussion", "Vantor", "Classic", "Generic", "Harmonics", "Ring",
    "Noise", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Sound FX"
};

juce::String getCategoryName (int category)
{
    // Negative numbers and numbers from 32 up fall through to the empty text.
    if (juce::isPositiveAndBelow (category, CategoryNames::numCategories))
        return CategoryNames::names[category];

    return {};
}
