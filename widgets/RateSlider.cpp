/*
 * Shows a millisecond value as a lit bar and a text, in unscaled pixels. Holding the left or right
 * end starts a timer that steps the value by one on each tick, and dragging on the track sets it
 * from x. Each change through setValue is clamped to 0..maximum and broadcast, while showValue
 * only redraws.
 */
#include "RateSlider.h"
#include "WidgetImage.h"

RateSlider::RateSlider()
    : barPicture (WidgetImage::get (WidgetImage::rateSliderBar)),
      pressedPicture (WidgetImage::get (WidgetImage::rateSliderPressed))
{
    setSize (designWidth, designHeight);
}

RateSlider::~RateSlider()
{
    stopTimer();
}

void RateSlider::showValue (int newValue)
{
    value = (float) juce::jlimit (0, (int) maximum, newValue);
    repaint();
}

void RateSlider::setValue (int newValue)
{
    showValue (newValue);
    sendChangeMessage();
}

void RateSlider::timerCallback()
{
    // At either limit the clamp keeps the value where it is, yet a message is still sent on each
    // tick.
    setValue ((int) (value + (float) step));
}

void RateSlider::mouseDown (const juce::MouseEvent& e)
{
    minusHeld = plusHeld = dragging = false;

    if (e.x < trackStart)
    {
        minusHeld = true;
        step = -1;
        // The first step comes one interval after the press, so an earlier release leaves the
        // value unchanged.
        startTimer (stepIntervalMs);
    }
    else if (e.x > plusStart)
    {
        plusHeld = true;
        step = 1;
        startTimer (stepIntervalMs);
    }
    else
    {
        // A click on the track does not move the value; only a drag does.
        dragging = true;
    }

    repaint();
}

void RateSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const float ms = (float) (e.x - trackStart) / pixelsPerMs;
    // The wider range still reaches setValue, whose clamp brings the value back to 0..maximum.
    setValue ((int) juce::jlimit (-1.0f, maximum + 1.0f, ms));
}

void RateSlider::mouseUp (const juce::MouseEvent&)
{
    minusHeld = plusHeld = false;
    stopTimer();
    repaint();
}

void RateSlider::mouseDoubleClick (const juce::MouseEvent&) {}
void RateSlider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void RateSlider::resized() {}

void RateSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));

    if (barPicture.isValid())
        g.drawImage (barPicture, 0, 0, designWidth, designHeight, 0, 0, designWidth, designHeight);

    if (pressedPicture.isValid())
    {
        if (minusHeld)
            g.drawImage (pressedPicture, 0, 0, trackStart, designHeight, 0, 0, trackStart, designHeight);

        if (plusHeld)
            g.drawImage (pressedPicture, plusStart, 0, trackStart, designHeight, plusStart, 0, trackStart, designHeight);
    }

    const float litPixels = pixelsPerMs * value;
    const auto lit = (int) litPixels;
    g.setColour (juce::Colour (0xff000000));
    // Black covers the track to the right of the value, so the bar picture shows only up to it.
    g.fillRect (trackStart + lit, 1, trackLength - lit, 16);

    g.setColour (juce::Colour (0xfffff2ff));
    g.setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
    g.drawText (juce::String ((int) value) + " ms", 28, 0, 140, 18, juce::Justification::centred, true);
}
