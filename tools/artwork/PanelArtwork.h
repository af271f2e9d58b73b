/*
 * Renders the panel images for the artwork tool. draw() looks up an image id in a fixed table and
 * hands the graphics context and bounds to the matching routine. The routines share a few helpers:
 * face and print for text, which only ever use the embedded Arial face; drawPanelMetal for the
 * brushed backdrop under both the front panel and the keyboard strip; and drawCheek for the wooden
 * ends. drawFrontPanel ignores the bounds and works in fixed design pixels. It places each legend
 * by looking up the legend's index with FrontPanelLayout::find. Streaks and grain come from
 * products of sines rather than random numbers, so repeated renders match.
 */
#pragma once

// Artwork of the panels (front panel with its end cheeks, tool bar, advanced panel, keyboard
// strip), drawn for the make_artwork tool through KitArtwork::render.
//
// Unlike the controls, the front panel carries its legends printed on it. They are drawn in the
// embedded "Arial" face only, whose outlines are the same on every machine, so the output stays
// deterministic; the legends sit where the front panel's layout table puts the controls.

#include <juce_graphics/juce_graphics.h>
#include <cmath>
#include "ControlKind.h"
#include "FrontPanelLayout.h"
#include "JuxLookAndFeel.h"
#include "WidgetImage.h"

namespace PanelArtwork
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Rectangle;

namespace Ink
{
    inline const Colour legend  { 0xffd9d3c7 };   // cream print on the dark panel
    inline const Colour title   { 0xfff59b58 };   // the kit's orange
    // rule draws the lines beside section titles and the sub-division lines. faint is used for
    // column heads, scale marks and small captions.
    inline const Colour rule    { 0xff5b5e63 };
    inline const Colour faint   { 0xff8f9298 };
}

// Falls back to the platform font at the same height and weight when no embedded face is
// available. print never reaches that case, but drawSection also calls this to measure title
// widths.
inline juce::Font face (float height, bool bold)
{
    if (auto typeface = JuxLookAndFeel::getArialTypeface (bold))
        return juce::Font (typeface).withHeight (height);

    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

inline void print (Graphics& g, const juce::String& text, Rectangle<float> box, float height, bool bold,
                   Colour colour, juce::Justification justification = juce::Justification::centred,
                   float kerning = 0.06f)
{
    // The check comes before setColour and setFont, so when nothing is drawn, g's colour and font
    // are left as they were.
    if (JuxLookAndFeel::getArialTypeface (bold) == nullptr)
        return;   // no embedded face: no text rather than a machine-dependent one

    g.setColour (colour);
    // The kerning factor is extra spacing as a multiple of the font height. Titles and the maker's
    // mark pass larger factors (0.18 up to 0.6) for widely spaced capitals.
    g.setFont (face (height, bold).withExtraKerningFactor (kerning));
    g.drawText (text, box, justification, false);
}

/** Brushed dark metal: a vertical shade with faint horizontal streaks at fixed places. */
inline void drawPanelMetal (Graphics& g, Rectangle<float> r)
{
    // Both gradient points have x equal to 0, so the shade runs only vertically, from the top edge
    // to the bottom edge of r.
    g.setGradientFill (ColourGradient (Colour (0xff2b2d31), 0.0f, r.getY(), Colour (0xff18191c), 0.0f, r.getBottom(), false));
    g.fillRect (r);

    // A one-pixel streak goes on every third row. The count is the height truncated to an int.
    for (int i = 0; i < (int) r.getHeight(); i += 3)
    {
        // The product of two sines lies in [-1, 1], so shade lies in [0, 1] and the streak alpha
        // in [0.012, 0.026]. For example, at i = 0 shade is 0.5 and alpha is 0.019.
        const auto shade = 0.5f + 0.5f * std::sin ((float) i * 0.37f) * std::sin ((float) i * 0.071f);
        g.setColour (juce::Colours::white.withAlpha (0.012f + 0.014f * shade));
        g.fillRect (r.getX(), r.getY() + (float) i, r.getWidth(), 1.0f);
    }
}

/** A section plate: slightly raised, rounded, with a lit upper edge, a title and a rule. */
inline void drawSection (Graphics& g, Rectangle<float> r, const juce::String& title)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow is the plate shape moved 1.5 pixels down and filled first, so the plate covers
    // all of it except a dark lip along the bottom.
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f), 6.0f);
    g.setGradientFill (ColourGradient (Colour (0xff303237), 0.0f, r.getY(), Colour (0xff1e1f22), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (Colour (0xff45484e));
    // Insetting by half a pixel keeps the 0.8-wide outline inside r.
    g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    // The highlight is inset 6 pixels, the corner radius, so it stays on the straight part of the
    // top edge.
    g.drawLine (r.getX() + 6.0f, r.getY() + 1.0f, r.getRight() - 6.0f, r.getY() + 1.0f, 1.0f);

    // An empty title, like the third front-panel plate, gives a plain plate with no rules.
    if (title.isNotEmpty())
    {
        const auto band = Rectangle<float> (r.getX(), r.getY() + 5.0f, r.getWidth(), 15.0f);
        print (g, title, band, 12.0f, true, Ink::title, juce::Justification::centred, 0.18f);
        // The width is measured with the same face, height and kerning that print used. That lets
        // each rule stop 8 pixels short of the text: the left rule runs from r.x + 10 to the band
        // centre minus half the width minus 8.
        const auto textWidth = face (12.0f, true).withExtraKerningFactor (0.18f).getStringWidthFloat (title);
        g.setColour (Ink::rule);
        const auto y = band.getCentreY();
        g.drawLine (r.getX() + 10.0f, y, band.getCentreX() - textWidth * 0.5f - 8.0f, y, 0.8f);
        g.drawLine (band.getCentreX() + textWidth * 0.5f + 8.0f, y, r.getRight() - 10.0f, y, 0.8f);
    }
}

/** A small heading over a column of controls. */
inline void drawColumnHead (Graphics& g, const juce::String& text, float x, float w, float y)
{
    // The box extends 20 pixels past the column on each side, so a heading wider than its column
    // still centres over it.
    print (g, text, { x - 20.0f, y, w + 40.0f, 12.0f }, 10.0f, true, Ink::faint, juce::Justification::centred, 0.12f);
}

/** The ring of scale marks around a knob's travel. */
inline void drawKnobScale (Graphics& g, Rectangle<float> knob)
{
    const auto c = knob.getCentre();
    // The marks start 2.5 pixels outside the knob's bounding square.
    const auto radius = knob.getWidth() * 0.5f + 2.5f;
    g.setColour (Ink::faint.withAlpha (0.8f));
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven marks run from -150 to +150 degrees in 30-degree steps. Zero degrees points
        // straight up, because x adds the sine and y subtracts the cosine. Marks 0, 5 and 10 (at
        // -150, 0 and +150 degrees) are 4 pixels long and 1.2 thick; the rest are 2.5 long and 0.8
        // thick.
        const auto a = juce::degreesToRadians (-150.0f + 30.0f * (float) i);
        const auto inner = radius, outer = radius + (i % 5 == 0 ? 4.0f : 2.5f);
        g.drawLine (c.x + inner * std::sin (a), c.y - inner * std::cos (a),
                    c.x + outer * std::sin (a), c.y - outer * std::cos (a), i % 5 == 0 ? 1.2f : 0.8f);
    }
}

// index is the key passed to FrontPanelLayout::find, and text is printed centred above that
// control.
struct FrontLegend { int index; const char* text; };

/** What is printed above each front-panel control. */
inline const FrontLegend frontLegends[] = {
    { 17, "RATE" },        { 46, "SYNC" },        { 100, "FINE TUNE" },
    { 47, "SOURCE" },      { 48, "DESTINATION" }, { 49, "SHAPING" },
    { 50, "SOURCE" },      { 51, "DESTINATION" }, { 52, "SHAPING" },
    { 18, "GLIDE RATE" },  { 19, "MOD AMOUNT" },  { 20, "PEDAL AMOUNT" },
    { 21, "FREQUENCY" },   { 22, "FREQUENCY" },
    { 53, "OCTAVE" },      { 54, "OCTAVE" },      { 55, "OCTAVE" },
    { 23, "WAVE" },        { 24, "WAVE" },        { 25, "WAVE" },
    { 56, "1-2 SYNC" },    { 57, "3-1 FM" },      { 58, "3 KB CTRL" },   { 59, "3 FREQ" },
    { 27, "EXTERNAL" },    { 28, "OSC 1" },       { 29, "OSC 2" },       { 30, "OSC 3" },  { 31, "NOISE" },
    { 32, "CUTOFF" },      { 26, "SPACING" },     { 33, "RESONANCE" },   { 35, "KB AMOUNT" }, { 65, "MODE" },
    { 37, "ATTACK" },      { 38, "DECAY" },       { 39, "SUSTAIN" },     { 40, "RELEASE" }, { 34, "AMOUNT" },
    { 41, "ATTACK" },      { 42, "DECAY" },       { 43, "SUSTAIN" },     { 44, "RELEASE" }, { 66, "KB GATE" },
    { 45, "MASTER" },      { 36, "PHONES" },
};

/** Section plates of the front panel in design pixels: x, width and title. */
struct FrontSection { float x, w; const char* title; };
// Every plate gets y 8 and height 428 from drawFrontPanel. Neighbours leave a 4-pixel gap (18 +
// 314 = 332, and the next plate starts at 336). The last plate ends at 1488, inside the 1505-pixel
// panel.
inline const FrontSection frontSections[] = {
    {   18, 314, "MODULATION" },
    {  336, 286, "OSCILLATORS" },
    {  626, 272, "" },
    {  902, 176, "MIXER" },
    { 1082,  96, "FILTER" },
    { 1182, 188, "ENVELOPES" },
    { 1374, 114, "OUTPUT" },
};

inline void drawFrontPanel (Graphics& g)
{
    // The 2x scale means every coordinate below is a design pixel, so the panel fills 3010 by 888
    // pixels of the context. The bounds passed to draw are never used here.
    g.addTransform (juce::AffineTransform::scale (2.0f));
    drawPanelMetal (g, { 0.0f, 0.0f, 1505.0f, 444.0f });

    // The plates go down first, so the rules, heads and legends drawn afterwards sit on top of
    // them.
    for (auto& s : frontSections)
        drawSection (g, { s.x, 8.0f, s.w, 428.0f }, s.title);

    // Sub-divisions and column heads.
    g.setColour (Ink::rule.withAlpha (0.7f));
    // These rules split the lower part of the modulation, oscillator and envelope plates. Each
    // line stays within its plate's x range.
    g.drawLine (28.0f, 343.0f, 322.0f, 343.0f, 0.8f);
    g.drawLine (346.0f, 343.0f, 612.0f, 343.0f, 0.8f);
    g.drawLine (1192.0f, 356.0f, 1360.0f, 356.0f, 0.8f);
    // The arguments are the column's left x, the column width and the top y; the heading centres
    // over the column.
    drawColumnHead (g, "LFO",       49.0f, 66.0f, 30.0f);
    drawColumnHead (g, "MOD WHEEL", 150.0f, 60.0f, 30.0f);
    drawColumnHead (g, "PEDAL",     247.0f, 60.0f, 30.0f);
    drawColumnHead (g, "OSC 1",     342.0f, 60.0f, 30.0f);
    drawColumnHead (g, "OSC 2",     436.0f, 60.0f, 30.0f);
    drawColumnHead (g, "OSC 3",     530.0f, 60.0f, 30.0f);
    drawColumnHead (g, "FILTER",    1204.0f, 44.0f, 30.0f);
    drawColumnHead (g, "VOLUME",    1300.0f, 44.0f, 30.0f);

    // Legends and scale marks from the layout table: each legend just above its control.
    for (auto& legend : frontLegends)
    {
        // Legend indices missing from the layout table are skipped, with neither legend nor scale
        // drawn.
        const auto* row = FrontPanelLayout::find (legend.index);
        if (row == nullptr)
            continue;

        // top is 16 design pixels above the control's top edge, and the legend box spans top − 13
        // to top − 2. For a control at y 100, top is 84 and the legend occupies 71 to 82.
        const auto top = (float) row->y - 16.0f;
        const auto centreX = (float) row->x + (float) row->w * 0.5f;
        const auto isSmallKnob = row->kind == ControlKind::smallKnob;
        const auto isLargeKnob = row->kind == ControlKind::largeKnob;
        // The 90-pixel box is centred on the control's horizontal centre.
        print (g, legend.text, { centreX - 45.0f, top - 13.0f, 90.0f, 11.0f }, 9.5f, true, Ink::legend);

        // The scale ring is centred on a 44- or 66-pixel square whose corner is at the control's x
        // and at top. Controls of other kinds get only the legend.
        if (isSmallKnob)
            drawKnobScale (g, { (float) row->x, top, 44.0f, 44.0f });
        else if (isLargeKnob)
            drawKnobScale (g, { (float) row->x, top, 66.0f, 66.0f });
    }

    // The programme area: display bezel, lamp legend, maker's mark and the touch surface.
    print (g, "PROGRAM", { 703.0f, 46.0f, 123.0f, 12.0f }, 10.0f, true, Ink::faint, juce::Justification::centred, 0.14f);
    // This caption sits to the right of the display window.
    print (g, "MIDI", { 846.0f, 80.0f, 44.0f, 11.0f }, 9.0f, true, Ink::faint);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The display window starts at y 58, exactly where the caption box above it ends.
    g.fillRoundedRectangle (699.0f, 58.0f, 131.0f, 76.0f, 4.0f);

    // The maker's mark is two lines: large cream letters over a small orange line with wide
    // spacing.
    print (g, "STELVAR", { 636.0f, 148.0f, 252.0f, 34.0f }, 30.0f, true, Colour (0xffe9e3d6), juce::Justification::centred, 0.32f);
    print (g, "KORBIX", { 636.0f, 182.0f, 252.0f, 14.0f }, 11.0f, true, Ink::title, juce::Justification::centred, 0.6f);

    print (g, "TOUCH SURFACE", { 647.0f, 216.0f, 241.0f, 12.0f }, 9.5f, true, Ink::legend, juce::Justification::centred, 0.14f);
    // The touch surface sits directly under its caption, from y 234 to 406.
    const Rectangle<float> pad (647.0f, 234.0f, 241.0f, 172.0f);
    g.setColour (juce::Colours::black);
    // The pad expanded by 3 pixels, filled black, leaves a black frame around the pad.
    g.fillRoundedRectangle (pad.expanded (3.0f), 5.0f);
    // The gradient runs diagonally, from the pad's top-left corner to its bottom-right corner.
    g.setGradientFill (ColourGradient (Colour (0xff25262a), pad.getX(), pad.getY(), Colour (0xff0e0f11), pad.getRight(), pad.getBottom(), false));
    g.fillRoundedRectangle (pad, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // Seven vertical lines split the pad into eighths, and five horizontal lines (below) split it
    // into sixths. Every line stops 4 pixels short of the pad's edges.
    for (int i = 1; i < 8; ++i)
        g.drawLine (pad.getX() + pad.getWidth() * (float) i / 8.0f, pad.getY() + 4.0f,
                    pad.getX() + pad.getWidth() * (float) i / 8.0f, pad.getBottom() - 4.0f, 0.6f);
    for (int i = 1; i < 6; ++i)
        g.drawLine (pad.getX() + 4.0f, pad.getY() + pad.getHeight() * (float) i / 6.0f,
                    pad.getRight() - 4.0f, pad.getY() + pad.getHeight() * (float) i / 6.0f, 0.6f);
    // The sheen fades from the top edge to the pad's vertical centre and is transparent below
    // that.
    g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.08f), pad.getX(), pad.getY(),
                                       juce::Colours::transparentWhite, pad.getX(), pad.getCentreY(), false));
    g.fillRoundedRectangle (pad.reduced (2.0f), 3.0f);
    g.setColour (Colour (0xff0a0a0b));
    // This dark strip lies under the pad, from y 407 to 421, partly over the black frame.
    g.fillRect (647.0f, 407.0f, 241.0f, 14.0f);
}

/** A wooden end cheek, grain running down its length. */
inline void drawCheek (Graphics& g, Rectangle<float> r, bool left)
{
    // Both gradient points share y 0, so the shade runs across the cheek's width only.
    g.setGradientFill (ColourGradient (Colour (0xff5a3520), r.getX(), 0.0f, Colour (0xff3a2012), r.getRight(), 0.0f, false));
    g.fillRect (r);
    // Each pixel column gets a stripe whose alpha is 0.10 + 0.22 × grain, so it ranges from 0.10
    // to 0.32.
    for (int i = 0; i < (int) r.getWidth(); ++i)
    {
        const auto x = r.getX() + (float) i;
        const auto grain = 0.5f + 0.5f * std::sin ((float) i * 1.9f + 0.7f) * std::cos ((float) i * 0.53f);
        g.setColour (Colour (0xff1e0f06).withAlpha (0.10f + 0.22f * grain));
        g.fillRect (x, r.getY(), 1.0f, r.getHeight());
    }
    // The top-lit highlight fades out over the first 60 pixels of height.
    g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.10f), 0.0f, r.getY(),
                                       juce::Colours::transparentWhite, 0.0f, r.getY() + 60.0f, false));
    g.fillRect (r);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The 2-pixel dark edge goes on the inner side: the right edge of the left cheek and the left
    // edge of the right cheek.
    g.fillRect (left ? r.getRight() - 2.0f : r.getX(), r.getY(), 2.0f, r.getHeight());
}

inline void drawToolBar (Graphics& g, Rectangle<float> r)
{
    // The drawing here uses 0 for x and y, along with r's bottom and width, so r is expected to
    // start at the origin.
    g.setGradientFill (ColourGradient (Colour (0xff2c2e33), 0.0f, 0.0f, Colour (0xff131417), 0.0f, r.getBottom(), false));
    g.fillRect (r);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (0.0f, 0.0f, r.getWidth(), 1.0f);
    g.setColour (juce::Colours::black);
    // The bottom pixel row is black, and the row just above it is a translucent orange line.
    g.fillRect (0.0f, r.getBottom() - 1.0f, r.getWidth(), 1.0f);
    g.setColour (Ink::title.withAlpha (0.55f));
    g.fillRect (0.0f, r.getBottom() - 2.0f, r.getWidth(), 1.0f);
    // The name box is fixed at x 1340 to 1490 whatever r's width is.
    print (g, "STELVAR KORBIX", { 1340.0f, 0.0f, 150.0f, 22.0f }, 11.0f, true, Ink::faint, juce::Justification::centredRight, 0.25f);
}

inline void drawAdvancedPanel (Graphics& g, Rectangle<float> r)
{
    // Like the tool bar, this assumes r starts at the origin.
    g.setGradientFill (ColourGradient (Colour (0xff26272b), 0.0f, 0.0f, Colour (0xff17181a), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (Colour (0xff3c3f44));
    g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // The highlight sits 1.5 pixels down and is inset 8 pixels, matching the corner radius.
    g.drawLine (8.0f, 1.5f, r.getRight() - 8.0f, 1.5f, 1.0f);
}

inline void drawKeyboardStrip (Graphics& g, Rectangle<float> r)
{
    drawPanelMetal (g, r);
    g.setColour (juce::Colours::black);
    g.fillRect (0.0f, 0.0f, r.getWidth(), 2.0f);

    // Controller pan on the left, key bed in the middle, a small plate on the right.
    const Rectangle<float> controllers (18.0f, 14.0f, 220.0f, 250.0f);
    // The controller pan is a raised rounded plate on the left, shaded top to bottom.
    g.setGradientFill (ColourGradient (Colour (0xff232428), 0.0f, controllers.getY(), Colour (0xff141517), 0.0f, controllers.getBottom(), false));
    g.fillRoundedRectangle (controllers, 6.0f);
    g.setColour (Colour (0xff3d4045));
    g.drawRoundedRectangle (controllers.reduced (0.5f), 6.0f, 1.0f);

    // The key bed is a near-black well with a 2-pixel orange line along its top.
    const Rectangle<float> keyBed (244.0f, 24.0f, 1052.0f, 248.0f);
    g.setColour (Colour (0xff060607));
    g.fillRect (keyBed);
    g.setColour (Ink::title.withAlpha (0.6f));
    g.fillRect (keyBed.getX(), keyBed.getY(), keyBed.getWidth(), 2.0f);

    // The small plate on the right is shaded and outlined like the controller pan.
    const Rectangle<float> plate (1310.0f, 14.0f, 170.0f, 60.0f);
    g.setGradientFill (ColourGradient (Colour (0xff232428), 0.0f, plate.getY(), Colour (0xff17181b), 0.0f, plate.getBottom(), false));
    g.fillRoundedRectangle (plate, 5.0f);
    g.setColour (Colour (0xff3d4045));
    g.drawRoundedRectangle (plate.reduced (0.5f), 5.0f, 1.0f);

    // The cheeks are drawn last so they cover the metal at both ends. The left cheek is 12 pixels
    // wide and the right one 13.
    drawCheek (g, { 0.0f, 0.0f, 12.0f, r.getHeight() }, true);
    drawCheek (g, { r.getWidth() - 13.0f, 0.0f, 13.0f, r.getHeight() }, false);
}

inline void drawWheelWell (Graphics& g, Rectangle<float> r)
{
    // The well is inset 30 pixels horizontally and 20 vertically from r.
    const auto well = r.reduced (30.0f, 20.0f);
    // Six layers at 0.12 alpha, from 18 pixels out down to 3 pixels out, overlap so the darkness
    // builds toward the well. The outermost ring gets one layer (0.12); the ring next to the well
    // gets all six (1 − 0.88⁶ ≈ 0.54). Each layer's corner radius grows with its expansion, which
    // keeps the rings concentric.
    for (int i = 6; i >= 1; --i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        g.fillRoundedRectangle (well.expanded ((float) i * 3.0f), 14.0f + (float) i * 3.0f);
    }
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (well, 14.0f);
}

/** The shadow that the strip's top edge casts: deep over the keys (the piano starts 218 pixels
    into the image), light and soft over the switches, nothing over the plates. */
inline void drawKeyShadow (Graphics& g, Rectangle<float> r)
{
    // The fill starts at 0.85 black, drops to 0.35 a quarter of the way down and reaches clear at
    // the bottom, so most of the darkening sits in the top quarter. It covers x 218 to 1258.
    ColourGradient overKeys (juce::Colours::black.withAlpha (0.85f), 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, r.getBottom(), false);
    overKeys.addColour (0.25, juce::Colours::black.withAlpha (0.35f));
    g.setGradientFill (overKeys);
    g.fillRect (218.0f, 0.0f, 1040.0f, r.getHeight());

    // This shadow is clear at y 8, peaks at 0.3 black at 20% of the height and fades out by the
    // bottom. That keeps it soft over x 64 to 134.
    ColourGradient overSwitches (juce::Colours::transparentBlack, 0.0f, 8.0f, juce::Colours::transparentBlack, 0.0f, r.getBottom(), false);
    overSwitches.addColour (0.2, juce::Colours::black.withAlpha (0.3f));
    g.setGradientFill (overSwitches);
    g.fillRoundedRectangle (64.0f, 8.0f, 70.0f, r.getHeight() - 8.0f, 6.0f);
}

/** Draws one of the panels' images into a fresh image of its table size. */
inline void draw (Graphics& g, WidgetImage::Id id, Rectangle<float> r)
{
    using Draw = void (*) (Graphics&, Rectangle<float>);
    // Lambdas without captures convert to the plain function pointer type. The front-panel entry
    // throws away the bounds, and the cheek entries fix which side they are.
    struct Entry { WidgetImage::Id id; Draw draw; };
    static const Entry entries[] = {
        { WidgetImage::frontPanelBackground, [] (Graphics& c, Rectangle<float>) { drawFrontPanel (c); } },
        { WidgetImage::frontPanelLeftEdge,   [] (Graphics& c, Rectangle<float> b) { drawCheek (c, b, true); } },
        { WidgetImage::frontPanelRightEdge,  [] (Graphics& c, Rectangle<float> b) { drawCheek (c, b, false); } },
        { WidgetImage::toolBarBackground,    drawToolBar },
        { WidgetImage::advancedBackground,   drawAdvancedPanel },
        { WidgetImage::keyboardBackground,   drawKeyboardStrip },
        { WidgetImage::wheelWell,            drawWheelWell },
        { WidgetImage::keyboardShadow,       drawKeyShadow },
    };

    // The scan calls every entry whose id matches. An id that is not in the table draws nothing
    // and leaves g untouched.
    for (auto& e : entries)
        if (e.id == id)
            e.draw (g, r);
}
} // namespace PanelArtwork
