#include <gtest/gtest.h>
#include "TS_Class.h"
#include "WidgetHarness.h"

namespace
{
    // What the owner reads from a holder at each delivered message: code x 1000 + requested value.
    int codeAndValue (const JuxCont& c) { return c.changeCode * 1000 + c.requestedValue; }

    struct TouchSurface : ::testing::Test
    {
        TouchSurface() { pad.setScale (1.0f); }

        TS_Class pad;
        ChangeRecorder xRecorder { pad.getXControl(), [this] { return codeAndValue (pad.getXControl()); } };
        ChangeRecorder yRecorder { pad.getYControl(), [this] { return codeAndValue (pad.getYControl()); } };
        MouseDriver mouse { pad };

        void deliver() { WidgetHarness::pumpMessages(); }
    };
}

TEST (TouchSurfacePlace, ScaleSetsBoundsMarginAndHidesTheDot)
{
    struct Case { float scale; juce::Rectangle<int> bounds; };
    const Case cases[] = { { 1.0f, { 647, 234, 241, 172 } }, { 0.65f, { 420, 152, 156, 111 } } };

    TS_Class pad;
    EXPECT_EQ (pad.getBounds(), juce::Rectangle<int> (0, 0, 10, 10));
    EXPECT_FALSE (pad.getXControl().isVisible());
    EXPECT_FALSE (pad.getYControl().isVisible());
    EXPECT_EQ (pad.getXControl().getParentComponent(), &pad);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        pad.shown = true;
        pad.setScale (c.scale);
        EXPECT_EQ (pad.getBounds(), c.bounds);
        EXPECT_FLOAT_EQ (pad.getMargin(), 20.0f * c.scale);
        EXPECT_FALSE (pad.shown);
    }
}

TEST_F (TouchSurface, IncomingValuesMoveTheDotAndShowItForFiveHundredMilliseconds)
{
    pad.setXY (-1, -1);
    EXPECT_FALSE (pad.isTimerRunning());
    EXPECT_EQ (pad.xValue, 0);
    EXPECT_EQ (pad.yValue, 0);

    pad.shown = true;
    pad.setXY (-1, 100);
    EXPECT_EQ (pad.xValue, 0);
    EXPECT_EQ (pad.yValue, 100);
    EXPECT_TRUE (pad.isTimerRunning());
    EXPECT_EQ (pad.getTimerInterval(), TS_Class::showTimeMs);

    EXPECT_TRUE (WidgetHarness::fireTimer (pad));
    EXPECT_FALSE (pad.shown);
    EXPECT_FALSE (pad.isTimerRunning());

    // The dot's centre, at scale 1: 10 pixels in from each edge at the ends of the travel.
    struct Case { int x, y; float cx, cy; };
    const Case cases[] = {
        { 0, 127, 10.0f, 10.0f },
        { 127, 0, 127.0f * 221.0f / 128.0f + 10.0f, 127.0f * 152.0f / 128.0f + 10.0f },
        { 64, 64, 64.0f * 221.0f / 128.0f + 10.0f, 63.0f * 152.0f / 128.0f + 10.0f },
    };

    for (const auto& c : cases)
    {
        pad.setXY (c.x, c.y);
        EXPECT_NEAR (pad.getDotCentre().x, c.cx, 1.0e-3f);
        EXPECT_NEAR (pad.getDotCentre().y, c.cy, 1.0e-3f);
    }

    // Nothing of this reaches the owner.
    deliver();
    EXPECT_EQ (xRecorder.callbacks() + yRecorder.callbacks(), 0);
}

TEST_F (TouchSurface, ADragRequestsBothAxesThroughTheHoldersWithinTheirRange)
{
    struct Case { int x, y; int requestX, requestY; };
    const Case cases[] = {
        { 0, 0, 0, 127 },
        { 120, 86, 63, 63 },
        { 240, 171, 127, 0 },
        { -50, 500, 0, 0 },
        { 1000, -100, 127, 127 },
    };

    mouse.down (120, 86);
    EXPECT_TRUE (pad.shown);
    EXPECT_TRUE (pad.isHeld());
    deliver();
    EXPECT_EQ (xRecorder.codes, std::vector<int> { 67000 + pad.getXControl().requestedValue });
    xRecorder.clear();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        mouse.drag (c.x, c.y);
        deliver();
        EXPECT_EQ (xRecorder.codes, std::vector<int> { 1000 + c.requestX });
        EXPECT_EQ (yRecorder.codes, std::vector<int> { 1000 + c.requestY });
        xRecorder.clear();
        yRecorder.clear();
    }

    // The dot follows only the values that come back.
    EXPECT_EQ (pad.xValue, 0);
    EXPECT_EQ (pad.yValue, 0);
}

// At the release both axes spring back to the centre and the owner hears both centre requests,
// the X one before the release code on the same holder.
TEST_F (TouchSurface, ReleaseSpringsBothAxesBackAndThenReportsTheRelease)
{
    mouse.down (10, 10);
    mouse.drag (10, 10);
    deliver();
    xRecorder.clear();
    yRecorder.clear();

    mouse.up (10, 10);
    deliver();
    EXPECT_EQ (xRecorder.codes, (std::vector<int> { 1064, 66064 }));
    EXPECT_EQ (yRecorder.codes, std::vector<int> { 1064 });
    EXPECT_EQ (pad.xValue, 64);
    EXPECT_EQ (pad.yValue, 64);
    EXPECT_FALSE (pad.shown);
    EXPECT_FALSE (pad.isHeld());
}

TEST_F (TouchSurface, ReleasingAtTheCentreRequestsNothingFurther)
{
    mouse.down (120, 86);
    // x 121 and y 84 ask for 64 on both axes.
    mouse.drag (121, 84);
    ASSERT_EQ (pad.getXControl().requestedValue, 64);
    ASSERT_EQ (pad.getYControl().requestedValue, 64);
    deliver();
    xRecorder.clear();
    yRecorder.clear();

    mouse.up (121, 84);
    deliver();
    EXPECT_EQ (xRecorder.codes, std::vector<int> { 66064 });
    EXPECT_TRUE (yRecorder.codes.empty());
}

// A last drag position not yet delivered is not swallowed by the release either.
TEST_F (TouchSurface, TheLastDragRequestReachesTheOwnerBeforeTheRelease)
{
    mouse.down (120, 86);
    mouse.drag (121, 84);
    mouse.up (121, 84);
    deliver();
    EXPECT_EQ (xRecorder.codes, (std::vector<int> { 1064, 66064 }));
    EXPECT_EQ (yRecorder.codes, std::vector<int> { 1064 });
}

TEST_F (TouchSurface, IncomingValuesWhileHeldMoveTheDotWithoutATimerAndHideAtTheRelease)
{
    mouse.down (50, 50);
    pad.setXY (20, 30);
    EXPECT_EQ (pad.xValue, 20);
    EXPECT_FALSE (pad.isTimerRunning());

    mouse.up (50, 50);
    EXPECT_FALSE (pad.shown);
}

// A press within 500 ms of an incoming move takes the dot over: the old timer no longer hides
// it in the middle of the gesture, and the drags of that press are not dropped.
TEST_F (TouchSurface, APressWhileAnIncomingMoveIsShownKeepsItsDrags)
{
    pad.shown = true;
    pad.setXY (100, 100);
    ASSERT_TRUE (pad.isTimerRunning());

    mouse.down (120, 86);
    WidgetHarness::fireTimer (pad);   // no-op when the press stopped it, as it should
    EXPECT_TRUE (pad.shown);

    deliver();
    xRecorder.clear();
    mouse.drag (0, 0);
    deliver();
    EXPECT_EQ (xRecorder.codes, std::vector<int> { 1000 });
    EXPECT_EQ (yRecorder.codes, std::vector<int> { 1127 });
}

TEST (TouchSurfaceUnplaced, BeforeItsScaleADragRequestsNothing)
{
    TS_Class pad;
    ChangeRecorder xRecorder (pad.getXControl());
    ChangeRecorder yRecorder (pad.getYControl());
    MouseDriver mouse (pad);

    mouse.down (5, 5);
    mouse.drag (8, 8);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (xRecorder.callbacks(), 1);   // the grab only
    EXPECT_EQ (yRecorder.callbacks(), 0);
    mouse.up (8, 8);
}

//==============================================================================
TEST (TouchSurfacePaint, DotAndCrossHairOnlyWhileShownAtBothScales)
{
    const juce::Colour ink (0xff8d7d0e);

    for (auto s : { 1.0f, 0.65f })
    {
        SCOPED_TRACE (s);
        TS_Class pad;
        pad.setScale (s);
        pad.setXY (40, 90);

        auto hidden = WidgetHarness::paint (pad);
        for (int y = 0; y < hidden.getHeight(); ++y)
            for (int x = 0; x < hidden.getWidth(); ++x)
                ASSERT_EQ (hidden.getPixelAt (x, y).getAlpha(), 0);

        pad.shown = true;
        pad.setXY (40, 90);
        const auto image = WidgetHarness::paint (pad);
        const auto centre = pad.getDotCentre();
        const auto a = pad.getMargin() / 2.0f;
        const auto cx = (int) centre.x, cy = (int) centre.y;

        // The dot, of half the margin's diameter, on its centre.
        EXPECT_EQ (image.getPixelAt (cx, cy).withAlpha ((juce::uint8) 255), ink);
        EXPECT_GT (image.getPixelAt (cx, cy).getAlpha(), 200);

        // The lines reach the edges, with a gap of the margin's half around the dot's centre.
        auto inked = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 60; };
        auto inkedNear = [&] (int x, int y) { return inked (x, y) || inked (x, y - 1) || inked (x - 1, y); };
        EXPECT_TRUE (inkedNear (1, cy));
        EXPECT_TRUE (inkedNear (image.getWidth() - 2, cy));
        EXPECT_TRUE (inkedNear (cx, 1));
        EXPECT_TRUE (inkedNear (cx, image.getHeight() - 2));
        EXPECT_FALSE (inked (cx - (int) (a * 0.75f), cy - 1) && inked (cx - (int) (a * 0.75f), cy));
        EXPECT_FALSE (inked (cx + (int) (a * 0.75f) + 1, cy - 2));

        // Away from the lines nothing is drawn: the panel shows through.
        EXPECT_EQ (image.getPixelAt (cx + 25, cy + 25).getAlpha(), 0);
    }
}

// The pointer would hide the dot under the finger: it disappears while the button is down.
TEST_F (TouchSurface, TheCursorHidesWhilePressed)
{
    EXPECT_TRUE (pad.getMouseCursor() == juce::MouseCursor::NormalCursor);
    mouse.down (120, 80);
    EXPECT_TRUE (pad.getMouseCursor() == juce::MouseCursor::NoCursor);
    mouse.drag (150, 60);
    EXPECT_TRUE (pad.getMouseCursor() == juce::MouseCursor::NoCursor);
    mouse.up (150, 60);
    EXPECT_TRUE (pad.getMouseCursor() == juce::MouseCursor::NormalCursor);
    deliver();
}
