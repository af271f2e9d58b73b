/*
 * Draws a lamp picked from the shared two-picture pin-toggle strip, with a caption beside it; a
 * press left of lampZoneWidth flips `on`, broadcasts a change and repaints.
 */
#include "SwitchLED.h"
#include "WidgetImage.h"

SwitchLED::SwitchLED (const juce::String& captionText, float height)
    : caption (captionText),
      fontHeight (height),
      // The lamp is the same two-picture strip as the pin toggle of the buttons.
      lampStrip (WidgetImage::get (WidgetImage::pinToggle))
{
    setBounds (54, 21, 100, 15);
}

SwitchLED::~SwitchLED() = default;

void SwitchLED::mouseDown (const juce::MouseEvent& e)
{
    if (e.x >= lampZoneWidth)
        return;

    on = ! on;
    sendChangeMessage();
    repaint();
}

void SwitchLED::paint (juce::Graphics& g)
{
    if (lampStrip.isValid())
        g.drawImage (lampStrip, 0, 5, 14, 9, on ? 15 : 0, 0, 14, 9);

    g.setColour (textColour);
    g.setFont (juce::Font ("Arial", fontHeight, juce::Font::plain));
    g.drawText (caption, 20, 0, 140, 18, juce::Justification::centredLeft, true);
}
