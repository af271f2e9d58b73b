#pragma once

// Artwork of the dialogs, drawn for the make_artwork tool through KitArtwork::render. Deterministic: paths, fills
// and text in the embedded typeface only, so the same source always gives the same pixels.

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxLookAndFeel.h"

namespace DialogArtwork
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Rectangle;

inline juce::Font embeddedFont (float height, bool bold)
{
    if (auto face = JuxLookAndFeel::getArialTypeface (bold))
        return juce::Font (face).withHeight (height);

    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

inline void drawPlate (Graphics& g, Rectangle<float> r, float corner, Colour top, Colour bottom, Colour rim)
{
    g.setGradientFill (ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (rim);
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
}

/** A dark recess with a shadow under its top edge and a faint light rim. */
inline void drawRecess (Graphics& g, Rectangle<float> r)
{
    g.setColour (Colour (0xff08090a));
    g.fillRoundedRectangle (r, 5.0f);
    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.6f), 0.0f, r.getY(),
                                       juce::Colours::transparentBlack, 0.0f, r.getY() + 8.0f, false));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (r.expanded (0.5f), 5.5f, 1.0f);
}

/** Screws in the corners of a 500 x 444 dialog box. */
inline void drawCornerScrews (Graphics& g)
{
    for (auto p : { juce::Point<float> (16.0f, 16.0f), { 484.0f, 16.0f }, { 16.0f, 428.0f }, { 484.0f, 428.0f } })
    {
        g.setGradientFill (ColourGradient (Colour (0xff9a9ea4), p.x - 3.0f, p.y - 3.0f, Colour (0xff3a3d41), p.x + 3.0f, p.y + 3.0f, false));
        g.fillEllipse (p.x - 4.0f, p.y - 4.0f, 8.0f, 8.0f);
        g.setColour (Colour (0xff1a1b1d));
        g.drawLine (p.x - 2.5f, p.y, p.x + 2.5f, p.y, 1.2f);
    }
}

/** The write dialog's box: a dark rounded plate with a header plate whose rows the dialog
    repeats below itself (the "Destination", "Name" and "Category" rows), a recessed column for
    the bank buttons and a recess for the slot grid. */
inline void drawWriteBackground (Graphics& g)
{
    const Rectangle<float> box (3.0f, 3.0f, 494.0f, 438.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (box.translated (0.0f, 2.0f), 12.0f);
    drawPlate (g, box, 12.0f, Colour (0xff262a30), Colour (0xff121417), Colour (0xff5a5f66));

    // The header plate: its rows 15..45 are the band that the dialog draws again below.
    drawPlate (g, { 40.0f, 10.0f, 440.0f, 72.0f }, 6.0f, Colour (0xff1c1f23), Colour (0xff17191c), Colour (0xff3c4046));
    g.setGradientFill (ColourGradient (Colour (0xff30353b), 0.0f, 15.0f, Colour (0xff22262b), 0.0f, 45.0f, false));
    g.fillRoundedRectangle ({ 46.0f, 15.0f, 430.0f, 30.0f }, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawHorizontalLine (16, 50.0f, 472.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawHorizontalLine (44, 50.0f, 472.0f);

    // Bank button column and slot grid recesses.
    drawRecess (g, { 76.0f, 100.0f, 88.0f, 306.0f });
    drawRecess (g, { 165.0f, 101.0f, 280.0f, 298.0f });

    drawCornerScrews (g);
}

/** The bank manager's panel (also the library browser's): opaque, a dark plate with a header
    band for the switch and the top row of buttons, a recessed column for the bank buttons and a
    recess for the slot grid. */
inline void drawBankBackground (Graphics& g)
{
    g.fillAll (Colour (0xff0b0c0e));
    drawPlate (g, { 2.0f, 2.0f, 496.0f, 440.0f }, 10.0f, Colour (0xff24282d), Colour (0xff111316), Colour (0xff50555c));

    // Header band behind "Use Loaded Data" and the FILE / MIDI / PRESETS buttons.
    drawPlate (g, { 40.0f, 10.0f, 426.0f, 40.0f }, 6.0f, Colour (0xff1c1f23), Colour (0xff16181b), Colour (0xff3c4046));
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawHorizontalLine (11, 46.0f, 460.0f);
    g.setColour (juce::Colour (0xff3c4046));
    g.drawVerticalLine (147, 16.0f, 44.0f);

    drawRecess (g, { 76.0f, 66.0f, 84.0f, 304.0f });
    drawRecess (g, { 165.0f, 65.0f, 280.0f, 334.0f });

    // A short rule between the bank buttons and "Category".
    g.setColour (Colour (0xff3c4046));
    g.drawHorizontalLine (329, 88.0f, 152.0f);

    g.setColour (Colour (0xff8a9099));
    g.setFont (embeddedFont (11.0f, true));
    g.drawText ("PROGRAM BANKS", Rectangle<int> (165, 405, 280, 16), juce::Justification::centred, false);

    drawCornerScrews (g);
}

inline void drawSmallKnob (Graphics& g, juce::Point<float> c, float radius, float angle)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (c.x - radius, c.y - radius + 1.5f, 2.0f * radius, 2.0f * radius);
    g.setGradientFill (ColourGradient (Colour (0xff6a6e74), c.x, c.y - radius, Colour (0xff1d1f22), c.x, c.y + radius, false));
    g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    g.setColour (Colour (0xfff0ece4));
    g.drawLine (c.x, c.y, c.x + std::sin (angle) * radius * 0.85f, c.y - std::cos (angle) * radius * 0.85f, 1.5f);
}

/** The synthesizer: wooden cheeks, a dark control panel with rows of knobs and a lit display,
    and a keyboard of 37 keys. */
inline void drawSynthPicture (Graphics& g)
{
    const float w = 627.0f, h = 241.0f;

    // Cheeks.
    for (auto x : { 0.0f, w - 22.0f })
    {
        g.setGradientFill (ColourGradient (Colour (0xff6b4426), x, 0.0f, Colour (0xff3b2312), x + 22.0f, 0.0f, false));
        g.fillRoundedRectangle ({ x, 4.0f, 22.0f, h - 8.0f }, 5.0f);
        g.setColour (Colour (0x30000000));
        for (float y = 14.0f; y < h - 10.0f; y += 9.0f)
            g.drawHorizontalLine ((int) y, x + 3.0f, x + 19.0f);
    }

    // Body and control panel.
    drawPlate (g, { 22.0f, 10.0f, w - 44.0f, h - 20.0f }, 3.0f, Colour (0xff2e3034), Colour (0xff17181b), Colour (0xff55585e));
    g.setColour (Colour (0xff101113));
    g.fillRect (22.0f, 140.0f, w - 44.0f, 3.0f);

    // Display.
    g.setColour (Colour (0xff050506));
    g.fillRoundedRectangle ({ 40.0f, 26.0f, 70.0f, 30.0f }, 3.0f);
    g.setGradientFill (ColourGradient (Colour (0xffd3e2ae), 0.0f, 30.0f, Colour (0xffa4bb80), 0.0f, 52.0f, false));
    g.fillRect (44.0f, 30.0f, 62.0f, 22.0f);

    // Knob rows, with section lines between groups.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 12; ++col)
        {
            const auto x = 140.0f + (float) col * 37.0f;
            const auto y = 34.0f + (float) row * 36.0f;
            drawSmallKnob (g, { x, y }, row == 0 ? 10.0f : 8.0f, -2.2f + 0.37f * (float) ((col * 7 + row * 3) % 12));
        }

    g.setColour (Colour (0xff5d6168));
    for (auto x : { 269.0f, 417.0f, 528.0f })
        g.drawVerticalLine ((int) x, 22.0f, 128.0f);

    // Buttons with lamps below the display.
    for (int i = 0; i < 4; ++i)
    {
        const Rectangle<float> b (40.0f + (float) i * 18.0f, 72.0f, 14.0f, 10.0f);
        g.setColour (Colour (0xff0b0c0d));
        g.fillRoundedRectangle (b, 2.0f);
        g.setColour (i == 1 ? Colour (0xffff3a26) : Colour (0xff3a3b3e));
        g.fillEllipse (b.getCentreX() - 2.0f, b.getY() - 6.0f, 4.0f, 4.0f);
    }

    // Keyboard.
    const Rectangle<float> keys (36.0f, 150.0f, w - 72.0f, 80.0f);
    const int whiteKeys = 37;
    const float keyWidth = keys.getWidth() / (float) whiteKeys;
    g.setColour (Colour (0xff08090a));
    g.fillRect (keys.expanded (2.0f, 1.0f));

    for (int i = 0; i < whiteKeys; ++i)
    {
        const Rectangle<float> key (keys.getX() + (float) i * keyWidth + 0.5f, keys.getY(), keyWidth - 1.0f, keys.getHeight());
        g.setGradientFill (ColourGradient (Colour (0xffd9d7d2), 0.0f, key.getY(), Colour (0xfff7f6f2), 0.0f, key.getBottom(), false));
        g.fillRect (key);
    }

    for (int i = 0; i < whiteKeys - 1; ++i)
    {
        const int inOctave = i % 7;
        if (inOctave == 2 || inOctave == 6)
            continue;

        const Rectangle<float> key (keys.getX() + ((float) i + 0.68f) * keyWidth, keys.getY(), keyWidth * 0.64f, keys.getHeight() * 0.6f);
        g.setGradientFill (ColourGradient (Colour (0xff050506), 0.0f, key.getY(), Colour (0xff2a2b2e), 0.0f, key.getBottom(), false));
        g.fillRect (key);
    }
}

/** The plug-in maker's mark: a rounded square with a wave, and its name in two lines. */
inline void drawMakerLogo (Graphics& g)
{
    const Rectangle<float> mark (8.0f, 20.0f, 120.0f, 120.0f);
    g.setGradientFill (ColourGradient (Colour (0xff64ccea), mark.getX(), mark.getY(), Colour (0xff1d6f8a), mark.getRight(), mark.getBottom(), false));
    g.fillRoundedRectangle (mark, 22.0f);

    juce::Path wave;
    wave.startNewSubPath (mark.getX() + 16.0f, mark.getCentreY());
    for (int i = 1; i <= 44; ++i)
    {
        const auto t = (float) i / 44.0f;
        wave.lineTo (mark.getX() + 16.0f + t * (mark.getWidth() - 32.0f),
                     mark.getCentreY() - std::sin (t * juce::MathConstants<float>::twoPi * 1.5f) * 30.0f * (1.0f - 0.5f * t));
    }
    g.setColour (juce::Colours::white);
    g.strokePath (wave, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (juce::Colours::white);
    g.setFont (embeddedFont (62.0f, true));
    g.drawText ("VODU", Rectangle<int> (142, 24, 247, 70), juce::Justification::centredLeft, false);
    g.setColour (Colour (0xff64ccea));
    g.setFont (embeddedFont (37.0f, false));
    g.drawText ("DUTTINGS", Rectangle<int> (144, 90, 245, 44), juce::Justification::centredLeft, false);
}

/** The synthesizer's name in wide silver capitals over a thin lit line. */
inline void drawSynthNameLogo (Graphics& g)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (embeddedFont (112.0f, true), "STELVAR", 6.0f, 2.0f, 620.0f, 112.0f, juce::Justification::centred, 1);
    juce::Path text;
    glyphs.createPath (text);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (text, juce::AffineTransform::translation (3.0f, 4.0f));

    ColourGradient silver (Colour (0xfffdfdfd), 0.0f, 14.0f, Colour (0xff8c9096), 0.0f, 108.0f, false);
    silver.addColour (0.52, Colour (0xffc9ccd1));
    silver.addColour (0.55, Colour (0xff9ea2a8));
    g.setGradientFill (silver);
    g.fillPath (text);

    g.setGradientFill (ColourGradient (Colour (0x0064ccea), 6.0f, 0.0f, Colour (0xff64ccea), 316.0f, 0.0f, false));
    g.fillRect (6.0f, 120.0f, 310.0f, 3.0f);
    g.setGradientFill (ColourGradient (Colour (0xff64ccea), 316.0f, 0.0f, Colour (0x0064ccea), 626.0f, 0.0f, false));
    g.fillRect (316.0f, 120.0f, 310.0f, 3.0f);
}

} // namespace DialogArtwork
