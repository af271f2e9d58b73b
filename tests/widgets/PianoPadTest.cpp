#include <gtest/gtest.h>
#include <set>
#include "PianoPad.h"
#include "WidgetChangeCode.h"
#include "WidgetHarness.h"

namespace
{
    // The keyboard strip's design place of the pad.
    void placeAsTheStripDoes (PianoPad& pad, float scale)
    {
        pad.setDesignBounds (250.0f, 32.0f, 1040.0f, 245.0f);
        pad.setScale (scale);
    }

    struct PadFixture : public ::testing::Test
    {
        PadFixture()  { placeAsTheStripDoes (pad, 1.0f); }

        PianoPad pad;
        // Each delivered callback as the owner reads it: code × 1000 + note.
        ChangeRecorder recorder { pad, [this] { return pad.changeCode * 1000 + pad.note; } };
        MouseDriver mouse { pad };
    };

    constexpr int on (int key)   { return WidgetChangeCode::noteOn * 1000 + key; }
    constexpr int offAll (int lastKey)  { return WidgetChangeCode::allNotesOff * 1000 + lastKey; }
}

TEST (PianoPad, HitTestFindsTheKeyUnderThePoint)
{
    PianoPad pad;

    struct Case { float scale; int x, y, key; };
    const Case cases[] = {
        { 1.0f, 10, 200, 5 },     // F, lower part
        { 1.0f, 30, 100, 6 },     // F sharp
        { 1.0f, 30, 200, 5 },     // below F sharp: its strip belongs to F
        { 1.0f, 25, 100, 5 },     // on the black key's left edge: the white key
        { 1.0f, 51, 100, 7 },     // just right of F sharp
        { 1.0f, 50, 100, 6 },
        { 1.0f, 30, 156, 6 },     // the black key's bottom row is still upper part
        { 1.0f, 30, 157, 5 },
        { 1.0f, 1039, 200, 48 },  // last drawn key
        { 1.0f, 1045, 200, -1 },  // beyond the right edge, lower part
        { 1.0f, 1045, 100, 49 },  // beyond the right edge, upper part: the undrawn black key
        { 1.0f, 1052, 100, -1 },
        { 1.0f, -5, 200, 4 },     // left of the pad: keys 0..4, not drawn
        { 1.0f, -120, 200, 0 },
        { 1.0f, -121, 200, -1 },
        { 1.0f, 30, -10, 6 },     // above the pad counts as upper part
        { 1.0f, 30, 300, 5 },     // below it as lower part
        { 0.65f, 6, 130, 5 },
        { 0.65f, 19, 60, 6 },
        { 0.65f, 16, 60, 5 },     // black key's scaled left edge
        { 0.65f, 19, 102, 5 },    // scaled black height is 101
        { 0.65f, 670, 130, 48 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale) + " at " + juce::String (c.x) + ", " + juce::String (c.y));
        pad.setScale (c.scale);
        EXPECT_EQ (pad.keyAt (c.x, c.y), c.key);
    }
}

TEST (PianoPad, KeyTableFollowsTheScale)
{
    PianoPad pad;
    placeAsTheStripDoes (pad, 978.0f / 1505.0f);

    EXPECT_EQ (pad.getBounds(), juce::Rectangle<int> (162, 20, 675, 159));
    EXPECT_EQ (pad.getKeyBounds (5), juce::Rectangle<int> (0, 0, 25, 155));
    EXPECT_EQ (pad.getKeyBounds (6), juce::Rectangle<int> (16, 0, 16, 101));
    EXPECT_EQ (pad.getKeyBounds (0).getX(), -77);
    EXPECT_EQ (pad.getKeyBounds (143).getX(), (int) ((-120 + 280 * 11 + 240) * (978.0f / 1505.0f)));
    EXPECT_TRUE (pad.getKeyBounds (144).isEmpty());

    placeAsTheStripDoes (pad, 1.0f);
    EXPECT_EQ (pad.getBounds(), juce::Rectangle<int> (250, 32, 1040, 245));
    EXPECT_EQ (pad.getKeyBounds (48), juce::Rectangle<int> (1000, 0, 40, 240));
}

TEST_F (PadFixture, EachKeyIsPressedOnceUntilTheRelease)
{
    mouse.down (10, 200);
    mouse.drag (12, 210);     // same key again
    EXPECT_EQ (recorder.deliver(), std::vector<int> { on (5) });
    EXPECT_EQ (pad.keyStates[5], PianoPad::pressedState);

    mouse.drag (50, 200);     // G
    EXPECT_EQ (recorder.deliver(), std::vector<int> { on (7) });
    EXPECT_EQ (pad.keyStates[5], PianoPad::pressedState);   // earlier keys stay down

    mouse.drag (-200, 200);   // off the keys
    mouse.up (-200, 200);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { offAll (7) });

    // The pad clears nothing itself: the owner does.
    EXPECT_EQ (pad.keyStates[5], PianoPad::pressedState);
}

TEST_F (PadFixture, ReleasingWithNoKeyDownSendsNothing)
{
    mouse.down (-500, 300);
    mouse.up (-500, 0);
    mouse.click (-500, 200);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST_F (PadFixture, ShownNotesKeepTheirVelocityWithinRange)
{
    struct Case { int key, velocity, state; };
    const Case cases[] = {
        { 10, 0, 5 }, { 11, 4, 5 }, { 12, 5, 5 }, { 13, 64, 64 }, { 14, 127, 127 }, { 15, 200, 127 },
        { 0, 90, 90 }, { 127, 90, 90 },
    };

    for (const auto& c : cases)
    {
        pad.showNoteOn (c.key, c.velocity);
        EXPECT_EQ (pad.keyStates[(size_t) c.key], c.state) << "key " << c.key;
    }

    pad.showNoteOn (13, 100);   // already lit: unchanged
    EXPECT_EQ (pad.keyStates[13], 64);

    const auto before = pad.keyStates;
    pad.showNoteOn (-1, 100);
    pad.showNoteOn (128, 100);
    pad.showNoteOff (128);
    pad.showNoteOff (-1);
    EXPECT_EQ (pad.keyStates, before);

    pad.showNoteOff (13);
    EXPECT_EQ (pad.keyStates[13], 0);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST_F (PadFixture, AShownKeyCannotBePressedUntilItIsReleased)
{
    pad.showNoteOn (5, 64);
    mouse.down (10, 200);
    EXPECT_TRUE (recorder.deliver().empty());
    EXPECT_EQ (pad.keyStates[5], 64);

    // Nor does the release report: the pad started no note, and the shown one is not its own.
    mouse.up (10, 200);
    EXPECT_TRUE (recorder.deliver().empty());
    EXPECT_EQ (pad.keyStates[5], 64);

    pad.showNoteOff (5);
    mouse.down (10, 200);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { on (5) });
}

// A note shown while a release waits for delivery must not turn the release into a note-on.
TEST_F (PadFixture, ShowingANoteLeavesTheOwnersCodeAlone)
{
    mouse.down (50, 200);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { on (7) });

    mouse.up (50, 200);
    pad.showNoteOn (20, 100);
    EXPECT_EQ (recorder.deliver(), std::vector<int> { offAll (7) });

    pad.showNoteOn (21, 100);
    EXPECT_EQ (pad.changeCode, WidgetChangeCode::allNotesOff);
    EXPECT_EQ (pad.note, 7);
}

// A release followed by a press before the owner ran must reach the owner as both codes.
TEST_F (PadFixture, EveryCodeReachesTheOwnerInOrder)
{
    mouse.down (10, 200);
    mouse.drag (50, 200);
    mouse.up (50, 200);
    mouse.down (90, 200);
    EXPECT_EQ (recorder.deliver(), (std::vector<int> { on (5), on (7), offAll (7), on (9) }));
}

//==============================================================================
namespace
{
    /** The keyboard's owner as the pad's protocol asks: note-on for 111, note-off and clearing
        for every key the pad marked as played at 112. Records the notes sent to the synthesizer. */
    struct PadOwner : private juce::ChangeListener
    {
        explicit PadOwner (PianoPad& p) : pad (p)   { pad.addChangeListener (this); }
        ~PadOwner() override                       { pad.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            if (pad.changeCode == WidgetChangeCode::noteOn)
            {
                sounding.insert (pad.note);
                ++noteOns;
            }
            else if (pad.changeCode == WidgetChangeCode::allNotesOff)
            {
                for (size_t k = 0; k < pad.keyStates.size(); ++k)
                    if (std::exchange (pad.playedKeys[k], false))
                    {
                        pad.keyStates[k] = 0;
                        sounding.erase ((int) k);
                        ++noteOffs;
                    }
            }
        }

        PianoPad& pad;
        std::set<int> sounding;
        int noteOns = 0, noteOffs = 0;
    };
}

TEST (PianoPad, NoNoteIsLeftSoundingOrEchoed)
{
    PianoPad pad;
    placeAsTheStripDoes (pad, 1.0f);
    PadOwner owner (pad);
    MouseDriver mouse (pad);

    // Played and shown notes interleaved, with the owner running only now and then.
    mouse.down (10, 200);
    mouse.drag (50, 200);
    pad.showNoteOn (30, 80);        // from the synthesizer: never sent back
    WidgetHarness::pumpMessages();
    mouse.up (50, 200);
    pad.showNoteOn (31, 80);
    mouse.down (90, 200);
    mouse.up (90, 200);
    mouse.down (130, 200);
    pad.showNoteOn (32, 80);
    WidgetHarness::pumpMessages();
    mouse.up (130, 200);
    WidgetHarness::pumpMessages();

    // Every note the pad started ended once; the shown notes were never ended by the pad and
    // stay lit until the synthesizer lets go of them.
    EXPECT_TRUE (owner.sounding.empty());
    EXPECT_EQ (owner.noteOns, 4);
    EXPECT_EQ (owner.noteOffs, 4);
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ (pad.keyStates[(size_t) k], k >= 30 && k <= 32 ? 80 : 0) << "key " << k;
}

// The synthesizer's notes sound on while the musician clicks the pad: its release ends only the
// keys it pressed, even one the synthesizer lit and let go of meanwhile, and never a shown key.
TEST_F (PadFixture, TheReleaseEndsOnlyTheKeysThePadPressed)
{
    PadOwner owner (pad);
    pad.showNoteOn (9, 100);          // held on the synthesizer
    mouse.down (10, 200);             // key 5
    mouse.drag (50, 200);             // key 7
    pad.showNoteOn (7, 90);           // the synthesizer plays it too: already down, unchanged
    pad.showNoteOff (7);              // and lets go of it while the mouse still holds it
    pad.showNoteOn (11, 70);          // another note shown before the release
    mouse.up (50, 200);
    WidgetHarness::pumpMessages();

    EXPECT_EQ (owner.noteOns, 2);
    EXPECT_EQ (owner.noteOffs, 2);
    EXPECT_TRUE (owner.sounding.empty());
    EXPECT_EQ (pad.keyStates[5], 0);
    EXPECT_EQ (pad.keyStates[7], 0);
    EXPECT_EQ (pad.keyStates[9], 100);
    EXPECT_EQ (pad.keyStates[11], 70);
    EXPECT_TRUE (std::none_of (pad.playedKeys.begin(), pad.playedKeys.end(), [] (bool b) { return b; }));

    // A press and release with only shown keys lit reports the press and its own release alone.
    recorder.deliver();
    mouse.click (90, 200);            // key 9 is lit: not pressed, nothing to end
    EXPECT_TRUE (recorder.deliver().empty());
    EXPECT_EQ (pad.keyStates[9], 100);
}

//==============================================================================
TEST (PianoPad, PaintsKeysUpAndDownAtBothScales)
{
    for (auto scale : { 1.0f, 978.0f / 1505.0f })
    {
        SCOPED_TRACE (scale);
        PianoPad pad;
        placeAsTheStripDoes (pad, scale);

        const auto up = WidgetHarness::paint (pad);
        const auto white = pad.getKeyBounds (7), black = pad.getKeyBounds (8);

        // Opaque, white keys light, black keys dark.
        EXPECT_TRUE (up.getPixelAt (white.getCentreX(), white.getBottom() - white.getHeight() / 3).getBrightness() > 0.7f);
        EXPECT_TRUE (up.getPixelAt (black.getCentreX(), black.getCentreY()).getBrightness() < 0.3f);
        EXPECT_EQ (up.getPixelAt (pad.getWidth() - 1, 2).getAlpha(), 255);

        pad.showNoteOn (7, 100);
        pad.showNoteOn (8, 100);
        const auto down = WidgetHarness::paint (pad);
        EXPECT_GT (WidgetHarness::countDifferences (up.getClippedImage (white), down.getClippedImage (white), 10),
                   white.getWidth() * 4);
        EXPECT_GT (WidgetHarness::countDifferences (up.getClippedImage (black), down.getClippedImage (black), 4),
                   black.getWidth() * 4);

        // Only the lit keys changed.
        const auto other = pad.getKeyBounds (21);
        EXPECT_EQ (WidgetHarness::countDifferences (up.getClippedImage (other), down.getClippedImage (other)), 0);
    }
}
