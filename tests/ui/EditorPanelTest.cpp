#include <gtest/gtest.h>
#include "ControlKind.h"
#include "EditorPanel.h"
#include "FrontPanelLayout.h"
#include "JuxLookAndFeel.h"
#include "PanelTestSupport.h"
#include "ParDes.h"
#include "WidgetHarness.h"

using PanelTest::px;

namespace
{
    struct Group { int first, last, kind, maxValue; };

    // What a musician would notice at once if it were wrong: which parameters are knobs of the
    // full 8-bit travel, which are selectors and which are switches.
    const Group kindGroups[] = {
        { 17, 45, -1,                            255 },  // knobs: large or small
        { 46, 55, ControlKind::steppedKnob,      -1 },
        { 56, 59, ControlKind::verticalSwitch,    1 },
        { 60, 64, ControlKind::horizontalSwitch,  1 },
        { 65, 66, ControlKind::filterModeSwitch,  1 },
    };
}

TEST (EditorPanel, ControlsAreIndexedByParameterWithTheirKindsAndRanges)
{
    EditorPanel panel;
    ASSERT_EQ (panel.controls.size(), 67);

    for (int i = 0; i < panel.controls.size(); ++i)
        EXPECT_EQ (panel.controls[i]->index, i);

    for (int i = 0; i < 17; ++i)
    {
        EXPECT_FALSE (panel.controls[i]->isVisible()) << i;
        EXPECT_EQ (panel.controls[i]->getKind(), ControlKind::valueHolder) << i;
        EXPECT_TRUE (panel.controls[i]->getBounds().isEmpty()) << i;
    }

    for (auto& group : kindGroups)
        for (int i = group.first; i <= group.last; ++i)
        {
            auto& c = *panel.getControl (i);
            SCOPED_TRACE (c.name);
            EXPECT_TRUE (c.isVisible());
            EXPECT_EQ (c.minValue, 0);
            if (group.kind >= 0)
            {
                EXPECT_EQ (c.getKind(), group.kind);
            }
            else
            {
                EXPECT_TRUE (c.getKind() == ControlKind::largeKnob || c.getKind() == ControlKind::smallKnob);
            }

            if (group.maxValue >= 0)
            {
                EXPECT_EQ (c.maxValue, group.maxValue);
            }
        }

    // Selectors with four positions, the rest six.
    for (int i : { 46, 49, 52 })
        EXPECT_EQ (panel.getControl (i)->maxValue, 3) << i;
    for (int i : { 47, 48, 50, 51, 53, 54, 55 })
        EXPECT_EQ (panel.getControl (i)->maxValue, 5) << i;

    for (int i : { 17, 21, 22, 32, 45 })
        EXPECT_EQ (panel.getControl (i)->getKind(), ControlKind::largeKnob) << i;
}

TEST (EditorPanel, SharedValueTextsFollowTheTable)
{
    EditorPanel panel;

    // Controls that borrow another parameter's value texts; every other one uses its own
    // index (46 to 66) or the plain 8-bit texts (17).
    const std::pair<int, int> borrowed[] = {
        { 21, 18 }, { 22, 18 }, { 26, 18 }, { 34, 18 },
        { 50, 47 }, { 51, 48 }, { 52, 49 }, { 54, 53 }, { 55, 53 },
        { 56, 58 }, { 57, 58 }, { 58, 56 }, { 60, 58 }, { 61, 58 }, { 62, 58 }, { 63, 58 }, { 64, 58 },
    };

    for (int i = 17; i <= 66; ++i)
    {
        auto expected = i <= 45 ? 17 : i;
        for (auto& [index, kind] : borrowed)
            if (index == i)
                expected = kind;
        EXPECT_EQ (panel.getControl (i)->textKind, expected) << i;
    }

    EXPECT_EQ (panel.getControl (59)->name, "Osc 3 Freq");
    EXPECT_EQ (panel.getControl (22)->name, "Osc 3 Freq");
}

TEST (EditorPanel, ConstructionPlacesEverythingAtDesignSize)
{
    EditorPanel panel;
    EXPECT_EQ (panel.getWidth(), 1505);
    EXPECT_EQ (panel.getHeight(), 716);
    EXPECT_TRUE (panel.isOpaque());

    // A layout row's y is 16 below where the control sits.
    EXPECT_EQ (panel.getControl (17)->getBounds(), juce::Rectangle<int> (49, 66, 66, 66));
    EXPECT_EQ (panel.getControl (66)->getBounds(), juce::Rectangle<int> (1286, 382, 70, 44));

    EXPECT_EQ (panel.programDisplay.getBounds(), juce::Rectangle<int> (703, 62, 123, 68));
    EXPECT_EQ (panel.midiLamp.getBounds(), juce::Rectangle<int> (864, 93, 8, 8));
    EXPECT_EQ (panel.touchSurface.getBounds(), juce::Rectangle<int> (647, 234, 241, 172));
    EXPECT_EQ (panel.readOuts.getBounds(), juce::Rectangle<int> (647, 406, 241, 14));
    EXPECT_EQ (panel.readOuts.getItemCount(), 4);

    for (auto* child : { (juce::Component*) &panel.programDisplay, (juce::Component*) &panel.midiLamp,
                         (juce::Component*) &panel.touchSurface, (juce::Component*) &panel.readOuts })
    {
        EXPECT_EQ (child->getParentComponent(), &panel);
        EXPECT_TRUE (child->isVisible());
    }

    // The touch surface's value holders are its own, not the panel's.
    EXPECT_EQ (panel.touchSurface.getXControl().getParentComponent(), &panel.touchSurface);
}

TEST (EditorPanel, ReadOutsShowTheirPrefixes)
{
    EditorPanel panel;
    const char* const prefixes[] = { "X: ", "Y: ", "A: ", "G: " };

    for (int i = 0; i < 4; ++i)
    {
        panel.readOuts.setValue (10 + i, i);
        EXPECT_EQ (panel.readOuts.getTexts()[i], juce::String (prefixes[i]) + juce::String (10 + i));
    }
}

TEST (EditorPanel, FineTuneKnobIsDrawnButNeverTakesPartInAnything)
{
    EditorPanel panel;
    auto& knob = panel.fineTune;

    EXPECT_EQ (knob.index, 100);
    EXPECT_EQ (knob.getKind(), ControlKind::smallKnob);
    EXPECT_TRUE (knob.isVisible());
    EXPECT_FALSE (knob.isEnabled());
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (60, 274, 44, 55));
    EXPECT_EQ (panel.controls.indexOf (&knob), -1);

    panel.refresh (PanelTest::values ({ { 100, 0x7fff } }));
    EXPECT_EQ (knob.getFrameIndex(), 0);
    EXPECT_TRUE (knob.getValueText().isEmpty());
}

TEST (EditorPanel, RefreshShowsEightBitValuesAsTheirHighByte)
{
    EditorPanel panel;
    panel.refresh (PanelTest::values ({ { 32, 0x7F40 }, { 17, (juce::int16) 0xFF01 }, { 45, 0x00FF },
                                         { 46, 3 }, { 53, 5 }, { 66, 1 } }));

    EXPECT_EQ (panel.getControl (32)->shownValue, 127);
    EXPECT_EQ (panel.getControl (32)->getValueText(), ParDes::getValueText (17, 127));
    EXPECT_EQ (panel.getControl (17)->shownValue, 255);   // a negative 16-bit value is its unsigned bits
    EXPECT_EQ (panel.getControl (45)->shownValue, 0);     // only the low byte set

    EXPECT_EQ (panel.getControl (46)->shownValue, 3);
    EXPECT_EQ (panel.getControl (46)->getValueText(), ParDes::getValueText (46, 3));
    EXPECT_EQ (panel.getControl (53)->shownValue, 5);
    EXPECT_EQ (panel.getControl (66)->shownValue, 1);

    for (int i = 18; i <= 44; ++i)
    {
        if (i != 32)
        {
            EXPECT_EQ (panel.getControl (i)->shownValue, 0) << i;
        }
    }
}

TEST (EditorPanel, RefreshRedrawsUnchangedValuesAndFillsMissingOnesWithZero)
{
    EditorPanel panel;
    const auto program = PanelTest::values ({ { 21, 200 << 8 }, { 60, 1 } });
    panel.refresh (program);

    // Something else wrote a wrong text while the number stayed the same: the next refresh puts
    // the right one back.
    auto& knob = *panel.getControl (21);
    knob.shownValue = -1;
    knob.setValue (200, "stale");
    ASSERT_EQ (knob.getValueText(), "stale");
    panel.refresh (program);
    EXPECT_EQ (knob.getValueText(), ParDes::getValueText (18, 200));

    // A short array: everything from its end on shows 0.
    panel.refresh (PanelTest::values ({ { 21, 100 << 8 } }, 40));
    EXPECT_EQ (knob.shownValue, 100);
    EXPECT_EQ (panel.getControl (60)->shownValue, 0);
    EXPECT_EQ (panel.getControl (60)->getValueText(), ParDes::getValueText (58, 0));

    panel.refresh ({});
    EXPECT_EQ (knob.shownValue, 0);
}

TEST (EditorPanel, ScalingPlacesControlsDisplayLampAndReadOuts)
{
    EditorPanel panel;

    for (const auto s : { 1.0f, PanelTest::smallScale, 1128.0f / 1505.0f, 0.5f })
    {
        SCOPED_TRACE (s);
        panel.setScale (s);
        EXPECT_FLOAT_EQ (panel.getScale(), s);

        for (auto& row : FrontPanelLayout::rows())
        {
            auto& c = row.index == FrontPanelLayout::fineTuneIndex ? panel.fineTune : *panel.getControl (row.index);
            EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (px ((float) row.x, s), px ((float) row.y - 16.0f, s),
                                                            px ((float) row.w, s), px ((float) row.h, s))) << row.name;
            EXPECT_FLOAT_EQ (c.getScale(), s);
        }

        EXPECT_EQ (panel.midiLamp.getBounds(), juce::Rectangle<int> (px (864, s), px (93, s), 8, 8));
        EXPECT_EQ (panel.touchSurface.getBounds(), juce::Rectangle<int> (px (647, s), px (234, s), px (241, s), px (172, s)));
        EXPECT_EQ (panel.readOuts.getX(), panel.touchSurface.getX());
        EXPECT_LE (panel.readOuts.getRight(), panel.touchSurface.getRight());
        EXPECT_EQ (panel.readOuts.getY(), px (406, s));
    }

    panel.setScale (PanelTest::smallScale);
    EXPECT_EQ (panel.getControl (32)->getBounds(), juce::Rectangle<int> (711, 42, 42, 42));
    EXPECT_EQ (panel.programDisplay.getBounds(), juce::Rectangle<int> (456, 40, 79, 44));

    // A nonsensical scale leaves the panel as it was.
    panel.setScale (0.0f);
    EXPECT_FLOAT_EQ (panel.getScale(), PanelTest::smallScale);
}

TEST (EditorPanel, PaintsItsArtworkAndControlsAtBothScales)
{
    JuxLookAndFeel::SharedDefault look;
    EditorPanel panel;
    panel.refresh (PanelTest::values ({ { 32, 180 << 8 }, { 45, 200 << 8 }, { 47, 2 }, { 61, 1 } }));

    for (const auto& [s, name] : { std::pair<float, const char*> { 1.0f, "front_panel_1505" },
                                   std::pair<float, const char*> { PanelTest::smallScale, "front_panel_978" } })
    {
        SCOPED_TRACE (name);
        panel.setBounds (0, 23, px (1505, s), px (444, s));
        panel.setScale (s);
        const auto image = WidgetHarness::paint (panel);
        PanelTest::saveSnapshot (image, name);

        ASSERT_EQ (image.getWidth(), px (1505, s));
        // The artwork covers the panel: no bare fill, and the wooden cheeks at both ends.
        EXPECT_GT (PanelTest::shareNotOf (image, image.getBounds(), juce::Colour (0xff17181a)), 0.5f);
        const auto leftCheek = image.getPixelAt (px (4, s), px (200, s));
        const auto rightCheek = image.getPixelAt (image.getWidth() - 3, px (200, s));
        EXPECT_GT (leftCheek.getRed(), leftCheek.getBlue() + 10);
        EXPECT_GT (rightCheek.getRed(), rightCheek.getBlue() + 10);
    }
}
