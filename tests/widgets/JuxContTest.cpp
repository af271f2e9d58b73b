/*
 * Checks that a JuxCont maps its value range onto a frame of an image strip and turns mouse input
 * into requests for its owner. Each case builds the control in the panels' order: setup, range,
 * design bounds, then a committed value. MouseDriver drives it, and ChangeRecorder collects the
 * changeCode values the owner reads when deliver() is called. The cases keep one split throughout:
 * gestures only fill requestedValue and post a code, while setValue commits shownValue and never
 * reports. The painting cases compare rendered pixels with images built from the same strip
 * recipes, at scale 1 and at the scale for a 978-pixel-wide editor.
 */
#include <gtest/gtest.h>
#include "JuxCont.h"
#include "JuxLookAndFeel.h"
#include "WidgetChangeCode.h"
#include "WidgetHarness.h"
#include "WidgetScale.h"

namespace
{
    using Codes = std::vector<int>;

    /** A control set up as the panels do, with an owner that records the codes it reads. */
    struct Control
    {
        // Builds the control as the panels do, with a committed value whose text is its own
        // number, so getValueText() starts as, for example, "10".
        Control (int kind, int minValue, int maxValue, int shown, int index = 17)
        {
            cont.setup (index, "Test", kind, index);
            cont.setRange (minValue, maxValue);
            cont.setDesignBounds (100, 216, 66, 80);
            cont.setValue (shown, juce::String (shown));
        }

        Codes deliver() { return owner.deliver(); }

        JuxCont cont;
        // The recorder reads changeCode through this lambda. Members are initialised in
        // declaration order, so cont exists before owner and mouse attach to it.
        ChangeRecorder owner { cont, [this] { return cont.changeCode; } };
        MouseDriver mouse { cont };
    };

    class JuxContTest : public ::testing::Test
    {
        // Kept alive for the whole of each case, so controls built inside it have a look-and-feel
        // to paint with.
        JuxLookAndFeel::SharedDefault look;
    };
}

//==============================================================================
TEST_F (JuxContTest, ConstructionGivesEveryMemberAValue)
{
    // A default control has shownValue -1, meaning nothing is committed yet. Because of that, the
    // first setValue is never treated as an equal commit.
    JuxCont c;
    EXPECT_EQ (c.changeCode, 0);
    EXPECT_EQ (c.shownValue, -1);
    EXPECT_EQ (c.requestedValue, 0);
    EXPECT_EQ (c.getKind(), ControlKind::valueHolder);
    EXPECT_EQ (c.getScale(), 1.0f);
    EXPECT_EQ (c.getDesignRectangle(), juce::Rectangle<float>());
    EXPECT_TRUE (c.getValueText().isEmpty());

    // setup resets shownValue and the frame index to 0 and stores the name.
    c.setup (3, "Cutoff", ControlKind::largeKnob, 3);
    EXPECT_EQ (c.shownValue, 0);
    EXPECT_EQ (c.getFrameIndex(), 0);
    EXPECT_EQ (c.name, "Cutoff");
}

TEST_F (JuxContTest, FrameFollowsTheCommittedValue)
{
    // For knobs, the expected frames spread the position over 60 frames and hold it at 59. For
    // example, 0..3 gives 1 → 20, 2 → 40 and 3 → 59, and 64 of 0..127 gives 30. Stepped knobs of
    // 0..3 use frames 1 to 4, while 0..5 and 0..7 use the value itself.
    struct Case { int kind, minValue, maxValue, value, frame; };
    const Case cases[] = {
        { ControlKind::largeKnob, 0, 127, 0, 0 },    { ControlKind::largeKnob, 0, 127, 64, 30 },
        { ControlKind::largeKnob, 0, 127, 127, 59 },
        { ControlKind::largeKnob, 0, 3, 0, 0 },      { ControlKind::largeKnob, 0, 3, 1, 20 },
        { ControlKind::largeKnob, 0, 3, 2, 40 },     { ControlKind::largeKnob, 0, 3, 3, 59 },
        { ControlKind::smallKnob, 0, 127, 1, 0 },    { ControlKind::smallKnob, 0, 127, 64, 30 },
        { ControlKind::smallKnob, 0, 127, 127, 59 }, { ControlKind::smallKnob, 2, 12, 7, 30 },
        { ControlKind::steppedKnob, 0, 3, 0, 1 },    { ControlKind::steppedKnob, 0, 3, 1, 2 },
        { ControlKind::steppedKnob, 0, 3, 2, 3 },    { ControlKind::steppedKnob, 0, 3, 3, 4 },
        { ControlKind::steppedKnob, 0, 5, 0, 0 },    { ControlKind::steppedKnob, 0, 5, 3, 3 },
        { ControlKind::steppedKnob, 0, 5, 5, 5 },
        // Eight values have a dot each on their own strip.
        { ControlKind::steppedKnob, 0, 7, 0, 0 },    { ControlKind::steppedKnob, 0, 7, 1, 1 },
        { ControlKind::steppedKnob, 0, 7, 2, 2 },    { ControlKind::steppedKnob, 0, 7, 3, 3 },
        { ControlKind::steppedKnob, 0, 7, 4, 4 },    { ControlKind::steppedKnob, 0, 7, 5, 5 },
        { ControlKind::steppedKnob, 0, 7, 6, 6 },    { ControlKind::steppedKnob, 0, 7, 7, 7 },
        // A stepped range longer than the strip stops at the strip's last frame.
        { ControlKind::steppedKnob, 0, 9, 9, 5 },
        { ControlKind::horizontalSwitch, 0, 1, 1, 1 }, { ControlKind::plateSwitch, 0, 1, 0, 0 },
        { ControlKind::stepButton, 0, 3, 1, 1 },
        // A range of a single value neither divides by zero nor leaves the strip.
        { ControlKind::largeKnob, 5, 5, 5, 59 },     { ControlKind::steppedKnob, 4, 4, 4, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("kind %d range %d..%d value %d", c.kind, c.minValue, c.maxValue, c.value).toStdString());
        // The start value is the range minimum, which for the single-value ranges is also the
        // tested value. shownValue is then forced to -1 so the tested commit is never skipped as
        // equal, even when it matches the start.
        Control control (c.kind, c.minValue, c.maxValue, c.minValue == c.maxValue ? c.value : c.minValue);
        control.cont.shownValue = -1;
        control.cont.setValue (c.value, "text");
        EXPECT_EQ (control.cont.shownValue, c.value);
        EXPECT_EQ (control.cont.getFrameIndex(), c.frame);
    }
}

TEST_F (JuxContTest, CommitClampsAndAnEqualCommitChangesNothing)
{
    // Starting at 10 with text "10": an equal commit keeps the old text, and out-of-range commits
    // clamp to 127 and 0 but still take the text they were given.
    Control c (ControlKind::largeKnob, 0, 127, 10);
    EXPECT_EQ (c.cont.getValueText(), "10");

    c.cont.setValue (10, "other");
    EXPECT_EQ (c.cont.getValueText(), "10");

    c.cont.setValue (500, "max");
    EXPECT_EQ (c.cont.shownValue, 127);
    c.cont.setValue (-3, "min");
    EXPECT_EQ (c.cont.shownValue, 0);
    EXPECT_EQ (c.cont.getValueText(), "min");

    // Owners that reload store -1 first, so that an equal value still takes its new text.
    c.cont.shownValue = -1;
    c.cont.setValue (0, "reloaded");
    EXPECT_EQ (c.cont.getValueText(), "reloaded");
    EXPECT_TRUE (c.deliver().empty());   // commits never report
}

//==============================================================================
TEST_F (JuxContTest, DragRequestsFromTheValueShownAtMouseDown)
{
    // Dragging right or up raises the value and dragging down lowers it; dx and dy add. With max 3
    // each step takes 15 pixels (29 → 1, 30 → 2). With max 127 each pixel is one value (+10 and
    // -10 up give 64 + 20 = 84). The cases put the boundary between max 14, which steps, and max
    // 15, where 16 pixels give 21 clamped to 15.
    struct Case { int maxValue, start, dx, dy, requested; };
    const Case cases[] = {
        { 3, 0, 15, 0, 1 },   { 3, 0, 29, 0, 1 },   { 3, 0, 30, 0, 2 },  { 3, 0, 0, -15, 1 },
        { 3, 2, -15, 0, 1 },  { 3, 1, 15, -15, 3 }, { 3, 0, 200, 0, 3 },
        { 127, 64, 10, -10, 84 }, { 127, 64, -5, 0, 59 }, { 127, 64, 0, 7, 57 },
        { 127, 120, 50, 0, 127 }, { 127, 3, 0, 40, 0 },
        { 14, 5, 16, 0, 6 },  { 15, 5, 16, 0, 15 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("max %d start %d move %d,%d", c.maxValue, c.start, c.dx, c.dy).toStdString());
        Control control (ControlKind::largeKnob, 0, c.maxValue, c.start);
        // The press posts grabbed on its own. The drag then posts valueRequested, measured from
        // the value shown at mouse-down.
        control.mouse.down (30, 30);
        EXPECT_EQ (control.deliver(), Codes { WidgetChangeCode::grabbed });

        control.mouse.drag (30 + c.dx, 30 + c.dy);
        EXPECT_EQ (control.deliver(), Codes { WidgetChangeCode::valueRequested });
        EXPECT_EQ (control.cont.requestedValue, c.requested);
        EXPECT_EQ (control.cont.shownValue, c.start);   // only the owner commits
    }
}

TEST_F (JuxContTest, DragBelowOneStepOrBackToTheStartSendsNothing)
{
    Control c (ControlKind::largeKnob, 0, 3, 1);
    c.mouse.down (30, 30);
    c.deliver();

    c.mouse.drag (44, 30);   // 14 pixels: still the shown value
    // Coming back to the start asks for the shown value again, which is also silent, so no code
    // was queued at all.
    c.mouse.drag (30, 30);
    EXPECT_TRUE (c.deliver().empty());
}

TEST_F (JuxContTest, DragPastTheEndStopsOnceTheOwnerCommittedIt)
{
    // At 120, a drag of 20 pixels would give 140, which clamps to 127.
    Control c (ControlKind::smallKnob, 0, 127, 120);
    c.mouse.down (0, 0);
    c.deliver();

    c.mouse.drag (20, 0);
    EXPECT_EQ (c.deliver(), Codes { WidgetChangeCode::valueRequested });
    EXPECT_EQ (c.cont.requestedValue, 127);

    // Once the owner commits 127, further drags past the end clamp to the shown value and post
    // nothing, and requestedValue stays at 127.
    c.cont.setValue (c.cont.requestedValue, "127");
    c.mouse.drag (40, 0);
    c.mouse.drag (60, -30);
    EXPECT_TRUE (c.deliver().empty());
    EXPECT_EQ (c.cont.requestedValue, 127);
}

TEST_F (JuxContTest, SeveralRequestsBeforeDeliveryArriveAsOneWithTheLastCode)
{
    // Requests are measured from mouse-down, not added up: the last drag of 9 pixels gives 64 + 9
    // = 73, and both queued requests reach the owner as a single valueRequested.
    Control c (ControlKind::largeKnob, 0, 127, 64);
    c.mouse.down (0, 0);
    c.mouse.drag (5, 0);
    c.mouse.drag (9, 0);
    EXPECT_EQ (c.deliver(), Codes { WidgetChangeCode::valueRequested });
    EXPECT_EQ (c.cont.requestedValue, 73);
}

TEST_F (JuxContTest, ReleaseArrivesAfterTheLastChangeAndNeverForValueFields)
{
    // For each kind except valueHolder, press, drag and release queue exactly one code, and that
    // code is never released; valueHolder may queue none. released comes only from the timer
    // started on mouse-up, which fires once after releaseDelayMs and then stops, leaving the
    // control neither armed nor pressed.
    for (auto kind : { ControlKind::largeKnob, ControlKind::steppedKnob, ControlKind::valueBox,
                       ControlKind::plateSwitch, ControlKind::stepButton, ControlKind::valueHolder })
    {
        SCOPED_TRACE (kind);
        Control c (kind, 0, 3, 0);
        c.mouse.down (5, 5);
        c.mouse.drag (40, 5);
        c.mouse.up (40, 5);
        const auto first = c.deliver();
        if (kind != ControlKind::valueHolder)
        {
            ASSERT_EQ (first.size(), 1u);
        }
        // The empty check keeps back() from being called on the empty valueHolder result.
        EXPECT_NE (first.empty() ? 0 : first.back(), WidgetChangeCode::released);

        EXPECT_TRUE (c.cont.isTimerRunning());
        EXPECT_EQ (c.cont.getTimerInterval(), JuxCont::releaseDelayMs);
        EXPECT_TRUE (WidgetHarness::fireTimer (c.cont));
        EXPECT_FALSE (c.cont.isTimerRunning());
        EXPECT_EQ (c.deliver(), Codes { WidgetChangeCode::released });
        EXPECT_FALSE (c.cont.isArmed());
        EXPECT_FALSE (c.cont.isPressed());
    }

    // A value field instead posts valueMenuRequested on release and starts no timer.
    Control field (ControlKind::valueField, 0, 127, 10);
    field.mouse.down (50, 5);
    field.mouse.up (50, 5);
    EXPECT_FALSE (field.cont.isTimerRunning());
    EXPECT_EQ (field.deliver(), Codes { WidgetChangeCode::valueMenuRequested });
}

TEST_F (JuxContTest, ValueFieldPostsOnlyForAPressAndReleaseInTheArrowBand)
{
    // A press counts only in rows 0 to 17, since isPressed is true only when downY < 18. Posting
    // needs both the press and the release in that band. A row of 18 at either end, or 30 at both,
    // posts nothing, and every case leaves the field unpressed.
    struct Case { int downY, upY; bool posts; };
    const Case cases[] = { { 0, 0, true }, { 17, 17, true }, { 5, 12, true },
                           { 18, 5, false }, { 5, 18, false }, { 30, 30, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("down %d up %d", c.downY, c.upY).toStdString());
        Control field (ControlKind::valueField, 0, 127, 10);
        field.mouse.down (190, c.downY);
        EXPECT_EQ (field.cont.isPressed(), c.downY < 18);
        field.mouse.up (190, c.upY);
        EXPECT_EQ (field.deliver(), c.posts ? Codes { WidgetChangeCode::valueMenuRequested } : Codes {});
        EXPECT_FALSE (field.cont.isPressed());
    }
}

TEST_F (JuxContTest, SwitchesAlwaysAskForTheOppositeOfTheShownValue)
{
    for (auto kind : { ControlKind::filterModeSwitch, ControlKind::verticalSwitch,
                       ControlKind::horizontalSwitch, ControlKind::plateSwitch })
    {
        SCOPED_TRACE (kind);
        // With a 0..1 range each click asks for 1 - shown, posted as toggleRequested.
        Control c (kind, 0, 1, 0);

        // The owner never commits: every click still asks again.
        for (int i = 0; i < 2; ++i)
        {
            c.mouse.click (10, 10);
            EXPECT_EQ (c.deliver(), Codes { WidgetChangeCode::toggleRequested });
            EXPECT_EQ (c.cont.requestedValue, 1);
            EXPECT_EQ (c.cont.shownValue, 0);
        }

        // After a commit to 1 the request flips to 0, and mouse-down alone is enough to post it.
        c.cont.setValue (1, "ON");
        c.mouse.down (10, 10);
        EXPECT_EQ (c.deliver(), Codes { WidgetChangeCode::toggleRequested });
        EXPECT_EQ (c.cont.requestedValue, 0);
    }
}

TEST_F (JuxContTest, StepButtonAsksForTheNextValueAndWrapsAtTheMaximum)
{
    struct Case { int shown, next; };
    // Each press posts valueRequested for shown + 1 on mouse-down, wrapping from the maximum 3
    // back to 0. The button shows pressed only between down and up.
    for (const auto& c : { Case { 0, 1 }, Case { 2, 3 }, Case { 3, 0 } })
    {
        Control b (ControlKind::stepButton, 0, 3, c.shown);
        b.mouse.down (5, 5);
        EXPECT_TRUE (b.cont.isPressed());
        EXPECT_EQ (b.deliver(), Codes { WidgetChangeCode::valueRequested });
        EXPECT_EQ (b.cont.requestedValue, c.next);
        b.mouse.up (5, 5);
        EXPECT_FALSE (b.cont.isPressed());
    }
}

TEST_F (JuxContTest, WheelStepsOneValueAndStopsAtTheEnds)
{
    struct Case { int kind, shown; float delta; bool sends; int requested; };
    // Any nonzero delta moves exactly one value whatever its size, so -0.1 still gives 63. At an
    // end the request clamps to the shown value and nothing is posted. A zero delta posts nothing.
    const Case cases[] = {
        { ControlKind::largeKnob, 64, 1.0f, true, 65 },  { ControlKind::largeKnob, 64, -0.1f, true, 63 },
        { ControlKind::largeKnob, 127, 1.0f, false, 127 }, { ControlKind::largeKnob, 0, -1.0f, false, 0 },
        { ControlKind::valueHolder, 5, 1.0f, true, 6 },  { ControlKind::valueField, 5, -1.0f, true, 4 },
        { ControlKind::largeKnob, 64, 0.0f, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("kind %d shown %d delta %f", c.kind, c.shown, c.delta).toStdString());
        Control control (c.kind, 0, 127, c.shown);
        control.mouse.wheel (c.delta);
        EXPECT_EQ (control.deliver(), c.sends ? Codes { WidgetChangeCode::stepRequested } : Codes {});
        // requestedValue is also checked for the silent end cases, where it stays at the end. It
        // is not checked for the zero delta, whose row holds no meaningful requested value.
        if (c.sends || c.delta != 0.0f)
        {
            EXPECT_EQ (control.cont.requestedValue, c.requested);
        }
    }
}

TEST_F (JuxContTest, RequestsClampAndAreSilentWhenEqualOrUnheard)
{
    // valueBox 10..20 at 15: a request for 99 clamps to 20 and posts, while asking for the shown
    // 15 posts nothing.
    Control c (ControlKind::valueBox, 10, 20, 15);
    c.cont.requestValue (99);
    EXPECT_EQ (c.cont.requestedValue, 20);
    EXPECT_EQ (c.deliver(), Codes { WidgetChangeCode::valueRequested });

    c.cont.requestValue (15);
    EXPECT_EQ (c.deliver(), Codes {});

    // Without a listener the request is only stored.
    JuxCont alone;
    alone.setup (1, {}, ControlKind::largeKnob, 1);
    alone.setRange (0, 127);
    alone.requestValue (40);
    // Pending messages are run first, so any queued notification would have happened before the
    // checks. The request stays stored and nothing is committed.
    WidgetHarness::pumpMessages();
    EXPECT_EQ (alone.requestedValue, 40);
    EXPECT_EQ (alone.shownValue, 0);
}

//==============================================================================
TEST_F (JuxContTest, DesignBoundsAndScalePlaceTheControl)
{
    JuxCont c;
    // setDesignBounds places the control 16 pixels above the y it is given, so 216 becomes 200.
    // setDesignBoundsAsGiven keeps y unchanged.
    c.setDesignBounds (100, 216, 66, 80);
    EXPECT_EQ (c.getDesignRectangle(), juce::Rectangle<float> (100, 200, 66, 80));
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (100, 200, 66, 80));

    // An editor width of 1505 gives scale 1, so the bounds stay the same.
    c.setScale (WidgetScale::forEditorWidth (1505));
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (100, 200, 66, 80));

    const auto s = WidgetScale::forEditorWidth (978);
    EXPECT_NEAR (s, 0.65f, 0.005f);
    c.setScale (s);
    // At about 0.65 each coordinate is multiplied and truncated, for example 66 × 0.65 = 42.9 →
    // 42.
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> ((int) (100 * s), (int) (200 * s), (int) (66 * s), (int) (80 * s)));

    c.setScale (0.0f);   // ignored
    EXPECT_EQ (c.getScale(), s);

    c.setDesignBoundsAsGiven (10, 20, 30, 40);
    EXPECT_EQ (c.getDesignRectangle(), juce::Rectangle<float> (10, 20, 30, 40));

    // setup() places the control at its design rectangle, unscaled.
    c.setup (1, {}, ControlKind::largeKnob, 1);
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
    // An editor width of 0 falls back to scale 1.
    EXPECT_EQ (WidgetScale::forEditorWidth (0), 1.0f);
}

//==============================================================================
namespace
{
    /** What a kind's image should look like: the strip frame, cut by the table's numbers, drawn
        into its rectangle on an otherwise empty image of the control's size. */
    juce::Image expectedFrame (const JuxCont& c, WidgetImage::Id id, int frame, juce::Rectangle<int> dest,
                               juce::Colour background = juce::Colours::transparentBlack)
    {
        const auto& recipe = WidgetImage::recipe (id);
        // A cleared ARGB software image the size of the control, so pixels the frame doesn't cover
        // compare as transparent, or as the background colour when one is given.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);
        // The source x is frame × step. The width is capped at what is left of the strip, so the
        // last frame never reads past its edge.
        const auto width = juce::jmin (recipe.frameWidth, recipe.width - frame * recipe.step);
        g.drawImage (WidgetImage::get (id), dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                     frame * recipe.step, 0, width, recipe.frameHeight);
        return image;
    }
}

TEST_F (JuxContTest, PaintsTheKindsStripFrameAtEveryScale)
{
    // Each row gives the strip a kind paints, the frame for its value and the destination size in
    // design pixels. Centred kinds put a 50-pixel-wide image in the middle of their width.
    struct Case { int kind, maxValue, value, designW, designH; WidgetImage::Id id; int frame, destW, destH; bool centred; };
    const Case cases[] = {
        { ControlKind::largeKnob,        127, 64, 66, 80, WidgetImage::knobStrip,        30, 66, 66, false },
        { ControlKind::smallKnob,        127, 127, 44, 60, WidgetImage::knobStrip,       59, 44, 44, false },
        { ControlKind::steppedKnob,        3, 2, 60, 60,  WidgetImage::steppedKnobStrip, 3,  60, 60, false },
        { ControlKind::steppedKnob,        5, 5, 60, 60,  WidgetImage::steppedKnobStrip, 5,  60, 60, false },
        { ControlKind::steppedKnob,        7, 6, 60, 60,  WidgetImage::selectorKnobStrip, 6, 60, 60, false },
        { ControlKind::steppedKnob,        7, 7, 60, 60,  WidgetImage::selectorKnobStrip, 7, 60, 60, false },
        { ControlKind::filterModeSwitch,   1, 1, 81, 50,  WidgetImage::filterModeSwitch, 1,  50, 25, true },
        { ControlKind::verticalSwitch,     1, 0, 25, 50,  WidgetImage::verticalSwitch,   0,  25, 50, false },
        { ControlKind::horizontalSwitch,   1, 1, 50, 25,  WidgetImage::horizontalSwitch, 1,  50, 25, false },
        { ControlKind::stepButton,         3, 1, 60, 16,  WidgetImage::smallPushButton,  0,  60, 16, false },
    };

    // Every case runs at scale 1 and at the scale for a 978-pixel editor, and must match to the
    // pixel.
    for (const auto scale : { 1.0f, WidgetScale::forEditorWidth (978) })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String::formatted ("kind %d scale %f", c.kind, scale).toStdString());
            JuxCont cont;
            cont.setup (30, {}, c.kind, 30);    // an index with no captions of its own
            cont.setRange (0, c.maxValue);
            cont.setDesignBounds (0, 16, c.designW, c.designH);
            cont.setScale (scale);
            cont.setValue (c.value, {});

            // Halves in integers before scaling: (81 - 50) / 2 = 15, and then 15 × scale is
            // truncated.
            const auto x = c.centred ? (int) ((float) ((c.designW - 50) / 2) * scale) : 0;
            const juce::Rectangle<int> dest (x, 0, (int) ((float) c.destW * scale), (int) ((float) c.destH * scale));
            EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (cont),
                                                        expectedFrame (cont, c.id, c.frame, dest)), 0);
        }
}

TEST_F (JuxContTest, PaintsPlatesFieldsAndBoxes)
{
    for (const auto s : { 1.0f, WidgetScale::forEditorWidth (978) })
    {
        SCOPED_TRACE (s);
        const auto px = [s] (float v) { return (int) (v * s); };

        JuxCont plate;
        plate.setup (68, {}, ControlKind::plateSwitch, 68);
        plate.setRange (0, 1);
        plate.setDesignBounds (0, 16, 81, 40);
        plate.setScale (s);
        plate.setValue (1, {});
        const juce::Rectangle<int> dest (px (15), 0, px (50), px (25));   // (81 - 50) / 2 = 15
        // The plate fills its whole area with a solid background before drawing the frame.
        EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (plate),
                                                    expectedFrame (plate, WidgetImage::plateSwitch, 1, dest, juce::Colour (0xff191a1c))), 0);

        JuxCont field;
        field.setup (0, {}, ControlKind::valueField, 0);
        field.setRange (0, 127);
        field.setDesignBounds (0, 16, 200, 18);
        field.setScale (s);
        field.setValue (64, {});
        juce::Image expected (juce::Image::ARGB, field.getWidth(), field.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (expected);
            // The field image is stretched over the full 200 × 18, and the arrow image over the
            // last 14 pixels (186 = 200 - 14).
            g.drawImage (WidgetImage::get (WidgetImage::valueField), 0, 0, px (200), px (18), 0, 0, 200, 18);
            g.drawImage (WidgetImage::get (WidgetImage::dropDownArrow), px (186), 0, px (14), px (18), 0, 0, 14, 18);
        }
        EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (field), expected), 0);

        // The box's outline keeps to the design size, one pixel wide at every scale.
        JuxCont box;
        box.setup (80, {}, ControlKind::valueBox, 80);
        box.setRange (0, 127);
        box.setDesignBounds (0, 16, 40, 16);
        box.setScale (s);
        box.setValue (5, {});
        const auto image = WidgetHarness::paint (box);
        // The outline colour is at the top-left and black is just inside. At scale 1 the
        // bottom-right pixel is outline as well. At the smaller scale the design-sized outline
        // ends past the shrunken bounds, so that pixel is the black fill.
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff6d6d6d));
        EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (box.getWidth() - 1, box.getHeight() - 1),
                   s == 1.0f ? juce::Colour (0xff6d6d6d) : juce::Colours::black);
    }
}

TEST_F (JuxContTest, ValueTextsAndFilterCaptionsAreDrawn)
{
    // Text is drawn in white below the knob; an empty text leaves that area clear.
    Control knob (ControlKind::largeKnob, 0, 127, 64);
    // Bounds are set directly to 66 × 80, so the text area below the knob lies inside the control.
    knob.cont.setBounds (0, 0, 66, 80);
    const auto withText = WidgetHarness::paint (knob.cont);
    // Forcing -1 lets the equal value 64 take the empty text.
    knob.cont.shownValue = -1;
    knob.cont.setValue (64, {});
    const auto withoutText = WidgetHarness::paint (knob.cont);
    // More than 10 differing pixels counts as text having been drawn.
    EXPECT_GT (WidgetHarness::countDifferences (withText, withoutText), 10);

    // The filter-mode switch of index 65 writes its own two-line caption by state.
    JuxCont mode;
    mode.setup (65, {}, ControlKind::filterModeSwitch, 65);
    mode.setRange (0, 1);
    mode.setDesignBounds (0, 16, 80, 50);
    mode.setValue (0, {});
    const auto dual = WidgetHarness::paint (mode);
    mode.setValue (1, {});
    const auto highpass = WidgetHarness::paint (mode);
    // Rows 26 to 35 across the full width, where index 65's caption lines differ between its two
    // states.
    const auto captions = juce::Rectangle<int> (0, 26, 80, 10);
    EXPECT_GT (WidgetHarness::countDifferences (dual.getClippedImage (captions), highpass.getClippedImage (captions)), 10);
}

//==============================================================================
namespace
{
    /** Where a switch's caption lands: the pixels that differ between the control painted with
        its text and painted without it, at the same value. Empty when no text is drawn. */
    juce::Rectangle<int> captionArea (int index, int kind, int w, int h, int value, const juce::String& text)
    {
        JuxCont c;
        c.setup (index, "Switch", kind, index);
        c.setRange (0, 1);
        c.setDesignBounds (0, 16, w, h);
        // shownValue is reset to -1 before each commit so the same value takes the new text.
        c.shownValue = -1;
        c.setValue (value, text);
        const auto withText = WidgetHarness::paint (c);
        c.shownValue = -1;
        c.setValue (value, {});
        const auto without = WidgetHarness::paint (c);

        // The bounding box of every differing pixel, grown by union from the first one found. It
        // stays empty when the text changes no pixel.
        juce::Rectangle<int> area;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (withText.getPixelAt (x, y) != without.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : area.getUnion ({ x, y, 1, 1 });
        return area;
    }
}

// The two-state switches write their value text beside the lever, on the side it points to.
TEST_F (JuxContTest, SwitchCaptionsMoveWithTheState)
{
    // Vertical (40 x 50 like the oscillator switches): right-aligned, at the top when on and at
    // the bottom when off.
    const auto verticalOn = captionArea (56, ControlKind::verticalSwitch, 40, 50, 1, "ON");
    const auto verticalOff = captionArea (56, ControlKind::verticalSwitch, 40, 50, 0, "ON");
    ASSERT_FALSE (verticalOn.isEmpty());
    ASSERT_FALSE (verticalOff.isEmpty());
    // 25 is half the 50-pixel height, so "on" lands in the upper half and "off" in the lower. A
    // right edge at 36 or more means the text is right-aligned.
    EXPECT_LT (verticalOn.getCentreY(), 25);
    EXPECT_GT (verticalOff.getCentreY(), 25);
    EXPECT_GE (verticalOn.getRight(), 36);
    EXPECT_GE (verticalOff.getRight(), 36);
    EXPECT_GE (verticalOn.getX(), 25);   // beside the lever, not over it

    // Horizontal (50 x 34 like the mixer switches): right-justified when on, left when off,
    // below the lever.
    const auto horizontalOn = captionArea (61, ControlKind::horizontalSwitch, 50, 34, 1, "ON");
    const auto horizontalOff = captionArea (61, ControlKind::horizontalSwitch, 50, 34, 0, "ON");
    ASSERT_FALSE (horizontalOn.isEmpty());
    ASSERT_FALSE (horizontalOff.isEmpty());
    // 25 is half the 50-pixel width, so "on" sits to the right and "off" to the left, and both
    // start at row 12 or lower.
    EXPECT_GT (horizontalOn.getCentreX(), 25);
    EXPECT_LT (horizontalOff.getCentreX(), 25);
    EXPECT_GE (horizontalOn.getY(), 12);
    EXPECT_GE (horizontalOff.getY(), 12);
}

// The filter-mode look writes the value text only for the envelope gate switch (index 66),
// centred under the lever; other indices of that look (65 has its own captions) write none.
TEST_F (JuxContTest, FilterModeLookWritesTheValueTextOnlyForTheGateSwitch)
{
    // Index 66 draws "KB" from row 24 down, centred within 3 pixels of 35 (half of 70), and draws
    // its off text too. Indices 67 and 65 with the same look draw no value text.
    const auto gate = captionArea (66, ControlKind::filterModeSwitch, 70, 44, 1, "KB");
    ASSERT_FALSE (gate.isEmpty());
    EXPECT_GE (gate.getY(), 24);
    EXPECT_NEAR (gate.getCentreX(), 35, 3);
    EXPECT_FALSE (captionArea (66, ControlKind::filterModeSwitch, 70, 44, 0, "GATE").isEmpty());

    EXPECT_TRUE (captionArea (67, ControlKind::filterModeSwitch, 70, 44, 1, "KB").isEmpty());
    EXPECT_TRUE (captionArea (65, ControlKind::filterModeSwitch, 70, 44, 1, "KB").isEmpty());
}

//==============================================================================
namespace
{
    /** The rows (top, bottom) where two paintings of the same control differ: where its text is. */
    juce::Range<int> rowsOfText (const juce::Image& withText, const juce::Image& without)
    {
        // top keeps the first differing row and bottom the last. The range is half-open, so
        // getEnd() is one past the last text row.
        int top = -1, bottom = -1;
        for (int y = 0; y < withText.getHeight(); ++y)
            for (int x = 0; x < withText.getWidth(); ++x)
                if (withText.getPixelAt (x, y) != without.getPixelAt (x, y))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        return { top, bottom + 1 };
    }
}

// Texts the control's own bounds would clip: the large knob's value (the knob fills the whole
// 66 x 66 control) and the filter mode's second line. Whole text ends above the bottom row,
// and is as tall as the digits or capitals of its font.
TEST_F (JuxContTest, LargeKnobValueAndFilterModeCaptionAreNotCut)
{
    // Three scales: 1, and those for 1128- and 978-pixel editors.
    for (const auto scale : { 1.0f, WidgetScale::forEditorWidth (1128), WidgetScale::forEditorWidth (978) })
    {
        SCOPED_TRACE (scale);

        // Two identical knobs, one with text and one without, so the difference between their
        // paintings is the text alone.
        JuxCont knob, bare;
        for (auto* c : { &knob, &bare })
        {
            c->setup (17, {}, ControlKind::largeKnob, 17);
            c->setRange (0, 255);
            c->setDesignBounds (49, 82, 66, 66);
            c->setScale (scale);
        }
        knob.setValue (155, "155");
        bare.setValue (155, {});

        const auto image = WidgetHarness::paint (knob);
        const auto rows = rowsOfText (image, WidgetHarness::paint (bare));
        // An end below the image height means the text stops before the clipped last row. A height
        // of at least 7 × scale rows means the digits were drawn whole.
        EXPECT_LT (rows.getEnd(), image.getHeight()) << "the value text reaches the clipped bottom edge";
        EXPECT_GE ((float) rows.getLength(), 7.0f * scale) << "the value text is cut";

        // The filter mode's captions against the same switch with none (an index of no captions).
        JuxCont mode, plain;
        mode.setup (65, {}, ControlKind::filterModeSwitch, 65);
        // plain differs only in its first setup argument, an index with no captions, so it paints
        // the switch alone.
        plain.setup (30, {}, ControlKind::filterModeSwitch, 65);
        for (auto* c : { &mode, &plain })
        {
            c->setRange (0, 1);
            c->setDesignBounds (1102, 398, 50, 44);
            c->setScale (scale);
            c->setValue (0, {});
        }

        const auto switchImage = WidgetHarness::paint (mode);
        const auto captionRows = rowsOfText (switchImage, WidgetHarness::paint (plain));
        EXPECT_LT (captionRows.getEnd(), switchImage.getHeight()) << "LOWPASS reaches the clipped bottom edge";
        // Two lines of capitals, each about 0.7 of the 10-pixel font.
        EXPECT_GE ((float) captionRows.getLength(), 16.0f * scale);
    }
}
