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
    bool isPanelControl (int i) { return (i >= 0 && i <= 16) || (i >= 67 && i <= 113); }

    struct Expected { int index, kind, minValue, maxValue, textKind; juce::Rectangle<int> bounds; };

    // Rows where a slip would send the wrong setting or offer the wrong choices: the pot maps'
    // odd storage order, the shared value texts, the fields placed 16 pixels higher, the clock
    // divider's minimum and the full 16-bit holders.
    const Expected spotChecks[] = {
        {   0, ControlKind::valueField, 0,    39,   0, { 354, 213, 127, 18 } },
        {   1, ControlKind::valueField, 0,    39,   0, { 354, 253, 127, 18 } },
        {   2, ControlKind::stepButton, 0,     1,  82, { 354, 278,  60, 16 } },
        {   3, ControlKind::stepButton, 0,     3,   3, { 421, 278,  60, 16 } },
        {   5, ControlKind::stepButton, 0,     1,  82, { 354, 378,  60, 16 } },
        {   6, ControlKind::valueField, 0,    39,   0, { 354, 353, 127, 18 } },
        {  15, ControlKind::stepButton, 0,     3,   3, { 582, 378,  60, 16 } },
        {  71, ControlKind::valueField, 0,     7,  69, { 199, 253, 127, 18 } },
        {  77, ControlKind::stepButton, 0,     1,  77, { 704, 364,  60, 16 } },
        {  81, ControlKind::stepButton, 0,     3,  81, { 737, 119,  60, 16 } },
        {  92, ControlKind::valueField, 0,    13,  92, { 831, 154, 127, 18 } },
        {  95, ControlKind::valueBox,   2,    96,  17, {  68, 213,  67, 18 } },
        {  96, ControlKind::valueField, 0,     6,  96, { 199,  39, 127, 18 } },
        {  97, ControlKind::valueField, 0,     6,  96, { 515,  39, 127, 18 } },
        {  99, ControlKind::valueBox,   0,   127,  99, {  38, 376,  60, 15 } },
        { 109, ControlKind::valueBox,   0,   127, 100, { 103, 376,  60, 15 } },
        { 111, ControlKind::valueField, 0,     7, 111, { 454, 407, 187, 18 } },
        { 113, ControlKind::stepButton, 0,     1, 107, { 898, 254,  60, 16 } },
        {  16, ControlKind::valueBox,   0, 65535,  16, { 670, 444,  60, 15 } },
        { 104, ControlKind::valueBox,   0, 65535,  16, { 831, 444,  60, 15 } },
    };
}

TEST (AdvancedPanel, ControlsAreIndexedByParameterWithTheirKindsRangesAndPlaces)
{
    AdvCont panel;
    ASSERT_EQ (panel.controls.size(), 114);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1000, 444));

    for (int i = 0; i < 114; ++i)
    {
        auto& c = *panel.getControl (i);
        EXPECT_EQ (c.getParentComponent(), &panel);
        if (isPanelControl (i))
        {
            EXPECT_EQ (c.index, i);
            EXPECT_EQ (c.minValue, i == 95 ? 2 : 0) << i;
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

    for (auto& e : spotChecks)
    {
        auto& c = *panel.getControl (e.index);
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.getKind(), e.kind);
        EXPECT_EQ (c.minValue, e.minValue);
        EXPECT_EQ (c.maxValue, e.maxValue);
        EXPECT_EQ (c.textKind, e.textKind);
        EXPECT_EQ (c.getBounds(), e.bounds);
    }

    EXPECT_EQ (panel.getControl (4)->name, "Pot Map 2 Src");
    EXPECT_EQ (panel.getControl (5)->name, "Pot Map 2dir");
    EXPECT_EQ (panel.getControl (94)->name, "TS G Cnrl");
}

TEST (AdvancedPanel, ValueHoldersNeverShow)
{
    AdvCont panel;

    for (int i : { 16, 104 })
        EXPECT_FALSE (panel.getControl (i)->isVisible()) << i;

    // Never placed: they keep empty bounds, so nothing of them can be seen or clicked.
    for (int i : { 67, 68, 73, 74, 75, 105, 106 })
    {
        EXPECT_TRUE (panel.getControl (i)->getBounds().isEmpty()) << i;
        EXPECT_EQ (panel.getControl (i)->getKind(), ControlKind::valueHolder) << i;
    }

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
    EXPECT_EQ (panel.getControl (99)->shownValue, 127);

    // The envelopes show what the front panel's envelope knobs show: the high bytes.
    EXPECT_FLOAT_EQ (panel.filterEnvelope.attack, 10.0f);
    EXPECT_FLOAT_EQ (panel.filterEnvelope.decay, 20.0f);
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
    EXPECT_EQ (panel.getControl (68)->shownValue, 0);
}

TEST (AdvancedPanel, RefreshRedrawsUnchangedValuesAndReadsMissingOnesAsZero)
{
    AdvCont panel;
    auto& field = *panel.getControl (76);
    panel.refresh (PanelTest::values ({ { 76, 2 } }));

    field.shownValue = -1;
    field.setValue (2, "stale");
    panel.refresh (PanelTest::values ({ { 76, 2 } }));
    EXPECT_EQ (field.getValueText(), ParDes::getValueText (76, 2));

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
    MouseDriver (amount).click (10, 8);

    EXPECT_EQ (recorder.deliver(), std::vector<int> { WidgetChangeCode::valueRequested });
    EXPECT_EQ (amount.requestedValue, 0);
    EXPECT_EQ (amount.shownValue, 3);   // only the owner commits
}

TEST (AdvancedPanel, PaintsArtworkLabelsAndControls)
{
    JuxLookAndFeel::SharedDefault look;
    AdvCont panel;
    panel.refresh (PanelTest::values ({ { 37, 60 << 8 }, { 38, 90 << 8 }, { 39, 160 << 8 }, { 40, 80 << 8 },
                                        { 41, 5 << 8 }, { 42, 120 << 8 }, { 43, 220 << 8 }, { 44, 40 << 8 },
                                        { 95, 24 }, { 80, 3 }, { 81, 2 } }));

    const auto image = WidgetHarness::paint (panel);
    PanelTest::saveSnapshot (image, "advanced_panel");
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1000, 444));

    // The section title "TOUCH SURFACE" prints in its grey, and the legend under it in blue.
    const auto hasColour = [&] (juce::Rectangle<int> area, juce::Colour colour)
    {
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
        const auto textWidth = juce::jmin (label.w, (int) std::ceil (font.getStringWidthFloat (label.text)));
        const auto area = juce::Justification (label.justification)
                              .appliedToRectangle (juce::Rectangle<int> (textWidth, label.h), box);

        for (int i = 0; i < AdvancedPanelLayout::numControls; ++i)
            if (auto* control = panel.getControl (i); control != nullptr && control->isVisible()
                                                       && control->getKind() != ControlKind::valueHolder)
                EXPECT_FALSE (area.intersects (control->getBounds()))
                    << label.text << " lies under control " << i << " at " << control->getBounds().toString();
    }
}
