#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the editor's pop-up menus and their submenus: black background, white item and
    header text, grey highlight. Whoever shows a menu keeps the look alive until that menu has
    closed.
*/
std::unique_ptr<juce::LookAndFeel_V2> createMenuLook();

/** Gives an existing look the menus' colours, for dialogs whose menus keep the dialog's fonts. */
void applyMenuColours (juce::LookAndFeel& look);
