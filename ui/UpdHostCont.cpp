/*
 * Lays out and paints the host-program update box: a dimmed layer over the whole editor with a
 * rounded box centred in it, holding two painted captions, a label with the slot number and name,
 * and the OK and CANCEL buttons. The constructor and resized() place the children at the same
 * offsets from the box corner. setProgramLabel() rewrites the label and the stored slot when
 * another host program is shown.
 */
#include "UpdHostCont.h"

UpdHostCont::UpdHostCont (int slotNumber, const juce::String& name, int width, int height)
    : slot (slotNumber),
      boxX ((width - designBoxWidth) / 2),
      boxY ((height - designBoxHeight) / 2)
{
    slotLabel.setText (makeLabelText (slot, name), juce::dontSendNotification);
    addAndMakeVisible (slotLabel);
    slotLabel.setFont (juce::Font ("Arial", 18.0f, juce::Font::plain));
    slotLabel.setJustificationType (juce::Justification::centred);
    slotLabel.setEditable (false, false, false);
    slotLabel.setColour (juce::Label::textColourId, juce::Colour (0xfffcf5f5));
    // The label sits 50 below the box top, between the painted captions at 15 and 85.
    slotLabel.setBounds (boxX, boxY + 50, boxWidth, 24);

    addAndMakeVisible (okButton);
    // Within the 500-wide box, OK spans 368..428 and CANCEL 280..340, both 164 below the top.
    okButton.setup (boxX + 368, boxY + 164, 60, 24);
    addAndMakeVisible (cancelButton);
    cancelButton.setup (boxX + 280, boxY + 164, 60, 24);

    // Setting the size runs resized(), which recomputes the same positions from the actual size.
    setBounds (0, 0, width, height);
}

void UpdHostCont::resized()
{
    // The editor may be resized while the box is open: the box stays centred in it, so that a
    // smaller editor does not leave its buttons and texts off screen.
    boxX = (getWidth() - boxWidth) / 2;
    boxY = (getHeight() - boxHeight) / 2;
    slotLabel.setBounds (boxX, boxY + 50, boxWidth, 24);
    okButton.setTopLeftPosition (boxX + 368, boxY + 164);
    cancelButton.setTopLeftPosition (boxX + 280, boxY + 164);
}

UpdHostCont::~UpdHostCont() = default;

juce::String UpdHostCont::makeLabelText (int slotNumber, const juce::String& name)
{
    // Slot 5 with name "Pad" gives "5: Pad".
    return juce::String (slotNumber) + ": " + name;
}

void UpdHostCont::setProgramLabel (int slotNumber, const juce::String& name)
{
    // The slot is stored too, so that getSlot() reports the program that is shown.
    slot = slotNumber;
    slotLabel.setText (makeLabelText (slot, name), juce::dontSendNotification);
}

void UpdHostCont::paint (juce::Graphics& g)
{
    const auto x = (float) boxX, y = (float) boxY;

    g.fillAll (juce::Colour (0x55000000));

    // A translucent copy offset by 10 pixels gives the box a drop shadow under the black face.
    g.setColour (juce::Colour (0x56000000));
    g.fillRoundedRectangle (x + 10.0f, y + 10.0f, (float) boxWidth, (float) boxHeight, 10.0f);

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (x, y, (float) boxWidth, (float) boxHeight, 10.0f);
    g.setColour (juce::Colour (0xff777777));
    g.drawRoundedRectangle (x, y, (float) boxWidth, (float) boxHeight, 10.0f, 2.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Arial", 18.0f, juce::Font::plain));
    g.drawText ("Current Host FX program:", boxX, boxY + 15, boxWidth, 24, juce::Justification::centred, true);
    g.drawText ("Select the Host FX Program slot to be updated!", boxX, boxY + 85, boxWidth, 24,
                juce::Justification::centred, true);
}
