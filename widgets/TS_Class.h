#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxCont.h"

/** The on-screen touch surface: an X/Y pad over the owner's background. A drag requests the two
    axis values (0..127, 127 at the top) through two hidden value holders, so that the owner
    hears them exactly like two front-panel knobs; press and release are reported on the X
    holder (67, 66). The dot with its cross-hair moves only through setXY(), for values that come
    back from the synthesizer, and shows for 500 ms after the last of them.
*/
class TS_Class : public juce::Component,
                 public juce::Timer
{
public:
    TS_Class();
    ~TS_Class() override;

    /** Places the pad on the front panel at the given scale and hides the dot. */
    void setScale (float newScale);

    /** Moves the dot: a value of 0 or more replaces the stored one, a negative one keeps it.
        Unless the pad is held, the dot then stays visible for another 500 ms. */
    void setXY (int x, int y);

    /** Axis values 0..127 of the dot; 127 is the top. */
    int xValue = 0, yValue = 0;

    /** The dot and cross-hair are painted only while this is set. */
    bool shown = false;

    /** The hidden value holders the drag requests through; the owner listens to both. */
    JuxCont& getXControl() noexcept { return *xControl; }
    JuxCont& getYControl() noexcept { return *yControl; }

    /** Top-left of the dot area in pixels. */
    juce::Point<float> getDotPosition() const noexcept { return { dotX, dotY }; }

    /** Centre of the dot in pixels. */
    juce::Point<float> getDotCentre() const noexcept    { return { dotX + margin / 2.0f, dotY + margin / 2.0f }; }

    float getMargin() const noexcept { return margin; }
    bool isHeld() const noexcept     { return held; }

    /** Hides the dot. */
    void timerCallback() override;

    /** How long an incoming value stays visible. */
    static constexpr int showTimeMs = 500;

    /** The axis value the pad springs back to at the release. */
    static constexpr int centreValue = 64;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void updateDot();
    void springBack (JuxCont& control, int& value);

    float scale = 1.0f;
    float margin = 20.0f;
    std::unique_ptr<JuxCont> xControl, yControl;
    float dotX = 0.0f, dotY = 0.0f;
    bool held = false;
    float width = 0.0f, height = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TS_Class)
};
