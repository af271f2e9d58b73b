/*
 * Draws a single text in a chosen font, colour and justification, optionally over a fill and a
 * 1-pixel outline. Every setter repaints, and a press inside the border sends a plain change
 * message.
 */
#include "JuxLabel.h"

JuxLabel::JuxLabel() = default;
JuxLabel::~JuxLabel() = default;

// Resets the text colour, justification and style but keeps any colours set by setColours.
void JuxLabel::setup (const juce::String& newText, const juce::String& newFontName, float newFontHeight)
{
    text = newText;
    fontName = newFontName;
    fontHeight = newFontHeight;
    textColour = juce::Colours::white;
    justification = juce::Justification::centred;
    fontStyle = juce::Font::plain;
    repaint();
}

void JuxLabel::setColours (juce::Colour fill, juce::Colour outline)
{
    fillColour = fill;
    outlineColour = outline;
    // Setting colours always switches on both fill and outline.
    colourMode = filledAndOutlined;
    repaint();
}

void JuxLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void JuxLabel::setTextColour (juce::Colour c)           { textColour = c; repaint(); }
void JuxLabel::setJustification (juce::Justification j) { justification = j; repaint(); }
void JuxLabel::setFontStyle (int styleFlags)            { fontStyle = styleFlags; repaint(); }

void JuxLabel::paint (juce::Graphics& g)
{
    if (colourMode >= filled)
        g.fillAll (fillColour);

    if (colourMode == filledAndOutlined)
    {
        g.setColour (outlineColour);
        g.drawRect (getLocalBounds(), 1);
    }

    // An empty font name would make the framework assert; it stands for the kit's typeface.
    g.setFont (juce::Font (fontName.isNotEmpty() ? fontName : juce::String ("Arial"), fontHeight, fontStyle));
    g.setColour (textColour);
    g.drawText (text, getLocalBounds(), justification, false);
}

void JuxLabel::mouseDown (const juce::MouseEvent& e)
{
    // The left and top edge pixels are excluded, so a press there sends nothing.
    if (e.x >= 1 && e.x < getWidth() && e.y >= 1 && e.y < getHeight())
        sendChangeMessage();
}
