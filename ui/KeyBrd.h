#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxCont.h"
#include "PianoPad.h"
#include "WheelCnt.h"

/** The keyboard strip below the panels: the on-screen piano, the pitch and modulation wheels,
    the glide and release switches and the velocity of the notes played with the mouse.

    The strip only builds, places, scales and paints; its owner listens to every control in it
    and shows what the synthesizer plays. Clicks on the strip's own surface do nothing.
*/
class KeyBrd : public juce::Component,
               public juce::ChangeListener,
               public juce::ChangeBroadcaster
{
public:
    KeyBrd();
    ~KeyBrd() override;

    /** The strip starts at design x, below the tool bar and the panels; bounds unscaled. */
    void setPosition (int x);

    /** Places the strip and everything in it at s times the design size. */
    void setScale (float s);

    float getScale() const noexcept { return scale; }
    juce::Rectangle<float> getDesignRectangle() const noexcept { return designRectangle; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    WheelCnt modWheel { 0, false };
    WheelCnt pitchWheel { WheelCnt::centre, true };
    JuxCont velocityField;
    JuxCont glideSwitch;    ///< InternalParameterIndex 68
    JuxCont releaseSwitch;  ///< InternalParameterIndex 67
    PianoPad piano;

    static constexpr int designY = 467, designWidth = 1505, designHeight = 272;

private:
    float scale = 1.0f;
    juce::Rectangle<float> designRectangle;
    juce::Image keyShadow, wheelWell, background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};
