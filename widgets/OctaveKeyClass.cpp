/*
 * Draws the keyboard picture and dims everything outside a 24-note window starting at note. The
 * window's edges come from notePosition in picture pixels times the scale. Clicks and drags turn x
 * into an unscaled position, find the white-key note there with whiteKeyNoteAt, store it through
 * setNote and broadcast.
 */
#include "OctaveKeyClass.h"
#include "WidgetScale.h"

namespace
{
    constexpr int octavePixels = 25;

    // Picture x of each note of an octave; the steps are uneven, and B lies past the next C.
    constexpr int noteOffsets[12] = { 0, 4, 6, 9, 10, 11, 14, 16, 20, 22, 23, 26 };

    // What to add to a white-key count within an octave to reach its note (C D E F G A B).
    constexpr int whiteKeySteps[7] = { 0, 1, 2, 2, 3, 4, 5 };

    constexpr float whiteKeyPixels = 3.573f;
    constexpr float windowMargin = 25.0f;
    constexpr juce::uint32 dimColour = 0x66000000;
    constexpr float dimmedRightWidth = 270.0f;
}

OctaveKeyClass::OctaveKeyClass()
{
    picture = WidgetImage::get (WidgetImage::octaveKeyboard);
    setSize (pictureWidth, pictureHeight);
    setOpaque (true);
}

OctaveKeyClass::~OctaveKeyClass() = default;

int OctaveKeyClass::notePosition (int n) noexcept
{
    // Note 14 gives 25 × 1 + 6 = 31. Negative notes take only the octave term, which truncates
    // toward zero.
    return octavePixels * (n / 12) + (n >= 0 ? noteOffsets[n % 12] : 0);
}

int OctaveKeyClass::whiteKeyNoteAt (float position) noexcept
{
    // u counts white keys. For example, u 8.5 gives octave 1 and c 1, so (int) (8.5 + 1) + 5 = 14,
    // the D of the second octave.
    const auto u = position / whiteKeyPixels;
    const auto octave = (int) (u / 7.0f);
    const auto c = (int) (u - 7.0f * (float) octave);
    const auto step = juce::isPositiveAndBelow (c, 7) ? whiteKeySteps[c] : 0;

    return (int) (u + (float) step) + 5 * octave;
}

void OctaveKeyClass::setNote (int newNote)
{
    note = juce::jlimit (0, 127, newNote);
    repaint();
}

void OctaveKeyClass::setScale (float newScale, int x, int y, int width, int height)
{
    scale = newScale;
    setBounds (WidgetScale::apply (juce::Rectangle<int> (x, y, width, height).toFloat(), scale));
    repaint();
}

std::pair<juce::Rectangle<int>, juce::Rectangle<int>> OctaveKeyClass::getDimmedAreas() const noexcept
{
    using WidgetScale::apply;

    const auto h = apply ((float) pictureHeight, scale);
    // note + 24 may pass 127; notePosition still answers, and the right area then starts past the
    // picture's 269 pixels.
    const auto rightX = juce::jmax (0, apply ((float) notePosition (note + windowNotes), scale));
    const auto rightW = juce::roundToInt (dimmedRightWidth * scale);

    return { { rightX, 0, rightW, h },
             { 0, 0, apply ((float) notePosition (note), scale), h } };
}

void OctaveKeyClass::paint (juce::Graphics& g)
{
    using WidgetScale::apply;

    if (picture.isValid())
        g.drawImage (picture, 0, 0, apply ((float) pictureWidth, scale), apply ((float) pictureHeight, scale),
                     0, 0, picture.getWidth(), picture.getHeight());

    g.setColour (juce::Colour (dimColour));
    const auto [right, left] = getDimmedAreas();
    g.fillRect (right);
    g.fillRect (left);
}

void OctaveKeyClass::pickAt (int x)
{
    // A zero or negative scale is rejected before it is used as a divisor.
    if (x < 0 || x > getWidth() || scale <= 0.0f)
        return;

    const auto v = (float) x / scale - windowMargin * scale;
    setNote (whiteKeyNoteAt (v));
    // Sent on every pick, even when the note has not changed.
    sendChangeMessage();
}

void OctaveKeyClass::mouseDown (const juce::MouseEvent& e)
{
    pickAt (e.x);
}

void OctaveKeyClass::mouseDrag (const juce::MouseEvent& e)
{
    pickAt (e.x);
}
