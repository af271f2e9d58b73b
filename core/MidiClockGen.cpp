#include "MidiClockGen.h"

namespace
{
    // Host positions carry rounding noise: a position a hair below a boundary counts as on it,
    // so that a clock due exactly on a sample is not pushed to the next one.
    constexpr double sampleSlack = 1.0e-6;      // samples
    constexpr double positionSlack = 1.0e-9;    // quarter notes

    constexpr int sixteenthsPerQuarter = 4;

    int roundHalfUp (double x) noexcept
    {
        return (int) std::floor (x + 0.5);
    }

    double nextSixteenth (double quarterNotes) noexcept
    {
        return std::ceil (quarterNotes * sixteenthsPerQuarter - positionSlack) / sixteenthsPerQuarter;
    }

    /** Where Continue goes: a count-in before the song's start has no place on the synthesizer,
        whose Song Position cannot go below 0, so it starts at 0 when the host gets there.
    */
    double continueSixteenth (double quarterNotes) noexcept
    {
        return nextSixteenth (juce::jmax (0.0, quarterNotes));
    }

    /** The first sample i (0..n) at which start + i x step reaches target. */
    int firstSampleReaching (double start, double step, double target, int n) noexcept
    {
        const auto distance = (target - start) / step;

        if (distance <= 0.0)
            return 0;

        if (distance >= (double) n)
            return n;

        return juce::jlimit (0, n, (int) std::ceil (distance - sampleSlack));
    }
}

MidiClockGen::MidiClockGen()
    : clockMessage (juce::MidiMessage::midiClock()),
      continueMessage (juce::MidiMessage::midiContinue()),
      stopMessage (juce::MidiMessage::midiStop())
{
}

int MidiClockGen::songPositionFor (double quarterNotes) noexcept
{
    if (! std::isfinite (quarterNotes))
        return 0;

    const auto sixteenths = std::ceil (quarterNotes * sixteenthsPerQuarter - positionSlack);
    return (int) juce::jlimit (0.0, (double) maxSongPosition, sixteenths);
}

void MidiClockGen::writeSongPosition (double quarterNotes, juce::MidiBuffer& dest)
{
    appendSongPosition (quarterNotes, dest);
}

void MidiClockGen::appendSongPosition (double quarterNotes, juce::MidiBuffer& dest)
{
    const auto s = songPositionFor (quarterNotes);

    // Small messages live inside the message object: building one allocates nothing.
    dest.addEvent (juce::MidiMessage (0xf2, s & 0x7f, (s >> 7) & 0x7f), 0);
}

void MidiClockGen::stopFollowing (juce::MidiBuffer& dest)
{
    const auto stillOwed = stopOwed && ! wasPlaying;

    if (wasPlaying)
        dest.addEvent (stopMessage, 0);

    forgetPlace (stillOwed);
}

void MidiClockGen::forgetPlace (bool stopFirst) noexcept
{
    // As at construction, every position is then a jump; Continue waits for the next start.
    stopOwed = stopFirst;
    wasPlaying = false;
    lastPosition = nextPosition = lastStart = -999.0;
    state = continuePending;
    nextTickValid = false;
}

bool MidiClockGen::hasJumped (double expected, double actual, double beatsPerSample, double sampleRate) const noexcept
{
    return std::abs (actual - expected) > sampleRate * tolerance * beatsPerSample;
}

void MidiClockGen::generate (const juce::AudioPlayHead::PositionInfo& position, juce::MidiBuffer* dest,
                             int numSamples, double sampleRate)
{
    if (dest == nullptr || numSamples <= 0 || ! (sampleRate > 0.0))
        return;

    // A host may leave the musical position out. Taken as 0, every block would be a jump to the
    // song's start; the synthesizer is stopped once instead and waits for a position.
    if (! position.getPpqPosition().hasValue())
    {
        stopFollowing (*dest);
        return;
    }

    const auto c = *position.getPpqPosition();
    const auto playing = position.getIsPlaying() || position.getIsRecording();
    const auto tempo = position.getBpm();
    const auto tempoUsable = tempo.hasValue() && *tempo > 0.0 && std::isfinite (*tempo);

    if (! std::isfinite (c) || (playing && ! tempoUsable))
    {
        // Without a tempo every block's position would look like a relocation, taken against
        // a guessed one: the synthesizer is stopped once instead and placed afresh when the
        // tempo is back. A stopped transport needs no tempo but to tell a move from noise.
        if (playing)
            stopFollowing (*dest);

        nextTickValid = false;
        return;
    }

    const auto bpm = tempoUsable ? *tempo : 120.0;
    const auto n = numSamples;
    const auto b = bpm / 60.0 / sampleRate;     // quarter notes per sample

    if (! playing)
    {
        if (wasPlaying || hasJumped (lastPosition, c, b, sampleRate))
        {
            dest->addEvent (stopMessage, 0);
            appendSongPosition (c, *dest);
        }

        // A jump sends Stop anyway.
        stopOwed = false;
        lastPosition = c;
        nextPosition = c;
        lastStart = -999.0;
        state = continuePending;
        wasPlaying = false;
        nextTickValid = false;
        return;
    }

    // Playing, yet where the previous block started: the host holds its start (waiting for sync
    // or a count-in) or pauses. That is no relocation: the clock goes on from the tick it has
    // reached and sends none twice, so the synthesizer stands with the host (at most one block's
    // clocks ahead of it) and goes on with it when it moves.
    // A host's position jitters by a little: standing is being within the jump tolerance of
    // where the previous block started, and not (as with blocks shorter than the tolerance) as
    // near where it ended.
    const auto standing = wasPlaying && ! hasJumped (lastStart, c, b, sampleRate)
                       && std::abs (c - lastStart) < std::abs (c - nextPosition);

    // A stopped transport starts where it stood; a running one where the last block ended.
    const auto jumped = ! standing && hasJumped (wasPlaying ? nextPosition : lastPosition, c, b, sampleRate);

    if (! wasPlaying)
    {
        continuePosition = continueSixteenth (c);

        if (jumped)
        {
            if (std::exchange (stopOwed, false))
                dest->addEvent (stopMessage, 0);

            appendSongPosition (continuePosition, *dest);
        }
    }
    else if (jumped)
    {
        continuePosition = continueSixteenth (c);

        if (state == 0)
            dest->addEvent (stopMessage, 0);

        appendSongPosition (c, *dest);
        state = continuePending;
    }

    const auto samplesPerTick = sampleRate * 60.0 / (bpm * ticksPerQuarterNote);

    // The sample of Continue and of the Stop ahead of a loop's end (n when none falls here).
    int continueAt = n, loopStopAt = n;
    const auto reachedAt = firstSampleReaching (c, b, continuePosition, n);

    if ((state & continuePending) != 0)
        continueAt = reachedAt;

    const auto loop = position.getLoopPoints();

    if (position.getIsLooping() && loop.hasValue() && loop->ppqEnd != loop->ppqStart
         && (state & stopBeforeLoopEndSent) == 0 && reachedAt < n)
    {
        // Stop goes out once the loop's end is at most one clock period away.
        const auto end = loop->ppqEnd;
        const auto period = (double) juce::roundToInt (samplesPerTick);
        auto i = juce::jmax (reachedAt, firstSampleReaching (c, b, end - (period + 1.0) * b, n));

        for (; i < n; ++i)
        {
            const auto f = c + i * b;

            if (roundHalfUp (std::abs (end - f) / b) <= period)
            {
                loopStopAt = i;
                break;
            }

            if (f > end)
                break;
        }
    }

    // Continue and Stop in sample order; on one sample Continue first, as they are checked.
    struct Marker { int sample; const juce::MidiMessage* message; };
    Marker markers[2] = { { continueAt, &continueMessage }, { loopStopAt, &stopMessage } };

    if (markers[1].sample < markers[0].sample)
        std::swap (markers[0], markers[1]);

    int nextMarker = 0;

    auto flushMarkersUpTo = [&] (int sample)
    {
        for (; nextMarker < 2 && markers[nextMarker].sample <= sample; ++nextMarker)
            dest->addEvent (*markers[nextMarker].message, markers[nextMarker].sample);
    };

    if (ticksOn && samplesPerTick >= 1.0)
    {
        // A relocation, a start or a pause of the ticks takes the next tick from the host's position.
        if (jumped || ! wasPlaying || ! nextTickValid)
            nextTick = (juce::int64) std::ceil (c * ticksPerQuarterNote - sampleSlack * b * ticksPerQuarterNote);

        nextTickValid = true;

        for (;;)
        {
            const auto tickPosition = (double) nextTick / ticksPerQuarterNote;
            const auto at = firstSampleReaching (c, b, tickPosition, n);

            if (at >= n)
                break;

            flushMarkersUpTo (at);
            dest->addEvent (clockMessage, at);
            ++nextTick;
        }
    }
    else
    {
        nextTickValid = false;
    }

    flushMarkersUpTo (n - 1);

    if (continueAt < n)
        state = (juce::uint8) (state & ~continuePending);

    if (loopStopAt < n)
        state = (juce::uint8) (state | stopBeforeLoopEndSent);

    lastPosition = c + (n - 1) * b;
    nextPosition = c + n * b;
    lastStart = c;
    wasPlaying = true;
}
