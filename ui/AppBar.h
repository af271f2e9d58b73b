#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"
#include "JuxLabel.h"

/** The tool bar along the top of the editor, 23 pixels high and never scaled: the buttons that
    open the panels, menus and dialogs, a lock toggle, the MIDI channel label and the status
    text. Unlocked, the buttons show only while the mouse is over the bar.

    The bar decides nothing: its owner listens to each button, the lock button, the channel
    label and the bar itself. The bar's timer is the owner's clock for bulk transfers: each tick
    is reported as code 124.
*/
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster,
               public juce::Timer
{
public:
    AppBar();
    ~AppBar() override;

    /** One tool button: caption, id (what the owner does with a click), bounds, tooltip and
        text colour. */
    struct ButtonRow
    {
        const char* text;
        int id;
        int x, y, w, h;
        const char* tooltip;
        juce::uint32 textColour;
    };

    static constexpr int numToolButtons = 10;
    static const std::array<ButtonRow, numToolButtons>& buttonTable() noexcept;

    /** Change codes of the bar itself. */
    static constexpr int draggedCode = 123;
    static constexpr int timerTickCode = 124;

    static constexpr int barHeight = 23;

    /** Shows a text at the right of the buttons, such as the link's "ON-LINE" state. */
    void setStatusText (const juce::String& text);
    const juce::String& getStatusText() const noexcept { return statusText; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}
    void timerCallback() override;

    /** In the order of the button table. */
    juce::OwnedArray<JuxBut> toolButtons;
    JuxBut lockButton { {}, 99, ButtonStyle::pinToggle };
    JuxLabel channelLabel;

    int changeCode = 0;         ///< 123 dragged, 124 timer tick
    int dragX = 0, dragY = 0;   ///< where the last drag was, in the bar's pixels
    bool locked = true;         ///< written by the owner from the lock button's state

private:
    void setButtonsVisible (bool visible);

    juce::String statusText;
    int statusX = 715, statusY = 0, statusFontHeight = 13;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
