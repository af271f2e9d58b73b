#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "WidgetImage.h"

/** A vertical wheel of the keyboard strip with a value of 0..127, drawn from a strip of 35
    pictures. The pitch wheel springs back to its centre 64 when released; the modulation wheel
    stays where it is left.

    A drag (one step per pixel, upwards increases) or a wheel step updates the value and sends a
    plain change message; the owner reads getValue(). Values from the synthesizer are shown with
    setValue (value, false), which sends nothing.
*/
class WheelCnt  : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    WheelCnt (int initialValue, bool springBack);
    ~WheelCnt() override;

    static constexpr int minimum = 0;
    static constexpr int maximum = 127;
    static constexpr int centre = 64;
    static constexpr int numFrames = 35;
    static constexpr int designWidth = 31;
    static constexpr int designHeight = 112;

    /** Sets the value, kept within 0..127; a value equal to the current one changes nothing.
        A change repaints, and sends a change message when `notify` is true. */
    void setValue (int newValue, bool notify);

    int getValue() const noexcept    { return (int) value; }

    /** The picture shown: 0 for value 0 up to 34 for 127. */
    int getFrame() const noexcept    { return frame; }

    /** The picture for a value: trunc (value × 34 / 127). */
    static int frameForValue (int value) noexcept;

    /** The wheel's place in the owner's design pixels; the bounds are set to it unscaled. */
    void setDesignBounds (float x, float y, float w, float h);

    /** Sets the bounds to the design bounds times the scale. */
    void setScale (float newScale);

    float getScale() const noexcept  { return scale; }
    bool springsBack() const noexcept  { return springBack; }

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    float scale = 1.0f;
    float value = 0.0f;
    int frame = 0;
    const bool springBack;
    juce::Rectangle<float> designBounds;
    juce::Image strip;
    int dragStartY = 0;
    int dragStartValue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelCnt)
};
