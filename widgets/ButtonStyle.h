#pragma once

/** The look and the gestures of a JuxBut, given to its constructor.
    Every other value up to 100 is a bevelled button in owner-set colours; other values
    above 100 draw nothing.
*/
namespace ButtonStyle
{
    constexpr int checkBox        = 1;
    constexpr int darkBevelled    = 5;
    constexpr int smallPush       = 6;
    constexpr int tab             = 7;
    constexpr int pinToggle       = 8;
    constexpr int outlinedBox     = 90;
    constexpr int orangeText      = 130;
    constexpr int orangeCheck     = 135;
    constexpr int dialog          = 140;

    constexpr int lastBevelled = 100;

    constexpr bool hasInnerButton (int style) noexcept
    {
        return style == orangeText || style == orangeCheck || style == dialog;
    }
}
