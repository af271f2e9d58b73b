#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One ADSR envelope drawn as a filled curve over a dotted grid, shaped by dragging three
    handles: the attack peak (attack time), the sustain segment (decay time sideways, sustain
    level up and down) and the release end (release time).

    It reports and never sends: a drag stores 1 in changeCode and broadcasts, and the owner
    reads the four values; the owner writes values that come from the synthesizer straight
    into the widget (setEnvelope, setStage, or the members followed by updatePath()).
*/
class Envel : public juce::Component,
              public juce::ChangeBroadcaster,
              public juce::Timer
{
public:
    Envel();
    ~Envel() override;

    /** Handles that findHandle() reports. */
    enum Handle { noHandle = -1, attackPeak = 0, sustainSegment = 1, releaseEnd = 2 };

    /** WidgetChangeCode of the last report: 67 grabbed, 1 changed, 66 released. */
    int changeCode = 0;

    /** The four envelope values, whole numbers 0 to 255. */
    float attack = 30.0f, decay = 30.0f, sustain = 30.0f, release = 30.0f;

    /** Which of the owner's envelopes this is (0 or 1). */
    int envelopeNumber = 0;

    /** Multiplies the drawing and the hit areas. */
    float scale = 1.0f;

    /** Stores the four values and redraws. */
    void setEnvelope (int attackTime, int decayTime, int sustainLevel, int releaseTime);

    /** Stage 0 attack, 1 decay, 2 sustain, 3 release; other stages only redraw. */
    void setStage (int stage, int value);

    /** Recomputes the corner points and the curve from the four values. */
    void updatePath();

    /** The handle under a point in pixels. */
    int findHandle (float x, float y) const;

    /** The corner points of the curve in design pixels (0 start, 1 peak, 2 and 3 the ends of
        the sustain segment, 4 the release end). */
    juce::Point<float> getCorner (int n) const noexcept;

    const juce::Path& getCurve() const noexcept     { return curve; }
    const juce::String& getReadOut() const noexcept { return readOut; }
    bool isReadOutShown() const noexcept            { return readOutShown; }
    int getHeldHandle() const noexcept              { return handle; }

    void sendGrabbed();
    void sendReleased();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Ends the 100 ms after a mouse up with the release report. */
    void timerCallback() override;

    /** The release report's delay after the mouse button went up. */
    static constexpr int releaseDelayMs = 100;

private:
    void setDefaults();
    float& valueOf (int stage) noexcept;

    juce::Image backgroundImage, overlayImage;
    juce::Path curve;
    float pointX[5] {}, pointY[5] {};
    float startAttack = 0, startDecay = 0, startSustain = 0, startRelease = 0;
    float unitSize = 62.0f / 255.0f;
    float curveHeight = 62.0f;
    float originX = 24.0f;
    float topY = 23.0f;
    juce::String readOut;
    bool readOutShown = false;
    int handle = noHandle;
    int sustainMaximum = 255, timeMaximum = 255;
    int startY = 0, startX = 0, lastX = 0, lastY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Envel)
};
