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

    static const char* const noticeText;

private:
    bool timerRunning = false;
    bool closedItself = false;
    juce::Image synthPicture;
    juce::String versionText;
    juce::Image makerLogo, synthNameLogo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
