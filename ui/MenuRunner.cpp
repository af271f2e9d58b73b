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
        NativeMenuRunner() = default;

        /** The framework leaves a menu open when the component it belongs to is deleted, so the
            menus still open close here: the runner goes with the editor. Their callbacks then
            run with 0. */
        ~NativeMenuRunner() override
        {
            for (auto& window : openWindows)
            {
                if (window != nullptr && window->isCurrentlyModal (false))
                {
                    window->exitModalState (0);
                    window->setVisible (false);
                }
            }
        }

        void show (const juce::PopupMenu& menu, juce::Component& owner, juce::Component* attachTo, Callback done) override
        {
            // The look goes with the callback: the framework deletes the menu's windows before it
            // calls back, and drops the callback only after that.
            std::shared_ptr<juce::LookAndFeel> look (createMenuLook());
            auto shown = menu;
            applyLook (shown, *look);

            auto options = juce::PopupMenu::Options();
            options = attachTo != nullptr ? options.withTargetComponent (attachTo)
                                          : options.withTargetComponent (&owner).withMousePosition();

            auto* modalBefore = juce::Component::getCurrentlyModalComponent();

            shown.showMenuAsync (options, [look, done = std::move (done)] (int chosenId)
            {
                if (done != nullptr)
                    done (chosenId);
            });

            // The menu's window is the modal component that showing it has just added.
            openWindows.removeIf ([] (auto& window) { return window == nullptr; });
            if (auto* window = juce::Component::getCurrentlyModalComponent(); window != nullptr && window != modalBefore)
                openWindows.add (window);
        }

    private:
        juce::Array<juce::Component::SafePointer<juce::Component>> openWindows;

        JUCE_DECLARE_NON_COPYABLE (NativeMenuRunner)
    };
}

std::unique_ptr<MenuRunner> MenuRunner::createNative()
{
    return std::make_unique<NativeMenuRunner>();
}
