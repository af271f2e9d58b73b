#include "RenameCnt.h"

namespace
{
    void setUpField (juce::TextEditor& field, juce::Colour highlight)
    {
        field.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
        field.setMultiLine (false);
        field.setReturnKeyStartsNewLine (false);
        field.setReadOnly (false);
        field.setScrollbarsShown (false);
        field.setCaretVisible (true);
        field.setPopupMenuEnabled (true);
        field.setColour (juce::TextEditor::highlightColourId, highlight);
        field.setSelectAllWhenFocused (true);
        field.setInputRestrictions (RenameCnt::maxLineLength);
    }
}

RenameCnt::RenameCnt (const juce::String& firstLine, const juce::String& secondLine)
{
    addAndMakeVisible (okButton);
    okButton.setup (70, 42, 50, 18);
    addAndMakeVisible (cancelButton);
    cancelButton.setup (0, 42, 50, 18);

    setUpField (firstField, juce::Colour (0x40ffffff));
    setUpField (secondField, juce::Colour (0x40000000));
    addAndMakeVisible (firstField);
    addAndMakeVisible (secondField);
    firstField.setBounds (0, 0, 120, 20);
    secondField.setBounds (0, 20, 120, 20);

    // The input limit only filters typing and pasting: a longer text handed in is cut here, so
    // the fields never hold more than a name line.
    firstField.setText (firstLine.substring (0, maxLineLength), true);
    secondField.setText (secondLine.substring (0, maxLineLength), true);

    setBounds (146, 16, 120, 62);
}

RenameCnt::~RenameCnt() = default;

void RenameCnt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff221414));
}
