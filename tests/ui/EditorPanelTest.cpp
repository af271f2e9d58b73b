/*
 * Checks EditorPanel against a front-panel table kept apart from the panel's own layout. The
 * checks cover every control's index, name, kind, range, text kind and placement; the display,
 * lamp, touch surface and read-outs; refresh from a 16-bit value array; rescaling; and painting.
 * Each design rectangle in the table is 16 px lower than where the control sits, so the tests
 * shift it up before comparing. Scaled positions come from `PanelTest::px`, which the scaling and
 * painting tests apply to design coordinates. The fine-tune knob, index 100, is looked up through
 * `panel.fineTune` because it is not in the `controls` array.
 */
#include <gtest/gtest.h>
#include "ControlKind.h"
#include "EditorPanel.h"
#include "JuxLookAndFeel.h"
#include "PanelTestSupport.h"
#include "ParDes.h"
#include "WidgetHarness.h"

using PanelTest::px;

namespace
{
    // `kind` and `textKind` are compared as plain numbers. Several controls share a text kind:
    // Wheel Src and Pedal Src both use 47, the switches 56 to 64 mostly use 58.
    struct Row { int index; const char* name; int kind, minValue, maxValue, textKind; juce::Rectangle<int> design; };

    // The front panel as the synthesizer's panel lays it out: every control with its name, kind,
    // range, value texts and design rectangle (whose y is 16 below where the control sits).
    // Kept apart from the panel's own layout so that a slip there, two knobs swapped or a text
    // borrowed from the wrong control, shows up here.
    const Row frontPanel[] = {
        {  17, "LFO Rate",           3, 0, 255,  17, {   49,  82, 66, 66 } },
        {  18, "Glide Rate",         5, 0, 255,  17, {   60, 382, 44, 55 } },
        {  19, "Mod Wheel Amt",      5, 0, 255,  17, {  158, 382, 44, 55 } },
        {  20, "Pedal Amt",          5, 0, 255,  17, {  255, 382, 44, 55 } },
        {  21, "Osc 2 Freq",         3, 0, 255,  18, {  433,  82, 66, 66 } },
        {  22, "Osc 3 Freq",         3, 0, 255,  18, {  527,  82, 66, 66 } },
        {  23, "Osc 1 Wave",         5, 0, 255,  17, {  350, 290, 44, 55 } },
        {  24, "Osc 2 Wave",         5, 0, 255,  17, {  444, 290, 44, 55 } },
        {  25, "Osc 3 Wave",         5, 0, 255,  17, {  538, 290, 44, 55 } },
        {  26, "Filter Spacing",     5, 0, 255,  18, { 1106, 168, 44, 55 } },
        {  27, "Ext Audio",          5, 0, 255,  17, {  949,  92, 44, 55 } },
        {  28, "Osc 1 level",        5, 0, 255,  17, {  949, 168, 44, 55 } },
        {  29, "Osc 2 level",        5, 0, 255,  17, {  949, 240, 44, 55 } },
        {  30, "Osc 3 level",        5, 0, 255,  17, {  949, 313, 44, 55 } },
        {  31, "Noise level",        5, 0, 255,  17, {  949, 386, 44, 55 } },
        {  32, "Filter Cutoff",      3, 0, 255,  17, { 1095,  81, 66, 66 } },
        {  33, "Filter Res",         5, 0, 255,  17, { 1106, 240, 44, 55 } },
        {  34, "Filter Env Amt",     5, 0, 255,  18, { 1204, 386, 44, 55 } },
        {  35, "Filter kb Amt",      5, 0, 255,  17, { 1106, 313, 44, 55 } },
        {  36, "Head Phone Amt",     5, 0, 255,  17, { 1400, 240, 44, 55 } },
        {  37, "Filter Attack",      5, 0, 255,  17, { 1204,  92, 44, 55 } },
        {  38, "Filter Decay",       5, 0, 255,  17, { 1204, 168, 44, 55 } },
        {  39, "Filter Sustain",     5, 0, 255,  17, { 1204, 240, 44, 55 } },
        {  40, "Filter Release",     5, 0, 255,  17, { 1204, 313, 44, 55 } },
        {  41, "Volume Attack",      5, 0, 255,  17, { 1300,  92, 44, 55 } },
        {  42, "Volume Decay",       5, 0, 255,  17, { 1300, 168, 44, 55 } },
        {  43, "Volume Sustain",     5, 0, 255,  17, { 1300, 240, 44, 55 } },
        {  44, "Volume Release",     5, 0, 255,  17, { 1300, 313, 44, 55 } },
        {  45, "Master Volume",      3, 0, 255,  17, { 1389,  81, 66, 66 } },
        {  46, "LFO Sync",           9, 0,   3,  46, {   52, 184, 60, 60 } },
        {  47, "Wheel Src",          9, 0,   7,  47, {  150,  85, 60, 60 } },
        {  48, "Wheel Dst",          9, 0,   7,  48, {  150, 184, 60, 60 } },
        {  49, "Wheel Shaping",      9, 0,   3,  49, {  150, 282, 60, 60 } },
        {  50, "Pedal Src",          9, 0,   7,  47, {  247,  85, 60, 60 } },
        {  51, "Pedal Dst",          9, 0,   7,  48, {  247, 184, 60, 60 } },
        {  52, "Pedal Shaping",      9, 0,   3,  49, {  247, 282, 60, 60 } },
        {  53, "Octave osc 1",       9, 0,   7,  53, {  342, 184, 60, 60 } },
        {  54, "Octave osc 2",       9, 0,   7,  53, {  436, 184, 60, 60 } },
        {  55, "Octave osc 3",       9, 0,   7,  53, {  530, 184, 60, 60 } },
        {  56, "Osc 1-2 Sync",     112, 0,   1,  58, {  361, 378, 40, 50 } },
        {  57, "Osc 3-1 FM",       112, 0,   1,  58, {  419, 378, 40, 50 } },
        {  58, "Osc 3 KB Ctrl",    112, 0,   1,  56, {  491, 378, 40, 50 } },
        {  59, "Osc 3 Freq",       112, 0,   1,  59, {  549, 378, 40, 50 } },
        {  60, "Ext Audio on/off", 113, 0,   1,  58, { 1014, 104, 50, 34 } },
        {  61, "Osc 1 on/off",     113, 0,   1,  58, { 1014, 180, 50, 34 } },
        {  62, "Osc 2 on/off",     113, 0,   1,  58, { 1014, 252, 50, 34 } },
        {  63, "Osc 3 on/off",     113, 0,   1,  58, { 1014, 325, 50, 34 } },
        {  64, "noise on/off",     113, 0,   1,  58, { 1014, 398, 50, 34 } },
        {  65, "Filter Mode",      111, 0,   1,  65, { 1102, 398, 50, 44 } },
        {  66, "Env KB Gate",      111, 0,   1,  66, { 1286, 398, 70, 44 } },
        { 100, "Fine Tune",          5, 0, 255,  17, {   60, 290, 44, 55 } },
    };
}

TEST (EditorPanel, EveryControlFollowsTheFrontPanelTable)
{
    EditorPanel panel;
    // 67 entries cover indices 0 to 66, so the table's highest array index, 66, is the last slot.
    ASSERT_EQ (panel.controls.size(), 67);

    // Each control's index equals its position, so `controls[i]` is the control for parameter i.
    for (int i = 0; i < panel.controls.size(); ++i)
        EXPECT_EQ (panel.controls[i]->index, i);

    // Positions 0 to 16 only keep the array indexed by parameter.
    for (int i = 0; i < 17; ++i)
    {
        // These placeholders are hidden, hold values only and have empty bounds.
        EXPECT_FALSE (panel.controls[i]->isVisible()) << i;
        EXPECT_EQ (panel.controls[i]->getKind(), ControlKind::valueHolder) << i;
        EXPECT_TRUE (panel.controls[i]->getBounds().isEmpty()) << i;
    }

    for (const auto& row : frontPanel)
    {
        // Index 100 lies outside the 67-entry array, so the fine-tune knob is reached by its own
        // member.
        auto& c = row.index == 100 ? panel.fineTune : *panel.getControl (row.index);
        SCOPED_TRACE (row.name);
        EXPECT_EQ (c.index, row.index);
        EXPECT_EQ (c.name, row.name);
        EXPECT_EQ (c.getKind(), row.kind);
        EXPECT_EQ (c.minValue, row.minValue);
        EXPECT_EQ (c.maxValue, row.maxValue);
        EXPECT_EQ (c.textKind, row.textKind);
        // For example, LFO Rate, designed at (49, 82), must sit at (49, 66).
        EXPECT_EQ (c.getBounds(), row.design.translated (0, -16));
        EXPECT_TRUE (c.isVisible());
        EXPECT_EQ (c.getParentComponent(), &panel);
    }
}

TEST (EditorPanel, ConstructionPlacesEverythingAtDesignSize)
{
    EditorPanel panel;
    EXPECT_EQ (panel.getWidth(), 1505);
    // The panel is built at 1505 by 716. The painting test later resizes it to a 444 px tall
    // strip.
    EXPECT_EQ (panel.getHeight(), 716);
    EXPECT_TRUE (panel.isOpaque());

    EXPECT_EQ (panel.programDisplay.getBounds(), juce::Rectangle<int> (703, 62, 123, 68));
    EXPECT_EQ (panel.midiLamp.getBounds(), juce::Rectangle<int> (864, 93, 8, 8));
    EXPECT_EQ (panel.touchSurface.getBounds(), juce::Rectangle<int> (647, 234, 241, 172));
    EXPECT_EQ (panel.readOuts.getBounds(), juce::Rectangle<int> (647, 406, 241, 14));
    // Four read-outs, matching the four prefixes checked below.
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
        // The value comes first and the slot second: for i = 2 the text must read "A: 12".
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
    // Design (60, 290) shifted up 16 gives (60, 274).
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (60, 274, 44, 55));
    // Not in `controls`, so code that walks the array never reaches it.
    EXPECT_EQ (panel.controls.indexOf (&knob), -1);

    // A maximal value at index 100 still leaves frame 0 and no text: refresh does not drive this
    // knob.
    panel.refresh (PanelTest::values ({ { 100, 0x7fff } }));
    EXPECT_EQ (knob.getFrameIndex(), 0);
    EXPECT_TRUE (knob.getValueText().isEmpty());
}

TEST (EditorPanel, RefreshShowsEightBitValuesAsTheirHighByte)
{
    EditorPanel panel;
    // The 8-bit controls show the high byte. 0x7F40 gives 0x7F = 127. 0xFF01 as a signed 16-bit
    // value is negative, yet its high byte 0xFF gives 255. 0x00FF gives 0.
    panel.refresh (PanelTest::values ({ { 32, 0x7F40 }, { 17, (juce::int16) 0xFF01 }, { 45, 0x00FF },
                                         { 46, 3 }, { 53, 5 }, { 66, 1 } }));

    EXPECT_EQ (panel.getControl (32)->shownValue, 127);
    // The text comes from control 32's text kind 17, not from its own index.
    EXPECT_EQ (panel.getControl (32)->getValueText(), ParDes::getValueText (17, 127));
    EXPECT_EQ (panel.getControl (17)->shownValue, 255);   // a negative 16-bit value is its unsigned bits
    EXPECT_EQ (panel.getControl (45)->shownValue, 0);     // only the low byte set

    // Controls with small ranges, such as 46, 53 and 66, show the raw value: 3 stays 3.
    EXPECT_EQ (panel.getControl (46)->shownValue, 3);
    EXPECT_EQ (panel.getControl (46)->getValueText(), ParDes::getValueText (46, 3));
    EXPECT_EQ (panel.getControl (53)->shownValue, 5);
    EXPECT_EQ (panel.getControl (66)->shownValue, 1);

    // Every 8-bit control not listed in the refresh must show 0.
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
    // 200 << 8 is 51200, whose high byte is 200.
    const auto program = PanelTest::values ({ { 21, 200 << 8 }, { 60, 1 } });
    panel.refresh (program);

    // Something else wrote a wrong text while the number stayed the same: the next refresh puts
    // the right one back.
    auto& knob = *panel.getControl (21);
    // A wrong text is planted while the number stays 200, so only a refresh that rewrites
    // unchanged values clears it.
    knob.shownValue = -1;
    knob.setValue (200, "stale");
    ASSERT_EQ (knob.getValueText(), "stale");
    panel.refresh (program);
    // Restored through control 21's text kind 18.
    EXPECT_EQ (knob.getValueText(), ParDes::getValueText (18, 200));

    // A short array: everything from its end on shows 0.
    panel.refresh (PanelTest::values ({ { 21, 100 << 8 } }, 40));
    EXPECT_EQ (knob.shownValue, 100);
    EXPECT_EQ (panel.getControl (60)->shownValue, 0);
    EXPECT_EQ (panel.getControl (60)->getValueText(), ParDes::getValueText (58, 0));

    // An empty array zeroes every control, including 21.
    panel.refresh ({});
    EXPECT_EQ (knob.shownValue, 0);
}

TEST (EditorPanel, ScalingPlacesControlsDisplayLampAndReadOuts)
{
    EditorPanel panel;

    // Covers full size, the small scale, 1128 of 1505, and half size.
    for (const auto s : { 1.0f, PanelTest::smallScale, 1128.0f / 1505.0f, 0.5f })
    {
        SCOPED_TRACE (s);
        panel.setScale (s);
        EXPECT_FLOAT_EQ (panel.getScale(), s);

        for (auto& row : frontPanel)
        {
            auto& c = row.index == 100 ? panel.fineTune : *panel.getControl (row.index);
            const auto r = row.design.toFloat();
            // Every design coordinate goes through `px`, the y after taking off 16, so the offset
            // scales with the panel.
            EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (px (r.getX(), s), px (r.getY() - 16.0f, s),
                                                            px (r.getWidth(), s), px (r.getHeight(), s))) << row.name;
            EXPECT_FLOAT_EQ (c.getScale(), s);
        }

        // The lamp's position scales but it stays 8 by 8 px.
        EXPECT_EQ (panel.midiLamp.getBounds(), juce::Rectangle<int> (px (864, s), px (93, s), 8, 8));
        EXPECT_EQ (panel.touchSurface.getBounds(), juce::Rectangle<int> (px (647, s), px (234, s), px (241, s), px (172, s)));
        // The read-outs keep the surface's left edge and must fit within its right edge at every
        // scale.
        EXPECT_EQ (panel.readOuts.getX(), panel.touchSurface.getX());
        EXPECT_LE (panel.readOuts.getRight(), panel.touchSurface.getRight());
        EXPECT_EQ (panel.readOuts.getY(), px (406, s));
    }

    panel.setScale (PanelTest::smallScale);
    // A fixed example at the small scale: Filter Cutoff, designed at (1095, 81, 66, 66), lands at
    // (711, 42, 42, 42).
    EXPECT_EQ (panel.getControl (32)->getBounds(), juce::Rectangle<int> (711, 42, 42, 42));
    EXPECT_EQ (panel.programDisplay.getBounds(), juce::Rectangle<int> (456, 40, 79, 44));

    // A nonsensical scale leaves the panel as it was.
    panel.setScale (0.0f);
    // A zero scale is ignored, so the previous small scale remains.
    EXPECT_FLOAT_EQ (panel.getScale(), PanelTest::smallScale);
}

TEST (EditorPanel, PaintsItsArtworkAndControlsAtBothScales)
{
    JuxLookAndFeel::SharedDefault look;
    EditorPanel panel;
    // Sets a few knobs and switches so the paint includes controls away from their zero frames.
    panel.refresh (PanelTest::values ({ { 32, 180 << 8 }, { 45, 200 << 8 }, { 47, 2 }, { 61, 1 } }));

    for (const auto& [s, name] : { std::pair<float, const char*> { 1.0f, "front_panel_1505" },
                                   std::pair<float, const char*> { PanelTest::smallScale, "front_panel_978" } })
    {
        SCOPED_TRACE (name);
        // The panel is set to a 1505 by 444 design strip, scaled, unlike the 716 px height it is
        // built with.
        panel.setBounds (0, 23, px (1505, s), px (444, s));
        panel.setScale (s);
        const auto image = WidgetHarness::paint (panel);
        PanelTest::saveSnapshot (image, name);

        ASSERT_EQ (image.getWidth(), px (1505, s));
        // The artwork covers the panel: no bare fill, and the wooden cheeks at both ends.
        EXPECT_GT (PanelTest::shareNotOf (image, image.getBounds(), juce::Colour (0xff17181a)), 0.5f);
        const auto leftCheek = image.getPixelAt (px (4, s), px (200, s));
        const auto rightCheek = image.getPixelAt (image.getWidth() - 3, px (200, s));
        // At x 4 and 3 px from the right edge, red must exceed blue by more than 10, which shows
        // the cheeks are drawn at both ends.
        EXPECT_GT (leftCheek.getRed(), leftCheek.getBlue() + 10);
        EXPECT_GT (rightCheek.getRed(), rightCheek.getBlue() + 10);
    }
}
