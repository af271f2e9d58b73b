#include "ParameterControllerMap.h"

namespace
{
// High-half controller of parameters 17..45, in parameter order; 0 where there is none.
constexpr juce::uint8 pairControllers[] = {
    3, 5, 6, 8, 10, 12, 9, 11, 13, 20,      // 17..26
    14, 15, 16, 17, 18, 19, 21, 27, 22, 0,  // 27..36 (36 has no controller)
    23, 24, 25, 26, 28, 29, 30, 31, 7       // 37..45
};
static_assert (std::size (pairControllers) == 45 - 17 + 1);

constexpr int lowHalfOffset = 32;

struct SingleController
{
    juce::uint8 controller;
    juce::uint8 step;      // value sent = parameter value x step; received = controller value / step
    juce::uint8 range;     // the parameter's largest value
    bool inverted;         // sent as 127 - value x step
};

// Parameters 46..68, in parameter order.
constexpr SingleController singleControllers[] = {
    { 67, 32, 3, false },    // 46 LFO Sync
    { 68, 16, 7, false },    // 47 Wheel Src
    { 69, 16, 7, false },    // 48 Wheel Dst
    { 70, 32, 3, false },    // 49 Wheel Shaping
    { 71, 16, 7, false },    // 50 Pedal Src
    { 72, 16, 7, false },    // 51 Pedal Dst
    { 73, 32, 3, false },    // 52 Pedal Shaping
    { 74, 16, 7, false },    // 53 Octave osc 1
    { 75, 16, 7, false },    // 54 Octave osc 2
    { 76, 16, 7, false },    // 55 Octave osc 3
    { 77, 127, 1, false },   // 56 Osc 1-2 Sync
    { 78, 127, 1, false },   // 57 Osc 3-1 FM
    { 79, 127, 1, true },    // 58 Osc 3 KB Ctrl
    { 80, 127, 1, true },    // 59 Osc 3 Freq switch
    { 81, 127, 1, false },   // 60 Ext Audio on/off
    { 82, 127, 1, false },   // 61 Osc 1 on/off
    { 83, 127, 1, false },   // 62 Osc 2 on/off
    { 84, 127, 1, false },   // 63 Osc 3 on/off
    { 85, 127, 1, false },   // 64 noise on/off
    { 86, 127, 1, false },   // 65 Filter Mode
    { 87, 127, 1, false },   // 66 Env KB Gate
    { 88, 127, 1, false },   // 67 Release
    { 65, 127, 1, false },   // 68 Glide
};
constexpr int firstSingleParameter = 46;
static_assert (std::size (singleControllers) == 68 - firstSingleParameter + 1);

constexpr int touchValueRange = 127;

// A packed touch axis without a controller; any byte above 127 would do.
constexpr juce::uint32 noControllerByte = 0xff;

const SingleController* findSingle (int internalIndex) noexcept
{
    if (internalIndex >= firstSingleParameter && internalIndex < firstSingleParameter + (int) std::size (singleControllers))
        return &singleControllers[internalIndex - firstSingleParameter];

    return nullptr;
}

int findSingleByController (int controller) noexcept
{
    for (int i = 0; i < (int) std::size (singleControllers); ++i)
        if (singleControllers[i].controller == controller)
            return firstSingleParameter + i;

    return ParameterControllerMap::noParameter;
}

// Controllers 120..127 are channel-mode messages, and 0 and 32 make up the bank select, which this
// synthesizer takes on controller 32: never a touch axis. An axis on 32 would move the
// synthesizer's bank behind the plug-in's back, and the next dump would land in that bank.
bool isUsableTouchController (int controller) noexcept
{
    return controller >= 1 && controller <= 119 && controller != 32;
}
} // namespace

//==============================================================================
int ParameterControllerMap::TouchControllers::forParameter (int internalIndex) const noexcept
{
    switch (internalIndex)
    {
        case 69: return x;
        case 70: return y;
        case 71: return a;
        case 72: return gate;
        default: return -1;
    }
}

juce::uint32 ParameterControllerMap::TouchControllers::pack() const noexcept
{
    const auto byteOf = [] (int controller) -> juce::uint32
    {
        return juce::isPositiveAndBelow (controller, 128) ? (juce::uint32) controller : noControllerByte;
    };

    return byteOf (x) | (byteOf (y) << 8) | (byteOf (a) << 16) | (byteOf (gate) << 24);
}

ParameterControllerMap::TouchControllers ParameterControllerMap::TouchControllers::unpack (juce::uint32 packed) noexcept
{
    const auto controllerAt = [packed] (int shift)
    {
        const auto b = (int) ((packed >> shift) & 0xff);
        return b < 128 ? b : -1;
    };

    return { controllerAt (0), controllerAt (8), controllerAt (16), controllerAt (24) };
}

int ParameterControllerMap::getParameterController (int internalIndex) noexcept
{
    if (internalIndex >= firstParameter && internalIndex <= lastPairParameter)
        return pairControllers[internalIndex - firstParameter];

    return 0;
}

int ParameterControllerMap::getParameterForController (int controller) noexcept
{
    if (controller < 3 || controller > 31)
        return noParameter;

    for (int i = 0; i < (int) std::size (pairControllers); ++i)
        if (pairControllers[i] == controller)
            return firstParameter + i;

    return noParameter;
}

bool ParameterControllerMap::carriesPanelParameter (int controller) noexcept
{
    return getParameterForController (controller) != noParameter
        || getParameterForController (controller - lowHalfOffset) != noParameter
        || findSingleByController (controller) != noParameter;
}

int ParameterControllerMap::getSingleController (int internalIndex) noexcept
{
    if (auto* s = findSingle (internalIndex))
        return s->controller;

    return 0;
}

int ParameterControllerMap::getHostValue (int internalIndex, juce::int16 storedValue) noexcept
{
    const auto value = (int) (juce::uint16) storedValue;
    return (internalIndex >= firstParameter && internalIndex <= lastPairParameter) ? (value >> 8) : value;
}

int ParameterControllerMap::getValueRange (int internalIndex) noexcept
{
    if (internalIndex >= firstParameter && internalIndex <= lastPairParameter)
        return 255;

    if (auto* s = findSingle (internalIndex))
        return s->range;

    if (internalIndex >= firstTouchParameter && internalIndex <= lastParameter)
        return touchValueRange;

    return 0;
}

ParameterControllerMap::Bytes ParameterControllerMap::encode (int internalIndex, int value,
                                                              const TouchControllers& touch) noexcept
{
    Bytes b;
    const auto v = juce::jlimit (0, juce::jmax (0, getValueRange (internalIndex)), value);

    if (const auto c = getParameterController (internalIndex); c > 0)
    {
        // The 8-bit value travels as the 14-bit pair value v x 64.
        b.data[0] = (juce::uint8) c;
        b.data[1] = (juce::uint8) (v >> 1);
        b.data[2] = (juce::uint8) (c + lowHalfOffset);
        b.data[3] = (juce::uint8) ((v & 1) << 6);
        b.size = 4;
    }
    else if (auto* s = findSingle (internalIndex))
    {
        const auto scaled = v * s->step;
        b.data[0] = s->controller;
        b.data[1] = (juce::uint8) (s->inverted ? 127 - scaled : scaled);
        b.size = 2;
    }
    else if (internalIndex >= firstTouchParameter && internalIndex <= lastParameter)
    {
        const auto c = touch.forParameter (internalIndex);

        if (isUsableTouchController (c))
        {
            b.data[0] = (juce::uint8) c;
            b.data[1] = (juce::uint8) v;
            b.size = 2;
        }
    }

    return b;
}

//==============================================================================
bool ParameterControllerMap::decodeSynthController (int controller, int value, const TouchControllers& touch,
                                                    PendingPair& pending, Report& report) noexcept
{
    report = {};

    for (int p = firstTouchParameter; p <= lastParameter; ++p)
    {
        const auto c = touch.forParameter (p);

        if (isUsableTouchController (c) && c == controller)
        {
            report = { p, juce::jlimit (0, touchValueRange, value) };
            return true;
        }
    }

    return decodeController (controller, value, pending, report);
}

bool ParameterControllerMap::decodeController (int controller, int value, PendingPair& pending, Report& report) noexcept
{
    report = {};
    const auto c = juce::jlimit (0, 127, value);

    if (controller >= 3 && controller <= 31)
    {
        pending.parameter = getParameterForController (controller);
        pending.highValue = c;
        return true;
    }

    if (controller >= 3 + lowHalfOffset && controller <= 31 + lowHalfOffset)
    {
        // Only the low half of the pending parameter's own pair completes it; the high half stays,
        // so that further low halves refine the same value.
        if (pending.parameter != noParameter
             && getParameterController (pending.parameter) + lowHalfOffset == controller)
            report = { pending.parameter, (c + 128 * pending.highValue) / 64 };

        return true;
    }

    if (const auto p = findSingleByController (controller); p != noParameter)
    {
        const auto& s = *findSingle (p);
        const auto v = s.inverted ? 1 - c / s.step : c / s.step;
        report = { p, juce::jlimit (0, (int) s.range, v) };
        return true;
    }

    return false;
}
