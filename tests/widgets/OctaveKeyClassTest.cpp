/*
 * Checks OctaveKeyClass, a one-row keyboard picture used to pick a window of notes. The tests
 * cover its static mapping from note to pixel and from pixel to white key, and mouse presses and
 * drags that set the window's note and report it through ChangeRecorder. They also cover clamping
 * by setNote and the dimming painted outside the window at two scales. MouseDriver sends the mouse
 * events, and WidgetHarness paints the component to an image.
 */
#include <gtest/gtest.h>
#include "OctaveKeyClass.h"
#include "WidgetHarness.h"

TEST (OctaveKeyClass, NotePositionsFollowTheMiniature)
{
    struct Case { int note, x; };
    // Each octave of 12 notes spans 25 pixels: note 60 sits at 5 × 25 = 125, and note 127 sits at
    // 10 × 25 plus note 7's 16, so 266.
    const Case cases[] = {
        { 0, 0 }, { 1, 4 }, { 2, 6 }, { 3, 9 }, { 4, 10 }, { 5, 11 }, { 6, 14 }, { 7, 16 }, { 8, 20 },
        { 9, 22 }, { 10, 23 }, { 11, 26 }, { 12, 25 }, { 60, 125 }, { 84, 175 }, { 127, 266 }, { 151, 316 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OctaveKeyClass::notePosition (c.note), c.x) << "note " << c.note;
}

TEST (OctaveKeyClass, WhiteKeyNotes)
{
    // The middle of each white key of the first octave, then of higher octaves; left of the
    // picture the note is 0 or less.
    struct Case { float position; int note; };
    // Later octaves map like the first, shifted 12 notes per 25 pixels: 126 is 5 × 25 + 1, so note
    // 0 + 60.
    const Case cases[] = {
        { 1.0f, 0 }, { 5.0f, 2 }, { 8.5f, 4 }, { 12.0f, 5 }, { 16.0f, 7 }, { 19.5f, 9 }, { 23.0f, 11 },
        { 26.0f, 12 }, { 126.0f, 60 }, { 176.0f, 84 }, { 0.0f, 0 }, { -3.0f, 0 }, { -30.0f, -13 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OctaveKeyClass::whiteKeyNoteAt (c.position), c.note) << "position " << c.position;
}

TEST (OctaveKeyClass, ClicksAndDragsPickTheWindow)
{
    OctaveKeyClass selector;
    ChangeRecorder recorder (selector, [&] { return selector.getNote(); });
    MouseDriver mouse (selector);
    // The unscaled size is 269 by 18 pixels.
    EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> (0, 0, 269, 18));

    struct Case { int x; bool drag; int note; bool sent; };
    // The cases run in order on one selector, so when a position is rejected the expected note is
    // the one left by the row before.
    const Case cases[] = {
        { 151, false, 60, true },   // u just above 35
        { 25, false, 0, true },
        { 10, false, 0, true },     // left of x 25
        { 151, true, 60, true },
        { 270, false, 60, false },  // past the width
        { -1, true, 60, false },    // a drag to the left of the picture
        { 269, true, 117, true },   // the last pixel: an A
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("x " + juce::String (c.x));
        if (c.drag)
            mouse.drag (c.x, 5);
        else
            mouse.down (c.x, 5);

        EXPECT_EQ (selector.getNote(), c.note);
        // An accepted press or drag sends exactly one change message, and a rejected position
        // sends none.
        EXPECT_EQ (recorder.deliver().size(), c.sent ? 1u : 0u);
    }

    // setNote clamps to 0..127 and, unlike the mouse, sends no message.
    selector.setNote (200);
    EXPECT_EQ (selector.getNote(), 127);
    selector.setNote (-4);
    EXPECT_EQ (selector.getNote(), 0);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST (OctaveKeyClass, DimsAllButTheWindowAtBothScales)
{
    OctaveKeyClass selector;
    selector.setNote (60);

    // With the window at note 60, the right dimmed area starts at notePosition (84) = 175 and the
    // left one ends at notePosition (60) = 125.
    const auto [right, left] = selector.getDimmedAreas();
    EXPECT_EQ (right, juce::Rectangle<int> (175, 0, 270, 18));
    EXPECT_EQ (left, juce::Rectangle<int> (0, 0, 125, 18));

    for (auto scale : { 1.0f, 978.0f / 1505.0f * 1.2f })
    {
        SCOPED_TRACE (scale);
        // setScale takes the scale and the unscaled x, y, width and height; the test expects each
        // bound multiplied by the scale and truncated.
        selector.setScale (scale, 10, 20, 269, 18);
        EXPECT_EQ (selector.getBounds(), juce::Rectangle<int> ((int) (10 * scale), (int) (20 * scale),
                                                               (int) (269 * scale), (int) (18 * scale)));

        const auto image = WidgetHarness::paint (selector);
        // Mean brightness of the white keys' lower part over a stretch of the picture.
        const auto brightness = [&] (int from)
        {
            float sum = 0.0f;
            const auto y = selector.getHeight() - 3;
            for (int x = from; x < from + 20; ++x)
                sum += image.getPixelAt ((int) ((float) x * scale), y).getBrightness();
            return sum / 20.0f;
        };

        EXPECT_GT (brightness (140), 0.5f);                // inside the window
        // Each side outside the window must be under 70% of the window's brightness, and both
        // sides must be dimmed alike within 0.05.
        EXPECT_LT (brightness (90), brightness (140) * 0.7f);
        EXPECT_LT (brightness (190), brightness (140) * 0.7f);
        EXPECT_NEAR (brightness (90), brightness (190), 0.05f);
    }
}
