/*
 * Paints the library grid's scroll bar: the strip is filled with the row colour, and only when the
 * list overflows it gets a rounded outline and a faded thumb at getThumbY. Rows, gestures and
 * change codes all come from JuxGrid.
 */
#include "JuxGridLib.h"

namespace
{
    const JuxGrid::Palette libraryPalette
    {
        0x00000000, 0x22038fbe,
        0xff00bbbb, 0xff80ffff, 0xffcccccc,
        0xff00cccc, 0xff80ffff, 0xffbbbbbb
    };

    constexpr juce::uint32 outlineColour = 0x33808040;
    constexpr int thumbSourceWidth = 18;
    constexpr int thumbSourceHeight = 31;
    constexpr int thumbSourceDivisor = 18;
    constexpr float thumbOpacity = 0.4f;
}

// Thumb height 31, scroll-bar width 18; no track image is loaded.
JuxGridLib::JuxGridLib()  : JuxGrid (libraryPalette, 31, 18)
{
}

JuxGridLib::~JuxGridLib() = default;

void JuxGridLib::paintScrollBar (juce::Graphics& g, int barHeight)
{
    const auto b = getScrollBarWidth();
    const auto left = getWidth() - b;
    const auto strip = juce::Rectangle<int> (left, 0, b - 2, barHeight);

    g.setColour (getRowColour());
    g.fillRect (strip);

    const auto thumbY = getThumbY();

    if (thumbY < 0)
        return;

    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (strip.toFloat(), 2.0f, 1.0f);

    if (const auto& thumb = getThumbImage(); thumb.isValid())
    {
        g.setOpacity (thumbOpacity);
        // The 18 by 31 source matches this grid's bar width and thumb height, and the offset 18 /
        // 18 is 1 pixel.
        g.drawImage (thumb, left + b / thumbSourceDivisor, thumbY, b, getThumbHeight(),
                     0, 0, thumbSourceWidth, thumbSourceHeight);
    }
}
