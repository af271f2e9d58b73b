/*
 * Tests the ParDes text lookups against tables written out independently here: host parameter
 * names, value texts for each list kind, rule-based value texts and note names. The list tables
 * feed listCases, which pairs a kind code with the texts expected at each value. The list test and
 * the full-range sweep both read listCases. The sweep checks that a list kind never yields text
 * for a value outside its list.
 */
#include <gtest/gtest.h>

#include "ParDes.h"

#include <vector>

namespace
{
    // The texts as the synthesizer's documentation writes them, transcribed independently
    // of the code's own tables.
    const std::vector<juce::String> hostNames {
        "LFO Rate", "Glide Rate", "Mod Wheel Amt", "Pedal Amt", "Osc 2 Freq", "Osc 3 Freq", "Osc 1 Wave",
        "Osc 2 Wave", "Osc 3 Wave", "Filter Spacing", "Ext Audio", "Osc 1 level", "Osc 2 level",
        "Osc 3 level", "Noise level", "Filter Cutoff", "Filter Res", "Filter Env Amt", "Filter kb Amt",
        "Head Phone Amt", "Filter Attack", "Filter Decay", "Filter Sustain", "Filter Release",
        "Volume Attack", "Volume Decay", "Volume Sustain", "Volume Release", "Master Volume", "LFO Sync",
        "Wheel Src", "Wheel Dst", "Wheel Shaping", "Pedal Src", "Pedal Dst", "Pedal Shaping", "Octave osc 1",
        "Octave osc 2", "Octave osc 3", "Osc 1-2 Sync", "Osc 3-1 FM", "Osc 3 KB Ctrl", "Osc 3 Freq",
        "Ext Audio on/off", "Osc 1 on/off", "Osc 2 on/off", "Osc 3 on/off", "noise on/off", "Filter Mode",
        "Env KB Gate", "Release on/Off", "Glide on/off", "Touch Surf X", "Touch Surf Y", "Touch Surf A",
        "Touch Surf G",
    };

    // Expected texts for kind 0, one per value from 0 to 39.
    const std::vector<juce::String> modulation {
        "Pitch Bend Wheel", "Modulation Wheel", "Pressure (AT)", "Velocity Attack", "Velocity Release",
        "Mod 1 Input", "Mod 2 Input", "Key Pitch", "LFO Rate", "Glide Rate", "Mod. Wheel Amt.",
        "Pedal Amount", "Osc. 1 Octave", "Osc. 1 Waveform", "Osc. 2 Frequency", "Osc. 2 Octave",
        "Osc. 2 Waveform", "Osc. 3 Frequency", "Osc. 3 Octave", "Osc. 3 Waveform", "Ext. Audio Level",
        "Osc. 1 Level", "Osc. 2 Level", "Osc. 3 Level", "Noise Level", "Filter Cutoff", "Filter Spacing",
        "Filter Resonance", "Filter KB Amount", "Filter Attack", "Filter Decay", "Filter Sustain",
        "Filter Release", "Filter ENV Amount", "Volume Attack", "Volume Decay", "Volume Sustain",
        "Volume Release", "Master Volume", "Head Phone Level",
    };

    // Expected texts for kind 80; its first 30 entries are also reused inside busSources.
    const std::vector<juce::String> destinations {
        "LFO Rate", "Glide Rate", "Mod. Wheel Amt.", "Pedal Amount", "Osc. 1 Octave", "Osc. 1 Waveform",
        "Osc. 2 Frequency", "Osc. 2 Octave", "Osc. 2 Waveform", "Osc. 3 Frequency", "Osc. 3 Octave",
        "Osc. 3 Waveform", "Ext. Audio Level", "Osc. 1 Level", "Osc. 2 Level", "Osc. 3 Level", "Noise Level",
        "Filter Cutoff", "Filter Spacing", "Filter Resonance", "Filter KB Amount", "Filter Attack",
        "Filter Decay", "Filter Sustain", "Filter Release", "Filter ENV Amount", "Volume Attack",
        "Volume Decay", "Volume Sustain", "Volume Release", "Master Volume", "Key Pitch",
    };

    // Expected texts for kind 92, values 0 to 13.
    const std::vector<juce::String> switches {
        "No Switch", "Glide Switch", "Release Switch", "OSC 1-2 Sync.", "OSC 3-1 FM", "OSC 3 KB Contr.",
        "OSC 3 Frequency", "Ext. Audio On/Off", "Oscillator 1 On/Off", "Oscillator 2 On/Off",
        "Oscillator 3 On/Off", "Noise Switch", "Filter Mode", "ENV Gate Sw.",
    };

    // Expected texts for kind 96, values 0 to 6.
    const std::vector<juce::String> gates {
        "Env Gate Input", "Touch Gate", "S+H Gate", "MIDI Clock", "Keyb. Gate", "Gate is ON", "Gate is OFF!",
    };

    // Expected texts for kind 102; the leading space of entry 0 is kept and checked on its own in
    // RuleKindsAndDocumentedPairs.
    const std::vector<juce::String> intervals {
        " OFF", "2 Semitones", "Minor Third", "Major Third", "Fourth", "Fifth", "Octave", "Oct. + 5th",
        "2 Octaves", "2 Oct. + 5th", "Pre. - Value",
    };

    // Expected texts for kind 111, values 0 to 7.
    const std::vector<juce::String> glideModes {
        "1 Normal Glide", "2 Legato Glide", "3 Legato Glide to 2nd only", "4 Legato Glide back to 1st only",
        "5 Legato first note", "6 Mode 4+5 combined", "7 Legato back to 1st-Glide OFF",
        "8 Legato Glide toggling",
    };

    // Pitch names indexed by note % 12, used to build every expected note name from 0 to 127.
    const std::vector<juce::String> notes {
        "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
    };

    // Builds the 43 texts for kind 98: 11 sources, then destinations 0 to 29, then two more
    // entries.
    std::vector<juce::String> busSources()
    {
        std::vector<juce::String> list { "Offset Value", "Pitch Bend Wheel", "Modulation Wheel", "Velocity Release",
                                         "Pressure (AT)", "Keyboard CV", "Touch Surface X", "Touch Surface Y",
                                         "Touch Surface A", "Mod 1 Input", "Mod 2 Input" };
        // Copies destinations 0 to 29, from "LFO Rate" through "Volume Release", leaving out
        // "Master Volume" and "Key Pitch", so these land at indices 11 to 40.
        list.insert (list.end(), destinations.begin(), destinations.begin() + 30);
        // The trailing space is part of the expected text at index 41 (11 + 30), checked by the
        // endsWith test for kind 98.
        list.push_back ("Master Volume ");
        list.push_back ("Head Phone Level");
        return list;
    }

    // One list kind and the text expected for each value from 0 up to the list's size minus one.
    struct ListCase
    {
        int kind;
        std::vector<juce::String> texts;   // indexed by value; an empty entry has no name
    };

    // Kinds 3 and 81 expect the same four texts; kinds 47, 48 and 53 expect empty text at values 0
    // and 1 but names from 2 up.
    std::vector<ListCase> listCases()
    {
        return {
            { 0,   modulation },
            { 3,   { "OFF", "25%", "50%", "100%" } },
            { 81,  { "OFF", "25%", "50%", "100%" } },
            { 46,  { "ENV GATE", "KEYBOARD", "MIDI", "OFF/SYNC" } },
            { 47,  { "", "", "NOISE/PGM", "ON/MOD2", "S+H", "OSC 3", "SQUARE", "TRIANGLE" } },
            { 48,  { "", "", "LFO/PGM", "WAVE", "FILTER", "OSC 3", "OSC 2", "PITCH" } },
            { 49,  { "ON / PGM", "PRESSURE", "VELOCITY", "FILTER ENV" } },
            { 53,  { "", "", "1o", "2o", "4o", "8o", "16o", "32o" } },
            { 56,  { "ON", "OFF" } },
            { 58,  { "OFF", "ON" } },
            { 59,  { "HI", "LO" } },
            { 65,  { "DUAL LOWPASS", "HIGHPASSLOWPASS" } },
            { 66,  { "KEYBOARD", "ON/EXTERNAL" } },
            { 67,  { "RELEASE OFF", "RELEASE ON" } },
            { 68,  { "GLIDE OFF", "GLIDE ON" } },
            { 69,  { "NOISE", "Filter ENV", "Volume ENV", "Smoothed S+H", "Oscillator 1", "Oscillator 2",
                     "Touch Surface X", "Touch Surface Y" } },
            { 70,  { "LFO Rate", "Filter Resonance", "Filter Spacing", "Panorama", "Osc 1 Level", "Osc 2 Level",
                     "Osc 3 Level", "Noise Level" } },
            { 74,  { "1 Pole", "2 Pole", "3 Pole", "4 Pole" } },
            { 76,  { "Lower Key", "Higher Key", "Last Key", "1 Key Only" } },
            { 77,  { "SINGLE", "MULTI" } },
            { 80,  destinations },
            { 82,  { "NORMAL", "INVERSE" } },
            { 92,  switches },
            { 96,  gates },
            { 98,  busSources() },
            { 102, intervals },
            { 111, glideModes },
        };
    }
}

// Names need not be unique: "Osc 3 Freq" is expected at both index 5 and index 42.
TEST (ParDes, ParameterNamesInOrderAndNothingOutsideThem)
{
    // Keeps the transcribed table in step with the 56 indices the loop walks, so an edited table
    // fails here rather than reading past its end.
    ASSERT_EQ (hostNames.size(), 56u);

    for (int i = 0; i < 56; ++i)
        EXPECT_EQ (ParDes::getParameterName (i), hostNames[(size_t) i]) << i;

    // One below and one above the valid range, a far index, and both int extremes must all give
    // empty text.
    for (int i : { -1, 56, 315, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
        EXPECT_TRUE (ParDes::getParameterName (i).isEmpty()) << i;
}

TEST (ParDes, EveryListKindGivesItsTextsAndNothingBeyondThem)
{
    // These sizes pin the transcriptions, so a dropped or extra entry shows up as a size mismatch
    // and not as a shifted comparison.
    ASSERT_EQ (modulation.size(), 40u);
    ASSERT_EQ (destinations.size(), 32u);
    ASSERT_EQ (busSources().size(), 43u);
    ASSERT_EQ (switches.size(), 14u);
    ASSERT_EQ (gates.size(), 7u);
    ASSERT_EQ (intervals.size(), 11u);
    ASSERT_EQ (glideModes.size(), 8u);

    for (auto& c : listCases())
    {
        const auto n = (int) c.texts.size();

        // Both lookups must agree on every in-range value, including the empty entries of kinds
        // 47, 48 and 53.
        for (int v = 0; v < n; ++v)
        {
            EXPECT_EQ (ParDes::getInternalValueText (c.kind, v), c.texts[(size_t) v]) << "kind " << c.kind << " value " << v;
            EXPECT_EQ (ParDes::getValueText (c.kind, v), c.texts[(size_t) v]) << "kind " << c.kind << " value " << v;
        }

        // Just past the end, 8-bit and 16-bit bounds, and negatives must all give empty text from
        // the internal lookup.
        for (int v : { -1, n, n + 1, 255, 32767, -32768 })
            EXPECT_TRUE (ParDes::getInternalValueText (c.kind, v).isEmpty()) << "kind " << c.kind << " value " << v;
    }
}

TEST (ParDes, RuleKindsAndDocumentedPairs)
{
    // internal marks pairs that getInternalValueText must also produce; the others are checked
    // only through getValueText.
    struct Case { int kind; int value; const char* text; bool internal; };

    // Kind 777 expects the note name of value + 24, for example 36 + 24 = 60 gives C5. For
    // negative results only the truncated quotient appears: -25 + 24 = -1 gives "0".
    const Case cases[] =
    {
        // note names
        { 777, 36,  "C5", false },   { 777, 0,   "C2", false },   { 777, -25, "0", false },
        { 777, -37, "-1", false },   { 777, 1,   "C#2", false },  { 777, 103, "G10", false },
        // plain numbers from 200 up, even for kinds that are lists below 200
        { 200, -3,  "-3", false },   { 222, 65535, "65535", false }, { 300, 7, "7", false },
        { 17,  300, "300", false },  { 46,  4,   "", false },
        // arithmetic rules
        { 16, -25856, "-101", true }, { 16, 255, "0", true },     { 16, -255, "0", true },
        { 16, 512,  "2", true },     { 21, 0,    "-128", true },  { 21, 65535, "127", true },
        { 21, 32767, "0", true },    { 18, 0,    "-128", true },  { 18, 255, "127", true },
        { 17, -5,   "-5", true },    { 222, 12,  "12", true },
        // controller numbers
        { 94, 0,    "Contr. 0", true }, { 83, 0, "OFF", true },   { 94, 255, "OFF", true },
        { 83, 255,  "Contr. 255", true }, { 83, -1, "Contr. -1", true },
        // shape values
        { 99, 64,   "Hi: 0", true }, { 100, 10, "Lo: -54", true }, { 99, 127, "Hi: 63", true },
        // switches
        { 107, 0,   "OFF", true },   { 107, 1,  "ON", true },     { 107, -7, "ON", true },
        // kinds not in the table give the number
        { 1, 5,     "5", true },     { 199, -12, "-12", true },
    };

    for (auto& c : cases)
    {
        // Each pair is always checked through getValueText.
        EXPECT_EQ (ParDes::getValueText (c.kind, c.value), juce::String (c.text)) << c.kind << ", " << c.value;

        // getInternalValueText is checked only for pairs flagged internal.
        if (c.internal)
        {
            EXPECT_EQ (ParDes::getInternalValueText (c.kind, c.value), juce::String (c.text)) << c.kind << ", " << c.value;
        }
    }

    // Neither the leading space of interval 0 nor the trailing space of bus source 41 is trimmed.
    EXPECT_TRUE (ParDes::getInternalValueText (102, 0).startsWith (" "));
    EXPECT_TRUE (ParDes::getInternalValueText (98, 41).endsWith (" "));
}

// Note n maps to notes[n % 12] followed by n / 12, so 0 is C0 and 127 is G10.
TEST (ParDes, NoteNamesCycleThroughTheOctave)
{
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (ParDes::getNoteName (note), notes[(size_t) (note % 12)] + juce::String (note / 12)) << note;

    // Negative notes give only the quotient truncated toward zero: -1 / 12 = 0 and -12 / 12 = -1.
    EXPECT_EQ (ParDes::getNoteName (-1), "0");
    EXPECT_EQ (ParDes::getNoteName (-12), "-1");
}

// Run under AddressSanitizer this shows that no value reads outside a list; the texts of
// the list kinds must be empty exactly where the list ends.
TEST (ParDes, EveryKindSurvivesTheWholeSixteenBitRange)
{
    // Kinds with no list. Their size stays 0, so the sweep only exercises them and never counts a
    // failure for them.
    std::vector<int> kinds { 1, 16, 17, 18, 21, 83, 94, 99, 100, 107, 199, 200, 222, 777, 1000 };
    // Kept parallel to kinds, so each index k pairs a kind with its list size.
    std::vector<size_t> listSizes (kinds.size(), 0);

    // Appends every list kind with its size, so both vectors stay the same length.
    for (auto& c : listCases())
    {
        kinds.push_back (c.kind);
        listSizes.push_back (c.texts.size());
    }

    for (size_t k = 0; k < kinds.size(); ++k)
    {
        int failures = 0;

        // Walks every signed 16-bit value, -32768 through 32767.
        for (int v = -32768; v <= 32767; ++v)
        {
            const auto text = ParDes::getValueText (kinds[k], v);

            // A list kind fails whenever it yields non-empty text for a value outside 0 to size −
            // 1. Empty text inside the range is allowed.
            if (listSizes[k] > 0 && text.isNotEmpty() && ! juce::isPositiveAndBelow (v, (int) listSizes[k]))
                ++failures;
        }

        EXPECT_EQ (failures, 0) << "kind " << kinds[k];
    }

    // Calls the lookups at both int extremes for list, note and arithmetic kinds;
    // EXPECT_NO_FATAL_FAILURE asserts no fatal test assertion fires inside.
    for (int kind : { 0, 98, 777, 16, 21, 18 })
        for (int v : { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
            EXPECT_NO_FATAL_FAILURE (ParDes::getValueText (kind, v));

    // The expected text fits value + 24 taken without wrapping: 2147483671 / 12 = 178956972,
    // remainder 7, which is G.
    EXPECT_EQ (ParDes::getValueText (777, std::numeric_limits<int>::max()), "G178956972");
    // The expected text fits (value − 32768) / 256 truncated toward zero, taken without wrapping.
    // The same rule gives 0 for 32767 because −1 / 256 = 0.
    EXPECT_EQ (ParDes::getInternalValueText (21, std::numeric_limits<int>::min()), "-8388736");
}
