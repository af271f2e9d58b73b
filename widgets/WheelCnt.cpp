/*
 * Keeps a 0..127 wheel value together with its strip picture, and turns drags, wheel steps and
 * releases into notifying setValue calls. Bounds are the design rectangle times the scale, and
 * paint stretches the current picture over the scaled design size.
 */
#include "WheelCnt.h"
#include "WidgetScale.h"

WheelCnt::WheelCnt (int initialValue, bool shouldSpringBack)
    : springBack (shouldSpringBack)
{
    value = (float) juce::jlimit (minimum, maximum, initialValue);
    frame = frameForValue ((int) value);
    strip = WidgetImage::get (WidgetImage::wheelStrip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

WheelCnt::~WheelCnt() = default;

// Example: 64 × 34 = 2176, and 2176 / 127 truncates to 17, the middle picture; 127 gives exactly
// 34.
int WheelCnt::frameForValue (int v) noexcept
{
    // Whole-number arithmetic, so that 127 lands exactly on the last picture.
    return juce::jlimit (minimum, maximum, v) * (numFrames - 1) / maximum;
}

void WheelCnt::setValue (int newValue, bool notify)
{
    const auto v = juce::jlimit (minimum, maximum, newValue);

    // At either end a wheel step clamps back to the current value and returns here, so nothing is
    // sent or repainted.
    if ((float) v == value)
        return;

    value = (float) v;
    frame = frameForValue (v);

    if (notify)
        sendChangeMessage();

    repaint();
}

void WheelCnt::setDesignBounds (float x, float y, float w, float h)
{
    designBounds = { x, y, w, h };
    setBounds (designBounds.toNearestInt());
}

void WheelCnt::setScale (float newScale)
{
    scale = newScale;
    setBounds (WidgetScale::apply (designBounds, scale));
    repaint();
}

void WheelCnt::mouseDown (const juce::MouseEvent& e)
{
    dragStartY = e.y;
    dragStartValue = (int) value;
}

void WheelCnt::mouseDrag (const juce::MouseEvent& e)
{
    // One step per pixel from the press point: dragging 10 pixels up from value 60 gives 70, and
    // setValue clamps any overshoot.
    const auto target = dragStartValue + dragStartY - e.y;

    if ((float) target != value)
        setValue (target, true);
}

void WheelCnt::mouseUp (const juce::MouseEvent&)
{
    // Notifies so the owner hears the return to 64; a wheel that is already centred sends nothing.
    if (springBack)
        setValue (centre, true);
}

void WheelCnt::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.0f)
        setValue ((int) value + 1, true);
    else if (wheel.deltaY < 0.0f)
        setValue ((int) value - 1, true);
}

void WheelCnt::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    WidgetImage::drawFrame (g, WidgetImage::wheelStrip, strip, frame,
                            { 0, 0, WidgetScale::apply ((float) designWidth, scale),
                                    WidgetScale::apply ((float) designHeight, scale) });
}
