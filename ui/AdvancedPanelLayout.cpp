/*
 * Holds the advanced panel's fixed data as three file-static tables (control rows, painted labels
 * and separator lines) and hands each out by reference. AdvCont builds, places and ranges its
 * controls from the rows, and paints the labels and separators. The tables are built once during
 * static initialisation, so the returned references stay valid for the program's life. find looks
 * a control index up in the rows through findPanelRow.
 */
#include "AdvancedPanelLayout.h"
#include "ControlKind.h"
#include <juce_graphics/juce_graphics.h>

namespace
{
    using namespace ControlKind;
    // Short aliases keep each row's placement column narrow; each stands for one PanelControlRow
    // placement.
    constexpr auto L = PanelControlRow::lifted;
    constexpr auto G = PanelControlRow::asGiven;
    constexpr auto H = PanelControlRow::hidden;
    constexpr auto N = PanelControlRow::notPlaced;

    // index, name, kind, range, value-text kind, rectangle in the panel's pixels, placement.
    // The lifted rows give the y 16 below where the control sits.
    const std::array<PanelControlRow, AdvancedPanelLayout::numRows> advancedRows {{
        {   0, "Pot Map 1 Src",     valueField, 0,    39,   0, 354, 213, 127, 18, G },
        {   1, "Pot Map 1 Dst",     valueField, 0,    39,   0, 354, 253, 127, 18, G },
        {   2, "Pot Map 1 dir",     stepButton, 0,     1,  82, 354, 278,  60, 16, G },
        {   3, "Pot Map 1 amt",     stepButton, 0,     3,   3, 421, 278,  60, 16, G },
        {   4, "Pot Map 2 Src",     valueField, 0,    39,   0, 354, 313, 127, 18, G },
        {   5, "Pot Map 2dir",      stepButton, 0,     1,  82, 354, 378,  60, 16, G },
        {   6, "Pot Map 2Dst",      valueField, 0,    39,   0, 354, 353, 127, 18, G },
        {   7, "Pot Map 2amt",      stepButton, 0,     3,   3, 421, 378,  60, 16, G },
        {   8, "Pot Map 3Src",      valueField, 0,    39,   0, 515, 213, 127, 18, G },
        {   9, "Pot Map 3dir",      stepButton, 0,     1,  82, 515, 278,  60, 16, G },
        {  10, "Pot Map 3Dst",      valueField, 0,    39,   0, 515, 253, 127, 18, G },
        {  11, "Pot Map 3amt",      stepButton, 0,     3,   3, 582, 278,  60, 16, G },
        {  12, "Pot Map 4Src",      valueField, 0,    39,   0, 515, 313, 127, 18, G },
        {  13, "Pot Map 4dir",      stepButton, 0,     1,  82, 515, 378,  60, 16, G },
        {  14, "Pot Map 4Dst",      valueField, 0,    39,   0, 515, 353, 127, 18, G },
        {  15, "Pot Map 4amt",      stepButton, 0,     3,   3, 582, 378,  60, 16, G },
        {  16, "Pre Ptcb Up Amt",   valueBox,   0, 65535,  16, 670, 444,  60, 15, H },
        {  67, "Release on/off",    valueHolder, 0,    1,  58,   0,   0,   0,  0, N },
        {  68, "Glide on/off",      valueHolder, 0,    1,  58,   0,   0,   0,  0, N },
        {  69, "Wheel Src PGM",     valueField, 0,     7,  69,  38, 253, 127, 18, G },
        {  70, "Wheel Dst PGM",     valueField, 0,     7,  70,  38, 293, 127, 18, G },
        {  71, "Pedal Src PGM",     valueField, 0,     7,  69, 199, 253, 127, 18, G },
        {  72, "Pedal Dst PGM",     valueField, 0,     7,  70, 199, 293, 127, 18, G },
        {  73, "- not used -",      valueHolder, 0,   10,   0,   0,   0,   0,  0, N },
        {  74, "A-Pole",            valueHolder, 0,    3,  74,   0,   0,   0,  0, N },
        {  75, "B-Pole",            valueHolder, 0,    3,  74,   0,   0,   0,  0, N },
        {  76, "KBD Mode",          valueField, 0,     3,  76, 670, 324, 127, 18, G },
        {  77, "Single/Multi",      stepButton, 0,     1,  77, 704, 364,  60, 16, G },
        {  78, "TS Mod Bus",        stepButton, 0,     1,  58, 861, 324,  60, 16, G },
        {  79, "TS Global",         stepButton, 0,     1,  58, 861, 364,  60, 16, G },
        {  80, "TS X Dst No",       valueField, 0,    31,  80, 670,  54, 127, 18, G },
        {  81, "TS Xamt",           stepButton, 0,     3,  81, 737, 119,  60, 16, G },
        {  82, "TS X Direction",    stepButton, 0,     1,  82, 670, 119,  60, 16, G },
        {  83, "TS X Ctrl No",      valueField, 0,   127,  83, 670,  94, 127, 18, G },
        {  84, "TS Y Dst No",       valueField, 0,    31,  80, 670, 154, 127, 18, G },
        {  85, "TS Y Amt",          stepButton, 0,     3,  81, 737, 219,  60, 16, G },
        {  86, "TS Y Direction",    stepButton, 0,     1,  82, 670, 219,  60, 16, G },
        {  87, "TS Y Ctrl No",      valueField, 0,   127,  83, 670, 194, 127, 18, G },
        {  88, "TS A Dst No",       valueField, 0,    31,  80, 831,  54, 127, 18, G },
        {  89, "TS A Amt",          stepButton, 0,     3,  81, 898, 119,  60, 16, G },
        {  90, "TS A Direction",    stepButton, 0,     1,  82, 831, 119,  60, 16, G },
        {  91, "TS A Ctrl No",      valueField, 0,   127,  83, 831,  94, 127, 18, G },
        {  92, "TS Gate Dst",       valueField, 0,    13,  92, 831, 154, 127, 18, G },
        {  93, "TS Gate Direction", stepButton, 0,     1,  82, 898, 219,  60, 16, G },
        {  94, "TS G Cnrl",         valueField, 0,   127,  83, 831, 194, 127, 18, G },
        {  95, "Clock Divider",     valueBox,   2,    96,  17,  68, 213,  67, 18, G },
        {  96, "F Gate Src",        valueField, 0,     6,  96, 199,  55, 127, 18, L },
        {  97, "A Gate Src",        valueField, 0,     6,  96, 515,  55, 127, 18, L },
        {  98, "Bus PGM Shape 1",   valueField, 0,    42,  98,  38, 333, 127, 18, G },
        {  99, "Shape 1 Fixed v",   valueBox,   0,   127,  99,  38, 376,  60, 15, G },
        { 100, "Bus PGM Shape 2",   valueField, 0,    42,  98, 199, 333, 127, 18, G },
        { 101, "Shape 2 Fixed v",   valueBox,   0,   127,  99, 199, 376,  60, 15, G },
        { 102, "Ptcb Up Amt",       valueField, 0,    10, 102, 670, 404, 127, 18, G },
        { 103, "Ptcb Dn Amt",       valueField, 0,    10, 102, 831, 404, 127, 18, G },
        { 104, "Pre Ptcb Dn Amt",   valueBox,   0, 65535,  16, 831, 444,  60, 15, H },
        { 105, "Program Cur",       valueHolder, 0,  127,   0,   0,   0,   0,  0, N },
        { 106, "Global Cur",        valueHolder, 0,    1,   0,   0,   0,   0,  0, N },
        { 107, "TS X LFO S&H",      stepButton, 0,     1, 107, 670, 254,  60, 16, G },
        { 108, "TS Y LFO S&H",      stepButton, 0,     1, 107, 737, 254,  60, 16, G },
        { 109, "Shape 1 Fixed v",   valueBox,   0,   127, 100, 103, 376,  60, 15, G },
        { 110, "Shape 2 Fixed v",   valueBox,   0,   127, 100, 264, 376,  60, 15, G },
        { 111, "Glide Mode",        valueField, 0,     7, 111, 454, 423, 187, 18, L },
        { 112, "TS A LFO S&H",      stepButton, 0,     1, 107, 831, 254,  60, 16, G },
        { 113, "TS Gate LFO S&H",   stepButton, 0,     1, 107, 898, 254,  60, 16, G },
    }};

    // The Justification flags are stored as plain ints so that Label stays a simple aggregate with
    // constant entries.
    constexpr int centredLeft = juce::Justification::centredLeft;
    constexpr int centred = juce::Justification::centred;
    constexpr int left = juce::Justification::left;
    constexpr int right = juce::Justification::right;

    constexpr bool title = true, legend = false;

    // Section by section: the title, then the legends of its controls.
    const std::array<AdvancedPanelLayout::Label, AdvancedPanelLayout::numLabels> panelLabels {{
        { "PGM",                   38, 173, 188, 20, centredLeft, title },
        { "MIDI CLOCK DIVIDER",    38, 199, 120, 14, centred, legend },
        { "PGM M-WHEEL SRC.",      38, 239, 120, 14, centred, legend },
        { "PGM M-WHEEL DST.",      38, 279, 120, 14, centred, legend },
        { "PMG SHAPING 1 SRC",     38, 319, 120, 14, centred, legend },
        { "OFFSET VALUE",          38, 359, 120, 14, centred, legend },
        { "PGM PEDAL SRC.",       199, 239, 120, 14, centred, legend },
        { "PGM PEDAL DST",        199, 279, 120, 14, centred, legend },
        { "PMG SHAPING 2 SRC",    199, 319, 120, 14, centred, legend },
        { "OFFSET VALUE",         199, 359, 120, 14, centred, legend },

        { "POT MAP",              354, 173, 188, 20, centredLeft, title },
        { "POT MAP 1 SOURCE",     354, 199, 120, 14, centred, legend },
        { "DESTINATION",          354, 239, 120, 14, centred, legend },
        { "POT MAP 2 SOURCE",     354, 299, 120, 14, centred, legend },
        { "DESTINATION",          354, 339, 120, 14, centred, legend },
        { "POT MAP 3 SOURCE",     515, 199, 120, 14, centred, legend },
        { "DESTINATION",          515, 239, 120, 14, centred, legend },
        { "POT MAP 4 SOURCE",     515, 299, 120, 14, centred, legend },
        { "DESTINATION",          515, 339, 120, 14, centred, legend },

        { "TOUCH SURFACE",        670,  14, 188, 20, centredLeft, title },
        { "X DESTINATION",        670,  40, 120, 14, centred, legend },
        { "X CONTROL NO.",        670,  80, 120, 14, centred, legend },
        { "Y DESTINATION",        670, 140, 120, 14, centred, legend },
        { "Y CONTROL NO.",        670, 180, 120, 14, centred, legend },
        { "X LFO S&H",            670, 240, 120, 14, left, legend },
        { "Y LFO S&H",            670, 240, 124, 14, right, legend },
        { "A DESTINATION",        831,  40, 120, 14, centred, legend },
        { "A CONTROL NO.",        831,  80, 120, 14, centred, legend },
        { "GATE DESTINATION",     831, 140, 120, 14, centred, legend },
        { "GATE CONTROL NO.",     831, 180, 120, 14, centred, legend },
        { "DIRECTION",            831, 220,  66, 14, left, legend },
        { "A LFO S&H",            831, 240, 120, 14, left, legend },
        { "GATE LFO",             831, 240, 124, 14, right, legend },

        { "KEYBOARD / TS MEMORY", 670, 284, 188, 20, centredLeft, title },
        { "KEYBOARD MODE",        670, 310, 120, 14, centred, legend },
        { "TRIGGER MODE",         670, 350, 120, 14, centred, legend },
        { "PITCH BEND UP AMT",    670, 390, 120, 14, centred, legend },
        { "MODULATION BUS",       831, 310, 120, 14, centred, legend },
        { "GLOBAL",               831, 350, 120, 14, centred, legend },
        { "PITCH BEND DN AMT",    831, 390, 120, 14, centred, legend },

        { "FILTER ENVELOPE",       38,  14, 188, 20, centredLeft, title },
        { "FILTER ENV GATE SRC",   38,  42, 130, 14, centred, legend },

        { "VOLUME ENVELOPE",      354,  14, 188, 20, centredLeft, title },
        { "VOLUME ENV GATE SRC",  354,  42, 130, 14, centred, legend },

        { "GLIDE MODE",           354, 407, 188, 20, centredLeft, legend },
    }};

    // The first six lines are horizontal (equal y values) and the last two vertical (equal x
    // values), splitting the panel into columns at x 341 and 657.
    const std::array<AdvancedPanelLayout::Separator, 8> separatorLines {{
        {  36,  36, 964,  36 },
        { 657, 280, 964, 280 },
        { 657, 306, 964, 306 },
        { 341, 399, 657, 399 },
        {  36, 169, 657, 169 },
        {  36, 195, 657, 195 },
        { 341,   7, 341, 437 },
        { 657,   7, 657, 437 },
    }};
}

const std::array<PanelControlRow, AdvancedPanelLayout::numRows>& AdvancedPanelLayout::rows() noexcept
{
    return advancedRows;
}

const PanelControlRow* AdvancedPanelLayout::find (int index) noexcept
{
    // The lookup runs over the rows table, so only indices with a row can be found.
    return findPanelRow (advancedRows, index);
}

const std::array<AdvancedPanelLayout::Label, AdvancedPanelLayout::numLabels>& AdvancedPanelLayout::labels() noexcept
{
    return panelLabels;
}

const std::array<AdvancedPanelLayout::Separator, 8>& AdvancedPanelLayout::separators() noexcept
{
    return separatorLines;
}
