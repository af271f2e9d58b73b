/*
 * Shows a menu at the mouse without blocking; the callback receives the choice.
 */
#include "DialogMenu.h"

void DialogMenu::showAtMouse (const juce::PopupMenu& menu, Callback callback)
{
    auto shown = menu;
    shown.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), std::move (callback));
}
