#pragma once

#include <array>
#include "PanelControlRow.h"

/** The advanced settings panel's controls: the settings without a knob on the front panel,
    indexed by the parameter they hold. Rows are in index order, 0 to 16 and 67 to 113. */
namespace AdvancedPanelLayout
{
    constexpr int numControls = 114;        ///< the owned array's size: positions 0 to 113
    constexpr int numRows = 17 + 47;

    const std::array<PanelControlRow, numRows>& rows() noexcept;

    /** The row of a control index, or nullptr (17 to 66 live on the front panel). */
    const PanelControlRow* find (int index) noexcept;

    /** A painted text: a section title (bold, grey) or a control's legend (blue). */
    struct Label
    {
        const char* text;
        int x, y, w, h;
        int justification;      ///< juce::Justification flags
        bool isTitle;
    };

    constexpr int numLabels = 45;

    /** Every painted text, section by section in painting order. */
    const std::array<Label, numLabels>& labels() noexcept;

    /** The engraved separators: x1, y1, x2, y2 of the dark line (its light twin is drawn one
        pixel below or to the right). */
    struct Separator { int x1, y1, x2, y2; };
    const std::array<Separator, 8>& separators() noexcept;
}
