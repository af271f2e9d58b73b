/*
 * Holds constant tables of parameter names and value texts, and turns a parameter index or a kind
 * and value pair into display text. getValueText handles kind 777 and kinds of 200 or more itself,
 * and passes every other kind to getInternalValueText. That function first looks the kind up in
 * listKinds and, on a match, indexes that kind's list by the value. Kinds without a list fall
 * through to a switch of numeric rules. No table is written after static initialisation, so calls
 * share no changing state.
 */
#include "ParDes.h"

namespace
{
    using Texts = std::initializer_list<const char*>;

    // The position of each name is its host parameter index, and getParameterName indexes this
    // array directly.
    const char* const parameterNames[] =
    {
        "LFO Rate", "Glide Rate", "Mod Wheel Amt", "Pedal Amt", "Osc 2 Freq", "Osc 3 Freq",
        "Osc 1 Wave", "Osc 2 Wave", "Osc 3 Wave", "Filter Spacing", "Ext Audio", "Osc 1 level",
        "Osc 2 level", "Osc 3 level", "Noise level", "Filter Cutoff", "Filter Res", "Filter Env Amt",
        "Filter kb Amt", "Head Phone Amt", "Filter Attack", "Filter Decay", "Filter Sustain",
        "Filter Release", "Volume Attack", "Volume Decay", "Volume Sustain", "Volume Release",
        "Master Volume", "LFO Sync", "Wheel Src", "Wheel Dst", "Wheel Shaping", "Pedal Src",
        "Pedal Dst", "Pedal Shaping", "Octave osc 1", "Octave osc 2", "Octave osc 3", "Osc 1-2 Sync",
        "Osc 3-1 FM", "Osc 3 KB Ctrl", "Osc 3 Freq", "Ext Audio on/off", "Osc 1 on/off",
        "Osc 2 on/off", "Osc 3 on/off", "noise on/off", "Filter Mode", "Env KB Gate",
        "Release on/Off", "Glide on/off", "Touch Surf X", "Touch Surf Y", "Touch Surf A", "Touch Surf G"
    };

    // If an entry is added or removed without changing numParameterNames, the build fails here
    // rather than the lookup running past the array.
    static_assert (std::size (parameterNames) == ParDes::numParameterNames, "one name per host parameter");

    // Texts for kind 0, indexed by the value.
    const char* const modulationList[] =
    {
        "Pitch Bend Wheel", "Modulation Wheel", "Pressure (AT)", "Velocity Attack", "Velocity Release",
        "Mod 1 Input", "Mod 2 Input", "Key Pitch", "LFO Rate", "Glide Rate", "Mod. Wheel Amt.",
        "Pedal Amount", "Osc. 1 Octave", "Osc. 1 Waveform", "Osc. 2 Frequency", "Osc. 2 Octave",
        "Osc. 2 Waveform", "Osc. 3 Frequency", "Osc. 3 Octave", "Osc. 3 Waveform", "Ext. Audio Level",
        "Osc. 1 Level", "Osc. 2 Level", "Osc. 3 Level", "Noise Level", "Filter Cutoff", "Filter Spacing",
        "Filter Resonance", "Filter KB Amount", "Filter Attack", "Filter Decay", "Filter Sustain",
        "Filter Release", "Filter ENV Amount", "Volume Attack", "Volume Decay", "Volume Sustain",
        "Volume Release", "Master Volume", "Head Phone Level"
    };

    // Texts for kind 80.
    const char* const destinationList[] =
    {
        "LFO Rate", "Glide Rate", "Mod. Wheel Amt.", "Pedal Amount", "Osc. 1 Octave", "Osc. 1 Waveform",
        "Osc. 2 Frequency", "Osc. 2 Octave", "Osc. 2 Waveform", "Osc. 3 Frequency", "Osc. 3 Octave",
        "Osc. 3 Waveform", "Ext. Audio Level", "Osc. 1 Level", "Osc. 2 Level", "Osc. 3 Level",
        "Noise Level", "Filter Cutoff", "Filter Spacing", "Filter Resonance", "Filter KB Amount",
        "Filter Attack", "Filter Decay", "Filter Sustain", "Filter Release", "Filter ENV Amount",
        "Volume Attack", "Volume Decay", "Volume Sustain", "Volume Release", "Master Volume", "Key Pitch"
    };

    // The bus sources repeat destinations 0..29 between their own entries and the last two.
    const char* const busSourceList[] =
    {
        "Offset Value", "Pitch Bend Wheel", "Modulation Wheel", "Velocity Release", "Pressure (AT)",
        "Keyboard CV", "Touch Surface X", "Touch Surface Y", "Touch Surface A", "Mod 1 Input", "Mod 2 Input",
        "LFO Rate", "Glide Rate", "Mod. Wheel Amt.", "Pedal Amount", "Osc. 1 Octave", "Osc. 1 Waveform",
        "Osc. 2 Frequency", "Osc. 2 Octave", "Osc. 2 Waveform", "Osc. 3 Frequency", "Osc. 3 Octave",
        "Osc. 3 Waveform", "Ext. Audio Level", "Osc. 1 Level", "Osc. 2 Level", "Osc. 3 Level",
        "Noise Level", "Filter Cutoff", "Filter Spacing", "Filter Resonance", "Filter KB Amount",
        "Filter Attack", "Filter Decay", "Filter Sustain", "Filter Release", "Filter ENV Amount",
        "Volume Attack", "Volume Decay", "Volume Sustain", "Volume Release", "Master Volume ",
        "Head Phone Level"
    };

    // Texts for kind 92, with value 0 meaning no switch.
    const char* const switchAssignmentList[] =
    {
        "No Switch", "Glide Switch", "Release Switch", "OSC 1-2 Sync.", "OSC 3-1 FM", "OSC 3 KB Contr.",
        "OSC 3 Frequency", "Ext. Audio On/Off", "Oscillator 1 On/Off", "Oscillator 2 On/Off",
        "Oscillator 3 On/Off", "Noise Switch", "Filter Mode", "ENV Gate Sw."
    };

    // Texts for kind 96.
    const char* const gateSourceList[] =
    {
        "Env Gate Input", "Touch Gate", "S+H Gate", "MIDI Clock", "Keyb. Gate", "Gate is ON", "Gate is OFF!"
    };

    // Texts for kind 102.
    const char* const intervalList[] =
    {
        " OFF", "2 Semitones", "Minor Third", "Major Third", "Fourth", "Fifth", "Octave", "Oct. + 5th",
        "2 Octaves", "2 Oct. + 5th", "Pre. - Value"
    };

    // Texts for kind 111. Each text carries its own 1-based number, so value 0 shows "1 Normal
    // Glide".
    const char* const glideModeList[] =
    {
        "1 Normal Glide", "2 Legato Glide", "3 Legato Glide to 2nd only", "4 Legato Glide back to 1st only",
        "5 Legato first note", "6 Mode 4+5 combined", "7 Legato back to 1st-Glide OFF", "8 Legato Glide toggling"
    };

    // Indexed by a note number mod 12, so 0 is C and 11 is B.
    const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Wheel and pedal sources; the first two positions have no name.
    const char* const wheelSourceList[] = { "", "", "NOISE/PGM", "ON/MOD2", "S+H", "OSC 3", "SQUARE", "TRIANGLE" };

    // As with the wheel sources, values 0 and 1 give an empty text here and in octaveList.
    const char* const wheelDestinationList[] = { "", "", "LFO/PGM", "WAVE", "FILTER", "OSC 3", "OSC 2", "PITCH" };
    const char* const octaveList[]           = { "", "", "1o", "2o", "4o", "8o", "16o", "32o" };

    // Kinds 3 and 81 both use this list.
    const char* const amountList[]        = { "OFF", "25%", "50%", "100%" };
    const char* const lfoSyncList[]       = { "ENV GATE", "KEYBOARD", "MIDI", "OFF/SYNC" };
    const char* const shapingList[]       = { "ON / PGM", "PRESSURE", "VELOCITY", "FILTER ENV" };
    // Reversed on purpose compared with offOnList: value 0 reads ON.
    const char* const onOffInvertedList[] = { "ON", "OFF" };
    const char* const offOnList[]         = { "OFF", "ON" };
    const char* const hiLoList[]          = { "HI", "LO" };
    const char* const filterModeList[]    = { "DUAL LOWPASS", "HIGHPASSLOWPASS" };
    const char* const envGateList[]       = { "KEYBOARD", "ON/EXTERNAL" };
    const char* const releaseList[]       = { "RELEASE OFF", "RELEASE ON" };
    const char* const glideList[]         = { "GLIDE OFF", "GLIDE ON" };
    const char* const polesList[]         = { "1 Pole", "2 Pole", "3 Pole", "4 Pole" };
    const char* const keyModeList[]       = { "Lower Key", "Higher Key", "Last Key", "1 Key Only" };
    const char* const singleMultiList[]   = { "SINGLE", "MULTI" };
    const char* const directionList[]     = { "NORMAL", "INVERSE" };

    // Texts for kind 69.
    const char* const programModSourceList[] =
    {
        "NOISE", "Filter ENV", "Volume ENV", "Smoothed S+H", "Oscillator 1", "Oscillator 2",
        "Touch Surface X", "Touch Surface Y"
    };

    // Texts for kind 70.
    const char* const programModDestinationList[] =
    {
        "LFO Rate", "Filter Resonance", "Filter Spacing", "Panorama", "Osc 1 Level", "Osc 2 Level",
        "Osc 3 Level", "Noise Level"
    };

    // Ties a value-text kind to its list; numTexts bounds which values have a text.
    struct ListKind
    {
        int kind;
        const char* const* texts;
        int numTexts;
    };

    // N is deduced from the array itself, so a row's count always matches its list.
    template <size_t N>
    constexpr ListKind listKind (int kind, const char* const (&texts)[N]) { return { kind, texts, (int) N }; }

    // Kinds whose text is an entry of a list, indexed by the value.
    const ListKind listKinds[] =
    {
        listKind (0,   modulationList),
        listKind (3,   amountList),
        listKind (81,  amountList),
        listKind (46,  lfoSyncList),
        listKind (47,  wheelSourceList),
        listKind (48,  wheelDestinationList),
        listKind (49,  shapingList),
        listKind (53,  octaveList),
        listKind (56,  onOffInvertedList),
        listKind (58,  offOnList),
        listKind (59,  hiLoList),
        listKind (65,  filterModeList),
        listKind (66,  envGateList),
        listKind (67,  releaseList),
        listKind (68,  glideList),
        listKind (69,  programModSourceList),
        listKind (70,  programModDestinationList),
        listKind (74,  polesList),
        listKind (76,  keyModeList),
        listKind (77,  singleMultiList),
        listKind (80,  destinationList),
        listKind (82,  directionList),
        listKind (92,  switchAssignmentList),
        listKind (96,  gateSourceList),
        listKind (98,  busSourceList),
        listKind (102, intervalList),
        listKind (111, glideModeList),
    };

    // A linear search that returns the first row for the kind. It returns nullptr for kinds that
    // have no list, so the caller moves on to the numeric rules.
    const ListKind* findListKind (int kind)
    {
        for (auto& entry : listKinds)
            if (entry.kind == kind)
                return &entry;

        return nullptr;
    }

    // Arithmetic is done in 64 bits so that no int argument can overflow it.
    juce::String decimal (juce::int64 value)     { return juce::String (value); }

    // For example, 60 gives octave 5 and index 0, so the result is "C5", and 61 gives "C#5".
    juce::String noteName (juce::int64 note)
    {
        // With truncation, -5 / 12 is 0, so note -5 gives "0" and not "-1".
        const auto octave = decimal (note / 12);   // rounds toward zero

        // A negative note would give a negative remainder and an index before noteNames, so only
        // the octave is returned.
        if (note < 0)
            return octave;

        return juce::String (noteNames[note % 12]) + octave;
    }
}

ParDes::~ParDes() = default;

// isPositiveAndBelow rejects negative indices and those of 56 or more, so both give an empty text.
juce::String ParDes::getParameterName (int index)
{
    if (juce::isPositiveAndBelow (index, numParameterNames))
        return parameterNames[index];

    return {};
}

juce::String ParDes::getValueText (int kind, int value)
{
    // The 24 is added in 64 bits, so even the largest int cannot overflow. For example, value 36
    // becomes note 60, which is "C5".
    if (kind == 777)
        return noteName ((juce::int64) value + 24);

    // Every kind of 200 or more other than 777 shows the plain number, including 222.
    if (kind >= 200)
        return decimal (value);

    return getInternalValueText (kind, value);
}

juce::String ParDes::getNoteName (int note)
{
    return noteName (note);
}

juce::String ParDes::getInternalValueText (int kind, int value)
{
    // A list kind never falls through to the numeric rules. A value outside its list, such as 4
    // for amountList, gives an empty text.
    if (auto* list = findListKind (kind))
    {
        if (juce::isPositiveAndBelow (value, list->numTexts))
            return list->texts[value];

        return {};
    }

    // This is widened before any subtraction, so a value near the int limits cannot overflow.
    const auto v = (juce::int64) value;

    switch (kind)
    {
        // Truncating division by 256: 512 gives "2", 300 gives "1" and -300 gives "-1".
        case 16:   return decimal (v / 256);
        case 17:
        case 222:  return decimal (v);
        // The value is offset by 128: 128 gives "0" and 100 gives "-28".
        case 18:   return decimal (v - 128);
        // The value is centred on 32768 and then divided by 256: 33024 gives "1", 32768 gives "0"
        // and 0 gives "-128".
        case 21:   return decimal ((v - 32768) / 256);
        // Only 0 means OFF here. Any other value, such as 7, reads "Contr. 7".
        case 83:   return v == 0   ? juce::String ("OFF") : "Contr. " + decimal (v);
        // Here it is 255, not 0, that means OFF, so 0 reads "Contr. 0".
        case 94:   return v == 255 ? juce::String ("OFF") : "Contr. " + decimal (v);
        // This and kind 100 are centred on 64, so 64 gives "Hi: 0" and 70 gives "Hi: 6".
        case 99:   return "Hi: " + decimal (v - 64);
        case 100:  return "Lo: " + decimal (v - 64);
        // Any value other than 0, negative ones included, reads ON.
        case 107:  return v == 0 ? "OFF" : "ON";
        // Any other kind below 200, and any kind passed straight to this function, shows the plain
        // number.
        default:   return decimal (v);
    }
}
