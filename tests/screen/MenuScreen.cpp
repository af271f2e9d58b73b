// The editor's pop-up menus in real windows, as the framework shows them (see menus.cmake).
// Prints one "ok:" or "FAIL:" line per check; the exit code is the number of failures.
//
//     korbix_menu_screen <work folder>

#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>
#include "KorbixAudioProcessor.h"
#include "KorbixAudioProcessorEditor.h"
#include "MainComp.h"
#include "TempHome.h"

#include "ScreenLoop.h"
#include "XErrorReport.h"
#undef KeyPress     // Xlib's event names would hide the framework's key class
#undef KeyRelease

namespace
{
    using ScreenLoop::check;
    using ScreenLoop::spin;
    using ScreenLoop::waitFor;

    /** The framework's menu windows on the desktop ("menu" is their name). */
    juce::Array<juce::Component*> menuWindows()
    {
        juce::Array<juce::Component*> windows;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
                windows.add (c);
        return windows;
    }


    struct Editor
    {
        explicit Editor (KorbixAudioProcessor& processor)
            : editor (dynamic_cast<KorbixAudioProcessorEditor*> (processor.createEditor()))
        {
            spin (100);
            main().showPanel (MainComp::aboutPanel, false, 0);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setTopLeftPosition (0, 0);
            editor->setVisible (true);
            focus();
        }

        /** Menus close by themselves while no window of the process has the focus. */
        void focus()
        {
            main().setWantsKeyboardFocus (true);
            editor->toFront (true);
            main().grabKeyboardFocus();
            spin (150);
        }

        MainComp& main() const { return editor->getMainComp(); }

        std::unique_ptr<KorbixAudioProcessorEditor> editor;
    };

    /** Opens a menu until its window shows (a window manager-less display may take the focus
        away once); null when it never does. */
    juce::Component* openMenu (Editor& editor, std::function<void()> show)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            juce::PopupMenu::dismissAllActiveMenus();
            spin (100);
            editor.focus();
            show();

            if (waitFor ([] { return menuWindows().size() == 1; }, 1000))
                return menuWindows().getFirst();
        }
        return nullptr;
    }

    void press (juce::Component& window, int keyCode)
    {
        window.keyPressed (juce::KeyPress (keyCode));
        spin (60);
    }

    void run()
    {
        KorbixAudioProcessor processor (KorbixVariant::main);
        auto& hub = processor.getState();
        hub.midiChannel = 5;

        {
            Editor editor (processor);
            auto& main = editor.main();

            // A choice made in a real menu reaches its handler.
            if (auto* menu = openMenu (editor, [&main] { main.showChannelMenu(); }))
            {
                for (int i = 0; i < 3; ++i)
                    press (*menu, juce::KeyPress::downKey);
                press (*menu, juce::KeyPress::returnKey);
                check (waitFor ([] { return menuWindows().isEmpty(); }, 1000), "the channel menu closes on its choice");
                check (hub.midiChannel.load() == 3 && main.getToolBar().channelLabel.getText() == "Chan: 3",
                       "the third item sets channel 3: " + juce::String (hub.midiChannel.load()));
            }
            else
            {
                check (false, "the channel menu opens");
            }

            // The menu look: black background and white text, alive while the menu is shown.
            if (auto* menu = openMenu (editor, [&main] { main.showCopyMenu(); }))
            {
                const auto image = menu->createComponentSnapshot (menu->getLocalBounds());
                int black = 0, white = 0;
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                    {
                        const auto p = image.getPixelAt (x, y);
                        black += p.getBrightness() < 0.05f ? 1 : 0;
                        white += p.getBrightness() > 0.9f ? 1 : 0;
                    }
                const auto total = image.getWidth() * image.getHeight();
                check (black > total / 2 && white > 20, "the copy menu is black with white text ("
                       + juce::String (black) + " black, " + juce::String (white) + " white of " + juce::String (total) + ")");

                press (*menu, juce::KeyPress::escapeKey);
                check (waitFor ([] { return menuWindows().isEmpty(); }, 1000), "escape dismisses the copy menu");
                check (! main.getClipboard().isFull(), "a dismissed copy menu copies nothing");
            }
            else
            {
                check (false, "the copy menu opens");
            }

            // The host closes the editor while a menu with submenus is open.
            auto* bankMenu = openMenu (editor, [&main] { main.showBankMenu(); });
            check (bankMenu != nullptr, "the bank menu opens");
            if (bankMenu != nullptr)
            {
                press (*bankMenu, juce::KeyPress::downKey);
                press (*bankMenu, juce::KeyPress::rightKey);   // into the first factory submenu
            }
        }

        const auto bankBefore = hub.getBank (0)->getBankData();
        check (waitFor ([] { return menuWindows().isEmpty(); }, 1000), "menus close with the editor");
        spin (300);
        check (hub.getBank (0)->getBankData() == bankBefore && hub.midiChannel.load() == 3,
               "nothing is chosen after the editor closed");

        // A new editor opens menus as before.
        {
            Editor editor (processor);
            auto& main = editor.main();
            auto* menu = openMenu (editor, [&main] { main.showProgramChooser(); });
            check (menu != nullptr, "a new editor opens the program chooser");
            if (menu != nullptr)
                press (*menu, juce::KeyPress::escapeKey);
            spin (200);
        }
        spin (300);
    }
}

int main (int, char**)
{
    // Nothing run by a test may see the real home.
    TempHome::install();

    {
        juce::ScopedJuceInitialiser_GUI framework;
        XSetErrorHandler (reportXError);
        run();
        juce::PopupMenu::dismissAllActiveMenus();
        spin (200);
    }

    TempHome::get().deleteRecursively();
    std::cout << (ScreenLoop::failures == 0 ? "all menu checks passed" : "menu checks failed") << std::endl;
    return ScreenLoop::failures;
}
