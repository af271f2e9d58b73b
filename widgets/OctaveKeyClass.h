#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "WidgetImage.h"

/** A miniature of the whole 128-note keyboard on which a two-octave window stays bright and the
    rest is dimmed. A click or drag moves the window to start at the white key near the pointer
    and sends a plain change message; the owner reads getNote().
*/
class OctaveKeyClass  : public juce::Component,
                        public juce::ChangeBroadcaster
{
public:
    OctaveKeyClass();
    ~OctaveKeyClass() override;

    static constexpr int pictureWidth = 269;
    static constexpr int pictureHeight = 18;
    static constexpr int windowNotes = 24;

    /** Sets the first note of the bright window, kept within 0..127, and repaints. */
    void setNote (int newNote);

    int getNote() const noexcept    { return note; }

    /** Stores the scale and sets the bounds to x, y, width and height times it. */
    void setScale (float newScale, int x, int y, int width, int height);

    float getScale() const noexcept  { return scale; }

    /** The x of a note in unscaled picture pixels, 25 to an octave. */
    static int notePosition (int note) noexcept;

    /** The white-key note at an unscaled picture position; 0 or less left of the picture. */
    static int whiteKeyNoteAt (float position) noexcept;

    /** The dimmed parts at the current note and scale: right of the window, then left of it. */
    std::pair<juce::Rectangle<int>, juce::Rectangle<int>> getDimmedAreas() const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}

private:
    void pickAt (int x);

    float scale = 1.0f;
    int note = 0;
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveKeyClass)
};
