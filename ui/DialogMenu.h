#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** How the dialogs show their pop-up menus. Modal loops are not available in a plug-in, so a
    menu is shown without blocking and its choice (0 when dismissed) arrives later through a
    callback. Dialogs keep a launcher member that tests replace to pick an item themselves.
*/
namespace DialogMenu
{
    using Callback = std::function<void (int chosenId)>;
    using Launcher = std::function<void (const juce::PopupMenu&, Callback)>;

    /** Shows the menu at the mouse without waiting; the callback receives the chosen id. */
    void showAtMouse (const juce::PopupMenu& menu, Callback callback);
}
