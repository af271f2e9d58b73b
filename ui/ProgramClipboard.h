#pragma once

#include "AutoBank.h"

/** The editor's clipboard: one program, copied from the edit buffer or from a bank slot and
    pasted into either. It starts empty; once something was copied it stays full.
*/
class ProgramClipboard
{
public:
    ProgramClipboard();
    ~ProgramClipboard();

    /** Replaces the clipboard by a fresh bank of init programs whose program 0 becomes the
        values, and marks it full. */
    void copy (const AutoBank::ValueArray& values);

    bool isFull() const noexcept   { return bank != nullptr; }

    /** The copied program's name; empty while the clipboard is empty. */
    juce::String getName() const;

    /** The copied program's 200 values; empty while the clipboard is empty. */
    AutoBank::ValueArray getValues() const;

private:
    std::unique_ptr<AutoBank> bank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramClipboard)
};
