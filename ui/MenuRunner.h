#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

/** The seam in front of the pop-up menus of the editor.

    Modal loops are not available in a plug-in, so a menu is shown without blocking and its
    choice arrives later. The default runner shows the framework's menu with the menu look; a
    test puts in its own runner, looks at the menu it was given and answers with an id.
*/
class MenuRunner
{
public:
    using Callback = std::function<void (int chosenId)>;

    virtual ~MenuRunner() = default;

    /** Shows the menu, attached to `attachTo` or, when that is null, at the mouse. The menu
        closes by itself when `owner` is deleted. done is called once with the chosen item's id,
        or 0 when the menu was dismissed; it may be called before show returns.
    */
    virtual void show (const juce::PopupMenu& menu, juce::Component& owner, juce::Component* attachTo, Callback done) = 0;

    /** The runner that shows the framework's menus asynchronously, each with its own menu look
        that lives until the menu has closed. */
    static std::unique_ptr<MenuRunner> createNative();
};
