/*
 * A red dot drawn only while lit; each lighting restarts a one-shot 200 ms timer whose callback
 * darkens the lamp.
 */
#include "Midi_Led.h"

Midi_Led::Midi_Led()
{
    setSize (8, 8);
}

Midi_Led::~Midi_Led()
{
    stopTimer();
}

void Midi_Led::setLit (bool on)
{
    // Stopping first makes a repeated lighting restart the full period.
    stopTimer();
    lit = on;

    if (on)
        startTimer (litTimeMs);

    repaint();
}

void Midi_Led::timerCallback()
{
    stopTimer();
    lit = false;
    repaint();
}

void Midi_Led::resized()
{
}

void Midi_Led::paint (juce::Graphics& g)
{
    // Dark means nothing drawn: the panel's own lamp shows through.
    if (! lit)
        return;

    g.setColour (juce::Colour (0xffff0000));
    g.fillEllipse (0.0f, 0.0f, 7.0f, 7.0f);
}
