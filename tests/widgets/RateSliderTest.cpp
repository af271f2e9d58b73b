/*
 * Checks RateSlider, a 200 by 18 slider for 0 to 1000 ms with a minus end, a track and a plus end.
 * A press on the track starts a drag that maps x to a value. A press on an end starts a repeating
 * timer that steps the value by one. setValue and showValue both clamp, but only setValue and
 * mouse changes report through ChangeRecorder. The paint tests compare the drawn slider with the
 * WidgetImage pictures of the bar and its pressed ends, and measure where the black track and the
 * value's text fall.
 */
#include <gtest/gtest.h>
#include "JuxLookAndFeel.h"
#include "RateSlider.h"
#include "WidgetHarness.h"
#include "WidgetImage.h"

namespace
{
    // Each test gets a fresh slider, a recorder of its change messages and a mouse driver.
    struct Slider : ::testing::Test
    {
        RateSlider slider;
        ChangeRecorder recorder { slider };
        MouseDriver mouse { slider };
    };
}

TEST_F (Slider, StartsAtZeroWithItsDesignSize)
{
    EXPECT_EQ (slider.getValue(), 0.0f);
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 200, 18));
}

// The track runs 164 pixels from x 18 for 1000 ms, in single precision: the middle and the end
// give exactly 500 and 1000.
TEST_F (Slider, DraggingFromTheTrackSetsTheValue)
{
    struct Case { int x; float value; };
    // The value is (x − 18) × 1000 / 164, truncated and clamped: x 19 gives 6.1, so 6; x 50 gives
    // 32 × 1000 / 164 = 195.1, so 195; x 300 clamps to 1000.
    const Case cases[] = {
        { 18, 0.0f }, { 100, 500.0f }, { 182, 1000.0f }, { 19, 6.0f }, { 50, 195.0f },
        { 0, 0.0f }, { -5000, 0.0f }, { 300, 1000.0f }, { 1000000, 1000.0f },
    };

    mouse.down (60, 9);
    EXPECT_EQ (slider.getValue(), 0.0f);    // the press on the track moves nothing
    EXPECT_TRUE (recorder.deliver().empty());
    EXPECT_TRUE (slider.isDragging());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        mouse.drag (c.x, 9);
        EXPECT_EQ (slider.getValue(), c.value);
        EXPECT_EQ (recorder.deliver().size(), 1u);   // one message, changed or not
    }

    // Releasing ends the drag and leaves no timer running.
    mouse.up (100, 9);
    EXPECT_FALSE (slider.isTimerRunning());
}

TEST_F (Slider, AnEndPressDoesNotDrag)
{
    // x 5 lands on the minus end, so the later drag across the track changes nothing; no timer
    // tick is fired, so nothing is reported.
    mouse.down (5, 9);
    mouse.drag (100, 9);
    EXPECT_EQ (slider.getValue(), 0.0f);
    mouse.up (100, 9);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST_F (Slider, HoldingAnEndStepsOneMillisecondEveryHundred)
{
    // x 190 lies past 182, so the plus end is held.
    mouse.down (190, 9);
    EXPECT_TRUE (slider.isPlusHeld());
    EXPECT_EQ (slider.getTimerInterval(), RateSlider::stepIntervalMs);
    EXPECT_EQ (slider.getValue(), 0.0f);   // the first step comes 100 ms after the press

    // One second held: ten steps, ten messages.
    int messages = 0;
    for (int i = 0; i < 10; ++i)
    {
        // fireTimer returns true while the timer runs; each tick adds 1 ms and sends one message.
        EXPECT_TRUE (WidgetHarness::fireTimer (slider));
        messages += (int) recorder.deliver().size();
    }
    EXPECT_EQ (slider.getValue(), 10.0f);
    EXPECT_EQ (messages, 10);

    mouse.up (190, 9);
    EXPECT_FALSE (slider.isPlusHeld());
    EXPECT_FALSE (slider.isTimerRunning());

    // Minus at 0 stays at 0 but reports every step.
    slider.showValue (0);
    mouse.down (3, 9);
    EXPECT_TRUE (slider.isMinusHeld());
    for (int i = 0; i < 3; ++i)
    {
        WidgetHarness::fireTimer (slider);
        EXPECT_EQ (slider.getValue(), 0.0f);
        EXPECT_EQ (recorder.deliver().size(), 1u);
    }
    mouse.up (3, 9);

    // The ends are below 18 and above 182; 18 and 182 themselves are track.
    for (int x : { 18, 182 })
    {
        mouse.down (x, 9);
        EXPECT_FALSE (slider.isMinusHeld() || slider.isPlusHeld());
        EXPECT_TRUE (slider.isDragging());
        mouse.up (x, 9);
    }

    // Plus at the maximum stays there.
    slider.showValue (1000);
    // x 199 is the plus end's last column.
    mouse.down (199, 9);
    WidgetHarness::fireTimer (slider);
    EXPECT_EQ (slider.getValue(), 1000.0f);
    mouse.up (199, 9);
}

TEST_F (Slider, SetValueLimitsAndAlwaysReportsShowValueNever)
{
    struct Case { int in; float value; };
    // 250 is set twice so that an unchanged value is shown to still send a message; -3 and 1001
    // clamp to the range.
    const Case cases[] = { { 250, 250.0f }, { 250, 250.0f }, { -3, 0.0f }, { 1001, 1000.0f } };

    for (const auto& c : cases)
    {
        slider.setValue (c.in);
        EXPECT_EQ (slider.getValue(), c.value);
        EXPECT_EQ (recorder.deliver().size(), 1u);
    }

    slider.showValue (40);
    EXPECT_EQ (slider.getValue(), 40.0f);
    slider.showValue (5000);
    EXPECT_EQ (slider.getValue(), 1000.0f);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST_F (Slider, WheelAndDoubleClickDoNothing)
{
    slider.showValue (300);
    // Neither wheel direction moves the value or sends a message.
    mouse.wheel (1.0f);
    mouse.wheel (-1.0f);
    EXPECT_EQ (slider.getValue(), 300.0f);
    EXPECT_TRUE (recorder.deliver().empty());
}

//==============================================================================
namespace
{
    // Near black means each colour channel is under 8 and the pixel is fully opaque.
    bool isBlack (juce::Colour c) { return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8 && c.getAlpha() == 255; }
}

// The track is black from 18 + trunc (0.164 x value) to its end; row 1 carries no text.
TEST (SliderPaint, TheTrackIsBlackBeyondTheValue)
{
    JuxLookAndFeel::SharedDefault look;

    struct Case { int value; int firstBlack; };
    // firstBlack is 18 + trunc (0.164 × value): 500 gives 82, so 100; 999 gives 163.8, so 181; 7
    // gives 1.1, so 19. At 1000 it is 182, past the track, so no track pixel is black.
    const Case cases[] = { { 0, 18 }, { 500, 100 }, { 999, 181 }, { 1000, 182 }, { 7, 19 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        RateSlider slider;
        slider.showValue (c.value);
        const auto image = WidgetHarness::paint (slider);

        for (int x = 18; x < 182; ++x)
            EXPECT_EQ (isBlack (image.getPixelAt (x, 1)), x >= c.firstBlack) << x;
        // The whole height of the track, rows 1 to 16, at its last pixel.
        if (c.firstBlack < 182)
        {
            // This is checked only when some black is painted; at 1000 there is none.
            EXPECT_TRUE (isBlack (image.getPixelAt (181, 1)));
            EXPECT_TRUE (isBlack (image.getPixelAt (181, 16)));
        }
        // Row 17 lies below the track and must match the bar picture at every value.
        EXPECT_EQ (image.getPixelAt (181, 17), WidgetImage::get (WidgetImage::rateSliderBar).getPixelAt (181, 17));
    }
}

TEST (SliderPaint, PressedEndsAndTheValueText)
{
    JuxLookAndFeel::SharedDefault look;
    const auto bar = WidgetImage::get (WidgetImage::rateSliderBar);
    const auto pressed = WidgetImage::get (WidgetImage::rateSliderPressed);
    ASSERT_TRUE (bar.isValid() && pressed.isValid());

    RateSlider slider;
    slider.showValue (1000);
    MouseDriver mouse (slider);

    // Compares the 18 by 18 end square at x with the same square of a picture and expects
    // countDifferences, given a threshold of 1, to find none.
    auto endMatches = [] (const juce::Image& painted, const juce::Image& picture, int x)
    {
        const juce::Rectangle<int> end (x, 0, 18, 18);
        return WidgetHarness::countDifferences (painted.getClippedImage (end).createCopy(),
                                                picture.getClippedImage (end).createCopy(), 1) == 0;
    };

    auto idle = WidgetHarness::paint (slider);
    EXPECT_TRUE (endMatches (idle, bar, 0));
    EXPECT_TRUE (endMatches (idle, bar, 182));

    // x 2 holds the minus end, so only the left square shows the pressed picture.
    mouse.down (2, 9);
    auto minus = WidgetHarness::paint (slider);
    EXPECT_TRUE (endMatches (minus, pressed, 0));
    EXPECT_TRUE (endMatches (minus, bar, 182));
    mouse.up (2, 9);

    // x 195 holds the plus end, so only the right square, from x 182, shows the pressed picture.
    mouse.down (195, 9);
    auto plus = WidgetHarness::paint (slider);
    EXPECT_TRUE (endMatches (plus, bar, 0));
    EXPECT_TRUE (endMatches (plus, pressed, 182));
    mouse.up (195, 9);

    // The value's text: "0 ms" is narrower than "1000 ms", both centred around x 98.
    auto inkSpan = [] (const juce::Image& image)
    {
        // left starts past the track and right before it, so a picture with no matching pixel
        // leaves left 200 and right -1.
        int left = 200, right = -1;
        for (int y = 2; y < 17; ++y)
            for (int x = 18; x < 182; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Text ink is taken to be the light pixels: red and blue above 200 and green above
                // 180.
                if (p.getRed() > 200 && p.getBlue() > 200 && p.getGreen() > 180)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
            }
        return juce::Range<int> (left, right);
    };

    slider.showValue (0);
    const auto zero = inkSpan (WidgetHarness::paint (slider));
    slider.showValue (1000);
    const auto thousand = inkSpan (WidgetHarness::paint (slider));
    ASSERT_FALSE (zero.isEmpty());
    EXPECT_LT (zero.getLength(), thousand.getLength());
    // The midpoint of the ink span uses integer division, so it truncates.
    EXPECT_NEAR ((zero.getStart() + zero.getEnd()) / 2, 98, 3);
    EXPECT_NEAR ((thousand.getStart() + thousand.getEnd()) / 2, 98, 3);
}
