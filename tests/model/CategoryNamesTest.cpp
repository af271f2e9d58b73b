/*
 * Checks that getCategoryName gives exactly the 32 names for categories 0 to 31, and an empty
 * string for any other number, the lowest int included.
 */
#include <gtest/gtest.h>

#include "CategoryNames.h"

TEST (CategoryNames, NamesEveryCategoryAndNothingElse)
{
    const char* const expected[] =
    {
        "- Not Assigned -", "Piano", "Organs", "Strings", "Clav", "Pads", "Soft Lead", "Bright Lead",
        "Res Lead", "Sync", "Brass", "Horn", "Instruments", "Evolution", "Motion", "Interval", "Synth",
        "Vox", "Bells", "Sequence", "Percussion", "Vantor", "Classic", "Generic", "Harmonics", "Ring",
        "Noise", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Sound FX"
    };

    for (int c = 0; c < 32; ++c)
        EXPECT_EQ (getCategoryName (c), juce::String (expected[c])) << c;

    EXPECT_EQ (getCategoryName (21), "Vantor");

    // Just below and just past the range, far past it both ways, and the lowest int: each must
    // give an empty name.
    for (int c : { -1, 32, 200, -56, std::numeric_limits<int>::min() })
        EXPECT_TRUE (getCategoryName (c).isEmpty()) << c;
}
