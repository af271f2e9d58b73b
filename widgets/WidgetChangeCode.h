#pragma once

/** The integer a widget stores in its public `changeCode` member right before it calls
    sendChangeMessage(). The same number means different things on different emitters, so an
    owner always identifies the broadcaster first and only then reads its code.
*/
namespace WidgetChangeCode
{
    // JuxCont (and the knob-like widgets that reuse its codes: Envel, TS_Class)
    constexpr int valueRequested    = 1;   ///< a new value is in requestedValue
    constexpr int toggleRequested   = 64;  ///< a switch asks for the opposite of its shown value
    constexpr int stepRequested     = 65;  ///< a mouse-wheel step is in requestedValue
    constexpr int released          = 66;  ///< 100 ms after the mouse button went up
    constexpr int grabbed           = 67;  ///< mouse button down on a knob
    constexpr int valueMenuRequested = 99; ///< the arrow of a value field was clicked

    // JuxBut with id 777
    constexpr int hoverButtonId = 777;
    constexpr int pointerEntered = 777;
    constexpr int pointerLeft    = 778;

    // JuxGrid, JuxGridLib
    constexpr int rowSelected         = 91;
    constexpr int rowDoubleClicked    = 99;
    constexpr int categoryMenuClicked = 88;
    constexpr int listMenuClicked     = 90;

    // LCD_Comp: the three click zones of the display
    constexpr int displayZone1 = 1;
    constexpr int displayZone2 = 2;
    constexpr int displayZone3 = 3;

    // PianoPad
    constexpr int noteOn      = 111;
    constexpr int allNotesOff = 112;
}
