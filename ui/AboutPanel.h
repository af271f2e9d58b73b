#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The about box: darkens the whole editor and shows the synthesizer's name and picture, the
    plug-in's name and version, the maker's notice and the plug-in maker's logo. A click, or the
    end of the optional auto-close time, sends a plain change message; the owner then closes it.
    The artwork is drawn at design size and is never scaled.
*/
class AboutPanel : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    /** autoCloseMs above 0 closes the box by itself after that time. */
    AboutPanel (const juce::String& versionText, int autoCloseMs);
    ~AboutPanel() override;

    /** Stops the timer, hides the box and ends its modal state; the owner deletes it afterwards. */
    void close();

    bool isAutoClosing() const noexcept              { return timerRunning; }

    /** Its auto-close time ran out (rather than the user clicking it). */
    bool hasClosedItself() const noexcept            { return closedItself; }
    const juce::String& getVersionText() const noexcept { return versionText; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    /** The artwork's reference point in the editor's design pixels. */
    static constexpr int originX = 340, originY = 85;

    /** How far below the reference point the lowest text (the notice line's box) ends. */
    static constexpr int artworkBottom = 516;

    /** Where each piece of the artwork lands in a box of a given height, in the box's pixels. */
    struct Placement
    {
        juce::Point<int> origin;
        juce::Rectangle<int> nameLogo, picture, title, version, notice, makerLogo, developedBy;
    };

    /** The artwork keeps its design place while it fits. In a lower box it moves up as a whole
        so that the notice line ends at the box's bottom; the name logo moves up only until its
        letters reach the top, its clear rim above them going off the box. The pieces keep their
        design size either way.
    */
    Placement getPlacement() const;

    static const char* const noticeText;

private:
    bool timerRunning = false;
    bool closedItself = false;
    juce::Image synthPicture;
    juce::String versionText;
    juce::Image makerLogo, synthNameLogo;
    int nameLogoRim = 0;   // clear rows above the name logo's letters

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
