#include <gtest/gtest.h>
#include "JuxLookAndFeel.h"

TEST (KitFont, ArialResolvesToTheEmbeddedFaceRegularAndBold)
{
    ASSERT_NE (JuxLookAndFeel::getArialTypeface (false), nullptr);
    ASSERT_NE (JuxLookAndFeel::getArialTypeface (true), nullptr);

    JuxLookAndFeel::SharedDefault look;
    const juce::Font regular ("Arial", 13.0f, juce::Font::plain);
    const juce::Font bold ("Arial", 13.0f, juce::Font::bold);

    EXPECT_EQ (regular.getTypefacePtr(), JuxLookAndFeel::getArialTypeface (false));
    EXPECT_EQ (bold.getTypefacePtr(), JuxLookAndFeel::getArialTypeface (true));
    EXPECT_EQ (juce::Font ("Arial", 13.0f, juce::Font::plain).withTypefaceStyle ("Bold").getTypefacePtr(),
               JuxLookAndFeel::getArialTypeface (true));

    const juce::String text ("Filter Cutoff 127");
    EXPECT_GT (bold.getStringWidthFloat (text), regular.getStringWidthFloat (text) + 2.0f);
}

// The embedded face has the metrics of the face the layouts were designed with.
TEST (KitFont, LaysOutWithArialMetrics)
{
    JuxLookAndFeel::SharedDefault look;
    const juce::Font font ("Arial", 100.0f, juce::Font::plain);

    // The framework's font height is ascent plus descent, 1.117 em for the design face; its
    // advance widths in em: "0" 0.556, "M" 0.833, "i" 0.222.
    EXPECT_NEAR (font.getStringWidthFloat ("0"), 100.0f * 0.556f / 1.117f, 0.5f);
    EXPECT_NEAR (font.getStringWidthFloat ("M") / font.getStringWidthFloat ("0"), 0.833f / 0.556f, 0.02f);
    EXPECT_NEAR (font.getStringWidthFloat ("i") / font.getStringWidthFloat ("0"), 0.222f / 0.556f, 0.02f);
}

TEST (KitFont, OtherTypefacesAreLeftToTheFramework)
{
    JuxLookAndFeel::SharedDefault look;
    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain);
    EXPECT_NE (mono.getTypefacePtr(), JuxLookAndFeel::getArialTypeface (false));
}
