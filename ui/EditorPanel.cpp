/*
 * Builds the on-screen front panel from the layout table, loads program values into its controls,
 * and rescales and paints it. The constructor calls createControls and then places the display,
 * lamp, touch surface and read-outs at design coordinates. setScale later moves every child for a
 * new scale, and refresh reloads the controls' values. Controls are indexed by parameter, so
 * position i of the array answers parameter i.
 */
#include "EditorPanel.h"
#include "ControlKind.h"
#include "FrontPanelLayout.h"
#include "ParDes.h"
#include "WidgetImage.h"
#include "WidgetScale.h"

namespace
{
    constexpr int displayX = 703, displayY = 62;
    constexpr int lampX = 864, lampY = 93;
    const char* const readOutPrefixes[] = { "X: ", "Y: ", "A: ", "G: " };

    int valueAt (const AutoBank::ValueArray& values, int index) noexcept
    {
        // Values past the array's end read as 0, and the cast keeps the low 16 bits, so the result
        // lies in 0 to 65535.
        return (int) (juce::uint16) (index < values.size() ? values.getUnchecked (index) : 0);
    }
}

EditorPanel::EditorPanel()
{
    background = WidgetImage::get (WidgetImage::frontPanelBackground);
    leftEdge = WidgetImage::get (WidgetImage::frontPanelLeftEdge);
    rightEdge = WidgetImage::get (WidgetImage::frontPanelRightEdge);

    setBufferedToImage (true);
    setOpaque (true);

    createControls();

    addAndMakeVisible (programDisplay);
    programDisplay.setTopLeftPosition (displayX, displayY);

    addAndMakeVisible (midiLamp);
    midiLamp.setTopLeftPosition (lampX, lampY);

    addChildComponent (touchSurface);
    touchSurface.setScale (scale);
    touchSurface.setVisible (true);

    readOuts.setScale (scale);
    readOuts.setup ("Arial", 12.0f);
    for (int i = 0; i < (int) std::size (readOutPrefixes); ++i)
        readOuts.setPrefix (i, readOutPrefixes[i]);
    readOuts.setVisible (true);
    addChildComponent (readOuts);

    setSize (designWidth, 716);
}

EditorPanel::~EditorPanel()
{
    // Deletes the controls before any other member is destroyed.
    controls.clear();
}

void EditorPanel::createControls()
{
    // lastControl + 1 = 67 controls, so control i sits at position i.
    for (int i = 0; i <= FrontPanelLayout::lastControl; ++i)
        addChildComponent (controls.add (new JuxCont()));

    addChildComponent (fineTune);

    // The placeholders only keep the array indexed by parameter: never ranged, placed or shown.
    for (int i = 0; i < FrontPanelLayout::firstControl; ++i)
        controls[i]->setup (i, {}, ControlKind::valueHolder, 0);

    for (auto& row : FrontPanelLayout::rows())
    {
        // The fine-tune row's index, 100, lies past the array, so that row configures the separate
        // fineTune member instead.
        auto& control = row.index == FrontPanelLayout::fineTuneIndex ? fineTune : *controls[row.index];
        control.setup (row.index, row.name, row.kind, row.textKind);
        control.setRange (row.minValue, row.maxValue);
        control.setDesignBounds (row.x, row.y, row.w, row.h);
        control.setVisible (true);
    }

    fineTune.setEnabled (false);
}

void EditorPanel::refresh (const AutoBank::ValueArray& values)
{
    for (int i = FrontPanelLayout::firstControl; i <= FrontPanelLayout::lastControl; ++i)
    {
        auto& control = *controls[i];
        auto value = valueAt (values, i);
        // For example, 0x8000 stored at position 20 becomes 128, while positions 46 to 66 keep
        // their value.
        if (i <= FrontPanelLayout::lastEightBitControl)
            value >>= 8;

        // Cleared so the control does not take the new value as already shown.
        control.shownValue = -1;
        control.setValue (value, ParDes::getValueText (control.textKind, value));
    }
}

void EditorPanel::setScale (float s)
{
    // The negated test also rejects NaN, which fails s > 0.
    if (! (s > 0.0f) || ! std::isfinite (s))
        return;

    scale = s;

    // The placeholders below firstControl are never placed, so they are not scaled.
    for (int i = FrontPanelLayout::firstControl; i <= FrontPanelLayout::lastControl; ++i)
        controls[i]->setScale (s);
    fineTune.setScale (s);

    // The display gets its scaled position and the scale; the lamp is only moved.
    programDisplay.setScale (WidgetScale::apply ((float) displayX, s), WidgetScale::apply ((float) displayY, s), s);
    midiLamp.setTopLeftPosition (WidgetScale::apply ((float) lampX, s), WidgetScale::apply ((float) lampY, s));
    touchSurface.setScale (s);
    readOuts.setScale (s);
    repaint();
}

void EditorPanel::paint (juce::Graphics& g)
{
    const auto px = [this] (float v) { return WidgetScale::apply (v, scale); };
    const auto drawWhole = [&g] (const juce::Image& image, int x, int y, int w, int h)
    {
        if (image.isValid())
            g.drawImage (image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
    };

    // Filled first so any area an image leaves uncovered, or a missing image, shows the dark
    // colour.
    g.fillAll (juce::Colour (0xff17181a));
    drawWhole (background, 0, 0, px (designWidth), px (designHeight));
    drawWhole (leftEdge, 0, 0, px (12.5f), px (443.5f));
    drawWhole (rightEdge, px (1492.0f), 0, px (12.5f), px (443.5f));
}
