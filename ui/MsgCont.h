#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"

/** The editor's message box: a title and a short text with an "OK" button, centred in a dimmed
    area that covers the owner. It tells the user why something asked for did not happen or did
    not finish. It runs no modal loop: the owner listens to the OK button and deletes the box,
    and deletes it with itself.
*/
class MsgCont : public juce::Component
{
public:
    /** Covers an area of width x height with the box centred in it. */
    MsgCont (const juce::String& title, const juce::String& text, int width, int height);
    ~MsgCont() override;

    const juce::String& getTitle() const noexcept   { return title; }
    const juce::String& getText() const noexcept    { return text; }
    JuxBut& getOkButton() noexcept                  { return okButton; }

    /** Shows a link beside OK; a click on it calls open (the box stays). */
    void showLink (const juce::String& linkText, std::function<void()> open);
    juce::HyperlinkButton& getLinkButton() noexcept { return linkButton; }
    juce::Rectangle<int> getBoxBounds() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int boxWidth = 460, boxHeight = 140;

private:
    juce::String title, text;
    JuxBut okButton { "OK", 1111, ButtonStyle::dialog };

    // It holds no address of its own: only the opener given to showLink opens anything.
    juce::HyperlinkButton linkButton { {}, juce::URL() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsgCont)
};
