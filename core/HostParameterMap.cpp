/*
 * Translates between the host's flat parameter indices and the synthesizer's values. Ranges come
 * from the panel table below index 56 and from fixed ranges above it. normalise and denormalise
 * scale by that range in both directions. Panel indices also have a value-text kind, mapping
 * indices get names, and host indices shift by a fixed offset to internal ones. All data is
 * constant and no function keeps state.
 */
#include "HostParameterMap.h"

namespace
{
constexpr int internalOffset = 17;
constexpr int pitchBendRange = 16383;
constexpr int bankRange = 6;   // bank values 0..6 map onto 0.0..1.0
constexpr int mappingRange = 127;

// Ranges of the panel parameters, host index 0..55.
constexpr juce::uint8 panelRanges[] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255,   // 0..9
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255,   // 10..19
    255, 255, 255, 255, 255, 255, 255, 255, 255,        // 20..28
    3, 7, 7, 3, 7, 7, 3, 7, 7, 7,                       // 29..38: the selectors keep all 8 record values
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,              // 39..51 switches
    127, 127, 127, 127                                  // 52..55 touch surface
};
// Ties the table's length to numPanelParameters, so a panel parameter added without a range or
// text kind fails to compile.
static_assert (std::size (panelRanges) == HostParameterMap::numPanelParameters);

// Value-text kinds of the panel parameters, host index 0..55.
constexpr juce::uint8 textKinds[] = {
    // Kind 18, the signed texts, for what the front panel shows signed: the frequencies of
    // oscillators 2 and 3, the filter spacing and the filter envelope amount.
    17, 17, 17, 17, 18, 18, 17, 17, 17, 18,             // 0..9
    17, 17, 17, 17, 17, 17, 17, 18, 17, 17, 17,         // 10..20
    17, 17, 17, 17, 17, 17, 17, 17,                     // 21..28
    46, 47, 48, 49, 47, 48, 49, 53, 53, 53,             // 29..38 (the pedal's destinations are the wheel's)
    58, 58, 56, 59, 58, 58, 58, 58, 58, 65, 66, 67, 68, // 39..51
    222, 222, 222, 222                                  // 52..55
};
static_assert (std::size (textKinds) == HostParameterMap::numPanelParameters);

struct NamedMapping
{
    int hostIndex;
    const char* name;
};

constexpr NamedMapping namedMappings[] = {
    { HostParameterMap::programIndex, "PROGRAM" },
    { HostParameterMap::modWheelIndex, "MOD WHEEL" },
    { HostParameterMap::volumeIndex, "VOLUME" },
    { HostParameterMap::bankIndex, "BANK" },
    { HostParameterMap::pitchBendIndex, "PITCHBEND" },
    { HostParameterMap::channelPressureIndex, "CHANNELPRESS" },
};
} // namespace

int HostParameterMap::getRange (int hostIndex) noexcept
{
    // Indices up to 555 have a range, even beyond the 315 host parameters; anything outside gives
    // 0, which normalise treats as having no range.
    if (hostIndex < 0 || hostIndex >= rangeTableSize)
        return 0;

    if (hostIndex < numPanelParameters)
        return panelRanges[hostIndex];

    if (hostIndex == bankIndex)
        return bankRange;

    if (hostIndex == pitchBendIndex)
        return pitchBendRange;

    // Every other mapping index (control changes, aftertouch, program, channel pressure) spans
    // 0..127.
    return mappingRange;
}

int HostParameterMap::getNumSteps (int hostIndex) noexcept
{
    // A switch gives 2, a mapping controller 128, and pitch bend 16384.
    return juce::isPositiveAndBelow (hostIndex, numParameters) ? getRange (hostIndex) + 1 : 0;
}

bool HostParameterMap::isDiscrete (int hostIndex) noexcept
{
    // No separate bounds check is needed: these comparisons alone admit only 29..51, 56 and the
    // bank index.
    return (hostIndex >= firstSteppedIndex && hostIndex < firstTouchIndex)
        || hostIndex == programIndex || hostIndex == bankIndex;
}

int HostParameterMap::getTextKind (int hostIndex) noexcept
{
    return juce::isPositiveAndBelow (hostIndex, numPanelParameters) ? textKinds[hostIndex] : 0;
}

int HostParameterMap::hostToInternal (int hostIndex) noexcept
{
    return juce::isPositiveAndBelow (hostIndex, indexTableSize - 500) ? hostIndex + internalOffset : 0;
}

int HostParameterMap::internalToHost (int internalIndex) noexcept
{
    return (internalIndex >= internalOffset && internalIndex < 500 + internalOffset) ? internalIndex - internalOffset : 0;
}

juce::String HostParameterMap::getMappingParameterName (int hostIndex)
{
    // Named entries are checked before the numbered blocks, so host 58 reads MOD WHEEL rather than
    // CC# 1.
    for (const auto& m : namedMappings)
        if (m.hostIndex == hostIndex)
            return m.name;

    // Host 62 gives CC# 5; host 245 gives AT# 60.
    if (hostIndex >= firstControllerIndex && hostIndex < firstAftertouchIndex)
        return "CC# " + juce::String (hostIndex - firstControllerIndex);

    if (hostIndex >= firstAftertouchIndex && hostIndex < pitchBendIndex)
        return "AT# " + juce::String (hostIndex - firstAftertouchIndex);

    return {};
}

int HostParameterMap::roundHalfToEven (double x) noexcept
{
    const auto lower = std::floor (x);
    const auto fraction = x - lower;
    auto result = lower;

    // Rounds up above one half, and at exactly one half only when the lower integer is odd: 2.5
    // stays 2 and 3.5 becomes 4. Working from floor keeps the result independent of the rounding
    // mode.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (lower, 2.0) != 0.0))
        result += 1.0;

    return (int) result;
}

int HostParameterMap::denormalise (int hostIndex, float normalised) noexcept
{
    // NaN becomes 0, and other values are clamped first. A bank value of 0.5 gives 6 × 0.5 = 3; a
    // range of 7 at 0.5 gives 3.5, rounded to 4.
    const auto x = std::isnan (normalised) ? 0.0 : juce::jlimit (0.0, 1.0, (double) normalised);
    return roundHalfToEven (getRange (hostIndex) * x);
}

float HostParameterMap::normalise (int hostIndex, int value) noexcept
{
    const auto range = getRange (hostIndex);

    // Indices with no range return 0 here rather than dividing by it.
    if (range <= 0)
        return 0.0f;

    // A stored value past the range, say 8 on a range of 7, reports 1.0 rather than 1.14.
    return juce::jlimit (0.0f, 1.0f, (float) value / (float) range);
}
