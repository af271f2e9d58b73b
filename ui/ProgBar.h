#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"

/** The progress box of bulk transfers: a bar of 0..127 steps, a short status text and a
    "CANCEL" button, centred in a dimmed area that covers the owner. It broadcasts nothing
    itself: the owner listens to the cancel button and deletes the box.
*/
class ProgBar : public juce::Component
{
public:
    /** Covers an area of width x height with the box centred in it. */
    ProgBar (int width, int height);
    ~ProgBar() override;

    /** Shows value (taken into 0..127) as the bar and text as the status. */
    void setProgress (int value, const juce::String& text);

    /** Hides the box and ends its modal state; the owner deletes it afterwards. */
    void close();

    int getProgress() const noexcept                  { return progress; }
    const juce::String& getStatusText() const noexcept { return statusText; }
    JuxBut& getCancelButton() noexcept                { return cancelButton; }
    const juce::Label& getStatusLabel() const noexcept { return statusLabel; }
    const juce::TextButton& getTrack() const noexcept { return track; }
    const juce::TextButton& getBar() const noexcept   { return bar; }
    juce::Rectangle<int> getBoxBounds() const noexcept { return { boxX, boxY, boxWidth, boxHeight }; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int minimum = 0, maximum = 127;
    static constexpr int pixelsPerStep = 3;
    static constexpr int trackWidth = 384, barHeight = 24;
    static constexpr int designBoxWidth = 400, designBoxHeight = 40;

private:
    int progress = 0;
    juce::String statusText;
    JuxBut cancelButton { "CANCEL", 1113, ButtonStyle::dialog };
    juce::Label statusLabel { "-", "-" };
    juce::TextButton track, bar;
    int boxX = 0, boxHeight = designBoxHeight, boxY = 0, boxWidth = designBoxWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgBar)
};
