/*
 * Google Test checks of WheelCnt. They cover how values 0 to 127 map onto 35 frames and how
 * out-of-range values are clamped. They cover mouse drags and wheel steps, the pitch wheel's
 * return to 64 when released, and when the wheel sends nothing. They also cover its scaled size
 * and painted pixels. The fixture pairs each wheel with a ChangeRecorder, whose deliver() result
 * is compared with the values sent, and a MouseDriver that feeds it events.
 */
#include <gtest/gtest.h>
#include "WheelCnt.h"
#include "WidgetHarness.h"

namespace
{
    struct WheelFixture : public ::testing::Test
    {
        WheelCnt pitch { 64, true };
        WheelCnt modulation { 0, false };
        ChangeRecorder pitchRecorder { pitch, [this] { return pitch.getValue(); } };
        ChangeRecorder modulationRecorder { modulation, [this] { return modulation.getValue(); } };
        MouseDriver pitchMouse { pitch };
        MouseDriver modulationMouse { modulation };
    };
}

TEST (WheelCnt, FramesRunFromBottomToTop)
{
    // Every expected frame equals floor (value × 34 / 127) after clamping to 0..127: 63 gives
    // 16.87 → 16, 64 gives 17.13 → 17, and -10 and 300 land on frames 0 and 34.
    struct Case { int value, frame; };
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 4, 1 }, { 63, 16 }, { 64, 17 }, { 65, 17 }, { 126, 33 }, { 127, 34 },
                           { -10, 0 }, { 300, 34 } };

    WheelCnt wheel (0, false);
    for (const auto& c : cases)
    {
        EXPECT_EQ (WheelCnt::frameForValue (c.value), c.frame) << "value " << c.value;
        wheel.setValue (c.value, false);
        EXPECT_EQ (wheel.getFrame(), c.frame) << "value " << c.value;
    }

    // Constructor values clamp like setValue's: 500 becomes 127 and -5 becomes 0.
    EXPECT_EQ (WheelCnt (500, false).getValue(), 127);
    EXPECT_EQ (WheelCnt (-5, true).getValue(), 0);
    EXPECT_EQ (WheelCnt (64, true).getFrame(), 17);
}

TEST_F (WheelFixture, PitchWheelSpringsBackModulationWheelStays)
{
    pitchMouse.down (15, 60);
    pitchMouse.drag (15, 55);
    pitchMouse.drag (15, 50);
    // Dragging up from y 60 to 50 adds one step per pixel, so 64 + 10 = 74, and the recorder gives
    // only 74, not the 69 of the first drag.
    EXPECT_EQ (pitch.getValue(), 74);
    EXPECT_EQ (pitchRecorder.deliver(), std::vector<int> { 74 });

    pitchMouse.up (15, 50);
    EXPECT_EQ (pitch.getValue(), 64);
    EXPECT_EQ (pitchRecorder.deliver(), std::vector<int> { 64 });

    modulationMouse.down (15, 60);
    modulationMouse.drag (15, 30);
    modulationMouse.up (15, 30);
    // The wheel made with false keeps its value on release: 0 + (60 − 30) = 30.
    EXPECT_EQ (modulation.getValue(), 30);
    EXPECT_EQ (modulationRecorder.deliver(), std::vector<int> { 30 });

    // Each drag counts from the value at its own mouse down.
    modulationMouse.down (15, 10);
    modulationMouse.drag (15, 15);
    // Moving down 5 pixels, from 10 to 15, takes 5 off the 30 held at this mouse down.
    EXPECT_EQ (modulation.getValue(), 25);

    // Releasing the pitch wheel at its centre sends nothing.
    pitchMouse.click (15, 50);
    EXPECT_TRUE (pitchRecorder.deliver().empty());
}

TEST_F (WheelFixture, EndsStopTheWheelWithoutFurtherMessages)
{
    modulationMouse.down (15, 100);
    modulationMouse.drag (15, -500);
    // From 0, a drag 600 pixels up stops at 127 and sends one message.
    EXPECT_EQ (modulation.getValue(), 127);
    EXPECT_EQ (modulationRecorder.deliver(), std::vector<int> { 127 });

    modulationMouse.drag (15, -600);
    modulationMouse.wheel (1.0f);
    EXPECT_TRUE (modulationRecorder.deliver().empty());

    modulationMouse.drag (15, 800);
    EXPECT_EQ (modulation.getValue(), 0);
    modulationRecorder.deliver();
    modulationMouse.drag (15, 900);
    modulationMouse.wheel (-1.0f);
    EXPECT_TRUE (modulationRecorder.deliver().empty());

    modulationMouse.wheel (1.0f);
    modulationMouse.wheel (1.0f);
    modulationMouse.wheel (0.0f);
    // Each positive wheel step adds one and a zero step adds nothing: 0 + 1 + 1 = 2.
    EXPECT_EQ (modulation.getValue(), 2);
}

TEST_F (WheelFixture, ShownValuesSendNothing)
{
    pitch.setValue (64, false);
    pitch.setValue (64, true);     // unchanged: nothing even when asked to notify
    pitch.setValue (100, false);
    EXPECT_EQ (pitch.getValue(), 100);
    // 100 × 34 / 127 = 26.77, so frame 26.
    EXPECT_EQ (pitch.getFrame(), 26);
    EXPECT_TRUE (pitchRecorder.deliver().empty());

    pitch.setValue (200, true);
    EXPECT_EQ (pitchRecorder.deliver(), std::vector<int> { 127 });
}

TEST (WheelCnt, PaintsItsFrameAtBothScales)
{
    for (auto scale : { 1.0f, 978.0f / 1505.0f })
    {
        SCOPED_TRACE (scale);
        WheelCnt wheel (0, false);
        wheel.setDesignBounds (82.0f, 120.0f, 31.0f, 112.0f);
        EXPECT_EQ (wheel.getBounds(), juce::Rectangle<int> (82, 120, 31, 112));
        wheel.setScale (scale);
        // Sizes are truncated: at 978 / 1505 ≈ 0.6498, 31 gives 20.14 → 20 and 112 gives 72.78 →
        // 72.
        EXPECT_EQ (wheel.getWidth(), (int) (31.0f * scale));
        EXPECT_EQ (wheel.getHeight(), (int) (112.0f * scale));

        const auto bottom = WidgetHarness::paint (wheel);
        wheel.setValue (127, false);
        const auto top = WidgetHarness::paint (wheel);
        wheel.setValue (126, false);
        const auto nearlyTop = WidgetHarness::paint (wheel);

        EXPECT_GT (WidgetHarness::countDifferences (bottom, top, 40), 20);
        EXPECT_GT (WidgetHarness::countDifferences (nearlyTop, top, 4), 0);
        EXPECT_EQ (top.getPixelAt (wheel.getWidth() / 2, wheel.getHeight() / 2).getAlpha(), 255);
    }

    const auto placed = [] (float scale) { WheelCnt w (64, true); w.setDesignBounds (140.0f, 120.0f, 31.0f, 112.0f); w.setScale (scale); return w.getBounds(); };
    // Position truncates too: 140 × 0.6498 = 90.98 → 90 and 120 × 0.6498 = 77.98 → 77.
    EXPECT_EQ (placed (978.0f / 1505.0f), juce::Rectangle<int> (90, 77, 20, 72));
}
