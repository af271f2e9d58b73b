#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "AutoBank.h"
#include "JuxCont.h"
#include "JuxLabArr.h"
#include "LCD_Comp.h"
#include "Midi_Led.h"
#include "TS_Class.h"

/** The on-screen copy of the synthesizer's front panel: the knobs and switches of the sound,
    the program display, the MIDI activity lamp and the touch surface with its read-outs.

    The panel holds no program data and decides nothing: each control is a JuxCont indexed by
    the parameter it shows, and the panel's owner listens to them and commits every value. The
    panel builds, places, scales and paints, and reloads its controls from a program's values.
*/
class EditorPanel : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    EditorPanel();
    ~EditorPanel() override;

    /** Creates the controls of positions 0 to 66 and the fine-tune knob from the layout table.
        Called once by the constructor. */
    void createControls();

    /** Shows a program's values (a missing value counts as 0): 17 to 45 as their high byte,
        46 to 66 as they are, each with its value text, redrawn even when unchanged. */
    void refresh (const AutoBank::ValueArray& values);

    /** Places everything for an editor of 1505 x s pixels' width. */
    void setScale (float s);

    float getScale() const noexcept { return scale; }

    /** The control of an InternalParameterIndex 0 to 66 (0 to 16 are hidden placeholders), or
        nullptr outside the array. */
    JuxCont* getControl (int index) const noexcept { return controls[index]; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override {}

    /** Position = InternalParameterIndex; 17 to 66 are the visible controls. */
    juce::OwnedArray<JuxCont> controls;

    LCD_Comp programDisplay;
    Midi_Led midiLamp;
    TS_Class touchSurface;
    JuxCont fineTune;
    JuxLabArr readOuts;     ///< the touch surface's X, Y, A and gate values

    static constexpr int designWidth = 1505, designHeight = 444;

private:
    float scale = 1.0f;
    juce::Image background, leftEdge, rightEdge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
