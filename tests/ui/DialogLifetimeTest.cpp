// The host may close the editor while any dialog is open, modal or not, with its timer running
// or a menu pending: deleting the editor's component tree must leave nothing behind that fires.

#include <gtest/gtest.h>
#include "AboutPanel.h"
#include "DialogTestSupport.h"
#include "MIDI_Setup.h"
#include "ProgBar.h"
#include "UpdHostCont.h"
#include "WriteSnd.h"

namespace
{
    /** Stands in for the editor's main component: owns the open dialogs as its children. */
    struct EditorStandIn : public juce::Component
    {
        EditorStandIn()  { setSize (1505, 739); }

        template <typename Dialog>
        Dialog& open (std::unique_ptr<Dialog> dialog, bool modal)
        {
            auto& d = *dialog;
            addAndMakeVisible (d);
            if (modal)
                d.enterModalState (true);
            dialogs.push_back (std::move (dialog));
            return d;
        }

        ~EditorStandIn() override
        {
            for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
                it->reset();
        }

        std::vector<std::unique_ptr<juce::Component>> dialogs;
    };
}

TEST (DialogLifetime, EditorClosesWithEveryDialogOpen)
{
    DialogMenu::Callback pendingMenu;
    auto editor = std::make_unique<EditorStandIn>();

    auto& about = editor->open (std::make_unique<AboutPanel> ("3.0.2", 1500), true);
    auto& host = editor->open (std::make_unique<UpdHostCont> (5, "Init", 1505, 739), true);
    auto& progress = editor->open (std::make_unique<ProgBar> (1505, 739), true);
    auto& write = editor->open (std::make_unique<WriteSnd> (0, 0, "Init", 0), false);
    auto& setup = editor->open (std::make_unique<MIDI_Setup>(), false);

    EXPECT_TRUE (about.isCurrentlyModal (false));
    EXPECT_TRUE (host.isCurrentlyModal (false));
    EXPECT_TRUE (progress.isCurrentlyModal (false));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 3);

    write.openRename ("Init");
    setup.menuLauncher = [&pendingMenu] (const juce::PopupMenu&, DialogMenu::Callback cb) { pendingMenu = std::move (cb); };
    setup.fillPortLists ({ "A" }, { "B" });
    setup.layout (1505, 716);
    setup.showPortMenu (302);
    progress.setProgress (40, "A:41");

    editor.reset();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    ASSERT_TRUE (pendingMenu != nullptr);
    pendingMenu (2);   // the menu's answer after the dialog is gone
    WidgetHarness::pumpMessages();
}

// Closing a modal box the owner's way leaves no modal state behind.
TEST (DialogLifetime, ClosingEndsTheModalState)
{
    EditorStandIn editor;
    auto& about = editor.open (std::make_unique<AboutPanel> ("3.0.2", 0), true);
    auto& progress = editor.open (std::make_unique<ProgBar> (1505, 739), true);
    about.close();
    progress.close();
    WidgetHarness::pumpMessages();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}
