#include "RenameCnt.h"
#include "ProgramRecord.h"

namespace
{
    juce::String storableCharacters()
    {
        juce::String characters;

        for (auto c = (juce::juce_wchar) ProgramRecord::lowestNameCode; c <= (juce::juce_wchar) ProgramRecord::highestNameCode; ++c)
            characters += juce::String::charToString (c);

        return characters;
    }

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
        // Typing and pasting keep only what a name can store; anything else would become a
        // space unseen when the name is written.
        field.setInputRestrictions (RenameCnt::maxLineLength, storableCharacters());
    }
}

juce::String RenameCnt::storableText (const juce::String& text)
{
    juce::String stored;
    stored.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        stored += juce::String::charToString (ProgramRecord::isNameCode (c) ? c : (juce::juce_wchar) ' ');
    }

    return stored;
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

    // The input limits only filter typing and pasting: a text handed in is cut here, so that the
    // fields never hold more than a name line, and shown as it would be stored.
    firstField.setText (storableText (firstLine.substring (0, maxLineLength)), true);
    secondField.setText (storableText (secondLine.substring (0, maxLineLength)), true);

    setBounds (146, 16, 120, 62);
}

RenameCnt::~RenameCnt() = default;

void RenameCnt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff221414));
}
