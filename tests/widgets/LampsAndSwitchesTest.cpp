/*
 * Tests three widgets: a MIDI lamp that stays lit for a fixed time after its last lighting, a
 * switch that only its lamp zone toggles, and a check box that toggles on the press and paints one
 * picture per state. The behaviour tests click through a MouseDriver, collect messages with a
 * ChangeRecorder and fire timers through WidgetHarness. The paint tests compare
 * WidgetHarness::paint output with pictures drawn straight from WidgetImage onto a transparent
 * image of the widget's size.
 */
#include <gtest/gtest.h>
#include "Check_But.h"
#include "JuxLookAndFeel.h"
#include "Midi_Led.h"
#include "SwitchLED.h"
#include "WidgetHarness.h"
#include "WidgetImage.h"

namespace
{
    // The picture drawn into dest from a source rectangle of an image, on a transparent ground.
    juce::Image expectedPicture (juce::Rectangle<int> size, const juce::Image& image, juce::Rectangle<int> source,
                                 juce::Rectangle<int> dest)
    {
        // The image is cleared to transparent, so pixels outside dest keep zero alpha.
        juce::Image expected (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (expected);
        // The source rectangle is stretched into dest, so one picture from a strip can be picked
        // by its offset.
        g.drawImage (image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
        return expected;
    }

    juce::Image region (const juce::Image& image, juce::Rectangle<int> area)
    {
        // The copy has the area's own size, so comparisons see only that area.
        return image.getClippedImage (area).createCopy();
    }
}

TEST (MidiLamp, LightsForTwoHundredMillisecondsAfterTheLastLighting)
{
    Midi_Led lamp;
    EXPECT_EQ (lamp.getBounds(), juce::Rectangle<int> (0, 0, 8, 8));
    EXPECT_FALSE (lamp.isLit());

    // Three messages in a row: each restarts the 200 ms.
    for (int i = 0; i < 3; ++i)
    {
        lamp.setLit (true);
        EXPECT_TRUE (lamp.isLit());
        EXPECT_TRUE (lamp.isTimerRunning());
        EXPECT_EQ (lamp.getTimerInterval(), Midi_Led::litTimeMs);
    }

    EXPECT_TRUE (WidgetHarness::fireTimer (lamp));
    EXPECT_FALSE (lamp.isLit());
    EXPECT_FALSE (lamp.isTimerRunning());
}

TEST (MidiLamp, DarkeningStopsTheTimerAtOnce)
{
    Midi_Led lamp;
    lamp.setLit (true);
    // Darkening by hand stops the timer, so no tick is left pending.
    lamp.setLit (false);
    EXPECT_FALSE (lamp.isLit());
    EXPECT_FALSE (lamp.isTimerRunning());
}

TEST (MidiLamp, PaintsARedDotOnlyWhileLit)
{
    Midi_Led lamp;
    auto dark = WidgetHarness::paint (lamp);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ (dark.getPixelAt (x, y).getAlpha(), 0);

    lamp.setLit (true);
    const auto lit = WidgetHarness::paint (lamp);
    // (3, 3) is opaque pure red, and the corner (0, 0) is at most half covered, so the dot's
    // corners are not filled.
    EXPECT_EQ (lit.getPixelAt (3, 3), juce::Colour (0xffff0000));
    EXPECT_EQ (lit.getPixelAt (7, 7).getAlpha(), 0);   // the dot is 7 x 7
    EXPECT_EQ (lit.getPixelAt (0, 0).getAlpha() < 128, true);
}

//==============================================================================
TEST (LampSwitch, OnlyTheLampZoneToggles)
{
    SwitchLED toggle ("Use Loaded Data", 10.0f);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (54, 21, 100, 15));
    EXPECT_FALSE (toggle.on);

    ChangeRecorder recorder (toggle);
    MouseDriver mouse (toggle);

    struct Case { int x; bool on; size_t messages; };
    // x 0–19 is the lamp zone and toggles with one message, while x 20 and 60 change nothing and
    // send nothing; so the state runs on, on, off, off, on.
    const Case cases[] = { { 19, true, 1 }, { 20, true, 0 }, { 0, false, 1 }, { 60, false, 0 }, { 5, true, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        mouse.click (c.x, 7);
        EXPECT_EQ (toggle.on, c.on);
        EXPECT_EQ (recorder.deliver().size(), c.messages);
    }
}

TEST (LampSwitch, PaintsTheLampOfItsStateAndTheCaption)
{
    JuxLookAndFeel::SharedDefault look;
    const auto strip = WidgetImage::get (WidgetImage::pinToggle);
    ASSERT_TRUE (strip.isValid());

    SwitchLED toggle ("Use Loaded Data", 10.0f);
    // The lamp is drawn 14 × 9 at (0, 5), with its off picture taken from strip x 0 and its on
    // picture from strip x 15.
    const juce::Rectangle<int> lamp (0, 5, 14, 9);

    for (bool on : { false, true })
    {
        SCOPED_TRACE (on);
        toggle.on = on;
        const auto image = WidgetHarness::paint (toggle);
        const auto expected = expectedPicture (toggle.getLocalBounds(), strip, { on ? 15 : 0, 0, 14, 9 }, lamp);
        // Only the lamp area is compared here; the ink count below checks the caption.
        EXPECT_EQ (WidgetHarness::countDifferences (region (image, lamp), region (expected, lamp), 1), 0);

        // The caption: near-white text right of the lamp.
        int ink = 0;
        // More than 20 pixels with alpha above 200 and brightness above 0.95, between x 20 and 99,
        // count as the caption.
        for (int y = 0; y < 15; ++y)
            for (int x = 20; x < 100; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 200 && image.getPixelAt (x, y).getBrightness() > 0.95f)
                    ++ink;
        EXPECT_GT (ink, 20);
    }
}

//==============================================================================
TEST (CheckBox, TogglesAtThePressAndShowsThePressedPictureUntilTheRelease)
{
    Check_But box;
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    ChangeRecorder recorder (box);
    MouseDriver mouse (box);

    // The press itself toggles the box and sends one message; the pressed state lasts until the
    // release, which sends nothing.
    mouse.down (10, 5);
    EXPECT_TRUE (box.on);
    EXPECT_TRUE (box.isPressed());
    EXPECT_EQ (recorder.deliver().size(), 1u);

    mouse.up (10, 5);
    EXPECT_TRUE (box.on);
    EXPECT_FALSE (box.isPressed());
    EXPECT_TRUE (recorder.deliver().empty());

    // The whole box takes the press, caption included.
    box.setup ("Clock ON/OFF", 14.0f);
    // setup moves the box to (20, 200), 100 × 15, and a click at x 95, in the caption part, still
    // toggles it.
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (20, 200, 100, 15));
    mouse.click (95, 14);
    EXPECT_FALSE (box.on);
    EXPECT_EQ (recorder.deliver().size(), 1u);

    box.setState (true);
    EXPECT_TRUE (box.on);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST (CheckBox, PaintsThePictureOfItsState)
{
    const juce::Rectangle<int> dest (2, 2, 20, 11);
    struct Case { bool on, pressed; WidgetImage::Id picture; };
    const Case cases[] = {
        { false, false, WidgetImage::checkButOff },
        { true,  false, WidgetImage::checkButOn },
        { true,  true,  WidgetImage::checkButPressed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (WidgetImage::recipe (c.picture).fileName);
        Check_But box;
        box.setup ("Clock ON/OFF", 14.0f);
        MouseDriver mouse (box);
        // Starting from the opposite state lets the press toggle the box into the case's state;
        // skipping the release keeps it pressed.
        box.setState (! c.on);
        mouse.down (5, 5);
        if (! c.pressed)
            mouse.up (5, 5);

        const auto picture = WidgetImage::get (c.picture);
        const auto image = WidgetHarness::paint (box);
        // The whole picture is scaled into dest, and the rest of the box must stay transparent.
        const auto expected = expectedPicture (box.getLocalBounds(), picture, picture.getBounds(), dest);
        EXPECT_EQ (WidgetHarness::countDifferences (image, expected, 1), 0);
    }
}

TEST (CheckBox, CaptionIsDrawnInTheBoxUntilSetupAndThenByTheOwner)
{
    JuxLookAndFeel::SharedDefault look;

    // Counts pixels with alpha over 128 in the 15 rows from y0 and in columns 30 to 129 past x0,
    // clipped to the image width.
    auto inkRightOfBox = [] (const juce::Image& image, int x0, int y0)
    {
        int ink = 0;
        for (int y = y0; y < y0 + 15; ++y)
            for (int x = x0 + 30; x < juce::jmin (image.getWidth(), x0 + 130); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    ++ink;
        return ink;
    };

    Check_But box;
    box.setSize (200, 30);
    juce::Image owner (juce::Image::ARGB, 400, 300, true, juce::SoftwareImageType());

    // Before setup the box would draw its caption itself (it has none yet); setup hands the
    // caption to the owner.
    EXPECT_TRUE (box.drawsCaptionInBox());
    box.setup ("Clock ON/OFF", 14.0f);
    EXPECT_FALSE (box.drawsCaptionInBox());
    // After setup, the box's own painting has no ink from x 30 on.
    const auto own = WidgetHarness::paint (box);
    EXPECT_EQ (inkRightOfBox (own, 0, 0), 0);

    {
        juce::Graphics g (owner);
        // paintCaption draws at the box's position, (20, 200) after setup, so the ink is sought
        // from x 50.
        box.paintCaption (g);
    }
    EXPECT_GT (inkRightOfBox (owner, 20, 200), 30);
    // Row 207 is midway down the 15-row box, and the pixel at x 60 or at x 70 must carry caption
    // ink.
    EXPECT_EQ (owner.getPixelAt (60, 207).getAlpha() > 0 || owner.getPixelAt (70, 207).getAlpha() > 0, true);
}
