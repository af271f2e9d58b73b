#pragma once

#include <array>
#include <cstddef>

/** One row of a panel's layout table: which parameter a control stands for and how it looks,
    what it may hold and where it sits in design pixels. */
struct PanelControlRow
{
    /** How a row's rectangle reaches the control. */
    enum Placement
    {
        lifted,     ///< through JuxCont::setDesignBounds, which places the control 16 pixels higher
        asGiven,    ///< design rectangle and bounds exactly as given
        hidden,     ///< placed as given, then hidden: a value holder the user never sees
        notPlaced   ///< no bounds at all: a value holder
    };

    int index;              ///< InternalParameterIndex, and the control's position in its panel
    const char* name;       ///< given to JuxCont::setup
    int kind;               ///< ControlKind
    int minValue, maxValue;
    int textKind;           ///< value-text kind for ParDes::getValueText
    int x, y, w, h;
    Placement placement;
};

/** The row of a layout table that stands for parameter index, or nullptr. */
template <std::size_t numRows>
const PanelControlRow* findPanelRow (const std::array<PanelControlRow, numRows>& rows, int index) noexcept
{
    for (auto& row : rows)
        if (row.index == index)
            return &row;

    return nullptr;
}
