#include "JuxLabArr.h"
#include "WidgetScale.h"

namespace
{
    // Design rectangle of the row on the front panel: under the touch surface, as wide as it.
    constexpr float rowX = 647.0f, rowY = 406.0f, rowW = 241.0f, rowH = 14.0f;
    constexpr int columnsAfterSetup = 4;
}

JuxLabArr::JuxLabArr() = default;

JuxLabArr::~JuxLabArr()
{
    stopTimer();
}

void JuxLabArr::setScale (float newScale)
{
    scale = newScale;
    rowWidth = WidgetScale::apply (rowW, scale);
    rowHeight = WidgetScale::apply (rowH, scale);
    setBounds (WidgetScale::apply (rowX, scale), WidgetScale::apply (rowY, scale), rowWidth, rowHeight);
}

void JuxLabArr::setup (const juce::String& typeface, float height)
{
    typefaceName = typeface;
    fontHeight = height;
    textColour = juce::Colour (0xffffffff);
    itemCount = columnsAfterSetup;

    for (int i = 0; i < columnsAfterSetup; ++i)
    {
        texts.add ({});
        prefixes.add ({});
    }
}

void JuxLabArr::setPrefix (int index, const juce::String& prefix)
{
    prefixes.set (index, prefix);
}

void JuxLabArr::setValue (int value, int index)
{
    startTimer (showTimeMs);
    shown = 1;
    // StringArray::set appends beyond the end and ignores a negative index; a missing prefix
    // reads as empty.
    texts.set (index, prefixes[index] + juce::String (value));
    repaint();
}

void JuxLabArr::setText (const juce::String& text)
{
    texts.set (0, text);
    repaint();
}

void JuxLabArr::timerCallback()
{
    shown = 0;
    stopTimer();
    repaint();
}

void JuxLabArr::resized()
{
    rowWidth = getWidth();
    rowHeight = getHeight();
}

void JuxLabArr::mouseDown (const juce::MouseEvent& e)
{
    if (e.x >= 1 && e.x < getWidth() && e.y >= 1 && e.y < getHeight())
        sendChangeMessage();
}

void JuxLabArr::paint (juce::Graphics& g)
{
    // No columns before setup(): nothing to lay out (and nothing to divide by).
    if (shown == 0 || itemCount <= 0)
        return;

    const auto columnWidth = rowWidth / itemCount;

    g.setFont (juce::Font (typefaceName, scale * fontHeight, juce::Font::plain));
    g.setColour (textColour);

    for (int i = 0; i < itemCount; ++i)
        g.drawText (texts[i], i * columnWidth, 0, columnWidth, rowHeight, juce::Justification::centred, false);
}
