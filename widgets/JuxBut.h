#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "ButtonStyle.h"

/** The kit's button: tool-bar, bank and tab buttons, check boxes, pins and dialog buttons.

    Its ButtonStyle selects images, colours, drawing and mouse behaviour; three styles wrap a
    framework TextButton. A press is reported with a plain change message: the owner tells
    buttons apart by the broadcaster and reads id and toggled. Only a button whose id is 777
    stores codes (777 on entry, 778 on exit).
*/
class JuxBut : public juce::Component,
               public juce::ChangeBroadcaster,
               public juce::Button::Listener,
               public juce::SettableTooltipClient
{
public:
    JuxBut (const juce::String& text, int id, int style);
    ~JuxBut() override;

    /** Applies the style's images and colours and places the button at (x, y, w, h). */
    void setup (int x, int y, int w, int h);

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }
    int getStyle() const noexcept                { return style; }
    bool isDown() const noexcept                 { return down; }

    /** The framework button of styles 130, 135 and 140 (null for the others or before setup). */
    juce::TextButton* getInnerButton() const noexcept { return innerButton.get(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    //==============================================================================
    bool toggled = false;        ///< toggle or check state, flipped by styles 1 and 8, set by owners
    juce::String text;           ///< the caption
    int id = 0;                  ///< owners dispatch on it; several buttons may share one
    int changeCode = 0;          ///< 777 or 778 after a hover change of a button whose id is 777

    // Owners may change these after setup().
    juce::Colour upperEdgeColour { 0xff8a8d92 };
    juce::Colour lowerEdgeColour { 0xff000000 };
    juce::Colour faceColour      { 0xff303236 };
    juce::Colour faceDownColour  { 0xff101113 };
    juce::Colour textColour      { 0xffffffff };
    juce::Colour textDownColour  { 0xffffffff };
    float fontHeight = 12.0f;

private:
    void drawCaption (juce::Graphics&, juce::Colour, float height, juce::Rectangle<int>, juce::Justification,
                      bool ellipsis = true) const;
    void drawBevelled (juce::Graphics&);
    void drawCheck (juce::Graphics&, int x, int y) const;
    bool isBevelled() const noexcept;
    void press();

    int style = 0;
    std::unique_ptr<juce::TextButton> innerButton;
    bool down = false;
    juce::Image imageA, imageB, imageC;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxBut)
};
