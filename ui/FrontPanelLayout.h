#pragma once

#include <array>
#include "PanelControlRow.h"

/** The front panel's controls: the knobs and switches of the sound, indexed by the parameter
    they show. Rows are in index order, 17 to 66, then the fine-tune knob. */
namespace FrontPanelLayout
{
    constexpr int firstControl = 17;        ///< the first visible control of the owned array
    constexpr int lastControl = 66;
    constexpr int lastEightBitControl = 45; ///< 17 to 45 keep their value in the high byte
    constexpr int fineTuneIndex = 100;      ///< drawn, never enabled, never given a value
    constexpr int numRows = lastControl - firstControl + 2;

    const std::array<PanelControlRow, numRows>& rows() noexcept;

    /** The row of a control index, or nullptr. */
    const PanelControlRow* find (int index) noexcept;
}
