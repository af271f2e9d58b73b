#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An on/off switch drawn as a small two-state lamp with a caption to its right. A click on the
    lamp toggles `on` and sends a plain change message; clicks on the caption do nothing. */
class SwitchLED : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    SwitchLED (const juce::String& caption, float fontHeight);
    ~SwitchLED() override;

    /** The switch state. */
    bool on = false;

    const juce::String& getCaption() const noexcept { return caption; }

    /** Presses left of this x (the lamp and its margin) toggle. */
    static constexpr int lampZoneWidth = 20;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::String caption;
    juce::Colour textColour { 0xfffefefe };
    float fontHeight;
    juce::Image lampStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchLED)
};
