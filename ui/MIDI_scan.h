#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

/** The panel that tells the user that the synthesizer does not answer, and how to make it
    answer. It is built around a scan: startScan() repeats the hub's panel request on a timer in
    a few cycles and watches for the reply; an answer ends the scan with a plain change message,
    and a scan that gives up shows the "NOT CONNECTED!" notice with a link to the host set-up
    help. A click sends a plain change message too; the owner then deletes the panel.

    The panel sets no size of its own until a scan gives up, so that it shows nothing before.
*/
class MIDI_scan : public juce::Component,
                  public juce::ChangeBroadcaster,
                  public juce::Timer
{
public:
    explicit MIDI_scan (MidiCntrState& hub);
    ~MIDI_scan() override;

    /** Starts a scan: counters cleared, one request now, more on the timer. */
    void startScan();

    /** Ends the scan because the synthesizer answered: stops the timer and reports. */
    void finishScan();

    bool isNotConnected() const noexcept   { return notConnected; }
    bool isRequesting() const noexcept     { return requesting; }
    int getCycle() const noexcept          { return cycle; }
    int getRequest() const noexcept        { return request; }
    juce::HyperlinkButton& getLinkButton() noexcept { return linkButton; }
    juce::Rectangle<int> getTargetBounds() const noexcept { return { targetX, targetY, targetWidth, targetHeight }; }

    /** Where the notice goes when the scan gives up (the owner keeps it inside the editor);
        a notice already shown moves there at once. */
    void setTargetBounds (juce::Rectangle<int> bounds);

    /** Places a notice of the design size centred in an owner of that size, never above or
        left of it. */
    static juce::Rectangle<int> centredIn (int ownerWidth, int ownerHeight);

    /** The help page on connecting the synthesizer, shipped inside the plug-in's bundle next to
        the module: <bundle>/Contents/Resources/<helpPageName>. */
    static juce::File findHelpPage (const juce::File& moduleFile);
    static juce::File findHelpPage();

    /** Opens a link; the system's browser unless replaced (tests). */
    static std::function<void (const juce::URL&)> openLink;

    /** Opens the help page on connecting the synthesizer through openLink. */
    static void openHelpPage();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The scan's pace and limits: a request every tick, a quiet tick after each cycle, so that
        it gives up after (cycles x (requests + 1) - 1) ticks: 2.75 s. */
    static constexpr int tickMs = 250;
    static constexpr int defaultCycles = 3, defaultRequestsPerCycle = 3;

    static constexpr int noticeWidth = 540, noticeHeight = 100;
    static const char* const helpPageName;

private:
    void sendRequest();

    MidiCntrState& hub;
    bool notConnected = false;
    bool requesting = false;
    int cycles = defaultCycles, requestsPerCycle = defaultRequestsPerCycle;
    int cycle = 0, request = 0;
    int targetX = 483, targetY = 180, targetWidth = noticeWidth, targetHeight = noticeHeight;

    /** The framework's link button, opening its page through openLink. */
    // The button holds no address of its own, so that only openLink (replaceable in tests)
    // ever opens the page.
    juce::HyperlinkButton linkButton { "Host settings", juce::URL() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_scan)
};
