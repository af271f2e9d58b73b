/*
 * Checks the keyboard strip: which parameter each switch and field stands for, where its six
 * children lie at full and reduced scale, that presses on its bare surface do nothing, that piano
 * keys report through the piano and not the strip, and how it paints. The helpers hold each
 * child's design rectangle and scale it through PanelTest::px, so expected bounds follow that
 * helper's rounding.
 */
#include <gtest/gtest.h>
#include "ControlKind.h"
#include "JuxLookAndFeel.h"
#include "KeyBrd.h"
#include "PanelTestSupport.h"
#include "WidgetHarness.h"

using PanelTest::px;

namespace
{
    // A child paired with its rectangle in the strip's full-size design coordinates.
    struct Placed { juce::Component* child; juce::Rectangle<float> design; };

    std::vector<Placed> children (KeyBrd& strip)
    {
        return { { &strip.glideSwitch,   {   96,  44,   70,  34 } },
                 { &strip.releaseSwitch, {   96,  82,   70,  34 } },
                 { &strip.piano,         {  250,  32, 1040, 245 } },
                 { &strip.pitchWheel,    {   82, 120,   31, 112 } },
                 { &strip.modWheel,      {  140, 120,   31, 112 } },
                 { &strip.velocityField, { 1400,  38,   50,  16 } } };
    }

    // Each value is scaled on its own, so width and height are rounded apart from the position
    // rather than taken from scaled corners.
    juce::Rectangle<int> scaled (juce::Rectangle<float> r, float s)
    {
        return { px (r.getX(), s), px (r.getY(), s), px (r.getWidth(), s), px (r.getHeight(), s) };
    }
}

TEST (KeyboardStrip, ControlsStandForTheirParameters)
{
    KeyBrd strip;

    // For both switches textKind equals the parameter index; the velocity field has index 0, no
    // name and a range of 0 to 127.
    struct Expected { JuxCont* control; int index; const char* name; int kind, textKind, maxValue; };
    const Expected expected[] = {
        { &strip.releaseSwitch, 67, "Release", ControlKind::plateSwitch, 67, 1 },
        { &strip.glideSwitch,   68, "Glide",   ControlKind::plateSwitch, 68, 1 },
        { &strip.velocityField,  0, "",        ControlKind::valueField,   0, 127 },
    };

    for (auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        EXPECT_EQ (e.control->index, e.index);
        EXPECT_EQ (e.control->name, e.name);
        EXPECT_EQ (e.control->getKind(), e.kind);
        EXPECT_EQ (e.control->textKind, e.textKind);
        EXPECT_EQ (e.control->minValue, 0);
        EXPECT_EQ (e.control->maxValue, e.maxValue);
        EXPECT_TRUE (e.control->isVisible());
    }

    // The pitch wheel rests in the middle, at 64, and springs back there; the mod wheel rests at 0
    // and stays where it is put.
    EXPECT_TRUE (strip.pitchWheel.springsBack());
    EXPECT_EQ (strip.pitchWheel.getValue(), 64);
    EXPECT_FALSE (strip.modWheel.springsBack());
    EXPECT_EQ (strip.modWheel.getValue(), 0);
}

TEST (KeyboardStrip, PlacesAndScalesEveryChild)
{
    KeyBrd strip;

    for (auto& c : children (strip))
    {
        EXPECT_EQ (c.child->getParentComponent(), &strip);
        EXPECT_TRUE (c.child->isVisible());
        EXPECT_EQ (c.child->getBounds(), c.design.toNearestInt());
    }

    // The position is a design x. With 0 the strip sits at y 467 and measures 1505 by 272.
    strip.setPosition (0);
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 467, 1505, 272));

    // At half scale the expected figures drop the half pixel: 467 / 2 = 233.5 gives 233 and 1505 /
    // 2 = 752.5 gives 752. The piano takes the same scale as the strip.
    for (const auto s : { 1.0f, PanelTest::smallScale, 0.5f })
    {
        SCOPED_TRACE (s);
        strip.setScale (s);
        EXPECT_FLOAT_EQ (strip.getScale(), s);
        EXPECT_EQ (strip.getBounds(), scaled ({ 0, 467, 1505, 272 }, s));
        for (auto& c : children (strip))
            EXPECT_EQ (c.child->getBounds(), scaled (c.design, s));
    }

    // The figures a layout at half size must give.
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 233, 752, 136));
    EXPECT_EQ (strip.velocityField.getBounds(), juce::Rectangle<int> (700, 19, 25, 8));
    EXPECT_FLOAT_EQ (strip.piano.getScale(), 0.5f);

    // Beside the bank manager the strip starts where the manager ends.
    const auto s = 1005.0f / 1505.0f;
    // The position is given in design units before the scale: 500 / (1005 / 1505) = 748.76
    // truncates to 748, and 748 x 0.6678 is about 499.5, which lands within a pixel of x 500.
    strip.setPosition ((int) (500.0f / s));
    strip.setScale (s);
    EXPECT_NEAR (strip.getX(), 500, 1);
}

TEST (KeyboardStrip, ClicksAndDragsOnItsSurfaceDoNothing)
{
    KeyBrd strip;
    strip.setPosition (0);
    ChangeRecorder fromStrip (strip);
    ChangeRecorder fromGlide (strip.glideSwitch, [&] { return strip.glideSwitch.changeCode; });

    MouseDriver mouse (strip);
    // The press starts on bare surface at (30, 200) and is released at (120, 60), over the glide
    // switch. A gesture begun off a control must not change that switch or move the strip.
    mouse.down (30, 200);
    mouse.drag (120, 60);
    mouse.up (120, 60);

    EXPECT_EQ (fromStrip.deliver().size(), 0u);
    EXPECT_EQ (fromGlide.deliver().size(), 0u);
    EXPECT_EQ (strip.glideSwitch.shownValue, 0);
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 467, 1505, 272));
}

TEST (KeyboardStrip, PianoKeysReachTheOwnerAndTheStripStaysQuiet)
{
    KeyBrd strip;
    strip.setPosition (0);
    ChangeRecorder fromStrip (strip);
    ChangeRecorder fromPiano (strip.piano, [&] { return strip.piano.changeCode; });

    // Key 12's bounds are in the piano's own coordinates, which matches a MouseDriver on the
    // piano; the click lands 10 pixels above the key's bottom edge.
    const auto key = strip.piano.getKeyBounds (12);
    ASSERT_FALSE (key.isEmpty());
    MouseDriver (strip.piano).click (key.getCentreX(), key.getBottom() - 10);

    // One click gives the piano two codes, 111 then 112, while the strip itself reports nothing.
    EXPECT_EQ (fromPiano.deliver(), (std::vector<int> { 111, 112 }));
    EXPECT_EQ (fromStrip.deliver().size(), 0u);
}

TEST (KeyboardStrip, PaintsAtBothScales)
{
    JuxLookAndFeel::SharedDefault look;
    KeyBrd strip;
    strip.setPosition (0);
    // Values are set before painting so that the snapshots show a filled field, a switched-on
    // glide, a raised mod wheel and a held note.
    strip.velocityField.setValue (100, "100");
    strip.glideSwitch.setValue (1, "ON");
    strip.modWheel.setValue (90, false);
    strip.piano.showNoteOn (14, 100);

    for (const auto& [s, name] : { std::pair<float, const char*> { 1.0f, "keyboard_1505" },
                                   std::pair<float, const char*> { PanelTest::smallScale, "keyboard_978" } })
    {
        SCOPED_TRACE (name);
        strip.setScale (s);
        const auto image = WidgetHarness::paint (strip);
        PanelTest::saveSnapshot (image, name);
        // The painted width follows the scale, which is 1505 at full size.
        ASSERT_EQ (image.getWidth(), px (1505, s));

        // The key shadow darkens the top of the keys: a white key is lighter further down.
        const auto key = strip.piano.getKeyBounds (17);
        // Key bounds are offset by the piano's place in the strip to read the strip's image. The
        // top sample is 2 pixels into the key and the lower one is at half its height.
        const auto top = image.getPixelAt (strip.piano.getX() + key.getCentreX(), strip.piano.getY() + key.getY() + 2);
        const auto lower = image.getPixelAt (strip.piano.getX() + key.getCentreX(), strip.piano.getY() + key.getY() + key.getHeight() / 2);
        // The lower pixel must be brighter by more than 0.2, not merely brighter.
        EXPECT_LT (top.getBrightness() + 0.2f, lower.getBrightness());
    }
}
