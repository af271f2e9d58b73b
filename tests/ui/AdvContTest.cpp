/*
 * Checks the advanced settings panel against a reference table kept apart from the panel's own
 * layout. The panel holds 114 controls indexed by parameter number. Only 0–16 and 67–113 are its
 * own controls; the rest are hidden value holders that keep the array indexed. Further tests cover
 * refresh (values held at each control's range, envelopes fed from high bytes, keyboard switches
 * not reloaded), a step button that wraps at its maximum, painted colours, and a check that no
 * legend lies under a shown control. Mouse input and change delivery go through WidgetHarness.
 */
#include <gtest/gtest.h>
#include "AdvCont.h"
#include "ControlKind.h"
#include "JuxLookAndFeel.h"
#include "PanelTestSupport.h"
#include "ParDes.h"
#include "WidgetChangeCode.h"
#include "WidgetHarness.h"

namespace
{
    // For example, 16 and 67 are panel controls, while 17 through 66 are the front panel's
    // parameters: 40 gives false.
    bool isPanelControl (int i) { return (i >= 0 && i <= 16) || (i >= 67 && i <= 113); }

    // hidden means the control must not be visible. notPlaced controls have empty bounds yet still
    // report visible, as the check below expects.
    enum Shown { shown, hidden, notPlaced };
    // kind and textKind are compared as plain ints with the panel's getKind and textKind; each
    // bounds value is in panel coordinates.
    struct Row { int index; const char* name; int kind, minValue, maxValue, textKind; juce::Rectangle<int> bounds; Shown shown; };

    // The advanced panel as the synthesizer's settings are laid out on it: every control with
    // its name (slips included), kind, range, value texts and place. Kept apart from the panel's
    // own layout, so that two fields swapped there, or a pot map in the wrong storage order, fail.
    const Row advancedPanel[] = {
        {   0, "Pot Map 1 Src",     100, 0,    39,   0, { 354, 213, 127, 18 }, shown },
        {   1, "Pot Map 1 Dst",     100, 0,    39,   0, { 354, 253, 127, 18 }, shown },
        {   2, "Pot Map 1 dir",     200, 0,     1,  82, { 354, 278,  60, 16 }, shown },
        {   3, "Pot Map 1 amt",     200, 0,     3,   3, { 421, 278,  60, 16 }, shown },
        {   4, "Pot Map 2 Src",     100, 0,    39,   0, { 354, 313, 127, 18 }, shown },
        {   5, "Pot Map 2dir",      200, 0,     1,  82, { 354, 378,  60, 16 }, shown },
        {   6, "Pot Map 2Dst",      100, 0,    39,   0, { 354, 353, 127, 18 }, shown },
        {   7, "Pot Map 2amt",      200, 0,     3,   3, { 421, 378,  60, 16 }, shown },
        {   8, "Pot Map 3Src",      100, 0,    39,   0, { 515, 213, 127, 18 }, shown },
        {   9, "Pot Map 3dir",      200, 0,     1,  82, { 515, 278,  60, 16 }, shown },
        {  10, "Pot Map 3Dst",      100, 0,    39,   0, { 515, 253, 127, 18 }, shown },
        {  11, "Pot Map 3amt",      200, 0,     3,   3, { 582, 278,  60, 16 }, shown },
        {  12, "Pot Map 4Src",      100, 0,    39,   0, { 515, 313, 127, 18 }, shown },
        {  13, "Pot Map 4dir",      200, 0,     1,  82, { 515, 378,  60, 16 }, shown },
        {  14, "Pot Map 4Dst",      100, 0,    39,   0, { 515, 353, 127, 18 }, shown },
        {  15, "Pot Map 4amt",      200, 0,     3,   3, { 582, 378,  60, 16 }, shown },
        {  16, "Pre Ptcb Up Amt",   201, 0, 65535,  16, { 670, 444,  60, 15 }, hidden },
        {  67, "Release on/off",      0, 0,     1,  58, {   0,   0,   0,  0 }, notPlaced },
        {  68, "Glide on/off",        0, 0,     1,  58, {   0,   0,   0,  0 }, notPlaced },
        {  69, "Wheel Src PGM",     100, 0,     7,  69, {  38, 253, 127, 18 }, shown },
        {  70, "Wheel Dst PGM",     100, 0,     7,  70, {  38, 293, 127, 18 }, shown },
        {  71, "Pedal Src PGM",     100, 0,     7,  69, { 199, 253, 127, 18 }, shown },
        {  72, "Pedal Dst PGM",     100, 0,     7,  70, { 199, 293, 127, 18 }, shown },
        {  73, "- not used -",        0, 0,    10,   0, {   0,   0,   0,  0 }, notPlaced },
        {  74, "A-Pole",              0, 0,     3,  74, {   0,   0,   0,  0 }, notPlaced },
        {  75, "B-Pole",              0, 0,     3,  74, {   0,   0,   0,  0 }, notPlaced },
        {  76, "KBD Mode",          100, 0,     3,  76, { 670, 324, 127, 18 }, shown },
        {  77, "Single/Multi",      200, 0,     1,  77, { 704, 364,  60, 16 }, shown },
        {  78, "TS Mod Bus",        200, 0,     1,  58, { 861, 324,  60, 16 }, shown },
        {  79, "TS Global",         200, 0,     1,  58, { 861, 364,  60, 16 }, shown },
        {  80, "TS X Dst No",       100, 0,    31,  80, { 670,  54, 127, 18 }, shown },
        {  81, "TS Xamt",           200, 0,     3,  81, { 737, 119,  60, 16 }, shown },
        {  82, "TS X Direction",    200, 0,     1,  82, { 670, 119,  60, 16 }, shown },
        {  83, "TS X Ctrl No",      100, 0,   127,  83, { 670,  94, 127, 18 }, shown },
        {  84, "TS Y Dst No",       100, 0,    31,  80, { 670, 154, 127, 18 }, shown },
        {  85, "TS Y Amt",          200, 0,     3,  81, { 737, 219,  60, 16 }, shown },
        {  86, "TS Y Direction",    200, 0,     1,  82, { 670, 219,  60, 16 }, shown },
        {  87, "TS Y Ctrl No",      100, 0,   127,  83, { 670, 194, 127, 18 }, shown },
        {  88, "TS A Dst No",       100, 0,    31,  80, { 831,  54, 127, 18 }, shown },
        {  89, "TS A Amt",          200, 0,     3,  81, { 898, 119,  60, 16 }, shown },
        {  90, "TS A Direction",    200, 0,     1,  82, { 831, 119,  60, 16 }, shown },
        {  91, "TS A Ctrl No",      100, 0,   127,  83, { 831,  94, 127, 18 }, shown },
        {  92, "TS Gate Dst",       100, 0,    13,  92, { 831, 154, 127, 18 }, shown },
        {  93, "TS Gate Direction", 200, 0,     1,  82, { 898, 219,  60, 16 }, shown },
        {  94, "TS G Cnrl",         100, 0,   127,  83, { 831, 194, 127, 18 }, shown },
        {  95, "Clock Divider",     201, 2,    96,  17, {  68, 213,  67, 18 }, shown },
        {  96, "F Gate Src",        100, 0,     6,  96, { 199,  39, 127, 18 }, shown },
        {  97, "A Gate Src",        100, 0,     6,  96, { 515,  39, 127, 18 }, shown },
        {  98, "Bus PGM Shape 1",   100, 0,    42,  98, {  38, 333, 127, 18 }, shown },
        {  99, "Shape 1 Fixed v",   201, 0,   127,  99, {  38, 376,  60, 15 }, shown },
        { 100, "Bus PGM Shape 2",   100, 0,    42,  98, { 199, 333, 127, 18 }, shown },
        { 101, "Shape 2 Fixed v",   201, 0,   127,  99, { 199, 376,  60, 15 }, shown },
        { 102, "Ptcb Up Amt",       100, 0,    10, 102, { 670, 404, 127, 18 }, shown },
        { 103, "Ptcb Dn Amt",       100, 0,    10, 102, { 831, 404, 127, 18 }, shown },
        { 104, "Pre Ptcb Dn Amt",   201, 0, 65535,  16, { 831, 444,  60, 15 }, hidden },
        { 105, "Program Cur",         0, 0,   127,   0, {   0,   0,   0,  0 }, notPlaced },
        { 106, "Global Cur",          0, 0,     1,   0, {   0,   0,   0,  0 }, notPlaced },
        { 107, "TS X LFO S&H",      200, 0,     1, 107, { 670, 254,  60, 16 }, shown },
        { 108, "TS Y LFO S&H",      200, 0,     1, 107, { 737, 254,  60, 16 }, shown },
        { 109, "Shape 1 Fixed v",   201, 0,   127, 100, { 103, 376,  60, 15 }, shown },
        { 110, "Shape 2 Fixed v",   201, 0,   127, 100, { 264, 376,  60, 15 }, shown },
        { 111, "Glide Mode",        100, 0,     7, 111, { 454, 407, 187, 18 }, shown },
        { 112, "TS A LFO S&H",      200, 0,     1, 107, { 831, 254,  60, 16 }, shown },
        { 113, "TS Gate LFO S&H",   200, 0,     1, 107, { 898, 254,  60, 16 }, shown },
    };
}

TEST (AdvancedPanel, ControlsAreIndexedByParameterWithTheirKindsRangesAndPlaces)
{
    AdvCont panel;
    // 114 slots cover parameters 0 through 113. An ASSERT stops the test here, because the loops
    // below would otherwise index past a shorter array.
    ASSERT_EQ (panel.controls.size(), 114);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1000, 444));

    for (int i = 0; i < 114; ++i)
    {
        auto& c = *panel.getControl (i);
        EXPECT_EQ (c.getParentComponent(), &panel);
        if (isPanelControl (i))
        {
            EXPECT_EQ (c.index, i);
            // Clock Divider (95) is the only panel control whose minimum is 2; every other one
            // starts at 0.
            EXPECT_EQ (c.minValue, i == 95 ? 2 : 0) << i;
            // The control's own range must match the panel's range lookups, so neither can drift
            // from the other.
            EXPECT_EQ (c.minValue, panel.getMinimum (i));
            EXPECT_EQ (c.maxValue, panel.getMaximum (i));
        }
        else
        {
            // The front panel's values: empty places that keep the array indexed.
            EXPECT_FALSE (c.isVisible()) << i;
            EXPECT_EQ (c.getKind(), ControlKind::valueHolder) << i;
        }
    }

    for (const auto& row : advancedPanel)
    {
        // Rows are looked up by their index field, not by table position, so the table may skip
        // the front panel's parameters 17–66.
        auto& c = *panel.getControl (row.index);
        SCOPED_TRACE (row.name);
        EXPECT_EQ (c.name, row.name);
        EXPECT_EQ (c.getKind(), row.kind);
        EXPECT_EQ (c.minValue, row.minValue);
        EXPECT_EQ (c.maxValue, row.maxValue);
        EXPECT_EQ (c.textKind, row.textKind);
        EXPECT_EQ (c.getBounds(), row.bounds);
        // Expects true for both shown and notPlaced rows and false only for hidden ones.
        EXPECT_EQ (c.isVisible(), row.shown != hidden);   // unplaced holders are "visible" with no size
    }
}

TEST (AdvancedPanel, ValueHoldersNeverShow)
{
    AdvCont panel;

    // Parameters 16 and 104 are the hidden kind-201 pitch bend pre-amounts listed in the table.
    for (int i : { 16, 104 })
        EXPECT_FALSE (panel.getControl (i)->isVisible()) << i;

    // Never placed: they keep empty bounds, so nothing of them can be seen or clicked.
    for (int i : { 67, 68, 73, 74, 75, 105, 106 })
    {
        EXPECT_TRUE (panel.getControl (i)->getBounds().isEmpty()) << i;
        EXPECT_EQ (panel.getControl (i)->getKind(), ControlKind::valueHolder) << i;
    }

    // Refreshing with a value for each must leave both hidden.
    panel.refresh (PanelTest::values ({ { 16, 0x7fff }, { 104, 0x7fff } }));
    EXPECT_FALSE (panel.getControl (16)->isVisible());
    EXPECT_FALSE (panel.getControl (104)->isVisible());
}

TEST (AdvancedPanel, EnvelopesAndOkButton)
{
    AdvCont panel;

    EXPECT_EQ (panel.filterEnvelope.envelopeNumber, 0);
    EXPECT_EQ (panel.volumeEnvelope.envelopeNumber, 1);
    EXPECT_EQ (panel.filterEnvelope.getBounds(), juce::Rectangle<int> (42, 59, 288, 107));
    EXPECT_EQ (panel.volumeEnvelope.getBounds(), juce::Rectangle<int> (358, 59, 288, 107));
    EXPECT_TRUE (panel.filterEnvelope.isVisible());

    EXPECT_EQ (panel.okButton.getText(), "OK");
    EXPECT_EQ (panel.okButton.id, 1111);
    EXPECT_EQ (panel.okButton.getStyle(), ButtonStyle::dialog);
    EXPECT_EQ (panel.okButton.getBounds(), juce::Rectangle<int> (900, 17, 45, 14));
    EXPECT_TRUE (panel.okButton.isVisible());
}

TEST (AdvancedPanel, RefreshShowsValuesAndTheEnvelopesHighBytes)
{
    AdvCont panel;
    // 95 is given 1, below its minimum of 2, and 99 is given 500, above its maximum of 127.
    // Parameter 39 carries a nonzero low byte, which the envelope must drop. 67 and 68 are set to
    // 1 to show that they are not reloaded.
    panel.refresh (PanelTest::values ({ { 0, 12 }, { 3, 2 }, { 80, 31 }, { 95, 1 }, { 99, 500 }, { 111, 7 },
                                        { 37, 10 << 8 }, { 38, 20 << 8 }, { 39, (200 << 8) | 0x7f }, { 40, 40 << 8 },
                                        { 41, 250 << 8 }, { 42, 60 << 8 }, { 43, 70 << 8 }, { 44, 80 << 8 },
                                        { 67, 1 }, { 68, 1 } }));

    EXPECT_EQ (panel.getControl (0)->shownValue, 12);
    EXPECT_EQ (panel.getControl (0)->getValueText(), ParDes::getValueText (0, 12));
    EXPECT_EQ (panel.getControl (3)->getValueText(), ParDes::getValueText (3, 2));
    EXPECT_EQ (panel.getControl (80)->shownValue, 31);
    EXPECT_EQ (panel.getControl (111)->getValueText(), ParDes::getValueText (111, 7));

    // Out-of-range values are held at the control's range.
    EXPECT_EQ (panel.getControl (95)->shownValue, 2);
    // 500 is held at the maximum: 127.
    EXPECT_EQ (panel.getControl (99)->shownValue, 127);

    // The envelopes show what the front panel's envelope knobs show: the high bytes.
    EXPECT_FLOAT_EQ (panel.filterEnvelope.attack, 10.0f);
    EXPECT_FLOAT_EQ (panel.filterEnvelope.decay, 20.0f);
    // (200 << 8) | 0x7f keeps 200 in its high byte; the low 0x7f is dropped.
    EXPECT_FLOAT_EQ (panel.filterEnvelope.sustain, 200.0f);
    EXPECT_FLOAT_EQ (panel.filterEnvelope.release, 40.0f);
    EXPECT_FLOAT_EQ (panel.volumeEnvelope.attack, 250.0f);
    EXPECT_FLOAT_EQ (panel.volumeEnvelope.release, 80.0f);

    // The curve follows the values, not the defaults it was built with.
    const auto sustainY = panel.filterEnvelope.getCorner (2).y;
    panel.refresh (PanelTest::values ({ { 39, 20 << 8 } }));
    EXPECT_NE (panel.filterEnvelope.getCorner (2).y, sustainY);

    // The keyboard strip's switches are shown by the owner, not reloaded here.
    EXPECT_EQ (panel.getControl (67)->shownValue, 0);
    // Both stay at 0 even though the refresh above gave them 1.
    EXPECT_EQ (panel.getControl (68)->shownValue, 0);
}

TEST (AdvancedPanel, RefreshRedrawsUnchangedValuesAndReadsMissingOnesAsZero)
{
    AdvCont panel;
    auto& field = *panel.getControl (76);
    panel.refresh (PanelTest::values ({ { 76, 2 } }));

    // The field now holds value 2 with the text "stale", so only a redraw can bring back the real
    // text for 2.
    field.shownValue = -1;
    field.setValue (2, "stale");
    // The same value 2 comes in again, and the text must still be rewritten.
    panel.refresh (PanelTest::values ({ { 76, 2 } }));
    EXPECT_EQ (field.getValueText(), ParDes::getValueText (76, 2));

    // With 80 as the second argument, parameter 113 is expected at 0 even though the list gives it
    // 1. Parameter 95 is expected at its minimum of 2, so a value read as zero is then held at the
    // range.
    panel.refresh (PanelTest::values ({ { 76, 2 }, { 113, 1 } }, 80));
    EXPECT_EQ (field.shownValue, 2);
    EXPECT_EQ (panel.getControl (113)->shownValue, 0);
    EXPECT_EQ (panel.getControl (95)->shownValue, 2);
}

TEST (AdvancedPanel, StepButtonAtItsMaximumAsksForItsMinimum)
{
    AdvCont panel;
    auto& amount = *panel.getControl (81);   // "TS Xamt", 0..3
    panel.refresh (PanelTest::values ({ { 81, 3 } }));

    ChangeRecorder recorder (amount, [&] { return amount.changeCode; });
    // (10, 8) lies inside the 60×16 button at its place in the table.
    MouseDriver (amount).click (10, 8);

    // One delivered callback, whose code asks the owner for a value rather than reporting a
    // committed one.
    EXPECT_EQ (recorder.deliver(), std::vector<int> { WidgetChangeCode::valueRequested });
    // At its maximum of 3, the step wraps and asks for 0, the minimum.
    EXPECT_EQ (amount.requestedValue, 0);
    EXPECT_EQ (amount.shownValue, 3);   // only the owner commits
}

TEST (AdvancedPanel, PaintsArtworkLabelsAndControls)
{
    // The look and feel is held for the whole test, so the panel paints with it.
    JuxLookAndFeel::SharedDefault look;
    AdvCont panel;
    panel.refresh (PanelTest::values ({ { 37, 60 << 8 }, { 38, 90 << 8 }, { 39, 160 << 8 }, { 40, 80 << 8 },
                                        { 41, 5 << 8 }, { 42, 120 << 8 }, { 43, 220 << 8 }, { 44, 40 << 8 },
                                        { 95, 24 }, { 80, 3 }, { 81, 2 } }));

    const auto image = WidgetHarness::paint (panel);
    PanelTest::saveSnapshot (image, "advanced_panel");
    // Asserted because the pixel reads below rely on the panel's full 1000×444 size.
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1000, 444));

    // The section title "TOUCH SURFACE" prints in its grey, and the legend under it in blue.
    const auto hasColour = [&] (juce::Rectangle<int> area, juce::Colour colour)
    {
        // An exact colour match anywhere in the area is enough; antialiased text still has some
        // pixels at full colour.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE (hasColour ({ 670, 14, 188, 20 }, juce::Colour (0xffaaa6a6)));
    EXPECT_TRUE (hasColour ({ 670, 40, 120, 14 }, juce::Colour (0xff3397c1)));

    // Engraved separators: the dark line and its light twin below.
    EXPECT_EQ (image.getPixelAt (500, 36), juce::Colour (0xff373737));
    EXPECT_EQ (image.getPixelAt (500, 37), juce::Colour (0xff242424));
}

// A legend that a control covers cannot be read: no painted text lies under a shown control.
TEST (AdvancedPanel, NoLegendLiesUnderAControl)
{
    JuxLookAndFeel::SharedDefault look;
    AdvCont panel;

    for (const auto& label : AdvancedPanelLayout::labels())
    {
        // Where the text itself is drawn: its width placed in the label's box as justified.
        const juce::Font font ("Arial", label.isTitle ? 16.0f : 12.0f, label.isTitle ? juce::Font::bold : juce::Font::plain);
        const juce::Rectangle<int> box (label.x, label.y, label.w, label.h);
        // The width is held to the box: text 200 pixels wide in a 120-pixel box counts as 120.
        const auto textWidth = juce::jmin (label.w, (int) std::ceil (font.getStringWidthFloat (label.text)));
        // Places a rectangle of the text's width inside the label's box as the justification says.
        // For example, 40 pixels centred in a 100-pixel box at x 10 start at x 40.
        const auto area = juce::Justification (label.justification)
                              .appliedToRectangle (juce::Rectangle<int> (textWidth, label.h), box);

        for (int i = 0; i < AdvancedPanelLayout::numControls; ++i)
            if (auto* control = panel.getControl (i); control != nullptr && control->isVisible()
                                                       && control->getKind() != ControlKind::valueHolder)
                EXPECT_FALSE (area.intersects (control->getBounds()))
                    << label.text << " lies under control " << i << " at " << control->getBounds().toString();
    }
}
