/*
 * Checks JuxBut and JuxLabel per style: colours and font height after setup, which styles build an
 * inner framework button, what a press or hover delivers to the owner, and what paint draws. Each
 * Button bundles a JuxBut placed by setup with a ChangeRecorder that reads changeCode at delivery
 * and a MouseDriver that feeds it events. Drawing tests compare a paint against frameInto, which
 * copies one frame of an embedded widget image onto a blank canvas. Each test runs while the
 * fixture holds a JuxLookAndFeel::SharedDefault.
 */
#include <gtest/gtest.h>
#include "JuxBut.h"
#include "JuxLabel.h"
#include "JuxLookAndFeel.h"
#include "WidgetChangeCode.h"
#include "WidgetHarness.h"
#include "WidgetImage.h"

namespace
{
    using Codes = std::vector<int>;

    // Member order matters: but is declared first, so it is fully built before owner and mouse are
    // handed a reference to it.
    struct Button
    {
        // Defaults give id 1, the caption "Text" and an 80 x 20 button placed at (10, 10).
        Button (int style, int id = 1, const juce::String& text = "Text", int w = 80, int h = 20)
            : but (text, id, style)
        {
            but.setup (10, 10, w, h);
        }

        JuxBut but;
        ChangeRecorder owner { but, [this] { return but.changeCode; } };
        MouseDriver mouse { but };
    };

    class JuxButTest : public ::testing::Test
    {
        JuxLookAndFeel::SharedDefault look;
    };

    // Builds the reference image for a drawing test: frame f of the strip is stretched into dest
    // on a transparent w x h canvas.
    juce::Image frameInto (WidgetImage::Id id, int frame, juce::Rectangle<int> dest, int w, int h)
    {
        const auto& recipe = WidgetImage::recipe (id);
        juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // The source starts at frame * step and its width is clipped to what the strip still
        // holds, so a last frame that would reach past the right edge reads only existing pixels;
        // with a step of 20, a frame width of 20 and a strip 39 wide, frame 1 reads 19 columns
        // from x 20.
        g.drawImage (WidgetImage::get (id), dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(),
                     frame * recipe.step, 0, juce::jmin (recipe.frameWidth, recipe.width - frame * recipe.step), recipe.frameHeight);
        return image;
    }
}

TEST_F (JuxButTest, ConstructionAndSetupGiveEveryMemberAValue)
{
    // Style 42 has no special meaning here; without setup the button still has a zero code, a
    // positive font height and no inner button.
    JuxBut plain ("A", 3, 42);
    EXPECT_FALSE (plain.toggled);
    EXPECT_FALSE (plain.isDown());
    EXPECT_EQ (plain.changeCode, 0);
    EXPECT_GT (plain.fontHeight, 0.0f);
    EXPECT_EQ (plain.getInnerButton(), nullptr);

    struct Case { int style; juce::uint32 text, textDown, face; float font; };
    // A face of 0 in the table means the case does not check the face colour.
    const Case cases[] = {
        { ButtonStyle::checkBox,     0xffffffff, 0xfff0f0f0, 0xff202d31, 13 },
        { ButtonStyle::darkBevelled, 0xffffffff, 0xffffffff, 0xff202d31, 13 },
        { ButtonStyle::orangeText,   0xff000000, 0xffffffff, 0,          12 },
        { ButtonStyle::dialog,       0xff000000, 0xffffffff, 0,          13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        Button b (c.style);
        EXPECT_EQ (b.but.textColour, juce::Colour (c.text));
        EXPECT_EQ (b.but.textDownColour, juce::Colour (c.textDown));
        if (c.face != 0)
        {
            EXPECT_EQ (b.but.faceColour, juce::Colour (c.face));
        }
        EXPECT_EQ (b.but.fontHeight, c.font);
        EXPECT_EQ (b.but.getInnerButton() != nullptr, ButtonStyle::hasInnerButton (c.style));
    }

    Button dialog (ButtonStyle::dialog, 1, "OK", 90, 24);
    ASSERT_NE (dialog.but.getInnerButton(), nullptr);
    // The inner button fills the JuxBut's own area at (0, 0) while the JuxBut itself sits at (10,
    // 10).
    EXPECT_EQ (dialog.but.getInnerButton()->getBounds(), juce::Rectangle<int> (0, 0, 90, 24));
    EXPECT_EQ (dialog.but.getInnerButton()->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff505050));
    EXPECT_EQ (dialog.but.getBounds(), juce::Rectangle<int> (10, 10, 90, 24));
}

TEST_F (JuxButTest, DefaultPressReportsAndShowsDownUntilRelease)
{
    // 42 and 180 are not named styles and take the default press handling as well.
    for (auto style : { ButtonStyle::darkBevelled, ButtonStyle::smallPush, ButtonStyle::tab,
                        ButtonStyle::outlinedBox, 42, 180 })
    {
        SCOPED_TRACE (style);
        Button b (style);
        b.mouse.down (5, 5);
        EXPECT_TRUE (b.but.isDown());
        // The press alone delivers code 0; the release that follows delivers nothing and leaves
        // toggled false.
        EXPECT_EQ (b.owner.deliver(), Codes { 0 });
        b.mouse.up (5, 5);
        EXPECT_FALSE (b.but.isDown());
        EXPECT_TRUE (b.owner.deliver().empty());
        EXPECT_FALSE (b.but.toggled);
    }
}

TEST_F (JuxButTest, PinTogglesOnPressWithOneDeliveredNotification)
{
    Button pin (ButtonStyle::pinToggle);
    bool toggledAtDelivery = false;
    // A second recorder samples toggled at delivery, proving the state flips before the owner is
    // told.
    ChangeRecorder reader (pin.but, [&] { toggledAtDelivery = pin.but.toggled; return 0; });

    pin.mouse.down (3, 10);
    EXPECT_EQ (pin.owner.deliver().size(), 1u);
    EXPECT_TRUE (toggledAtDelivery);
    EXPECT_TRUE (pin.but.isDown());
    pin.mouse.up (3, 10);

    // A second full click flips the pin back to off.
    pin.mouse.click (3, 10);
    pin.owner.deliver();
    EXPECT_FALSE (pin.but.toggled);
}

TEST_F (JuxButTest, CheckBoxTakesOnlyPressesOnItsBox)
{
    Button check (ButtonStyle::checkBox);

    // In an 80-wide check box a press at x 30 lies outside the box and is ignored entirely, while
    // x 25 lies inside it.
    check.mouse.click (30, 5);
    EXPECT_TRUE (check.owner.deliver().empty());
    EXPECT_FALSE (check.but.isDown());
    EXPECT_FALSE (check.but.toggled);

    check.mouse.down (25, 5);
    EXPECT_TRUE (check.but.isDown());
    EXPECT_TRUE (check.but.toggled);   // already new when the owner reads it
    EXPECT_EQ (check.owner.deliver(), Codes { 0 });
    check.mouse.up (25, 5);
    EXPECT_TRUE (check.but.toggled);
    EXPECT_FALSE (check.but.isDown());
}

TEST_F (JuxButTest, HoverCodesOnlyForId777)
{
    // Only the hover id turns entering and leaving into codes of their own.
    Button hover (ButtonStyle::outlinedBox, WidgetChangeCode::hoverButtonId);
    hover.mouse.enter (4, 4);
    EXPECT_EQ (hover.owner.deliver(), Codes { WidgetChangeCode::pointerEntered });
    hover.mouse.exit (90, 4);
    EXPECT_EQ (hover.owner.deliver(), Codes { WidgetChangeCode::pointerLeft });

    // A click is a plain notification: the code stays what the last hover left.
    hover.mouse.click (4, 4);
    // The click's delivery carries the code left by the last exit, because a click does not reset
    // changeCode.
    EXPECT_EQ (hover.owner.deliver(), Codes { WidgetChangeCode::pointerLeft });

    Button other (ButtonStyle::outlinedBox, 776);
    other.mouse.enter (4, 4);
    other.mouse.exit (90, 4);
    // With any other id hovering delivers nothing and changeCode keeps its initial 0.
    EXPECT_TRUE (other.owner.deliver().empty());
    EXPECT_EQ (other.but.changeCode, 0);
}

TEST_F (JuxButTest, InnerButtonStylesReportTheInnerClickAndNeverShowDown)
{
    for (auto style : { ButtonStyle::orangeText, ButtonStyle::orangeCheck, ButtonStyle::dialog })
    {
        SCOPED_TRACE (style);
        Button b (style);
        // Presses on the outer JuxBut neither show down nor notify; only a click on the inner
        // button reports.
        b.mouse.down (5, 5);
        EXPECT_FALSE (b.but.isDown());
        b.mouse.up (5, 5);
        EXPECT_TRUE (b.owner.deliver().empty());

        b.but.getInnerButton()->triggerClick();
        EXPECT_EQ (b.owner.deliver(), Codes { 0 });
        EXPECT_FALSE (b.but.isDown());
    }
}

TEST_F (JuxButTest, ImageStylesDrawTheirFrames)
{
    struct Case { int style; WidgetImage::Id id; int w, h; };
    for (const auto& c : { Case { ButtonStyle::smallPush, WidgetImage::smallPushButton, 90, 20 },
                           Case { ButtonStyle::tab, WidgetImage::tabButton, 71, 24 } })
    {
        SCOPED_TRACE (c.style);
        Button b (c.style, 1, {}, c.w, c.h);
        // Up draws frame 0 and pressed draws frame 1, each stretched over the whole button.
        EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (b.but),
                                                    frameInto (c.id, 0, { 0, 0, c.w, c.h }, c.w, c.h)), 0);
        b.mouse.down (5, 5);
        EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (b.but),
                                                    frameInto (c.id, 1, { 0, 0, c.w, c.h }, c.w, c.h)), 0);
    }

    // Without a caption the pin draws only its lamp, unstretched and centred vertically.
    Button pin (ButtonStyle::pinToggle, 1, {}, 160, 20);
    // The pin lamp is 9 pixels high, so in a 20-high button it sits at y (20 - 9) / 2 = 5 in
    // integer terms, at its own 14 x 9 size.
    pin.but.textColour = juce::Colours::red;
    pin.but.toggled = true;
    EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (pin.but),
                                                frameInto (WidgetImage::pinToggle, 1, { 0, 5, 14, 9 }, 160, 20)), 0);

    // With one, the caption is drawn to its right.
    pin.but.setText ("Use Loaded Data");
    const auto captioned = WidgetHarness::paint (pin.but);
    // The caption area from x 22 on must carry more than 20 pixels that differ from an empty
    // canvas.
    EXPECT_GT (WidgetHarness::countDifferences (captioned.getClippedImage ({ 22, 0, 138, 20 }),
                                                juce::Image (juce::Image::ARGB, 138, 20, true)), 20);
}

TEST_F (JuxButTest, BevelledAndBoxStylesDrawTheirColours)
{
    Button bevel (ButtonStyle::darkBevelled, 1, {}, 40, 20);
    bevel.but.upperEdgeColour = juce::Colours::white;
    bevel.but.lowerEdgeColour = juce::Colours::blue;

    auto up = WidgetHarness::paint (bevel.but);
    // Up, the face is the fixed dark colour, the top and left edges take the upper colour, and the
    // bottom and right edges take the lower one.
    EXPECT_EQ (up.getPixelAt (20, 10), juce::Colour (0xff202d31));
    EXPECT_EQ (up.getPixelAt (20, 0), juce::Colours::white);    // top edge in the upper colour
    EXPECT_EQ (up.getPixelAt (0, 10), juce::Colours::white);
    EXPECT_EQ (up.getPixelAt (20, 19), juce::Colours::blue);    // bottom edge in the lower colour
    EXPECT_EQ (up.getPixelAt (39, 10), juce::Colours::blue);

    bevel.mouse.down (5, 5);
    auto down = WidgetHarness::paint (bevel.but);
    // Pressed, the face darkens and the two edge colours swap sides.
    EXPECT_EQ (down.getPixelAt (20, 10), juce::Colour (0xff040405));
    EXPECT_EQ (down.getPixelAt (20, 0), juce::Colours::blue);
    EXPECT_EQ (down.getPixelAt (39, 10), juce::Colours::white);

    Button box (ButtonStyle::outlinedBox, 1, {}, 40, 20);
    auto boxImage = WidgetHarness::paint (box.but);
    EXPECT_EQ (boxImage.getPixelAt (0, 0), juce::Colour (0xff9f9f9f));
    EXPECT_EQ (boxImage.getPixelAt (20, 10), juce::Colours::black);

    // Style 180 draws nothing at all, even with a caption.
    Button nothing (180, 1, "Hidden", 40, 20);
    EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (nothing.but),
                                                juce::Image (juce::Image::ARGB, 40, 20, true)), 0);
}

//==============================================================================
TEST_F (JuxButTest, LabelReportsClicksInsideItsEdgeLines)
{
    JuxLabel label;
    label.setup ("CH 1", "Arial", 12);
    label.setBounds (0, 0, 60, 14);
    ChangeRecorder owner (label);
    MouseDriver mouse (label);

    struct Case { int x, y; bool reports; };
    // The outermost row and column (0 and 59 or 13) and points outside the 60 x 14 bounds do not
    // report; points one pixel in do.
    for (const auto& c : { Case { 0, 5, false }, Case { 5, 0, false }, Case { 1, 1, true },
                           Case { 59, 13, true }, Case { 60, 5, false }, Case { 5, 14, false } })
    {
        SCOPED_TRACE (juce::String::formatted ("%d,%d", c.x, c.y).toStdString());
        mouse.down (c.x, c.y);
        mouse.up (c.x, c.y);
        // The enter after each click must add nothing, so each case delivers either exactly one
        // report or none.
        mouse.enter (c.x, c.y);
        EXPECT_EQ (owner.deliver().size(), c.reports ? 1u : 0u);
    }
}

TEST_F (JuxButTest, LabelDrawsFillOutlineAndText)
{
    JuxLabel label;
    label.setup ({}, "Arial", 12);
    label.setBounds (0, 0, 60, 14);
    EXPECT_EQ (label.getColourMode(), JuxLabel::textOnly);
    // With no text and no colours set, the label draws nothing.
    EXPECT_EQ (WidgetHarness::countDifferences (WidgetHarness::paint (label), juce::Image (juce::Image::ARGB, 60, 14, true)), 0);

    label.setColours (juce::Colours::black, juce::Colour (0xff9f9f9f));
    EXPECT_EQ (label.getColourMode(), JuxLabel::filledAndOutlined);
    const auto empty = WidgetHarness::paint (label);
    // setColours takes the fill first and the outline second: the corner pixel is the outline, the
    // centre the fill.
    EXPECT_EQ (empty.getPixelAt (0, 0), juce::Colour (0xff9f9f9f));
    EXPECT_EQ (empty.getPixelAt (30, 7), juce::Colours::black);

    label.setText ("CH 16");
    EXPECT_GT (WidgetHarness::countDifferences (WidgetHarness::paint (label), empty), 10);
}

TEST_F (JuxButTest, BoldCaptionsAreWiderThanRegular)
{
    auto inkWidth = [] (int style)
    {
        JuxLabel label;
        // Lower case: the design face gives many capitals and all digits the same advance in bold.
        label.setup ("Use Loaded Data", "Arial", 16);
        label.setFontStyle (style);
        label.setJustification (juce::Justification::centredLeft);
        label.setBounds (0, 0, 200, 20);
        const auto image = WidgetHarness::paint (label);
        // With left justification the rightmost column holding ink above alpha 64 measures the
        // caption's drawn width.
        int right = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                    right = juce::jmax (right, x);
        return right;
    };

    EXPECT_GT (inkWidth (juce::Font::bold), inkWidth (juce::Font::plain) + 3);
}

//==============================================================================
// The check box styles draw the check picture of their state at their own place: the plain
// check box at (2, 5), the check over a framework button at 4 and centred vertically.
TEST_F (JuxButTest, CheckPicturesSitWhereTheirStylePutsThem)
{
    struct Case { int style; int w, h; juce::Rectangle<int> place; };
    const Case cases[] = {
        { ButtonStyle::checkBox,    80, 20, { 2, 5, 15, 11 } },
        { ButtonStyle::orangeCheck, 80, 20, { 4, 4, 15, 11 } },
        { ButtonStyle::orangeCheck, 80, 27, { 4, 8, 15, 11 } },
    };

    // Off and on renders are compared pixel by pixel; each change must fall inside the picture's
    // place. Vertical centring of the 11-high picture gives y 4 at height 20 ((20 - 11) / 2 = 4.5,
    // truncated) and y 8 at height 27.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + " h " + juce::String (c.h));
        Button b (c.style, 1, {}, c.w, c.h);
        const auto off = WidgetHarness::paint (b.but);
        b.but.toggled = true;
        const auto on = WidgetHarness::paint (b.but);

        // Only the check changes with the state, and only inside its place.
        int inside = 0, outside = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (off.getPixelAt (x, y) != on.getPixelAt (x, y))
                    ++(c.place.contains (x, y) ? inside : outside);
        EXPECT_GT (inside, 10);
        EXPECT_EQ (outside, 0);

        // The plain style draws nothing else: each state is exactly its picture.
        if (c.style == ButtonStyle::checkBox)
        {
            EXPECT_EQ (WidgetHarness::countDifferences (off, frameInto (WidgetImage::checkBoxOff, 0, c.place, c.w, c.h)), 0);
            EXPECT_EQ (WidgetHarness::countDifferences (on, frameInto (WidgetImage::checkBoxOn, 0, c.place, c.w, c.h)), 0);
        }
    }
}
