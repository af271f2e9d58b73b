/*
 * Sets the five pop-up menu colour ids on a given look from a fixed table, and builds a fresh
 * LookAndFeel_V2 with those colours already set; the caller owns the returned look.
 */
#include "MenuLook.h"

void applyMenuColours (juce::LookAndFeel& look)
{
    struct Colour { int id; juce::uint32 argb; };
    static constexpr Colour colours[] = {
        { juce::PopupMenu::backgroundColourId,            0xff000000 },
        { juce::PopupMenu::textColourId,                  0xffffffff },
        { juce::PopupMenu::headerTextColourId,            0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff808080 },
        { juce::PopupMenu::highlightedTextColourId,       0xffffffff },
    };

    // Only these ids change; every other colour keeps the look's own value.
    for (const auto& c : colours)
        look.setColour (c.id, juce::Colour (c.argb));
}

std::unique_ptr<juce::LookAndFeel_V2> createMenuLook()
{
    auto look = std::make_unique<juce::LookAndFeel_V2>();
    applyMenuColours (*look);
    return look;
}
