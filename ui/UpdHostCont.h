#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"

/** The modal box in which the user picks the host program that the current sound is stored
    into: it shows the host's program number and name, which follow the host's program changes
    while the box is open. It covers the whole editor and broadcasts nothing itself; the owner
    listens to its OK and CANCEL buttons (both id 999, told apart by identity).
*/
class UpdHostCont : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    /** Shows slot and name in a box centred in an editor of width x height. */
    UpdHostCont (int slot, const juce::String& name, int width, int height);
    ~UpdHostCont() override;

    /** Shows another host program, without change notification. */
    void setProgramLabel (int slot, const juce::String& name);

    int getSlot() const noexcept                    { return slot; }
    JuxBut& getOkButton() noexcept                  { return okButton; }
    JuxBut& getCancelButton() noexcept              { return cancelButton; }
    juce::String getSlotText() const                { return slotLabel.getText(); }
    juce::Point<int> getBoxPosition() const noexcept { return { boxX, boxY }; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int buttonId = 999;
    static constexpr int designBoxWidth = 500, designBoxHeight = 200;

private:
    static juce::String makeLabelText (int slot, const juce::String& name);

    JuxBut cancelButton { "CANCEL", buttonId, ButtonStyle::dialog };
    JuxBut okButton { "OK", buttonId, ButtonStyle::dialog };
    int slot = 0;
    juce::Label slotLabel;
    int boxX = 0, boxHeight = designBoxHeight, boxY = 0, boxWidth = designBoxWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdHostCont)
};
