#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The MIDI activity lamp: lit by the owner when a message from the synthesizer arrived, dark
    again by itself 200 ms after the last lighting. */
class Midi_Led : public juce::Component,
                 public juce::Timer
{
public:
    Midi_Led();
    ~Midi_Led() override;

    /** Lights the lamp for another 200 ms, or darkens it at once. */
    void setLit (bool on);

    bool isLit() const noexcept { return lit; }

    /** Darkens the lamp. */
    void timerCallback() override;

    /** How long one lighting lasts. */
    static constexpr int litTimeMs = 200;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Midi_Led)
};
