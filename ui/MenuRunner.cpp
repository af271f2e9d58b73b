#include "MenuRunner.h"
#include "MenuLook.h"

namespace
{
    /** Gives the look to the menu and to every submenu in it. */
    void applyLook (juce::PopupMenu& menu, juce::LookAndFeel& look)
    {
        menu.setLookAndFeel (&look);

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (auto& sub = items.getItem().subMenu; sub != nullptr)
                applyLook (*sub, look);
    }

    class NativeMenuRunner final : public MenuRunner
    {
    public:
        void show (const juce::PopupMenu& menu, juce::Component& owner, juce::Component* attachTo, Callback done) override
        {
            // The look goes with the callback: the framework deletes the menu's windows before it
            // calls back, and drops the callback only after that.
            std::shared_ptr<juce::LookAndFeel> look (createMenuLook());
            auto shown = menu;
            applyLook (shown, *look);

            // A menu is always attached to a component of the editor, so that it closes when the
            // host closes the editor under it.
            auto options = juce::PopupMenu::Options();
            options = attachTo != nullptr ? options.withTargetComponent (attachTo)
                                          : options.withTargetComponent (&owner).withMousePosition();

            shown.showMenuAsync (options, [look, done = std::move (done)] (int chosenId)
            {
                if (done != nullptr)
                    done (chosenId);
            });
        }
    };
}

std::unique_ptr<MenuRunner> MenuRunner::createNative()
{
    return std::make_unique<NativeMenuRunner>();
}
