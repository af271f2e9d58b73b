#pragma once

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include "AdvancedPanelLayout.h"
#include "AutoBank.h"
#include "Envel.h"
#include "JuxBut.h"
#include "JuxCont.h"

/** The advanced settings panel: the settings that have no knob on the front panel (envelope
    shapes and gate sources, program modulation routing, pot maps, touch-surface routing,
    keyboard modes, pitch-bend amounts, glide mode). Shown at its design size in place of the
    front panel.

    Like the front panel it decides nothing: every setting is a JuxCont indexed by the parameter
    it holds, and the owner listens to the controls, the two envelopes and the OK button.
*/
class AdvCont : public juce::Component
{
public:
    AdvCont();
    ~AdvCont() override;

    /** Shows a program's values (a missing value reads as 0): the controls 0 to 15 and 69 to
        113 with their value texts, redrawn even when unchanged, and both envelopes from the
        high bytes of 37 to 40 and 41 to 44. Controls 16, 67, 68 and 104 are left alone. */
    void refresh (const AutoBank::ValueArray& values);

    /** The control of an InternalParameterIndex 0 to 113, or nullptr outside the array (17 to
        66 are empty placeholders: those values live on the front panel). */
    JuxCont* getControl (int index) const noexcept { return controls[index]; }

    int getMinimum (int index) const noexcept;
    int getMaximum (int index) const noexcept;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override {}

    /** Position = InternalParameterIndex. */
    juce::OwnedArray<JuxCont> controls;

    Envel filterEnvelope;   ///< envelope number 0: front-panel values 37 to 40
    Envel volumeEnvelope;   ///< envelope number 1: front-panel values 41 to 44
    JuxBut okButton { "OK", okButtonId, ButtonStyle::dialog };

    static constexpr int okButtonId = 1111;
    static constexpr int panelWidth = 1000, panelHeight = 444;

private:
    void createControls();
    static void showEnvelope (Envel&, const AutoBank::ValueArray&, int firstIndex);

    std::array<int, AdvancedPanelLayout::numControls> minimumTable {}, maximumTable {};
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvCont)
};
