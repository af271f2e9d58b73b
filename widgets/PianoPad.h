#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include "WidgetImage.h"

/** The on-screen piano of the keyboard strip.

    The pad knows key indexes only; its owner adds the keyboard's base note. A press on a key
    stores 111 in changeCode and the key in note, and marks it in playedKeys; releasing the mouse
    stores 112 when any key is so marked. The owner then ends the notes of the marked keys and
    clears their marks and their keyStates itself: a key lit for any other reason stays lit, and
    the note behind it sounds on.

    Notes that come from the synthesizer are shown with showNoteOn() and showNoteOff(), which
    send nothing and leave changeCode and note alone, so that a shown note is never sent back.
    Each code the pad stores reaches the owner: a code still waiting for delivery is delivered
    before the next one is stored, so a release is never lost behind a following press.
*/
class PianoPad  : public juce::Component,
                  public juce::ChangeBroadcaster
{
public:
    PianoPad();
    ~PianoPad() override;

    static constexpr int numKeyStates = 128;
    static constexpr int numTableKeys = 144;    ///< twelve octaves of the design key table
    static constexpr int numPlayableKeys = 50;  ///< keys the hit test reaches
    static constexpr int firstDrawnKey = 5;
    static constexpr int lastDrawnKey = 48;
    static constexpr int pressedState = 127;
    static constexpr int litState = 5;          ///< a state from here on is drawn down

    /** The pad's place in the owner's design pixels; setScale applies it. */
    void setDesignBounds (float x, float y, float w, float h) noexcept;

    /** Scales the key table and the bounds. */
    void setScale (float newScale);

    float getScale() const noexcept  { return scale; }

    /** Lights a key for a note from the synthesizer, its velocity kept within 5..127. A key that
        is already down, or outside 0..127, stays as it is. Sends nothing. */
    void showNoteOn (int key, int velocity);

    /** Turns a key off; a key outside 0..127 is ignored. */
    void showNoteOff (int key);

    /** The key index under a point of the pad, or -1. */
    int keyAt (int x, int y) const noexcept;

    /** The scaled rectangle of a key of the table (empty outside it). */
    juce::Rectangle<int> getKeyBounds (int key) const noexcept;

    static bool isBlackKey (int key) noexcept;

    //==============================================================================
    std::array<int, numKeyStates> keyStates {};   ///< 0 up, above 0 down; the owner clears them
    std::array<bool, numKeyStates> playedKeys {}; ///< keys the pad pressed, until the owner ends them
    int changeCode = 0;                           ///< 111 key pressed, 112 release all
    int note = 0;                                 ///< key index of the last key pressed

    std::array<int, numTableKeys> scaledKeyX {}, scaledKeyY {}, scaledKeyWidth {}, scaledKeyHeight {};

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}

private:
    void buildScaledTable();
    void pressKey (int key);
    void sendCode (int code);
    void repaintKey (int key);

    float scale = 1.0f;
    juce::Rectangle<float> designBounds;
    int whiteWidth = 0, whiteHeight = 0, blackWidth = 0, blackHeight = 0;
    juce::Image whiteUp, whiteDown, blackUp, blackDown, shadowLeft, shadowRight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoPad)
};
