#include <gtest/gtest.h>
#include "DialogTestSupport.h"
#include "AutoBank.h"
#include "JuxLookAndFeel.h"
#include "ProgBar.h"
#include "RenameCnt.h"

TEST (ProgressBox, CentresItsBoxInTheCoveredArea)
{
    ProgBar box (1505, 739);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 1505, 739));
    EXPECT_EQ (box.getBoxBounds(), juce::Rectangle<int> (552, 349, 400, 40));
    EXPECT_EQ (box.getTrack().getBounds(), juce::Rectangle<int> (552, 349, 384, 24));
    EXPECT_EQ (box.getBar().getBounds(), juce::Rectangle<int> (552, 349, 0, 24));
    EXPECT_EQ (box.getStatusLabel().getBounds(), juce::Rectangle<int> (944, 349, 88, 24));
    EXPECT_EQ (box.getCancelButton().getBounds(), juce::Rectangle<int> (871, 389, 60, 24));
    EXPECT_EQ (box.getCancelButton().id, 1113);
    EXPECT_EQ (box.getCancelButton().getText(), "CANCEL");
    EXPECT_EQ (box.getProgress(), 0);
    EXPECT_EQ (box.getStatusLabel().getText(), "-");
}

TEST (ProgressBox, ProgressIsClampedToOneHundredAndTwentySevenSteps)
{
    struct Case { int value; int steps; };
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 64, 64 }, { 127, 127 }, { 128, 127 }, { 200, 127 }, { -5, 0 } };

    ProgBar box (1505, 739);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        box.setProgress (c.value, "C:" + juce::String (c.value));
        EXPECT_EQ (box.getProgress(), c.steps);
        EXPECT_EQ (box.getBar().getBounds(), juce::Rectangle<int> (552, 349, 3 * c.steps, 24));
        EXPECT_EQ (box.getTrack().getWidth(), 384);
        EXPECT_EQ (box.getStatusLabel().getText(), "C:" + juce::String (c.value));
        EXPECT_EQ (box.getStatusText(), "C:" + juce::String (c.value));
    }
}

TEST (ProgressBox, CancelReachesTheOwnerAndCloseHides)
{
    ProgBar box (800, 600);
    ChangeRecorder owner (box.getCancelButton());
    DialogTest::clickButton (box.getCancelButton());
    EXPECT_EQ (owner.callbacks(), 1);

    box.setVisible (true);
    box.close();
    EXPECT_FALSE (box.isVisible());
}

TEST (ProgressBox, PaintsTheDimmedAreaTrackAndBar)
{
    JuxLookAndFeel::SharedDefault look;
    ProgBar box (1505, 739);
    box.setProgress (64, "C:17");
    const auto image = DialogTest::paintOverBackdrop (box, "progress_box");

    // Dimmed outside the box, the bar's colour at its start, the track's colour past the bar.
    const auto dimmed = image.getPixelAt (10, 10);
    EXPECT_LT (dimmed.getBrightness(), juce::Colour (0xff707478).getBrightness());
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 552 + 4, 349 + 4, 180, 16 }));
    const auto barPixel = image.getPixelAt (552 + 96, 349 + 12);
    const auto trackPixel = image.getPixelAt (552 + 300, 349 + 12);
    EXPECT_GT (barPixel.getBlue(), barPixel.getRed() + 60);        // the blue bar
    EXPECT_LT (std::abs (trackPixel.getBlue() - trackPixel.getRed()), 40);   // the grey track
}

//==============================================================================
TEST (RenameBox, SitsOverTheProgramDisplayWithItsFieldsAndButtons)
{
    RenameCnt box ("Warm Strings", "Layer 2");
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (146, 16, 120, 62));
    EXPECT_EQ (box.getFirstField().getBounds(), juce::Rectangle<int> (0, 0, 120, 20));
    EXPECT_EQ (box.getSecondField().getBounds(), juce::Rectangle<int> (0, 20, 120, 20));
    EXPECT_EQ (box.getOkButton().getBounds(), juce::Rectangle<int> (70, 42, 50, 18));
    EXPECT_EQ (box.getCancelButton().getBounds(), juce::Rectangle<int> (0, 42, 50, 18));
    EXPECT_EQ (box.getOkButton().id, 1111);
    EXPECT_EQ (box.getCancelButton().id, 1113);
    EXPECT_EQ (box.getFirstField().getText(), "Warm Strings");
    EXPECT_EQ (box.getSecondField().getText(), "Layer 2");
    EXPECT_FALSE (box.getFirstField().isMultiLine());
    EXPECT_FALSE (box.getFirstField().isReadOnly());
}

// Each field holds at most twelve characters that a name can store, however they arrive.
TEST (RenameBox, FieldsHoldAtMostTwelveCharacters)
{
    RenameCnt box ("ABCDEFGHIJKLMNOP", "0123456789abcdef");
    EXPECT_EQ (box.getFirstField().getText(), "ABCDEFGHIJKL");
    EXPECT_EQ (box.getSecondField().getText(), "0123456789ab");

    auto& field = box.getSecondField();
    field.setText ("Eleven char", false);
    field.moveCaretToEnd();
    field.insertTextAtCaret ("!");
    EXPECT_EQ (field.getText(), "Eleven char!");
    field.insertTextAtCaret ("?");   // the 13th character is refused
    EXPECT_EQ (field.getText(), "Eleven char!");

    field.setText ({}, false);
    field.insertTextAtCaret (juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 #$%&*()+=-_/"));   // the accents refused, the rest cut at 12
    EXPECT_EQ (field.getText(), "t #$%&*()+=-");
}

// A name stores the characters 20 to 127 and nothing else: the fields refuse the others as they
// are typed or pasted, and show a name handed in as it will be written, with a space for each.
TEST (RenameBox, FieldsTakeOnlyWhatANameCanStore)
{
    struct Case { const char* typed; const char* kept; };
    const Case cases[] = {
        { "Caf\xc3\xa9 Pad", "Caf Pad" },
        { "\xe2\x82\xac 5 \xc2\xb5s", " 5 s" },
        { "Tab\tCR\r", "TabCR" },
        { "~ Bass ~", "~ Bass ~" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        RenameCnt box ({}, {});
        box.getFirstField().insertTextAtCaret (juce::String::fromUTF8 (c.typed));
        EXPECT_EQ (box.getFirstField().getText(), c.kept);
    }

    RenameCnt handedIn (juce::String::fromUTF8 ("Caf\xc3\xa9 Pad"), juce::String::fromUTF8 ("\xe2\x82\xac Bells"));
    EXPECT_EQ (handedIn.getFirstField().getText(), "Caf  Pad");
    EXPECT_EQ (handedIn.getSecondField().getText(), "  Bells");
}

namespace
{
    /** True when the name setters keep the character at every one of a name's 24 places and a
        panel dump of that name comes back with the same character at every place. */
    bool keptAndCarriedByADump (juce::juce_wchar c)
    {
        const auto name = juce::String::repeatedString (juce::String::charToString (c), 24);
        AutoBank sent (0), back (0);
        sent.setEditName (name);

        if (sent.getEditName() != name)
            return false;

        const auto dump = sent.buildEditPanelDump (0);
        back.loadEditFromDump (AutoBank::ByteArray (static_cast<const juce::uint8*> (dump.getData()), (int) dump.getSize()));
        return back.getEditName() == name;
    }
}

// The fields take, typed or pasted, exactly the characters that a dump carries back unchanged at
// every place of a name; a name handed in shows every other character as a space.
TEST (RenameBox, FieldsTakeEveryCharacterADumpCarriesAndNoOther)
{
    for (juce::juce_wchar c = 1; c < 0x200; ++c)
    {
        SCOPED_TRACE ("code " + juce::String ((int) c));
        const auto text = juce::String::charToString (c);
        const auto carried = keptAndCarriedByADump (c);

        RenameCnt box ({}, {});
        box.getFirstField().insertTextAtCaret (text);
        EXPECT_EQ (box.getFirstField().getText(), carried ? text : juce::String());

        RenameCnt handedIn (text, {});
        EXPECT_EQ (handedIn.getFirstField().getText(), carried ? text : juce::String (" "));
    }
}

TEST (RenameBox, Paints)
{
    JuxLookAndFeel::SharedDefault look;
    RenameCnt box ("Warm Strings", "Layer 2");
    const auto image = DialogTest::paintOverBackdrop (box, "rename_box");
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 0, 0, 120, 40 }));
    EXPECT_EQ (image.getPixelAt (60, 41).getARGB(), 0xff221414u);   // the box's own fill between field and buttons
}
