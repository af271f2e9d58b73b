#pragma once

#include "MenuRunner.h"
#include <vector>

/** A menu seam for tests: keeps every menu it is asked to show, unshown, until the test answers
    it with an id (0 dismisses), also after the runner itself was destroyed. */
class ScriptedMenus final : public MenuRunner
{
public:
    struct Shown
    {
        juce::PopupMenu menu;
        juce::Component* attachTo = nullptr;
        Callback done;
    };

    struct Shared
    {
        std::vector<Shown> open;   // oldest first
        int shownCount = 0;
    };

    explicit ScriptedMenus (std::shared_ptr<Shared> s) : shared (std::move (s)) {}

    void show (const juce::PopupMenu& menu, juce::Component&, juce::Component* attachTo, Callback done) override
    {
        shared->open.push_back ({ menu, attachTo, std::move (done) });
        ++shared->shownCount;
    }

    /** Answers the most recent open menu with an id. False when no menu is open. */
    static bool answer (Shared& s, int id)
    {
        if (s.open.empty())
            return false;

        auto done = std::move (s.open.back().done);
        s.open.pop_back();

        if (done != nullptr)
            done (id);

        return true;
    }

    /** One line of a menu as a user would read it. */
    struct Line
    {
        int id = 0;
        juce::String text;
        bool separator = false, ticked = false, enabled = true;
        std::vector<Line> subItems;
    };

    static std::vector<Line> describe (const juce::PopupMenu& menu)
    {
        std::vector<Line> lines;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            Line line;
            line.id = item.itemID;
            line.text = item.text;
            line.separator = item.isSeparator;
            line.ticked = item.isTicked;
            line.enabled = item.isEnabled;
            if (item.subMenu != nullptr)
                line.subItems = describe (*item.subMenu);
            lines.push_back (std::move (line));
        }

        return lines;
    }

private:
    std::shared_ptr<Shared> shared;
};
