#include "PianoPad.h"
#include <algorithm>
#include "WidgetChangeCode.h"
#include "WidgetScale.h"

namespace
{
    struct KeyShape
    {
        bool black;
        int x, width, height;
    };

    // One octave in design pixels, from C; an octave is seven white keys of 40.
    constexpr KeyShape octaveKeys[12] =
    {
        { false,   0, 40, 240 },   // C
        { true,   26, 26, 156 },   // C sharp
        { false,  40, 40, 240 },   // D
        { true,   71, 26, 156 },   // D sharp
        { false,  80, 40, 240 },   // E
        { false, 120, 40, 240 },   // F
        { true,  145, 26, 156 },   // F sharp
        { false, 160, 40, 240 },   // G
        { true,  188, 26, 156 },   // G sharp
        { false, 200, 40, 240 },   // A
        { true,  230, 26, 156 },   // A sharp
        { false, 240, 40, 240 },   // B
    };

    constexpr int octaveWidth = 280;
    constexpr int firstOctaveX = -120;   // design x 0 is the left edge of key 5, an F
    constexpr int shadowWidth = 8;

    constexpr const KeyShape& shapeOf (int key) noexcept   { return octaveKeys[key % 12]; }
    constexpr int designX (int key) noexcept  { return firstOctaveX + octaveWidth * (key / 12) + shapeOf (key).x; }
}

PianoPad::PianoPad()
{
    whiteUp     = WidgetImage::get (WidgetImage::whiteKeyUp);
    whiteDown   = WidgetImage::get (WidgetImage::whiteKeyDown);
    blackUp     = WidgetImage::get (WidgetImage::blackKeyUp);
    blackDown   = WidgetImage::get (WidgetImage::blackKeyDown);
    shadowLeft  = WidgetImage::get (WidgetImage::keyShadowLeft);
    shadowRight = WidgetImage::get (WidgetImage::keyShadowRight);

    setOpaque (true);
    setBufferedToImage (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Until the owner scales the pad, it works at design size.
    buildScaledTable();
}

PianoPad::~PianoPad() = default;

bool PianoPad::isBlackKey (int key) noexcept
{
    return key >= 0 && shapeOf (key).black;
}

void PianoPad::setDesignBounds (float x, float y, float w, float h) noexcept
{
    designBounds = { x, y, w, h };
}

void PianoPad::buildScaledTable()
{
    using WidgetScale::apply;

    whiteWidth  = apply (40.0f, scale);
    whiteHeight = apply (240.0f, scale);
    blackWidth  = apply (26.0f, scale);
    blackHeight = apply (156.0f, scale);

    for (int k = 0; k < numTableKeys; ++k)
    {
        const auto& shape = shapeOf (k);
        scaledKeyX[(size_t) k]      = apply ((float) designX (k), scale);
        scaledKeyY[(size_t) k]      = 0;
        scaledKeyWidth[(size_t) k]  = apply ((float) shape.width, scale);
        scaledKeyHeight[(size_t) k] = apply ((float) shape.height, scale);
    }
}

void PianoPad::setScale (float newScale)
{
    scale = newScale;
    buildScaledTable();
    setBounds (WidgetScale::apply (designBounds, scale));
    repaint();
}

juce::Rectangle<int> PianoPad::getKeyBounds (int key) const noexcept
{
    if (! juce::isPositiveAndBelow (key, numTableKeys))
        return {};

    const auto k = (size_t) key;
    return { scaledKeyX[k], scaledKeyY[k], scaledKeyWidth[k], scaledKeyHeight[k] };
}

int PianoPad::keyAt (int x, int y) const noexcept
{
    if (y > blackHeight)
    {
        // Below the black keys only white keys are hit; a black key's strip belongs to the
        // white key on its left.
        for (size_t k = 0; k < (size_t) numPlayableKeys; ++k)
            if (scaledKeyX[k] <= x && x < scaledKeyX[k + 1])
                return isBlackKey ((int) k) ? (int) k - 1 : (int) k;

        return -1;
    }

    for (size_t k = 0; k < (size_t) numPlayableKeys; ++k)
    {
        if (scaledKeyX[k] <= x && x < scaledKeyX[k] + scaledKeyWidth[k])
        {
            // A white key yields its right side to the black key that overlaps it.
            if (isBlackKey ((int) k) || x <= scaledKeyX[k + 1])
                return (int) k;
        }
    }

    return -1;
}

void PianoPad::repaintKey (int key)
{
    repaint (getKeyBounds (key));
}

void PianoPad::sendCode (int code)
{
    // The owner must see every code: deliver one still waiting before it is overwritten.
    dispatchPendingMessages();
    changeCode = code;
}

void PianoPad::pressKey (int key)
{
    if (! juce::isPositiveAndBelow (key, numKeyStates) || keyStates[(size_t) key] > 0 || playedKeys[(size_t) key])
        return;

    sendCode (WidgetChangeCode::noteOn);

    // The owner may have answered a pending release by now; it leaves this key's state to us.
    keyStates[(size_t) key] = pressedState;
    playedKeys[(size_t) key] = true;
    note = key;
    sendChangeMessage();
    repaintKey (key);
}

void PianoPad::showNoteOn (int key, int velocity)
{
    if (! juce::isPositiveAndBelow (key, numKeyStates) || keyStates[(size_t) key] > 0)
        return;

    keyStates[(size_t) key] = juce::jlimit (litState, 127, velocity);
    repaintKey (key);
}

void PianoPad::showNoteOff (int key)
{
    if (! juce::isPositiveAndBelow (key, numKeyStates))
        return;

    keyStates[(size_t) key] = 0;
    repaintKey (key);
}

//==============================================================================
void PianoPad::mouseDown (const juce::MouseEvent& e)
{
    pressKey (keyAt (e.x, e.y));
}

void PianoPad::mouseDrag (const juce::MouseEvent& e)
{
    pressKey (keyAt (e.x, e.y));
}

void PianoPad::mouseUp (const juce::MouseEvent&)
{
    // Only what the pad started ends here: keys lit by the synthesizer or the host play on.
    if (std::none_of (playedKeys.begin(), playedKeys.end(), [] (bool played) { return played; }))
        return;

    sendCode (WidgetChangeCode::allNotesOff);
    sendChangeMessage();
}

void PianoPad::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::black);

    const auto drawWhole = [&g] (const juce::Image& image, int x, int y, int w, int h)
    {
        if (image.isValid())
            g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
    };

    for (int k = firstDrawnKey; k <= lastDrawnKey; ++k)
        if (! isBlackKey (k))
            drawWhole (keyStates[(size_t) k] >= litState ? whiteDown : whiteUp,
                       scaledKeyX[(size_t) k], scaledKeyY[(size_t) k], whiteWidth, whiteHeight);

    const auto shadowW = WidgetScale::apply ((float) shadowWidth, scale);
    const auto shadowH = WidgetScale::apply (156.0f, scale);

    for (int k = 0; k <= lastDrawnKey; ++k)
    {
        if (! isBlackKey (k))
            continue;

        const auto x = scaledKeyX[(size_t) k];
        const auto y = scaledKeyY[(size_t) k];

        drawWhole (keyStates[(size_t) k] >= litState ? blackDown : blackUp, x, y, blackWidth, blackHeight);
        drawWhole (shadowLeft, WidgetScale::apply ((float) x - (float) shadowWidth * scale, 1.0f), y, shadowW, shadowH);
        drawWhole (shadowRight, x + blackWidth, y, shadowW, shadowH);
    }
}
