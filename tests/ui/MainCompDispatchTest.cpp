// The main component's change callback, reached the way a user reaches it: a widget stores its
// code and broadcasts (or is clicked), and the callback decides. Menus are handed to a scripted
// runner, so that what opened, where, and what the choice did can be read back.

#include "DialogTestSupport.h"
#include "CategoryNames.h"
#include "HostParameterMap.h"
#include "ScriptedEditorFixture.h"
#include "WidgetChangeCode.h"

using EditorTest::ScriptedEditorFixture;
using Line = ScriptedMenus::Line;

namespace
{
class DispatchTest : public ScriptedEditorFixture
{
protected:
    void SetUp() override
    {
        ScriptedEditorFixture::SetUp();
        host.values.clear();
    }

    JuxBut& toolButton (int id)
    {
        for (auto* button : main().getToolBar().toolButtons)
            if (button->id == id)
                return *button;

        ADD_FAILURE() << "no tool button " << id;
        return *main().getToolBar().toolButtons[0];
    }

    /** A press on a widget as the user makes it, delivered. */
    static void click (juce::Component& c, int x = 5, int y = 5)
    {
        MouseDriver (c).click (x, y);
        WidgetHarness::pumpMessages();
    }

    /** A widget's own report: its code stored, then its change message, delivered. */
    template <typename Widget>
    static void report (Widget& widget, int code)
    {
        widget.changeCode = code;
        widget.sendChangeMessage();
        WidgetHarness::pumpMessages();
    }
};

bool isCategoryMenu (const std::vector<Line>& lines)
{
    return lines.size() == 32 && lines[0].id == 1 && lines[0].text == getCategoryName (0)
        && lines[31].text == getCategoryName (31);
}
} // namespace

//==============================================================================
// FILE, EDIT and SEND open their menus at the button that was pressed.
TEST_F (DispatchTest, ToolButtonsOpenTheirMenusAtTheButton)
{
    hub().getHostBank().setEditName ("Button Test");

    struct Case { int id; const char* firstLine; size_t lines; };
    const Case cases[] = {
        {  75, "Load Single Program", 2 },
        {  73, "Copy Program: Button Test", 2 },
        { 701, "Current Preset: Button Test", 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        click (toolButton (c.id));
        ASSERT_EQ (menus->open.size(), 1u);
        const auto lines = openMenu();
        ASSERT_EQ (lines.size(), c.lines);
        EXPECT_EQ (lines[0].text.trimEnd(), c.firstLine);
        EXPECT_EQ (openMenuTarget(), &toolButton (c.id));
        choose (0);
    }

    EXPECT_TRUE (received().empty());   // dismissed menus send nothing
}

// Command 72 has no button of its own: it arrives as a tool id and sends the clipboard program.
TEST_F (DispatchTest, ToolCommand72SendsTheClipboardProgramOnceOneWasCopied)
{
    auto& carrier = toolButton (968);
    const auto restoreId = carrier.id;
    carrier.id = 72;

    // Nothing copied yet: nothing happens.
    const auto before = hub().getHostBank().getEditValues();
    click (carrier);
    EXPECT_EQ (hub().getHostBank().getEditValues(), before);
    EXPECT_TRUE (received().empty());
    EXPECT_EQ (main().getAboutBox(), nullptr);

    // Copy through the EDIT button's menu, move to another program, then the command.
    click (toolButton (73));
    choose (1);
    const auto copied = main().getClipboard().getValues();
    hub().selectProgram (2, 9, false, false);
    ASSERT_NE (hub().getHostBank().getEditValues(), copied);
    received();

    click (carrier);
    EXPECT_EQ (hub().getHostBank().getEditValues(), copied);
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 1);
    carrier.id = restoreId;
}

TEST_F (DispatchTest, TheChannelLabelOpensTheChannelMenuAtItself)
{
    auto& label = main().getToolBar().channelLabel;
    click (label);

    ASSERT_EQ (menus->open.size(), 1u);
    EXPECT_EQ (openMenu().size(), 16u);
    EXPECT_EQ (openMenuTarget(), &label);
    choose (5);
    EXPECT_EQ (hub().midiChannel.load(), 5);
    EXPECT_EQ (label.getText(), "Chan: 5");
}

// Zone 1 chooses a program, zone 3 the edit program's category, zone 2 does nothing.
TEST_F (DispatchTest, TheProgramDisplaysZones)
{
    auto& display = main().getFrontPanel().programDisplay;
    hub().selectProgram (1, 0, false, false);

    report (display, WidgetChangeCode::displayZone2);
    EXPECT_EQ (menus->shownCount, 0);

    report (display, WidgetChangeCode::displayZone1);
    ASSERT_EQ (menus->open.size(), 1u);
    auto lines = openMenu();
    ASSERT_EQ (lines.size(), 7u + 1u + 128u);
    EXPECT_EQ (lines[8].text, hub().getBank (1)->getProgramName (0));
    choose (1000 + 33);
    EXPECT_EQ (hub().currentProgram.load(), 33);
    EXPECT_EQ (hub().getHostBank().getEditValues(), hub().getBank (1)->getProgramValues (33));

    const auto category = (hub().getHostBank().getEditCategory() + 5) % 32;
    report (display, WidgetChangeCode::displayZone3);
    ASSERT_EQ (menus->open.size(), 1u);
    EXPECT_TRUE (isCategoryMenu (openMenu()));
    choose (category + 1);
    EXPECT_EQ (hub().getHostBank().getEditCategory(), category);
    EXPECT_EQ (display.getCategory(), category);
    EXPECT_EQ (display.getCategoryText(), getCategoryName (category));
}

// The write dialog: its category button lists a category in its grid, its display's name lines
// open the rename box and its category zone changes the category it will write.
TEST_F (DispatchTest, TheWriteDialogsCategoryButtonAndDisplayZones)
{
    click (toolButton (969));
    auto* dialog = main().getWriteDialog();
    ASSERT_NE (dialog, nullptr);
    auto& display = dialog->getProgramDisplay();
    auto& grid = dialog->getSlotGrid();

    // Code 200: the category menu, whose choice lists that category in the dialog's grid.
    const auto listed = hub().getBank (0)->getProgramCategory (0);
    click (dialog->getCategoryButton());
    EXPECT_EQ (dialog->changeCode, 200);
    ASSERT_EQ (menus->open.size(), 1u);
    EXPECT_TRUE (isCategoryMenu (openMenu()));
    choose (listed + 1);
    ASSERT_GT (grid.getItemCount(), 0);
    for (int row = 0; row < grid.getItemCount(); ++row)
        EXPECT_EQ (grid.getBank (grid.getRowBank (row))->getProgramCategory (grid.getRowSlot (row)), listed) << row;

    // Zone 2: the rename box with the two halves of the display's name.
    display.setNameText ("First Half  Second Half ");
    ASSERT_EQ (display.getFullName(), "First Half  Second Half ");
    report (display, WidgetChangeCode::displayZone2);
    EXPECT_TRUE (dialog->isRenameOpen());
    EXPECT_EQ (dialog->getNameFirstHalf(), "First Half  ");
    EXPECT_EQ (dialog->getNameSecondHalf(), "Second Half ");
    EXPECT_EQ (menus->shownCount, 1);

    // Zone 3: the category menu for the dialog's display; the front panel keeps its category.
    const auto frontCategory = main().getFrontPanel().programDisplay.getCategory();
    const auto chosen = (display.getCategory() + 7) % 32;
    report (display, WidgetChangeCode::displayZone3);
    ASSERT_EQ (menus->open.size(), 1u);
    EXPECT_TRUE (isCategoryMenu (openMenu()));
    choose (chosen + 1);
    EXPECT_EQ (display.getCategory(), chosen);
    EXPECT_EQ (display.getCategoryText(), getCategoryName (chosen));
    EXPECT_EQ (main().getFrontPanel().programDisplay.getCategory(), frontCategory);
    EXPECT_TRUE (received().empty());
}

//==============================================================================
// With "Use Loaded Data" off a slot click goes through the host: bank, then program, each
// divided by its host parameter's range (6 for the bank, 127 for the program).
TEST_F (DispatchTest, ASlotClickSetsTheHostsBankAndThenItsProgram)
{
    hub().selectProgram (3, 0, false, false);
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& grid = main().getBankManager().getGrid();
    ASSERT_EQ (grid.getRowBank (0), 3);
    received();
    host.values.clear();

    grid.selectRow (100);
    const auto toSynth = received();

    std::vector<std::pair<int, float>> selection;
    for (auto& v : host.values)
        if (v.first == 89 || v.first == 56)
            selection.push_back (v);

    ASSERT_EQ (selection.size(), 2u);
    EXPECT_EQ (selection[0].first, 89);
    EXPECT_FLOAT_EQ (selection[0].second, 3.0f / 6.0f);
    EXPECT_EQ (selection[1].first, 56);
    EXPECT_FLOAT_EQ (selection[1].second, 100.0f / 127.0f);

    // The synthesizer and the panel follow: bank select, program change, that program shown.
    EXPECT_EQ (hub().currentBank.load(), 3);
    EXPECT_EQ (hub().currentProgram.load(), 100);
    EXPECT_EQ (hub().getHostBank().getEditValues(), hub().getBank (3)->getProgramValues (100));
    EXPECT_TRUE (std::any_of (toSynth.begin(), toSynth.end(), [] (auto& m) { return m.isControllerOfType (32) && m.getControllerValue() == 3; }));
    EXPECT_TRUE (std::any_of (toSynth.begin(), toSynth.end(), [] (auto& m) { return m.isProgramChange() && m.getProgramChangeNumber() == 100; }));
    EXPECT_EQ (main().getFrontPanel().programDisplay.getSlot(), 100);
    EXPECT_EQ (EditorFixture::countSysex (toSynth, 149), 0);
}

//==============================================================================
// Each envelope editor moves its four front-panel knobs, and each knob moves its envelope.
TEST_F (DispatchTest, EnvelopesAndTheirKnobsFollowEachOtherBothWays)
{
    auto& panel = main().getFrontPanel();
    auto& adv = main().getAdvancedPanel();

    struct Case { Envel* envelope; Envel* other; int firstKnob; };
    const Case cases[] = { { &adv.filterEnvelope, &adv.volumeEnvelope, 37 },
                           { &adv.volumeEnvelope, &adv.filterEnvelope, 41 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstKnob);
        host.values.clear();

        // Envelope to knobs: each stage truncated, each reported to the host.
        const float stages[] = { 12.9f, 34.0f, 156.5f, 78.2f };
        c.envelope->attack = stages[0];
        c.envelope->decay = stages[1];
        c.envelope->sustain = stages[2];
        c.envelope->release = stages[3];
        report (*c.envelope, WidgetChangeCode::valueRequested);
        received();

        for (int i = 0; i < 4; ++i)
        {
            const auto index = c.firstKnob + i;
            EXPECT_EQ (panel.getControl (index)->shownValue, (int) stages[i]) << index;
            EXPECT_EQ (synth.getPanelValue (index), (int) stages[i]) << index;
            const auto reported = std::find_if (host.values.begin(), host.values.end(),
                                                [index] (auto& v) { return v.first == HostParameterMap::internalToHost (index); });
            ASSERT_NE (reported, host.values.end()) << index;
            EXPECT_FLOAT_EQ (reported->second, (float) (int) stages[i] / 255.0f) << index;
        }

        // Knobs to envelope: a knob change shows on its own envelope only.
        const float otherBefore[] = { c.other->attack, c.other->decay, c.other->sustain, c.other->release };
        const int knobValues[] = { 200, 5, 90, 250 };
        for (int i = 0; i < 4; ++i)
            panel.getControl (c.firstKnob + i)->requestValue (knobValues[i]);
        received();

        EXPECT_FLOAT_EQ (c.envelope->attack, 200.0f);
        EXPECT_FLOAT_EQ (c.envelope->decay, 5.0f);
        EXPECT_FLOAT_EQ (c.envelope->sustain, 90.0f);
        EXPECT_FLOAT_EQ (c.envelope->release, 250.0f);
        EXPECT_FLOAT_EQ (c.other->attack, otherBefore[0]);
        EXPECT_FLOAT_EQ (c.other->decay, otherBefore[1]);
        EXPECT_FLOAT_EQ (c.other->sustain, otherBefore[2]);
        EXPECT_FLOAT_EQ (c.other->release, otherBefore[3]);
    }

    // Any code but 1 from an envelope does nothing.
    const auto attack = panel.getControl (37)->shownValue;
    adv.filterEnvelope.attack = 17.0f;
    report (adv.filterEnvelope, WidgetChangeCode::released);
    EXPECT_EQ (panel.getControl (37)->shownValue, attack);
}

//==============================================================================
// Every item of every menu can be chosen: none of the menus disables an item, and the only tick
// is the program chooser's current bank.
TEST_F (DispatchTest, EveryMenuItemIsEnabledAndOnlyTheCurrentBankIsTicked)
{
    hub().currentBank = 2;
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& manager = main().getBankManager();
    auto& grid = manager.getGrid();

    struct Opener { const char* what; std::function<void()> open; };
    const Opener openers[] = {
        { "value menu",      [&] { report (main().getKeyboard().velocityField, WidgetChangeCode::valueMenuRequested); } },
        { "value list",      [&] { report (*main().getFrontPanel().getControl (47), WidgetChangeCode::valueMenuRequested); } },
        { "advanced list",   [&] { report (*main().getAdvancedPanel().getControl (80), WidgetChangeCode::valueMenuRequested); } },
        { "channel menu",    [&] { click (main().getToolBar().channelLabel); } },
        { "program chooser", [&] { report (main().getFrontPanel().programDisplay, WidgetChangeCode::displayZone1); } },
        { "category menu",   [&] { report (main().getFrontPanel().programDisplay, WidgetChangeCode::displayZone3); } },
        { "copy menu",       [&] { click (toolButton (73)); } },
        { "preset menu",     [&] { click (toolButton (701)); } },
        { "program file",    [&] { click (toolButton (75)); } },
        { "slot menu",       [&] { grid.selectRow (4); WidgetHarness::pumpMessages(); grid.sendColumnMenu (1); WidgetHarness::pumpMessages(); } },
        { "slot category",   [&] { grid.sendColumnMenu (2); WidgetHarness::pumpMessages(); } },
        { "bank menu",       [&] { click (manager.getPresetsButton(), 10, 10); } },
        { "transfer menu",   [&] { click (manager.getMidiButton(), 10, 10); } },
        { "bank file menu",  [&] { click (manager.getFileButton(), 10, 10); } },
    };

    std::function<void (const std::vector<Line>&, const juce::String&)> check;
    check = [&check] (const std::vector<Line>& lines, const juce::String& path)
    {
        for (auto& line : lines)
        {
            if (line.separator)
                continue;
            const auto where = path + " > " + line.text;
            EXPECT_TRUE (line.enabled) << where;
            if (! where.startsWith ("program chooser > Program Bank C"))
            {
                EXPECT_FALSE (line.ticked) << where;
            }
            else
            {
                EXPECT_TRUE (line.ticked) << where;
            }
            check (line.subItems, where);
        }
    };

    // Each menu before and after the clipboard holds a program (the paste items change).
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& opener : openers)
        {
            SCOPED_TRACE (opener.what);
            opener.open();
            ASSERT_EQ (menus->open.size(), 1u);
            const auto lines = openMenu();
            EXPECT_FALSE (lines.empty());
            check (lines, opener.what);
            choose (0);
        }

        main().showCopyMenu();
        choose (1);
        ASSERT_TRUE (main().getClipboard().isFull());
    }
}
