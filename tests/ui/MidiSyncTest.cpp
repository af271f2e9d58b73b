/*
 * Tests the MIDI_Sync latency panel: the name lookups for sample-rate codes and buffer ranges, how
 * setLatency fills the rate label, rate index and delay slider from a per-rate delay table, and
 * how slider moves and range-menu choices write back into that table. Each test calls setLatency
 * first, then acts. Changes are checked through deliver(), which returns the codes the recorder
 * read from panel.changeCode.
 */
#include <gtest/gtest.h>
#include "DialogTestSupport.h"
#include "JuxLookAndFeel.h"
#include "MIDI_Sync.h"

namespace
{
    // Seven entries: indexes 0 to 5 belong to the six sample-rate codes, and index 6 is the entry
    // a mode-one panel edits.
    const juce::Array<int> table { 10, 20, 30, 40, 50, 60, 70 };

    struct LatencyPanel : ::testing::Test
    {
        MIDI_Sync panel;
        // The lambda reads panel, which works because panel is declared, and so built, before
        // editor; reordering these members would break that.
        ChangeRecorder editor { panel, [this] { return panel.changeCode; } };
        MouseDriver slider { panel.getDelaySlider() };
    };
}

TEST (LatencyPanelNames, SampleRatesAndRanges)
{
    const char* const rates[] = { "44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "176400 Hz", "192000 Hz" };
    // Only codes 0 to 5 have names; 6 and -1 fall outside and give an empty string.
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ (MIDI_Sync::getSampleRateName (code), rates[code]);
    EXPECT_EQ (MIDI_Sync::getSampleRateName (6), "");
    EXPECT_EQ (MIDI_Sync::getSampleRateName (-1), "");

    EXPECT_EQ (MIDI_Sync::getBufferRangeName (400), "USER");
    EXPECT_EQ (MIDI_Sync::getBufferRangeName (403), "LARGE");
    EXPECT_EQ (MIDI_Sync::getBufferRangeName (0), "");
}

TEST_F (LatencyPanel, ShowsTheRateAndEditsItsEntry)
{
    struct Case { int code; const char* name; int shown; };
    // The shown value is table[code], so code 5 shows table[5] = 60.
    const Case cases[] = { { 0, "44100 Hz", 10 }, { 1, "48000 Hz", 20 }, { 5, "192000 Hz", 60 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        panel.setLatency (0, 0, c.code, table);
        EXPECT_EQ (panel.getRateLabel().getText(), c.name);
        EXPECT_EQ ((int) panel.getDelaySlider().getValue(), c.shown);
        EXPECT_EQ (panel.getRateIndex(), c.code);
        EXPECT_TRUE (editor.deliver().empty());   // filling sends nothing

        // Drag the slider to 25 ms: the rate's entry only, one message per slider message.
        slider.down (60, 9);
        slider.drag (22, 9);     // 4 pixels into the track: 24.39 ms, truncated to 24
        slider.drag (23, 9);     // 30.49 ms
        slider.up (23, 9);
        EXPECT_EQ (editor.deliver(), (std::vector<int> { 400 }));   // coalesced into one delivery
        auto expected = table;
        // Only the rate's own entry moves: for code 1 the table becomes {10, 30, 30, 40, ...}.
        expected.set (c.code, 30);
        EXPECT_EQ (panel.getDelays(), expected);
    }
}

TEST_F (LatencyPanel, SliderValueGoesIntoTheTableWholeMilliseconds)
{
    panel.setLatency (0, 0, 0, table);
    // A direct setValue also yields one 400; entry 0 takes 25 and entry 1 keeps 20.
    panel.getDelaySlider().setValue (25);
    EXPECT_EQ (editor.deliver(), std::vector<int> { 400 });
    EXPECT_EQ (panel.getDelays()[0], 25);
    EXPECT_EQ (panel.getDelays()[1], 20);
    EXPECT_EQ (panel.getDelayMode(), 0);   // handed back unchanged
}

// Out-of-range entries show clamped, and stay as they were until the slider moves.
TEST_F (LatencyPanel, OutOfRangeEntriesShowClampedAndStay)
{
    // The slider clamps what it shows, so 1500 shows as 1000 and -5 shows as 0, while the table
    // keeps the raw values and nothing is delivered.
    panel.setLatency (0, 0, 0, { 1500, -5, 0, 0, 0, 0, 0 });
    EXPECT_EQ ((int) panel.getDelaySlider().getValue(), 1000);
    EXPECT_EQ (panel.getDelays()[0], 1500);

    panel.setLatency (0, 0, 1, { 1500, -5, 0, 0, 0, 0, 0 });
    EXPECT_EQ ((int) panel.getDelaySlider().getValue(), 0);
    EXPECT_EQ (panel.getDelays()[1], -5);
    EXPECT_TRUE (editor.deliver().empty());
}

// A table too short for the rate shows 0; a change puts the value at the rate's own place.
TEST_F (LatencyPanel, ShortTableGrowsToTheRatesEntry)
{
    // Rate 4 has no entry in a two-entry table, so the slider shows 0; the first change pads
    // indexes 2 and 3 with zeros.
    panel.setLatency (0, 0, 4, { 10, 20 });
    EXPECT_EQ ((int) panel.getDelaySlider().getValue(), 0);

    panel.getDelaySlider().setValue (33);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (panel.getDelays(), juce::Array<int> ({ 10, 20, 0, 0, 33 }));
    panel.getDelaySlider().setValue (34);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (panel.getDelays(), juce::Array<int> ({ 10, 20, 0, 0, 34 }));
    // Each pumped setValue is recorded on its own, giving two codes, unlike the drag, which gave
    // one.
    EXPECT_EQ (editor.deliver(), (std::vector<int> { 400, 400 }));
}

TEST_F (LatencyPanel, ModeZeroHasNoRangeField)
{
    // In mode 0 the range label stays hidden, so a click on it must never reach the counting
    // launcher.
    panel.setLatency (0, 401, 0, table);
    EXPECT_FALSE (panel.getRangeLabel().isVisible());
    EXPECT_TRUE (panel.getDelaySlider().isVisible());

    int shown = 0;
    panel.menuLauncher = [&shown] (const juce::PopupMenu&, DialogMenu::Callback) { ++shown; };
    MouseDriver (panel.getRangeLabel()).click (20, 7);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (shown, 0);
}

TEST_F (LatencyPanel, ModeOneEditsTheUserDelayByRange)
{
    int answer = 0;
    juce::StringArray offered;
    // The stub lists the item texts and answers at once with answer; as the checks show, id n
    // gives mode 399 + n, so 1 is USER (400), 4 is LARGE (403) and 0 is a dismissal.
    panel.menuLauncher = [&] (const juce::PopupMenu& menu, DialogMenu::Callback callback)
    {
        offered.clear();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            offered.add (it.getItem().text);
        callback (answer);
    };

    // Mode 1 with range 402 switches the rate index to 6, shows MEDIUM and hides the slider.
    panel.setLatency (1, 402, 0, table);
    EXPECT_EQ (panel.getRateIndex(), 6);
    EXPECT_TRUE (panel.getRangeLabel().isVisible());
    EXPECT_EQ (panel.getRangeLabel().getText(), "MEDIUM");
    EXPECT_FALSE (panel.getDelaySlider().isVisible());

    answer = 1;   // "USER": slider shown, seventh entry reset
    MouseDriver (panel.getRangeLabel()).click (20, 7);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (offered, juce::StringArray ("USER", "SMALL", "MEDIUM", "LARGE"));
    EXPECT_EQ (panel.getDelayMode(), 400);
    EXPECT_TRUE (panel.getDelaySlider().isVisible());
    EXPECT_EQ (panel.getDelays()[6], 0);
    EXPECT_EQ (editor.deliver(), std::vector<int> { 400 });

    panel.getDelaySlider().setValue (12);
    WidgetHarness::pumpMessages();
    EXPECT_EQ (panel.getDelays()[6], 12);
    EXPECT_EQ (panel.getDelays()[0], 10);

    // LARGE hides the slider again but leaves entry 6 at its user value of 12.
    answer = 4;
    panel.showRangeMenu();
    EXPECT_EQ (panel.getDelayMode(), 403);
    EXPECT_FALSE (panel.getDelaySlider().isVisible());
    EXPECT_EQ (panel.getDelays()[6], 12);

    answer = 0;   // dismissed
    // A dismissal leaves the mode at 403.
    panel.showRangeMenu();
    EXPECT_EQ (panel.getDelayMode(), 403);
}

TEST_F (LatencyPanel, Paints)
{
    JuxLookAndFeel::SharedDefault look;
    panel.setSize (320, 80);
    panel.setLatency (0, 0, 1, table);
    // The panel is painted at 320 by 80 over a backdrop, and each rectangle must hold some
    // drawing.
    const auto image = DialogTest::paintOverBackdrop (panel, "latency_panel");
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 20, 2, 100, 14 }));     // "Latency settings:"
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 76, 30, 60, 14 }));     // the rate field
    EXPECT_TRUE (DialogTest::hasDrawing (image, { 76, 50, 200, 18 }, 500));   // the slider
}
