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

    /** The text's glyphs as paint draws them, in this component's coordinates. */
    juce::GlyphArrangement layOutText() const;

    /** True when the box shows a text whole: no part of it left out for want of room. */
    static bool showsWhole (const juce::String& text);

    /** before + name + after, with as much of the name's middle left out ("...") as the box
        needs to show the whole text and both ends of the name. */
    static juce::String fitName (const juce::String& before, const juce::String& name, const juce::String& after);

    /** before + the folder's path + after, with as many folders after the path's first one left
        out ("...") as the box needs to show the whole text; the last folders stay. */
    static juce::String fitPath (const juce::String& before, const juce::File& folder, const juce::String& after);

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
