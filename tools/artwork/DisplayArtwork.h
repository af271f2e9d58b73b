#pragma once

// Artwork of the program display, drawn for the make_artwork tool through KitArtwork::render.
// Deterministic like the rest of the kit's artwork: paths and fills only, no text.

#include <juce_graphics/juce_graphics.h>

namespace DisplayArtwork
{
using juce::Colour;
using juce::ColourGradient;
using juce::Rectangle;

/** The program display's face, 123 x 68: a dark bezel with a dark band for the location over
    rows 5 to 16, a lit liquid-crystal face for the two name lines over rows 18 to 48, and a
    dark band for the category over rows 51 to 62. The widget writes white text on the bands and
    black text on the face, and its click zones follow the same rows. */
inline void drawProgramDisplayFace (juce::Graphics& g, Rectangle<float> r)
{
    // Bezel: a near-black frame with a faint lit upper edge.
    g.setColour (Colour (0xff0a0a0b));
    g.fillRoundedRectangle (r, 4.0f);
    g.setGradientFill (ColourGradient (Colour (0xff34373c), 0.0f, r.getY(), Colour (0xff17181a), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r.reduced (1.0f), 3.5f);

    auto band = [&g] (Rectangle<float> area)
    {
        g.setGradientFill (ColourGradient (Colour (0xff050506), 0.0f, area.getY(), Colour (0xff141518), 0.0f, area.getBottom(), false));
        g.fillRoundedRectangle (area, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawHorizontalLine ((int) area.getBottom() - 1, area.getX() + 2.0f, area.getRight() - 2.0f);
    };

    band ({ 3.0f, 4.0f, r.getWidth() - 6.0f, 14.0f });    // location, rows 4 to 17
    band ({ 3.0f, 50.0f, r.getWidth() - 6.0f, 14.0f });   // category, rows 50 to 63

    // The lit face with its recessed edge, rows 18 to 48.
    const Rectangle<float> face (4.0f, 18.0f, r.getWidth() - 8.0f, 31.0f);
    g.setColour (Colour (0xff050506));
    g.fillRect (face.expanded (1.0f));
    ColourGradient lit (Colour (0xffc9d9a6), face.getX(), face.getY(), Colour (0xffa9bf84), face.getX(), face.getBottom(), false);
    lit.addColour (0.35, Colour (0xffd6e4b4));
    g.setGradientFill (lit);
    g.fillRect (face);

    // Shadow of the bezel on the glass and a faint pixel grid, as on a real display.
    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.35f), 0.0f, face.getY(),
                                       juce::Colours::transparentBlack, 0.0f, face.getY() + 4.0f, false));
    g.fillRect (face.withHeight (4.0f));
    g.setColour (Colour (0xff7f9560).withAlpha (0.12f));
    for (auto y = face.getY() + 2.0f; y < face.getBottom(); y += 3.0f)
        g.fillRect (face.getX(), y, face.getWidth(), 1.0f);
}
}
