#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's text label, optionally filled and outlined. A click inside it (not on its left or
    top edge line) is reported with a plain change message; hovering and releasing are swallowed.
*/
class JuxLabel : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public juce::SettableTooltipClient
{
public:
    /** How the background is drawn. */
    enum ColourMode { textOnly = 0, filled = 1, filledAndOutlined = 2 };

    JuxLabel();
    ~JuxLabel() override;

    /** Text, typeface and height; white, centred, plain. */
    void setup (const juce::String& text, const juce::String& fontName, float fontHeight);

    /** Fills with one colour and outlines with the other. */
    void setColours (juce::Colour fill, juce::Colour outline);

    void setText (const juce::String& newText);
    void setTextColour (juce::Colour);
    void setJustification (juce::Justification);
    void setFontStyle (int styleFlags);

    const juce::String& getText() const noexcept { return text; }
    int getColourMode() const noexcept           { return colourMode; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

private:
    int colourMode = textOnly;
    float fontHeight = 12.0f;
    juce::Colour textColour { juce::Colours::white };
    juce::String fontName, text;
    juce::Justification justification { juce::Justification::centred };
    int fontStyle = juce::Font::plain;
    juce::Colour fillColour { juce::Colours::black };
    juce::Colour outlineColour { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxLabel)
};
