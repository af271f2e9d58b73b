/*
 * Checks the host-slot dialog and the about panel as widgets on their own: where each lays out its
 * parts, which change messages reach which recorder, how each paints, and when the about panel's
 * one-shot timer closes it. Each test builds its widget fresh, so no state carries from one test
 * to the next.
 */
#include <gtest/gtest.h>
#include "AboutPanel.h"
#include "DialogTestSupport.h"
#include "JuxLookAndFeel.h"
#include "UpdHostCont.h"

TEST (HostSlotDialog, CentresItsBoxAndShowsTheSlot)
{
    // Each case is a full component size and the box corner it must give. The numbers fit a 500 by
    // 200 box centred with any half pixel dropped: (1505 - 500) / 2 = 502.5 gives 502 and (739 -
    // 200) / 2 = 269.5 gives 269. A component smaller than the box, 400 by 150, puts the corner at
    // -50, -25.
    struct Case { int width, height; int x, y; };
    const Case cases[] = { { 1505, 739, 502, 269 }, { 400, 150, -50, -25 }, { 1000, 500, 250, 150 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        UpdHostCont box (12, "Brass Pad", c.width, c.height);
        EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height));
        EXPECT_EQ (box.getBoxPosition(), juce::Point<int> (c.x, c.y));
        // The buttons sit at fixed offsets from the box corner, not from the component, so they
        // move with the centring in every case.
        EXPECT_EQ (box.getOkButton().getBounds(), juce::Rectangle<int> (c.x + 368, c.y + 164, 60, 24));
        EXPECT_EQ (box.getCancelButton().getBounds(), juce::Rectangle<int> (c.x + 280, c.y + 164, 60, 24));
    }

    UpdHostCont box (12, "Brass Pad", 1505, 739);
    EXPECT_EQ (box.getSlot(), 12);
    EXPECT_EQ (box.getSlotText(), "12: Brass Pad");
    // Both buttons share id 999; the click test below tells them apart only by the recorder each
    // one reaches.
    EXPECT_EQ (box.getOkButton().id, 999);
    EXPECT_EQ (box.getCancelButton().id, 999);
}

// The host's program changes move the label and the slot that OK stores into.
TEST (HostSlotDialog, FollowsTheHostsProgramSilently)
{
    UpdHostCont box (12, "Brass Pad", 1505, 739);
    ChangeRecorder owner (box);
    // Following host program 40 changes both the stored slot and the label, and no change message
    // goes out to the owner.
    box.setProgramLabel (40, "Lead 40");
    EXPECT_EQ (box.getSlot(), 40);
    EXPECT_EQ (box.getSlotText(), "40: Lead 40");
    EXPECT_TRUE (owner.deliver().empty());
}

TEST (HostSlotDialog, ButtonsReachTheOwnerAndOtherClicksDoNothing)
{
    UpdHostCont box (3, "Init", 1505, 739);
    ChangeRecorder dialog (box), ok (box.getOkButton()), cancel (box.getCancelButton());

    MouseDriver mouse (box);
    // (10, 10) lies outside the box, whose corner at this size is 502, 269. Neither that click nor
    // one inside the box away from the buttons may reach the dialog or its OK button.
    mouse.click (10, 10);
    mouse.click (600, 300);   // inside the box, away from the buttons
    EXPECT_TRUE (dialog.deliver().empty());
    EXPECT_TRUE (ok.deliver().empty());

    DialogTest::clickButton (box.getOkButton());
    // Each button's click reaches only its own recorder, and the dialog itself still reports
    // nothing.
    EXPECT_EQ (ok.callbacks(), 1);
    EXPECT_EQ (cancel.callbacks(), 0);
    DialogTest::clickButton (box.getCancelButton());
    EXPECT_EQ (cancel.callbacks(), 1);
    EXPECT_EQ (dialog.callbacks(), 0);
}

TEST (HostSlotDialog, Paints)
{
    JuxLookAndFeel::SharedDefault look;
    UpdHostCont box (12, "Brass Pad", 1505, 739);
    const auto image = DialogTest::paintOverBackdrop (box, "host_slot_dialog");

    // The box is drawn solid black near its middle, and outside it the backdrop must come out
    // darker than the reference colour.
    EXPECT_EQ (image.getPixelAt (502 + 250, 269 + 140).getARGB(), 0xff000000u);   // the black box
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 502, 269 + 15, 500, 24 }));      // title text
    EXPECT_LT (image.getPixelAt (10, 10).getBrightness(), juce::Colour (0xff707478).getBrightness());
}

//==============================================================================
TEST (AboutBox, ClosesByItselfAfterItsTime)
{
    AboutPanel about ("3.0.2", 1500);
    // A nonzero time starts the panel in auto-closing mode, with that time as its timer interval
    // in milliseconds.
    EXPECT_TRUE (about.isAutoClosing());
    EXPECT_EQ (about.getTimerInterval(), 1500);

    ChangeRecorder owner (about);
    // The first firing sends exactly one change message and turns both the timer and the
    // auto-closing flag off, so a second firing finds no timer to fire.
    EXPECT_TRUE (WidgetHarness::fireTimer (about));
    EXPECT_EQ (owner.deliver().size(), 1u);
    EXPECT_FALSE (about.isAutoClosing());
    EXPECT_FALSE (about.isTimerRunning());
    EXPECT_FALSE (WidgetHarness::fireTimer (about));   // fires once only
}

TEST (AboutBox, FromTheToolBarItStaysUntilClicked)
{
    // A time of 0 starts no timer: the panel waits for a click, which sends one change message.
    AboutPanel about ("3.0.2", 0);
    EXPECT_FALSE (about.isAutoClosing());
    EXPECT_FALSE (about.isTimerRunning());

    ChangeRecorder owner (about);
    MouseDriver (about).click (5, 5);
    EXPECT_EQ (owner.deliver().size(), 1u);
}

// A click closes the splash early; closing stops its timer, so the late timer sends nothing.
TEST (AboutBox, CloseStopsTheTimer)
{
    AboutPanel about ("3.0.2", 1500);
    about.setVisible (true);
    ChangeRecorder owner (about);

    MouseDriver (about).click (5, 5);
    EXPECT_EQ (owner.deliver().size(), 1u);
    // close() after the early click hides the panel and stops its timer, so firing the timer
    // afterwards does nothing and the owner hears no second message.
    about.close();
    EXPECT_FALSE (about.isVisible());
    EXPECT_FALSE (about.isTimerRunning());
    EXPECT_FALSE (about.isAutoClosing());
    EXPECT_FALSE (WidgetHarness::fireTimer (about));
    EXPECT_TRUE (owner.deliver().empty());
}

TEST (AboutBox, PaintsItsArtworkUnscaled)
{
    JuxLookAndFeel::SharedDefault look;
    AboutPanel about ("3.0.2", 0);
    EXPECT_EQ (about.getVersionText(), "3.0.2");

    // Regions are measured from the panel's own origin constants, so the same offsets must hold at
    // both sizes: the artwork keeps its size and place rather than scaling with the panel.
    const int x0 = AboutPanel::originX, y0 = AboutPanel::originY;
    for (const auto size : { juce::Point<int> (1505, 739), juce::Point<int> (978, 480) })
    {
        about.setSize (size.x, size.y);
        const auto image = DialogTest::paintOverBackdrop (about, "about_box_" + juce::String (size.x));

        EXPECT_TRUE (DialogTest::hasDrawing (image, { x0 + 40, y0 + 150, 200, 80 }, 1000));   // the picture
        EXPECT_TRUE (DialogTest::hasDrawing (image, { x0 - 280, y0 - 30, 300, 90 }, 1000));   // the name logo
        EXPECT_LT (image.getPixelAt (2, 2).getBrightness(), juce::Colour (0xff707478).getBrightness());
    }

    about.setSize (1505, 739);
    const auto image = DialogTest::paintOverBackdrop (about, "about_box");
    // The text and logo regions below the picture are checked once only, at full size.
    EXPECT_TRUE (DialogTest::hasDrawing (image, { x0 + 35, y0 + 390, 200, 40 }));     // name and version
    EXPECT_TRUE (DialogTest::hasDrawing (image, { x0 + 355, y0 + 397, 272, 113 }, 1000));   // maker logo
    EXPECT_TRUE (DialogTest::hasDrawing (image, { x0, y0 + 490, 300, 22 }));          // notice line
}
