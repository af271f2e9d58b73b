#pragma once

#include "EditorTestSupport.h"
#include "ScriptedFileDialogs.h"
#include "ScriptedMenus.h"

namespace EditorTest
{
    /** An open editor whose pop-up menus and file dialogs go to scripted runners, so that what
        opened, where, and what a choice did can be read back. */
    class ScriptedEditorFixture : public EditorFixture
    {
    protected:
        using Line = ScriptedMenus::Line;

        void SetUp() override
        {
            openEditor();
            main().setMenuRunner (std::make_unique<ScriptedMenus> (menus));
            main().setFileDialogRunner (std::make_unique<ScriptedFileDialogs> (dialogs));
            received();
        }

        /** The menu waiting for an answer, as lines. */
        std::vector<Line> openMenu() const
        {
            return menus->open.empty() ? std::vector<Line>() : ScriptedMenus::describe (menus->open.back().menu);
        }

        juce::Component* openMenuTarget() const
        {
            return menus->open.empty() ? nullptr : menus->open.back().attachTo;
        }

        /** Chooses an item of the open menu (0 dismisses it) and lets everything settle. */
        void choose (int id)
        {
            ASSERT_TRUE (ScriptedMenus::answer (*menus, id)) << "no menu is open";
            WidgetHarness::pumpMessages();
        }

        std::shared_ptr<ScriptedMenus::Shared> menus = std::make_shared<ScriptedMenus::Shared>();
        std::shared_ptr<ScriptedFileDialogs::Shared> dialogs = std::make_shared<ScriptedFileDialogs::Shared>();
    };
}
