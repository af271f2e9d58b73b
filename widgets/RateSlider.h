#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The latency slider: a 200 x 18 bar with a minus end, a plus end and a 164-pixel track lit
    from its left end up to the value, which is written over it in milliseconds. Holding an end
    steps the value by 1 ms every 100 ms; dragging from the track sets it. Every change made by
    the user sends a plain change message, even when the value stayed the same.
*/
class RateSlider : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    RateSlider();
    ~RateSlider() override;

    /** Sets the value, limited to 0..maximum, and reports it. */
    void setValue (int newValue);

    /** Shows a value, limited to 0..maximum, without reporting it. */
    void showValue (int newValue);

    float getValue() const noexcept  { return value; }
    bool isMinusHeld() const noexcept { return minusHeld; }
    bool isPlusHeld() const noexcept  { return plusHeld; }
    bool isDragging() const noexcept  { return dragging; }

    /** Steps the value while an end is held. */
    void timerCallback() override;

    static constexpr int designWidth = 200, designHeight = 18;
    static constexpr int trackStart = 18, trackLength = 164, plusStart = 182;
    static constexpr int stepIntervalMs = 100;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    bool minusHeld = false, plusHeld = false;
    bool dragging = false;
    // The value and its scale stay in single precision: in double, the track's middle and end
    // (82 / 0.164, 164 / 0.164) would land a millisecond short of 500 and 1000.
    float value = 0.0f;
    float maximum = 1000.0f;
    float pixelsPerMs = (float) trackLength / 1000.0f;
    int step = 0;
    juce::Image barPicture, pressedPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateSlider)
};
