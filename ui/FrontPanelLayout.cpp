/*
 * Holds the front panel's layout as one constant table and hands it out whole or by control index.
 * Each row gives a parameter index, name, control kind, value range, value-text kind, design
 * rectangle and a flag, and EditorPanel::createControls builds one control per row. Rows 17 to 45
 * are continuous knobs ranged 0 to 255, rows 46 to 55 are stepped knobs with 4 or 8 positions, and
 * rows 56 to 66 are two-position switches; the fine-tune row comes last. Several rows share a
 * value-text kind, such as Pedal Src reusing Wheel Src's 47, so the text kind is not always the
 * row's own index.
 */
#include "FrontPanelLayout.h"
#include "ControlKind.h"

namespace
{
    using namespace ControlKind;
    // A short alias for the flag every row carries, the fine-tune row included. numRows is 66 - 17
    // + 2 = 51: the 50 controls 17 to 66 plus the fine-tune row, matching the 51 initialisers
    // below.
    constexpr auto L = PanelControlRow::lifted;

    // index, name, kind, range, value-text kind, design rectangle (y 16 below the control's top)
    const std::array<PanelControlRow, FrontPanelLayout::numRows> frontPanelRows {{
        { 17, "LFO Rate",         largeKnob,        0, 255, 17,   49,  82, 66, 66, L },
        { 18, "Glide Rate",       smallKnob,        0, 255, 17,   60, 382, 44, 55, L },
        { 19, "Mod Wheel Amt",    smallKnob,        0, 255, 17,  158, 382, 44, 55, L },
        { 20, "Pedal Amt",        smallKnob,        0, 255, 17,  255, 382, 44, 55, L },
        { 21, "Osc 2 Freq",       largeKnob,        0, 255, 18,  433,  82, 66, 66, L },
        { 22, "Osc 3 Freq",       largeKnob,        0, 255, 18,  527,  82, 66, 66, L },
        { 23, "Osc 1 Wave",       smallKnob,        0, 255, 17,  350, 290, 44, 55, L },
        { 24, "Osc 2 Wave",       smallKnob,        0, 255, 17,  444, 290, 44, 55, L },
        { 25, "Osc 3 Wave",       smallKnob,        0, 255, 17,  538, 290, 44, 55, L },
        { 26, "Filter Spacing",   smallKnob,        0, 255, 18, 1106, 168, 44, 55, L },
        { 27, "Ext Audio",        smallKnob,        0, 255, 17,  949,  92, 44, 55, L },
        { 28, "Osc 1 level",      smallKnob,        0, 255, 17,  949, 168, 44, 55, L },
        { 29, "Osc 2 level",      smallKnob,        0, 255, 17,  949, 240, 44, 55, L },
        { 30, "Osc 3 level",      smallKnob,        0, 255, 17,  949, 313, 44, 55, L },
        { 31, "Noise level",      smallKnob,        0, 255, 17,  949, 386, 44, 55, L },
        { 32, "Filter Cutoff",    largeKnob,        0, 255, 17, 1095,  81, 66, 66, L },
        { 33, "Filter Res",       smallKnob,        0, 255, 17, 1106, 240, 44, 55, L },
        { 34, "Filter Env Amt",   smallKnob,        0, 255, 18, 1204, 386, 44, 55, L },
        { 35, "Filter kb Amt",    smallKnob,        0, 255, 17, 1106, 313, 44, 55, L },
        { 36, "Head Phone Amt",   smallKnob,        0, 255, 17, 1400, 240, 44, 55, L },
        { 37, "Filter Attack",    smallKnob,        0, 255, 17, 1204,  92, 44, 55, L },
        { 38, "Filter Decay",     smallKnob,        0, 255, 17, 1204, 168, 44, 55, L },
        { 39, "Filter Sustain",   smallKnob,        0, 255, 17, 1204, 240, 44, 55, L },
        { 40, "Filter Release",   smallKnob,        0, 255, 17, 1204, 313, 44, 55, L },
        { 41, "Volume Attack",    smallKnob,        0, 255, 17, 1300,  92, 44, 55, L },
        { 42, "Volume Decay",     smallKnob,        0, 255, 17, 1300, 168, 44, 55, L },
        { 43, "Volume Sustain",   smallKnob,        0, 255, 17, 1300, 240, 44, 55, L },
        { 44, "Volume Release",   smallKnob,        0, 255, 17, 1300, 313, 44, 55, L },
        { 45, "Master Volume",    largeKnob,        0, 255, 17, 1389,  81, 66, 66, L },
        { 46, "LFO Sync",         steppedKnob,      0,   3, 46,   52, 184, 60, 60, L },
        { 47, "Wheel Src",        steppedKnob,      0,   7, 47,  150,  85, 60, 60, L },
        { 48, "Wheel Dst",        steppedKnob,      0,   7, 48,  150, 184, 60, 60, L },
        { 49, "Wheel Shaping",    steppedKnob,      0,   3, 49,  150, 282, 60, 60, L },
        { 50, "Pedal Src",        steppedKnob,      0,   7, 47,  247,  85, 60, 60, L },
        { 51, "Pedal Dst",        steppedKnob,      0,   7, 48,  247, 184, 60, 60, L },
        { 52, "Pedal Shaping",    steppedKnob,      0,   3, 49,  247, 282, 60, 60, L },
        { 53, "Octave osc 1",     steppedKnob,      0,   7, 53,  342, 184, 60, 60, L },
        { 54, "Octave osc 2",     steppedKnob,      0,   7, 53,  436, 184, 60, 60, L },
        { 55, "Octave osc 3",     steppedKnob,      0,   7, 53,  530, 184, 60, 60, L },
        { 56, "Osc 1-2 Sync",     verticalSwitch,   0,   1, 58,  361, 378, 40, 50, L },
        { 57, "Osc 3-1 FM",       verticalSwitch,   0,   1, 58,  419, 378, 40, 50, L },
        { 58, "Osc 3 KB Ctrl",    verticalSwitch,   0,   1, 56,  491, 378, 40, 50, L },
        { 59, "Osc 3 Freq",       verticalSwitch,   0,   1, 59,  549, 378, 40, 50, L },
        { 60, "Ext Audio on/off", horizontalSwitch, 0,   1, 58, 1014, 104, 50, 34, L },
        { 61, "Osc 1 on/off",     horizontalSwitch, 0,   1, 58, 1014, 180, 50, 34, L },
        { 62, "Osc 2 on/off",     horizontalSwitch, 0,   1, 58, 1014, 252, 50, 34, L },
        { 63, "Osc 3 on/off",     horizontalSwitch, 0,   1, 58, 1014, 325, 50, 34, L },
        { 64, "noise on/off",     horizontalSwitch, 0,   1, 58, 1014, 398, 50, 34, L },
        { 65, "Filter Mode",      filterModeSwitch, 0,   1, 65, 1102, 398, 50, 44, L },
        { 66, "Env KB Gate",      filterModeSwitch, 0,   1, 66, 1286, 398, 70, 44, L },
        { FrontPanelLayout::fineTuneIndex,
              "Fine Tune",        smallKnob,        0, 255, 17,   60, 290, 44, 55, L },
    }};
}

const std::array<PanelControlRow, FrontPanelLayout::numRows>& FrontPanelLayout::rows() noexcept
{
    // Returns the table itself, which has static storage, so callers may keep the reference for
    // the program's lifetime.
    return frontPanelRows;
}

const PanelControlRow* FrontPanelLayout::find (int index) noexcept
{
    // The lookup runs over the same table, so indices 0 to 16, which have no row, get the miss
    // result the header gives as nullptr, and 100 reaches the fine-tune row.
    return findPanelRow (frontPanelRows, index);
}
