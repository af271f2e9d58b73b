#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "JuxBut.h"

/** The write dialog's rename box: two single-line fields of at most 12 characters each, the two
    halves of a 24-character program name, with "OK" and "Cancel". It broadcasts nothing itself:
    the write dialog listens to the buttons, reads the fields and deletes the box.

    The fields take only the characters a program name can store, and show a name handed in as
    it would be stored, so that what the musician sees is what is written.
*/
class RenameCnt : public juce::Component
{
public:
    RenameCnt (const juce::String& firstLine, const juce::String& secondLine);
    ~RenameCnt() override;

    JuxBut& getOkButton() noexcept              { return okButton; }
    JuxBut& getCancelButton() noexcept          { return cancelButton; }
    juce::TextEditor& getFirstField() noexcept  { return firstField; }
    juce::TextEditor& getSecondField() noexcept { return secondField; }

    void paint (juce::Graphics&) override;

    static constexpr int maxLineLength = 12;

    /** The text as a program name stores it: a character it cannot hold becomes a space. */
    static juce::String storableText (const juce::String&);

private:
    JuxBut okButton { "OK", 1111, ButtonStyle::dialog };
    JuxBut cancelButton { "Cancel", 1113, ButtonStyle::dialog };
    juce::TextEditor firstField, secondField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameCnt)
};
