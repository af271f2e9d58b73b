/*
 * Tests the row of four read-outs under the touch surface: its scaled bounds, what setValue and
 * setText put in each column, the timer that hides the row after the last value, which clicks send
 * a message, and what the row paints. The fixture scales the row, sets it up and gives every
 * column a prefix first. The paint tests build their own rows, because painting before setup is
 * one of the things they check. A ChangeRecorder collects the row's messages until deliver(), and
 * a MouseDriver clicks in the row's own coordinates.
 */
#include <gtest/gtest.h>
#include "JuxLabArr.h"
#include "JuxLookAndFeel.h"
#include "WidgetHarness.h"

namespace
{
    // The front panel's read-outs under the touch surface.
    struct ReadOuts : ::testing::Test
    {
        ReadOuts()
        {
            row.setScale (1.0f);
            row.setup ("Arial", 12.0f);
            const char* prefixes[] = { "X: ", "Y: ", "A: ", "G: " };
            for (int i = 0; i < 4; ++i)
                row.setPrefix (i, prefixes[i]);
        }

        JuxLabArr row;
        // Members are built in declaration order, so row must stay above the recorder and the
        // driver that are built from it.
        ChangeRecorder recorder { row };
        MouseDriver mouse { row };
    };

    // Columns of the painted row that hold any drawn pixel.
    std::vector<bool> paintedColumns (const juce::Image& image, int columns)
    {
        // Column width comes from integer division, and pixels right of width × columns are
        // skipped: 243 pixels in 4 columns gives 60 each and ignores the last 3.
        std::vector<bool> painted ((size_t) columns, false);
        const auto width = image.getWidth() / columns;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < width * columns; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    painted[(size_t) (x / width)] = true;
        return painted;
    }

    bool anyPixel (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;
        return false;
    }
}

TEST_F (ReadOuts, SitUnderTheTouchSurfaceAtEveryScale)
{
    struct Case { float scale; juce::Rectangle<int> bounds; };
    // Each case's bounds are the scale-1 bounds times the scale with fractions dropped, so 406 ×
    // 0.65 = 263.9 gives y 263.
    const Case cases[] = {
        { 1.0f,  { 647, 406, 241, 14 } },
        { 0.65f, { 420, 263, 156,  9 } },
        { 0.5f,  { 323, 203, 120,  7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        row.setScale (c.scale);
        EXPECT_EQ (row.getBounds(), c.bounds);
    }
}

TEST_F (ReadOuts, AValueShowsPrefixAndNumberInItsColumnAndKeepsTheOthers)
{
    row.setValue (10, 0);
    row.setValue (64, 1);
    EXPECT_EQ (row.getTexts(), juce::StringArray ({ "X: 10", "Y: 64", "", "" }));
    EXPECT_TRUE (row.isShown());

    // An index beyond the columns appends; a negative one changes no text.
    row.setValue (5, 9);
    row.setValue (7, -1);
    EXPECT_EQ (row.getTexts(), juce::StringArray ({ "X: 10", "Y: 64", "", "", "5" }));
    // The appended text has no prefix and adds no item, and setting values sends no message.
    EXPECT_EQ (row.getItemCount(), 4);
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST_F (ReadOuts, StayVisibleFiveHundredMillisecondsAfterTheLastValue)
{
    for (int i = 0; i < 3; ++i)
    {
        // Each value restarts the timer, so the hiding time counts from the last value.
        row.setValue (i, i);
        EXPECT_TRUE (row.isTimerRunning());
        EXPECT_EQ (row.getTimerInterval(), JuxLabArr::showTimeMs);
        EXPECT_TRUE (row.isShown());
    }

    // One tick both hides the row and stops the timer.
    EXPECT_TRUE (WidgetHarness::fireTimer (row));
    EXPECT_FALSE (row.isShown());
    EXPECT_FALSE (row.isTimerRunning());

    // The texts stay while hidden and show again with the next value.
    EXPECT_EQ (row.getTexts()[2], "A: 2");
}

TEST_F (ReadOuts, TextGoesToColumnZeroWithoutShowingTheRow)
{
    // setText replaces column 0 whole, prefix included, without showing the row or starting the
    // timer.
    row.setText ("*12 | 64");
    EXPECT_EQ (row.getTexts()[0], "*12 | 64");
    EXPECT_FALSE (row.isShown());
    EXPECT_FALSE (row.isTimerRunning());

    row.setValue (3, 3);
    EXPECT_TRUE (row.isShown());
    EXPECT_EQ (row.getTexts()[0], "*12 | 64");
}

TEST_F (ReadOuts, AClickInsideSendsAPlainMessageButNotOnTheTopOrLeftEdge)
{
    struct Case { int x, y; int messages; };
    // At 241 × 14, x 240 and y 13 are the last pixels inside the row; column 0 and row 0 are the
    // edges that send nothing.
    const Case cases[] = {
        { 1, 1, 1 }, { 120, 7, 1 }, { 240, 13, 1 },
        { 0, 7, 0 }, { 120, 0, 0 }, { 241, 7, 0 }, { 120, 14, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        mouse.click (c.x, c.y);
        EXPECT_EQ (recorder.deliver().size(), (size_t) c.messages);
    }
}

TEST (ReadOutsPaint, NothingBeforeSetupOrWhileHidden)
{
    JuxLookAndFeel::SharedDefault look;
    JuxLabArr row;
    // The row is scaled but not set up, so it has no columns yet.
    row.setScale (1.0f);

    // No columns yet: a value shows nothing and divides nothing.
    row.setValue (64, 1);
    EXPECT_FALSE (anyPixel (WidgetHarness::paint (row)));

    row.setup ("Arial", 12.0f);
    row.setValue (64, 1);
    EXPECT_TRUE (anyPixel (WidgetHarness::paint (row)));

    WidgetHarness::fireTimer (row);
    EXPECT_FALSE (anyPixel (WidgetHarness::paint (row)));
}

TEST (ReadOutsPaint, EachTextIsCentredInItsOwnColumnAtBothScales)
{
    JuxLookAndFeel::SharedDefault look;

    for (auto s : { 1.0f, 0.65f })
    {
        SCOPED_TRACE (s);
        JuxLabArr row;
        row.setScale (s);
        row.setup ("Arial", 12.0f);
        row.setPrefix (1, "Y: ");
        row.setValue (64, 1);

        const auto image = WidgetHarness::paint (row);
        EXPECT_EQ (paintedColumns (image, 4), (std::vector<bool> { false, true, false, false }));

        // Centred: the ink's span has its middle at the column's middle.
        const auto column = image.getWidth() / 4;
        // If no pixel passes the alpha test, right stays below left and the ASSERT ends the case.
        int left = image.getWidth(), right = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = column; x < 2 * column; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        ASSERT_GE (right, left);
        // right is inclusive, hence the +1; the target of 1.5 columns is the middle of column 1,
        // for example 90 for 60-pixel columns.
        EXPECT_NEAR ((float) (left + right + 1) / 2.0f, (float) column * 1.5f, 1.5f);

        row.setValue (127, 3);
        EXPECT_EQ (paintedColumns (WidgetHarness::paint (row), 4), (std::vector<bool> { false, true, false, true }));
    }
}
