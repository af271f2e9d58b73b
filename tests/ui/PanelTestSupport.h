#pragma once

// Small helpers shared by the panel tests.

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include "AutoBank.h"

namespace PanelTest
{
    /** The scale of the smallest default editor, 978 pixels wide. */
    inline const float smallScale = 978.0f / 1505.0f;

    /** A program's 200 values, all 0 except the given (index, value) pairs. */
    inline AutoBank::ValueArray values (std::initializer_list<std::pair<int, int>> set, int size = 200)
    {
        AutoBank::ValueArray v;
        v.insertMultiple (0, 0, size);
        for (auto& [index, value] : set)
            if (index < size)
                v.set (index, (juce::int16) value);
        return v;
    }

    /** The product the layouts use for a design value: truncated, never rounded. */
    inline int px (float designValue, float scale) { return (int) (designValue * scale); }

    /** Writes a painted panel to $KORBIX_UI_SNAPSHOTS/<name>.png when that variable names a
        folder, so that a developer can look at what the tests painted. */
    inline void saveSnapshot (const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("KORBIX_UI_SNAPSHOTS", {});
        if (folder.isEmpty())
            return;

        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }

    /** Share of pixels in an area that differ from one colour by more than a small tolerance. */
    inline float shareNotOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int differing = 0, total = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x, ++total)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getRed() - colour.getRed()) > 8 || std::abs (p.getGreen() - colour.getGreen()) > 8
                    || std::abs (p.getBlue() - colour.getBlue()) > 8)
                    ++differing;
            }
        return total > 0 ? (float) differing / (float) total : 0.0f;
    }
}
