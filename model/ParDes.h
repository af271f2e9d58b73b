#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Names of the synthesizer's panel parameters and the texts of parameter values.

    A value text is chosen by a value-text kind: kinds below 200 are numbered after the
    program-record index whose texts they first served, 222 is the plain number and 777 a
    note name. Everything here is constant, so the operations are static and safe to call
    from any thread; the processor still holds an instance for the host's benefit.
*/
class ParDes  : public juce::Component
{
public:
    ParDes() = default;
    ~ParDes() override;

    /** Number of host parameters that carry a name (the panel parameters and the four live
        touch-surface values). */
    static constexpr int numParameterNames = 56;

    /** The host parameter name for 0..55, or an empty text. */
    static juce::String getParameterName (int index);

    /** The text of a value: 777 gives a note name (value + 24), other kinds of 200 or more
        the plain number, kinds below 200 the text of getInternalValueText(). */
    static juce::String getValueText (int kind, int value);

    /** The text of a value for a kind below 200; an empty text for a value that the kind's
        list or rule does not name. */
    static juce::String getInternalValueText (int kind, int value);

    /** A note name followed by its octave, e.g. "C5" for 60; a negative note gives only
        its octave number. */
    static juce::String getNoteName (int note);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParDes)
};
