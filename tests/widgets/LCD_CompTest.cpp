/*
 * Tests the program display: the location text built from bank and slot, the split of a name into
 * two twelve-character lines, setters that send nothing, bounds under scale, the click code chosen
 * by the row of a press, and where painting lands. A click leaves its code in changeCode and sends
 * a message. The recorder's lambda reads changeCode at delivery, so two clicks before one delivery
 * yield a single message carrying the later code. The paint tests compare against the background
 * image or against a blank painting of the same display.
 */
#include <gtest/gtest.h>
#include "JuxLookAndFeel.h"
#include "LCD_Comp.h"
#include "WidgetHarness.h"
#include "WidgetImage.h"

TEST (ProgramDisplay, LocationIsBankLetterAndThreeDigitNumber)
{
    struct Case { int bank, slot; const char* text; };
    // The bank becomes a letter counted from A, and the slot plus one is padded to three digits:
    // bank 7, slot 127 gives "H:128". The pairs 8/9 and 98/99 each cross a digit count.
    const Case cases[] = {
        { 0, 0, "A:001" }, { 7, 127, "H:128" }, { 1, 8, "B:009" }, { 2, 9, "C:010" },
        { 3, 98, "D:099" }, { 4, 99, "E:100" },
    };

    LCD_Comp display;
    for (const auto& c : cases)
    {
        display.setLocation (c.bank, c.slot);
        EXPECT_EQ (display.getLocationText(), c.text);
        EXPECT_EQ (display.getBank(), c.bank);
        EXPECT_EQ (display.getSlot(), c.slot);
    }
}

TEST (ProgramDisplay, NameSplitsIntoTwoLinesOfTwelve)
{
    struct Case { const char* name; const char* line1; const char* line2; };
    const Case cases[] = {
        { "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKL", "MNOPQRSTUVWX" },
        { "Short Bass",               "Short Bass",   "" },
        { "Twelve Chars",             "Twelve Chars", "" },
        { "Thirteen Char",            "Thirteen Cha", "r" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "ABCDEFGHIJKL", "MNOPQRSTUVWX" },
        { "",                         "",             "" },
    };

    LCD_Comp display;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        display.setNameText (c.name);
        EXPECT_EQ (display.getNameLine1(), c.line1);
        EXPECT_EQ (display.getNameLine2(), c.line2);
        EXPECT_EQ (display.getFullName(), c.name);   // characters beyond 24 are kept, never shown
    }
}

TEST (ProgramDisplay, SetProgramStoresEverythingAtOnceAndSendsNothing)
{
    LCD_Comp display;
    ChangeRecorder recorder (display);
    display.setProgram (2, 41, 7, "Warm Strings Ensemble 01", "STRINGS");
    EXPECT_EQ (display.getLocationText(), "C:042");
    EXPECT_EQ (display.getNameLine1(), "Warm Strings");
    EXPECT_EQ (display.getNameLine2(), " Ensemble 01");
    EXPECT_EQ (display.getCategory(), 7);
    EXPECT_EQ (display.getCategoryText(), "STRINGS");

    display.setCategory (3, "LEADS");
    EXPECT_EQ (display.getCategory(), 3);
    EXPECT_EQ (display.getCategoryText(), "LEADS");
    EXPECT_EQ (display.getFullName(), "Warm Strings Ensemble 01");

    display.setLocation (1, 1);
    display.setNameText ("Other");
    display.setScale (10, 10, 0.8f);
    // None of these setters sends a message, setScale included.
    EXPECT_TRUE (recorder.deliver().empty());
}

TEST (ProgramDisplay, ScaleSetsSizeAtTheGivenPlace)
{
    LCD_Comp display;
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (0, 0, 123, 68));

    // Size is 123 × 68 times the scale with fractions dropped, so 123 × 0.65 = 79.95 gives 79,
    // while the position is used unscaled.
    display.setScale (456, 40, 0.65f);
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (456, 40, 79, 44));
    display.setScale (146, 16, 0.9f);
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (146, 16, 110, 61));
}

// Three bands by the y of the press, at design rows times the scale; the rows between the name
// and the category band take no click and leave the last code in place.
TEST (ProgramDisplay, ClickZonesByRowWithADeadBand)
{
    struct Case { float scale; int y; int code; };   // code 0: nothing sent
    // At scale 1, rows 0–17 give code 1, rows 18–47 give code 2, rows 48–50 send nothing and rows
    // 51 on give code 3. At 0.5 the first boundary is 18 × 0.5 = 9, and only rows 24–25 are dead.
    const Case cases[] = {
        { 1.0f, 0, 1 }, { 1.0f, 17, 1 }, { 1.0f, 18, 2 }, { 1.0f, 47, 2 },
        { 1.0f, 48, 0 }, { 1.0f, 49, 0 }, { 1.0f, 50, 0 }, { 1.0f, 51, 3 }, { 1.0f, 67, 3 },
        { 0.5f, 8, 1 }, { 0.5f, 9, 2 }, { 0.5f, 23, 2 }, { 0.5f, 24, 0 }, { 0.5f, 25, 0 }, { 0.5f, 26, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " y " + juce::String (c.y));
        LCD_Comp display;
        display.setScale (0, 0, c.scale);
        ChangeRecorder recorder (display, [&] { return display.changeCode; });
        MouseDriver mouse (display);

        display.changeCode = 77;    // an earlier click's code
        mouse.click (100, c.y);     // the x plays no part

        const auto delivered = recorder.deliver();
        if (c.code == 0)
        {
            EXPECT_TRUE (delivered.empty());
            // A dead-band press neither sends a message nor overwrites the earlier code.
            EXPECT_EQ (display.changeCode, 77);
        }
        else
        {
            EXPECT_EQ (delivered, std::vector<int> { c.code });
        }
    }
}

TEST (ProgramDisplay, TwoClicksBeforeDeliveryArriveAsOneWithTheLastCode)
{
    LCD_Comp display;
    ChangeRecorder recorder (display, [&] { return display.changeCode; });
    MouseDriver mouse (display);

    mouse.click (5, 5);
    mouse.click (5, 60);
    // The press at row 5 alone would give code 1, and the press at row 60 gives code 3.
    EXPECT_EQ (recorder.deliver(), std::vector<int> { 3 });
}

//==============================================================================
namespace
{
    // Pixels that differ between two paintings, as a bounding box.
    juce::Rectangle<int> differenceBox (const juce::Image& a, const juce::Image& b)
    {
        // The box grows from empty by each differing pixel, scanning over a's size; an empty
        // result means the two paintings match.
        juce::Rectangle<int> box;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
        return box;
    }
}

TEST (ProgramDisplayPaint, TextsLandInTheirBoxesAtBothScales)
{
    JuxLookAndFeel::SharedDefault look;

    struct Field { const char* what; std::function<void (LCD_Comp&)> set; juce::Rectangle<float> box; juce::Colour ink; };
    const Field fields[] = {
        { "name line 1", [] (LCD_Comp& d) { d.setNameText ("WWWWWW"); },                       { 12, 20, 108, 12 }, juce::Colours::black },
        { "name line 2", [] (LCD_Comp& d) { d.setNameText ("            WWWWWW"); },           { 12, 35, 108, 12 }, juce::Colours::black },
        { "location",    [] (LCD_Comp& d) { d.setLocation (7, 127); },                          { 16,  5, 104, 14 }, juce::Colours::white },
        { "category",    [] (LCD_Comp& d) { d.setCategory (1, "BASS"); },                       {  4, 50, 108, 13 }, juce::Colours::white },
    };

    for (auto s : { 1.0f, 0.65f })
    {
        for (const auto& f : fields)
        {
            SCOPED_TRACE (juce::String (s) + " " + f.what);
            LCD_Comp display;
            display.setScale (0, 0, s);
            // Painting blank first isolates the pixels that this one setter changes.
            const auto blank = WidgetHarness::paint (display);
            f.set (display);
            const auto drawn = WidgetHarness::paint (display);

            const auto box = differenceBox (blank, drawn);
            ASSERT_FALSE (box.isEmpty());
            const auto allowed = (f.box * s).toNearestInt().expanded (1);
            EXPECT_TRUE (allowed.contains (box)) << box.toString() << " in " << allowed.toString();

            // The text is drawn in its colour: the darkest or brightest changed pixel.
            float extreme = f.ink == juce::Colours::black ? 1.0f : 0.0f;
            // For black ink the loop seeks the darkest changed pixel, starting from 1; for white
            // ink it seeks the brightest, starting from 0. That pixel must be within 0.1 of the
            // ink's brightness.
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    const auto b = drawn.getPixelAt (x, y).getBrightness();
                    extreme = f.ink == juce::Colours::black ? juce::jmin (extreme, b) : juce::jmax (extreme, b);
                }
            EXPECT_NEAR (extreme, f.ink.getBrightness(), 0.1f);
        }
    }
}

TEST (ProgramDisplayPaint, FaceIsTheBackgroundOverWhite)
{
    const auto background = WidgetImage::get (WidgetImage::lcdBackground);
    ASSERT_TRUE (background.isValid());

    LCD_Comp display;
    const auto image = WidgetHarness::paint (display);

    juce::Image expected (juce::Image::ARGB, 123, 68, true, juce::SoftwareImageType());
    {
        juce::Graphics g (expected);
        g.fillAll (juce::Colours::white);
        g.drawImageAt (background, 0, 0);
    }
    EXPECT_EQ (WidgetHarness::countDifferences (image, expected, 1), 0);

    display.setScale (0, 0, 0.65f);
    const auto small = WidgetHarness::paint (display);
    EXPECT_EQ (small.getWidth(), 79);
    // At 0.65 the painting narrows to 79 pixels and stays opaque in its middle.
    EXPECT_EQ (small.getPixelAt (40, 22).getAlpha(), 255);
}

// White text on the two bands and black text on the face need dark bands and a light face
// exactly where the click zones lie.
TEST (ProgramDisplayPaint, BandsAreDarkAndTheFaceLightOnTheirRows)
{
    const auto face = WidgetImage::get (WidgetImage::lcdBackground);
    ASSERT_TRUE (face.isValid());

    // Averages brightness over the 99 pixels from x 12 to 110.
    auto rowBrightness = [&] (int y)
    {
        float sum = 0.0f;
        for (int x = 12; x < 111; ++x)
            sum += face.getPixelAt (x, y).getBrightness();
        return sum / 99.0f;
    };

    // Dark rows 5–16 and 51–62 and light rows 18–48 lie inside click zones 1, 3 and 2 at scale 1;
    // rows 17, 49 and 50 go unchecked.
    for (int y = 5; y <= 16; ++y)
        EXPECT_LT (rowBrightness (y), 0.2f) << y;
    for (int y = 18; y <= 48; ++y)
        EXPECT_GT (rowBrightness (y), 0.5f) << y;
    for (int y = 51; y <= 62; ++y)
        EXPECT_LT (rowBrightness (y), 0.2f) << y;
}
