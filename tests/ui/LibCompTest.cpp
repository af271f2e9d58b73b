/*
 * Checks the library browser on its own: its fixed layout, the codes its top-row buttons and
 * switch send, the controls that send nothing, and its painted background. The fixture's recorder
 * reads the browser's changeCode at each change message, so deliver() returns the codes in the
 * order they were sent.
 */
#include <gtest/gtest.h>
#include "WidgetImage.h"
#include "DialogTestSupport.h"
#include "JuxLookAndFeel.h"
#include "LibComp.h"

namespace
{
    // Each test gets a new browser and a recorder bound to it. The recorder is declared second, so
    // the browser already exists when the recorder attaches.
    struct LibraryBrowser : ::testing::Test
    {
        LibComp browser;
        ChangeRecorder owner { browser, [this] { return browser.changeCode; } };
    };
}

TEST_F (LibraryBrowser, LaidOutLikeTheBankManagerWithSlotButtons)
{
    EXPECT_EQ (browser.getBounds(), juce::Rectangle<int> (0, 0, 500, 444));
    EXPECT_TRUE (browser.isOpaque());

    // Every slot button shares one rectangle, empty text, id 0 and style 7, so the slot buttons
    // lie stacked on each other.
    for (int i = 0; i < LibComp::numSlotButtons; ++i)
    {
        auto& slot = browser.getSlotButton (i);
        EXPECT_EQ (slot.getBounds(), juce::Rectangle<int> (85, 75, 70, 24));
        EXPECT_TRUE (slot.getText().isEmpty());
        EXPECT_EQ (slot.id, 0);
        EXPECT_EQ (slot.getStyle(), 7);
        EXPECT_TRUE (slot.isVisible());
    }

    struct Row { JuxBut& button; const char* text; int id; int style; juce::Rectangle<int> bounds; bool shown; };
    const Row rows[] = {
        { browser.getFileButton(), "FILE", 6, 7, { 154, 18, 70, 24 }, true },
        { browser.getMidiButton(), "MIDI", 6, 7, { 232, 18, 70, 24 }, true },
        { browser.getPresetsButton(), "PRESETS", 6, 7, { 310, 18, 70, 24 }, true },
        { browser.getLibraryButton(), "LIBRARY", 6, 7, { 388, 18, 70, 24 }, false },
        { browser.getCloseButton(), "OK", 1111, 140, { -400, 30, 60, 20 }, true },
    };
    // The library button is laid out but hidden, and the OK button sits at x -400, left of the
    // browser's own area.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.button.getText(), row.text);
        EXPECT_EQ (row.button.id, row.id);
        EXPECT_EQ (row.button.getStyle(), row.style);
        EXPECT_EQ (row.button.getBounds(), row.bounds);
        EXPECT_EQ (row.button.isVisible(), row.shown);
    }

    auto& toggle = browser.getUseLoadedDataSwitch();
    EXPECT_EQ (toggle.getCaption(), "Use Loaded Data");
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (54, 21, 100, 15));
    EXPECT_FALSE (toggle.on);

    // The grid's 324-pixel height holds 9 rows of 36. No row is selected (-1) and the view starts
    // at row 0.
    auto& grid = browser.getGrid();
    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (170, 70, 270, 324));
    EXPECT_EQ (grid.selectedRow, -1);
    EXPECT_EQ (grid.getFirstRow(), 0);
    EXPECT_EQ (grid.getRowHeight(), 36);
}

TEST_F (LibraryBrowser, TopRowAndSwitchPostTheirCodes)
{
    struct Case { const char* what; std::function<void()> click; int code; };
    const Case cases[] = {
        { "FILE",    [this] { MouseDriver (browser.getFileButton()).click (10, 10); }, 890 },
        { "MIDI",    [this] { MouseDriver (browser.getMidiButton()).click (10, 10); }, 891 },
        { "PRESETS", [this] { MouseDriver (browser.getPresetsButton()).click (10, 10); }, 201 },
        { "switch",  [this] { MouseDriver (browser.getUseLoadedDataSwitch()).click (5, 7); }, 206 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.click();
        // Each click posts exactly its one code and leaves viewMode and viewValue at 0.
        EXPECT_EQ (owner.deliver(), std::vector<int> { c.code });
        EXPECT_EQ (browser.viewMode, 0);
        EXPECT_EQ (browser.viewValue, 0);
    }
    // The switch was clicked once in the loop, so it ends on.
    EXPECT_TRUE (browser.getUseLoadedDataSwitch().on);
}

// The slots lie on top of each other: a click lands on the last one made, and like the library
// button, the close button and the grid it changes nothing.
TEST_F (LibraryBrowser, SlotsGridLibraryAndCloseChangeNothing)
{
    browser.setVisible (true);
    // (100, 80) lies inside the slots' shared rectangle at 85, 75, so the hit test returns the
    // topmost slot, the last one made.
    auto* hit = browser.getComponentAt (100, 80);
    EXPECT_EQ (hit, &browser.getSlotButton (LibComp::numSlotButtons - 1));

    MouseDriver (browser.getSlotButton (LibComp::numSlotButtons - 1)).click (10, 10);
    MouseDriver (browser.getSlotButton (0)).click (10, 10);
    MouseDriver (browser.getLibraryButton()).click (10, 10);
    // The close button and the grid's column-2 menu request send nothing either, and changeCode
    // must still be 0 at the end.
    DialogTest::clickButton (browser.getCloseButton());
    browser.getGrid().sendColumnMenu (2);

    EXPECT_TRUE (owner.deliver().empty());
    EXPECT_EQ (browser.changeCode, 0);
}

TEST_F (LibraryBrowser, PaintsTheBankManagersBackground)
{
    JuxLookAndFeel::SharedDefault look;
    const auto image = WidgetHarness::paint (browser);
    const auto background = WidgetImage::get (WidgetImage::bankBackground);
    ASSERT_TRUE (background.isValid());
    // The two sample points, one near the bottom and one at the left edge, must match the bank
    // background image pixel for pixel.
    EXPECT_EQ (image.getPixelAt (300, 420), background.getPixelAt (300, 420));
    EXPECT_EQ (image.getPixelAt (10, 200), background.getPixelAt (10, 200));
    DialogTest::paintOverBackdrop (browser, "library_browser");
}
