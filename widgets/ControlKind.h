#pragma once

/** The look and the gestures of a JuxCont, chosen once by JuxCont::setup().
    Kinds are plain integers because the panels' layout tables hand them over as numbers;
    any value not listed here behaves like valueHolder.
*/
namespace ControlKind
{
    constexpr int valueHolder      = 0;    ///< draws nothing; wheel steps and releases only
    constexpr int largeKnob        = 3;    ///< 60-frame strip drawn 66 x 66, value text below
    constexpr int smallKnob        = 5;    ///< the same strip drawn 44 x 44
    constexpr int steppedKnob      = 9;    ///< 6-frame strip (8 frames for eight values) drawn 60 x 60, no text
    constexpr int valueField       = 100;  ///< value field with a drop-down arrow
    constexpr int filterModeSwitch = 111;  ///< two-state switch with the filter-mode captions
    constexpr int verticalSwitch   = 112;
    constexpr int horizontalSwitch = 113;
    constexpr int plateSwitch      = 114;  ///< horizontal switch on a dark plate, centred
    constexpr int stepButton       = 200;  ///< push button that steps through the range
    constexpr int valueBox         = 201;  ///< outlined value box, dragged like a knob

    constexpr bool isKnob (int kind) noexcept
    {
        return kind == largeKnob || kind == smallKnob || kind == steppedKnob || kind == valueBox;
    }

    constexpr bool isSwitch (int kind) noexcept
    {
        return kind >= filterModeSwitch && kind <= plateSwitch;
    }
}
