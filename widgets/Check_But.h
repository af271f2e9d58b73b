#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A check box with a caption. A press toggles `on` at once, shows the pressed picture until
    the release and sends a plain change message; setState() shows a stored state silently.
    After setup() the owner draws the caption itself with paintCaption(), outside the box. */
class Check_But : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    Check_But();
    ~Check_But() override;

    /** Caption and its font height; white text drawn by the owner through paintCaption(). */
    void setup (const juce::String& caption, float fontHeight);

    /** Shows a state without reporting it. */
    void setState (bool newState);

    /** Draws the caption beside the box in the owner's coordinates (unless the box draws it). */
    void paintCaption (juce::Graphics& ownerGraphics) const;

    /** The state. */
    bool on = false;

    bool isPressed() const noexcept          { return pressed; }
    bool drawsCaptionInBox() const noexcept  { return captionInBox; }
    const juce::String& getCaption() const noexcept { return caption; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Colour textColour { 0xff000000 };
    float fontHeight = 14.0f;
    bool captionInBox = true;
    juce::String caption;
    bool pressed = false;
    juce::Image onPicture, offPicture, pressedPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Check_But)
};
