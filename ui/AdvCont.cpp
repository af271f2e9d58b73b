/*
 * Builds the advanced panel from AdvancedPanelLayout's rows and shows a program's values on it.
 * The constructor copies each row's range into two tables before createControls makes one JuxCont
 * per parameter position, then sets up, places, ranges and reveals the rows' controls. refresh
 * later pushes values and their texts into the controls and the two envelope displays. paint draws
 * the background image, the engraved separators and the labels from the same layout.
 */
#include "AdvCont.h"
#include "ParDes.h"
#include "WidgetImage.h"

namespace
{
    int valueAt (const AutoBank::ValueArray& values, int index) noexcept
    {
        // Indices past the array's end read as 0, and the value is cut to 16 bits. For example, -1
        // becomes 65535 and 65537 becomes 1.
        return (int) (juce::uint16) (index < values.size() ? values.getUnchecked (index) : 0);
    }

    const juce::Colour titleColour  { 0xffaaa6a6 };
    const juce::Colour labelColour  { 0xff3397c1 };
    const juce::Colour grooveDark   { 0xff373737 };
    const juce::Colour grooveLight  { 0xff242424 };
}

AdvCont::AdvCont()
{
    // These tables must be filled before createControls, because its setRange calls read them
    // through getMinimum and getMaximum.
    for (auto& row : AdvancedPanelLayout::rows())
    {
        minimumTable[(size_t) row.index] = row.minValue;
        maximumTable[(size_t) row.index] = row.maxValue;
    }

    filterEnvelope.envelopeNumber = 0;
    volumeEnvelope.envelopeNumber = 1;
    filterEnvelope.setBounds (42, 59, 288, 107);
    volumeEnvelope.setBounds (358, 59, 288, 107);
    addAndMakeVisible (filterEnvelope);
    addAndMakeVisible (volumeEnvelope);

    createControls();

    background = WidgetImage::get (WidgetImage::advancedBackground);

    addAndMakeVisible (okButton);
    okButton.setup (900, 17, 45, 14);

    setSize (panelWidth, panelHeight);
}

AdvCont::~AdvCont()
{
    controls.clear();
}

void AdvCont::createControls()
{
    // Creates a control for every position 0 to 113 so that controls[index] works for any
    // parameter index. addChildComponent leaves them hidden, so positions without a row, 17 to 66,
    // never show.
    for (int i = 0; i < AdvancedPanelLayout::numControls; ++i)
        addChildComponent (controls.add (new JuxCont()));

    const auto& rows = AdvancedPanelLayout::rows();

    // All rows are set up before any is placed, ranged or shown.
    for (auto& row : rows)
        controls[row.index]->setup (row.index, row.name, row.kind, row.textKind);

    for (auto& row : rows)
    {
        auto& control = *controls[row.index];
        switch (row.placement)
        {
            case PanelControlRow::lifted:    control.setDesignBounds (row.x, row.y, row.w, row.h); break;
            case PanelControlRow::asGiven:
            case PanelControlRow::hidden:    control.setDesignBoundsAsGiven (row.x, row.y, row.w, row.h); break;
            case PanelControlRow::notPlaced: break;
        }
    }

    for (auto& row : rows)
        controls[row.index]->setRange (getMinimum (row.index), getMaximum (row.index));

    // Every row's control is made visible first; the next loop then hides the hidden rows again.
    for (auto& row : rows)
        controls[row.index]->setVisible (true);

    for (auto& row : rows)
        if (row.placement == PanelControlRow::hidden)
            controls[row.index]->setVisible (false);
}

int AdvCont::getMinimum (int index) const noexcept
{
    // Any index outside 0 to 113 reads 0.
    return juce::isPositiveAndBelow (index, AdvancedPanelLayout::numControls) ? minimumTable[(size_t) index] : 0;
}

int AdvCont::getMaximum (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, AdvancedPanelLayout::numControls) ? maximumTable[(size_t) index] : 0;
}

void AdvCont::refresh (const AutoBank::ValueArray& values)
{
    const auto reload = [&] (int first, int last)
    {
        for (int i = first; i <= last; ++i)
        {
            // The hidden pitch-bend preset is a value holder that is never shown: not reloaded.
            if (i == 104)
                continue;

            auto& control = *controls[i];
            const auto value = valueAt (values, i);
            // Resetting shownValue forces setValue to redraw even when the value equals the one
            // already shown.
            control.shownValue = -1;
            control.setValue (value, ParDes::getValueText (control.textKind, value));
        }
    };

    // Index 16 and 17 to 68 are skipped here; 37 to 44 feed the envelopes instead.
    reload (0, 15);
    showEnvelope (filterEnvelope, values, 37);
    showEnvelope (volumeEnvelope, values, 41);
    reload (69, AdvancedPanelLayout::numControls - 1);
}

void AdvCont::showEnvelope (Envel& envelope, const AutoBank::ValueArray& values, int firstIndex)
{
    float* const stages[] = { &envelope.attack, &envelope.decay, &envelope.sustain, &envelope.release };

    for (int stage = 0; stage < 4; ++stage)
    {
        *stages[stage] = (float) (valueAt (values, firstIndex + stage) >> 8);
        // The path is rebuilt and repainted after each stage, so it changes four times per call.
        envelope.updatePath();
        envelope.repaint();
    }
}

void AdvCont::paint (juce::Graphics& g)
{
    // The background is stretched to the panel's design size, whatever the image's own size.
    if (background.isValid())
        g.drawImage (background, 0, 0, panelWidth, panelHeight, 0, 0, background.getWidth(), background.getHeight());

    // Each groove: a dark line with its light twin one pixel below or to the right.
    for (auto& line : AdvancedPanelLayout::separators())
    {
        for (int twin = 0; twin < 2; ++twin)
        {
            g.setColour (twin == 0 ? grooveDark : grooveLight);
            // Equal y values mean a horizontal line. {36, 36, 964, 36} draws dark at y 36 and
            // light at y 37, from x 36 to 964; other lines step x by one instead.
            if (line.y1 == line.y2)
                g.drawHorizontalLine (line.y1 + twin, (float) line.x1, (float) line.x2);
            else
                g.drawVerticalLine (line.x1 + twin, (float) line.y1, (float) line.y2);
        }
    }

    const juce::Font titleFont ("Arial", 16.0f, juce::Font::bold);
    const juce::Font labelFont ("Arial", 12.0f, juce::Font::plain);

    for (auto& label : AdvancedPanelLayout::labels())
    {
        g.setColour (label.isTitle ? titleColour : labelColour);
        g.setFont (label.isTitle ? titleFont : labelFont);
        // The stored int flags are turned back into a juce::Justification here.
        g.drawText (label.text, label.x, label.y, label.w, label.h, juce::Justification (label.justification), true);
    }
}
