/*
 * Tests the write dialog. The fixture builds a WriteSnd for bank 2, slot 9, a 24-character name
 * and category 5, and keeps references to its program display and slot grid. The tests check the
 * layout and that picking a bank moves only the grid while picking a slot moves the destination.
 * They also check that only the category button posts a code to the owner. The rest follow the
 * rename box from opening to OK or Cancel, which writes the name back as two twelve-character
 * halves, and end with lifetime and painting.
 */
#include <gtest/gtest.h>
#include "CategoryNames.h"
#include "DialogTestSupport.h"
#include "JuxLookAndFeel.h"
#include "WriteSnd.h"

namespace
{
    // Members initialise in declaration order, so dialog must stay declared before the two
    // references taken from it.
    struct WriteDialog : ::testing::Test
    {
        // The name is two 12-character halves, "Warm Strings" and "Layer Two   "; bank and slot
        // are zero-based.
        WriteSnd dialog { 2, 9, "Warm StringsLayer Two   ", 5 };
        LCD_Comp& display = dialog.getProgramDisplay();
        JuxGrid& grid = dialog.getSlotGrid();
    };
}

TEST_F (WriteDialog, OpensOnTheProgramsPlaceNameAndCategory)
{
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 500, 444));
    EXPECT_EQ (display.getBank(), 2);
    EXPECT_EQ (display.getSlot(), 9);
    // Bank 2 shows as the letter C and slot 9 as the one-based "010".
    EXPECT_EQ (display.getLocationText(), "C:010");
    EXPECT_EQ (display.getFullName(), "Warm StringsLayer Two   ");
    EXPECT_EQ (display.getCategory(), 5);
    EXPECT_EQ (display.getCategoryText(), getCategoryName (5));
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (146, 16, 110, 61));

    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (170, 106, 270, 288));
    EXPECT_EQ (grid.getItemCount(), 128);
    EXPECT_EQ (grid.getRowBank (0), 2);
    EXPECT_EQ (grid.selectedRow, 9);
    // The grid scrolls so that the selected slot, 9, is its first visible row.
    EXPECT_EQ (grid.getFirstRow(), 9);

    // Buttons sit 32 pixels apart from y 111, so bank 7's button is at y 111 + 224 = 335, and each
    // id equals its bank index.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (dialog.getBankButton (i).getBounds(), juce::Rectangle<int> (85, 111 + 32 * i, 70, 24));
        EXPECT_EQ (dialog.getBankButton (i).id, i);
    }
    EXPECT_EQ (dialog.getBankButton (7).getText(), "BANK H-XL");
    EXPECT_EQ (dialog.getCategoryButton().getBounds(), juce::Rectangle<int> (85, 372, 70, 24));
    EXPECT_EQ (dialog.getOkButton().getBounds(), juce::Rectangle<int> (390, 20, 50, 18));
    EXPECT_EQ (dialog.getCancelButton().getBounds(), juce::Rectangle<int> (325, 20, 50, 18));
}

// Slot 127 shows the last page: rows 120 to 127 with 36-pixel rows in 288 pixels.
TEST (WriteDialogLastSlot, ShowsTheLastPage)
{
    // Eight 36-pixel rows fill 288 pixels, so the first row can be at most 128 - 8 = 120, not 127.
    WriteSnd dialog (0, 127, "Init", 0);
    EXPECT_EQ (dialog.getSlotGrid().getFirstRow(), 120);
    EXPECT_EQ (dialog.getSlotGrid().selectedRow, 127);
}

// Showing another bank changes the grid only; the destination follows a clicked slot.
TEST_F (WriteDialog, DestinationChangesOnlyWhenASlotIsChosen)
{
    // The recorder reads dialog.changeCode for each change the dialog sends, so the checks see
    // which code was posted.
    ChangeRecorder owner (dialog, [this] { return dialog.changeCode; });

    // The bank is chosen through the helper and by a mouse click, and pending messages are pumped
    // before the grid is checked.
    DialogTest::clickButton (dialog.getBankButton (4));
    MouseDriver (dialog.getBankButton (4)).click (10, 10);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (grid.getRowBank (0), 4);
    EXPECT_EQ (display.getLocationText(), "C:010");

    // Selecting a row in the shown bank moves the destination: bank 4, slot 30 shows as "E:031".
    grid.selectRow (30);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (display.getBank(), 4);
    EXPECT_EQ (display.getSlot(), 30);
    EXPECT_EQ (display.getLocationText(), "E:031");
    EXPECT_EQ (display.getFullName(), "Warm StringsLayer Two   ");   // the name stays

    EXPECT_TRUE (owner.deliver().empty());   // nothing of this reaches the owner
}

// "Category" is the only code the dialog posts; "OK" and "Cancel" reach the owner as their own messages.
TEST_F (WriteDialog, CategoryButtonPostsTwoHundred)
{
    ChangeRecorder owner (dialog, [this] { return dialog.changeCode; });
    ChangeRecorder ok (dialog.getOkButton()), cancel (dialog.getCancelButton());

    // The category click posts code 200 through changeCode; the OK and Cancel clicks below reach
    // only their own recorders.
    MouseDriver (dialog.getCategoryButton()).click (10, 10);
    EXPECT_EQ (owner.deliver(), std::vector<int> { 200 });

    DialogTest::clickButton (dialog.getOkButton());
    DialogTest::clickButton (dialog.getCancelButton());
    EXPECT_EQ (ok.callbacks(), 1);
    EXPECT_EQ (cancel.callbacks(), 1);
    EXPECT_TRUE (owner.deliver().empty());
}

TEST_F (WriteDialog, RenameBoxOpensOverTheDisplayWithTheNamesHalves)
{
    // The 24-character name is split at the twelfth character into the box's two fields.
    dialog.openRename (display.getFullName());
    ASSERT_TRUE (dialog.isRenameOpen());
    auto* box = dialog.getRenameBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &dialog);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (146, 16, 120, 62));
    EXPECT_EQ (box->getFirstField().getText(), "Warm Strings");
    EXPECT_EQ (box->getSecondField().getText(), "Layer Two   ");
    // The last child is painted last, so the box covers the display beneath it.
    EXPECT_EQ (dialog.getIndexOfChildComponent (box), dialog.getNumChildComponents() - 1);   // on top
}

// A name shorter than 24 characters gives the second field only what follows the 12th.
TEST (WriteDialogShortName, SecondFieldTakesWhatIsLeft)
{
    struct Case { const char* name; const char* first; const char* second; };
    const Case cases[] = { { "Bass", "Bass", "" }, { "Twelve Chars", "Twelve Chars", "" }, { "Thirteen Char", "Thirteen Cha", "r" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With "Thirteen Char", the first field takes "Thirteen Cha" and the second gets the
        // remaining "r".
        WriteSnd dialog (0, 0, c.name, 0);
        dialog.openRename (c.name);
        EXPECT_EQ (dialog.getRenameBox()->getFirstField().getText(), c.first);
        EXPECT_EQ (dialog.getRenameBox()->getSecondField().getText(), c.second);
    }
}

TEST_F (WriteDialog, RenameOkSetsTheNamePaddedAndCut)
{
    dialog.openRename (display.getFullName());
    auto* box = dialog.getRenameBox();
    box->getFirstField().setText ("Pad", false);
    box->getSecondField().setText ("Fourteen chars", false);   // typed text never exceeds 12; set directly to check the cut

    DialogTest::clickButton (box->getOkButton());
    EXPECT_FALSE (dialog.isRenameOpen());
    EXPECT_EQ (dialog.getRenameBox(), nullptr);
    // "Pad" is padded with spaces to 12, "Fourteen chars" is cut to 12, and the halves are joined
    // into 24 characters.
    EXPECT_EQ (display.getFullName(), "Pad         Fourteen cha");
    EXPECT_EQ (display.getFullName().length(), 24);
    EXPECT_EQ (display.getNameLine1(), "Pad         ");
    EXPECT_EQ (display.getNameLine2(), "Fourteen cha");
    EXPECT_EQ (dialog.getNameFirstHalf(), "Pad         ");
    EXPECT_EQ (dialog.getNameSecondHalf(), "Fourteen cha");
    // The count drops back once the box is removed from the dialog.
    EXPECT_EQ (dialog.getNumChildComponents(), 13);   // the box is gone from the dialog

    // The closed box is released on the next message, not under its button's feet.
    WidgetHarness::pumpMessages();
}

TEST_F (WriteDialog, RenameCancelKeepsTheName)
{
    dialog.openRename (display.getFullName());
    dialog.getRenameBox()->getFirstField().setText ("Changed", false);
    DialogTest::clickButton (dialog.getRenameBox()->getCancelButton());
    EXPECT_FALSE (dialog.isRenameOpen());
    EXPECT_EQ (display.getFullName(), "Warm StringsLayer Two   ");

    // It opens again afterwards.
    dialog.openRename (display.getFullName());
    EXPECT_TRUE (dialog.isRenameOpen());
}

TEST (WriteDialogSetName, EachHalfIsTwelveCharacters)
{
    struct Case { const char* first; const char* second; const char* name; };
    // Each half is cut or padded to 12 independently, so "ABCDEFGHIJKLMN" loses "MN" and "x" gains
    // eleven spaces.
    const Case cases[] = {
        { "ABC", "DEFGHIJKLMNOPQ", "ABC         DEFGHIJKLMNO" },
        { "", "", "                        " },
        { "ABCDEFGHIJKLMN", "x", "ABCDEFGHIJKLx           " },
        { "Caf\xc3\xa9", "\xe2\x82\xac", "Caf                     " },   // shown as it will be written
    };

    WriteSnd dialog (0, 0, "Init", 0);
    for (const auto& c : cases)
    {
        dialog.setName (juce::String::fromUTF8 (c.first), juce::String::fromUTF8 (c.second));
        EXPECT_EQ (dialog.getProgramDisplay().getFullName(), c.name);
    }
}

// Closing the editor with the rename box open deletes everything cleanly.
TEST (WriteDialogLifetime, DeletedWithTheRenameBoxOpen)
{
    // A box is closed with OK and a second one opened, then the dialog is destroyed with that box
    // open, and messages are pumped so any deferred release runs after the dialog is gone.
    auto dialog = std::make_unique<WriteSnd> (0, 0, "Init", 0);
    dialog->openRename ("Init");
    DialogTest::clickButton (dialog->getRenameBox()->getOkButton());
    dialog->openRename ("Init");
    dialog.reset();
    WidgetHarness::pumpMessages();
}

TEST_F (WriteDialog, Paints)
{
    JuxLookAndFeel::SharedDefault look;
    // Giving the dialog bounds wider than its 500 pixels lets the dimmed area beside it be sampled
    // at x 1000.
    dialog.setBounds (0, 23, 1505, 444);
    auto image = DialogTest::paintOverBackdrop (dialog, "write_dialog");
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 60, 16, 80, 60 }));      // the row captions
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 170, 106, 270, 288 }, 5000));   // the grid
    EXPECT_LT (image.getPixelAt (1000, 200).getBrightness(), juce::Colour (0xff707478).getBrightness());   // dimmed beside

    dialog.openRename (display.getFullName());
    image = DialogTest::paintOverBackdrop (dialog, "write_dialog_rename");
    // Inside the box at 146, 16, row 41 falls between the fields, which end at 40, and the
    // buttons, which start at 42.
    EXPECT_EQ (image.getPixelAt (146 + 60, 16 + 41).getARGB(), 0xff221414u);
}
