#include <gtest/gtest.h>
#include "Envel.h"
#include "JuxLookAndFeel.h"
#include "WidgetHarness.h"
#include "WidgetImage.h"

namespace
{
    constexpr float k = 62.0f / 255.0f;

    struct EnvelFixture : ::testing::Test
    {
        EnvelFixture() { envelope.setSize (288, 107); }

        std::vector<int> deliver() { return recorder.deliver(); }

        // The pointer's position on a handle, rounded to whole pixels as mouse events are.
        juce::Point<int> at (int corner) const
        {
            const auto p = envelope.getCorner (corner) * envelope.scale;
            return { juce::roundToInt (p.x), juce::roundToInt (p.y) };
        }

        Envel envelope;
        ChangeRecorder recorder { envelope, [this] { return envelope.changeCode; } };
        MouseDriver mouse { envelope };
    };
}

TEST_F (EnvelFixture, StartsWithThirtyEverywhereAndTheCurveFollowsTheValues)
{
    EXPECT_EQ (envelope.attack, 30.0f);
    EXPECT_EQ (envelope.decay, 30.0f);
    EXPECT_EQ (envelope.sustain, 30.0f);
    EXPECT_EQ (envelope.release, 30.0f);

    envelope.setEnvelope (255, 10, 255, 0);
    EXPECT_FLOAT_EQ (envelope.getCorner (0).x, 24.0f);
    EXPECT_FLOAT_EQ (envelope.getCorner (1).x, 24.0f + 62.0f);
    EXPECT_FLOAT_EQ (envelope.getCorner (2).x, 86.0f + 10.0f * k);
    EXPECT_FLOAT_EQ (envelope.getCorner (3).x, envelope.getCorner (2).x + 200.0f * k);
    EXPECT_FLOAT_EQ (envelope.getCorner (4).x, envelope.getCorner (3).x);

    // A sustain of 255 lies on the top line; the start and the release end on the bottom.
    EXPECT_FLOAT_EQ (envelope.getCorner (1).y, 23.0f);
    EXPECT_FLOAT_EQ (envelope.getCorner (2).y, 23.0f);
    EXPECT_FLOAT_EQ (envelope.getCorner (3).y, 23.0f);
    EXPECT_FLOAT_EQ (envelope.getCorner (0).y, 85.0f);
    EXPECT_FLOAT_EQ (envelope.getCorner (4).y, 85.0f);

    const auto bounds = envelope.getCurve().getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 24.0f);
    EXPECT_FLOAT_EQ (bounds.getY(), 23.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 85.0f);
}

TEST_F (EnvelFixture, StagesSetOneValueAndAnyOtherStageOnlyRedraws)
{
    envelope.setEnvelope (1, 2, 3, 4);

    envelope.setStage (0, 10);
    envelope.setStage (1, 20);
    envelope.setStage (2, 30);
    envelope.setStage (3, 40);
    envelope.setStage (4, 99);
    envelope.setStage (-1, 99);

    EXPECT_EQ (envelope.attack, 10.0f);
    EXPECT_EQ (envelope.decay, 20.0f);
    EXPECT_EQ (envelope.sustain, 30.0f);
    EXPECT_EQ (envelope.release, 40.0f);
    EXPECT_FLOAT_EQ (envelope.getCorner (4).x, 24.0f + k * (10 + 20 + 200 + 40));

    // An owner that writes a member directly follows it with updatePath().
    envelope.release = 0.0f;
    envelope.updatePath();
    EXPECT_FLOAT_EQ (envelope.getCorner (4).x, envelope.getCorner (3).x);
    EXPECT_TRUE (deliver().empty());
}

// Hit areas: 7 design pixels each way with strict bounds, the attack peak tested first, then
// the release end, then the sustain segment.
TEST_F (EnvelFixture, FindsHandlesInOrderWithStrictTolerance)
{
    struct Case { int a, d, s, r; float x, y; int handle; };
    const Case cases[] = {
        // attack 0: the peak sits at (24, 23)
        { 0, 30, 30, 30,  24.0f, 23.0f, Envel::attackPeak },
        { 0, 30, 30, 30,  30.9f, 29.9f, Envel::attackPeak },
        { 0, 30, 30, 30,  31.0f, 23.0f, Envel::noHandle },
        { 0, 30, 30, 30,  17.0f, 23.0f, Envel::noHandle },
        { 0, 30, 30, 30,  24.0f, 16.0f, Envel::noHandle },
        // the sustain segment at full level overlaps the peak: the peak wins
        { 0,  0, 255, 30, 24.0f, 23.0f, Envel::attackPeak },
        { 0,  0, 255, 30, 50.0f, 23.0f, Envel::sustainSegment },
        // with no release the end lies on the segment's end: the release end comes first
        { 0,  0,  0,  0, 24.0f + 200.0f * k, 85.0f, Envel::releaseEnd },
        { 0,  0,  0,  0, 40.0f, 85.0f, Envel::sustainSegment },
        // the segment reaches 7 pixels beyond both its ends
        { 0, 51, 0,  255, 24.0f + 51.0f * k - 6.9f, 85.0f, Envel::sustainSegment },
        { 0, 51, 0,  255, 24.0f + 51.0f * k - 7.1f, 85.0f, Envel::noHandle },
        { 0, 51, 0,  255, 24.0f + 251.0f * k + 6.9f, 78.5f, Envel::sustainSegment },
        { 0, 51, 0,  255, 24.0f + 251.0f * k + 7.1f, 78.5f, Envel::noHandle },
        { 0, 51, 0,  255, 24.0f + 506.0f * k, 85.0f, Envel::releaseEnd },
        { 0, 51, 0,  255, 150.0f, 50.0f, Envel::noHandle },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + "/" + juce::String (c.d) + "/" + juce::String (c.s) + "/"
                      + juce::String (c.r) + " at " + juce::String (c.x) + ", " + juce::String (c.y));
        envelope.setEnvelope (c.a, c.d, c.s, c.r);
        EXPECT_EQ (envelope.findHandle (c.x, c.y), c.handle);
    }
}

TEST_F (EnvelFixture, HitAreasFollowTheScale)
{
    envelope.scale = 0.65f;
    envelope.setEnvelope (0, 30, 30, 30);

    EXPECT_EQ (envelope.findHandle (24.0f * 0.65f, 23.0f * 0.65f), Envel::attackPeak);
    EXPECT_EQ (envelope.findHandle (24.0f * 0.65f + 4.5f, 23.0f * 0.65f), Envel::attackPeak);
    EXPECT_EQ (envelope.findHandle (24.0f * 0.65f + 4.6f, 23.0f * 0.65f), Envel::noHandle);
    EXPECT_EQ (envelope.findHandle (24.0f, 23.0f), Envel::noHandle);
    EXPECT_FLOAT_EQ (envelope.getCurve().getBounds().getBottom(), 85.0f * 0.65f);
}

// A drag counts 1.5 pixels a unit from the mouse down, to the nearest unit, within 0..255.
TEST_F (EnvelFixture, DragStepsAndLimitsOfEachTime)
{
    struct Case { int handle; int dx; float expected; };
    const Case cases[] = {
        { Envel::attackPeak,      15,  40.0f },
        { Envel::attackPeak,       1,  31.0f },
        { Envel::attackPeak,       2,  31.0f },
        { Envel::attackPeak,      -2,  29.0f },
        { Envel::attackPeak,     -44,   1.0f },
        { Envel::attackPeak,    -200,   0.0f },
        { Envel::attackPeak,     400, 255.0f },
        { Envel::sustainSegment,  30,  50.0f },
        { Envel::sustainSegment, -60,   0.0f },
        { Envel::releaseEnd,      -3,  28.0f },
        { Envel::releaseEnd,     500, 255.0f },
    };

    const int corner[] = { 1, 2, 4 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.handle) + " by " + juce::String (c.dx));
        envelope.setEnvelope (30, 30, 30, 30);
        auto p = at (corner[c.handle]);
        if (c.handle == Envel::sustainSegment)
            p.x = juce::roundToInt ((envelope.getCorner (2).x + envelope.getCorner (3).x) / 2.0f);

        mouse.down (p.x, p.y);
        ASSERT_EQ (envelope.getHeldHandle(), c.handle);
        mouse.drag (p.x + c.dx, p.y);
        mouse.up (p.x + c.dx, p.y);

        const float* values[] = { &envelope.attack, &envelope.decay, &envelope.release };
        EXPECT_EQ (*values[c.handle], c.expected);
        EXPECT_EQ (envelope.sustain, 30.0f);
    }
}

TEST_F (EnvelFixture, AGestureReportsGrabbedChangedAndReleasedAfterAHundredMilliseconds)
{
    const auto p = at (1);
    mouse.down (p.x, p.y);
    EXPECT_EQ (deliver(), std::vector<int> { 67 });
    EXPECT_TRUE (envelope.isReadOutShown());

    mouse.drag (p.x + 15, p.y);
    EXPECT_EQ (envelope.attack, 40.0f);
    EXPECT_EQ (envelope.getReadOut(), "40");
    EXPECT_EQ (deliver(), std::vector<int> { 1 });

    // Back to where it started: the value returns to its start, counted from the mouse down.
    mouse.drag (p.x, p.y);
    EXPECT_EQ (envelope.attack, 30.0f);
    EXPECT_EQ (deliver(), std::vector<int> { 1 });

    mouse.up (p.x, p.y);
    EXPECT_TRUE (deliver().empty());
    EXPECT_TRUE (envelope.isTimerRunning());
    EXPECT_EQ (envelope.getTimerInterval(), Envel::releaseDelayMs);
    EXPECT_FALSE (envelope.isReadOutShown());

    EXPECT_TRUE (WidgetHarness::fireTimer (envelope));
    EXPECT_FALSE (envelope.isTimerRunning());
    EXPECT_EQ (deliver(), std::vector<int> { 66 });
}

TEST_F (EnvelFixture, APressAwayFromTheHandlesGrabsNothingButStillReleases)
{
    mouse.down (200, 50);
    EXPECT_EQ (envelope.getHeldHandle(), Envel::noHandle);
    mouse.drag (260, 10);
    EXPECT_EQ (envelope.attack, 30.0f);
    EXPECT_EQ (envelope.decay, 30.0f);
    EXPECT_EQ (envelope.sustain, 30.0f);
    EXPECT_EQ (envelope.release, 30.0f);
    mouse.up (260, 10);
    EXPECT_TRUE (deliver().empty());

    EXPECT_TRUE (WidgetHarness::fireTimer (envelope));
    EXPECT_EQ (deliver(), std::vector<int> { 66 });
}

TEST_F (EnvelFixture, AtALimitFurtherMovementSendsNothing)
{
    const auto p = at (4);
    mouse.down (p.x, p.y);
    deliver();

    mouse.drag (p.x - 60, p.y);
    EXPECT_EQ (envelope.release, 0.0f);
    EXPECT_EQ (deliver(), std::vector<int> { 1 });

    mouse.drag (p.x - 80, p.y);
    mouse.drag (p.x - 100, p.y);
    EXPECT_EQ (envelope.release, 0.0f);
    EXPECT_TRUE (deliver().empty());
}

TEST_F (EnvelFixture, TheSustainSegmentMovesBothWaysInOneReport)
{
    const auto x = juce::roundToInt ((envelope.getCorner (2).x + envelope.getCorner (3).x) / 2.0f);
    const auto y = juce::roundToInt (envelope.getCorner (2).y);
    mouse.down (x, y);
    ASSERT_EQ (envelope.getHeldHandle(), Envel::sustainSegment);
    deliver();

    // Right 23 pixels (15 units) and up 100 pixels (67 units) in one event.
    mouse.drag (x + 23, y - 100);
    EXPECT_EQ (envelope.decay, 45.0f);
    EXPECT_EQ (envelope.sustain, 97.0f);
    EXPECT_EQ (envelope.getReadOut(), "45 , 97");
    EXPECT_EQ (deliver(), std::vector<int> { 1 });

    // Up only: the read-out carries the sustain alone.
    mouse.drag (x + 23, y - 103);
    EXPECT_EQ (envelope.sustain, 99.0f);
    EXPECT_EQ (envelope.getReadOut(), "  , 99");

    // Far down: the level stops at 0.
    mouse.drag (x + 23, y + 400);
    EXPECT_EQ (envelope.sustain, 0.0f);
    EXPECT_EQ (envelope.decay, 45.0f);
}

TEST_F (EnvelFixture, VerticalMovementOfTheTimeHandlesChangesNothing)
{
    for (int corner : { 1, 4 })
    {
        SCOPED_TRACE (corner);
        const auto p = at (corner);
        mouse.down (p.x, p.y);
        deliver();
        mouse.drag (p.x, p.y - 60);
        mouse.drag (p.x, p.y + 60);
        mouse.up (p.x, p.y + 60);
        EXPECT_TRUE (deliver().empty());
        EXPECT_EQ (envelope.attack, 30.0f);
        EXPECT_EQ (envelope.sustain, 30.0f);
        EXPECT_EQ (envelope.release, 30.0f);
    }
}

// The first drag of a gesture counts from the press even when the pointer comes back to where
// the previous gesture ended.
TEST_F (EnvelFixture, AGestureDoesNotInheritThePreviousOnesLastPosition)
{
    const auto p = at (1);
    mouse.down (p.x, p.y);
    mouse.drag (p.x + 15, p.y);
    mouse.up (p.x + 15, p.y);
    EXPECT_EQ (envelope.attack, 40.0f);

    envelope.setEnvelope (30, 30, 30, 30);
    mouse.down (p.x, p.y);
    mouse.drag (p.x + 15, p.y);
    EXPECT_EQ (envelope.attack, 40.0f);
}

//==============================================================================
namespace
{
    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }
}

TEST (EnvelPaint, DrawsBackgroundGridCurveAndOverlayAtBothScales)
{
    JuxLookAndFeel::SharedDefault look;

    for (auto s : { 1.0f, 0.65f })
    {
        SCOPED_TRACE (s);
        Envel envelope;
        envelope.scale = s;
        envelope.setSize (288, 107);
        envelope.setEnvelope (128, 64, 128, 128);
        const auto image = WidgetHarness::paint (envelope);

        // The background fills 288 x 107 times the scale and nothing beyond.
        const auto w = (int) (288 * s), h = (int) (107 * s);
        EXPECT_TRUE (image.getPixelAt (w - 1, h / 2).getAlpha() > 0);
        EXPECT_EQ (image.getPixelAt (w + 2, h / 2).getAlpha(), 0);

        // The curve's fill, inside the sustain plateau below its line (the overlay lightens it
        // a little where its own lines run).
        const auto plateauX = (int) ((envelope.getCorner (2).x + envelope.getCorner (3).x) / 2.0f * s) + 1;
        const auto plateauY = (int) ((envelope.getCorner (2).y + 84.0f) / 2.0f * s);
        EXPECT_TRUE (near (image.getPixelAt (plateauX, plateauY), juce::Colour (0xff5f4405), 60))
            << image.getPixelAt (plateauX, plateauY).toDisplayString (true);

        // The curve's outline along the top of the plateau.
        const auto lineY = (int) (envelope.getCorner (2).y * s);
        auto outlined = false;
        for (int y = lineY - 1; y <= lineY + 1; ++y)
            outlined = outlined || near (image.getPixelAt (plateauX, y), juce::Colour (0xffc9910e), 70);
        EXPECT_TRUE (outlined);

        // The grid dots stay at single design pixels whatever the scale; the one at (259, 85)
        // lies clear of the curve and of the overlay's lines.
        EXPECT_TRUE (near (image.getPixelAt (259, 85), juce::Colour (0xffff0a0a), 10))
            << image.getPixelAt (259, 85).toDisplayString (true);
        EXPECT_FALSE (near (image.getPixelAt (260, 85), juce::Colour (0xffff0a0a), 60));
    }
}

TEST (EnvelPaint, TheReadOutIsDrawnBesideThePointerWhileShown)
{
    JuxLookAndFeel::SharedDefault look;
    Envel envelope;
    envelope.setSize (288, 107);
    MouseDriver mouse (envelope);

    const auto before = WidgetHarness::paint (envelope);
    const auto p = envelope.getCorner (4);
    mouse.down ((int) p.x, (int) p.y);
    mouse.drag ((int) p.x + 90, (int) p.y - 40);
    ASSERT_TRUE (envelope.isReadOutShown());
    const auto during = WidgetHarness::paint (envelope);

    // White text right of the pointer, in the box from (last x + 5, max (last y, 15)).
    const auto box = juce::Rectangle<int> ((int) p.x + 95, (int) p.y - 40, 40, 20);
    int whiteInBox = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (during.getPixelAt (x, y).getBrightness() > 0.9f && before.getPixelAt (x, y).getBrightness() < 0.9f)
                ++whiteInBox;
    EXPECT_GT (whiteInBox, 5);

    mouse.up ((int) p.x + 90, (int) p.y - 40);
    EXPECT_FALSE (envelope.isReadOutShown());
}
