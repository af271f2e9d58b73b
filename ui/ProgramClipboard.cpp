/*
 * Keeps one copied program as program 0 of a private bank; both getters read it back, or return
 * empty values before any copy.
 */
#include "ProgramClipboard.h"

ProgramClipboard::ProgramClipboard() = default;
ProgramClipboard::~ProgramClipboard() = default;

void ProgramClipboard::copy (const AutoBank::ValueArray& values)
{
    auto fresh = std::make_unique<AutoBank> (0);
    fresh->initBank();
    fresh->setProgramValues (0, values);
    // The previous copy stays readable until the new bank is complete.
    bank = std::move (fresh);
}

juce::String ProgramClipboard::getName() const
{
    return bank != nullptr ? bank->getProgramName (0) : juce::String();
}

AutoBank::ValueArray ProgramClipboard::getValues() const
{
    return bank != nullptr ? bank->getProgramValues (0) : AutoBank::ValueArray();
}
