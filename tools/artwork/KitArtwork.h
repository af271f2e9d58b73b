/*
 * Draws each picture of the WidgetImage table into a software-rendered juce::Image and can encode
 * it as PNG. render looks up the id's recipe for size, alpha, frame count, frame step and frame
 * size. It creates a cleared image and switches on the id to a drawing helper. Strip images are
 * drawn frame by frame into cells laid left to right, each clipped to its cell. Panel, display and
 * dialog pictures are handed to PanelArtwork, DisplayArtwork and DialogArtwork. The helpers share
 * the Palette colours and the travelAngle/polar geometry, so knobs, dots and pointers agree on
 * direction.
 */
#pragma once

// The widget kit's artwork, drawn with the framework's graphics classes from the image table in
// WidgetImage. Used by the make_artwork tool, which writes the PNGs into resources/, and by the
// tests, which draw every image again and compare it with the embedded one.
//
// Everything here must stay deterministic: no time, no randomness, no text (fonts differ between
// machines), only paths, gradients and fills of the software renderer. The exceptions are the
// legends printed on the panels (PanelArtwork.h) and the dialogs' lettering (DialogArtwork.h),
// drawn in the embedded face only.

#include <juce_graphics/juce_graphics.h>
#include <cmath>
#include "WidgetImage.h"
#include "DisplayArtwork.h"
#include "PanelArtwork.h"
#include "DialogArtwork.h"

namespace KitArtwork
{
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Path;
using juce::Rectangle;

namespace Palette
{
    // Shared colours: rim is the near-black of outlines, slot bottoms and dark fills, and accent
    // marks lit or selected states on knobs, switches, buttons, check boxes and tabs.
    inline const Colour panel      { 0xff1b1c1e };
    inline const Colour panelDeep  { 0xff101113 };
    inline const Colour metalLight { 0xff8a8e94 };
    inline const Colour metalMid   { 0xff4a4d52 };
    inline const Colour metalDark  { 0xff222427 };
    inline const Colour rim        { 0xff0a0a0b };
    inline const Colour pointer    { 0xfff4f1ea };
    inline const Colour accent     { 0xfff59b58 };  // the kit's orange, as in the value fields
    inline const Colour ledRed     { 0xffff2a1a };
    inline const Colour ledOff     { 0xff3a3b3e };
}

/** Knob angles in radians, clockwise from 12 o'clock: a travel of 300 degrees, ends at 7 and 5. */
inline float travelAngle (float proportion)
{
    // The proportion is clamped first, so 0 gives -150° (7 o'clock), 0.5 gives 0° (12 o'clock), 1
    // gives +150°, and 1.3 still gives +150°.
    return juce::degreesToRadians (-150.0f + 300.0f * juce::jlimit (0.0f, 1.0f, proportion));
}

inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    // With y growing downwards, sin gives the rightward offset and minus cos the upward one: angle
    // 0 lies straight above the centre and π/2 straight to its right.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

inline void softShadow (Graphics& g, juce::Point<float> centre, float radius, float dy)
{
    // Four ellipses are drawn, from radius + 4 down to radius + 1, each at 10% black and shifted
    // dy down. Where they overlap the shadow darkens, to about 34% where all four cover.
    for (int i = 4; i >= 1; --i)
    {
        const auto r = radius + (float) i;
        g.setColour (juce::Colours::black.withAlpha (0.10f));
        g.fillEllipse (centre.x - r, centre.y - r + dy, 2.0f * r, 2.0f * r);
    }
}

/** A continuous knob: knurled dark skirt, brushed cap, cream pointer through the travel. */
inline void drawKnob (Graphics& g, Rectangle<float> area, float proportion)
{
    const auto c = area.getCentre();
    const auto outer = area.getWidth() * 0.5f - 4.0f;   // 24 in a 56 frame
    // The cap is 0.72 of the skirt radius, e.g. 17.28 for a skirt of 24; the knurl and marker sit
    // in the ring between them.
    const auto cap = outer * 0.72f;
    const auto angle = travelAngle (proportion);

    softShadow (g, c, outer, 2.0f);

    // Skirt with a fine knurl.
    g.setGradientFill (ColourGradient (Palette::metalMid, c.x, c.y - outer,
                                       Palette::rim, c.x, c.y + outer, false));
    g.fillEllipse (c.x - outer, c.y - outer, 2.0f * outer, 2.0f * outer);

    // There are 48 radial ticks, 7.5° apart, on the outer 2 pixels of the skirt. cos (a + 0.6)
    // makes the ticks about 34° anticlockwise from 12 the lightest, blended 50% toward metalLight,
    // and those opposite the darkest, at 15%.
    for (int i = 0; i < 48; ++i)
    {
        const auto a = juce::MathConstants<float>::twoPi * (float) i / 48.0f;
        const auto light = 0.5f + 0.5f * std::cos (a + 0.6f);
        g.setColour (Palette::metalDark.interpolatedWith (Palette::metalLight, 0.15f + 0.35f * light));
        g.drawLine ({ polar (c, outer - 2.5f, a), polar (c, outer - 0.5f, a) }, 1.0f);
    }

    g.setColour (Palette::rim);
    g.drawEllipse (c.x - outer, c.y - outer, 2.0f * outer, 2.0f * outer, 1.0f);

    // Skirt marker, continuing the pointer to the edge.
    g.setColour (Palette::accent);
    // The marker runs along the pointer's angle from just outside the cap to just inside the skirt
    // edge, so the position reads even where the cap hides it.
    g.drawLine ({ polar (c, cap + 1.0f, angle), polar (c, outer - 1.0f, angle) }, 2.0f);

    // Cap: a lit top, a darker bottom and a thin bright bevel.
    g.setGradientFill (ColourGradient (Colour (0xff6a6e74), c.x - cap * 0.4f, c.y - cap,
                                       Colour (0xff25272a), c.x + cap * 0.4f, c.y + cap, false));
    g.fillEllipse (c.x - cap, c.y - cap, 2.0f * cap, 2.0f * cap);

    g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.22f), c.x, c.y - cap,
                                       juce::Colours::transparentWhite, c.x, c.y, false));
    // The highlight ellipse covers the upper part of the cap and fades to transparent at the cap's
    // centre line.
    g.fillEllipse (c.x - cap * 0.8f, c.y - cap * 0.95f, 1.6f * cap, 1.1f * cap);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (c.x - cap, c.y - cap, 2.0f * cap, 2.0f * cap, 1.0f);

    // Pointer.
    Path p;
    // The pointer runs from a quarter of the cap radius to 1.5 pixels inside its edge. It is
    // filled twice: first in black one pixel lower as its shadow, then in cream on top.
    p.addLineSegment ({ polar (c, cap * 0.25f, angle), polar (c, cap - 1.5f, angle) }, 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (Palette::pointer);
    g.fillPath (p);
}

/** A stepped selector: a bar knob over its position dots (six, or eight), the current dot lit. */
inline void drawSteppedKnob (Graphics& g, Rectangle<float> area, int position, int positions)
{
    const auto c = area.getCentre();
    const auto dotRadius = area.getWidth() * 0.5f - 3.0f;
    const auto body = dotRadius - 7.0f;
    // The position index is spread over the travel: 6 positions and position 2 give 0.4, which is
    // -30°. A single position goes to 0 so there is no division by zero.
    const auto proportion = positions > 1 ? (float) position / (float) (positions - 1) : 0.0f;
    const auto angle = travelAngle (proportion);

    // The dots are drawn before the body but stay clear of it: they lie 7 pixels outside the body,
    // beyond the 4-pixel shadow ring.
    for (int i = 0; i < positions; ++i)
    {
        const auto a = travelAngle (positions > 1 ? (float) i / (float) (positions - 1) : 0.0f);
        const auto d = polar (c, dotRadius, a);
        g.setColour (i == position ? Palette::accent : Palette::metalMid);
        g.fillEllipse (d.x - 2.0f, d.y - 2.0f, 4.0f, 4.0f);
    }

    softShadow (g, c, body, 2.0f);
    g.setGradientFill (ColourGradient (Palette::metalMid, c.x, c.y - body,
                                       Palette::rim, c.x, c.y + body, false));
    g.fillEllipse (c.x - body, c.y - body, 2.0f * body, 2.0f * body);
    g.setColour (Palette::rim);
    g.drawEllipse (c.x - body, c.y - body, 2.0f * body, 2.0f * body, 1.0f);

    // The bar: a long tapered grip across the body, pointing end marked.
    Path bar;
    // The bar is built around the origin pointing up, toward negative y, with its tip 2 pixels
    // past the body rim. rotation (angle) turns (0, -1) into (sin, -cos), the same direction polar
    // gives, and the translation then moves it onto the centre.
    bar.startNewSubPath (0.0f, -body - 2.0f);
    bar.lineTo (4.5f, -body * 0.2f);
    bar.lineTo (4.0f, body * 0.8f);
    bar.quadraticTo (0.0f, body + 1.0f, -4.0f, body * 0.8f);
    bar.lineTo (-4.5f, -body * 0.2f);
    bar.closeSubPath();
    const auto placed = juce::AffineTransform::rotation (angle).translated (c.x, c.y);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (bar, placed.translated (0.0f, 1.5f));
    g.setGradientFill (ColourGradient (Colour (0xff74787e), c.x - body, c.y - body,
                                       Colour (0xff2c2e31), c.x + body, c.y + body, false));
    g.fillPath (bar, placed);
    g.setColour (Palette::pointer);
    // The cream line from near the centre to the rim marks which end of the symmetric-looking bar
    // points.
    g.drawLine ({ polar (c, body * 0.1f, angle), polar (c, body, angle) }, 2.0f);
}

/** A slide switch: a recessed slot and a ribbed metal thumb at one end. The slot beside the
    thumb is lit orange when on, so both states read at a glance. */
inline void drawSlideSwitch (Graphics& g, Rectangle<float> area, bool on, bool vertical)
{
    // The slot is the area less 30% across and 8% along. For a 40 × 20 horizontal area that is
    // 33.6 × 8, with corners of 8 × 0.25 = 2.
    const auto slot = vertical ? area.reduced (area.getWidth() * 0.3f, area.getHeight() * 0.08f)
                               : area.reduced (area.getWidth() * 0.08f, area.getHeight() * 0.3f);
    const auto corner = juce::jmin (slot.getWidth(), slot.getHeight()) * 0.25f;

    g.setColour (Palette::rim);
    g.fillRoundedRectangle (slot, corner);
    g.setColour (Colour (0xff3c3f44));
    g.drawRoundedRectangle (slot.expanded (1.0f), corner + 1.0f, 1.0f);

    const auto along = vertical ? slot.getHeight() : slot.getWidth();
    // The thumb covers half the slot, so the lit or dark remainder is the other half.
    const auto thumbLength = along * 0.5f;
    auto thumb = vertical ? slot.withHeight (thumbLength) : slot.withWidth (thumbLength);
    auto lit = thumb;

    // On: the thumb rests at the right (or the top) and the slot it left glows.
    if (vertical)
    {
        // When off, the thumb sits at the bottom (or the left), and the half it leaves is filled
        // dark grey instead of orange.
        thumb = on ? thumb.withY (slot.getY()) : thumb.withY (slot.getBottom() - thumbLength);
        lit = on ? slot.withTop (thumb.getBottom()) : slot.withBottom (thumb.getY());
    }
    else
    {
        thumb = on ? thumb.withX (slot.getRight() - thumbLength) : thumb.withX (slot.getX());
        lit = on ? slot.withRight (thumb.getX()) : slot.withLeft (thumb.getRight());
    }

    // The fill is inset 2 pixels so a dark edge of the slot stays visible around it.
    lit = lit.reduced (2.0f);
    g.setColour (on ? Palette::accent : Colour (0xff2a2c30));
    g.fillRoundedRectangle (lit, corner * 0.6f);
    if (on)
    {
        // The 25% orange halo is drawn after the fill and 1.5 pixels larger, so it overlays the
        // lit part and spills onto the slot edge.
        g.setColour (Palette::accent.withAlpha (0.25f));
        g.fillRoundedRectangle (lit.expanded (1.5f), corner);
    }

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (thumb.translated (0.0f, 2.0f), corner);
    // The gradient runs across the thumb's short side: left to right on a vertical thumb, top to
    // bottom on a horizontal one.
    g.setGradientFill (vertical
        ? ColourGradient (Colour (0xffb9bdc3), thumb.getX(), thumb.getY(), Colour (0xff55595f), thumb.getRight(), thumb.getY(), false)
        : ColourGradient (Colour (0xffb9bdc3), thumb.getX(), thumb.getY(), Colour (0xff55595f), thumb.getX(), thumb.getBottom(), false));
    g.fillRoundedRectangle (thumb, corner);
    g.setColour (Palette::rim);
    g.drawRoundedRectangle (thumb, corner, 1.0f);

    g.setColour (Colour (0xff3a3d42));
    // Five grip ribs sit at −24% to +24% of the thumb's length from its centre (steps of 12%),
    // each crossing the thumb with a 3-pixel margin.
    for (int i = -2; i <= 2; ++i)
    {
        const auto o = (float) i * (vertical ? thumb.getHeight() : thumb.getWidth()) * 0.12f;
        if (vertical)
            g.drawLine (thumb.getX() + 3.0f, thumb.getCentreY() + o, thumb.getRight() - 3.0f, thumb.getCentreY() + o, 1.0f);
        else
            g.drawLine (thumb.getCentreX() + o, thumb.getY() + 3.0f, thumb.getCentreX() + o, thumb.getBottom() - 3.0f, 1.0f);
    }
}

/** A rounded push button face; pressed sinks in, with the light from below. */
inline void drawPushButton (Graphics& g, Rectangle<float> area, bool pressed, Colour top, Colour bottom)
{
    const auto r = area.reduced (0.5f);
    g.setColour (Palette::rim);
    g.fillRoundedRectangle (r, 3.0f);

    const auto face = r.reduced (1.0f);
    // Pressed swaps the light: the darkened bottom colour is at the top and the darkened top
    // colour at the bottom.
    if (pressed)
        g.setGradientFill (ColourGradient (bottom.darker (0.4f), 0.0f, face.getY(), top.darker (0.3f), 0.0f, face.getBottom(), false));
    else
        g.setGradientFill (ColourGradient (top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false));
    g.fillRoundedRectangle (face, 2.5f);

    if (pressed)
    {
        // Sunk in: a shadow under the top edge and the rim lit in the kit's orange.
        g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.6f), 0.0f, face.getY(),
                                           juce::Colours::transparentBlack, 0.0f, face.getY() + 4.0f, false));
        // In the pressed state, a black shadow fading over 4 pixels below the top edge is laid
        // over the face before the orange rim.
        g.fillRoundedRectangle (face, 2.5f);
        g.setColour (Palette::accent.withAlpha (0.55f));
        g.drawRoundedRectangle (face.reduced (0.5f), 2.5f, 1.0f);
    }
    else
    {
        // When up, a faint white line along the top edge catches the light.
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.drawLine (face.getX() + 2.0f, face.getY() + 0.5f, face.getRight() - 2.0f, face.getY() + 0.5f, 1.0f);
    }
}

inline void drawLamp (Graphics& g, Rectangle<float> area, bool on)
{
    g.setColour (Palette::rim);
    g.fillRoundedRectangle (area, 2.0f);
    const auto lens = area.reduced (1.0f);
    if (on)
    {
        // The last argument true makes this radial: pale at a point 1 pixel above the lens centre,
        // reaching ledRed at the distance to the lens's left edge, i.e. half its width.
        g.setGradientFill (ColourGradient (Colour (0xffffb0a0), lens.getCentreX(), lens.getCentreY() - 1.0f,
                                           Palette::ledRed, lens.getX(), lens.getCentreY(), true));
    }
    else
    {
        g.setGradientFill (ColourGradient (Colour (0xff54565a), lens.getCentreX(), lens.getY(),
                                           Colour (0xff2a2b2e), lens.getCentreX(), lens.getBottom(), false));
    }
    g.fillRoundedRectangle (lens, 1.5f);
}

inline void drawCheckBox (Graphics& g, Rectangle<float> box, bool on)
{
    g.setColour (Palette::panelDeep);
    g.fillRoundedRectangle (box, 1.5f);
    g.setColour (Colour (0xff9a9ea4));
    g.drawRoundedRectangle (box.reduced (0.5f), 1.5f, 1.0f);

    if (on)
    {
        Path tick;
        // The tick runs from the left middle down to 42% of the width at the bottom, then up to
        // the top-right corner.
        tick.startNewSubPath (box.getX() + 2.5f, box.getCentreY());
        tick.lineTo (box.getX() + box.getWidth() * 0.42f, box.getBottom() - 2.5f);
        tick.lineTo (box.getRight() - 2.0f, box.getY() + 2.0f);
        g.setColour (Palette::accent);
        g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

inline void drawTriangle (Graphics& g, Rectangle<float> area, bool pointsDown, Colour colour)
{
    Path t;
    if (pointsDown)
        t.addTriangle (area.getX(), area.getY(), area.getRight(), area.getY(), area.getCentreX(), area.getBottom());
    else
        t.addTriangle (area.getX(), area.getBottom(), area.getRight(), area.getBottom(), area.getCentreX(), area.getY());
    g.setColour (colour);
    g.fillPath (t);
}

inline void drawRecess (Graphics& g, Rectangle<float> area, float corner)
{
    g.setColour (Palette::panelDeep);
    g.fillRoundedRectangle (area, corner);
    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.6f), 0.0f, area.getY(),
                                       juce::Colours::transparentBlack, 0.0f, area.getY() + 4.0f, false));
    g.fillRoundedRectangle (area, corner);
    g.setColour (Colour (0xff3a3c40));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

/** A white piano key, up or held down (shorter lip, shaded top). */
inline void drawWhiteKey (Graphics& g, Rectangle<float> key, bool down)
{
    g.setGradientFill (ColourGradient (down ? Colour (0xffcfcabd) : Colour (0xfff7f4ec), 0.0f, key.getY(),
                                       down ? Colour (0xffbdb7a8) : Colour (0xffe6e1d4), 0.0f, key.getBottom(), false));
    g.fillRect (key);

    // A held key shows a 4-pixel front lip instead of 9, as if tilted down, and a 30-pixel shadow
    // under its top.
    const auto lip = down ? 4.0f : 9.0f;
    g.setGradientFill (ColourGradient (Colour (0xffd8d2c4), 0.0f, key.getBottom() - lip,
                                       Colour (0xff9c968a), 0.0f, key.getBottom(), false));
    g.fillRect (key.withTop (key.getBottom() - lip));

    if (down)
    {
        g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.35f), 0.0f, key.getY(),
                                           juce::Colours::transparentBlack, 0.0f, key.getY() + 30.0f, false));
        g.fillRect (key.withHeight (30.0f));
    }

    g.setColour (Colour (0xff5a5750));
    g.drawLine (key.getX() + 0.5f, key.getY(), key.getX() + 0.5f, key.getBottom(), 1.0f);
    g.drawLine (key.getRight() - 0.5f, key.getY(), key.getRight() - 0.5f, key.getBottom(), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    // The white highlight on the left side stops at the lip so it does not run over the lip's
    // gradient.
    g.drawLine (key.getX() + 1.5f, key.getY(), key.getX() + 1.5f, key.getBottom() - lip, 1.0f);
}

inline void drawBlackKey (Graphics& g, Rectangle<float> key, bool down)
{
    g.setColour (Colour (0xff050505));
    g.fillRect (key);

    // The face is inset 3 pixels on each side and ends 11 pixels above the bottom, or 5 when down.
    // Below it, the gradient strip forms the key's front.
    const auto face = key.reduced (3.0f, 0.0f).withTrimmedBottom (down ? 5.0f : 11.0f);
    g.setGradientFill (ColourGradient (down ? Colour (0xff18181a) : Colour (0xff2c2c30), 0.0f, face.getY(),
                                       down ? Colour (0xff0c0c0d) : Colour (0xff151517), 0.0f, face.getBottom(), false));
    g.fillRect (face);

    g.setGradientFill (ColourGradient (Colour (0xff4a4a50), 0.0f, face.getBottom(),
                                       Colour (0xff101012), 0.0f, key.getBottom(), false));
    g.fillRect (key.withTop (face.getBottom()).reduced (1.0f, 0.0f));

    g.setColour (juce::Colours::white.withAlpha (down ? 0.06f : 0.14f));
    // A 2-pixel sheen on the face's left edge, weaker when down.
    g.fillRect (face.withWidth (2.0f));
}

/** One picture of the wheel: a ribbed cylinder in its slot; the white mark runs from the
    bottom (picture 0) to the top (the last picture). */
inline void drawWheel (Graphics& g, Rectangle<float> area, float proportion)
{
    g.setColour (juce::Colours::black);
    g.fillRect (area);

    // The gradient is dark at both sides and light in the middle, which makes the inset rectangle
    // read as a cylinder lying across the width.
    const auto wheel = area.reduced (4.0f, 3.0f);
    ColourGradient shade (Colour (0xff121315), wheel.getX(), 0.0f, Colour (0xff121315), wheel.getRight(), 0.0f, false);
    shade.addColour (0.5, Colour (0xff55585d));
    g.setGradientFill (shade);
    g.fillRect (wheel);

    // Ribs that roll with the wheel: spaced by the cosine of the angle on the cylinder.
    const auto turn = proportion * 2.4f;
    for (int i = 0; i < 36; ++i)
    {
        const auto a = -1.5f + (float) i * 0.1f + std::fmod (turn, 0.1f);
        // There are 36 candidate angles from about -1.5 up to about 2.1. Only those strictly
        // inside ±1.5 radians are drawn, so a rib exactly on -1.5 with zero offset is skipped.
        // Projecting by sin crowds the ribs toward the top and bottom edges.
        if (a <= -1.5f || a >= 1.5f)
            continue;
        const auto y = wheel.getCentreY() - std::sin (a) * wheel.getHeight() * 0.5f;
        g.setColour (juce::Colours::black.withAlpha (0.25f + 0.35f * std::cos (a)));
        g.drawLine (wheel.getX() + 1.0f, y, wheel.getRight() - 1.0f, y, 1.0f);
    }

    // Proportion 0 gives -1.2 radians, below the centre since minus sin is positive, and 1 gives
    // +1.2 above it. Its opacity falls from 1.0 at the centre to about 0.68 at either end (cos 1.2
    // ≈ 0.36).
    const auto markAngle = -1.2f + 2.4f * proportion;
    const auto markY = wheel.getCentreY() - std::sin (markAngle) * wheel.getHeight() * 0.5f;
    g.setColour (Palette::pointer.withAlpha (0.5f + 0.5f * std::cos (markAngle)));
    g.fillRect (wheel.getX() + 1.0f, markY - 1.5f, wheel.getWidth() - 2.0f, 3.0f);

    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.8f), 0.0f, wheel.getY(),
                                       juce::Colours::transparentBlack, 0.0f, wheel.getY() + 18.0f, false));
    // Dark fades 18 pixels deep at the top and bottom darken the wheel where it turns away into
    // the slot.
    g.fillRect (wheel.withHeight (18.0f));
    g.setGradientFill (ColourGradient (juce::Colours::transparentBlack, 0.0f, wheel.getBottom() - 18.0f,
                                       juce::Colours::black.withAlpha (0.8f), 0.0f, wheel.getBottom(), false));
    g.fillRect (wheel.withTop (wheel.getBottom() - 18.0f));
}

/** The miniature 128-note keyboard, 25 pixels an octave. Key edges are snapped to whole
    pixels: at three and a half pixels a key, smoothed edges would turn the picture grey. */
inline void drawMiniKeyboard (Graphics& g, Rectangle<int> area)
{
    g.fillAll (Colour (0xff202022));
    // The left edge of white key w is at round (w × 25 / 7): w 1 → 4, w 2 → 7, w 7 → 25, so every
    // seven white keys span exactly 25 pixels.
    const auto edge = [&] (int whiteKey) { return area.getX() + juce::roundToInt ((float) whiteKey * 25.0f / 7.0f); };
    // Indexed by white-key position from C: C, D, F, G and A have a black key after them; E and B
    // do not.
    static const bool blackAfterWhite[] = { true, true, false, true, true, true, false };
    const int whiteKeys = 75;   // the white keys among notes 0 to 127, which end on a G

    for (int w = 0; w < whiteKeys; ++w)
    {
        g.setColour (Colour (0xffeeeae0));
        // Each key is one pixel narrower than its edge spacing, so the background shows as a
        // divider between keys.
        g.fillRect (edge (w), area.getY() + 1, edge (w + 1) - edge (w) - 1, area.getHeight() - 2);
    }

    // w + 1 < whiteKeys leaves out a black key after the last white key, the G at note 127. Each
    // black key is 2 pixels wide, centred over the divider and 60% of the height.
    for (int w = 0; w + 1 < whiteKeys; ++w)
    {
        if (! blackAfterWhite[w % 7])
            continue;
        g.setColour (Colour (0xff0c0c0d));
        g.fillRect (edge (w + 1) - 1, area.getY() + 1, 2, area.getHeight() * 6 / 10);
    }
}

//==============================================================================
/** Draws one image of the table. */
inline juce::Image render (WidgetImage::Id id)
{
    const auto& s = WidgetImage::recipe (id);
    // The image starts cleared and uses the software renderer, so the pixels depend only on this
    // code and not on the machine's graphics back end.
    juce::Image image (s.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, s.width, s.height, true,
                       juce::SoftwareImageType());
    Graphics g (image);

    // Each frame is drawn clipped to its own cell, so no frame bleeds into its neighbour.
    auto forEachFrame = [&] (auto&& drawOne)
    {
        for (int f = 0; f < s.frames; ++f)
        {
            // Each frame's clip is restored on leaving the scope; without this the clips would
            // accumulate and every frame after the first would be clipped away.
            const juce::Graphics::ScopedSaveState saved (g);
            // Cells sit at multiples of s.step along the top, so frames may be spaced wider than
            // they are drawn, as with pinToggle.
            const auto cell = Rectangle<int> (f * s.step, 0, s.frameWidth, s.frameHeight);
            g.reduceClipRegion (cell);
            drawOne (f, cell.toFloat());
        }
    };

    using namespace WidgetImage;
    switch (id)
    {
        case knobStrip:
            // The proportion is frame / (frames − 1): frame 0 points to 7 o'clock and the last
            // frame to 5 o'clock.
            forEachFrame ([&] (int f, Rectangle<float> r) { drawKnob (g, r, (float) f / (float) (s.frames - 1)); });
            break;

        case steppedKnobStrip:
        case selectorKnobStrip:
            // The frame index is the position and the frame count is the number of positions, so
            // each stepped image has one dot per frame.
            forEachFrame ([&] (int f, Rectangle<float> r) { drawSteppedKnob (g, r, f, s.frames); });
            break;

        case valueField:
            drawRecess (g, image.getBounds().toFloat(), 3.0f);
            break;

        case dropDownArrow:
        {
            const auto r = image.getBounds().toFloat();
            drawPushButton (g, r, false, Colour (0xff46494e), Colour (0xff222427));
            // An 8 × 5 downward orange triangle is centred on a button face.
            drawTriangle (g, r.withSizeKeepingCentre (8.0f, 5.0f), true, Palette::accent);
            break;
        }

        case filterModeSwitch:
        case horizontalSwitch:
            // Frame 1 draws the on state; every other frame draws off.
            forEachFrame ([&] (int f, Rectangle<float> r) { drawSlideSwitch (g, r.reduced (4.0f), f == 1, false); });
            break;

        case verticalSwitch:
            forEachFrame ([&] (int f, Rectangle<float> r) { drawSlideSwitch (g, r.reduced (4.0f), f == 1, true); });
            break;

        case plateSwitch:
            forEachFrame ([&] (int f, Rectangle<float> r)
            {
                g.setColour (Colour (0xff191a1c));
                // The plate variant draws a dark rounded plate first, then a horizontal switch
                // inset 8 by 6 on top.
                g.fillRoundedRectangle (r.reduced (1.0f), 6.0f);
                g.setColour (Colour (0xff34363a));
                g.drawRoundedRectangle (r.reduced (1.5f), 6.0f, 1.0f);
                drawSlideSwitch (g, r.reduced (8.0f, 6.0f), f == 1, false);
            });
            break;

        case smallPushButton:
            forEachFrame ([&] (int f, Rectangle<float> r) { drawPushButton (g, r, f == 1, Colour (0xff55595f), Colour (0xff26282b)); });
            break;

        case tabButton:
            forEachFrame ([&] (int f, Rectangle<float> r)
            {
                drawPushButton (g, r, f == 1, Colour (0xff4b4e53), Colour (0xff1f2023));
                if (f == 1)
                {
                    g.setColour (Palette::accent);
                    // The selected tab gets a 2-pixel orange underline, 3 pixels above the bottom
                    // and inset 4 at each side.
                    g.fillRect (r.reduced (4.0f, 0.0f).withTop (r.getBottom() - 3.0f).withHeight (2.0f));
                }
            });
            break;

        case pinToggle:
            // The on picture starts at 15 but the image ends at 28: both lamps fit in 13 pixels.
            forEachFrame ([&] (int f, Rectangle<float> r) { drawLamp (g, r.withWidth (13.0f).reduced (0.5f, 0.5f), f == 1); });
            break;

        case checkBoxOff:
        case checkBoxOn:
            // The two ids draw the same 11 × 11 box at x 2 and differ only in the tick.
            drawCheckBox (g, Rectangle<float> (2.0f, 0.0f, 11.0f, 11.0f), id == checkBoxOn);
            break;

        case envelopeBackground:
        {
            const auto r = image.getBounds().toFloat();
            g.setColour (Palette::rim);
            g.fillRoundedRectangle (r, 5.0f);
            g.setGradientFill (ColourGradient (Colour (0xff1d1a14), 0.0f, 0.0f, Colour (0xff0d0c0a), 0.0f, r.getBottom(), false));
            g.fillRoundedRectangle (r.reduced (2.0f), 4.0f);
            g.setColour (Colour (0xff3b362c));
            g.drawRoundedRectangle (r.reduced (2.5f), 4.0f, 1.0f);
            g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, 4.0f,
                                               juce::Colours::transparentWhite, 0.0f, r.getHeight() * 0.45f, false));
            // The faint white fade covers the top 45% of the inner area.
            g.fillRoundedRectangle (r.reduced (4.0f), 3.0f);
            break;
        }

        case envelopeOverlay:
        {
            // Drawn in white at low opacity over the curve: a frame and the stage divisions.
            const auto r = image.getBounds().toFloat().reduced (1.0f);
            g.setColour (juce::Colours::white);
            g.drawRect (r, 1.0f);
            // The overlay has seven vertical lines, making eight columns, and three horizontal
            // lines, making four rows, all 0.6 wide.
            for (int i = 1; i < 8; ++i)
            {
                const auto x = r.getX() + r.getWidth() * (float) i / 8.0f;
                g.drawLine (x, r.getY(), x, r.getBottom(), 0.6f);
            }
            for (int i = 1; i < 4; ++i)
            {
                const auto y = r.getY() + r.getHeight() * (float) i / 4.0f;
                g.drawLine (r.getX(), y, r.getRight(), y, 0.6f);
            }
            break;
        }

        case gridRowSeparator:
        {
            // The grey middle row is transparent at both ends and solid from 10% to 90% of the
            // width. With the black rows above and below, it reads as a groove that fades out at
            // its ends.
            ColourGradient line (Colour (0x00606368), 0.0f, 0.0f, Colour (0x00606368), (float) s.width, 0.0f, false);
            line.addColour (0.1, Colour (0xff606368));
            line.addColour (0.9, Colour (0xff606368));
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.fillRect (0, 0, s.width, 1);
            g.setGradientFill (line);
            g.fillRect (0, 1, s.width, 1);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.fillRect (0, 2, s.width, 1);
            break;
        }

        case gridScrollTrack:
        {
            // The groove sits in a 29-pixel column, inset 7 across and 2 along, so it is 15 wide.
            const auto groove = Rectangle<float> (0.0f, 0.0f, 29.0f, (float) s.height).reduced (7.0f, 2.0f);
            drawRecess (g, groove, 4.0f);
            break;
        }

        case gridScrollThumb:
        {
            const auto r = Rectangle<float> (0.0f, 0.0f, 18.0f, 31.0f).reduced (1.0f);
            drawPushButton (g, r, false, Colour (0xff8c9096), Colour (0xff44474c));
            g.setColour (Colour (0xff2a2c30));
            for (int i = -1; i <= 1; ++i)
                g.drawLine (r.getX() + 4.0f, r.getCentreY() + 3.0f * (float) i, r.getRight() - 4.0f, r.getCentreY() + 3.0f * (float) i, 1.0f);
            break;
        }

        case lcdBackground:
            DisplayArtwork::drawProgramDisplayFace (g, image.getBounds().toFloat());
            break;

        case checkButOn:
        case checkButOff:
        case checkButPressed:
        {
            const auto r = image.getBounds().toFloat().reduced (0.5f);
            // The pressed picture is a plain grey inset plate; on and off are the red and grey
            // lamp.
            if (id == checkButPressed)
            {
                g.setColour (Palette::rim);
                g.fillRoundedRectangle (r, 2.0f);
                g.setColour (Colour (0xff6a6c70));
                g.fillRoundedRectangle (r.reduced (1.5f), 1.5f);
            }
            else
            {
                drawLamp (g, r, id == checkButOn);
            }
            break;
        }

        case rateSliderBar:
        case rateSliderPressed:
        {
            const auto pressed = id == rateSliderPressed;
            // The track fills the gap between two 18-pixel buttons at x 0 and x 182. It is split
            // into ten segments by nine dark lines.
            const auto track = Rectangle<float> (18.0f, 1.0f, 164.0f, 16.0f);
            g.setColour (Palette::rim);
            g.fillRect (image.getBounds());
            g.setGradientFill (ColourGradient (Colour (0xffffc48a), 0.0f, track.getY(), Colour (0xffc4621e), 0.0f, track.getBottom(), false));
            g.fillRect (track);
            for (int i = 1; i < 10; ++i)
            {
                g.setColour (juce::Colours::black.withAlpha (0.25f));
                g.fillRect (track.getX() + track.getWidth() * (float) i / 10.0f, track.getY(), 1.0f, track.getHeight());
            }

            for (auto x : { 0.0f, 182.0f })
            {
                const auto button = Rectangle<float> (x, 0.0f, 18.0f, 18.0f);
                drawPushButton (g, button, pressed, Colour (0xff5a5e64), Colour (0xff26282b));
                // Pressed sinks both buttons and nudges the signs half a pixel right and down;
                // only the right button gets the vertical bar that makes a plus.
                const auto sign = button.withSizeKeepingCentre (8.0f, 2.0f).translated (pressed ? 0.5f : 0.0f, pressed ? 0.5f : 0.0f);
                g.setColour (Palette::pointer);
                g.fillRect (sign);
                if (x > 0.0f)
                    g.fillRect (sign.withSizeKeepingCentre (2.0f, 8.0f));
            }
            break;
        }

        case whiteKeyUp:
        case whiteKeyDown:
            drawWhiteKey (g, image.getBounds().toFloat(), id == whiteKeyDown);
            break;

        case blackKeyUp:
        case blackKeyDown:
            drawBlackKey (g, image.getBounds().toFloat(), id == blackKeyDown);
            break;

        case keyShadowLeft:
        case keyShadowRight:
        {
            // The black key's shadow on the white keys: darkest next to the key.
            const auto dark = juce::Colours::black.withAlpha (0.45f);
            const auto w = (float) s.width;
            // keyShadowLeft is darkest at its right edge and keyShadowRight at its left edge, so
            // each darkens the side that touches the black key.
            g.setGradientFill (id == keyShadowLeft
                ? ColourGradient (juce::Colours::transparentBlack, 0.0f, 0.0f, dark, w, 0.0f, false)
                : ColourGradient (dark, 0.0f, 0.0f, juce::Colours::transparentBlack, w, 0.0f, false));
            g.fillRect (image.getBounds());
            break;
        }

        case wheelStrip:
            // As with the knob, frame 0 puts the mark at the bottom and the last frame at the top.
            forEachFrame ([&] (int f, Rectangle<float> r) { drawWheel (g, r, (float) f / (float) (s.frames - 1)); });
            break;

        case octaveKeyboard:
            drawMiniKeyboard (g, image.getBounds());
            break;

        case frontPanelBackground:
        case frontPanelLeftEdge:
        case frontPanelRightEdge:
        case toolBarBackground:
        case advancedBackground:
        case keyboardBackground:
        case wheelWell:
        case keyboardShadow:
            PanelArtwork::draw (g, id, image.getBounds().toFloat());
            break;

        case writeBackground:  DialogArtwork::drawWriteBackground (g); break;
        case synthPicture:     DialogArtwork::drawSynthPicture (g); break;
        case makerLogo:        DialogArtwork::drawMakerLogo (g); break;
        case synthNameLogo:    DialogArtwork::drawSynthNameLogo (g); break;
        case bankBackground:   DialogArtwork::drawBankBackground (g); break;

        // Nothing is drawn for this id, so the cleared image is returned.
        case numImages:
            break;
    }

    return image;
}

/** The PNG bytes of an image of the table. */
inline juce::MemoryBlock renderPng (WidgetImage::Id id)
{
    juce::MemoryOutputStream out;
    // The rendered image is encoded as PNG into an in-memory stream, whose block holds the bytes
    // that are returned.
    juce::PNGImageFormat().writeImageToStream (render (id), out);
    return out.getMemoryBlock();
}
} // namespace KitArtwork
