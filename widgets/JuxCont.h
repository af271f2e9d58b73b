#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "ControlKind.h"
#include "WidgetImage.h"

/** The one control behind every knob, switch, value field and stepped selector of the panels.

    Its ControlKind, chosen once by setup(), selects the image strip, the drawing and the
    gestures. A gesture never changes what the control shows: it stores a requested value and a
    WidgetChangeCode and broadcasts; the owner commits the value (with its text) by setValue().
*/
class JuxCont : public juce::Component,
                public juce::ChangeBroadcaster,
                public juce::Timer
{
public:
    JuxCont();
    ~JuxCont() override;

    //==============================================================================
    /** Chooses the control's parameter, name, kind and value-text kind; shows value 0 and
        fetches the kind's images. */
    void setup (int index, const juce::String& name, int kind, int textKind);

    /** The range of values; requests and commits are clamped into it. */
    void setRange (int minValue, int maxValue);

    /** Stores a design rectangle from the layout tables, which give the y 16 pixels below where
        the control sits: it is kept (and placed) as (x, y - 16, w, h). */
    void setDesignBounds (int x, int y, int w, int h);

    /** Stores the design rectangle exactly as given and places the control there, for panels
        whose layout already holds the final positions. */
    void setDesignBoundsAsGiven (int x, int y, int w, int h);

    /** Places the control at its design rectangle times s (each product truncated) and draws
        everything s times its design size. A scale that is not above zero is ignored. */
    void setScale (float s);

    /** Commits a value and its text: the only way the shown value changes. A commit of the value
        already shown changes nothing, text included (store -1 in shownValue to force one). */
    void setValue (int value, const juce::String& text);

    /** Asks the owner for a value (code 1), clamped into the range; nothing is sent when it
        equals the shown value. */
    void requestValue (int value);

    /** The same for a wheel step (code 65). A wheel notch first delivers the request still
        waiting, so that it steps from the value the owner committed for it. */
    void requestStep (int value);

    /** Asks for the opposite of the shown value (code 64), always. */
    void requestToggle();

    void sendGrabbed();
    void sendReleased();

    //==============================================================================
    int getKind() const noexcept                { return kind; }
    int getFrameIndex() const noexcept          { return frameIndex; }
    float getScale() const noexcept             { return scale; }
    const juce::String& getValueText() const noexcept { return valueText; }
    juce::Rectangle<float> getDesignRectangle() const noexcept { return designRectangle; }
    bool isArmed() const noexcept               { return armed; }
    bool isPressed() const noexcept             { return pressed; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void timerCallback() override;

    //==============================================================================
    // Read (and, for shownValue, reset) by the owner.
    int changeCode = 0;          ///< the WidgetChangeCode of the last request
    int textKind = 0;            ///< value-text kind for ParDes::getValueText
    int index = 0;               ///< the parameter the control stands for
    int minValue = 0, maxValue = 0;
    juce::String name;
    int requestedValue = 0;      ///< the value asked for by the last gesture, inside the range
    int shownValue = -1;         ///< the committed value; -1 until set up

    /** How long after the mouse button went up the release (66) is reported. */
    static constexpr int releaseDelayMs = 100;

private:
    void request (int value, int code);
    void updateFrame();
    WidgetImage::Id stripId() const noexcept;
    void placeAt (juce::Rectangle<float> designArea);
    int px (float designValue) const noexcept;
    juce::Font arial (float designHeight) const;
    void drawText (juce::Graphics&, const juce::String&, float designHeight, juce::Rectangle<int>,
                   juce::Justification, juce::Colour = juce::Colours::white) const;
    void drawFrame (juce::Graphics&, WidgetImage::Id, int frame, juce::Rectangle<int>) const;

    juce::Rectangle<float> designRectangle;
    juce::Image stripImage, fieldImage, arrowImage;
    int dragStartValue = 0;
    int designWidth = 0, designHeight = 0;
    int kind = ControlKind::valueHolder;
    juce::String valueText;
    bool armed = false, pressed = false;
    int frameIndex = 0;
    int dragStartY = 0, dragStartX = 0;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuxCont)
};
