#include "DialogMenu.h"

void DialogMenu::showAtMouse (const juce::PopupMenu& menu, Callback callback)
{
    auto shown = menu;
    shown.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), std::move (callback));
}

void DialogMenu::applyPortMenuColours (juce::LookAndFeel& look)
{
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::black);
    look.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    look.setColour (juce::PopupMenu::headerTextColourId, juce::Colours::white);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff808080));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
}
