// The editor's pop-up menus and file actions, opened in-process on a processor: the menus are
// handed to a scripted runner, which the tests answer with the ids a user would choose, and the
// file dialogs are scripted too. No window is needed.

#include "DialogTestSupport.h"
#include "CategoryNames.h"
#include "HostParameterMap.h"
#include "FactoryBankTable.h"
#include "FileSizeLimit.h"
#include "ParDes.h"
#include "ScriptedEditorFixture.h"
#include "ZarnStelBanks.h"

using EditorTest::ScriptedEditorFixture;
using Line = ScriptedMenus::Line;

// Drives the editor's pop-up menus and file actions against an in-process processor. Each test
// opens a menu through main(), reads the scripted runner's lines with openMenu(), and answers with
// choose(id) as a user would. It then checks the hub's banks, the host's parameter reports, what
// reached the synthesizer and the message box. File dialogs take their answers from
// dialogs->answers in order, so each answer is pushed before the action that asks for it. Calling
// received() without using its result clears earlier traffic, so later checks see only the step
// under test. The constant is only a kind number handed to both showValueList and
// ParDes::getValueText, so the expected texts come from the same source as the menu's.
constexpr int noteNameKind = 777;

namespace
{
// Fixture that adds lookups over the tool bar and helpers for temporary files and factory bank
// dumps; the editor, hub, host, synth, menus and dialogs come from ScriptedEditorFixture.
class MenuTest : public ScriptedEditorFixture
{
protected:

    static std::vector<Line> itemsOnly (const std::vector<Line>& lines)
    {
        std::vector<Line> items;
        for (auto& line : lines)
            if (! line.separator)
                items.push_back (line);
        return items;
    }

    static const Line* find (const std::vector<Line>& lines, const juce::String& text)
    {
        for (auto& line : lines)
            if (line.text == text)
                return &line;
        return nullptr;
    }

    // Linear search of the tool bar's buttons by id, giving nullptr when none matches, so an
    // EXPECT_EQ against openMenuTarget() fails instead of crashing.
    JuxBut* toolButton (int id)
    {
        for (auto* button : main().getToolBar().toolButtons)
            if (button->id == id)
                return button;
        return nullptr;
    }

    // Resolves a name inside TempHome's folder; the same name always gives the same file, which
    // the tests rely on to overwrite one file from case to case.
    juce::File tempFile (const juce::String& name) const { return TempHome::get().getChildFile (name); }

    /** A bank file of 128 panel dumps from a factory bank, optionally cut or lengthened. */
    static juce::MemoryBlock factoryBankFile (int table, int bank)
    {
        // Loads the factory table and bank into a scratch AutoBank and returns its whole bank
        // dump; for the factory banks used here that is 128 panel dumps of 149 bytes, 19072 bytes
        // in all.
        AutoBank source (0);
        source.loadFactoryBank (table, bank);
        return source.getBankDump();
    }
};
} // namespace

//==============================================================================
TEST_F (MenuTest, ValueMenuOffersVelocitiesAndReturnsTheChosenValue)
{
    std::vector<int> chosen;
    const auto record = [&chosen] (int v) { chosen.push_back (v); };

    // The value menu reports only through the callback; its ids are the value plus one, so id 11
    // carries 10 and id 128 carries 127, which leaves id 0 for a dismissed menu.
    main().showValueMenu (record);
    const auto lines = openMenu();
    ASSERT_EQ (lines.size(), 12u);
    EXPECT_EQ (lines.front().id, 11);
    EXPECT_EQ (lines.front().text, "10");
    EXPECT_EQ (lines.back().id, 128);
    EXPECT_EQ (lines.back().text, "127");
    EXPECT_EQ (openMenuTarget(), nullptr);   // at the mouse

    // Each choose answers the menu opened last, so the menu is opened again before every answer.
    choose (128);
    main().showValueMenu (record);
    choose (11);
    main().showValueMenu (record);
    choose (0);   // dismissed: nothing comes back

    // Only the two real choices arrive, in the order chosen: 128 became 127, and 11 became 10; the
    // dismissal added nothing.
    EXPECT_EQ (chosen, (std::vector<int> { 127, 10 }));
}

TEST_F (MenuTest, ValueListHasOneItemPerValueInAscendingOrder)
{
    int chosen = -1;
    // Lists every value from 0 to 255 inclusive, which is 256 lines, each with the text ParDes
    // gives for that kind and value.
    main().showValueList (noteNameKind, 0, 255, [&chosen] (int v) { chosen = v; });

    const auto lines = openMenu();
    ASSERT_EQ (lines.size(), 256u);
    for (int v = 0; v < 256; ++v)
    {
        // The same plus-one shift applies here, so value 0 is id 1 and value 255 is id 256.
        EXPECT_EQ (lines[(size_t) v].id, v + 1);
        EXPECT_EQ (lines[(size_t) v].text, ParDes::getValueText (noteNameKind, v));
    }

    // Choosing id 1 must deliver value 0, which shows the shift is undone before the callback
    // runs.
    choose (1);
    EXPECT_EQ (chosen, 0);
}

// Choosing a value for a front-panel control commits it on the control and reports it to the host.
TEST_F (MenuTest, ValueListChoiceIsCommittedByTheCaller)
{
    // Setting changeCode 99 on control 50 and broadcasting the change makes the editor open that
    // control's value list, which appears only once the message queue is pumped.
    auto* control = main().getFrontPanel().getControl (50);
    ASSERT_NE (control, nullptr);
    control->changeCode = 99;
    control->sendChangeMessage();
    WidgetHarness::pumpMessages();

    const auto lines = openMenu();
    // One line per value from minValue to maxValue inclusive; a control ranging from 0 to 127
    // would give 128 lines.
    ASSERT_EQ ((int) lines.size(), control->maxValue - control->minValue + 1);

    host.values.clear();
    // Under the shifted ids, maxValue is chosen with id maxValue + 1.
    choose (control->maxValue + 1);
    EXPECT_EQ (control->shownValue, control->maxValue);

    ASSERT_FALSE (host.values.empty());
    // The host hears the control under HostParameterMap's index, not the internal number 50, and
    // gets the value divided by that parameter's range; for example, 64 on a range of 127 reports
    // about 0.504.
    EXPECT_EQ (host.values.front().first, HostParameterMap::internalToHost (50));
    EXPECT_FLOAT_EQ (host.values.front().second,
                     (float) control->maxValue / (float) HostParameterMap::getRange (HostParameterMap::internalToHost (50)));
}

TEST_F (MenuTest, ChannelMenuSetsTheChannelTheSettingAndTheLabel)
{
    auto& label = main().getToolBar().channelLabel;
    // The channel menu is anchored to the tool bar's channel label, and its ids 1 to 16 are the
    // channel numbers themselves, with no shift.
    main().showChannelMenu();

    const auto lines = openMenu();
    ASSERT_EQ (lines.size(), 16u);
    EXPECT_EQ (lines[0].text, "Channel 1");
    EXPECT_EQ (lines[15].text, "Channel 16");
    EXPECT_EQ (lines[15].id, 16);
    EXPECT_EQ (openMenuTarget(), &label);

    // One choice updates three places together: the hub's atomic midiChannel, setting 41 stored as
    // text, and the label.
    choose (16);
    EXPECT_EQ (hub().midiChannel.load(), 16);
    EXPECT_EQ (hub().getSetting (41), "16");
    EXPECT_EQ (label.getText(), "Chan: 16");

    main().showChannelMenu();
    // Dismissing the menu leaves all three places at 16.
    choose (0);
    EXPECT_EQ (hub().midiChannel.load(), 16);
    EXPECT_EQ (label.getText(), "Chan: 16");
}

TEST_F (MenuTest, ProgramChooserTicksTheCurrentBankAndListsItsPrograms)
{
    hub().currentBank = 7;   // bank H: listed programs, but no bank item to tick
    // Renaming slot 5 of bank H makes bank H's program list distinguishable from any other bank's.
    hub().getBank (7)->setProgramName (5, "Hidden Bank Five");
    main().showProgramChooser();

    auto lines = openMenu();
    // Seven bank items with ids 100000 to 100006, one separator, then the current bank's 128
    // programs with ids 1000 to 1127: 136 lines.
    ASSERT_EQ (lines.size(), 7u + 1u + 128u);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (lines[(size_t) i].id, 100000 + i);
        EXPECT_EQ (lines[(size_t) i].text, hub().getBank (i)->getBankName());
        EXPECT_FALSE (lines[(size_t) i].ticked);
    }
    EXPECT_TRUE (lines[7].separator);
    EXPECT_EQ (lines[8].id, 1000);
    // Program lines begin at index 8, so slot 5 sits at index 13.
    EXPECT_EQ (lines[8 + 5].text, hub().getBank (7)->getProgramName (5));
    choose (0);

    hub().currentBank = 2;
    main().showProgramChooser();
    lines = openMenu();
    EXPECT_TRUE (lines[2].ticked);
    // Exactly one item is ticked: the current bank's, which is index 2 for bank C.
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (auto& l) { return l.ticked; }), 1);
    choose (0);
}

// A bank keeps the current program number and reselects it there, on the synthesizer too.
TEST_F (MenuTest, ProgramChooserSelectsAndLoadsTheChoice)
{
    // Puts the hub on bank index 1, program 40, so that the bank switch below has a program number
    // to keep.
    hub().selectProgram (1, 40, false, false);

    main().showProgramChooser();
    // Id 100004 picks bank index 4; program 40 carries over, and the edit values reload from that
    // bank's slot 40.
    choose (100000 + 4);
    EXPECT_EQ (hub().currentBank.load(), 4);
    EXPECT_EQ (hub().currentProgram.load(), 40);
    EXPECT_EQ (hub().getHostBank().getEditValues(), hub().getBank (4)->getProgramValues (40));

    const auto toSynth = received();
    // A program change to 40 must reach the synthesizer so that it follows the switch.
    EXPECT_TRUE (std::any_of (toSynth.begin(), toSynth.end(), [] (auto& m) { return m.isProgramChange() && m.getProgramChangeNumber() == 40; }));

    main().showProgramChooser();
    // Id 1007 is slot 7 of the bank that is current now, so the bank stays at 4.
    choose (1000 + 7);
    EXPECT_EQ (hub().currentBank.load(), 4);
    EXPECT_EQ (hub().currentProgram.load(), 7);
    EXPECT_EQ (main().getFrontPanel().programDisplay.getSlot(), 7);
}

// The musician picks a name from the bank the menu listed: a bank the host or the synthesizer
// chose while the menu was open must not turn it into another bank's program.
TEST_F (MenuTest, ProgramChooserLoadsFromTheBankItListedWhateverHappensMeanwhile)
{
    // Two ways the hub's current bank can move to 4 while the menu is open; each runs in turn,
    // starting from a fresh selection.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "the host's bank parameter",             [this] { hub().sendHostParameter (HostParameterMap::bankIndex, 4); } },
        { "a bank select made on the synthesizer", [this] { synth.sendBankSelect (4); settle(); } },
    };

    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        // Selects bank 1, program 40 and clears what was sent, so the menu opened next lists bank
        // 1.
        ASSERT_TRUE (hub().selectProgram (1, 40, true, false));
        received();

        main().showProgramChooser();
        const auto lines = openMenu();
        // Index 15 holds slot 7 of bank 1: the 8 lines before the programs, plus 7.
        ASSERT_EQ (lines[8 + 7].text, hub().getBank (1)->getProgramName (7));

        change();
        ASSERT_EQ (hub().currentBank.load(), 4);
        received();

        // Id 1007 carries only the slot; the chooser has to pair it with the bank it listed (1),
        // not the hub's current 4, otherwise bank 4's slot 7 would load.
        choose (1000 + 7);
        EXPECT_EQ (hub().currentBank.load(), 1);
        EXPECT_EQ (hub().currentProgram.load(), 7);
        EXPECT_EQ (hub().getHostBank().getEditValues(), hub().getBank (1)->getProgramValues (7));
        EXPECT_EQ (main().getFrontPanel().programDisplay.getBank(), 1);

        received();
        // Once the sent messages are collected, the synthesizer itself is back on bank 1, program
        // 7.
        EXPECT_EQ (synth.getCurrentBank(), 1);
        EXPECT_EQ (synth.getCurrentProgram(), 7);
    }
}

//==============================================================================
TEST_F (MenuTest, CategoryMenuForTheEditProgramChangesItAndTheDisplay)
{
    // In edit-program mode the bank and slot arguments are zero; the menu lists 32 categories,
    // each with an id one above the category number.
    main().showCategoryMenu (MainComp::categoryForEditProgram, 0, 0);
    const auto lines = openMenu();
    ASSERT_EQ (lines.size(), 32u);
    EXPECT_EQ (lines[0].id, 1);
    EXPECT_EQ (lines[31].text, getCategoryName (31));

    // Keeps a copy of stored bank 0, slot 0, to prove the change stays in the edit program and is
    // not written back into a bank.
    const auto storedBefore = hub().getBank (0)->getProgramValues (0);
    // Id 7 selects category 6.
    choose (1 + 6);
    EXPECT_EQ (hub().getHostBank().getEditCategory(), 6);
    EXPECT_EQ (main().getFrontPanel().programDisplay.getCategory(), 6);
    EXPECT_EQ (main().getFrontPanel().programDisplay.getCategoryText(), getCategoryName (6));
    EXPECT_EQ (hub().getBank (0)->getProgramValues (0), storedBefore);
}

// A slot's category changes in the hub's bank and in the grid's copy only; nothing is sent.
TEST_F (MenuTest, CategoryMenuForASlotChangesOnlyTheStoredProgram)
{
    // Opening the bank manager gives the grid its copy of the banks; received() then clears
    // anything sent while it opened.
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    received();
    const auto editBefore = hub().getHostBank().getEditValues();

    // Targets bank 3, slot 20; id 13 is category 12, and both the hub's bank and the grid's copy
    // must change.
    main().showCategoryMenu (MainComp::categoryForSlot, 3, 20);
    choose (1 + 12);
    EXPECT_EQ (hub().getBank (3)->getProgramCategory (20), 12);
    EXPECT_EQ (main().getBankManager().getGrid().getBank (3)->getProgramCategory (20), 12);
    EXPECT_EQ (hub().getHostBank().getEditValues(), editBefore);
    // A slot's category change sends nothing to the synthesizer.
    EXPECT_TRUE (received().empty());
}

TEST_F (MenuTest, CategoryMenuForTheBankGridListsTheCategory)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& manager = main().getBankManager();
    // Uses the category of bank 0, slot 0, so the filtered grid is certain to list at least that
    // slot.
    const auto category = hub().getBank (0)->getProgramCategory (0);

    main().showCategoryMenu (MainComp::categoryForBankGrid, 0, 0);
    // In grid mode the choice switches the manager to view mode 1, with the category as its
    // viewValue.
    choose (category + 1);
    EXPECT_EQ (manager.viewMode, 1);
    EXPECT_EQ (manager.viewValue, category);
    ASSERT_GT (manager.getGrid().getItemCount(), 0);
    EXPECT_EQ (manager.getGrid().getRowSlot (0), 0);
}

// Bank H shows in the grid when it is the current bank, and a category lists its programs too:
// the grid must hold the hub's bank H, not an empty bank whose blank slots all read category 0.
TEST_F (MenuTest, TheBankGridShowsTheHubsBankH)
{
    auto& bankH = *hub().getBank (7);
    // Gives bank H's slot 5 category 3, so filtering by 3 has to list a row from bank H.
    bankH.setProgramCategory (5, 3);

    hub().currentBank = 7;
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& grid = main().getBankManager().getGrid();
    EXPECT_EQ (grid.getRowBank (0), 7);
    // The grid's bank 7 must hold the same data as the hub's bank H, not a blank copy.
    EXPECT_EQ (grid.getBank (7)->getBankData(), bankH.getBankData());

    for (const auto category : { 0, 3 })
    {
        main().showCategoryMenu (MainComp::categoryForBankGrid, 0, 0);
        choose (category + 1);

        // Each row the filter lists must carry the chosen category in the hub's stored bank;
        // category 0 is tried because blank slots read 0, so a grid holding an empty bank H would
        // list rows whose stored program has another category.
        for (int row = 0; row < grid.getItemCount(); ++row)
        {
            // Rows whose bank the hub does not return are skipped.
            if (auto* stored = hub().getBank (grid.getRowBank (row)))
            {
                EXPECT_EQ (stored->getProgramCategory (grid.getRowSlot (row)), category)
                    << "bank " << grid.getRowBank (row) << " slot " << grid.getRowSlot (row);
            }
        }
    }
}

// The write dialog may close while its category menu is open: the late choice does nothing.
TEST_F (MenuTest, CategoryMenusOfTheWriteDialogFollowItWhileItIsOpen)
{
    // Opening the write dialog panel creates the dialog, which getWriteDialog returns until the
    // panel is closed.
    main().showPanel (MainComp::writeDialogPanel, true, 0);
    auto* dialog = main().getWriteDialog();
    ASSERT_NE (dialog, nullptr);

    main().showCategoryMenu (MainComp::categoryForWriteDisplay, 0, 0);
    // Display mode sets the category on the dialog's program display; id 10 is category 9.
    choose (1 + 9);
    EXPECT_EQ (dialog->getProgramDisplay().getCategory(), 9);

    main().showCategoryMenu (MainComp::categoryForWriteGrid, 0, 0);
    // In grid mode, every row the dialog's grid lists afterwards must have category 9 in the
    // grid's own bank copy.
    choose (1 + 9);
    for (int row = 0; row < dialog->getSlotGrid().getItemCount(); ++row)
    {
        auto* bank = dialog->getSlotGrid().getBank (dialog->getSlotGrid().getRowBank (row));
        EXPECT_EQ (bank->getProgramCategory (dialog->getSlotGrid().getRowSlot (row)), 9);
    }

    // The menu opens first and the dialog closes afterwards; pumping messages makes sure the
    // dialog is gone before the late answer arrives.
    main().showCategoryMenu (MainComp::categoryForWriteDisplay, 0, 0);
    main().showPanel (MainComp::writeDialogPanel, false, 0);
    WidgetHarness::pumpMessages();
    choose (1 + 3);
    // The late id 4 finds no dialog to act on and must not create one again.
    EXPECT_EQ (main().getWriteDialog(), nullptr);
}

//==============================================================================
TEST_F (MenuTest, CopyMenuCopiesTheEditProgramAndPastesItBack)
{
    auto& hostBank = hub().getHostBank();
    // A distinct name makes the menu text, and later the pasted program, easy to recognise.
    hostBank.setEditName ("Copied Lead");

    main().showCopyMenu();
    auto lines = openMenu();
    ASSERT_EQ (lines.size(), 2u);
    // While the clipboard is empty the paste line reads just "Paste "; once it is full the line
    // gains a colon and the clipboard's name.
    EXPECT_EQ (lines[0].text, "Copy Program: " + hostBank.getEditName());
    EXPECT_EQ (lines[1].text, "Paste ");
    // The copy menu is anchored to tool button 73.
    EXPECT_EQ (openMenuTarget(), toolButton (73));

    // Copy: the clipboard fills and the edit program goes to the synthesizer again.
    choose (1);
    EXPECT_TRUE (main().getClipboard().isFull());
    const auto copied = hostBank.getEditValues();
    EXPECT_EQ (main().getClipboard().getValues(), copied);
    // After a copy, countSysex with 149 finds exactly one message, the resent edit program.
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 1);

    main().showCopyMenu();
    EXPECT_EQ (openMenu()[1].text, "Paste: " + main().getClipboard().getName());
    choose (0);

    // Paste: the clipboard's program replaces a changed edit program and reloads the panel.
    hub().selectProgram (2, 9, false, false);
    // Selecting bank 2, program 9 changes the edit values, so the paste has something to replace.
    ASSERT_NE (hostBank.getEditValues(), copied);
    received();

    std::vector<float> hostValuesBefore;
    // Records the host's view of every panel parameter below firstTouchIndex before the paste, so
    // changes can be found afterwards.
    for (int index = 0; index < HostParameterMap::firstTouchIndex; ++index)
        hostValuesBefore.push_back (processor->getParameter (index));

    host.values.clear();
    main().showCopyMenu();
    choose (2);
    EXPECT_EQ (hostBank.getEditValues(), copied);
    // trimEnd makes the comparison ignore trailing spaces in the displayed name.
    EXPECT_EQ (main().getFrontPanel().programDisplay.getFullName().trimEnd(), "Copied Lead");
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 1);

    // The host did not load the pasted program: it hears each panel value the paste changed.
    WidgetHarness::pumpMessages();
    int changed = 0;

    // Each parameter whose value moved must have been reported to the host as the pair (index, new
    // value); parameters that did not move are skipped.
    for (int index = 0; index < HostParameterMap::firstTouchIndex; ++index)
    {
        const auto now = processor->getParameter (index);

        if (now == hostValuesBefore[(size_t) index])
            continue;

        ++changed;
        EXPECT_NE (std::find (host.values.begin(), host.values.end(), std::make_pair (index, now)), host.values.end())
            << "panel parameter " << index;
    }

    // At least one parameter has to differ; otherwise the loop above would have checked nothing.
    EXPECT_GT (changed, 0);
}

TEST_F (MenuTest, PasteWithAnEmptyClipboardDoesNothing)
{
    const auto before = hub().getHostBank().getEditValues();

    main().showCopyMenu();
    // Three ways to paste with nothing copied: id 2 of the copy menu, sendClipboardProgram called
    // directly, and the slot menu's paste, whose line is a single space while the clipboard is
    // empty.
    choose (2);
    main().sendClipboardProgram();
    main().showSlotMenu (1, 1);
    EXPECT_EQ (openMenu()[1].text, " ");
    choose (2);

    EXPECT_EQ (hub().getHostBank().getEditValues(), before);
    // Neither the edit program nor the synthesizer sees any change.
    EXPECT_TRUE (received().empty());
}

TEST_F (MenuTest, SlotMenuCopiesAndPastesBetweenSlotsWithoutReloadingThePanel)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& source = *hub().getBank (1);
    source.setProgramName (10, "Slot Ten");
    const auto name = source.getProgramName (10);

    // Seven lines: copy, paste, separator, save, load, separator, initialise; the choices below
    // use ids 1 to 5 in that order.
    main().showSlotMenu (1, 10);
    const auto lines = openMenu();
    ASSERT_EQ (lines.size(), 7u);
    EXPECT_EQ (lines[0].text, "Copy " + name);
    EXPECT_EQ (lines[1].text, " ");
    EXPECT_TRUE (lines[2].separator);
    EXPECT_EQ (lines[3].text, "Save " + name);
    EXPECT_EQ (lines[4].text, "Load Program ");
    EXPECT_TRUE (lines[5].separator);
    EXPECT_EQ (lines[6].text, "Initialize " + name);

    choose (1);   // copy: nothing is sent
    EXPECT_TRUE (received().empty());
    // A slot copy fills the clipboard from the stored program, not from the edit program.
    EXPECT_EQ (main().getClipboard().getValues(), source.getProgramValues (10));

    const auto editBefore = hub().getHostBank().getEditValues();
    // Pastes into bank index 5, slot 100.
    main().showSlotMenu (5, 100);
    EXPECT_EQ (openMenu()[1].text, "Paste " + main().getClipboard().getName());
    choose (2);

    EXPECT_EQ (hub().getBank (5)->getProgramValues (100), source.getProgramValues (10));
    EXPECT_EQ (hub().getHostBank().getEditValues(), editBefore);   // the panel keeps its program
    const auto toSynth = received();
    // The slot paste is counted with 154, not with the 149 used for the edit program.
    ASSERT_EQ (EditorFixture::countSysex (toSynth, 154), 1);
    // The grid switches its view to bank 5, and its copy shows the pasted name.
    EXPECT_EQ (main().getBankManager().viewValue, 5);
    EXPECT_EQ (main().getBankManager().getGrid().getBank (5)->getProgramName (100), source.getProgramName (10));
}

TEST_F (MenuTest, SlotMenuSavesLoadsAndInitialisesOneProgram)
{
    auto& bank = *hub().getBank (2);
    bank.setProgramName (3, "Saved Pad");

    // Save: a 149-byte panel dump, with the program's name offered.
    const auto file = tempFile ("saved.kxp");
    // The answer is queued before the action; the recorded request shows a save whose suggested
    // start file is named after the program.
    dialogs->answers.push_back (file);
    main().showSlotMenu (2, 3);
    choose (3);
    ASSERT_EQ (dialogs->requests.size(), 1u);
    EXPECT_TRUE (dialogs->requests[0].save);
    EXPECT_EQ (dialogs->requests[0].start.getFileNameWithoutExtension(), "Saved Pad");
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    // The file holds exactly the bytes of buildPanelDump for slot 3.
    EXPECT_EQ (saved, bank.buildPanelDump (3));

    // Load: into another slot, nothing sent.
    dialogs->answers.push_back (file);
    main().showSlotMenu (2, 90);
    choose (4);
    // Loading the saved file into slot 90 brings the name along with the sound, and nothing
    // reaches the synthesizer.
    EXPECT_EQ (bank.getProgramName (90), bank.getProgramName (3));
    EXPECT_TRUE (received().empty());

    // A cancelled load changes nothing.
    const auto before = bank.getProgramValues (91);
    // An empty File answers the dialog as a cancel.
    dialogs->answers.push_back ({});
    main().showSlotMenu (2, 91);
    choose (4);
    EXPECT_EQ (bank.getProgramValues (91), before);

    // Initialise: the init program.
    main().showSlotMenu (2, 3);
    choose (5);
    // The reference init program is built in a scratch AutoBank, so the comparison does not depend
    // on what bank 2 held before.
    AutoBank init (0);
    init.initProgram (0);
    EXPECT_EQ (bank.getProgramValues (3), init.getProgramValues (0));
    EXPECT_TRUE (received().empty());
}

// A program file's message of the right length but not this synthesizer's panel dump is no
// program: neither "Load Program" into a slot nor "Load Single Program" takes it, and nothing
// goes to the synthesizer. The same sound as a panel dump, with any device byte, loads.
TEST_F (MenuTest, LoadingAProgramRefusesEveryOther149ByteMessage)
{
    auto& bank = *hub().getBank (2);
    auto& hostBank = hub().getHostBank();
    AutoBank source (0);
    source.loadFactoryBank (4, 1);
    source.setProgramName (7, "Loaded Lead");
    // A 149-byte panel dump of factory table 4, bank 1, slot 7, renamed; this is the one valid
    // file in the test.
    const auto good = source.buildPanelDump (7);
    ASSERT_EQ (good.getSize(), 149u);
    // Slot 5 has to differ from the source, or an accepted load could not be told apart from a
    // refused one.
    ASSERT_NE (bank.getProgramValues (5), source.getProgramValues (7));

    // Copies the good dump and overwrites the given offsets, so each case differs from it only at
    // the bytes its label names.
    auto with = [&good] (std::initializer_list<std::pair<int, int>> changes)
    {
        juce::MemoryBlock bytes (good);
        for (auto [offset, value] : changes)
            static_cast<juce::uint8*> (bytes.getData())[offset] = (juce::uint8) value;
        return bytes;
    };

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case refused[] = {
        { "a program dump's type",          with ({ { 4, 0x03 } }) },
        { "a request's type",               with ({ { 4, 0x05 } }) },
        { "another maker",                  with ({ { 1, 0x43 } }) },
        { "another model of the maker",     with ({ { 2, 0x02 } }) },
        { "a universal message",            with ({ { 1, 0x7e }, { 2, 0x00 }, { 3, 0x06 } }) },
        { "no maker byte at all",           with ({ { 1, 0x00 }, { 2, 0x00 }, { 4, 0x00 } }) },
    };

    const auto file = tempFile ("wrong.syx");

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        ASSERT_EQ (c.bytes.getSize(), 149u);
        // The same file is overwritten for every case.
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const auto slotBefore = bank.getProgramValues (5);
        dialogs->answers.push_back (file);
        main().showSlotMenu (2, 5);
        choose (4);
        EXPECT_EQ (bank.getProgramValues (5), slotBefore);

        const auto editBefore = hostBank.getEditValues();
        dialogs->answers.push_back (file);
        main().showProgramFileMenu();
        // Id 1 of the program file menu is "Load Single Program", which loads into the edit
        // program.
        choose (1);
        EXPECT_EQ (hostBank.getEditValues(), editBefore);
        EXPECT_TRUE (received().empty());
        // A refusal is silent: no message box opens.
        EXPECT_EQ (main().getMessageBox(), nullptr);
    }

    // The synthesizer's own panel dump, whatever device number it was set to, is a program.
    for (auto device : { 0x00, 0x05 })
    {
        SCOPED_TRACE (device);
        // Only offset 3 is varied, to 0 and then 5; each value loads into its own slot, 5 or 10,
        // so the two loads never overwrite each other.
        const auto bytes = with ({ { 3, device } });
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        dialogs->answers.push_back (file);
        main().showSlotMenu (2, 5 + device);
        choose (4);
        // The slot rebuilds to the good dump byte for byte, so the device byte that was read is
        // not kept with the program.
        EXPECT_EQ (bank.buildPanelDump (5 + device), good);
        EXPECT_EQ (bank.getProgramName (5 + device).trimEnd(), "Loaded Lead");
    }
}

TEST_F (MenuTest, PresetMenuSendsTheEditProgramTheHostProgramOrTheAutomation)
{
    auto& hostBank = hub().getHostBank();
    // Sets the host's program number to 4 and names that program, so the second line can be
    // recognised.
    hub().hostProgramNumber = 4;
    hostBank.setProgramName (4, "Host Four");

    main().showPresetMenu();
    const auto lines = openMenu();
    ASSERT_EQ (lines.size(), 4u);   // two separators in a row show as one
    EXPECT_EQ (lines[0].text, "Current Preset: " + hostBank.getEditName());
    EXPECT_EQ (lines[1].text, "FX Bank Preset: " + hostBank.getProgramName (4));
    EXPECT_TRUE (lines[2].separator);
    EXPECT_EQ (lines[3].text, "Send Automation parameters");
    EXPECT_EQ (lines[3].id, 3);
    // The preset menu is anchored to tool button 701.
    EXPECT_EQ (openMenuTarget(), toolButton (701));

    // Id 1 sends the edit program again.
    choose (1);
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 1);

    main().showPresetMenu();
    // Id 2 copies the host bank's program 4 into the edit values and sends it.
    choose (2);
    EXPECT_EQ (hostBank.getEditValues(), hostBank.getProgramValues (4));
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 1);

    main().showPresetMenu();
    choose (3);
    // Id 3 starts a timed transmission, seen as transmitState 199 with its timer running;
    // finishRequest ends it so the fixture is not left in the middle of a request.
    EXPECT_EQ (hub().transmitState.load(), 199);
    EXPECT_TRUE (hub().transmitTimerRunning.load());
    main().finishRequest();
}

//==============================================================================
TEST_F (MenuTest, BankMenuOffersFactoryBanksAndInitialisation)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    main().showBankMenu();

    const auto lines = openMenu();
    const char* titles[] = { "Fernhollow ", "Quarrelle ", "Tamsonder ", "Ostryn ", "Viremont", "Dunlavel ", "Hesperine ", "Brackwater " };
    ASSERT_EQ (lines.size(), 10u);
    // Eight submenus of letters A to H; each id is 100 times (table + 1) plus the letter's index,
    // so table 2, letter C is 302.
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE (titles[k]);
        EXPECT_EQ (lines[(size_t) k].text, titles[k]);
        ASSERT_EQ (lines[(size_t) k].subItems.size(), 8u);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (lines[(size_t) k].subItems[(size_t) i].id, 100 * (k + 1) + i);
            EXPECT_EQ (lines[(size_t) k].subItems[(size_t) i].text, juce::String ("Bank ") + (char) ('A' + i));
        }
    }
    EXPECT_TRUE (lines[8].separator);
    EXPECT_EQ (lines[9].text, "Initialize Program Bank ");
    // The initialise submenu lists only banks A to G, with ids 1000 plus the bank index, so G is
    // 1006.
    ASSERT_EQ (lines[9].subItems.size(), 7u);
    EXPECT_EQ (lines[9].subItems[6].id, 1006);
    EXPECT_EQ (lines[9].subItems[6].text, "Bank G");
    choose (0);
}

// The factory bank goes into the hub's current bank, not the bank the grid shows.
TEST_F (MenuTest, FactoryBankReplacesTheCurrentBankAndTheGridKeepsItsView)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& manager = main().getBankManager();
    hub().currentBank = 4;
    // The grid views bank 2 while the hub's current bank is 4, so the two can be told apart.
    main().refreshBankGrid (0, 2);
    received();

    main().showBankMenu();
    choose (101);   // first submenu, letter B: table 0, bank 1

    // Reference AutoBank for bank 4, loaded with the same factory bank.
    AutoBank expected (4);
    expected.loadFactoryBank (0, 1);
    EXPECT_EQ (hub().getBank (4)->getBankData(), expected.getBankData());
    // The grid keeps viewing bank 2, yet its copy of bank 4 is refreshed as well.
    EXPECT_EQ (manager.viewMode, 0);
    EXPECT_EQ (manager.viewValue, 2);
    EXPECT_EQ (manager.getGrid().getBank (4)->getBankData(), expected.getBankData());
    // Loading a factory bank sends nothing.
    EXPECT_TRUE (received().empty());

    // Letter B of a one-bank table and letter H load nothing.
    for (int id : { 201, 107, 807 })
    {
        // 201 is table 1, letter B; 107 is table 0, letter H; 807 is table 7, letter H; each one
        // leaves bank 4 as the first load left it.
        SCOPED_TRACE (id);
        main().showBankMenu();
        choose (id);
        EXPECT_EQ (hub().getBank (4)->getBankData(), expected.getBankData());
    }
}

TEST_F (MenuTest, InitialiseBankResetsOnlyThatBankAndShowsIt)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    // Bank F's data is kept to prove that the initialise touches bank G alone.
    const auto bankF = hub().getBank (5)->getBankData();

    main().showBankMenu();
    choose (1006);

    AutoBank init (6);
    init.initBank();
    EXPECT_EQ (hub().getBank (6)->getBankData(), init.getBankData());
    EXPECT_EQ (hub().getBank (5)->getBankData(), bankF);
    // After initialising, the grid switches to bank view of bank 6.
    EXPECT_EQ (main().getBankManager().viewMode, 0);
    EXPECT_EQ (main().getBankManager().viewValue, 6);
}

// In category view the bank menu does not open, until a bank button is pressed.
TEST_F (MenuTest, BankMenuStaysClosedInCategoryView)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& manager = main().getBankManager();
    // Setting viewMode directly puts the manager into category view without going through a menu.
    manager.viewMode = 1;

    main().showBankMenu();
    // shownCount counts the menus handed to the runner, so 0 means the menu never opened.
    EXPECT_EQ (menus->shownCount, 0);

    manager.viewMode = 0;
    main().showBankMenu();
    EXPECT_EQ (menus->shownCount, 1);
    choose (0);
}

TEST_F (MenuTest, TransferMenuStartsTheChosenRequest)
{
    // Receive ids are the bank index plus one (1 to 7) and transmit ids are 100 plus the bank
    // index; 200 and 300 stand for all banks.
    main().showTransferMenu();
    const auto lines = openMenu();
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_EQ (lines[0].text, "Receive Program Bank ");
    ASSERT_EQ (lines[0].subItems.size(), 7u);
    EXPECT_EQ (lines[0].subItems[0].id, 1);
    EXPECT_EQ (lines[0].subItems[6].text, "Bank G");
    EXPECT_EQ (lines[1].id, 200);
    EXPECT_EQ (lines[1].text, "Receive All Banks");
    EXPECT_TRUE (lines[2].separator);
    EXPECT_EQ (lines[3].text, "Transmit Program Bank ");
    EXPECT_EQ (lines[3].subItems[0].id, 100);
    EXPECT_EQ (lines[3].subItems[6].id, 106);
    EXPECT_EQ (lines[4].id, 300);
    EXPECT_EQ (lines[4].text, "Transmit All Banks");

    // Transmit All sets mode 150 on bank 0 and marks the transfer running.
    choose (300);
    EXPECT_EQ (hub().transferMode.load(), 150);
    EXPECT_EQ (hub().transferBank.load(), 0);
    EXPECT_TRUE (hub().transferRunning.load());

    // A second request cannot start under a running one.
    main().showTransferMenu();
    // Id 3 is refused while the transmission runs, so the mode stays at 150.
    choose (3);
    EXPECT_EQ (hub().transferMode.load(), 150);
    // finishRequest ends the running request, so the next choice can start.
    main().finishRequest();

    main().showTransferMenu();
    choose (3);   // receive bank C
    // Receiving bank C gives mode 0 with bank 2, and points the hub's synth bank at 2.
    EXPECT_EQ (hub().transferMode.load(), 0);
    EXPECT_EQ (hub().transferBank.load(), 2);
    EXPECT_EQ (hub().getSynthBank(), 2);
    EXPECT_TRUE (hub().bankReceiveActive.load());
    main().finishRequest();
}

//==============================================================================
TEST_F (MenuTest, BankFileMenuSavesABankAndCloses)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    main().showBankFileMenu();
    const auto lines = openMenu();
    // Five lines, with the load submenu first, the save submenu third and "Close" last at id 400.
    ASSERT_EQ (lines.size(), 5u);
    EXPECT_EQ (lines[0].text, "Load Program Bank To ");
    ASSERT_EQ (lines[0].subItems.size(), 7u);
    EXPECT_EQ (lines[0].subItems[2].id, 3);
    EXPECT_EQ (lines[2].text, "Save Program Bank ");
    EXPECT_EQ (lines[2].subItems[1].id, 101);
    EXPECT_EQ (lines[4].id, 400);
    EXPECT_EQ (lines[4].text, "Close");

    const auto file = tempFile ("bank b.kxbn");
    dialogs->answers.push_back (file);
    // Id 101 saves bank B, and the dialog suggests "Program Bank B" as the name.
    choose (101);
    ASSERT_EQ (dialogs->requests.size(), 1u);
    EXPECT_EQ (dialogs->requests[0].start.getFileNameWithoutExtension(), "Program Bank B");
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    EXPECT_EQ (saved, hub().getBank (1)->getBankDump());

    main().showBankFileMenu();
    // "Close" hides the bank manager.
    choose (400);
    EXPECT_FALSE (main().isBankManagerShown());
}

// A save that cannot be written (a full disk; here a file-size limit) is told in the message box,
// and the file that was there stays whole with no temporary file left beside it. A new file that
// cannot be written leaves nothing. The same save without the limit writes and says nothing.
TEST_F (MenuTest, AFailedSaveIsToldAndKeepsTheOldFile)
{
    KORBIX_NEEDS_FILE_SIZE_LIMIT();
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    hub().getBank (1)->setProgramName (3, "Unsaved Pad");

    // Each case gives the action that runs one save, the text its failure message must contain,
    // and the size a good save writes: 19072 bytes for a bank, 149 for a program.
    struct Case { const char* what; const char* says; size_t size; std::function<void()> save; };
    const Case cases[] = {
        { "bank file menu: Save Program Bank B", "The bank was not saved", 19072,
          [this] { main().showBankFileMenu(); choose (101); } },
        { "slot menu: Save", "The program was not saved", 149,
          [this] { main().showSlotMenu (1, 3); choose (3); } },
        { "program file menu: Save", "The program was not saved", 149,
          [this] { main().showProgramFileMenu(); choose (2); } },
    };

    const auto folder = tempFile ("saves");
    // These 25 bytes are what each save would replace; a failed save must leave exactly them.
    const juce::MemoryBlock older ("the musician's older file", 25);

    // Lists what the folder holds, without descending, so a temporary file left beside the target
    // would show up.
    auto filesInFolder = [&folder] { return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"); };

    // Presses the box's OK through the editor's change listener and pumps messages, so the next
    // step starts with no box open.
    auto closeBox = [this]
    {
        main().changeListenerCallback (&main().getMessageBox()->getOkButton());
        WidgetHarness::pumpMessages();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from a fresh folder that holds only old.syx.
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.createDirectory());
        const auto old = folder.getChildFile ("old.syx");
        ASSERT_TRUE (old.replaceWithData (older.getData(), older.getSize()));

        {
            // A 100-byte limit makes both the 149-byte and the 19072-byte writes fail; the limit
            // ends with the braces, before the checks run.
            FileSizeLimit limit (100);
            dialogs->answers.push_back (old);
            c.save();
        }

        auto* box = main().getMessageBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getTitle(), "NOT SAVED!");
        EXPECT_TRUE (box->getText().contains (c.says)) << box->getText();
        EXPECT_TRUE (box->getText().contains ("the file that was there is unchanged")) << box->getText();
        EditorTest::expectWholeTextShown (*box);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (old.loadFileAsData (onDisk));
        EXPECT_EQ (onDisk, older);
        // A single entry in the folder means no temporary file was left behind.
        EXPECT_EQ (filesInFolder().size(), 1);
        closeBox();

        // The same limited save, aimed at a file that does not exist yet: it must not be created,
        // and the message must not claim an old file stayed unchanged.
        const auto fresh = folder.getChildFile ("new.syx");
        {
            FileSizeLimit limit (100);
            dialogs->answers.push_back (fresh);
            c.save();
        }

        box = main().getMessageBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getTitle(), "NOT SAVED!");
        EXPECT_FALSE (box->getText().contains ("unchanged")) << box->getText();
        EXPECT_FALSE (fresh.exists());
        EXPECT_EQ (filesInFolder().size(), 1);
        closeBox();

        // Without the limit the save overwrites old.syx at full size and opens no box.
        dialogs->answers.push_back (old);
        c.save();
        EXPECT_EQ (main().getMessageBox(), nullptr);
        EXPECT_EQ (old.getSize(), (juce::int64) c.size);

        dialogs->answers.push_back ({});   // cancelled
        c.save();
        EXPECT_EQ (main().getMessageBox(), nullptr);
    }
}

// Only 128 panel dumps, 19072 bytes, replace the chosen bank; anything else leaves it whole.
TEST_F (MenuTest, LoadBankFileTakesOnlyWholeBankFiles)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    // A real bank file of 19072 bytes, 128 dumps of 149 bytes, from factory table 4, bank 3.
    const auto good = factoryBankFile (4, 3);
    ASSERT_EQ (good.getSize(), 19072u);

    // setSize with true zero-fills any growth, so size 19073 adds one zero byte at the end.
    auto withSize = [&good] (size_t size)
    {
        juce::MemoryBlock bytes (good);
        bytes.setSize (size, true);
        return bytes;
    };
    // 149 * 64 = 9536 is the first byte of frame 64.
    auto damagedFrame = [&good]
    {
        juce::MemoryBlock bytes (good);
        static_cast<juce::uint8*> (bytes.getData())[149 * 64] = 0x00;   // frame 64 lost its start
        return bytes;
    };

    // F0 and F7 in place, but one frame is another kind of message (a program dump's type).
    auto otherMessageType = [&good]
    {
        juce::MemoryBlock bytes (good);
        // 149 * 127 + 4 = 18927 is offset 4 of the last frame, the same offset the single-program
        // cases change for a program dump's type.
        static_cast<juce::uint8*> (bytes.getData())[149 * 127 + 4] = 0x03;
        return bytes;
    };

    auto anotherMaker = [&good]
    {
        juce::MemoryBlock bytes (good);
        // 149 * 30 + 1 = 4471 is offset 1 of frame 30, the byte the single-program cases change
        // for another maker.
        static_cast<juce::uint8*> (bytes.getData())[149 * 30 + 1] = 0x43;
        return bytes;
    };

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case refused[] = {
        { "one byte short", withSize (19071) },
        { "one byte long", withSize (19073) },
        { "empty", {} },
        { "not panel dumps", damagedFrame() },
        { "last frame of another type", otherMessageType() },
        { "one frame of another maker", anotherMaker() },
    };

    // Bank C's data before any load; every refused case must leave it equal.
    const auto before = hub().getBank (2)->getBankData();
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        const auto file = tempFile ("refused.syx");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        dialogs->answers.push_back (file);
        // loadBankFile takes the bank index directly, without going through the menu.
        main().loadBankFile (2);
        WidgetHarness::pumpMessages();
        EXPECT_EQ (hub().getBank (2)->getBankData(), before);
        EXPECT_EQ (main().getMessageBox(), nullptr);   // ignored without a message
    }

    dialogs->answers.push_back ({});   // cancelled
    main().loadBankFile (2);
    EXPECT_EQ (hub().getBank (2)->getBankData(), before);

    // Through the menu: "Load Program Bank To" bank C.
    const auto file = tempFile ("good.kxbn");
    ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
    dialogs->answers.push_back (file);
    main().showBankFileMenu();
    choose (3);

    const auto& request = dialogs->requests.back();
    EXPECT_FALSE (request.save);
    // The load dialog offers .kxbn and .syx files.
    EXPECT_EQ (request.patterns, "*.kxbn;*.syx");

    AutoBank expected (2);
    // The expected result comes from loading the same dump into a scratch bank with index 2.
    expected.loadBankDump (good);
    EXPECT_EQ (hub().getBank (2)->getBankData(), expected.getBankData());
    EXPECT_NE (hub().getBank (2)->getBankData(), before);
    EXPECT_EQ (main().getBankManager().viewValue, 2);
    // Loading a bank file sends nothing to the synthesizer.
    EXPECT_TRUE (received().empty());
}

TEST_F (MenuTest, ProgramFileMenuLoadsAndSavesTheEditProgram)
{
    auto& hostBank = hub().getHostBank();
    hostBank.setEditName ("Saved Edit");

    main().showProgramFileMenu();
    auto lines = openMenu();
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0].text, "Load Single Program");
    // Two lines, load at id 1 and a save named after the edit program at id 2, anchored to tool
    // button 75.
    EXPECT_EQ (lines[1].text, "Save " + hostBank.getEditName());
    EXPECT_EQ (openMenuTarget(), toolButton (75));

    const auto file = tempFile ("edit.kxp");
    dialogs->answers.push_back (file);
    choose (2);
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));
    // The file holds the same bytes buildEditPanelDump returns for the edit program.
    EXPECT_EQ (saved, hostBank.buildEditPanelDump (0));
    EXPECT_EQ (dialogs->requests.back().start.getFileNameWithoutExtension(), "Saved Edit");

    // Moves to another program, so the load has something to replace.
    hub().selectProgram (3, 3, false, false);
    received();
    dialogs->answers.push_back (file);
    main().showProgramFileMenu();
    choose (1);
    EXPECT_EQ (hostBank.getEditName().trimEnd(), "Saved Edit");
    EXPECT_EQ (main().getFrontPanel().programDisplay.getFullName().trimEnd(), "Saved Edit");
    // Loading into the edit program sends it once.
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 1);

    // A file without a program changes nothing and sends nothing.
    const auto junk = tempFile ("junk.kxp");
    // A text file with no program in it.
    ASSERT_TRUE (junk.replaceWithText ("no program here"));
    dialogs->answers.push_back (junk);
    const auto before = hostBank.getEditValues();
    main().showProgramFileMenu();
    choose (1);
    EXPECT_EQ (hostBank.getEditValues(), before);
    EXPECT_TRUE (received().empty());
}

//==============================================================================
// The host may close the editor while a menu or a file dialog is open: the late answer does nothing.
TEST_F (MenuTest, ClosingTheEditorUnderAnOpenMenuOrDialogIsSafe)
{
    const auto channel = hub().midiChannel.load();
    // The channel menu stays open while the editor closes, and the late id 5 must not change the
    // channel.
    main().showChannelMenu();
    closeEditor();
    choose (5);
    EXPECT_EQ (hub().midiChannel.load(), channel);

    openEditor();
    // The reopened editor gets new scripted runners that share the same menus and dialogs records.
    main().setMenuRunner (std::make_unique<ScriptedMenus> (menus));
    main().setFileDialogRunner (std::make_unique<ScriptedFileDialogs> (dialogs));
    // With answerAtOnce false, a dialog stays pending instead of being answered when it is
    // requested.
    dialogs->answerAtOnce = false;

    const auto before = hub().getBank (0)->getBankData();
    main().loadBankFile (0);
    // pending holds the open request, which the editor is then closed over.
    ASSERT_TRUE (dialogs->pending != nullptr);
    closeEditor();

    const auto file = tempFile ("late.kxbn");
    const auto good = factoryBankFile (0, 5);
    ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
    dialogs->answers.push_back (file);
    // answer hands the queued file to the pending request; with the editor gone, bank A stays as
    // it was.
    ScriptedFileDialogs::answer (*dialogs);
    EXPECT_EQ (hub().getBank (0)->getBankData(), before);
}

//==============================================================================
// The bank manager inside the editor: its buttons and its grid open the menus above.

TEST_F (MenuTest, BankManagerOpensOnTheCurrentBankAndProgram)
{
    // Starts on bank index 3, program 77, so the manager should open there.
    hub().selectProgram (3, 77, false, false);
    auto& manager = main().getBankManager();
    EXPECT_FALSE (manager.isVisible());

    // Tool button 99 toggles the bank manager.
    main().handleToolButton (99);
    EXPECT_TRUE (main().isBankManagerShown());
    EXPECT_TRUE (manager.isVisible());
    // The manager is shown at (0, 23), 500 wide and 444 high.
    EXPECT_EQ (manager.getBounds(), juce::Rectangle<int> (0, 23, 500, 444));
    EXPECT_EQ (manager.viewMode, 0);
    EXPECT_EQ (manager.viewValue, 3);
    EXPECT_EQ (manager.getGrid().getRowBank (0), 3);
    EXPECT_EQ (manager.getGrid().selectedRow, 77);
    EXPECT_EQ (manager.getGrid().getBank (3)->getBankData(), hub().getBank (3)->getBankData());

    // Its close button acts as the tool bar's "BANK" button.
    DialogTest::clickButton (manager.getCloseButton());
    EXPECT_FALSE (main().isBankManagerShown());
    EXPECT_FALSE (manager.isVisible());
    // When hidden, the manager is moved to x = -500, exactly its own width off to the left.
    EXPECT_EQ (manager.getX(), -500);
}

TEST_F (MenuTest, BankManagerButtonsReachTheirMenus)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& manager = main().getBankManager();

    // A bank button changes the listed bank to C without opening any menu.
    MouseDriver (manager.getBankButton (2)).click (10, 10);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (manager.getGrid().getRowBank (0), 2);
    EXPECT_EQ (menus->shownCount, 0);

    struct Case { JuxBut* button; const char* firstLine; };
    const Case cases[] = {
        { &manager.getFileButton(), "Load Program Bank To " },
        { &manager.getMidiButton(), "Receive Program Bank " },
        { &manager.getPresetsButton(), "Fernhollow " },
        { &manager.getCategoryButton(), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getText());
        MouseDriver (*c.button).click (10, 10);
        WidgetHarness::pumpMessages();
        ASSERT_EQ (menus->open.size(), 1u);
        // An empty firstLine skips the text check, so the category menu's first line is not
        // compared.
        if (*c.firstLine != 0)
        {
            EXPECT_EQ (openMenu()[0].text, c.firstLine);
        }
        choose (0);
    }

    // The category menu was dismissed: the grid still lists bank C, but in category view
    // "PRESETS" opens nothing until a bank button is pressed.
    EXPECT_EQ (manager.viewMode, 1);
    // Dismissing the category menu still leaves the grid in view mode 1 on bank C.
    EXPECT_EQ (manager.getGrid().getRowBank (0), 2);
    // Takes a snapshot of shownCount, so only menus opened by the next click are counted.
    const auto shown = menus->shownCount;
    MouseDriver (manager.getPresetsButton()).click (10, 10);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (menus->shownCount, shown);
}

TEST_F (MenuTest, GridRightClicksOpenTheSlotAndCategoryMenus)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& grid = main().getBankManager().getGrid();

    // Selects slot 12, then the clicked column picks the menu: column 2 opens the 32-line category
    // menu, column 1 the slot menu.
    grid.selectRow (12);
    WidgetHarness::pumpMessages();
    grid.sendColumnMenu (2);
    WidgetHarness::pumpMessages();
    ASSERT_EQ (menus->open.size(), 1u);
    EXPECT_EQ (openMenu().size(), 32u);
    choose (1 + 4);
    // The grid's category menu writes to the selected bank at the selected slot; id 5 is category
    // 4.
    EXPECT_EQ (hub().getBank (grid.selectedBank)->getProgramCategory (12), 4);

    grid.sendColumnMenu (1);
    WidgetHarness::pumpMessages();
    ASSERT_EQ (menus->open.size(), 1u);
    EXPECT_TRUE (openMenu()[0].text.startsWith ("Copy "));
    choose (0);
}

// A slot click selects the program through the host, or with "Use Loaded Data" sends it as the
// edit program; the switch shows the editor's flag whenever the bank manager opens.
TEST_F (MenuTest, UseLoadedDataDecidesWhatASlotClickDoes)
{
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    auto& manager = main().getBankManager();
    auto& grid = manager.getGrid();

    // Clears earlier host reports, so the checks below see only what this click caused.
    host.values.clear();
    grid.selectRow (5);
    WidgetHarness::pumpMessages();
    // Without the switch, a slot click sends no panel dump; the host instead hears parameters 89
    // and 56.
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 0);
    const auto reported = [this] (int index)
    {
        return std::any_of (host.values.begin(), host.values.end(), [index] (auto& v) { return v.first == index; });
    };
    EXPECT_TRUE (reported (89));   // bank select
    EXPECT_TRUE (reported (56));   // program change

    // Clicking the switch turns on the editor's flag.
    MouseDriver (manager.getUseLoadedDataSwitch()).click (5, 5);
    WidgetHarness::pumpMessages();
    EXPECT_TRUE (main().isUsingLoadedData());

    grid.selectRow (6);
    WidgetHarness::pumpMessages();
    // With the flag on, a click copies the slot into the edit values and sends one panel dump.
    EXPECT_EQ (hub().getHostBank().getEditValues(), hub().getBank (grid.selectedBank)->getProgramValues (6));
    EXPECT_EQ (EditorFixture::countSysex (received(), 149), 1);

    main().showPanel (MainComp::bankManagerPanel, false, 0);
    // The switch is cleared by hand while the manager is hidden; reopening must set it again from
    // the editor's flag, which is still on.
    manager.getUseLoadedDataSwitch().toggled = false;
    main().showPanel (MainComp::bankManagerPanel, true, 0);
    EXPECT_TRUE (manager.getUseLoadedDataSwitch().toggled);
}
