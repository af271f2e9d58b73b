/*
 * Checks that a JuxGrid lists programs from banks lettered A to H, either one bank or one category
 * across all banks, and scrolls, selects and reports to its owner. The fixture sets the grid up as
 * the owners do, fills every bank through AutoBank with named programs (four of them in category
 * 7), and lists bank A. The cases then drive it with listPrograms, the scroll calls or
 * MouseDriver, and check the rows, selection, first row, scroll position and the codes
 * ChangeRecorder collects. The painting cases check rows, selection and thumb pixels, and
 * JuxGridLib goes through the same set-up to show it shares the behaviour but not the colours.
 */
#include <gtest/gtest.h>
#include "JuxGrid.h"
#include "JuxGridLib.h"
#include "JuxLookAndFeel.h"
#include "WidgetChangeCode.h"
#include "WidgetHarness.h"

namespace
{
    // The owners' set-up: four widths of which the mouse uses two, a 36-pixel scroll bar.
    // 325 pixels of height show 9 rows of 36.
    template <typename Grid>
    void setUpAsOwnersDo (Grid& grid, int height = 325)
    {
        // Column widths in pixels. Presses use the first two columns (x 0 to 44 and 45 to 139),
        // and a right press past them opens the category menu.
        juce::Array<int> widths { 45, 95, 85, 0 };
        grid.setColumnWidths (widths);
        grid.setDefaultDimensions();
        grid.setDefaultColours();
        grid.setScrollBarWidth (36);
        // 280 × 325: the scroll bar takes x 244 to 279, and 325 / 36 rounds down to 9 whole rows.
        grid.setBounds (0, 0, 280, height);
    }

    constexpr int shownRows = 9;
    constexpr int category = 7;

    // Where category 7 lies: in bank order, slot order within a bank.
    const std::pair<int, int> categorySlots[] = { { 1, 3 }, { 1, 100 }, { 4, 0 }, { 7, 127 } };

    template <typename Grid>
    void fillBanks (Grid& grid)
    {
        for (int b = 0; b < JuxGrid::numBanks; ++b)
        {
            AutoBank source (b);
            for (int slot = 0; slot < AutoBank::numPrograms; ++slot)
            {
                // Every slot gets a distinct long name and category 0, except the four slots
                // listed in categorySlots.
                source.setProgramName (slot, "Bank" + juce::String (b) + "Slot" + juce::String (slot) + "LongerName");
                source.setProgramCategory (slot, 0);
            }
            for (auto [bank, slot] : categorySlots)
                if (bank == b)
                    source.setProgramCategory (slot, category);

            // Each bank reaches the grid only as AutoBank's bank data.
            grid.getBank (b)->setBankData (source.getBankData());
        }
    }

    struct GridFixture : public ::testing::Test
    {
        GridFixture()
        {
            setUpAsOwnersDo (grid);
            fillBanks (grid);
            // Every case starts with bank A listed.
            grid.listPrograms (JuxGrid::modeBank, 0);
        }

        juce::Image paintGrid()
        {
            return WidgetHarness::paint (grid);
        }

        JuxLookAndFeel::SharedDefault look;
        JuxGrid grid;
        ChangeRecorder recorder { grid, [this] { return grid.changeCode; } };
        MouseDriver mouse { grid };
    };
}

//==============================================================================
TEST_F (GridFixture, ListsOneBankOrOneCategoryAcrossTheBanks)
{
    // A label is the bank letter plus the slot plus one in three digits, so bank 1 slot 3 is
    // "B:004". Banks out of range, categories no program has and unknown modes list no rows.
    struct Case { int mode, value, rows; const char* first; const char* last; };
    const Case cases[] = {
        { 0, 0, 128, "A:001", "A:128" },
        { 0, 1, 128, "B:001", "B:128" },
        { 0, 7, 128, "H:001", "H:128" },
        { 0, 8, 0, "", "" },             // no bank 8
        { 0, -1, 0, "", "" },
        { 1, category, 4, "B:004", "H:128" },
        { 1, 31, 0, "", "" },            // a category no program has
        { 1, -3, 0, "", "" },
        { 2, 0, 0, "", "" },             // unknown mode
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + juce::String (c.mode) + " value " + juce::String (c.value));
        grid.listPrograms (c.mode, c.value);
        ASSERT_EQ (grid.getItemCount(), c.rows);

        if (c.rows > 0)
        {
            EXPECT_EQ (grid.getSlotLabel (0), c.first);
            EXPECT_EQ (grid.getSlotLabel (c.rows - 1), c.last);
        }
    }

    // Category rows come in bank order, then slot order, exactly as in categorySlots.
    grid.listPrograms (JuxGrid::modeCategory, category);
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ (grid.getRowBank (row), categorySlots[row].first);
        EXPECT_EQ (grid.getRowSlot (row), categorySlots[row].second);
    }
}

TEST_F (GridFixture, SlotLabels)
{
    grid.listPrograms (JuxGrid::modeBank, 1);
    EXPECT_EQ (grid.getSlotLabel (9), "B:010");
    EXPECT_EQ (grid.getSlotLabel (99), "B:100");
    grid.listPrograms (JuxGrid::modeBank, 7);
    EXPECT_EQ (grid.getSlotLabel (127), "H:128");
    EXPECT_EQ (grid.getSlotLabel (128), "A:001");   // past the end of the list
    // A negative row also falls back to the first label.
    EXPECT_EQ (grid.getSlotLabel (-1), "A:001");
}

TEST_F (GridFixture, ListingClearsSelectionAndScrollButKeepsTheSelectedSlot)
{
    // Selecting row 20 of bank A stores slot 20. Relisting bank 3 drops the row and the scroll,
    // but keeps slot 20 and bank 0 from that selection.
    grid.selectRow (20);
    grid.setScrollPosition (30);
    ASSERT_EQ (grid.selectedSlot, 20);

    grid.listPrograms (JuxGrid::modeBank, 3);
    EXPECT_EQ (grid.selectedRow, -1);
    EXPECT_EQ (grid.getFirstRow(), 0);
    EXPECT_EQ (grid.getScrollPosition(), 0);
    EXPECT_EQ (grid.selectedSlot, 20);
    EXPECT_EQ (grid.selectedBank, 0);
}

//==============================================================================
TEST_F (GridFixture, ScrollingStaysWithinTheList)
{
    // 128 rows with 9 shown leave 119 as the last possible first row.
    const int last = 128 - shownRows;

    struct Case { const char* what; std::function<void()> act; int firstRow; };
    const Case cases[] = {
        { "scroll to a row", [&] { grid.scrollTo (40); }, 40 },
        { "scroll past the end", [&] { grid.scrollTo (500); }, last },
        { "negative row ignored", [&] { grid.scrollTo (10); grid.scrollTo (-3); }, 10 },
        { "position past the end", [&] { grid.setScrollPosition (1000); }, last },
        { "negative position", [&] { grid.setScrollPosition (-5); }, 0 },
        { "select and scroll", [&] { grid.selectAndScrollTo (127); }, last },
        { "wheel past the end", [&] { for (int i = 0; i < 200; ++i) mouse.wheel (-1.0f); }, last },
        { "wheel past the top", [&] { grid.setScrollPosition (3); for (int i = 0; i < 10; ++i) mouse.wheel (1.0f); }, 0 },
        { "zero wheel delta", [&] { grid.setScrollPosition (3); mouse.wheel (0.0f); }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the top, so only its own actions decide the first row.
        grid.setScrollPosition (0);
        c.act();
        EXPECT_EQ (grid.getFirstRow(), c.firstRow);
        EXPECT_EQ (grid.getScrollPosition(), c.firstRow);   // the thumb follows the rows
    }
}

TEST_F (GridFixture, AShortListNeverScrollsAndItsFirstRowStaysAtZero)
{
    grid.listPrograms (JuxGrid::modeCategory, category);   // 4 rows, 9 shown
    ASSERT_EQ (grid.getItemCount(), 4);

    grid.scrollTo (2);
    EXPECT_EQ (grid.getFirstRow(), 0);
    grid.selectAndScrollTo (3);
    EXPECT_EQ (grid.getFirstRow(), 0);
    grid.setScrollPosition (3);
    EXPECT_EQ (grid.getFirstRow(), 0);

    for (int i = 0; i < 5; ++i)
        mouse.wheel (-1.0f);

    EXPECT_EQ (grid.getFirstRow(), 0);
    EXPECT_EQ (grid.getScrollPosition(), 0);
    EXPECT_EQ (grid.getThumbY(), -1);   // no thumb when all rows fit
}

// Every wheel step moves one row, also right after the end was reached or the list re-listed.
TEST_F (GridFixture, NoWheelStepIsLost)
{
    // Past the end clamps to 119, and extra downward wheel steps hold it there. The next upward
    // step lands on 118 at once, so no step is used up by overshoot. 43 is the thumb's height, so
    // the thumb stays inside the grid.
    grid.setScrollPosition (1000);
    mouse.wheel (-1.0f);
    mouse.wheel (-1.0f);
    EXPECT_EQ (grid.getScrollPosition(), 119);
    EXPECT_LE (grid.getThumbY(), grid.getHeight() - 43);

    mouse.wheel (1.0f);
    EXPECT_EQ (grid.getFirstRow(), 118);

    grid.setScrollPosition (1);
    // Relisting resets the first row to 0, and each later wheel step moves exactly one row.
    grid.listPrograms (JuxGrid::modeBank, 2);
    mouse.wheel (-1.0f);
    EXPECT_EQ (grid.getFirstRow(), 1);
    mouse.wheel (-1.0f);
    EXPECT_EQ (grid.getFirstRow(), 2);
}

TEST_F (GridFixture, ThumbDragMovesTheRows)
{
    // Travel 9 × 36 − 43 = 281 pixels for 119 rows.
    struct Case { int y, firstRow; };
    // Rows follow (y - 43) × 119 / 281, truncated and clamped. y 143 gives 100 × 119 / 281 ≈ 42.3
    // → 42, and y 300 gives ≈ 108.8 → 108. A y at or above 43 from the top gives 0, and far past
    // the bottom gives 119.
    const Case cases[] = { { 0, 0 }, { 43, 0 }, { 143, 42 }, { 300, 108 }, { 325, 119 }, { 2000, 119 }, { -50, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("y " + juce::String (c.y));
        grid.setScrollPosition (60);
        // x 270 is in the scroll-bar strip. The drag sets the rows by absolute y, whatever the
        // starting position of 60.
        mouse.down (270, 100);
        mouse.drag (270, c.y);
        mouse.up (270, c.y);
        EXPECT_EQ (grid.getFirstRow(), c.firstRow);
        EXPECT_EQ (grid.selectedRow, -1);   // the scroll bar selects nothing
    }

    // No thumb drag reports anything to the owner.
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST_F (GridFixture, DraggingPastAnEdgeScrollsRowByRowAndKeepsTheSelection)
{
    // y 50 is row 1, since rows are 36 pixels tall. Each drag below the bottom scrolls one row and
    // a drag inside scrolls none. Drags above the top scroll back one row per move until row 0,
    // and the selection stays on row 1 throughout.
    mouse.down (100, 50);
    ASSERT_EQ (grid.selectedRow, 1);

    for (int i = 0; i < 3; ++i)
        mouse.drag (100, 400);
    EXPECT_EQ (grid.getFirstRow(), 3);

    mouse.drag (100, 200);   // inside: nothing moves
    EXPECT_EQ (grid.getFirstRow(), 3);

    for (int i = 0; i < 5; ++i)
        mouse.drag (100, -10);
    EXPECT_EQ (grid.getFirstRow(), 0);
    EXPECT_EQ (grid.selectedRow, 1);

    // Starting from 118, four drags past the bottom still stop at 119.
    grid.setScrollPosition (118);
    mouse.down (100, 50);
    for (int i = 0; i < 4; ++i)
        mouse.drag (100, 400);
    EXPECT_EQ (grid.getFirstRow(), 119);
}

//==============================================================================
TEST_F (GridFixture, LeftPressSelectsTheRowUnderThePointer)
{
    grid.listPrograms (JuxGrid::modeBank, 2);
    grid.setScrollPosition (10);

    // First row 10 plus visible row 3 (y 113) gives row 13. x 100 lies in column 1 (45 to 139).
    mouse.down (100, 3 * 36 + 5);
    EXPECT_EQ (grid.selectedRow, 13);
    EXPECT_EQ (grid.selectedSlot, 13);
    EXPECT_EQ (grid.selectedBank, 2);
    EXPECT_EQ (grid.clickedColumn, 1);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { WidgetChangeCode::rowSelected });

    // Below the last row of a short list: the last row.
    grid.listPrograms (JuxGrid::modeCategory, category);
    // y 300 is below the four rows, so the last row is chosen, which is bank 7 slot 127. x 20 is
    // in column 0.
    mouse.down (20, 300);
    EXPECT_EQ (grid.selectedRow, 3);
    EXPECT_EQ (grid.selectedSlot, 127);
    EXPECT_EQ (grid.selectedBank, 7);
    EXPECT_EQ (grid.clickedColumn, 0);
}

TEST_F (GridFixture, PressesOutsideTheRowsSelectNothing)
{
    struct Case { const char* what; int mode, value, x, y; };
    // The scroll-bar strip from x 244, the left edge x 0 and an empty list each select nothing and
    // post no code.
    const Case cases[] = {
        { "scroll-bar strip", 0, 0, 250, 40 },
        { "strip edge", 0, 0, 280 - 36, 40 },
        { "left edge", 0, 0, 0, 40 },
        { "empty list", 1, 31, 100, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        grid.listPrograms (c.mode, c.value);
        mouse.click (c.x, c.y);
        EXPECT_EQ (grid.selectedRow, -1);
        EXPECT_TRUE (recorder.deliver().empty());
    }
}

TEST_F (GridFixture, RightPressReportsTheColumnMenuAsOneCallback)
{
    struct Case { int x, code, clickedColumn; };
    // Below x 45 a right press reports column 0 and from 45 to 139 column 1, both with
    // listMenuClicked. From 140 on it gives categoryMenuClicked with column 0. Each right press
    // also selects row 1 (y 40) and posts one code; the mouse-up adds none.
    const Case cases[] = {
        { 20, WidgetChangeCode::listMenuClicked, 0 },
        { 100, WidgetChangeCode::listMenuClicked, 1 },
        { 139, WidgetChangeCode::listMenuClicked, 1 },
        { 140, WidgetChangeCode::categoryMenuClicked, 0 },   // past the two mouse columns
        { 200, WidgetChangeCode::categoryMenuClicked, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("x " + juce::String (c.x));
        mouse.down (c.x, 40, juce::ModifierKeys::rightButtonModifier);
        mouse.up (c.x, 40);
        EXPECT_EQ (recorder.deliver(), std::vector<int> { c.code });
        EXPECT_EQ (grid.selectedRow, 1);
        EXPECT_EQ (grid.clickedColumn, c.clickedColumn);
    }

    // In an empty list the menu is still offered, with nothing selected.
    grid.listPrograms (JuxGrid::modeCategory, 31);
    mouse.down (200, 40, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { WidgetChangeCode::categoryMenuClicked });
    EXPECT_EQ (grid.selectedRow, -1);
}

TEST_F (GridFixture, DoubleClickArrivesAfterTheSelection)
{
    // The first press is delivered on its own; the second press and the double click that
    // follows its mouse up reach the owner as one callback, the row already selected.
    mouse.click (100, 2 * 36 + 4);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { WidgetChangeCode::rowSelected });

    // A press with a click count of 2 selects row 2 at once, and the double-click code follows its
    // mouse-up.
    mouse.down (100, 2 * 36 + 4, juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ (grid.selectedRow, 2);
    mouse.up (100, 2 * 36 + 4);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { WidgetChangeCode::rowDoubleClicked });

    mouse.doubleClick (100, 3 * 36 + 4);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { WidgetChangeCode::rowDoubleClicked });
    EXPECT_EQ (grid.selectedRow, 3);

    // On the scroll bar or in an empty list a double click opens nothing.
    mouse.doubleClick (260, 40);
    EXPECT_TRUE (recorder.deliver().empty());

    grid.listPrograms (JuxGrid::modeCategory, 31);
    mouse.doubleClick (100, 40);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST (JuxGrid, IsSafeBeforeItIsSetUp)
{
    JuxLookAndFeel::SharedDefault look;

    // A plain grid and a JuxGridLib, used through its base pointer, take presses, drags, the
    // wheel, scrolling, a listing and a paint before any column widths or colours are set. This
    // runs at zero size and at 280 × 325, and the only check is that the first row never goes
    // negative.
    for (auto size : { juce::Rectangle<int>(), juce::Rectangle<int> (0, 0, 280, 325) })
    {
        JuxGrid grid;
        JuxGridLib lib;

        for (JuxGrid* g : { &grid, static_cast<JuxGrid*> (&lib) })
        {
            g->setBounds (size);
            MouseDriver mouse (*g);
            mouse.down (100, 40);
            mouse.drag (100, 500);
            mouse.up (100, 500);
            mouse.down (size.getWidth() - 2, 40);
            mouse.drag (size.getWidth() - 2, 200);
            mouse.wheel (-1.0f);
            g->scrollTo (5);
            g->setScrollPosition (5);
            g->listPrograms (JuxGrid::modeBank, 0);
            g->scrollTo (50);
            WidgetHarness::paint (*g);
            EXPECT_GE (g->getFirstRow(), 0);
        }
    }
}

//==============================================================================
namespace
{
    // A pixel counts as drawn when its alpha is above zero.
    bool isDrawn (const juce::Image& image, int x, int y)   { return image.getPixelAt (x, y).getAlpha() > 0; }
}

TEST_F (GridFixture, PaintsRowsSelectionAndThumb)
{
    // y 70 (36 + 34) is inside row 1, so it is filled at x 226. The same offset in row 2 is not
    // filled, and neither is x 236.
    grid.selectRow (1);
    const auto top = paintGrid();

    // The selected row is filled to the row width; ordinary rows are not filled.
    EXPECT_TRUE (isDrawn (top, 226, 36 + 34));
    EXPECT_FALSE (isDrawn (top, 226, 2 * 36 + 34));
    EXPECT_FALSE (isDrawn (top, 236, 2 * 36 + 34));   // past the row width

    // Slot label, name and category texts of row 0.
    const auto anyDrawn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isDrawn (image, x, y))
                    return true;
        return false;
    };
    // Column 0's label starts near x 7, column 1 holds two text lines at rows 5 and 20, and the
    // third column's text starts at x 146.
    EXPECT_TRUE (anyDrawn (top, { 7, 5, 30, 12 }));
    EXPECT_TRUE (anyDrawn (top, { 51, 5, 60, 12 }));
    EXPECT_TRUE (anyDrawn (top, { 51, 20, 60, 12 }));
    EXPECT_TRUE (anyDrawn (top, { 146, 5, 60, 12 }));

    // The thumb starts at the top and moves to the bottom with the list.
    const juce::Rectangle<int> thumbTop (280 - 34, 0, 25, 43), thumbBottom (280 - 34, 325 - 44, 25, 43);
    EXPECT_TRUE (anyDrawn (top, thumbTop.reduced (6)));
    grid.setScrollPosition (1000);
    const auto bottom = paintGrid();
    EXPECT_GT (WidgetHarness::countDifferences (top.getClippedImage (thumbTop), bottom.getClippedImage (thumbTop), 30), 100);
    EXPECT_GT (WidgetHarness::countDifferences (top.getClippedImage (thumbBottom), bottom.getClippedImage (thumbBottom), 30), 100);
}

TEST_F (GridFixture, PaintsAtBothScales)
{
    const auto full = paintGrid();

    // A grid has no scale of its own: an editor drawn smaller draws it through its transform.
    juce::Image small (juce::Image::ARGB, 182, 212, true, juce::SoftwareImageType());
    {
        juce::Graphics g (small);
        g.addTransform (juce::AffineTransform::scale (0.65f));
        grid.paintEntireComponent (g, true);
    }

    // With a tolerance of 80, fewer than a quarter of the pixels may differ from the full painting
    // shrunk to the same size. The scroll-bar point (256, 20), scaled to (166, 13), must be drawn.
    EXPECT_EQ (WidgetHarness::countDifferences (small, full.rescaled (182, 212), 80) < 182 * 212 / 4, true);
    EXPECT_TRUE (isDrawn (small, (int) ((280 - 34 + 10) * 0.65f), (int) (20 * 0.65f)));
}

TEST (JuxGridLib, SharesTheGridsBehaviourWithItsOwnLook)
{
    JuxLookAndFeel::SharedDefault look;
    JuxGrid grid;
    JuxGridLib lib;

    // Both grids take the same set-up. In the category list, row 1 (y 40) is bank 1 slot 100 for
    // both, and both then list bank 5 for painting.
    for (JuxGrid* g : { &grid, static_cast<JuxGrid*> (&lib) })
    {
        setUpAsOwnersDo (*g);
        fillBanks (*g);
        g->listPrograms (JuxGrid::modeCategory, category);
        MouseDriver mouse (*g);
        mouse.click (100, 36 + 4);
        EXPECT_EQ (g->selectedBank, 1);
        EXPECT_EQ (g->selectedSlot, 100);
        g->listPrograms (JuxGrid::modeBank, 5);
    }

    // Same rows, other colours: the slot labels differ, the scroll bars differ.
    const auto a = WidgetHarness::paint (grid);
    const auto b = WidgetHarness::paint (lib);
    // (12, 12) lies in row 0's slot-label area, where the two looks' colours differ. The
    // scroll-bar strip must also differ in more than 100 pixels.
    EXPECT_NE (a.getPixelAt (12, 12), b.getPixelAt (12, 12));

    const auto bar = juce::Rectangle<int> (280 - 36, 0, 36, 325);
    EXPECT_GT (WidgetHarness::countDifferences (a.getClippedImage (bar), b.getClippedImage (bar), 20), 100);
}
