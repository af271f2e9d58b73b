#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cmath>

/** The editor is designed 1505 pixels wide; scaled widgets keep design rectangles and multiply
    them by the editor's width over that design width. Products that become pixel positions or
    sizes are truncated, never rounded, so that neighbouring controls keep their design gaps.
*/
namespace WidgetScale
{
    constexpr int designWidth = 1505;

    /** The scale for an editor of the given width; 1 for a width of zero or less, which only
        happens before the first layout. */
    inline float forEditorWidth (int editorWidth) noexcept
    {
        return editorWidth > 0 ? (float) editorWidth / (float) designWidth : 1.0f;
    }

    /** A design value times the scale, truncated toward zero. */
    inline int apply (float designValue, float scale) noexcept
    {
        return (int) (designValue * scale);
    }

    /** A design rectangle times the scale, each coordinate truncated on its own. */
    inline juce::Rectangle<int> apply (juce::Rectangle<float> design, float scale) noexcept
    {
        return { apply (design.getX(), scale), apply (design.getY(), scale),
                 apply (design.getWidth(), scale), apply (design.getHeight(), scale) };
    }
}
