/*
 * Checks the application's tool bar AppBar. It verifies the ten outlined buttons in order (text,
 * id, place, tooltip, text colour), plus the lock toggle and the channel label. When unlocked, the
 * buttons and channel label hide only when the pointer leaves through the bottom, and the lock
 * stays visible. Clicks on the lock, drags and timer ticks reach the owner as change messages that
 * ChangeRecorder collects. Painting tests check the repeated background picture and a status text
 * clipped to its area.
 */
#include <gtest/gtest.h>
#include "AppBar.h"
#include "JuxLookAndFeel.h"
#include "PanelTestSupport.h"
#include "WidgetHarness.h"
#include "WidgetImage.h"

namespace
{
    struct ExpectedButton { const char* text; int id; juce::Rectangle<int> bounds; const char* tooltip; juce::uint32 colour; };

    // The order must match the bar's toolButtons, because the test compares them index by index.
    const ExpectedButton expectedButtons[] = {
        { "BANK",      99, {  40, 5, 50, 14 }, "Show Stelvar preset banks",           0xffffffff },
        { "FILE",      75, {  98, 5, 50, 14 }, "",                                    0xffffffff },
        { "EDIT",      73, { 151, 5, 50, 14 }, "",                                    0xffffffff },
        { "MIDI",      77, { 204, 5, 50, 14 }, "MIDI port settings",                  0xffffffff },
        { "HOST",     729, { 262, 5, 50, 14 }, "",                                    0xffabfcfc },
        { "SEND",     701, { 315, 5, 50, 14 }, "",                                    0xff8eb5fd },
        { "RECV",      71, { 368, 5, 50, 14 }, "Receive current preset from Stelvar", 0xff8eb5fd },
        { "ADVANCED", 103, { 426, 5, 70, 14 }, "Advanced settings",                   0xffffffff },
        { "WRITE",    969, { 504, 5, 50, 14 }, "Write preset to Stelvar",             0xffffffff },
        { "ABOUT",    968, { 562, 5, 50, 14 }, "",                                    0xffffffff },
    };

    // The lock button is not checked here, since it stays visible while the others hide.
    bool buttonsShown (AppBar& bar)
    {
        for (auto* b : bar.toolButtons)
            if (! b->isVisible())
                return false;
        return bar.channelLabel.isVisible();
    }

    bool buttonsHidden (AppBar& bar)
    {
        for (auto* b : bar.toolButtons)
            if (b->isVisible())
                return false;
        return ! bar.channelLabel.isVisible();
    }
}

TEST (ToolBar, ButtonsCarryTheirIdsPlacesTooltipsAndColours)
{
    AppBar bar;
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1024, 23));
    ASSERT_EQ (bar.toolButtons.size(), (int) std::size (expectedButtons));

    for (int i = 0; i < bar.toolButtons.size(); ++i)
    {
        auto& b = *bar.toolButtons[i];
        const auto& e = expectedButtons[i];
        SCOPED_TRACE (e.text);
        EXPECT_EQ (b.getText(), e.text);
        EXPECT_EQ (b.id, e.id);
        EXPECT_EQ (b.getStyle(), ButtonStyle::outlinedBox);
        EXPECT_EQ (b.getBounds(), e.bounds);
        EXPECT_EQ (b.getTooltip(), e.tooltip);
        EXPECT_EQ (b.textColour, juce::Colour (e.colour));
        EXPECT_TRUE (b.isVisible());
    }

    // The lock shares BANK's id: the owner tells them apart by identity.
    EXPECT_EQ (bar.lockButton.id, 99);
    EXPECT_EQ (bar.lockButton.getStyle(), ButtonStyle::pinToggle);
    EXPECT_EQ (bar.lockButton.getBounds(), juce::Rectangle<int> (20, 2, 14, 20));
    EXPECT_EQ (bar.lockButton.getTooltip(), "Lock tool bar controls");
    EXPECT_TRUE (bar.lockButton.toggled);
    EXPECT_TRUE (bar.locked);

    EXPECT_EQ (bar.channelLabel.getBounds(), juce::Rectangle<int> (640, 5, 60, 14));
    EXPECT_EQ (bar.channelLabel.getTooltip(), "MIDI transmitting channel");
    EXPECT_EQ (bar.channelLabel.getColourMode(), JuxLabel::filledAndOutlined);
    EXPECT_TRUE (bar.channelLabel.getText().isEmpty());
    EXPECT_TRUE (bar.getStatusText().isEmpty());
}

TEST (ToolBar, UnlockedButtonsHideOnlyWhenThePointerLeavesDownwards)
{
    AppBar bar;
    // At 1505 pixels the bar is wider than the 1024 it starts with.
    bar.setSize (1505, 23);
    MouseDriver mouse (bar);

    // Locked: leaving downwards changes nothing.
    mouse.exit (300, 22);
    EXPECT_TRUE (buttonsShown (bar));

    bar.locked = false;
    mouse.exit (300, 0);       // through the top
    EXPECT_TRUE (buttonsShown (bar));
    mouse.exit (300, 19);      // exactly at the edge band's start: still inside the bar
    EXPECT_TRUE (buttonsShown (bar));
    mouse.exit (300, 20);      // through the bottom
    EXPECT_TRUE (buttonsHidden (bar));
    // Even when the other buttons are hidden, the lock can still be clicked to lock the bar again.
    EXPECT_TRUE (bar.lockButton.isVisible());

    mouse.enter (300, 10);
    // Entering anywhere in the bar shows the buttons again.
    EXPECT_TRUE (buttonsShown (bar));
}

TEST (ToolBar, ClickingTheLockTogglesItAndReportsToTheOwner)
{
    AppBar bar;
    ChangeRecorder fromLock (bar.lockButton);
    // (7, 10) lies inside the 14×20 lock.
    MouseDriver (bar.lockButton).click (7, 10);

    EXPECT_EQ (fromLock.deliver().size(), 1u);
    // The lock started toggled on, so one click turns it off.
    EXPECT_FALSE (bar.lockButton.toggled);
}

TEST (ToolBar, DragsAndTimerTicksAreReportedWithTheirCodes)
{
    AppBar bar;
    bar.setSize (1505, 23);
    ChangeRecorder recorder (bar, [&] { return bar.changeCode; });

    MouseDriver mouse (bar);
    mouse.down (700, 10);
    mouse.drag (720, 12);
    // The one delivered callback reads draggedCode, and the drag's end point is stored in dragX
    // and dragY.
    EXPECT_EQ (recorder.deliver(), std::vector<int> { AppBar::draggedCode });
    EXPECT_EQ (bar.dragX, 720);
    EXPECT_EQ (bar.dragY, 12);
    // The bar does not move itself; moving it is left to whoever reads the drag.
    EXPECT_EQ (bar.getPosition(), juce::Point<int> (0, 0));

    // False because the timer has not been started yet, so no tick is reported.
    EXPECT_FALSE (WidgetHarness::fireTimer (bar));
    bar.startTimer (100);
    EXPECT_TRUE (WidgetHarness::fireTimer (bar));
    EXPECT_EQ (recorder.deliver(), std::vector<int> { AppBar::timerTickCode });
    // Firing does not stop the timer.
    EXPECT_TRUE (bar.isTimerRunning());   // it runs until the owner stops it
}

TEST (ToolBar, BackgroundRepeatsBeyondItsWidthAndStatusIsClipped)
{
    JuxLookAndFeel::SharedDefault look;
    const auto background = WidgetImage::get (WidgetImage::toolBarBackground);
    ASSERT_TRUE (background.isValid());

    AppBar bar;
    bar.setSize (1600, 23);
    bar.setStatusText ("ZARN STELVAR ON-LINE");
    auto wide = WidgetHarness::paint (bar);
    PanelTest::saveSnapshot (wide, "tool_bar_1600");

    // The second copy starts at 1530 and covers the end of the bar.
    for (const int y : { 1, 11, 21 })
        EXPECT_EQ (wide.getPixelAt (1560, y), background.getPixelAt (30, y)) << y;

    // At 1505 the picture is drawn once: painted into a wider surface, nothing of a second copy
    // shows beyond the bar's own width, only the bar's fill.
    bar.setSize (1505, 23);
    {
        juce::Image surface (juce::Image::ARGB, 1600, 23, true, juce::SoftwareImageType());
        juce::Graphics g (surface);
        // paint is called directly on a wider surface, so nothing clips the drawing to the bar's
        // 1505 pixels.
        bar.paint (g);
        // x 1500 still lies within the single copy of the picture.
        EXPECT_EQ (surface.getPixelAt (1500, 11), background.getPixelAt (1500, 11));
        for (const int y : { 1, 11, 21 })
            EXPECT_EQ (surface.getPixelAt (1560, y), juce::Colour (0xff18191d)) << y;
    }

    // A status text too long for its 300 pixels stops at the edge, without an ellipsis.
    bar.setStatusText ({});
    const auto empty = WidgetHarness::paint (bar);
    // Twenty repeats of the 9-character text give 180 characters, far more than 300 pixels can
    // hold.
    bar.setStatusText (juce::String::repeatedString ("OFF-LINE ", 20));
    const auto full = WidgetHarness::paint (bar);

    const auto differenceIn = [&] (juce::Rectangle<int> area)
    {
        return WidgetHarness::countDifferences (empty.getClippedImage (area).createCopy(),
                                                full.getClippedImage (area).createCopy());
    };
    // The status area starts at x 715 and spans 300 pixels, to x 1015.
    EXPECT_GT (differenceIn ({ 715, 0, 300, 23 }), 100);
    EXPECT_GT (differenceIn ({ 990, 0, 25, 23 }), 10);    // text right up to the edge
    // Nothing of the long text is drawn past x 1015.
    EXPECT_EQ (differenceIn ({ 1015, 0, 490, 23 }), 0);
}

TEST (ToolBar, StatusTextIsPaintedInWhite)
{
    JuxLookAndFeel::SharedDefault look;
    AppBar bar;
    bar.setSize (1505, 23);
    bar.setStatusText ("OFF-LINE");
    const auto image = WidgetHarness::paint (bar);

    bool white = false;
    // Only x 715 to 799, the start of the status area, is searched for a pure white pixel.
    for (int y = 0; y < 23 && ! white; ++y)
        for (int x = 715; x < 800 && ! white; ++x)
            white = image.getPixelAt (x, y) == juce::Colours::white;
    EXPECT_TRUE (white);
}
