#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Turns the host's transport into MIDI timing clock (24 per quarter note), Song Position
    Pointer, Continue and Stop, placed on the samples of one audio block.

    Each timing clock falls on the first sample at which the host's position reaches the next
    1/24 of a beat, so the clock follows the host's own position and tempo changes without
    drift or phase jumps. After a start or a relocation the synthesizer gets the Song Position
    at the start of the block and Continue at the next sixteenth-note boundary; before a loop's
    end it gets Stop, so that the jump back is a clean relocation.

    Audio thread only. Allocates nothing once the destination has room for the block's messages.
*/
class MidiClockGen
{
public:
    MidiClockGen();

    /** Appends the block's messages to dest at sample offsets 0..numSamples - 1.
        position is the host's position for the first sample of this block. A null dest,
        an empty block or a sample rate of 0 or less produce nothing.
        A position without a musical position (quarter notes) cannot place the synthesizer in
        the song, nor one without a usable tempo time its clocks: while the transport plays it is
        let go of as stopFollowing does, once, and no clock is sent until the host gives both
        again. Continue never goes before position 0: a transport started in a count-in starts
        the synthesizer where the song starts. A transport that plays but stands (its position
        the same as the previous block's) is no relocation: the clock sends no tick twice, so
        the synthesizer stands with it, at most one block's clocks ahead, and goes on with it.
    */
    void generate (const juce::AudioPlayHead::PositionInfo& position, juce::MidiBuffer* dest,
                   int numSamples, double sampleRate);

    /** The synthesizer stops following the host for now (the plug-in is bypassed, renders
        offline, or only now starts sending the clock): a Stop goes to dest at offset 0 if the
        transport was seen playing, so that its sequencer does not wait for clocks that no longer
        come. The next block then places it afresh, as a start does: the Song Position at once
        and, while the transport plays, Continue at the next sixteenth note.
    */
    void stopFollowing (juce::MidiBuffer& dest);

    /** The synthesizer is driven afresh: the next block places it as after stopFollowing. One
        that was let go of with its Stop elsewhere needs none; with stopFirst (a synthesizer whose
        sequencer may run for all the plug-in knows) the placing starts with Stop, so that its
        Song Position never reaches a running sequencer.
    */
    void forgetPlace (bool stopFirst = false) noexcept;

    /** Appends the Song Position of the sixteenth note at or after quarterNotes, at offset 0;
        positions outside the message's range are clamped to 0..16383.
    */
    void writeSongPosition (double quarterNotes, juce::MidiBuffer& dest);

    /** True when actual lies further than one millisecond's worth of the tempo from expected. */
    bool hasJumped (double expected, double actual, double beatsPerSample, double sampleRate) const noexcept;

    /** Timing clocks are generated only while on; Stop, Song Position and Continue always. */
    void setTicksOn (bool on) noexcept      { ticksOn = on; }
    bool areTicksOn() const noexcept        { return ticksOn; }

    static constexpr int ticksPerQuarterNote = 24;
    static constexpr int maxSongPosition = 16383;

    /** The sixteenth-note count written for a position (rounded up, clamped). */
    static int songPositionFor (double quarterNotes) noexcept;

private:
    enum StateBits : juce::uint8
    {
        stopBeforeLoopEndSent = 1,
        continuePending = 2
    };

    void appendSongPosition (double quarterNotes, juce::MidiBuffer& dest);

    bool ticksOn = true;
    bool wasPlaying = false;
    double lastPosition = -999.0;       // the position of the last sample handled
    double nextPosition = -999.0;       // where the next block should start when playing on
    double lastStart = -999.0;          // where the previous block started, while playing
    double tolerance = 0.001;           // seconds
    double continuePosition = 0.0;
    juce::uint8 state = 0;
    bool stopOwed = false;              // the next placing starts with Stop

    // The index (in 1/24 beats) of the next timing clock; valid while the transport plays on.
    juce::int64 nextTick = 0;
    bool nextTickValid = false;

    const juce::MidiMessage clockMessage, continueMessage, stopMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiClockGen)
};
