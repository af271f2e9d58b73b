#pragma once

#include <juce_core/juce_core.h>

/** The fixed correspondence between the synthesizer's panel parameters (internal indices
    17 to 72) and the control changes that carry them, both ways.

    Parameters 17 to 45 travel as 14-bit controller pairs (high half 3..31, low half + 32),
    46 to 68 as single scaled controllers (79 and 80 inverted), 69 to 72 on the touch-surface
    controller numbers that the current program stores. Everything here is pure: the caller
    owns the pending high half and the touch-surface numbers, so that the state lives where
    the threads that use it live.
*/
class ParameterControllerMap
{
public:
    static constexpr int firstParameter = 17;
    static constexpr int lastPairParameter = 45;
    static constexpr int firstTouchParameter = 69;
    static constexpr int lastParameter = 72;

    static constexpr int noParameter = -1;

    /** The controller numbers of the touch surface's X, Y, A and gate outputs; a number
        outside 1..119, or 32 (the bank select), means the axis has no controller.
    */
    struct TouchControllers
    {
        int x = -1, y = -1, a = -1, gate = -1;

        int forParameter (int internalIndex) const noexcept;

        /** All four in one word, a byte each (X in the lowest), so that they can be stored and
            read whole. A number outside 0..127 is kept as no controller and unpacks as -1: it
            can never turn into a controller number.
        */
        juce::uint32 pack() const noexcept;
        static TouchControllers unpack (juce::uint32) noexcept;

        bool operator== (const TouchControllers& other) const noexcept
        {
            return x == other.x && y == other.y && a == other.a && gate == other.gate;
        }
    };

    /** The first half of a 14-bit pair received from the synthesizer, waiting for its low half. */
    struct PendingPair
    {
        int parameter = noParameter;
        int highValue = 0;
    };

    /** A parameter value rebuilt from controllers; parameter is noParameter when there is
        nothing to report.
    */
    struct Report
    {
        int parameter = noParameter;
        int value = 0;

        bool isValid() const noexcept  { return parameter != noParameter; }
    };

    /** The controller bytes of one parameter value: 4 for a pair, 2 for a single controller,
        0 when the parameter has no controller.
    */
    struct Bytes
    {
        juce::uint8 data[4] {};
        int size = 0;
    };

    //==============================================================================
    /** The high-half controller of parameters 17 to 45; 0 when the parameter has none. */
    static int getParameterController (int internalIndex) noexcept;

    /** The parameter whose high half is controller 3..31; noParameter for any other number
        and for controller 4, which belongs to no parameter.
    */
    static int getParameterForController (int controller) noexcept;

    /** True when the controller carries a panel parameter: either half of a pair or a single
        controller. Touch-surface numbers are the program's, not the map's, and count here only
        when they are one of these.
    */
    static bool carriesPanelParameter (int controller) noexcept;

    /** The single controller of parameters 46 to 68; 0 for any other parameter. */
    static int getSingleController (int internalIndex) noexcept;

    /** What the host sees of a stored edit value: the high byte of a 14-bit pair (parameters
        17 to 45), else the stored value read as unsigned 16 bits.
    */
    static int getHostValue (int internalIndex, juce::int16 storedValue) noexcept;

    /** The largest value of a panel parameter 17..72 (255, a selector's top, 1 or 127); 0 elsewhere. */
    static int getValueRange (int internalIndex) noexcept;

    /** Encodes one parameter value. The value is first kept within the parameter's range,
        so that an out-of-range value can never turn into another parameter's controller value.
    */
    static Bytes encode (int internalIndex, int value, const TouchControllers&) noexcept;

    //==============================================================================
    /** A control change from the synthesizer, touch-surface controllers first. Returns true
        when the controller belongs to a panel parameter (consumed); report then holds the
        value to pass on, if there is one yet.
    */
    static bool decodeSynthController (int controller, int value, const TouchControllers&,
                                       PendingPair&, Report& report) noexcept;

    /** A control change without the touch-surface check. Returns true when consumed. */
    static bool decodeController (int controller, int value, PendingPair&, Report& report) noexcept;

private:
    ParameterControllerMap() = delete;
};
