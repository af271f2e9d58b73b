#pragma once

#include <juce_core/juce_core.h>

/** How the host's 315 parameters relate to the synthesizer: their ranges, the value-text
    kinds of the panel parameters, the internal indices they stand for, and the names of the
    MIDI mapping parameters.

    Host indices: 0..55 panel parameters (internal index = host index + 17), 56 program,
    57..184 control changes 0..127, 185..312 polyphonic aftertouch of notes 0..127,
    313 pitch bend, 314 channel pressure. Constant data only: safe from any thread.
*/
class HostParameterMap
{
public:
    static constexpr int numParameters = 315;
    static constexpr int numPanelParameters = 56;
    static constexpr int firstSteppedIndex = 29;   // the selectors, then the switches, up to the touch surface
    static constexpr int firstTouchIndex = 52;
    static constexpr int programIndex = 56;
    static constexpr int firstControllerIndex = 57;
    static constexpr int modWheelIndex = firstControllerIndex + 1;
    static constexpr int volumeIndex = firstControllerIndex + 7;
    static constexpr int bankIndex = firstControllerIndex + 32;
    static constexpr int firstAftertouchIndex = 185;
    static constexpr int pitchBendIndex = 313;
    static constexpr int channelPressureIndex = 314;

    /** Sizes of the index tables and of the range table. */
    static constexpr int indexTableSize = 1000;
    static constexpr int rangeTableSize = 556;

    /** The value-text kind that asks for the plain number. */
    static constexpr int plainNumberKind = 222;

    /** The largest de-normalised value of a host index 0..555; 0 beyond. */
    static int getRange (int hostIndex) noexcept;

    /** The number of values a host parameter 0..314 can take: its range + 1 (8 for an octave,
        2 for a switch, 256 for a knob); 0 beyond.
    */
    static int getNumSteps (int hostIndex) noexcept;

    /** True for the selectors and switches of the panel, the program and the bank: parameters
        whose in-between values mean nothing, so that a host steps them instead of drawing ramps.
    */
    static bool isDiscrete (int hostIndex) noexcept;

    /** The value-text kind of a panel parameter 0..55; 0 beyond. */
    static int getTextKind (int hostIndex) noexcept;

    /** h + 17 for host indices 0..499; 0 elsewhere. */
    static int hostToInternal (int hostIndex) noexcept;

    /** i - 17 for internal indices 17..516; 0 elsewhere. */
    static int internalToHost (int internalIndex) noexcept;

    /** The name of a mapping parameter 56..314 ("PROGRAM", "CC# 5", "AT# 60", ...); empty otherwise. */
    static juce::String getMappingParameterName (int hostIndex);

    /** Rounds to the nearest integer, halves to the even one, whatever the thread's rounding mode. */
    static int roundHalfToEven (double) noexcept;

    /** range x normalised, rounded half to even. The normalised value is clamped to 0..1 first. */
    static int denormalise (int hostIndex, float normalised) noexcept;

    /** value / range, clamped to 0..1 so that the host never sees (and clamps, and sends back)
        a value beyond the parameter's end; 0 when the index has no range.
    */
    static float normalise (int hostIndex, int value) noexcept;

private:
    HostParameterMap() = delete;
};
